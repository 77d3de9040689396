// The arena's tools and blows in the world: smoke clouds, fire patches and
// snares left by the knights' tools, the war horn's rings, the swing's fan,
// the thrust's streak, and the shield and guard bubbles. They only show the
// battle: what a cloud hides or a snare holds is the battle's own rule.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "text/text.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {

// Builds and animates the nodes that tools and blows leave in the world. Event handlers such as
// _tool_fx and _snare_fx add or drop them, _tool_look ages smoke and fire every frame, and
// _bubble_look ties shields and domes to a hero's state. Smoke and fire sit in vectors and leave
// when their time is up; snares and bubbles sit in maps, keyed by snare id or hero index, and
// leave on an event or a change of state. The swing's fan and the thrust's streak go through
// _add_fx with a tick function that moves and fades them.
constexpr Color rgb(uint32_t v) { return Color::rgb(v); }
const glm::vec3 UP{0.0f, 1.0f, 0.0f};

// Radii from the wire are held to the map's own span.
double span(const Brawl* b) { return b ? std::max(1.0, 2.0 * b->map.half) : 2.0 * MapData::HALF; }

float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }
// Fast at first and slow at the end: halfway through, at u = 0.5, it has already reached 0.875.
float ease_out(float u) { return 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u); }

// The new node is held by its parent as well as by the returned pointer, so a caller may drop the
// pointer or keep it to scale and animate the part.
std::shared_ptr<MeshInstance> put(Node3D& parent, const MeshPtr& mesh, glm::vec3 at, MaterialPtr mat,
                                  const char* name) {
  auto mi = std::make_shared<MeshInstance>(mesh, name);
  mi->material_override = std::move(mat);
  mi->cast_shadow = false;
  mi->position = at;
  parent.add_child(mi);
  return mi;
}

MaterialPtr soft(Color c, bool both = false) {
  auto m = MatchView::_fx_mat(c);
  m->both_faces = both;
  return m;
}

MaterialPtr solid(Color c, float glow = 0.0f) {
  auto m = flat_material(c, glow);
  return m;
}

// Shared unit shapes: a node's scale sizes them.
const MeshPtr& unit_ball() {
  // Built on the first call and shared from then on. Editing this mesh would change the puffs of
  // every cloud on screen, so size belongs on the node.
  static const MeshPtr m = prim::sphere(1.0f, 16, 8);
  return m;
}
const MeshPtr& unit_disc() {
  static const MeshPtr m = prim::cylinder(1.0f, 1.0f, 1.0f, 28);
  return m;
}
const MeshPtr& unit_cone() {
  static const MeshPtr m = prim::cylinder(0.0f, 1.0f, 1.0f, 10);
  return m;
}
const MeshPtr& bubble_ball() {
  static const MeshPtr m = prim::sphere(1.0f, 20, 10);
  return m;
}

// A flat wedge one unit long and wide: its point at z = -0.5, its broad end
// at z = +0.5, 0.08 thick.
const MeshPtr& lance_mesh() {
  static const MeshPtr m = [] {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "lance";
    Surface& s = mesh->add_surface();
    const float h = 0.04f;
    const glm::vec3 p{0, 0, -0.5f}, l{-0.5f, 0, 0.5f}, r{0.5f, 0, 0.5f};
    // Pushes three corners of its own with one shared normal, which keeps the faces flat and needs
    // no index list. Corner order sets the normal's direction: the top lists l before r and points
    // up, the bottom swaps them and points down. Corners on one line would make the normalize
    // divide by zero.
    auto tri = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
      const glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
      for (glm::vec3 v : {a, b, c}) {
        s.positions.push_back(v);
        s.normals.push_back(n);
      }
    };
    const glm::vec3 up{0, h, 0};
    tri(p + up, l + up, r + up);
    tri(p - up, r - up, l - up);
    auto side = [&](glm::vec3 a, glm::vec3 b) {
      tri(a + up, a - up, b - up);
      tri(a + up, b - up, b + up);
    };
    side(p, r);
    side(r, l);
    side(l, p);
    mesh->changed();
    return mesh;
  }();
  return m;
}

}  // namespace

// ---- tools used ---------------------------------------------------------------------

void ArenaView::_tool_fx(const Brawl::Event& e) {
  if (!brawl) return;
  const std::string_view what = e.str("what");
  const int hero = int(e.num_i("hero", -1));
  const bool own = hero >= 0 && hero == player;
  const Vec2 pos = e.vec("pos");
  // Decides whether the user's own action may show: the player's own does, another's does when the
  // eye team sees that hero within 26 units of the camera's target. The hero lookup comes first so
  // that sees isn't asked about an unknown index.
  const bool seen = own || (brawl->hero(hero) && brawl->sees(eye_team(), hero) && _near(pos, 26.0));
  if (own) {
    ahud->used_tool(what);
    feedback->buzz(20);
  }
  if (what == "smoke") {
    _smoke(pos, e.num("radius", Brawl::SMOKE_R), e.num("time", Brawl::SMOKE_TIME));
    if (own || _near(pos, 24.0)) feedback->play("arena_smoke", own ? -2.0f : -9.0f);
  } else if (what == "flask") {
    // A throw by a hero out of sight ends here, so neither the sound nor the figure's motion gives
    // the thrower away.
    if (!seen) return;
    feedback->play("whoosh", own ? -5.0f : -13.0f);
    auto it = _units.find(e.num_i("id", -1));
    if (it != _units.end() && it->second && it->second->visible) {
      UnitView& v = *it->second;
      // Figures without a Throw clip use the one-handed chop instead, at the same speed.
      if (v._has("Throw"))
        v._play("Throw", 0.1f, 1.6f);
      else
        v._play("1H_Melee_Attack_Chop", 0.1f, 1.6f);
    }
  } else if (what == "snare") {
    if (e.has("snare")) _snare_node(e.num_i("snare", -1), pos, hero);  // no id: nothing to follow
    if (own) feedback->play("arena_snare_set", -2.0f);
  } else if (what == "horn") {
    // The clamped radius serves both the rings and the test of whether the player's knight stands
    // inside the horn's reach, so what is drawn and what is announced agree.
    const double r = std::clamp(e.num("radius", Brawl::HORN_R), 0.6, span(brawl));
    if (seen || _near(pos, r)) {
      const float rf = float(r);
      _ring_fx(MapView::v3(pos, 0.15f), GOLD, 0.6f, rf, 0.9f);
      _ring_fx(MapView::v3(pos, 0.15f), rgb(0xFFE9A8), 0.4f, 0.55f * rf, 0.6f);
      _spark_ring(MapView::v3(pos, 0.5f), GOLD, 18, 1.0f, 7.0f, 0.7f, 0.28f);
      feedback->play("arena_warhorn", own ? -1.0f : -5.0f);
    }
    if (own) {
      ahud->number(MapView::v3(pos, 3.3f), T::f("ar_horn_heard", e.num_i("heard", 0)), GOLD);
    } else if (const Brawl::Hero* me = my_hero(); me && me->alive && me->unit &&
                                                  double((me->unit->pos - pos).length()) <= r) {
      // Heard, not seen: the banner tells the player they stand revealed.
      ahud->banner(std::string(T::t("ar_horned")), rgb(0xFFB36A));
    }
  }
}

// Gathers the puffs under one node, which starts at scale 0.6 with fully clear materials.
// _tool_look fades and swells them, so a cloud that isn't in _clouds_shown would stay invisible.
void ArenaView::_smoke(Vec2 at, double r, double time) {
  r = std::clamp(r, 0.5, span(brawl));
  auto node = std::make_shared<Node3D>("smoke");
  node->position = MapView::v3(at, 0.0f);
  node->scale = glm::vec3(0.6f);
  CloudShown c;
  c.node = node;
  // A negative time becomes 0, and _tool_look then removes the cloud on its next pass.
  c.time = std::max(0.0, time);
  for (int k = 0; k < CLOUD_BALLS; ++k) {
    // Puffs are dealt round the circle with up to 0.4 radians of jitter. Puff 0 stays in the
    // centre and is a quarter larger, which fills the middle; the others lie from 0.3 to 0.72 of r
    // away, so 1.2 to 2.88 units out for r = 4.
    const double a = k * 2.0 * m::PI / CLOUD_BALLS + _rng.randf() * 0.4;
    const double d = k == 0 ? 0.0 : r * (0.3 + 0.42 * _rng.randf());
    const double rad = (1.3 + 0.8 * _rng.randf()) * (k == 0 ? 1.25 : 1.0);
    const float dark = 1.0f - 0.12f * float(_rng.randf());
    // One material per puff, because the tint differs from puff to puff; they are kept in c.mats
    // so that _tool_look can write their alpha.
    auto mat = std::make_shared<Material>();
    mat->albedo = Color(0.8f * dark, 0.78f * dark, 0.74f * dark, 0.0f);
    mat->blend = BlendMode::Alpha;
    mat->depth_write = false;
    mat->roughness = 1.0f;
    mat->specular = 0.0f;
    auto ball = put(*node, unit_ball(), {float(d * std::cos(a)), float(0.55 * rad), float(d * std::sin(a))}, mat,
                    "puff");
    ball->scale = glm::vec3(float(rad));
    c.mats[size_t(k)] = mat;
  }
  add_child(node);
  _puff(MapView::v3(at, 0.6f), rgb(0xE8E4DC), float(0.7 * r));
  _clouds_shown.push_back(std::move(c));
  ++made["smoke"];
}

// ---- snares -------------------------------------------------------------------------

void ArenaView::_snare_node(int64_t id, Vec2 at, int by) {
  // Clears an older node under the same id first, so a repeated event replaces the snare instead
  // of leaving two on the ground.
  _drop_snare(id);
  auto node = std::make_shared<Node3D>("snare");
  node->position = MapView::v3(at, 0.02f);
  const Color iron = rgb(0x5E646C);
  auto ring = put(*node, prim::torus(0.62f, 0.74f, 28, 8), {0, 0.05f, 0}, solid(iron), "ring");
  ring->scale.y = 0.5f;
  // Ten teeth stand 36 degrees apart at radius 0.68, the middle of the iron ring's band from 0.62
  // to 0.74.
  for (int k = 0; k < 10; ++k) {
    const float a = float(k) * m::PI_F / 5.0f;
    auto tooth = put(*node, unit_cone(), {0.68f * std::sin(a), 0.16f, 0.68f * std::cos(a)}, solid(rgb(0xC9CED6)),
                     "tooth");
    tooth->scale = {0.07f, 0.24f, 0.07f};
  }
  auto pin = put(*node, unit_disc(), {0, 0.04f, 0}, solid(iron), "pin");
  pin->scale = {0.09f, 0.08f, 0.09f};
  if (by >= 0 && by == player) {
    auto mark = put(*node, prim::torus(1.0f, 1.08f, 40, 6), {0, 0.03f, 0}, soft(Color(0.25f, 0.66f, 1.0f, 0.5f)),
                    "mark");
    mark->scale.y = 0.1f;
  }
  // Another hero's snare starts hidden, so it isn't shown for a frame before _tool_look has
  // measured the distance to the player's knight.
  node->visible = by >= 0 && by == player;
  add_child(node);
  _snare_nodes[id] = {node, by, at};
  ++made["snare"];
}

// An unknown id does nothing. The parent is checked before removal because the node may already
// have left the view, and the map entry goes either way.
void ArenaView::_drop_snare(int64_t id) {
  auto it = _snare_nodes.find(id);
  if (it == _snare_nodes.end()) return;
  if (it->second.node && it->second.node->parent() == this) remove_child(it->second.node.get());
  _snare_nodes.erase(it);
}

// Answers a snare that has caught someone: the ground node goes first, then the caught hero's
// figure, if it has one, is dazed for twice SNARE_HOLD. Sparks and sound reach the two heroes
// concerned at any distance and others within 20 units.
void ArenaView::_snare_fx(const Brawl::Event& e) {
  _drop_snare(e.num_i("id", -1));
  const int caught = int(e.num_i("hero", -1)), by = int(e.num_i("by", -1));
  const Vec2 pos = e.vec("pos");
  if (auto v = _views.find(caught); v != _views.end() && v->second)
    v->second->dazed(float(2.0 * Brawl::SNARE_HOLD));
  const bool me_caught = caught >= 0 && caught == player, me_set = by >= 0 && by == player;
  if (me_caught || me_set || _near(pos, 20.0)) {
    _sparks(MapView::v3(pos, 0.4f), rgb(0xC9CED6), 12, 4.0f, 0.4f, 0.22f, 6.0f);
    _ring_fx(MapView::v3(pos, 0.1f), rgb(0x9AA2AC), 0.3f, 1.6f, 0.25f);
    feedback->play("arena_snare", me_caught || me_set ? -1.0f : -9.0f);
  }
  if (me_caught) {
    ahud->banner(std::string(T::t("ar_snared_you")), rgb(0xFF8A6A));
    _shake = std::max(_shake, 0.3f);
    feedback->buzz(60);
  } else if (me_set) {
    ahud->number(MapView::v3(pos, 3.0f), std::string(T::t("ar_snared")), GOLD);
  }
}

// ---- fire --------------------------------------------------------------------------

void ArenaView::_fire_ground(Vec2 at, double r, double time) {
  // The clamps below can't catch NaN, since it compares false with both limits and passes through,
  // and an infinite time would leave a patch that never burns out.
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(r) || !std::isfinite(time)) return;
  r = std::clamp(r, 0.2, span(brawl));
  FireShown f;
  f.node = std::make_shared<Node3D>("fire");
  f.node->position = MapView::v3(at, 0.0f);
  f.at = at;
  f.r = r;
  // Unlike a cloud's t, which counts up, this one counts down, so the fades in _tool_look work
  // straight from the time left.
  f.t = f.time = std::max(0.0, time);
  f.scorch = soft(Color(0.14f, 0.08f, 0.05f, 0.55f));
  auto scorch = put(*f.node, unit_disc(), {0, 0.03f, 0}, f.scorch, "scorch");
  scorch->scale = {float(r), 0.02f, float(r)};
  f.mats = soft(Color(1.0f, 0.5f, 0.14f, 0.6f));
  auto glow = put(*f.node, unit_disc(), {0, 0.05f, 0}, f.mats, "glow");
  glow->scale = {float(0.8 * r), 0.01f, float(0.8 * r)};
  // One material serves all the flames of the patch. Their dying down is done by scaling each
  // holder, not by fading.
  auto flame_mat = flat_material(rgb(0xFF8A2A), 1.6f, true);
  for (int k = 0; k < FIRE_FLAMES; ++k) {
    const double a = k * 2.0 * m::PI / FIRE_FLAMES + _rng.randf() * 0.5;
    const double d = r * (0.15 + 0.55 * _rng.randf());
    const float foot = float(0.22 + 0.12 * _rng.randf()), tall = float(0.8 + 0.5 * _rng.randf());
    // The flame's holder sits on the ground and scales its height; the cone stands in it.
    auto hold = std::make_shared<Node3D>("flame");
    hold->position = {float(d * std::cos(a)), 0.5f - 0.5f * tall, float(d * std::sin(a))};
    auto cone = put(*hold, unit_cone(), {0, 0.5f * tall, 0}, flame_mat, "cone");
    cone->scale = {foot, tall, foot};
    f.node->add_child(hold);
    f.flames[size_t(k)] = hold;
  }
  add_child(f.node);
  _fires_shown.push_back(std::move(f));
  ++made["fire"];
}

// ---- each frame ----------------------------------------------------------------------

void ArenaView::_tool_look(double dt) {
  // Clouds: in over 0.35 s, out over the last 1.2 s, swelling then breathing.
  for (size_t i = 0; i < _clouds_shown.size();) {
    CloudShown& c = _clouds_shown[i];
    c.t += dt;
    if (c.t >= c.time) {
      if (c.node->parent() == this) remove_child(c.node.get());
      // The last cloud fills the gap and i stays where it is, so the moved cloud is handled next.
      // The order of the list isn't kept, and c must not be used after this line.
      _clouds_shown[i] = std::move(_clouds_shown.back());
      _clouds_shown.pop_back();
      continue;
    }
    // The fade-in and fade-out are multiplied. A 3 s cloud has alpha 0.39 at 0.175 s, halfway in,
    // and 0.39 again at 2.4 s, halfway out. A cloud shorter than 1.55 s doesn't reach the full
    // 0.78, because its two fades overlap.
    const float a = clamp01(c.t / 0.35) * clamp01((c.time - c.t) / 1.2);
    for (auto& m : c.mats) m->albedo.a = 0.78f * a;
    c.node->scale = glm::vec3(0.6f + 0.4f * clamp01(c.t / 0.5) + 0.05f * float(std::sin(2.0 * _clock)));
    ++i;
  }
  // Fire patches: flames die down over the last 0.6 s, the scorch over the last 1.2 s.
  for (size_t i = 0; i < _fires_shown.size();) {
    FireShown& f = _fires_shown[i];
    f.t -= dt;
    if (f.t <= 0.0) {
      if (f.node->parent() == this) remove_child(f.node.get());
      _fires_shown[i] = std::move(_fires_shown.back());
      _fires_shown.pop_back();
      continue;
    }
    const double fade = std::clamp(f.t / 0.6, 0.0, 1.0);
    // Neighbouring flames are 1.9 radians out of step, so they don't pulse together. The height
    // factor swings between 0.15 and 1.05 before the fade, and the 0.01 floor keeps the scale from
    // reaching zero.
    for (int k = 0; k < FIRE_FLAMES; ++k)
      f.flames[size_t(k)]->scale.y = float(std::max(0.01, (0.6 + 0.45 * std::sin(14.0 * _clock + 1.9 * k)) * fade));
    f.mats->albedo.a = float(0.6 * fade * (0.8 + 0.2 * std::sin(20.0 * _clock)));
    f.scorch->albedo.a = 0.55f * clamp01(f.t / 1.2);
    // The chance grows with dt, so embers come at about 18 a second whatever the frame rate: at 60
    // frames a second it is 0.3 per frame. At most one is thrown per frame, and none in the last
    // 0.3 s.
    if (f.t > 0.3 && _near(f.at, 26.0) && _rng.randf() < 18.0 * dt) {
      // The square root spreads embers evenly over the area; with the plain random number they
      // would crowd the centre. A draw of 0.25 lands at half of the reach, which is 0.8 of the
      // patch's radius.
      const double a = _rng.randf() * 2.0 * m::PI, d = std::sqrt(_rng.randf()) * 0.8 * f.r;
      const Color col = _rng.randf() < 0.7 ? rgb(0xFF8A2A) : rgb(0xFFE08A);
      _sparks(MapView::v3(f.at + Vec2(float(d * std::cos(a)), float(d * std::sin(a))), 0.4f), col, 1, 1.0f, 0.6f,
              0.26f, 5.0f, -2.0f, 0.4f);
    }
    ++i;
  }
  // Snares: the setter's always; anyone else's once the player's knight stands close.
  if (!_snare_nodes.empty()) {
    const Brawl::Hero* me = my_hero();
    const bool near_ok = me && me->alive && me->unit;
    // Worked out afresh each frame, so a snare hides again when the knight walks off, and other
    // heroes' snares vanish from view when the player's knight falls.
    for (auto& [id, s] : _snare_nodes) {
      const bool mine = s.by >= 0 && s.by == player;
      s.node->visible = mine || (near_ok && double((me->unit->pos - s.at).length()) <= SNARE_SEEN);
    }
  }
}

// ---- blows --------------------------------------------------------------------------

void ArenaView::_arc_flash(const Brawl::Event& e) {
  const Vec2 pos = e.vec("pos"), dir = e.vec("dir", {0.0f, 1.0f});
  ++made["swing"];
  if (!_near(pos, 20.0)) return;
  const Brawl::Hero* h = brawl ? brawl->hero(int(e.num_i("hero", -1))) : nullptr;
  const Color col = (h ? SWING(h->def_id) : std::nullopt).value_or(Color::white());
  const double range = std::clamp(e.num("range", 2.0), 0.2, span(brawl)), arc = std::clamp(e.num("arc", 90.0), 5.0, 360.0);
  auto mat = soft(col.with_alpha(0.55f), true);
  auto fan = std::make_shared<MeshInstance>(fan_mesh(range + 0.3, arc), "swing");
  fan->material_override = mat;
  fan->cast_shadow = false;
  fan->position = MapView::v3(pos, 0.12f);
  // The fan mesh is turned from the +z axis towards dir, whose y stands for world z. The default
  // direction (0, 1) gives an angle of zero.
  fan->rotation = glm::angleAxis(float(std::atan2(dir.x, dir.y)), UP);
  fan->scale = glm::vec3(0.75f);
  add_child(fan);
  // The life of 0.27 s is the 0.05 s hold plus the 0.22 s fade in the tick, so the fan is fully
  // clear just as it ends. Changing one number means changing the others.
  auto& f = _add_fx(fan, 0.27, "swing_fan");
  f.mat = mat;
  f.tick = [](Effect& fx, float) {
    const float grow = ease_out(clamp01(fx.age / 0.09));
    fx.node->scale = glm::vec3(0.75f + 0.25f * grow);
    fx.mat->albedo.a = 0.55f * (1.0f - clamp01((fx.age - 0.05) / 0.22));
    return true;
  };
  if (e.flag("heavy")) {
    // The mark lies 70 percent along the blow, so a range of 3 puts it 2.1 units out from the
    // striker.
    _impact(pos + dir * float(range * 0.7), 1.4f, rgb(0xFFB45A));
    _shake = std::max(_shake, 0.15f);
  }
}

void ArenaView::_lance(glm::vec3 a, glm::vec3 b, Color col) {
  ++made["lance"];
  const glm::vec3 d = b - a;
  const float len = glm::length(d);
  // Written as a negated test so that NaN is turned away too; an infinite length passes it and is
  // stopped by the second check. Past this line, dividing by len is sound.
  if (!(len > 0.01f) || !std::isfinite(len)) return;
  auto mat = soft(col, true);
  auto streak = std::make_shared<MeshInstance>(lance_mesh(), "lance");
  streak->material_override = mat;
  streak->cast_shadow = false;
  // Turning about +x by a positive angle dips the +z end, hence the minus for a target that lies
  // higher. Rounding can push d.y / len slightly past 1, where asin gives NaN, so the ratio is
  // clamped.
  const float yaw = std::atan2(d.x, d.z), pitch = -std::asin(std::clamp(d.y / len, -1.0f, 1.0f));
  streak->rotation = glm::angleAxis(yaw, UP) * glm::angleAxis(pitch, glm::vec3(1, 0, 0));
  // The streak keeps its full length and slides from the quarter point to the midpoint in 0.07 s,
  // where it spans exactly a to b. It then narrows to 5 percent of its width and fades over 0.16
  // s, which together make up the 0.23 s life.
  const glm::vec3 from = a + d * 0.25f, mid = a + d * 0.5f;
  const glm::vec3 full{0.55f, 1.0f, len};
  streak->position = from;
  streak->scale = full * glm::vec3(0.6f, 0.5f, 1.0f);
  add_child(streak);
  auto& f = _add_fx(streak, 0.23, "lance_streak");
  f.mat = mat;
  const float a0 = col.a;
  f.tick = [from, mid, full, a0](Effect& fx, float) {
    if (fx.age < 0.07) {
      const float u = ease_out(clamp01(fx.age / 0.07));
      fx.node->position = from + (mid - from) * u;
      fx.node->scale = full * glm::vec3(0.6f + 0.4f * u, 0.5f + 0.5f * u, 1.0f);
    } else {
      const float u = clamp01((fx.age - 0.07) / 0.16);
      fx.node->position = mid;
      fx.node->scale = full * glm::vec3(1.0f - 0.95f * u, 1.0f, 1.0f);
      fx.mat->albedo.a = a0 * (1.0f - u);
    }
    return true;
  };
  _sparks(b, col, 5, 4.0f, 0.3f, 0.16f);
}

// ---- bubbles ------------------------------------------------------------------------

void ArenaView::_bubble(std::map<int, std::shared_ptr<Node3D>>& store, int idx, Color col, float size) {
  auto it = store.find(idx);
  // _bubble_look calls this every frame while a shield holds, so a bubble already in the view must
  // be left alone. One that has lost its parent is built anew.
  if (it != store.end() && it->second && it->second->parent() == this) return;
  auto b = std::make_shared<MeshInstance>(bubble_ball(), "bubble");
  b->material_override = soft(col, true);
  b->cast_shadow = false;
  b->scale = glm::vec3(size);
  // Stays hidden until a figure gives it a place, so it doesn't flash at the world's origin.
  b->visible = false;
  if (auto v = _views.find(idx); v != _views.end() && v->second) {
    b->position = v->second->position + glm::vec3(0, 1.1f, 0);
    b->visible = true;
  }
  add_child(b);
  store[idx] = b;
  ++made["bubble"];
}

void ArenaView::_drop_bubbles(int idx) {
  for (auto* store : {&_shields, &_domes}) {
    auto it = store->find(idx);
    if (it == store->end()) continue;
    if (it->second && it->second->parent() == this) remove_child(it->second.get());
    store->erase(it);
  }
}

// Shield bubbles are made here from the hero's state, so they need no event; domes are made by
// _great and merely followed here. Both go when their value reaches zero.
void ArenaView::_bubble_look(const Brawl::Hero& h, const UnitView& v, bool shown) {
  if (h.shield > 0.0) _bubble(_shields, h.idx, Color(0.6f, 0.85f, 1.0f, 0.22f), 1.35f);
  const float pulse = 1.0f + 0.03f * float(std::sin(9.0 * _clock));
  auto look = [&](std::map<int, std::shared_ptr<Node3D>>& store, bool holds, float size, bool is_shield) {
    auto it = store.find(h.idx);
    if (it == store.end()) return;
    Node3D* b = it->second.get();
    if (!b || b->parent() != this) {
      store.erase(it);  // freed elsewhere: absent
      return;
    }
    if (!holds) {
      // Copied before removal, because erasing the entry may free the node, and a crate's broken
      // shield still needs the place for its sparks.
      const glm::vec3 at = b->position;
      remove_child(b);
      store.erase(it);
      if (is_shield && h.npc == "crate" && shown && h.unit && _near(h.unit->pos, 30.0))
        _sparks(at, rgb(0xCFEAFF), 16, 4.5f, 0.6f, 0.28f);
      return;
    }
    b->position = v.position + glm::vec3(0, 1.1f, 0);
    b->visible = shown;
    b->scale = glm::vec3(size * pulse);
  };
  look(_shields, h.shield > 0.0, 1.35f, true);
  look(_domes, h.guard > 0.0, 1.5f, false);
}

}  // namespace qv
