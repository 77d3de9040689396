// Short-lived 3D effects of the squad battle (shared with the arena screen):
// rings, puffs, impact stars, baked clips, burning ground, flung and
// toppling bodies, the captains' powers, and the spectacle of kills, map
// events, the fireball, the drained world and the winners' cheer. Every
// effect is a child of the screen that ends itself.
#include <algorithm>
#include <cmath>
#include <set>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "net/net_client.hpp"
#include "platform/anim/animation.hpp"
#include "platform/anim/skeleton.hpp"
#include "platform/scene/mesh.hpp"
#include "ui/settings.hpp"
#include "view/art/art.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/battle/match_view.hpp"
#include "view/battle/net_fx.hpp"
#include "view/world/map_view.hpp"

namespace qv {
using namespace prim;

namespace {

Color hex(uint32_t v) { return Color::rgb(v); }
// The easing curves map 0..1 to 0..1, so callers clamp u first. The out curves start fast and
// settle, the in curve starts slowly: at u = 0.5 ease_out3 gives 0.875, ease_out2 0.75 and
// ease_in2 0.25.
float ease_out3(float u) { return 1.0f - (1.0f - u) * (1.0f - u) * (1.0f - u); }
float ease_in2(float u) { return u * u; }
float ease_out2(float u) { return 1.0f - (1.0f - u) * (1.0f - u); }
float clamp01(float u) { return std::clamp(u, 0.0f, 1.0f); }

// Built on first use and then shared by every puff, so size and colour must go on the node and its
// material, not on the mesh. The ring and disc below work the same way.
MeshPtr puff_mesh() {
  static MeshPtr m = sphere(0.5f, 12, 6);
  return m;
}
MeshPtr ring_mesh() {
  static MeshPtr m = torus(0.86f, 1.0f, 40, 4);
  return m;
}
MeshPtr disc_mesh() {
  static MeshPtr m = cylinder(1.0f, 1.0f, 0.02f, 20);
  return m;
}

bool has_file(const std::string& path) { return std::filesystem::exists(Art::file(path)); }

}  // namespace

// Flat distance from the camera's target, with height ignored. The margin widens the circle, so an
// effect centred just outside the view but reaching into it is still made. Comparing squares saves
// the root.
bool MatchView::_in_range(glm::vec3 at, double margin) const {
  const double dx = double(at.x) - cam_target.x, dz = double(at.z) - cam_target.z;
  const double r = VIEW_RANGE + margin;
  return dx * dx + dz * dz <= r * r;
}

// Makes a new material per call, because the ticks fade an effect by writing to its albedo alpha;
// a shared one would fade unrelated effects together. Depth writes are off so that see-through
// pieces don't cut holes in what is drawn behind them.
MaterialPtr MatchView::_fx_mat(Color c) {
  auto m = std::make_shared<Material>();
  m->albedo = c;
  m->unshaded = true;
  m->blend = BlendMode::Alpha;
  m->depth_write = false;
  return m;
}

// Registers an effect but doesn't put its node in the scene: the caller does that with add_child.
// The node may be null for a pure timer. The returned reference is for filling in mat, wait and
// tick straight away; don't store it, since _advance_fx moves entries about when others end.
MatchView::Effect& MatchView::_add_fx(std::shared_ptr<Node3D> node, double span, std::string kind) {
  // Counted before kind is moved from below.
  ++made[kind];
  Effect f;
  f.node = std::move(node);
  f.span = span;
  f.kind = std::move(kind);
  _effects.push_back(std::move(f));
  return _effects.back();
}

// Runs the whole effect list once per call. Time first eats up wait; the call that uses it up
// doesn't age the effect, so the first tick comes on the next call. An effect ends when its tick
// returns false or its age reaches the span.
void MatchView::_advance_fx(double dt) {
  for (size_t i = 0; i < _effects.size();) {
    // A tick may add effects: the deque keeps this one where it is.
    Effect& f = _effects[i];
    bool alive = true;
    if (f.wait > 0.0) {
      f.wait -= dt;
    } else {
      f.age += dt;
      // The tick runs before the span test, so it is called at least once even if one long frame
      // passes the whole span. The timers with a span of 0.01 count on this, and so do fades that
      // must reach their last value.
      if (f.tick) alive = f.tick(f, float(dt));
      if (f.age >= f.span) alive = false;
    }
    if (!alive) {
      // The body may already have been taken out of the scene elsewhere, hence the check for a
      // parent.
      if (f.node && f.node->parent()) f.node->parent()->remove_child(f.node.get());
      // The last entry fills the gap and i stays put, so the moved effect still gets its turn in
      // this pass. The order of the list is therefore not kept, and no effect may depend on
      // running before another.
      _effects[i] = std::move(_effects.back());
      _effects.pop_back();
      continue;
    }
    ++i;
  }
}

void MatchView::_sparks(glm::vec3 at, Color col, int count, float speed, float life, float size, float lift,
                        float gravity, float spread) {
  if (sparks) sparks->burst(at, col, count, speed, life, size, lift, gravity, spread);
}

void MatchView::_spark_ring(glm::vec3 at, Color col, int count, float radius, float speed, float life, float size) {
  if (sparks) sparks->ring(at, col, count, radius, speed, life, size);
}

// ---- primitives --------------------------------------------------------------

void MatchView::_puff(glm::vec3 pos, Color col, float size) {
  if (!_in_range(pos, 0.0)) return;
  auto mat = _fx_mat(col.with_alpha(0.85f));
  auto m = std::make_shared<MeshInstance>(puff_mesh(), "puff");
  m->material_override = mat;
  m->cast_shadow = false;
  m->position = pos;
  m->scale = glm::vec3(size * 0.3f);
  add_child(m);
  auto& f = _add_fx(m, 0.3, "puff");
  f.mat = mat;
  // Swells from 0.3 of size to full size while fading out. Halfway, at 0.15 s, the scale is size *
  // (0.3 + 0.7 * 0.875), about 0.91 of size, and alpha is 0.425.
  f.tick = [size](Effect& e, float) {
    const float u = clamp01(float(e.age) / 0.3f);
    e.node->scale = glm::vec3(size * (0.3f + 0.7f * ease_out3(u)));
    e.mat->albedo.a = 0.85f * (1.0f - u);
    return u < 1.0f;
  };
}

// Grows or shrinks a flat ring: with from larger than to it closes in, as the volley warning does.
// The range margin is the final radius.
void MatchView::_ring_fx(glm::vec3 pos, Color col, float from, float to, float time) {
  if (!_in_range(pos, to)) return;
  // Keeps the division by time in the tick away from zero.
  time = std::max(0.01f, time);
  auto mat = _fx_mat(col);
  auto m = std::make_shared<MeshInstance>(ring_mesh(), "ring");
  m->material_override = mat;
  m->cast_shadow = false;
  m->position = pos;
  m->scale = {from, 0.3f, from};
  add_child(m);
  auto& f = _add_fx(m, time, "ring");
  f.mat = mat;
  // Remembers the caller's alpha, so a colour that starts half clear fades from there instead of
  // jumping to solid.
  const float a0 = col.a;
  f.tick = [from, to, time, a0](Effect& e, float) {
    const float u = clamp01(float(e.age) / time);
    const float r = from + (to - from) * ease_out3(u);
    e.node->scale = {r, 0.3f, r};
    e.mat->albedo.a = a0 * (1.0f - ease_in2(u));
    return u < 1.0f;
  };
}

// Flashes a star on the ground and, if asked, leaves cracks that outlast it. Both are skipped out
// of range or at quality below 1. The star and the crack each get one material for all their
// meshes, so a single alpha fades the whole shape.
void MatchView::_impact(Vec2 at, float radius, Color col, bool cracks) {
  const glm::vec3 p = MapView::v3(at, 0.1f);
  if (!_in_range(p, radius) || Settings::quality() < 1) return;
  const std::string star_file = std::string(Art::TRAIL) + "fx_burst.glb";
  auto star = has_file(star_file) ? Art::instance(star_file) : nullptr;
  if (!star) {
    // No packaged star: a flat eight-point star of thin boxes.
    star = std::make_shared<Node3D>("fx_burst");
    // Four bars through the centre, turned 0, 45, 90 and 135 degrees, give the eight points.
    for (int k = 0; k < 4; ++k) Art::box(*star, {4.0f, 0.05f, 0.5f}, {0, 0, 0}, col, glm::vec3(0, 45.0f * k, 0));
  }
  auto mat = _fx_mat(col.with_alpha(0.9f));
  mat->both_faces = true;
  for (auto* m : Art::meshes(*star)) {
    m->material_override = mat;
    m->cast_shadow = false;
  }
  star->position = p;
  star->rotation = glm::angleAxis(float(look_rng_.randf_range(0.0, m::TAU_F)), glm::vec3(0, 1, 0));
  star->scale = glm::vec3(radius * 0.25f);
  add_child(star);
  auto& f = _add_fx(star, 0.28, "impact");
  f.mat = mat;
  // Grows from 0.25 to 1.15 of the radius within 0.14 s. The fade starts earlier, at 0.06 s, and
  // ends with the effect at 0.28 s, so the star is already thinning while it still spreads.
  f.tick = [radius](Effect& e, float) {
    const float t = float(e.age);
    const float g = ease_out3(clamp01(t / 0.14f));
    e.node->scale = glm::vec3(radius * (0.25f + (1.15f - 0.25f) * g));
    e.mat->albedo.a = 0.9f * (1.0f - clamp01((t - 0.06f) / 0.22f));
    return t < 0.28f;
  };
  if (!cracks) return;
  const std::string crack_file = std::string(Art::TRAIL) + "fx_crack.glb";
  if (!has_file(crack_file)) return;  // the cracks have no stand-in
  auto crack = Art::instance(crack_file);
  auto cm = _fx_mat(Color(0.12f, 0.07f, 0.05f, 0.75f));
  cm->both_faces = true;
  for (auto* m : Art::meshes(*crack)) {
    m->material_override = cm;
    m->cast_shadow = false;
  }
  crack->position = MapView::v3(at, 0.06f);
  crack->rotation = glm::angleAxis(float(look_rng_.randf_range(0.0, m::TAU_F)), glm::vec3(0, 1, 0));
  crack->scale = glm::vec3(radius * 0.4f);
  add_child(crack);
  // The three parts of the span are opening, holding and fading. The tick's 1.52 is the first two
  // added up, so a change to one of them needs the same change there.
  auto& c = _add_fx(crack, 0.12 + 1.4 + 0.9, "crack");
  c.mat = cm;
  c.tick = [radius](Effect& e, float) {
    const float t = float(e.age);
    e.node->scale = glm::vec3(radius * (0.4f + 0.65f * ease_out2(clamp01(t / 0.12f))));
    e.mat->albedo.a = 0.75f * (1.0f - clamp01((t - 1.52f) / 0.9f));
    return true;
  };
}

// Plays a ready-made clip once and lets it end by age alone, with no tick. Returns null when the
// clip is out of range, switched off by settings, missing or without an animation; callers must
// accept that, and the slam uses it to decide whether to draw cracks instead.
std::shared_ptr<Node3D> MatchView::_baked(const std::string& file, glm::vec3 at, float size, float turn) {
  if (!_in_range(at, 8.0) || !UnitView::fancy || Settings::quality() < 1) return nullptr;
  const std::string path = "assets/fx/" + file + ".glb";
  if (!has_file(path)) {
    static std::set<std::string> told;  // one line per missing file
    if (told.insert(path).second) log::f("FX", "missing clip %s", path);
    return nullptr;
  }
  auto clip = Art::instance(path);
  AnimationPlayer* player = nullptr;
  // Stops at the first animation player found: returning false ends the search. The raw pointer is
  // owned by the clip's tree and is good as long as the clip lives.
  clip->walk([&player](Node& n) {
    if (!player) player = dynamic_cast<AnimationPlayer*>(&n);
    return player == nullptr;
  });
  if (!player || player->names().empty()) return nullptr;
  clip->position = at;
  clip->rotation = glm::angleAxis(turn, glm::vec3(0, 1, 0));
  clip->scale = glm::vec3(size);
  add_child(clip);
  const std::string first = player->names().front();
  player->play(first);
  // The span is the animation's own length, with a floor so that a clip of zero length still shows
  // briefly.
  auto& f = _add_fx(clip, std::max(0.05f, player->length(first)), "baked");
  (void)f;
  return clip;
}

// The player's own sounds play at the default level wherever they happen. Those of others are
// heard only within 13 units of the camera's target, 8 dB down.
void MatchView::_fx_sound(const std::string& name, glm::vec3 at, bool mine) {
  if (mine) {
    feedback->play(name);
    return;
  }
  const double dx = double(at.x) - cam_target.x, dz = double(at.z) - cam_target.z;
  if (dx * dx + dz * dz < 13.0 * 13.0) feedback->play(name, -8.0f);
}

// Lays a dark scorch and a brighter glow on the ground, then throws up five bursts of embers. The
// given height is ignored; the discs sit at 0.03 and 0.05, apart, so that they don't flicker
// through each other.
void MatchView::_burning(glm::vec3 at, float radius) {
  if (!_in_range(at, 8.0)) return;
  auto node = std::make_shared<Node3D>("burning");
  node->position = {at.x, 0.0f, at.z};
  auto scorch_m = _fx_mat(Color(0.14f, 0.08f, 0.05f, 0.0f));
  auto glow_m = _fx_mat(Color(1.0f, 0.5f, 0.14f, 0.0f));
  auto scorch = std::make_shared<MeshInstance>(disc_mesh());
  scorch->material_override = scorch_m;
  scorch->cast_shadow = false;
  scorch->position.y = 0.03f;
  scorch->scale = {radius * 0.72f, 1.0f, radius * 0.72f};
  node->add_child(scorch);
  auto glow = std::make_shared<MeshInstance>(disc_mesh());
  glow->material_override = glow_m;
  glow->cast_shadow = false;
  glow->position.y = 0.05f;
  glow->scale = {radius * 0.5f, 1.0f, radius * 0.5f};
  node->add_child(glow);
  add_child(node);
  auto& f = _add_fx(node, 1.66, "burning");
  f.mat = scorch_m;
  // An effect has room for one material, so the glow's is held by the tick itself. Both rise
  // within 0.06 s; the glow is gone by 0.86 s, while the scorch lasts until 1.66 s, the span.
  f.tick = [glow_m](Effect& e, float) {
    const float t = float(e.age);
    e.mat->albedo.a = t < 0.06f ? 0.5f * t / 0.06f : 0.5f * (1.0f - clamp01((t - 0.06f) / 1.6f));
    glow_m->albedo.a = t < 0.06f ? 0.7f * t / 0.06f : 0.7f * (1.0f - clamp01((t - 0.06f) / 0.8f));
    return true;
  };
  for (int k = 0; k < 5; ++k) {
    const double ang = look_rng_.randf_range(0.0, m::TAU_F), d = look_rng_.randf_range(0.0, radius * 0.5);
    const glm::vec3 p = {at.x + float(std::sin(ang) * d), 0.2f, at.z + float(std::cos(ang) * d)};
    // Timers without a node: the bursts start at 0.12, 0.26, 0.40, 0.54 and 0.68 s. Positions are
    // fixed now, so the bursts don't need the burning node.
    auto& em = _add_fx(nullptr, 0.01, "ember");
    em.wait = 0.12 + k * 0.14;
    em.tick = [this, p](Effect&, float) {
      _sparks(p, hex(0xFF8A2A), 5, 1.2f, 0.5f, 0.3f, 4, -2, 0.5f);
      return false;
    };
  }
}

// ---- bodies ------------------------------------------------------------------

void MatchView::_fling(const std::shared_ptr<UnitView>& actor, Vec2 from, float hard) {
  if (!actor) return;
  glm::vec2 d(actor->position.x - from.x, actor->position.z - from.y);
  // A body right on top of the blast has no usable direction, and normalising a near-zero vector
  // would give nonsense, so a random one is picked.
  if (glm::length(d) < 0.1f) {
    const float a = float(look_rng_.randf_range(0.0, m::TAU_F));
    d = {std::sin(a), std::cos(a)};
  }
  d = glm::normalize(d);
  // Freezes the pose, so the body flies stiff instead of running in the air.
  if (actor->anim) actor->anim->set_speed(0.0f);
  const glm::vec3 start = actor->position;
  const float reach = float(look_rng_.randf_range(2.4, 3.6)) * hard;
  const glm::vec3 land = start + glm::vec3(d.x, 0.0f, d.y) * reach;
  // Flight time grows with the root of hard while reach and height grow in proportion: hard = 4
  // flies four times as far in twice the time, 0.72 s.
  const float time = 0.36f * std::sqrt(hard);
  const float spin_side = float(look_rng_.randf_range(-2.4, 2.4)) * hard;
  const float spin_up = float(look_rng_.randf_range(-3.0, 3.0)) * hard;
  const float end_scale = hard > 1.0f ? 0.75f : 0.2f;
  const float s0 = actor->scale.x;
  const glm::quat r0 = actor->rotation;
  // The tiny extra keeps the span just past the flight time, and 0.18 s covers the shrinking stage
  // of a hard throw.
  auto& f = _add_fx(actor, time + (hard > 1.0f ? 0.18 : 0.0) + 1e-4, "fling");
  f.tick = [=](Effect& e, float) {
    const float t = float(e.age);
    const float u = clamp01(t / time);
    glm::vec3 p = start + (land - start) * u;
    const float top = 1.9f * hard;
    // Height rises quickly and slows to the top, then falls faster and faster, like a real throw.
    // Both halves give top at u = 0.5, so there is no jump. It replaces the actor's own height
    // rather than adding to it.
    p.y = u < 0.5f ? top * ease_out2(u * 2.0f) : top * (1.0f - ease_in2((u - 0.5f) * 2.0f));
    e.node->position = p;
    // The spin about the upright axis goes on the left, in the parent's space; the tumble goes on
    // the right, about the body's own side axis.
    e.node->rotation = glm::angleAxis(spin_up * u, glm::vec3(0, 1, 0)) * r0 *
                       glm::angleAxis(spin_side * u, glm::vec3(1, 0, 0));
    // An ordinary throw shrinks to 0.2 of its scale by landing. A hard one reaches 0.75, and the
    // next line then takes it on to 0.01.
    float s = s0 * (1.0f + (end_scale - 1.0f) * ease_in2(u));
    if (hard > 1.0f && t > time) s = s0 * (end_scale + (0.01f - end_scale) * clamp01((t - time) / 0.18f));
    e.node->scale = glm::vec3(s);
    return true;
  };
}

// Lets a large body fall where it stands, with a dust ring at the start and another at 1.1 s, then
// sinks it into the ground over 0.7 s. The effect removes the actor at 1.8 s. Without the death
// clip, dust and sinking still run.
void MatchView::_topple(const std::shared_ptr<UnitView>& actor) {
  if (!actor) return;
  if (actor->anim && actor->anim->has("Death_A")) {
    // Undoes a stopped or changed animation speed, or the fall could stay frozen.
    actor->anim->set_speed(1.0f);
    actor->anim->play("Death_A", 0.08f, 1.2f);
  }
  const float sc = actor->base_scale;
  _spark_ring(actor->position + glm::vec3(0, 0.2f, 0), hex(0xC9B48C), 18, 1.2f * sc, 4, 0.7f, 0.34f);
  const float y0 = actor->position.y;
  auto& f = _add_fx(actor, 1.1 + 0.7, "topple");
  bool rang = false;
  // The lambda keeps its own copy of rang, hence mutable; the flag stops the second ring from
  // repeating on each later frame. y0 is the height at the start, so the sinking is measured from
  // a fixed point and doesn't add up.
  f.tick = [this, sc, y0, rang](Effect& e, float) mutable {
    const float t = float(e.age);
    if (t >= 1.1f && !rang) {
      rang = true;
      _spark_ring(e.node->position + glm::vec3(0, 0.2f, 0), hex(0xC9B48C), 14, 1.4f * sc, 3, 0.6f, 0.3f);
    }
    if (t > 1.1f) e.node->position.y = y0 - 2.6f * sc * ease_in2(clamp01((t - 1.1f) / 0.7f));
    return true;
  };
}

// Picks the gesture for the unit named in the event; _power_fx draws the power itself. A unit
// without a view or a hidden one is skipped, and an unknown kind does nothing.
void MatchView::_power_act(const Sim::Event& e) {
  auto it = _units.find(e.num_i("id", -1));
  if (it == _units.end() || !it->second->visible) return;
  auto& a = it->second;
  const std::string_view kind = e.str("kind"), fx = e.str("fx");
  if (kind == "dash") {
    a->act("Dodge_Forward", 1.5f);
  } else if (kind == "slam") {
    a->act("2H_Melee_Attack_Chop", 1.5f);
    a->hop(fx == "quake" ? 1.5f : 1.0f, 0.36f);
  } else if (kind == "volley") {
    a->act(fx == "firepot" ? "Throw" : "2H_Ranged_Shoot", 1.2f);
  } else if (kind == "dive" || kind == "net") {
    a->act("Throw", 1.3f);
  } else if (kind == "mend") {
    a->act("Spellcast_Raise", 1.3f);
  } else if (kind == "discount" || kind == "rally") {
    a->act("Cheer", 1.3f);
    a->hop(0.5f, 0.3f);
  } else if (kind == "guard") {
    a->act("Block", 1.0f);
  } else if (kind == "sprint") {
    a->hop(0.4f, 0.25f);
  }
}

// Draws a power by its kind. Missing numbers fall back to defaults, such as a radius of 3, and an
// unknown kind draws nothing. Longer pieces are handed to _falcon_dive, _volley, _net_throw and
// _guard_dome.
void MatchView::_power_fx(const Sim::Event& e) {
  const std::string kind(e.str("kind"));
  const int sq = int(e.num_i("squad", -1));
  const bool mine = _mine(sq);
  const Vec2 pos = e.vec("pos");
  const float radius = float(e.num("radius", 3.0));
  auto at = [&](float h) { return MapView::v3(pos, h); };
  if (kind == "dash" || kind == "dive") {
    const glm::vec3 a = MapView::v3(e.vec("from"), 0.9f), b = MapView::v3(e.vec("to"), 0.9f);
    // Leaves the whole branch, so a dive this far off has neither bird nor sound.
    if (!_in_range(a, 12.0)) return;
    const float len = glm::distance(a, b);
    const float w = float(e.num("width", 1.0)) * 1.6f;
    const Color col = kind == "dash" ? hex(0xFFF2C0) : hex(0xD9B38A);
    auto holder = std::make_shared<Node3D>("streak");
    auto mat = _fx_mat(col);
    auto bar = std::make_shared<MeshInstance>(box({1.0f, 0.25f, std::max(0.05f, len)}));
    bar->material_override = mat;
    bar->cast_shadow = false;
    holder->add_child(bar);
    holder->position = (a + b) * 0.5f;
    // The bar's long side is its z axis, so facing b lays it along the path. With no length there
    // is no direction to face.
    if (len > 0.01f) holder->look_at(b);
    holder->scale = {w, 1.0f, 1.0f};
    add_child(holder);
    auto& f = _add_fx(holder, 0.35, "streak");
    f.mat = mat;
    // Narrows the streak from w to 0.2 as it fades; the length stays.
    f.tick = [w](Effect& fx, float) {
      const float u = clamp01(float(fx.age) / 0.35f);
      fx.mat->albedo.a = 1.0f - u;
      fx.node->scale.x = w + (0.2f - w) * u;
      return u < 1.0f;
    };
    // One more than the whole steps, so a zero-length dash still has one point and the division
    // below is sound. A path of 4 units gives 5 points at 0, 0.2, 0.4, 0.6 and 0.8 of the way; the
    // end point itself gets none.
    const int n = int(len / 0.9f) + 1;
    for (int i = 0; i < n; ++i) {
      glm::vec3 p = a + (b - a) * (float(i) / float(n));
      p.y = 0.3f;
      _sparks(p, kind == "dash" ? hex(0xFFE9A8) : hex(0xD9B38A), 2, 2.5f, 0.5f, 0.26f, 2);
    }
    if (kind == "dive") {
      _falcon_dive(a, b);
      _fx_sound("falcon", a, mine);
    }
  } else if (kind == "slam") {
    const bool quake = e.str("fx") == "quake";
    _ring_fx(at(0.12f), hex(0xC9D0D8), 0.4f, radius, 0.4f);
    _puff(at(0.6f), hex(0xE8DCC0), radius * 1.1f);
    // The clip is scaled to the power's reach: a quake of radius 4.2 or a slam of radius 3 plays
    // at scale 1. It is null when not available, which _ground_tint accepts.
    auto clip = _baked(quake ? "quake" : "slam", at(0.0f), quake ? radius / 4.2f : radius / 3.0f,
                       float(look_rng_.randf_range(0.0, m::TAU_F)));
    _ground_tint(clip);
    // Cracks stand in when there is no clip, and then just for a quake or a slam of radius 2 or
    // more.
    _impact(pos, radius, hex(0xFFF2D0), !clip && (quake || radius >= 2.0f));
    _fx_sound(quake ? "quake" : "crack", at(0.0f), mine);
    if (mine && !autoplay) feedback->buzz(quake ? 70 : 55);
    // A look only, worked out from where the bodies are drawn. The extra unit of reach takes in
    // those at the edge. The caster's squad and crates are left out.
    for (auto& [id, u] : _units) {
      if (!u->visible || u->team == sq || u->team == Sim::TEAM_CRATE) continue;
      if (glm::distance(glm::vec2(u->position.x, u->position.z), glm::vec2(pos.x, pos.y)) <= radius + 1.0f)
        u->dazed(2.0f);
    }
    _spark_ring(at(0.2f), hex(0x8A6A4A), quake ? 22 : 14, radius * 0.6f, quake ? 7.0f : 5.0f, 0.7f, 0.34f);
    _spark_ring(at(0.2f), hex(0xE8DCC0), 12, radius * 0.4f, 4, 0.6f, 0.26f);
    if (quake) _ring_fx(at(0.12f), hex(0xFF8A2A), 0.6f, radius * 0.7f, 0.3f);
    if (glm::distance(glm::vec2(pos.x, pos.y), glm::vec2(cam_target.x, cam_target.z)) <= 14.0f) _shake = 0.4f;
  } else if (kind == "volley") {
    const float delay = float(e.num("delay", 0.6));
    // This ring closes from the full radius to a quarter over the delay, so it reads as a
    // countdown to the strike.
    _ring_fx(at(0.12f), hex(0xFF6A3A), radius, radius * 0.25f, delay);
    _volley(e);
  } else if (kind == "net") {
    _net_throw(e);
  } else if (kind == "discount") {
    _ring_fx(at(0.12f), hex(0xFFC531), 0.4f, radius, 0.5f);
    _sparks(at(1.2f), hex(0xFFC531), 16, 4, 0.8f, 0.28f, 6);
  } else if (kind == "mend" || kind == "rally") {
    const bool mend = kind == "mend";
    _ring_fx(at(0.12f), mend ? hex(0x5CE08A) : hex(0xFF4A5A), 0.4f, radius, mend ? 0.5f : 0.4f);
    if (!mend) _ring_fx(at(0.12f), hex(0xFFC531), 0.2f, radius * 1.5f, 0.6f);
    // The squad may be gone by the time the event is shown; the rings above then appear without
    // the sparks. Dead and empty places are skipped.
    if (const auto* s = sim->squad(sq)) {
      for (const auto& u : s->units) {
        if (!u || !u->alive) continue;
        if (mend) {
          _sparks(MapView::v3(u->pos, 0.6f), hex(0x7CF0A0), 5, 1.2f, 0.9f, 0.24f, 4.5f, -1, 0.4f);
        } else {
          _sparks(MapView::v3(u->pos, 1.6f), hex(0xFF6A5A), 5, 2, 0.7f, 0.26f, 4, 3, 0.5f);
        }
      }
    }
  } else if (kind == "sprint") {
    _ring_fx(at(0.12f), hex(0x7CCBFF), 0.4f, radius, 0.4f);
    _spark_ring(at(0.2f), hex(0xCFEAFF), 14, 1, 5, 0.5f, 0.26f);
  } else if (kind == "guard") {
    _ring_fx(at(0.12f), hex(0xE9EEF5), 0.4f, radius, 0.35f);
    _guard_dome(sq, e.num("time", 4.0));
  }
}

// Shows a net thrown at a spot, with dust when it lands and bits of rope when it bursts. The net
// draws itself; the two later moments are timers here.
void MatchView::_net_throw(const Sim::Event& e) {
  const Vec2 pos = e.vec("pos");
  const glm::vec3 p = MapView::v3(pos, 0.05f);
  if (!_in_range(p, 8.0)) return;
  const int sq = int(e.num_i("squad", -1));
  const float r = float(e.num("radius", 3.0));
  const float hold = float(e.num("time", 2.0));
  const float lands = NetFx::lands_at();
  // Weak pointers, so this list doesn't keep a body alive after the battle has let go of it.
  std::vector<std::weak_ptr<UnitView>> caught;
  for (auto& [id, u] : _units) {
    if (!u->visible) continue;
    const float d = glm::distance(glm::vec2(u->position.x, u->position.z), glm::vec2(pos.x, pos.y));
    if (d > r + 1.0f) continue;
    // Everybody visible within r + 1 gets the netted look, the thrower's squad and crates
    // included; the caught list below is stricter: other squads, within r, no crates.
    u->netted(hold, lands);
    if (u->team != sq && u->team != Sim::TEAM_CRATE && d <= r) caught.push_back(u);
  }
  auto net = std::make_shared<NetFx>();
  net->position = p;
  add_child(net);
  // Without a starting point the net is thrown from above its own target.
  const Vec2 from = e.has("from") ? e.vec("from") : pos;
  // The net is put in the scene before the throw, so a failed throw has to take it out again.
  // Sound and timers start after this check.
  if (!net->throw_net(MapView::v3(from, 1.6f), r, hold, caught)) {
    remove_child(net.get());
    return;
  }
  // The net doesn't pass through _add_fx, so it is counted by hand.
  ++made["net"];
  _fx_sound("net", p, _mine(sq));
  // Time from landing to bursting, read from the net after the throw. It is at least 0.05 s, so
  // the burst never comes before the landing. If landing were at 0.4 s and the net's hold 2.0,
  // this would be 1.6 and the burst would come at 2.0 s.
  const float burst = std::max(0.05f, net->hold - lands);
  auto& land = _add_fx(nullptr, 0.01, "net_land");
  land.wait = lands;
  land.tick = [this, p, r, pos](Effect&, float) {
    _ring_fx(p, hex(0xFFF2D0), r * 0.5f, r * 1.15f, 0.25f);
    _puff(MapView::v3(pos, 0.4f), hex(0xE8DCC0), r * 0.9f);
    _spark_ring(MapView::v3(pos, 0.25f), hex(0xE8DCC0), 18, r * 0.95f, 3.2f, 0.5f, 0.26f);
    _spark_ring(MapView::v3(pos, 0.25f), NetFx::ROPE, 10, r * 0.7f, 2, 0.45f, 0.16f);
    if (glm::distance(glm::vec2(pos.x, pos.y), glm::vec2(cam_target.x, cam_target.z)) <= 12.0f)
      _shake = std::max(_shake, 0.18f);
    return false;
  };
  auto& pop = _add_fx(nullptr, 0.01, "net_burst");
  pop.wait = lands + burst;
  pop.tick = [this, r, pos](Effect&, float) {
    _spark_ring(MapView::v3(pos, 0.3f), NetFx::ROPE, 20, r * 0.6f, 5, 0.5f, 0.18f);
    _sparks(MapView::v3(pos, 0.5f), hex(0xD9C08A), 10, 3.5f, 0.5f, 0.16f, 3);
    return false;
  };
}

// Flies a bird down to a, low along to b, then up and away, all within one second. Its pose and
// place are both worked out from the effect's age, so they stay together at any frame rate.
void MatchView::_falcon_dive(glm::vec3 a, glm::vec3 b) {
  if (!_in_range(a, 8.0)) return;
  const std::string file = "assets/fx/falcon.glb";
  std::shared_ptr<Node3D> bird;
  if (has_file(file)) {
    bird = Art::instance(file);
  } else {
    bird = Art::falcon();  // the art kit's own bird when the clip is missing
    if (!bird) return;
  }
  // This local hides the member of the same name, which holds the player's squad elsewhere. The
  // tick keeps the raw pointer; that works because the effect's node owns the bird for as long as
  // the tick can run.
  AnimationPlayer* player = nullptr;
  bird->walk([&player](Node& n) {
    if (!player) player = dynamic_cast<AnimationPlayer*>(&n);
    return player == nullptr;
  });
  std::string clip;
  if (player && !player->names().empty()) {
    clip = player->names().front();
    player->play(clip);
    // Stopped on purpose: the tick sets the animation time by hand with seek, and a running clip
    // would drift away from the flight.
    player->set_speed(0.0f);
  }
  glm::vec2 d(b.x - a.x, b.z - a.z);
  // A dive without length gets a fixed heading, so the path still has a way in and a way out.
  d = glm::length(d) < 0.01f ? glm::vec2(0.0f, -1.0f) : glm::normalize(d);
  const glm::vec3 D(d.x, 0.0f, d.y);
  const glm::vec3 p0 = glm::vec3(a.x, 6.5f, a.z) - 4.0f * D, p1(a.x, 1.1f, a.z), p2(b.x, 1.1f, b.z);
  // Three legs that meet end to end: the drop until 0.16 s, the sweep until 0.38 s, then the
  // climb, which ends 7 units on and 9 up. Captured by value, since the tick uses it long after
  // this method has returned.
  auto place = [=](float t) {
    if (t < 0.16f) {
      const float u = t / 0.16f;
      return p0 + (p1 - p0) * (u * (0.4f + 0.6f * u));
    }
    if (t < 0.38f) return p1 + (p2 - p1) * ((t - 0.16f) / 0.22f);
    const float w = std::min(1.0f, (t - 0.38f) / 0.62f);
    return p2 + 7.0f * w * D + glm::vec3(0.0f, 7.5f * w * w + 1.5f * w, 0.0f);
  };
  bird->position = p0;
  add_child(bird);
  auto& f = _add_fx(bird, 1.0, "falcon");
  bool f1 = false, f2 = false;
  f.tick = [=, this](Effect& e, float) mutable {
    const float t = float(e.age);
    e.node->position = place(t);
    // Looks at the place 0.03 s ahead, so the beak follows the curve. The check skips the turn
    // when the two points are the same.
    const glm::vec3 next = place(t + 0.03f);
    if (glm::distance(next, e.node->position) > 1e-4f) e.node->look_at(next);
    // Full size until 0.8 s, then down to nothing, so the bird doesn't pop out of sight.
    e.node->scale = glm::vec3(1.6f * clamp01((1.0f - t) / 0.2f));
    if (player && !clip.empty()) {
      // Shares the clip out over the legs: its first 18 percent for the drop and the next 30 for
      // the sweep, so the wings match the movement.
      float k = t < 0.16f ? t / 0.16f * 0.18f : t < 0.38f ? 0.18f + (t - 0.16f) / 0.22f * 0.3f
                                                          : 0.48f + (t - 0.38f) / 0.62f * 0.6f;
      player->seek(k * player->length(clip));
    }
    // 0.27 s is halfway through the sweep, when the bird passes the middle; 0.38 s is its end. The
    // flags make each burst of feathers come once.
    if (!f1 && t >= 0.27f) {
      f1 = true;
      const glm::vec3 mid = (p1 + p2) * 0.5f;
      _baked("feathers", {mid.x, 0.0f, mid.z}, 1.0f, float(look_rng_.randf_range(0.0, m::TAU_F)));
    }
    if (!f2 && t >= 0.38f) {
      f2 = true;
      _baked("feathers", {p2.x, 0.0f, p2.z}, 1.2f, float(look_rng_.randf_range(0.0, m::TAU_F)));
    }
    return true;
  };
}

// Shows what falls on the marked ground, timed to the event's delay: one thrown jar for a firepot,
// otherwise nine arrows. The strike itself isn't drawn here.
void MatchView::_volley(const Sim::Event& e) {
  const Vec2 c = e.vec("pos");
  const glm::vec3 ground = MapView::v3(c);
  if (!_in_range(ground, 8.0)) return;
  const float radius = float(e.num("radius", 3.0));
  const float delay = std::max(0.05f, float(e.num("delay", 0.6)));
  if (e.str("fx") == "firepot") {
    const std::string file = "assets/fx/jar.glb";
    std::shared_ptr<Node3D> jar;
    if (has_file(file)) {
      jar = Art::instance(file);
    } else {
      jar = std::make_shared<Node3D>("jar");
      Art::ball(*jar, 0.22f, {0, 0, 0}, hex(0xB5651D), {1.0f, 1.2f, 1.0f});
      Art::ball(*jar, 0.08f, {0, 0.3f, 0}, hex(0xFFB03A), glm::vec3(1.0f), 2.6f);
    }
    jar->scale = glm::vec3(1.5f);
    const glm::vec3 from = MapView::v3(e.has("from") ? e.vec("from") : c, 1.5f);
    jar->position = from;
    add_child(jar);
    auto& f = _add_fx(jar, delay, "jar");
    f.tick = [from, ground, delay](Effect& fx, float) {
      const float u = clamp01(float(fx.age) / delay);
      glm::vec3 p = from + (ground - from) * u;
      // The height has its own curve, from 1.5 up to 7 and down to 0.3, and replaces the straight
      // line's value.
      p.y = u < 0.5f ? 1.5f + (7.0f - 1.5f) * ease_out2(u * 2.0f) : 7.0f + (0.3f - 7.0f) * ease_in2((u - 0.5f) * 2.0f);
      fx.node->position = p;
      fx.node->rotation = glm::angleAxis(9.0f * u, glm::vec3(1, 0, 0));
      return true;
    };
    return;
  }
  for (int i = 0; i < 9; ++i) {
    // The root spreads the arrows evenly over the area; a plain random distance would crowd them
    // in the middle.
    const double dist = std::sqrt(look_rng_.randf()) * 0.9 * radius, ang = look_rng_.randf_range(0.0, m::TAU_F);
    const glm::vec3 land = ground + glm::vec3(float(std::sin(ang) * dist), 0.5f, float(std::cos(ang) * dist));
    auto arrow = std::make_shared<Node3D>("arrow");
    Art::box(*arrow, {0.07f, 1.0f, 0.07f}, {0, 0, 0}, hex(0xF6EBD6));
    Art::prism(*arrow, {0.2f, 0.22f, 0.2f}, {0, -0.55f, 0}, hex(0xB9C0C8), glm::vec3(180, 0, 0));
    const glm::vec3 start = land + glm::vec3(1.5f, 11.0f, -1.0f);
    arrow->position = start;
    arrow->set_euler({0.09f, 0.0f, 0.13f});
    // The arrow joins the scene now but its turn comes later; unhidden, it would hang in the sky
    // until then. The tick shows it.
    arrow->visible = false;
    add_child(arrow);
    auto& f = _add_fx(arrow, 0.7, "arrow");
    // An arrow falls for 0.2 s, so this start spreads the landings around the delay: with 0.6 the
    // waits run from 0.38 to 0.50 s and the arrows land at about 0.58 to 0.70 s. The rest of the
    // 0.7 s span they stand in the ground.
    f.wait = std::max(0.0, delay - 0.22 + look_rng_.randf() * 0.12);
    f.tick = [start, land](Effect& fx, float) {
      fx.node->visible = true;
      fx.node->position = start + (land - start) * ease_in2(clamp01(float(fx.age) / 0.2f));
      return true;
    };
  }
}

// Recolours the ground pieces of a baked clip to match the map. Surfaces are found by their
// material's name, so a clip must use the four names below; others keep their own look.
void MatchView::_ground_tint(const std::shared_ptr<Node3D>& clip) {
  if (!clip) return;
  // Built at the first call and kept, so a theme that changes later isn't picked up. Without a
  // map, or where the theme lacks a colour, the defaults are used.
  if (_ground_mats.empty()) {
    const Json theme = map_view ? map_view->theme() : Json::object();
    const Color sand = Art::color(theme.value("sand_c", std::string("#DDA655")));
    const Color out = Art::color(theme.value("sand_out", std::string("#C4873F")));
    auto mat = [](Color c) {
      auto m = std::make_shared<Material>();
      m->albedo = c;
      m->roughness = 0.9f;
      return m;
    };
    _ground_mats["ground_top"] = mat(sand.darkened(0.05f));
    _ground_mats["ground_side"] = mat(out.darkened(0.38f));
    _ground_mats["ground_dark"] = mat(out.darkened(0.68f));
    _ground_mats["ground_stone"] = mat(out.darkened(0.12f));
  }
  for (auto* m : Art::meshes(*clip)) {
    if (!m->mesh) continue;
    for (size_t i = 0; i < m->mesh->surfaces.size(); ++i) {
      const auto& base = m->material_for(i);
      if (!base) continue;
      auto it = _ground_mats.find(base->name);
      // The override sits on this mesh instance; the mesh's own materials are left as they were.
      if (it != _ground_mats.end()) m->set_surface_override(i, it->second);
    }
  }
}

// Takes hats and hand-held things off a body and throws them roughly along dir, each as an effect
// of its own. A dir near zero is replaced by a random one.
void MatchView::_drop_gear(const std::shared_ptr<UnitView>& actor, glm::vec2 dir) {
  if (!UnitView::fancy || !actor || !actor->model) return;
  if (glm::length(dir) < 0.1f) {
    const float a = float(look_rng_.randf_range(0.0, m::TAU_F));
    dir = {std::sin(a), std::cos(a)};
  }
  dir = glm::normalize(dir);
  // Collected first and taken off afterwards: removing children during the walk would change the
  // lists being walked. The shared pointers also keep a piece alive while it has no parent.
  std::vector<std::pair<std::shared_ptr<Node3D>, bool>> pieces;  // piece, headgear
  actor->model->walk([&](Node& n) {
    auto* att = dynamic_cast<BoneAttachment*>(&n);
    if (!att) return true;
    const bool head = att->bone_name == "head";
    // Matches names that begin with handslot. Walking goes on either way, as attachments may lie
    // deeper.
    if (!head && att->name.rfind("handslot", 0) != 0) return true;
    for (size_t i = 0; i < att->child_count(); ++i) {
      auto kid = std::dynamic_pointer_cast<Node3D>(att->child_ref(i));
      if (!kid || !kid->visible || Art::meshes(*kid).empty()) continue;
      pieces.push_back({kid, head});
    }
    return true;
  });
  for (auto& [piece, head] : pieces) {
    // Read while the piece still hangs on the bone; after removal the place in the world would be
    // lost and the piece would jump.
    const glm::mat4 g = piece->global();
    piece->parent()->remove_child(piece.get());
    piece->set_global(g);  // no parent: its global is its local
    add_child(piece);
    piece->scale *= 1.7f;
    const glm::vec2 side(-dir.y, dir.x);
    glm::vec3 v = glm::vec3(dir.x, 0, dir.y) * float(look_rng_.randf_range(2.5, 5.0)) +
                  glm::vec3(side.x, 0, side.y) * float(look_rng_.randf_range(-1.6, 1.6));
    // Headgear goes up faster than what was in the hands. At 10 units per second against a pull of
    // 24 it rises about 2.1 units.
    v.y = head ? float(look_rng_.randf_range(7.5, 10.0)) : float(look_rng_.randf_range(5.5, 8.0));
    glm::vec3 axis(float(look_rng_.randf_range(-1, 1)), float(look_rng_.randf_range(-0.4, 0.4)),
                   float(look_rng_.randf_range(-1, 1)));
    axis = glm::length(axis) < 1e-3f ? glm::vec3(1, 0, 0) : glm::normalize(axis);
    float spin = float(look_rng_.randf_range(9.0, 16.0));
    const glm::vec3 s0 = piece->scale;
    auto& f = _add_fx(piece, 1.6, "gear");
    // The lambda's own v and spin carry the flight from frame to frame, hence mutable. On touching
    // 0.18 the piece is set back on that height, keeps 0.55 of its sideways speed and rebounds
    // with 0.42 of its fall: -8 becomes 3.36.
    f.tick = [v, axis, spin, s0](Effect& fx, float dt) mutable {
      v.y -= 24.0f * dt;
      fx.node->position += v * dt;
      if (fx.node->position.y < 0.18f) {
        fx.node->position.y = 0.18f;
        v = {0.55f * v.x, -0.42f * v.y, 0.55f * v.z};
        spin *= 0.5f;
      }
      fx.node->rotation = glm::angleAxis(spin * dt, axis) * fx.node->rotation;
      // Shrinks over the last quarter second of the 1.6 s span.
      const float left = 1.6f - float(fx.age);
      fx.node->scale = s0 * clamp01(left / 0.25f);
      return true;
    };
  }
}

// The dome isn't in the effect list: _trails moves it, sizes it and takes it away, so that has to
// be called for it to end. For an unknown squad it is dropped at the next such call.
void MatchView::_guard_dome(int squad, double time) {
  auto dome = std::make_shared<MeshInstance>(sphere(1.0f, 20, 10), "guard");
  dome->material_override = _fx_mat(Color(0.6f, 0.85f, 1.0f, 0.2f));
  dome->cast_shadow = false;
  dome->scale = glm::vec3(0.2f);
  if (const auto* s = sim->squad(squad)) dome->position = MapView::v3(s->pos, 0.3f);
  add_child(dome);
  _guards.push_back(Guard{dome, squad, time, time});
}

// Per-frame work tied to squads: first the guard domes, then the dust. The domes come first
// because the dust timer below returns early on most frames at a high frame rate.
void MatchView::_trails(double dt) {
  for (size_t i = 0; i < _guards.size();) {
    auto& g = _guards[i];
    g.left -= dt;
    const auto* s = sim->squad(g.squad);
    if (g.left <= 0.0 || !s || !s->alive) {
      remove_child(g.node.get());
      // The next dome slides into this place, so i isn't raised.
      _guards.erase(_guards.begin() + long(i));
      continue;
    }
    // Opens over the first 0.2 s and closes over the last 0.25 s. A squad list of 5 units gives a
    // radius of 2.6 + 0.9 = 3.5, which then breathes by 3 percent.
    const double grow = std::min(1.0, (g.span - g.left) / 0.2) * std::min(1.0, g.left / 0.25);
    const double r = (2.6 + 0.18 * double(s->units.size())) * grow * (1.0 + 0.03 * std::sin(7.0 * _clock));
    g.node->position = MapView::v3(s->pos, 0.3f);
    g.node->scale = {float(r), float(0.75 * r), float(r)};
    ++i;
  }
  _dust_t -= dt;
  if (_dust_t > 0.0) return;
  // Set afresh rather than added to, so a long frame gives one round of dust and not a burst to
  // catch up.
  _dust_t = 0.06;
  for (const auto& s : sim->squads) {
    if (!s->alive) continue;
    const glm::vec3 p = MapView::v3(s->pos, 0.15f);
    if (s->slowed > 0.0 && _in_range(p, 0.0)) {
      _spark_ring(p, hex(0x8A6A4A), 4, 0.9f, 1.2f, 0.4f, 0.3f);
      _sparks(p + glm::vec3(0, 0.2f, 0), hex(0xC9B48C), 2, 1.0f, 0.4f, 0.26f, 0.5f, 3);
    }
    const bool fast = s->turbo_on || s->sprint > 0.0;
    // The test on move also guards the line below: a squad standing still has no direction to
    // normalise.
    if (s->started && fast && s->move.length() > 0.1) {
      const Vec2 back = s->pos - s->move.normalized() * 0.8f;
      const glm::vec3 b = MapView::v3(back, 0.2f);
      if (_in_range(b, 0.0))
        _sparks(b, s->sprint > 0.0 ? Color(0.75f, 0.9f, 1.0f, 0.8f) : Color(0.93f, 0.86f, 0.72f, 0.8f), 2, 1.5f,
                0.45f, 0.34f, 1, 2);
    }
  }
}

// ---- spectacle -------------------------------------------------------------

void MatchView::_kill_pop(const std::shared_ptr<UnitView>& actor, const Sim::Event& e) {
  // The gap is measured from the previous kill, not from the first, so a chain goes on as long as
  // each kill follows soon enough. The sound stops climbing at ko5, while the HUD gets the full
  // count.
  _streak = _clock - _streak_at < STREAK_GAP ? _streak + 1 : 1;
  _streak_at = _clock;
  const Vec2 pos = e.vec("pos");
  feedback->play("ko" + std::to_string(std::min(_streak, 5)), 2.0f, 0.02);
  _hold(0.08, pos);
  // Gives 1.9 for a first kill and 2.8 from the fourth on. Taking the larger value keeps a
  // stronger punch that is already running.
  _zoom_punch = std::max(_zoom_punch, 1.6f + 0.3f * float(std::min(_streak, 4)));
  _shake = std::max(_shake, 0.3f);
  if (!autoplay) feedback->buzz(30);
  // The victim turns white.
  if (!white_mat_) white_mat_ = Art::flat(Color(1, 1, 1, 1), 1.2f, true);
  if (actor->model)
    for (auto* m : Art::meshes(*actor->model)) m->material_override = white_mat_;
  const int team = int(e.num_i("team", actor->team));
  const Color rc = _ring_color(team);
  // Moves a colour towards white by the share k: a channel of 0.5 with k = 0.2 becomes 0.6.
  auto lighter = [](Color c, float k) { return Color(c.r + (1 - c.r) * k, c.g + (1 - c.g) * k, c.b + (1 - c.b) * k); };
  const glm::vec3 p = actor->position;
  _impact(pos, 3.6f, Color(1.0f, 0.97f, 0.85f), false);
  _ring_fx(p + glm::vec3(0, 0.14f, 0), lighter(rc, 0.2f), 0.5f, 4.2f, 0.4f);
  _ring_fx(p + glm::vec3(0, 0.16f, 0), Color(1, 1, 1), 0.3f, 2.8f, 0.25f);
  _puff(p + glm::vec3(0, 1.2f, 0), Color(1.0f, 0.95f, 0.8f), 2.6f);
  _sparks(p + glm::vec3(0, 1.1f, 0), hex(0xFFD23F), 22, 8, 0.7f, 0.36f, 6);
  _sparks(p + glm::vec3(0, 1.1f, 0), lighter(rc, 0.3f), 14, 6, 0.6f, 0.3f, 5);
  // The beam of light.
  if (_in_range(p, 0.0)) {
    auto mat = _fx_mat(Color(1.0f, 0.93f, 0.7f, 0.75f));
    mat->both_faces = true;
    auto beam = std::make_shared<MeshInstance>(cylinder(0.75f, 0.75f, 9.0f, 10), "beam");
    beam->material_override = mat;
    beam->cast_shadow = false;
    // Raised by half its 9 units of height, so that it stands on the ground.
    beam->position = p + glm::vec3(0, 4.5f, 0);
    add_child(beam);
    auto& f = _add_fx(beam, 0.42, "beam");
    f.mat = mat;
    f.tick = [](Effect& fx, float) {
      const float u = ease_in2(clamp01(float(fx.age) / 0.42f));
      fx.node->scale = {1.0f - 0.92f * u, 1.0f + 0.25f * u, 1.0f - 0.92f * u};
      fx.mat->albedo.a = 0.75f * (1.0f - u);
      return true;
    };
  }
  // Its gear flies off, away from the player's squad.
  if (const auto* me_s = sim->squad(player))
    _drop_gear(actor, glm::vec2(p.x - me_s->pos.x, p.z - me_s->pos.y));
  hud->kill_pop(p + glm::vec3(0, 0.9f * actor->head_height, 0), _streak, rc);
  hud->squad_hit(team);
}

// Throws a ball of fire and sets off the blast when it lands. False means that nothing was
// started, so the caller can show the hit some other way; true means the blast is still to come,
// at the end of the flight.
bool MatchView::_fireball(const Sim::Event& e) {
  const Vec2 pos = e.vec("pos");
  const glm::vec3 to = MapView::v3(pos, 0.7f);
  if (!_in_range(to, 8.0) || !UnitView::fancy) return false;
  const int sq = int(e.num_i("squad", -1));
  const bool mine = _mine(sq);
  const float radius = float(e.num("radius", 3.0));
  glm::vec3 from = to + glm::vec3(0, 1.1f, 0);
  // Starts at the caster's squad if it is known, otherwise just above the target.
  if (const auto* s = sim->squad(sq)) from = MapView::v3(s->pos, 1.8f);
  std::shared_ptr<Node3D> ball;
  const std::string file = "assets/fx/fireball.glb";
  if (has_file(file)) {
    ball = Art::instance(file);
    AnimationPlayer* player = nullptr;
    ball->walk([&player](Node& n) {
      if (!player) player = dynamic_cast<AnimationPlayer*>(&n);
      return player == nullptr;
    });
    if (player && !player->names().empty()) {
      const std::string first = player->names().front();
      // Looped, because the clip may be shorter than the flight.
      player->set_loop(first, true);
      player->play(first);
    }
  } else {
    ball = std::make_shared<Node3D>("fireball");
    Art::ball(*ball, 0.45f, {0, 0, 0}, hex(0xFFB03A), glm::vec3(1.0f), 2.6f);
    Art::ball(*ball, 0.3f, {0, 0, -0.25f}, hex(0xFF7A2A), glm::vec3(0.8f, 0.8f, 1.5f), 2.0f);
  }
  ball->position = from;
  add_child(ball);
  if (mine) feedback->play("fireball");
  const float dist = glm::distance(glm::vec2(from.x, from.z), glm::vec2(to.x, to.z));
  // Speed is 34 units per second within limits: 6.8 units take 0.2 s, anything under about 4.8
  // takes 0.14 s and anything over 10.2 takes 0.3 s.
  const float flight = std::clamp(dist / 34.0f, 0.14f, 0.3f);
  const float apex = 1.2f + 0.12f * dist;
  // The span lies just past the flight, and ticks run before the span test, so the landing branch
  // is reached even when a frame is long.
  auto& f = _add_fx(ball, flight + 1e-3, "fireball");
  bool landed = false;
  f.tick = [=, this](Effect& fx, float) mutable {
    const float u = clamp01(float(fx.age) / flight);
    // A straight line plus a hump that is zero at both ends and equals apex in the middle, as 4 *
    // 0.5 * 0.5 is 1. At 10 units away apex is 2.4.
    auto place = [&](float v) { return from + (to - from) * v + glm::vec3(0, 4.0f * apex * v * (1.0f - v), 0); };
    fx.node->position = place(u);
    const glm::vec3 next = place(std::min(1.0f, u + 0.05f));
    if (glm::distance(next, fx.node->position) > 1e-3f) fx.node->look_at(next);
    _sparks(fx.node->position, hex(0xFFB03A), 2, 1.5f, 0.3f, 0.3f, 1, -1, 0.6f);
    if (u >= 1.0f && !landed) {
      landed = true;
      _ring_fx(MapView::v3(pos, 0.12f), hex(0xFF7A2A), 0.4f, radius, 0.45f);
      _puff(MapView::v3(pos, 1.0f), hex(0xFFB03A), radius * 1.3f);
      // These helpers add effects from inside a tick, which _advance_fx allows. Each checks range
      // and settings for itself.
      _baked("fire_blast", MapView::v3(pos), radius / 3.6f, float(look_rng_.randf_range(0.0, m::TAU_F)));
      _burning(MapView::v3(pos), radius * 0.8f);
      _sparks(MapView::v3(pos, 0.5f), hex(0xFF7A2A), 20, 7, 0.8f, 0.4f, 6, 9);
      _shake = 0.5f;
      // The sound, the hold and the buzz belong to the player's own fireball; the shake comes with
      // every one that was drawn.
      if (mine) {
        feedback->play("blast");
        _hold(0.07, pos);
        if (!autoplay) feedback->buzz(70);
      }
      return false;
    }
    return true;
  };
  return true;
}

void MatchView::_event_marker(const Sim::Event& e) {
  // One marker at a time: the old one goes first, even when the new kind has no marker of its own.
  if (_event_node) {
    remove_child(_event_node.get());
    _event_node.reset();
  }
  const std::string kind(e.str("kind"));
  _event_kind = kind;
  const Vec2 pos = e.vec("pos");
  if (kind == "gem_rain") {
    auto node = std::make_shared<Node3D>("rain_marker");
    auto ring = std::make_shared<MeshInstance>(torus(float(Defs::RAIN_RADIUS) - 0.25f, float(Defs::RAIN_RADIUS), 48, 4));
    ring->material_override = _fx_mat(hex(0x3DDFC0));
    ring->cast_shadow = false;
    ring->scale.y = 0.05f;
    node->add_child(ring);
    auto disc = std::make_shared<MeshInstance>(cylinder(float(Defs::RAIN_RADIUS), float(Defs::RAIN_RADIUS), 0.01f, 40));
    disc->material_override = _fx_mat(Color(0.24f, 0.87f, 0.75f, 0.18f));
    disc->cast_shadow = false;
    node->add_child(disc);
    node->position = MapView::v3(pos, 0.07f);
    add_child(node);
    _event_node = node;
    // Gone after the rain's time and a little, unless a rain still runs.
    auto& f = _add_fx(nullptr, Defs::RAIN_TIME + 3.2 + 1e-3, "rain_timer");
    // The timer holds the marker weakly, so it doesn't keep an already replaced one alive.
    std::weak_ptr<Node3D> weak = node;
    f.tick = [this, weak](Effect& fx, float) {
      if (fx.age < Defs::RAIN_TIME + 3.2) return true;
      auto n = weak.lock();
      // Three conditions: the marker still exists, it is still the current one, and no rain is
      // running. A newer marker is thus left alone, and one kept for a running rain stays until
      // the next call of this method.
      if (n && _event_node == n && sim->event.kind != "gem_rain") {
        remove_child(n.get());
        _event_node.reset();
      }
      return false;
    };
  } else if (kind == "royal_chest") {
    auto chest = Art::gear("chest_royal");
    // An empty node counts as missing too, or the chest would be there and not be seen.
    if (!chest || chest->child_count() == 0) {
      chest = std::make_shared<Node3D>("chest_royal");
      Art::box(*chest, {1.0f, 0.6f, 0.7f}, {0, 0.3f, 0}, hex(0x5A2A7A));
      Art::box(*chest, {1.06f, 0.16f, 0.76f}, {0, 0.62f, 0}, hex(0xFFC531));
    }
    chest->position = MapView::v3(pos);
    chest->scale = glm::vec3(1.5f);
    add_child(chest);
    const int64_t ci = e.num_i("chest", -1);
    // The bounds keep a bad index from growing the list without end. A chest outside them is still
    // shown, but isn't stored under a number.
    if (ci >= 0 && ci < 64) {
      while (int64_t(_chests.size()) <= ci) _chests.push_back(nullptr);
      // A chest already shown under this number leaves the scene before its slot is overwritten.
      if (_chests[size_t(ci)] && _chests[size_t(ci)] != chest) remove_child(_chests[size_t(ci)].get());
      _chests[size_t(ci)] = chest;
    }
    auto node = std::make_shared<Node3D>("royal_marker");
    auto beam = std::make_shared<MeshInstance>(cylinder(0.9f, 1.3f, 14.0f, 16));
    beam->material_override = _fx_mat(Color(1.0f, 0.82f, 0.3f, 0.22f));
    beam->cast_shadow = false;
    // Half the beam's height of 14, so its foot is at the marker. Unlike the rain, this marker has
    // no timer.
    beam->position.y = 7.0f;
    node->add_child(beam);
    auto ring = std::make_shared<MeshInstance>(torus(2.0f, 2.25f, 40, 4));
    ring->material_override = _fx_mat(hex(0xC77DFF));
    ring->cast_shadow = false;
    ring->scale.y = 0.05f;
    node->add_child(ring);
    node->position = MapView::v3(pos, 0.07f);
    add_child(node);
    _event_node = node;
    _puff(MapView::v3(pos, 1.2f), hex(0xFFE680), 3.0f);
  }
}

// Just raises the flag, and does so only if the map has an environment; no colour is changed here.
void MatchView::_drain_colour() {
  if (!map_view || !map_view->env) return;
  draining = true;
}

// Lets the winners jump in a wave, four rounds of it, when a human's squad is first in the
// ranking. Otherwise it does nothing.
void MatchView::_cheer() {
  if (!_human()) return;
  const auto rank = sim->ranking();
  if (rank.empty() || rank.front() != player) return;
  const auto* s = me();
  if (!s) return;
  int i = 0;
  for (const auto& u : s->units) {
    if (!u) continue;
    auto it = _units.find(u->id);
    if (it == _units.end()) continue;
    // The units may be gone before their turn comes, up to several seconds later; the timer then
    // finds nothing and ends.
    std::weak_ptr<UnitView> weak = it->second;
    for (int round = 0; round < 4; ++round) {
      auto& f = _add_fx(nullptr, 0.01, "cheer");
      // The first unit jumps at 0, 1.5, 3.0 and 4.5 s. The third (i = 2) starts at 0.24 s and
      // repeats every 1.74 s, so the wave spreads wider with each round.
      f.wait = 0.12 * i + round * (0.12 * i + 0.5 + 1.0);
      f.tick = [weak](Effect&, float) {
        if (auto a = weak.lock()) {
          a->act("Cheer");
          a->hop(1.1f, 0.5f);
        }
        return false;
      };
    }
    // Counts units that have a view, so the skipped ones leave no gap in the wave.
    ++i;
  }
}

}  // namespace qv
