// The landing marks, the crown, the winners' cheer and the last knight's
// victory show: fireworks behind the winner as the camera sees it, confetti
// and a cheer every 1.5 s. The camera side of the show is arena_camera.cpp.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

constexpr double SHOW_FX_FOR = 14.0;
constexpr std::array<uint32_t, 6> ROCKETS = {0xFF5A6E, 0xFFC531, 0x5AD8FF, 0x8CFF7A, 0xFF9A3A, 0xD58CFF};
constexpr std::array<uint32_t, 5> CONFETTI = {0xFF5A6E, 0xFFC531, 0x5AD8FF, 0x8CFF7A, 0xFFFFFF};

std::shared_ptr<MeshInstance> unlit(Node& parent, MeshPtr mesh, glm::vec3 at, Color col) {
  auto mi = std::make_shared<MeshInstance>(std::move(mesh), "mark");
  auto mat = flat_material(col, 0.0f, true);
  // Without depth writes, translucent marks laid at the same height don't cut holes in one
  // another.
  mat->depth_write = false;
  mi->material_override = mat;
  mi->cast_shadow = false;
  mi->position = at;
  parent.add_child(mi);
  return mi;
}

}  // namespace

// Also lifts the hero's view to FALL_FROM above its landing spot. Without a view or unit nothing
// is touched, so an older mark stays.
void ArenaView::_lay_mark(const Brawl::Hero& h) {
  auto v = _views.find(h.idx);
  if (v == _views.end() || !v->second || !h.unit) return;
  v->second->position = MapView::v3(h.unit->pos, float(FALL_FROM));
  // A hero keeps at most one mark, so a second fall replaces the first. The node has to leave the
  // scene before its entry, this list's handle on it, is dropped.
  std::erase_if(_land_marks, [&](const LandMark& m) {
    if (m.hero != h.idx) return false;
    if (m.node && m.node->parent() == this) remove_child(m.node.get());
    return true;
  });
  auto mark = std::make_shared<Node3D>("land_mark");
  mark->position = MapView::v3(h.unit->pos, 0.06f);
  unlit(*mark, prim::cylinder(0.75f, 0.75f, 0.01f, 28), {0, 0, 0}, Color(0.05f, 0.04f, 0.03f, 0.32f));
  if (h.idx == player) {
    auto ring = unlit(*mark, prim::torus(0.9f, 1.1f, 32, 6), {0, 0, 0}, GOLD.with_alpha(0.9f));
    ring->scale.y = 0.15f;
  }
  add_child(mark);
  _land_marks.push_back({h.idx, mark});
}

// Only the first bad index is logged; later ones are refused silently. The sign is tested before
// the cast, as -1 would become a huge size_t.
bool ArenaView::_hero_ok(int idx, std::string_view where) {
  if (brawl && idx >= 0 && size_t(idx) < brawl->heroes.size()) return true;
  if (!_bad_hero_told) {
    _bad_hero_told = true;
    log::f("ARENA", "bad hero index %d in %s, ignored", idx, where);
  }
  return false;
}

// Passing -1 takes the crown away without a new bearer. The crown is a child of the bearer's view,
// so it moves with it and has to be detached from the old one first.
void ArenaView::_put_crown(int hero) {
  if (hero != -1 && !_hero_ok(hero, "crown")) return;
  if (_crown_node && _crown_node->parent()) _crown_node->parent()->remove_child(_crown_node.get());
  _crown_node.reset();
  _crown_on = hero;
  auto v = _views.find(hero);
  if (hero < 0 || v == _views.end() || !v->second) return;
  auto c = std::make_shared<Node3D>("crown");
  Art::cyl(*c, 0.34f, 0.3f, 0.2f, {0, 0.1f, 0}, GOLD, 20, 0.3f);
  // Five points stand 72 degrees apart; 0.13 is half a point's height, as a cylinder is placed by
  // its middle.
  for (int k = 0; k < 5; ++k) {
    const float a = float(k) * float(2.0 * m::PI / 5.0);
    Art::cyl(*c, 0.0f, 0.08f, 0.26f, {0.3f * std::sin(a), 0.22f + 0.13f, 0.3f * std::cos(a)}, GOLD, 8, 0.3f);
  }
  Art::ball(*c, 0.07f, {0, 0.1f, 0.33f}, pal::RED, glm::vec3(1.0f), 1.2f);
  for (auto* m : Art::meshes(*c)) m->cast_shadow = false;
  c->scale = glm::vec3(1.5f);
  c->position = {0, v->second->head_height + 0.75f, 0};
  v->second->add_child(c);
  _crown_node = c;
}

void ArenaView::_cheer_at(UnitView& v, float hop, float hop_t, int sparks) {
  v.act("Cheer", 1.0f);
  v.hop(hop, hop_t);
  _sparks(v.position + glm::vec3(0, 2.4f, 0), GOLD, sparks, 4.0f, 0.7f, 0.22f, 3.0f, 6.0f);
}

// The winner is a hero index in last mode and a team number otherwise; a negative one does
// nothing. Living knights of the winning side cheer, and only last mode goes on to start the show
// that _feast runs.
void ArenaView::_crown(int winner) {
  if (winner < 0 || !brawl) return;
  const bool last = brawl->last_mode();
  const Brawl::Hero* partner = last && brawl->duo ? brawl->mate_of(winner) : nullptr;
  for (size_t i = 0; i < brawl->heroes.size(); ++i) {
    const Brawl::Hero& h = *brawl->heroes[i];
    if (!h.alive || !h.is_knight()) continue;
    const bool side = last ? (h.idx == winner || (partner && h.idx == partner->idx)) : h.team == winner;
    auto v = _views.find(h.idx);
    if (!side || v == _views.end() || !v->second) continue;
    UnitView& u = *v->second;
    _cheer_at(u, 0.6f, 0.35f, 20);
    _spark_ring(u.position + glm::vec3(0, 0.1f, 0), GOLD, 18, 0.6f, 3.0f, 0.6f, 0.2f);
    _ring_fx(u.position + glm::vec3(0, 0.05f, 0), GOLD, 0.4f, 5.0f, 0.7f);
  }
  if (!last) return;
  const Brawl::Hero* w = brawl->hero(winner);
  if (!w || !w->unit) return;
  // Setting _win also switches _sync_sky to the show: a darker sky, a stronger torch and the veil
  // fading out.
  _watch = _win = winner;
  _win_t = 0.0;
  _rocket_in = 0.3;
  _win_yaw = _clear_side(w->unit->pos);
  _win_face = w->unit->facing;
  if (fx) {
    fx->shock(MapView::v3(w->unit->pos, 0.1f), 2.6f);
    fx->shaft(MapView::v3(w->unit->pos, 0.0f), 13.0f, GOLD, 3.2f);
  }
}

// The knock-out of a last-battle knight: flung off the blow, down in the sand
// 0.42 s later, squashed flat and freed; the actor belongs to the crumble.
void ArenaView::_to_sand(const std::shared_ptr<UnitView>& view, Vec2 from, Color col) {
  if (!view) return;
  const glm::vec3 start = view->position;
  Vec2 d = Vec2(start.x, start.z) - from;
  // A blow from the knight's own spot has no direction to normalise, so a random one is taken.
  if (d.length() < 0.1) {
    const double a = _rng.randf() * 2.0 * m::PI;
    d = Vec2(std::sin(a), std::cos(a));
  } else {
    d = d / d.length();
  }
  if (view->anim && view->_has("Death_A")) view->_play("Death_A", 0.05f, 2.2f);
  const float far = float(_rng.randf_range(2.6, 3.6)), turn = float(_rng.randf_range(-2.0, 2.0));
  const glm::vec3 end{start.x + d.x * far, 0.0f, start.z + d.y * far};
  const glm::quat rot0 = view->rotation;
  const glm::vec3 s0 = view->scale;
  const glm::vec3 side{-d.y, 0.0f, d.x};
  Effect& f = _add_fx(view, 0.42 + 0.16, "sand");
  // The start pose is captured by value because the tick overwrites the view's own. The down flag
  // lives in the mutable closure, so the landing effects run once.
  f.tick = [this, start, end, rot0, s0, turn, col, side, down = false](Effect& e, float) mutable {
    auto* v = static_cast<Node3D*>(e.node.get());
    const double t = e.age;
    if (t < 0.42) {
      const double q = t / 0.42;
      glm::vec3 p = start + (end - start) * float(q);
      // Two half parabolas meet at 2.2 when q = 0.5, which lets the start height differ from the
      // landing height. From the ground, q = 0.25 gives 2.2 * 0.75 = 1.65, and q = 1 gives 0.
      p.y = q < 0.5 ? float(start.y + (2.2 - start.y) * (1.0 - (1.0 - 2.0 * q) * (1.0 - 2.0 * q)))
                    : float(2.2 * (1.0 - (2.0 * q - 1.0) * (2.0 * q - 1.0)));
      v->position = p;
      v->rotation = glm::angleAxis(turn * float(q), glm::vec3(0, 1, 0)) * rot0;
      return true;
    }
    if (!down) {
      down = true;
      // The last flight tick can stop short of q = 1, so the view is set on the exact end.
      v->position = end;
      if (fx && !fx->far(end)) {
        fx->dust(end, 1.6f, SAND, 5, 1.0f);
        fx->bit(false, Fx::DIRT, end + glm::vec3(0, 0.03f, 0), glm::vec3(0.0f), 7.0f, 2.0f, 2.3f, SAND.darkened(0.2f),
                {.turn = float(_rng.randf() * 2.0 * m::PI), .hold = 0.85f, .held = Fx::FLAT});
        _ring_fx(end + glm::vec3(0, 0.1f, 0), col, 0.6f, 3.6f, 0.4f);
        _sparks(end + glm::vec3(0, 0.3f, 0), SAND, 22, 5.0f, 0.6f, 0.22f, 5.0f);
        for (int i = 0; i < 8; ++i) {
          const float s = i % 2 ? 1.0f : -1.0f;
          fx->bit(false, Fx::PUFF, end + glm::vec3(0, 0.3f, 0), side * (s * 3.0f) + glm::vec3(0, 0.6f, 0), 0.9f, 0.8f,
                  2.0f, SAND.with_alpha(0.7f), {.wait = 0.05f * float(i), .turn = float(_rng.randf() * 2.0 * m::PI)});
        }
        if (_near(Vec2(end.x, end.z), 20.0)) feedback->play("arena_crumble", -5.0f, 0.05);
      }
    }
    // The squash fills the last 0.16 s: at t = 0.5, k = 0.5 leaves 0.51 of the height and 1.075 of
    // the width.
    const float k = float(std::clamp((t - 0.42) / 0.16, 0.0, 1.0));
    v->scale = s0 * glm::vec3(1.0f + 0.15f * k, 1.0f - 0.98f * k, 1.0f + 0.15f * k);
    return true;
  };
}

// Scores each yaw by three rays 0.3 rad apart, sampled every 2 units out to 12, so at most 18
// points are blocked. Returns 0 without a battle.
double ArenaView::_clear_side(Vec2 at) {
  static constexpr std::array<double, 12> YAWS = {0.0, 0.5, -0.5, 1.0, -1.0, 1.6, -1.6, 2.2, -2.2, 2.7, -2.7, m::PI};
  if (!brawl) return 0.0;
  double best = 0.0;
  int fewest = 1 << 30;
  for (double y : YAWS) {
    int blocked = 0;
    for (double a : {y - 0.3, y, y + 0.3})
      for (int s = 1; s <= 6; ++s) {
        const Vec2 p = at + Vec2(std::sin(a), std::cos(a)) * (2.0 * s);
        if (brawl->_solid(p, 0.8) || brawl->map.zone_at(p) == "reeds") ++blocked;
      }
    // The strict comparison keeps the earlier yaw on a tie, so the order of YAWS matters: open
    // ground yields 0, and larger turns must earn their place.
    if (blocked < fewest) {
      fewest = blocked;
      best = y;
    }
  }
  return best;
}

void ArenaView::_feast(double dt) {
  auto v = _views.find(_win);
  if (v == _views.end() || !v->second) return;
  UnitView& u = *v->second;
  // Comparing whole multiples of 1.5 before and after the step catches the crossing at any frame
  // rate: 1.49 to 1.51 goes from 0 to 1. A long frame over two multiples still cheers once.
  const double was = _win_t;
  _win_t += dt;
  if (_win_t > SHOW_FX_FOR) return;
  // 1. Fireworks behind the winner as the camera sees it.
  _rocket_in -= dt;
  if (_rocket_in <= 0.0) {
    _rocket_in = _win_t < 6.0 ? _rng.randf_range(0.28, 0.6) : _rng.randf_range(0.7, 1.3);
    const double a = cine_yaw + m::PI + _rng.randf_range(-0.75, 0.75);
    const double r = _rng.randf_range(6.0, 17.0), up = _rng.randf_range(4.5, 9.0);
    const glm::vec3 at = u.position + glm::vec3(float(r * std::sin(a)), float(up), float(r * std::cos(a)));
    const Color col = Color::rgb(ROCKETS[size_t(_rng.randi_range(0, int(ROCKETS.size()) - 1))]);
    if (fx) fx->firework(at, float(_rng.randf_range(2.0, 3.1)), col);
    // The trail starts at half the burst height and is given the speed that covers the other half
    // in 0.35 s: for a burst at 7, from 3.5 at speed 10.
    _sparks(glm::vec3(at.x, at.y * 0.5f, at.z), col, 3, 0.4f, 0.35f, 0.2f, at.y * 0.5f / 0.35f, 0.0f, 0.1f);
    feedback->play("arena_firework", float(_rng.randf_range(-11.0, -6.0)), 0.25);
  }
  // 2. Confetti.
  if (_win_t < 9.0 && _rng.randf() < 46.0 * dt) {
    // The chance of 46 * dt per call gives about 46 pieces a second; frames longer than 1/46 s
    // give one each, so low frame rates show fewer.
    const Color col = Color::rgb(CONFETTI[size_t(_rng.randi_range(0, int(CONFETTI.size()) - 1))]);
    const glm::vec3 at = u.position + glm::vec3(float(_rng.randf_range(-3.5, 3.5)), float(_rng.randf_range(5.0, 7.0)),
                                                float(_rng.randf_range(-3.5, 3.5)));
    _sparks(at, col, 1, 0.3f, 2.2f, 0.16f, 0.0f, 1.2f, 0.3f);
  }
  // 3. A cheer at each multiple of 1.5 s.
  if (std::floor(_win_t / 1.5) > std::floor(was / 1.5) && u.anim) _cheer_at(u, 0.5f, 0.32f, 10);
}

}  // namespace qv
