// The arena's hazards as the world shows them: lightning on the storm's
// wall, the healing springs, the whirlwinds, the gems yard's sand wall, the
// town's tunnel mouths, the wadi flood with its winches, and knights soaked
// in flood water or wading at the ford. The battle owns every hazard; this
// only reads it. Builders free what they built before, so a second battle
// start never doubles a hazard, and nothing per frame allocates unless it
// makes a node.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"
#include "view/arena/arena_view.hpp"
#include "view/art/art.hpp"
#include "view/art/fx.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {


Color rgb(uint32_t hex) { return Color::rgb(hex); }
// Replaces the colour's own alpha instead of scaling it: a colour at 0.5 given 0.6 comes out at
// 0.6, not 0.3.
Color alpha(Color c, float a) { return {c.r, c.g, c.b, a}; }
// The spring, whirlwind and mouth builders skip a point that fails this, and the bolt and
// whirlwind effects return, so a NaN or infinite coordinate does not become a node position there.
bool ok_point(Vec2 p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A mesh drawn in one unshaded, blended colour, without a shadow.
std::shared_ptr<MeshInstance> soft(Node& parent, MeshPtr mesh, glm::vec3 at, Color col, bool both = false) {
  auto mi = std::make_shared<MeshInstance>(std::move(mesh), "soft");
  auto mat = MatchView::_fx_mat(col);
  mat->both_faces = both;
  mi->material_override = mat;
  mi->cast_shadow = false;
  mi->position = at;
  parent.add_child(mi);
  return mi;
}

// Reaches only the meshes already under the node, so builders call it once their last part is in.
void no_shadows(Node& n) {
  for (auto* m : Art::meshes(n)) m->cast_shadow = false;
}

// Does nothing for a null node or one with another parent. It only detaches, so the caller must
// still clear its own handles to let the node go.
void drop(ArenaView& av, const std::shared_ptr<Node3D>& n) {
  if (n && n->parent() == &av) av.remove_child(n.get());
}

// Moves `v` toward `to` by at most `step`.
double toward(double v, double to, double step) { return v < to ? std::min(to, v + step) : std::max(to, v - step); }

}  // namespace

// ---- storm lightning ----------------------------------------------------------------

int ArenaView::bolt_pick(const std::array<Vec2, 6>& at, Vec2 eye) {
  // The nearest finite point wins, and a tie keeps the lower index. Distances 50, 12, 30, 12, 60,
  // 70 give index 1.
  int best = -1;
  double best_d = 0.0;
  for (int i = 0; i < 6; ++i) {
    const double d = double((at[size_t(i)] - eye).length());
    // A NaN distance taken as the first best would stay, since no later d compares less than NaN.
    if (!std::isfinite(d)) continue;
    if (best < 0 || d < best_d) {
      best = i;
      best_d = d;
    }
  }
  // With the nearest point 44 or more away the answer is -1, and the caller drops this bolt
  // altogether.
  return best >= 0 && best_d < 44.0 ? best : -1;
}

// Loses 0.45 dB per unit of distance: 20 units away gives -11 dB. The -22 floor is met at about
// 44.4 units, just past the reach of bolt_pick.
float ArenaView::thunder_db(double d) { return float(std::clamp(-2.0 - 0.45 * d, -22.0, -2.0)); }

// Fades the last flash, then counts down to the next bolt. The fade comes before the early
// returns, so a flash already lit still dies out when no new bolt may fall.
void ArenaView::_storm_life(double dt) {
  if (!brawl) return;
  if (_bolt_glow > 0.0) {
    // A full glow is gone in about 0.31 seconds. The sine makes it flicker between 0.2 and 1.0 of
    // its value, and the frame that reaches zero still writes 0, which leaves the wall dark.
    _bolt_glow = std::max(0.0, _bolt_glow - 3.2 * dt);
    if (map_view) map_view->wall_param("flash", float(_bolt_glow * (0.6 + 0.4 * std::sin(70.0 * _clock))));
  }
  // Written as a negated test so that a NaN size also stops here. The countdown stands still
  // meanwhile.
  if (!(brawl->storm_half <= 500.0) || phase == "pick") return;
  _bolt_in -= dt;
  if (_bolt_in > 0.0) return;
  // The next bolt comes 2.2 to 6 seconds later, whether or not this one finds a point near enough
  // to show.
  _bolt_in = 2.2 + 3.8 * _rng.randf();
  const double half = brawl->storm_half;
  const Vec2 c = brawl->storm_c;
  // Six candidates are scattered round the whole wall and only the one nearest the camera target
  // is used, which favours bolts the player can see.
  std::array<Vec2, 6> at{};
  for (Vec2& p : at) {
    // The min keeps the side at 3 should the random number be exactly 1.0.
    const int side = std::min(3, int(_rng.randf() * 4.0));
    const double t = (2.0 * _rng.randf() - 1.0) * half;
    // Points lie 1.5 outside the wall's line, while t runs along the side from one corner to the
    // other.
    const double out = half + 1.5;
    const Vec2 off = side == 0 ? Vec2(t, -out) : side == 1 ? Vec2(t, out) : side == 2 ? Vec2(-out, t) : Vec2(out, t);
    p = c + off;
  }
  const int k = bolt_pick(at, {cam_target.x, cam_target.z});
  if (k >= 0) _storm_bolt(at[size_t(k)]);
}

// Sets off the flash, sound and shake of one bolt. The glow is only stored here; _storm_life sends
// it to the wall from the next frame on.
void ArenaView::_storm_bolt(Vec2 at) {
  if (!ok_point(at)) return;
  ++made["bolt"];
  if (fx) fx->bolt(MapView::v3(at, 0.0f), 10.0f);
  _bolt_glow = 1.0;
  if (map_view) map_view->wall_param("flash_at", glm::vec2(at.x, at.y));
  const double d = std::hypot(double(at.x) - cam_target.x, double(at.y) - cam_target.z);
  feedback->play("arena_thunder", thunder_db(d), 0.08);
  // Takes the larger value, so a bolt does not cut short a stronger shake already running.
  if (d < 14.0) _shake = std::max(_shake, 0.2f);
}

// ---- springs ------------------------------------------------------------------------

void ArenaView::_build_springs() {
  for (auto& s : _springs_shown) drop(*this, s.node);
  _springs_shown.clear();
  // Timers are keyed by hero index, so old ones would carry over to the heroes of the next battle.
  _spring_num.clear();
  if (!brawl) return;
  const float R = float(Brawl::SPRING_R);
  for (size_t i = 0; i < brawl->springs.size(); ++i) {
    const Vec2 c = brawl->springs[i].c;
    if (!ok_point(c)) continue;
    auto node = std::make_shared<Node3D>("spring");
    node->position = MapView::v3(c, 0.0f);
    // Keeps the battle's index i, because a skipped spring makes this list shorter than
    // brawl->springs. The closing 1.0 is the size factor the stones are laid out for.
    SpringShown sp{node, i, nullptr, nullptr, nullptr, {}, 1.0f};
    sp.bed = Art::cyl(*node, R + 0.25f, R + 0.35f, 0.05f, {0, 0.03f, 0}, rgb(0x6E8A6A), 28);
    auto water = std::make_shared<MeshInstance>(prim::cylinder(R, R, 0.04f, 28), "spring_water");
    water->material_override = Art::flat(rgb(0x3FD8C8), 0.8f, true);
    water->position = {0, 0.08f, 0};
    node->add_child(water);
    auto glow = soft(*node, prim::torus(R - 0.15f, R + 0.1f, 32, 8), {0, 0.12f, 0}, Color(0.7f, 1.0f, 0.95f, 0.55f));
    glow->scale = {1.0f, 0.12f, 1.0f};
    for (int k = 0; k < 12; ++k) {
      // Twelve stones 30 degrees apart, each pushed round by up to 0.2 radians so the rim looks
      // uneven.
      const double a = k * m::TAU / 12.0 + 0.2 * _rng.randf();
      const float r = 0.24f + 0.12f * float(_rng.randf());
      const float rr = R + 0.35f;
      sp.stones.push_back(Art::ball(*node, r, {rr * float(std::cos(a)), 0.08f, rr * float(std::sin(a))},
                                    rgb(0x9A8E80).darkened(0.25f * float(_rng.randf())), {1.0f, 0.6f, 1.0f}));
    }
    no_shadows(*node);
    add_child(node);
    sp.water = water;
    sp.glow = glow;
    _springs_shown.push_back(std::move(sp));
  }
}

// Fits each spring to its water level w and to the shared size factor _flood; the battle's own
// spring is only read.
void ArenaView::_springs_look(double dt) {
  if (!brawl) return;
  const float f = float(_flood);
  const double rate = _flood >= 1.1 ? 22.0 : 5.0;
  for (SpringShown& sp : _springs_shown) {
    // The battle's list may be shorter than when the nodes were built; such a spring keeps its
    // last look.
    if (sp.s >= brawl->springs.size()) continue;
    const Brawl::Spring& s = brawl->springs[sp.s];
    const double w = std::clamp(s.water, 0.0, 1.0);
    // An empty spring still shows 30% of its width. Half full at factor 1 gives 0.3 + 0.35 = 0.65.
    const float ws = float(0.3 + 0.7 * w) * f;
    sp.water->scale = {ws, 1.0f, ws};
    sp.glow->scale = {f, 0.12f, f};
    sp.glow->visible = w > 0.3;
    if (sp.f != f) {
      sp.bed->scale = {f, 1.0f, f};
      for (auto& st : sp.stones) {
        // Positions are scaled by the change since the last factor, not by f itself, or the stones
        // would drift further each time. Going from 1.0 to 1.2 multiplies by 1.2, and back to 1.0
        // divides it out again.
        st->position.x *= f / sp.f;
        st->position.z *= f / sp.f;
      }
      sp.f = f;
    }
    // A rate per second turned into a chance per frame: 5 a second at 60 frames is about 0.083.
    // One frame yields one bubble at the most, placed within the present water.
    if (w > 0.3 && _near(s.c, 24.0) && _rng.randf() < rate * dt) {
      const double a = _rng.randf() * m::TAU, r = _rng.randf() * Brawl::SPRING_R * w * f;
      _sparks(MapView::v3(s.c, 0.2f) + glm::vec3(float(r * std::cos(a)), 0, float(r * std::sin(a))), rgb(0x9CF5E8), 1,
              0.5f, 0.9f, 0.2f, 3.0f, -1.0f, 0.3f);
    }
  }
}

// Shows healing in beats of 0.6 seconds. Other knights get sparks only, and only when near and
// seen by the watched team; the number is kept for the player's own knight.
void ArenaView::_spring_show(const Brawl::Hero& h, UnitView& v, double dt) {
  if (!h.springing || !h.unit) {
    // Dropping the timer makes the next visit show at once, since a fresh entry starts at zero.
    _spring_num.erase(h.idx);
    return;
  }
  const bool own = h.idx == player && player >= 0;
  if (!own && !(_near(h.unit->pos, 18.0) && brawl->sees(eye_team(), h.idx))) return;
  double& left = _spring_num[h.idx];
  left -= dt;
  if (left > 0.0) return;
  left = 0.6;
  const Color green = rgb(0x7CF0A0);
  _sparks(v.position + glm::vec3(0, 1.2f, 0), green, 4, 1.5f, 0.7f, 0.24f, 4.0f);
  if (own) {
    // The 0.6 here is the same as the beat above, so each number stands for one beat of healing.
    // Change both together.
    const int heal = int(std::floor(h.unit->max_hp * Brawl::SPRING_HEAL * 0.6));
    ahud->number(v.position + glm::vec3(0, 2.9f, 0), "+" + std::to_string(heal), green);
  }
}

// ---- whirlwinds -----------------------------------------------------------------------

void ArenaView::_build_winds() {
  for (auto& w : _winds_shown) drop(*this, w.node);
  _winds_shown.clear();
  // Leaving before the materials are made means that a battle without whirlwinds costs nothing.
  if (!brawl || brawl->winds.empty()) return;
  if (!_funnel_mats[0]) {
    // Made once per screen and shared by every whirlwind.
    auto make = [this](float turn, float bands, float strength) {
      auto p = ArenaPrograms::funnel_defaults();
      p["speed"] = turn;
      p["bands"] = bands;
      p["strength"] = strength;
      // Read once, when the materials are first made: a dusk of 1 gives 0.5, a negative one counts
      // as 0. Later changes of _dusk do not reach it through this builder.
      p["dim"] = float(1.0 - 0.5 * std::max(0.0, _dusk));
      MaterialPtr m;
      if (map_view) m = map_view->_shader(ArenaPrograms::FUNNEL, p);
      // Without a map view, or when it returns no shader material, a plain blended colour stands
      // in, so the meshes below still get a material.
      if (!m) m = MatchView::_fx_mat(Color(0.9f, 0.76f, 0.5f, 0.5f));
      m->both_faces = true;
      // The two funnels and the haze overlap; writing depth would let one see-through surface cut
      // out another behind it.
      m->depth_write = false;
      return m;
    };
    _funnel_mats = {make(1.6f, 6.0f, 0.85f), make(-2.3f, 4.0f, 0.7f)};
  }
  const float R = float(Brawl::WIND_R);
  // Static, so the two meshes are built on the first call that gets here and then shared by all
  // screens.
  static const std::array<MeshPtr, 2> FUNNELS = {ArenaPrograms::funnel_mesh(0.55f, 2.3f, 5.4f, 24, 6),
                                                 ArenaPrograms::funnel_mesh(0.3f, 1.45f, 4.8f, 24, 6)};
  for (const Vec2 c : brawl->winds) {
    if (!ok_point(c)) continue;
    WindShown w;
    w.c = c;
    w.node = std::make_shared<Node3D>("wind");
    w.node->position = MapView::v3(c, 0.0f);
    auto ring = soft(*w.node, prim::torus(R - 0.25f, R + 0.1f, 28, 6), {0, 0.05f, 0}, Color(1.0f, 0.9f, 0.62f, 0.8f));
    ring->scale = {1.0f, 0.1f, 1.0f};
    soft(*w.node, prim::cylinder(R, R, 0.02f, 28), {0, 0.03f, 0}, Color(0.9f, 0.74f, 0.46f, 0.35f));
    for (int k = 0; k < 2; ++k) {
      auto f = std::make_shared<MeshInstance>(FUNNELS[size_t(k)], "funnel");
      f->material_override = _funnel_mats[size_t(k)];
      f->cast_shadow = false;
      w.node->add_child(f);
      w.rings[size_t(k)] = f;
    }
    for (int k = 0; k < 6; ++k) {
      const double a = k * m::TAU / 6.0;
      auto puff = soft(*w.node, prim::sphere(0.55f, 12, 6),
                       {1.15f * float(std::cos(a)), 0.25f, 1.15f * float(std::sin(a))}, Color(0.9f, 0.76f, 0.5f, 0.45f));
      puff->scale = {1.3f, 0.55f, 1.3f};
    }
    for (int k = 0; k < 7; ++k) {
      auto bit = Art::ball(*w.node, 0.09f + 0.04f * float(k % 3), {0, 0.3f, 0}, rgb(0xA8865A).darkened(0.1f * float(k % 3)),
                           {1.0f, 0.6f, 1.4f});
      bit->cast_shadow = false;
      w.bits[size_t(k)] = bit;
    }
    add_child(w.node);
    _winds_shown.push_back(std::move(w));
  }
}

void ArenaView::_winds_look(double dt) {
  const double t = _clock;
  for (WindShown& w : _winds_shown) {
    const bool near = _near(w.c, 40.0);
    // Hidden beyond 40 units, which also skips the moving parts. They are worked out from the
    // clock, so they pick up in the right place when shown again.
    w.node->visible = near;
    if (!near) continue;
    for (int k = 0; k < 2; ++k)
      w.rings[size_t(k)]->rotation = glm::angleAxis(float(0.06 * std::sin(1.7 * t + k)), glm::vec3(1, 0, 0)) *
                                     glm::angleAxis(float(0.06 * std::cos(1.3 * t + 2 * k)), glm::vec3(0, 0, 1));
    for (int k = 0; k < 7; ++k) {
      const double a = t * (4.0 + 0.6 * k) + 1.7 * k;
      // Each bit climbs 4.6 units in about 3.8 seconds and then starts again at the foot. The
      // radius grows with height, from 0.5 to nearly 2, to follow the funnel, and k sets the bits
      // apart.
      const double h = std::fmod(1.2 * t + 0.7 * k, 4.6);
      const double r = 0.5 + 0.32 * h;
      w.bits[size_t(k)]->position = {float(std::cos(a) * r), float(0.3 + h), float(std::sin(a) * r)};
    }
    if (_near(w.c, 26.0) && _rng.randf() < 10.0 * dt) {
      const double a = _rng.randf() * m::TAU, r = 0.8 * Brawl::WIND_R;
      _sparks(MapView::v3(w.c, 0.3f) + glm::vec3(float(r * std::cos(a)), 0, float(r * std::sin(a))), SAND, 1, 1.0f,
              0.8f, 0.26f, 7.0f, 0.0f, 0.3f);
    }
  }
}

// Plays a whirlwind's throw: the jump for the thrown unit, dust and sound at the start point, and
// the buzz, shake and tip for the player's own knight alone.
void ArenaView::_wind_fx(const Brawl::Event& e) {
  const int hero = int(e.num_i("hero", -1));
  const bool own = hero >= 0 && hero == player;
  // The id may belong to no unit on this screen, and a model may lack the clip, so both are
  // checked before the jump is played.
  if (auto it = _units.find(e.num_i("id", -1)); it != _units.end() && it->second && it->second->_has("Jump_Start"))
    it->second->act("Jump_Start", 1.5f);
  const Vec2 from = e.vec("from");
  if (!ok_point(from)) return;
  // The player's own throw skips the distance test, so it is heard even when the camera is
  // elsewhere.
  if (own || _near(from, 24.0)) {
    _puff(MapView::v3(from, 0.4f), SAND, 1.8f);
    _sparks(MapView::v3(from, 1.0f), SAND, 16, 6.0f, 0.8f, 0.3f, 10.0f);
    feedback->play("arena_wind", own ? -1.0f : -10.0f);
  }
  if (!own) return;
  feedback->buzz(30);
  _shake = std::max(_shake, 0.12f);
  // Counted in memory only: the record's next write takes it to disk.
  const int64_t seen = json_int(Profile::data, "arena_winds_seen", 0);
  // The tip shows for counts 0 and 1, so on the first two throws the profile remembers, and the
  // counter then stops at 2.
  if (seen < 2) {
    Profile::data["arena_winds_seen"] = seen + 1;
    ahud->banner(std::string(T::t("ar_wind_tip")), SAND);
  }
}

// ---- the sand wall --------------------------------------------------------------------

void ArenaView::_build_sand() {
  drop(*this, _sand_node);
  _sand_node.reset();
  _sand_mats.clear();
  // The wall starts faded out, so a new battle does not inherit the strength of the last one.
  _sand_k = 0.0;
  if (!brawl || !brawl->sand) return;
  _sand_node = std::make_shared<Node3D>("sand_wall");
  _sand_node->visible = false;
  const float wide = float(2.0 * brawl->map.yard.x + 1.0);
  const float deep = float((Brawl::SAND_HALF + 2.6) * 2.0);
  // One plane serves both layers; they differ only in material and height.
  auto plane = prim::plane({wide, deep});
  for (int layer = 0; layer < 2; ++layer) {
    auto p = ArenaPrograms::sand_wall_defaults(1.0f);
    p["half_depth"] = float(Brawl::SAND_HALF);
    p["haze"] = float(layer);
    MaterialPtr m;
    if (map_view) m = map_view->_shader(ArenaPrograms::SAND_WALL, p);
    if (!m) m = MatchView::_fx_mat(alpha(SAND, 0.6f));
    m->both_faces = true;
    m->depth_write = false;
    // Both layers are blended without depth writes, so their draw order has to be set by hand.
    m->render_priority = layer;  // the dense layer first
    auto mi = std::make_shared<MeshInstance>(plane, "sand_layer");
    mi->material_override = m;
    mi->cast_shadow = false;
    mi->position = {0.0f, layer == 0 ? 0.22f : 1.4f, 0.0f};
    _sand_node->add_child(mi);
    _sand_mats.push_back(m);
  }
  add_child(_sand_node);
}

// Places the wall from the battle clock and eases its strength. A wall between sweeps has a
// non-finite y, so the position must come from elsewhere or the node must stay hidden.
void ArenaView::_sand_look(double dt) {
  if (!brawl || !_sand_node) return;
  const Brawl::SandAt s = brawl->sand_at(brawl->time);
  const double span = (double(brawl->map.yard.y) + Brawl::SAND_HALF) * 2.0;
  const bool sweep = std::isfinite(s.y);
  double target = 1.0;
  double pos = s.y;
  bool placed = sweep;
  if (!sweep) {
    if (s.wait <= Brawl::SAND_WARN + 1.0) {
      // Shortly before a sweep the wall waits outside the edge it will enter by, further out the
      // longer the wait. At wait 0 it stands at half the span, so it moves into the sweep without
      // a jump.
      pos = -s.way * (span / 2.0 + s.wait * Brawl::SAND_SPEED);
      placed = true;
    } else {
      target = 0.0;
    }
  } else if (std::abs(pos) > span / 2.0 - 1.0 && pos * s.way > 0.0) {
    // Fades only on the way out, when pos and way share a sign. With half the span at 30 the
    // target is 1 at 29, 0.5 at 30.5 and 0 at 32.
    target = std::clamp((span / 2.0 + 2.0 - std::abs(pos)) / 3.0, 0.0, 1.0);
  }
  _sand_k = toward(_sand_k, target, 1.5 * dt);
  // Without a place, pos is not finite, so the node hides at once even though its strength is
  // still easing down.
  _sand_node->visible = _sand_k > 0.01 && placed;
  if (!_sand_node->visible) return;
  _sand_node->position = {0.0f, 0.0f, float(pos)};
  for (const MaterialPtr& m : _sand_mats) {
    m->set_param("travel", float(s.way));
    m->set_param("strength", float(_sand_k));
  }
  if (sweep && _rng.randf() < 14.0 * dt) {
    // Dust rises near the leading edge, 80% of the half depth ahead of the centre, and only where
    // that line lies inside the yard.
    const double y = s.y + s.way * Brawl::SAND_HALF * 0.8;
    const double hx = std::max(0.0, double(brawl->map.yard.x) - 1.0);
    const double x = (2.0 * _rng.randf() - 1.0) * hx;
    if (std::abs(y) <= brawl->map.yard.y && fx) fx->dust({float(x), 0.2f, float(y)}, 1.5f, rgb(0xE2BF86), 2, 0.7f);
  }
}

// ---- tunnel mouths --------------------------------------------------------------------

void ArenaView::_build_mouths() {
  for (auto& m : _mouths_shown) drop(*this, m.node);
  _mouths_shown.clear();
  if (!brawl || !brawl->aflaj) return;
  // Prefers the map being drawn, so the mouths and the tests for blocked ground match what is on
  // screen.
  MapData& map = map_view && map_view->map ? *map_view->map : brawl->map;
  const Color stone = rgb(0xBFA47F);
  for (size_t i = 0; i < map.aflaj.size(); ++i) {
    // Both ends of a pair share one colour and one sign shape, which is how a player tells where a
    // mouth leads.
    const Color c = CHANNEL_LOOK[i % CHANNEL_LOOK.size()];
    for (int e = 0; e < 2; ++e) {
      // Pair i owns mouths 2i and 2i + 1, and 1 - e picks the far end: for pair 1, mouth 2 points
      // to 3 and 3 points to 2.
      const Vec2 at = map.mouth_at(int(2 * i) + e), other = map.mouth_at(int(2 * i) + 1 - e);
      if (!ok_point(at) || !ok_point(other)) continue;
      Vec2 way = other - at;
      // Two mouths on nearly the same spot would give a division by almost zero, so a fixed
      // direction is used.
      way = way.length() > 0.01f ? way / way.length() : Vec2(0.0f, 1.0f);
      MouthShown m;
      m.pair = int(i);
      m.at = at;
      m.node = std::make_shared<Node3D>("mouth");
      m.node->position = MapView::v3(at, 0.0f);
      Node3D& n = *m.node;
      Art::cyl(n, 1.42f, 1.56f, 0.34f, {0, 0.17f, 0}, stone, 24);
      Art::cyl(n, 1.5f, 1.5f, 0.06f, {0, 0.37f, 0}, stone.lightened(0.12f), 24);
      Art::cyl(n, 1.1f, 1.1f, 0.02f, {0, 0.41f, 0}, rgb(0x120E0A), 24);
      Art::cyl(n, 0.84f, 0.84f, 0.02f, {0, 0.425f, 0}, rgb(0x1C4652), 24);
      for (int k = 0; k < 4; ++k) {
        const float a = glm::radians(45.0f + 90.0f * float(k));
        // What goes into lit is shown only while the channel is open; _mouths_look swaps it for
        // the lid. Parts left out, such as the stone rim and the pole, stay in view.
        m.lit.push_back(Art::box(n, {0.36f, 0.1f, 0.36f}, {1.3f * std::sin(a), 0.42f, 1.3f * std::cos(a)}, c,
                                 glm::vec3(0.0f, glm::degrees(a), 0.0f)));
      }
      auto ring = soft(n, prim::torus(1.78f, 2.06f, 32, 6), {0, 0.05f, 0}, alpha(c, 0.7f));
      ring->scale = {1.0f, 0.06f, 1.0f};
      m.lit.push_back(ring);
      const float face = std::atan2(way.x, way.y);
      const float shades[3] = {0.85f, 0.67f, 0.49f};
      for (int k = 0; k < 3; ++k) {
        const float d = 2.55f + 0.62f * float(k);
        const Vec2 p = at + way * d;
        // Tests the arrow's tip, half its 0.62 length ahead. It breaks instead of skipping, so no
        // arrow appears on the far side of an obstacle.
        if (map.blocked(p + way * 0.31f, 0.3)) break;
        // A flat wedge: the prism's ridge laid forward along the way.
        auto arrow = soft(n, prim::prism({0.42f, 0.62f, 0.04f}), {way.x * d, 0.05f, way.y * d}, alpha(c, shades[k]));
        // The right-hand turn is applied first: it tips the upright prism flat with its ridge
        // toward +z, and the turn about y then swings it to the way.
        arrow->rotation = glm::angleAxis(face, glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
        arrow->name = "arrow";
        m.lit.push_back(arrow);
      }
      // The pole: beside the mouth, or the first free of eight ways round from there.
      const Vec2 side0(-way.y, way.x);
      Vec2 side = side0;
      for (int k = 0; k < 8; ++k) {
        const double a = k * m::TAU / 8.0;
        const Vec2 d(float(side0.x * std::cos(a) - side0.y * std::sin(a)),
                     float(side0.x * std::sin(a) + side0.y * std::cos(a)));
        // Tries side0 first and then steps of 45 degrees. If all eight are blocked, side0 stays
        // and the pole stands there anyway.
        if (!map.blocked(at + d * 1.95f, 0.35)) {
          side = d;
          break;
        }
      }
      auto pole = std::make_shared<Node3D>("pole");
      pole->position = {side.x * 1.95f, 0.0f, side.y * 1.95f};
      n.add_child(pole);
      Art::cyl(*pole, 0.09f, 0.11f, 2.5f, {0, 1.25f, 0}, rgb(0x6B4A2C), 10);
      Art::box(*pole, {0.34f, 0.18f, 0.34f}, {0, 0.09f, 0}, stone.darkened(0.1f));
      m.lit.push_back(Art::box(*pole, {0.62f, 0.38f, 0.05f}, {0.34f, 2.15f, 0}, c));
      auto sign = std::make_shared<Node3D>("sign");
      sign->position = {0, 2.85f, 0};
      pole->add_child(sign);
      // Six shapes in turn, so pairs can be told apart by more than colour; pair 6 gets the ball
      // of pair 0 again.
      switch (i % 6) {
        case 0: Art::ball(*sign, 0.27f, {0, 0, 0}, c, glm::vec3(1.0f), 0.4f); break;
        case 1: Art::box(*sign, glm::vec3(0.44f), {0, 0, 0}, c); break;
        case 2: Art::prism(*sign, {0.56f, 0.5f, 0.16f}, {0, 0, 0}, c); break;
        case 3: Art::box(*sign, {0.38f, 0.38f, 0.16f}, {0, 0, 0}, c, glm::vec3(0, 0, 45.0f)); break;
        case 4: Art::cyl(*sign, 0.25f, 0.25f, 0.4f, {0, 0, 0}, c, 16, 0.4f); break;
        default: Art::cyl(*sign, 0.3f, 0.0f, 0.52f, {0, 0, 0}, c, 16, 0.4f); break;
      }
      m.sign = sign;
      m.lit.push_back(sign);
      auto lid = std::make_shared<Node3D>("lid");
      lid->position = {0, 0.46f, 0};
      lid->visible = false;
      Art::cyl(*lid, 1.22f, 1.22f, 0.08f, {0, 0, 0}, rgb(0x7A5634), 24);
      // Three planks, the middle one 2.1 long and the outer two 1.6, so they stay within the round
      // lid.
      for (int k = -1; k <= 1; ++k) Art::box(*lid, {0.22f, 0.03f, 2.1f - 0.5f * float(k * k)}, {0.62f * float(k), 0.05f, 0}, rgb(0x4E3420));
      n.add_child(lid);
      m.lid = lid;
      no_shadows(n);
      add_child(m.node);
      _mouths_shown.push_back(std::move(m));
    }
  }
}

void ArenaView::_mouths_look(double) {
  if (!brawl) return;
  for (MouthShown& m : _mouths_shown) {
    const bool near = _near(m.at, 46.0);
    m.node->visible = near;
    if (!near) continue;
    // Asked of the battle anew each frame for mouths in range, so lid and lights follow it without
    // an event.
    const bool open = brawl->channel_open(m.pair);
    m.lid->visible = !open;
    for (auto& p : m.lit) p->visible = open;
    m.sign->rotation = glm::angleAxis(float(1.2 * _clock), glm::vec3(0, 1, 0));
  }
}

// Turns the battle's tunnel events into dust, sparks, sound and motion. An event of another kind
// falls through without effect.
void ArenaView::_channel_fx(const Brawl::Event& e) {
  if (!brawl) return;
  const MapData& map = map_view && map_view->map ? *map_view->map : brawl->map;
  const int64_t pair = e.num_i("pair", -1);
  // A pair from the wire outside the list does nothing.
  if (pair < 0 || pair >= int64_t(map.aflaj.size())) return;
  const Color c = CHANNEL_LOOK[size_t(pair) % CHANNEL_LOOK.size()];
  const std::string_view k = e.kind();
  const int hero = int(e.num_i("hero", -1));
  const bool own = hero >= 0 && hero == player;
  const Vec2 pos = e.vec("pos");
  auto at = [](Vec2 p, float h) { return MapView::v3(p, h); };
  const Color dust = rgb(0xD2BD95), spark = rgb(0xA9DCEB);
  if (k == "tunnel_down") {
    // The player's own dive skips the distance test and is played 10 dB louder than someone
    // else's.
    if (own || _near(pos, 26.0)) {
      if (fx) fx->dust(at(pos, 0.45f), 1.1f, dust, 4, 0.6f);
      _sparks(at(pos, 0.5f), spark, 12, 3.2f, 0.5f, 0.2f, 6.0f);
      _ring_fx(at(pos, 0.45f), c, 1.4f, 0.4f, 0.3f);
      feedback->play("arena_tunnel_down", own ? -2.0f : -12.0f);
    }
    if (own) feedback->buzz(20);
  } else if (k == "tunnel_rumble") {
    if (_near(pos, 26.0)) {
      if (fx) fx->dust(at(pos, 0.4f), 0.8f, dust, 3, 0.5f);
      _sparks(at(pos, 0.45f), spark, 6, 1.4f, 0.4f, 0.16f, 3.0f);
    }
  } else if (k == "tunnel_up") {
    if (auto it = _units.find(e.num_i("id", -1)); it != _units.end() && it->second) {
      // The unit is put straight at the exit before the landing plays, so the clip runs at the
      // right mouth.
      it->second->position = at(pos, 0.0f);
      if (it->second->_has("Jump_Land")) it->second->act("Jump_Land", 1.3f);
    }
    if (own || _near(pos, 26.0)) {
      _puff(at(pos, 0.5f), rgb(0xD8C29A), own ? 1.5f : 1.1f);
      if (fx) fx->dust(at(pos, 0.4f), 1.5f, dust, 7, 1.1f);
      _sparks(at(pos, 0.6f), spark, 18, 4.5f, 0.6f, 0.22f, 8.0f);
      _ring_fx(at(pos, 0.12f), c, 0.6f, 3.2f, 0.4f);
      feedback->play("arena_tunnel_up", own ? -1.0f : -9.0f);
    }
    if (own) {
      _shake = std::max(_shake, 0.14f);
      feedback->buzz(25);
    }
  } else if (k == "channel_shut") {
    const Brawl::Hero* me = my_hero();
    // The notice is for a living player in a running battle; while watching, or in a demo, it is
    // left out.
    if (phase == "play" && me && me->alive && !demo) ahud->banner(std::string(T::t("ar_town_shut")), c);
  }
}

// ---- the wadi flood, soaking and wading ------------------------------------------------

// One ring a winch of this battle's map; a battle without a flood has none.
void ArenaView::_build_winches() {
  for (auto& r : _winch_rings) drop(*this, r);
  _winch_rings.clear();
  if (!brawl || !brawl->flood) return;
  for (const auto& s : brawl->sluices) {
    auto ring = soft(*this, prim::cylinder(float(MapData::SLUICE_R), float(MapData::SLUICE_R), 0.03f, 32),
                     MapView::v3(s.pos, 0.06f), Color(0.5f, 0.88f, 0.95f, 0.32f));
    ring->visible = false;  // until the dam is full
    // Kept in the order of brawl->sluices, because _flood_look matches ring and winch by index.
    _winch_rings.push_back(ring);
  }
}

// Drives the river, the warning and the winch rings from the battle's flood state. It also sets
// _flood_t, the clock that _soak tests against once the battle is over.
void ArenaView::_flood_look(double dt) {
  if (!brawl || !brawl->flood || !map_view) return;
  // The drawn map is a separate object, so the battle's flood time is copied over before the water
  // is updated.
  if (map_view->map) map_view->map->flood_at = brawl->map.flood_at;
  // Once the battle is over its clock is no longer followed; adding dt lets the water run on
  // instead of freezing.
  _flood_t = brawl->over ? _flood_t + dt : brawl->time;
  map_view->update_wadi(_flood_t, dt, brawl->sluices, std::optional<Vec2>(Vec2(cam_target.x, cam_target.z)));
  const double in = brawl->flood_in();
  // Pulses between 0.4 and 1.0 during the horn's countdown and is sent as 0 otherwise, which also
  // switches it off.
  map_view->set_bed_alarm(in > 0.0 && in <= Brawl::FLOOD_HORN + 0.05 ? float(0.7 + 0.3 * std::sin(7.0 * _clock)) : 0.0f);
  const bool ready = brawl->dam_ready();
  for (size_t i = 0; i < _winch_rings.size(); ++i) {
    auto& r = *_winch_rings[i];
    r.visible = ready;
    if (!ready) continue;
    const double k = i < brawl->sluices.size() ? std::clamp(brawl->sluices[i].progress, 0.0, 1.0) : 0.0;
    // An untouched ring breathes between 0.5 and 1.0. Progress takes out the swing and raises the
    // size: half done gives 0.75 to 1.0, and finished stands still at 1.0.
    const float s = float(0.75 + 0.25 * std::sin(3.0 * _clock) * (1.0 - k) + 0.25 * k);
    r.scale = glm::vec3(s);
  }
}

// Sinks a soaked knight and adds spray. The sinking goes on even when he is not shown, so the
// depth is right when he comes back into view.
void ArenaView::_soak(const Brawl::Hero& h, UnitView& v, bool shown, double dt) {
  if (!h.unit) return;
  const Vec2 p = h.unit->pos;
  // During play the battle's flag is enough. Afterwards the map must agree too, at the time
  // _flood_t has run on to.
  const bool wet = h.soaked && (!brawl->over || brawl->map.wet(p, _flood_t).z >= 0.0);
  // _wade eases this same entry toward its own depth, so running both for one hero in a frame
  // would make them pull against each other.
  double& sunk = _sunk[h.idx];
  sunk = toward(sunk, wet ? 0.3 : 0.0, 2.0 * dt);
  // The height is left alone at exactly zero. That test works because toward clamps to its target
  // and lands on it exactly.
  if (sunk != 0.0) v.position.y = float(-sunk);
  if (wet && shown && _near(p, 30.0) && _rng.randf() < 10.0 * dt)
    _sparks(MapView::v3(p, 0.25f), rgb(0xE6FAFF), 2, 2.2f, 0.5f, 0.26f, 3.0f);
}

bool ArenaView::on_bridge(Vec2 p) {
  const double x = std::abs(double(p.x)), y = std::abs(double(p.y));
  const double w = MapData::BRIDGE_W + 0.3;
  // Absolute values fold the map onto one quarter. The middle bridge counts only outside the isle,
  // where x exceeds ISLE_X - 0.4; the other two spans, at plus and minus SPAN_Y, run the full
  // width of the ford.
  return x < MapData::FORD_X + 0.6 && ((y < w && x > MapData::ISLE_X - 0.4) || std::abs(y - MapData::SPAN_Y) < w);
}

void ArenaView::_wade(const Brawl::Hero& h, UnitView& v, bool shown, double dt) {
  if (!h.unit) return;
  const Vec2 p = h.unit->pos;
  // Wading wins over the bridge test. A negative sink lifts: -0.14 puts the knight 0.14 above the
  // ground, up on the planks.
  const double want = h.wading ? WADE_SINK : on_bridge(p) ? -0.14 : 0.0;
  double& sunk = _sunk[h.idx];
  sunk = toward(sunk, want, 2.5 * dt);
  if (sunk != 0.0) v.position.y = float(-sunk);
  const bool moving = h.walk.length() > 0.05f;
  if (h.wading && shown && moving && _near(p, 26.0) && _rng.randf() < 9.0 * dt) {
    _sparks(MapView::v3(p, 0.12f), rgb(0xCFF2FF), 2, 1.6f, 0.45f, 0.22f, 3.0f);
    // Rolled only after a splash has passed its own chance, so the player sees about 2.25 rings a
    // second while wading on the move.
    if (h.idx == player && _rng.randf() < 0.25) _ring_fx(MapView::v3(p, 0.07f), rgb(0xE6FAFF), 0.3f, 1.4f, 0.4f);
  }
}

}  // namespace qv
