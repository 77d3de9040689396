/*
 * Draws one battle unit from plain ActorUnit snapshots. create builds the model, ring, weapon and
 * marks; sync then runs once per frame as a fixed ladder of steps, where an early return for
 * fading, being off screen, hit-stop or a model without animation skips everything below it. Calls
 * such as hurt, act, dazed, netted and hop mostly set timers that later sync calls run down.
 * Attacks are noticed by a change of attack_seq, and start_attack sets the timers from which the
 * weapon, trail, arc and drum effects follow.
 */
#include "view/art/unit_view.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "core/rng.hpp"
#include "sim/defs.hpp"
#include "ui/sfx.hpp"

namespace qv {

namespace {

float ease_out3(float k) { return 1.0f - std::pow(1.0f - std::clamp(k, 0.0f, 1.0f), 3.0f); }
// The share of the remaining distance to cover in dt, which makes the glide independent of the
// frame rate. With k = 20 and dt = 1/60 it is about 0.28.
float smooth(float k, float dt) { return 1.0f - std::exp(-k * dt); }
// Brings an angle into the range from -pi up to, but not including, pi. 3.5 becomes about -2.78;
// the second step is needed because fmod keeps the sign of a negative input.
float wrap_pi(float a) {
  a = std::fmod(a + m::PI_F, 2 * m::PI_F);
  if (a < 0) a += 2 * m::PI_F;
  return a - m::PI_F;
}
std::string look_str(const LookPtr& l, const char* key, const char* def) {
  if (l && l->contains(key) && (*l)[key].is_string()) return (*l)[key].get<std::string>();
  return def;
}
void no_shadows(Node& n, const MaterialPtr& m) {
  for (MeshInstance* mi : Art::meshes(n)) {
    if (m) mi->material_override = m;
    mi->cast_shadow = false;
  }
}

// The blue crate: every plain material of the box becomes a copy coloured
// #6FB4FF. Our boxes draw their wood from a palette picture, which the copy
// drops (tinting the picture would only darken it).
void blue_box(Node& box) {
  // One material serves all blue boxes. It is copied from the first plain material met, so its
  // remaining settings come from that one; surfaces with a shader keep their own look.
  static MaterialPtr blue;
  for (MeshInstance* mi : Art::meshes(box))
    for (size_t s = 0; mi->mesh && s < mi->mesh->surfaces.size(); ++s) {
      MaterialPtr base = mi->material_for(s);
      if (!base || base->shader) continue;
      if (!blue) {
        blue = base->copy();
        blue->albedo_texture.reset();
        blue->albedo = Color::rgb(0x6FB4FF);
      }
      mi->set_surface_override(s, blue);
    }
}

// The jar's stretch was set for a pot 0.24 m tall; ours may differ, so the
// factors are taken relative to the pot's own height.
constexpr float JAR_POT_HEIGHT = 0.24f;

}  // namespace

ActorUnit ActorUnit::of(const Sim::Unit& u) {
  ActorUnit a;
  a.id = u.id;
  a.def_id = u.def_id;
  a.team = u.team;
  a.pos = {float(u.pos.x), float(u.pos.y)};
  a.facing = float(u.facing);
  a.fused = u.fused;
  a.elite = u.elite;
  a.attack_seq = u.attack_seq;
  a.frozen = float(u.frozen);
  a.moving = u.moving;
  a.has_target = u.target != nullptr;
  a.cd = float(u.cd);
  a.range = float(u.def_range());
  a.interval = float(u.def_interval());
  // A unit with neither d nor md gets 0 damage, and create then does not count it as melee.
  a.dmg = u.d ? float(u.d->dmg) : (u.md ? float(u.dmg) : 0.0f);
  return a;
}

bool UnitView::fancy = true;
std::string UnitView::captive;
std::map<int, std::map<std::string, std::string>> UnitView::skins;

const std::map<std::string, Color, std::less<>>& UnitView::STAFFS() {
  static const std::map<std::string, Color, std::less<>> m = {{"hakeem", Color::rgb(0x8CFFB8)},
                                                              {"tajir", Color::rgb(0xC77DFF)},
                                                              {"warlock", Color::rgb(0xF06CFF)},
                                                              {"boss_horde", Color::rgb(0x6FB8FF)}};
  return m;
}

Color UnitView::elite_color(const std::string& e) {
  if (e == "swift") return Color::rgb(0x5CC8FF);
  if (e == "burst") return Color::rgb(0xFF5A2A);
  if (e == "regen") return Color::rgb(0x7CF0A0);
  return Color::rgb(0xFFD23F);
}

// Built on first use and shared by the ice of all units, so changing it at run time changes every
// block and shard.
MaterialPtr UnitView::ice_mat() {
  static MaterialPtr m;
  if (!m) {
    m = std::make_shared<Material>();
    m->name = "ice";
    m->albedo = {0.74f, 0.91f, 1.0f, 0.74f};
    m->blend = BlendMode::Alpha;
    m->roughness = 0.12f;
    m->emission_on = true;
    m->emission = {0.35f, 0.65f, 1.0f, 1.0f};
    m->emission_energy = 0.35f;
  }
  return m;
}

MaterialPtr UnitView::trail_mat() {
  static MaterialPtr m;
  if (!m) {
    m = std::make_shared<Material>();
    m->name = "trail";
    m->unshaded = true;
    m->blend = BlendMode::Alpha;
    m->vertex_color = true;
    m->vertex_color_srgb = true;
    m->both_faces = true;
    m->depth_write = false;
  }
  return m;
}

std::string UnitView::idle_name() const { return look_str(look, "idle", "Idle"); }
std::string UnitView::run_name() const { return look_str(look, "run", "Running_A"); }
std::vector<std::string> UnitView::attack_names() const {
  std::vector<std::string> out;
  if (look && look->contains("attack") && (*look)["attack"].is_array())
    for (const auto& a : (*look)["attack"])
      if (a.is_string()) out.push_back(a.get<std::string>());
  return out;
}
Color UnitView::glow_color() const { return Art::color(look_str(look, "glow", "#C9B48C")); }

bool UnitView::_has(const std::string& name) const { return anim && anim->has(name); }

// A missing clip leaves _cur untouched. If the same clip is already running it is rewound first,
// so two equal attacks in a row both start from the beginning.
void UnitView::_play(const std::string& name, float blend, float speed) {
  if (!anim || !anim->has(name)) return;
  _cur = name;
  if (anim->current() == name && anim->is_playing()) anim->seek(0.0f);
  anim->play(name, blend, speed);
}

// ---- building -----------------------------------------------------------------

std::shared_ptr<UnitView> UnitView::create(const ActorUnit& u, Color ring) {
  // The def id picks a hand-built object or, in the last branch, a character. Only that branch
  // sets anim, and sync uses its absence to treat the unit as an object.
  auto v = std::make_shared<UnitView>();
  v->name = "unit_" + std::to_string(u.id);
  v->uid = u.id;
  v->team = u.team;
  v->def_id = u.def_id;
  const std::string& id = u.def_id;
  if (id == "cage") {
    v->model = std::make_shared<Node3D>("cage");
    v->model->add_child(Art::instance(CAGE));
    if (!captive.empty() && Art::look_of(captive)) {
      Character ch = Art::character(captive);
      ch.node->scale *= 0.92f;
      v->model->add_child(ch.node);
      if (ch.anim && ch.anim->has("Sit_Floor_Idle")) ch.anim->play("Sit_Floor_Idle", 0.0f);
    }
    v->head_height = 3.0f;
    v->base_scale = 0.9f;
  } else if (id == "crate") {
    v->model = Art::prop(std::string(Art::PROPS) + "box_large.glb");
    blue_box(*v->model);
    v->head_height = 1.5f;
    v->base_scale = 0.9f;
  } else if (id == "load") {
    v->model = std::make_shared<Node3D>("load");
    auto box = Art::prop(std::string(Art::PROPS) + "box_large.glb");
    blue_box(*box);
    box->scale = glm::vec3(0.58f);
    box->position = {0.0f, 2.0f, -0.06f};
    v->model->add_child(box);
    for (float s : {-1.0f, 1.0f}) {
      Art::box(*v->model, {0.26f, 0.62f, 0.78f}, {0.66f * s, 1.68f, -0.06f}, Color::rgb(0x7A5636));
      Art::box(*v->model, {0.27f, 0.1f, 0.8f}, {0.66f * s, 1.78f, -0.06f}, Color::rgb(0xC9452F));
      Art::box(*v->model, {0.27f, 0.06f, 0.8f}, {0.66f * s, 1.56f, -0.06f}, Color::rgb(0xE8B64C));
    }
    Art::box(*v->model, {1.34f, 0.05f, 0.08f}, {0.0f, 2.02f, 0.2f}, Color::rgb(0x5A3D24));
    Art::box(*v->model, {1.34f, 0.05f, 0.08f}, {0.0f, 2.02f, -0.32f}, Color::rgb(0x5A3D24));
    v->head_height = 2.9f;
    v->base_scale = 1.0f;
  } else if (id == "royal") {
    v->model = Art::prop(std::string(Art::PROPS) + "chest_gold.glb");
    v->head_height = 1.9f;
    v->base_scale = 2.0f;
  } else if (id == "jar") {
    v->model = std::make_shared<Node3D>("jar");
    auto pot = Art::prop(std::string(Art::NATURE) + "pot_large.glb",
                         {{"wood", Color::rgb(0xD8462A)}, {"woodBarkDark", Color::rgb(0x7A2414)}});
    float h = 0;
    // The tallest mesh top counts as the pot's height. A pot 0.48 m tall gives a factor of 0.5, so
    // it stands 0.48 * 3 = 1.44 m, the same as 0.24 * 6. A height near zero skips the correction
    // and avoids the division.
    for (MeshInstance* mi : Art::meshes(*pot))
      if (mi->mesh) h = std::max(h, mi->mesh->bounds().max.y);
    pot->scale = glm::vec3(2.2f, 6.0f, 2.2f) * (h > 0.01f ? JAR_POT_HEIGHT / h : 1.0f);
    v->model->add_child(pot);
    auto flame = Art::ball(*v, 0.3f, {0.0f, 1.55f, 0.0f}, Color::rgb(0xFF8A2A), {1.0f, 1.8f, 1.0f}, 1.4f);
    auto core = Art::ball(*v, 0.16f, {0.0f, 1.5f, 0.0f}, Color::rgb(0xFFD060), {1.0f, 1.6f, 1.0f}, 2.0f);
    flame->cast_shadow = core->cast_shadow = false;
    auto warn = Art::torus(*v, 3.0f, 3.25f, {0.0f, 0.05f, 0.0f}, Color::white());
    warn->scale = {1.0f, 0.08f, 1.0f};
    warn->material_override = Art::flat({1.0f, 0.42f, 0.16f, 0.55f}, 0.0f, true);
    warn->cast_shadow = false;
    v->head_height = 2.0f;
    v->base_scale = 1.0f;
  } else {
    std::string skin;
    if (auto t = skins.find(u.team); t != skins.end())
      if (auto s = t->second.find(id); s != t->second.end()) skin = s->second;
    Character ch = Art::character(id, skin);
    v->model = ch.node;
    v->anim = ch.anim;
    v->look = ch.look;
    v->_drum = ch.drum;
    v->base_scale = ch.node ? ch.node->scale.x : 1.0f;
    // Both factors stack: a fused elite at scale 1 ends at 1.45 * 1.3 = 1.885. They must come
    // before head_height and the elite mark, which are derived from base_scale.
    if (u.fused) v->base_scale *= 1.45f;
    if (!u.elite.empty()) v->base_scale *= 1.3f;
    v->head_height = 2.45f * v->base_scale;
    v->_melee = u.range < 2.5f && u.dmg > 0.0f;
    if (ch.held) {
      v->_held = ch.held;
      v->find_weapon(id);
    }
    if (!u.elite.empty()) {
      Color ec = elite_color(u.elite);
      auto er = Art::torus(*v, 0.95f, 1.15f, {0.0f, 0.08f, 0.0f}, ec);
      er->scale = {1.0f, 0.25f, 1.0f};
      er->material_override = Art::flat(ec, 2.0f, true);
      er->cast_shadow = false;
      auto mark = Art::ball(*v, 0.16f, {0.0f, 2.75f * v->base_scale, 0.0f}, ec, {1.0f, 1.5f, 1.0f}, 3.0f);
      mark->cast_shadow = false;
    }
  }
  // sync moves the model without a null test, so a unit that got none receives an empty node.
  if (!v->model) v->model = std::make_shared<Node3D>("model");
  v->add_child(v->model);
  if (u.team >= 0) {
    v->disc = Art::cyl(*v, 0.62f, 0.62f, 0.02f, {0.0f, 0.05f, 0.0f}, ring, 20);
    v->disc->material_override = Art::flat(ring.with_alpha(0.8f), 0.0f, true);
    v->disc->cast_shadow = false;
    if (u.fused) {
      v->disc->scale = glm::vec3(1.5f);
      auto halo = Art::torus(*v, 0.86f, 0.98f, {0.0f, 0.07f, 0.0f}, Color::rgb(0xFFD23F));
      halo->scale = {1.0f, 0.2f, 1.0f};
      halo->material_override = Art::flat(Color::rgb(0xFFD23F), 0.0f, true);
      halo->cast_shadow = false;
    }
  }
  v->position = {u.pos.x, 0.0f, u.pos.y};
  v->yaw_ = u.facing;
  v->rotation = glm::angleAxis(u.facing, glm::vec3(0, 1, 0));
  // Taking over the current count keeps attacks made before this view existed from being played on
  // the first sync.
  v->_attack_seq = u.attack_seq;
  v->_pop = 0.25f;
  // With _pop at its full 0.25 this shows the model at 30 % of its size, so the first picture
  // already belongs to the spawn pop.
  v->_apply_scale();
  if (v->anim) {
    std::string idle = v->idle_name();
    if (v->anim->has(idle)) {
      v->_cur = idle;
      v->anim->play(idle, 0.0f);
    }
  }
  return v;
}

// Measures the held item in the space of its own node to find the tip and a grip point for the
// trail and the glow.
void UnitView::find_weapon(const std::string& id) {
  Aabb box;
  glm::mat4 inv = glm::inverse(_held->global());
  for (MeshInstance* mi : Art::meshes(*_held)) {
    if (!mi->mesh || mi == _held.get()) continue;
    box.merge(mi->mesh->bounds().transformed(inv * mi->global()));
  }
  if (!box.valid) {
    // Without a mesh there is nothing to measure. Dropping _held also turns off the trail and
    // weapon scaling, and a melee unit falls back to the slash arc.
    _held.reset();
    return;
  }
  // The rest scales are stored now, before the glow ball is added below, because weapon_effects
  // multiplies them anew each frame.
  for (Node* c : _held->children())
    if (auto* n3 = dynamic_cast<Node3D*>(c))
      _parts.push_back({std::static_pointer_cast<Node3D>(n3->shared_from_this()), n3->scale});
  glm::vec3 size = box.size(), c = box.center();
  // The longest side of the box is taken as the weapon's axis, and the end farther from the node's
  // origin as the tip. If y runs from -0.3 to 1.2, the tip is at 1.2 and the grip at 0.36.
  int ax = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
  glm::vec3 lo = c, hi = c;
  lo[ax] = box.min[ax];
  hi[ax] = box.max[ax];
  _tip = std::abs(lo[ax]) > std::abs(hi[ax]) ? lo : hi;
  _grip = 0.3f * _tip;
  bool staff = STAFFS().count(id) > 0;
  if (staff || id == "naffat") {
    _glow_col = id == "naffat" ? Color::rgb(0xFFB03A) : STAFFS().find(id)->second;
    _glow = Art::ball(*_held, 0.13f, (id == "naffat" ? 1.05f : 0.92f) * _tip, _glow_col);
    _glow->material_override = Art::flat(_glow_col, 3.0f, true);
    _glow->cast_shadow = false;
  }
}

// ---- looks ----------------------------------------------------------------------

void UnitView::_apply_scale() {
  // The pop grows the model from 30 % to full size over 0.25 s. The punch is a half sine that
  // peaks at 112 % when 0.07 s are left. Both multiply base_scale, so the model returns to it
  // exactly.
  float k = 1.0f;
  if (_pop > 0) k *= 1.0f - (_pop / 0.25f) * 0.7f;
  if (_punch > 0) k *= 1.0f + std::sin(m::PI_F * _punch / 0.14f) * 0.12f;
  if (model) model->scale = glm::vec3(base_scale * k);
}

void UnitView::set_ghost(float g) {
  ghost_ = std::clamp(g, 0.0f, 1.0f);
  _apply_seethrough();
}

void UnitView::_apply_seethrough() {
  // Ghost and fade multiply as opacities: ghost 0.4 with half the fade done gives 1 - 0.6 * 0.5 =
  // 0.7 transparency.
  const float tr = 1.0f - (1.0f - ghost_) * _shown;
  const bool mid = _shown > 0.0f && _shown < 1.0f;
  // The mesh list is kept only while a fade is under way, to save walking the tree each frame. At
  // either end it is collected afresh, so meshes added during the fade also get the final value.
  // The weak pointers let meshes vanish in between.
  if (!mid || _fade_mis.empty()) {
    _fade_mis.clear();
    for (MeshInstance* m : Art::meshes(*this)) _fade_mis.push_back(m->shared_from_this());
  }
  for (auto& w : _fade_mis)
    if (auto n = w.lock(); n && !n->is_freed()) static_cast<MeshInstance*>(n.get())->transparency = tr;
  if (!mid) _fade_mis.clear();
}

// ---- operations ---------------------------------------------------------------

void UnitView::hit() { _punch = 0.14f; }

void UnitView::hurt() {
  _punch = 0.14f;
  // A running attack or act is not cut off by a hit reaction; the size pulse above still shows.
  if (_busy > 0) return;
  std::string h = Rng::unseeded().randf() < 0.5 ? "Hit_A" : "Hit_B";
  if (_has(h)) {
    _play(h, 0.04f, 1.7f);
    _busy = 0.26f;
  }
}

void UnitView::act(const std::string& n, float speed) {
  if (!_has(n) || speed <= 0) return;
  _play(n, 0.06f, speed);
  // Loops stay blocked for the real playing time: a 1.2 s clip at speed 1.5 holds them for 0.8 s.
  _busy = anim->length(n) / speed;
}

void UnitView::dazed(float t) { _dazed = std::max(_dazed, t); }

void UnitView::netted(float t, float lands_in) {
  _netted = std::max(_netted, t);
  // The net clock starts below zero and reaches 0 when the net lands. With lands_in = 0.4 it
  // starts at -0.4, and held_states advances it only while the unit is frozen in the net.
  _net_t = -lands_in;
}

void UnitView::hop(float h, float t) {
  _hop = _hop_t = t;
  _hop_h = h;
}

// ---- the frame -----------------------------------------------------------------

void UnitView::sync(const ActorUnit& u, float dt, bool on_screen, bool fast) {
  clock += dt;
  // Runs before any early return, so arcs, drum rings and ice shards finish even when the unit is
  // off screen or in hit-stop.
  step_effects(dt);
  const glm::vec3 target{u.pos.x, 0.0f, u.pos.y};
  const bool first = !_synced;
  _synced = true;
  // 2. fading out
  if (!on_screen && _was_visible && !first && fancy && _shown > 0) {
    _shown = std::max(0.0f, _shown - dt / FADE);
    _apply_seethrough();
    if (_shown > 0) {
      position += (target - position) * smooth(20, dt);
      // Attacks made while the unit fades or is hidden are marked as seen, so they do not play
      // late when it returns.
      _attack_seq = u.attack_seq;
      return;
    }
  }
  // 3. off screen
  if (!on_screen) {
    // A hidden unit follows its target without smoothing, so it does not glide in from an old
    // place later.
    position = target;
    yaw_ = u.facing;
    rotation = glm::angleAxis(yaw_, glm::vec3(0, 1, 0));
    if (_was_visible) {
      visible = false;
      _was_visible = false;
      if (anim) anim->paused = true;
      _trail_pts.clear();
      _trail_for = 0;
      if (_trail && _trail->mesh) _trail->mesh->clear();
    }
    if (fancy) _shown = 0.0f;
    _attack_seq = u.attack_seq;
    return;
  }
  // 4. coming back
  if (!_was_visible) {
    visible = true;
    _was_visible = true;
    if (anim) anim->paused = false;
    // Forgetting the current clip makes the loop step below start idle or run again, since the
    // wanted name now differs.
    _cur.clear();
    _busy = 0;
    position = target;
  }
  // 5. fading in
  if (_shown < 1.0f) {
    _shown = fancy ? std::min(1.0f, _shown + dt / FADE) : 1.0f;
    _apply_seethrough();
  }
  // 6. hit-stop
  if (still > 0) {
    // Returning here leaves _attack_seq as it was, so an attack that begins during the stop is
    // started once it ends. held_states then sets the animation speed back.
    still -= dt;
    if (anim) anim->speed_scale = 0;
    anim_speed = 0;
    return;
  }
  // 7. glide
  position += (target - position) * smooth(20, dt);
  // 8. objects
  if (!anim) {
    _pop = std::max(0.0f, _pop - dt);
    _punch = std::max(0.0f, _punch - dt);
    _apply_scale();
    return;
  }
  // 9. turn
  yaw_ += wrap_pi(u.facing - yaw_) * smooth(14, dt);
  rotation = glm::angleAxis(yaw_, glm::vec3(0, 1, 0));
  // 10-12. held states and the ice
  held_states(u, dt);
  // 13. attack start
  if (u.attack_seq != _attack_seq) {
    _attack_seq = u.attack_seq;
    start_attack(u);
  }
  // 14. loops
  if (_busy > 0) {
    _busy -= dt;
  } else {
    std::string want = !pose.empty() ? pose : (u.moving ? run_name() : idle_name());
    // Comparing with _cur keeps a running loop from being restarted each frame. After an attack
    // _cur holds that clip's name, so the loop comes back by itself.
    if (want != _cur) _play(want, 0.14f);
  }
  // 15. cut arc
  if (_slash_in >= 0) {
    _slash_in -= dt;
    // A negative value means that no arc is pending, so crossing below zero fires exactly once.
    if (_slash_in < 0) make_arc();
  }
  // 16. weapon and drum effects, the trail
  weapon_effects(u, dt);
  if (_held && (_trail_for > 0 || !_trail_pts.empty())) step_trail(dt);
  // 17. hop
  float lift = 0, fwd = 0;
  if (_hop > 0) {
    _hop = std::max(0.0f, _hop - dt);
    // A half sine: 0 at take-off, the full _hop_h halfway and 0 again on landing.
    lift = std::sin(m::PI_F * (1 - _hop / _hop_t)) * _hop_h;
  }
  // 18. lean
  _lean += ((u.moving && fast ? 0.2f : 0.0f) - _lean) * smooth(10, dt);
  // 19. lunge
  if (_lunge > 0) {
    _lunge = std::max(0.0f, _lunge - dt);
    fwd = std::sin(m::PI_F * (1 - _lunge / 0.2f)) * 0.5f;
  }
  // The kick-back eases out with the square: 0.26 at the full 0.16 s, but only 0.065 when half the
  // time is left.
  if (_recoil > 0) fwd -= 0.26f * (_recoil / 0.16f) * (_recoil / 0.16f);
  // Hop, lunge and lean move the model inside the view; the view's own position stays reserved for
  // the glide towards the target.
  model->position = {0.0f, lift, fwd};
  model->set_euler({_lean, 0.0f, roll});
  // 20. spawn pop and hit pulse
  _pop = std::max(0.0f, _pop - dt);
  _punch = std::max(0.0f, _punch - dt);
  _apply_scale();
}

// Chooses the first state that fits: net still flying, caught in the net, dazed, briefly frozen,
// iced, or free. The order matters because the first three also need u.frozen and would otherwise
// end up as ice. Timers are counted down after the choice, and break_ice comes last so that it
// sees the new values.
void UnitView::held_states(const ActorUnit& u, float dt) {
  const bool frozen = u.frozen > 0;
  _netted = std::max(0.0f, _netted - dt);
  const bool in_net = frozen && _netted > 0;
  if (in_net) _net_t += dt;
  roll = 0;
  if (in_net && _net_t < 0) {
    held_state = 1;
    anim_speed = 0;
  } else if (in_net) {
    held_state = 2;
    anim_speed = 0.3f;
    roll = 0.07f * std::sin(26 * _net_t);
  } else if (frozen && _dazed > 0) {
    held_state = 3;
    anim_speed = 0;
    if (!_stars) {
      _stars = std::make_shared<Node3D>("stars");
      auto m = std::make_shared<Material>();
      m->name = "stars";
      m->albedo = Color::rgb(0xFFE45C);
      m->unshaded = true;
      m->emission_on = true;
      m->emission = m->albedo;
      m->emission_energy = 1.5f;
      m->both_faces = true;
      for (int i = 0; i < 3; ++i) {
        auto s = Art::instance(STARS);
        no_shadows(*s, m);
        float a = 2 * m::PI_F * float(i) / 3.0f;
        s->scale = glm::vec3(0.2f * base_scale);
        s->position = {0.55f * base_scale * std::cos(a), 0.0f, 0.55f * base_scale * std::sin(a)};
        _stars->add_child(s);
      }
      _stars->position.y = 0.92f * head_height;
      add_child(_stars);
    }
    _stars->visible = true;
    _stars->rotate_y(7.0f * dt);
    float turn = _stars->euler().y;
    _stars->position.y = 0.92f * head_height + 0.06f * std::sin(0.8f * turn);
  } else if (frozen && _held_for < 0.1f) {
    // The first 0.1 s of a freeze only holds the pose, so very short freezes make neither ice nor
    // sound.
    held_state = 4;
    anim_speed = 0;
    _held_for += dt;
  } else if (frozen) {
    held_state = 5;
    anim_speed = 0;
    if (!ice) {
      ice = Art::instance(ICE);
      ice->name = "ice";
      no_shadows(*ice, ice_mat());
      ice->visible = false;
      add_child(ice);
    }
    // Sound, random turn and growth restart only when the ice goes from hidden to visible, not on
    // each frozen frame.
    if (!ice->visible) {
      ice->visible = true;
      Sfx::play("ice", -5.0f, 0.25);
      ice_yaw_ = float(Rng::unseeded().randf() * 2 * m::PI_F);
      ice->rotation = glm::angleAxis(ice_yaw_, glm::vec3(0, 1, 0));
      _ice_t = 0;
    }
    _ice_t += dt;
    float g = std::min(1.0f, _ice_t / 0.22f);
    // The block rises out of the ground: height is 0 at g = 0, about 0.93 at 0.5, slightly above 1
    // near 0.75, and 1 at the end, while the width grows from 75 % to 100 %.
    ice->scale = base_scale * glm::vec3(0.75f + 0.25f * g, 1 + 0.18f * std::sin(m::PI_F * g) - (1 - g) * (1 - g),
                                        0.75f + 0.25f * g);
  } else {
    held_state = 0;
    anim_speed = 1;
  }
  if (anim) anim->speed_scale = anim_speed;
  // 11
  _dazed = std::max(0.0f, _dazed - dt);
  if (!frozen) _held_for = 0;
  if (_stars && (!frozen || _dazed <= 0)) _stars->visible = false;
  // 12
  break_ice(u);
}

void UnitView::break_ice(const ActorUnit& u) {
  if (!ice || !ice->visible) return;
  const bool frozen = u.frozen > 0;
  const bool in_net = frozen && _netted > 0;
  const bool is_dazed = frozen && _dazed > 0;
  // Ice stays only for a plain freeze. If a net or daze takes over it is simply hidden; the
  // shatter below is for a real thaw.
  if (frozen && !in_net && !is_dazed) return;
  ice->visible = false;
  if (frozen || !fancy || !parent()) return;
  auto piece = Art::instance(ICE_BREAK);
  no_shadows(*piece, ice_mat());
  piece->position = position;
  piece->rotation = rotation * ice->rotation;
  piece->scale = glm::vec3(base_scale);
  // The shards hang on the parent, not on this view, so they stay where the ice broke when the
  // unit walks on.
  parent()->add_child(piece);
  Sfx::play("ice_break", -5.0f, 0.25);
  AnimationPlayer* ap = nullptr;
  piece->walk([&](Node& n) {
    if (!ap) ap = dynamic_cast<AnimationPlayer*>(&n);
    return !ap;
  });
  std::vector<std::string> names = ap ? ap->names() : std::vector<std::string>{};
  // The shards are removed by the end of their clip; without one they would stay, so they are
  // freed at once.
  if (!ap || names.empty()) {
    piece->free();
    return;
  }
  ap->set_loop(names.front(), false);
  ap->play(names.front(), 0.0f);
  // The player sits inside the shards, and a strong pointer in its own callback would keep them
  // alive in a cycle.
  std::weak_ptr<Node> w = piece;
  ap->finished.connect([w](std::string) {
    if (auto p = w.lock()) p->queue_free();
  });
  _pieces.push_back({piece, 2, 0.0f, 1.0f, nullptr,
                     std::static_pointer_cast<AnimationPlayer>(ap->shared_from_this())});
}

void UnitView::start_attack(const ActorUnit& u) {
  auto names = attack_names();
  if (names.empty()) return;
  // Attack clips are taken in turn, in the order of the look.
  std::string a = names[_attack_i % names.size()];
  ++_attack_i;
  float speed = 1.0f;
  if (_has(a)) {
    float len = anim->length(a);
    // A clip is sped up to fit 92 % of the attack interval, but never slowed below its own pace or
    // pushed beyond 2.2. A 1.0 s clip with an interval of 0.6 s plays at about 1.81; with 2 s it
    // plays at 1.0.
    speed = std::clamp(len / std::max(0.35f, 0.92f * u.interval), 1.0f, 2.2f);
    _play(a, 0.06f, speed);
    _busy = _swing_len = len / speed;
    _flash = 0.16f;
    last_attack = a;
  }
  attack_speed = speed;
  if (_melee) {
    _lunge = 0.2f;
    _swing_t = _busy;
    if (def_id != "rammah") {
      // A held weapon draws a trail for 80 % of the swing; other melee units get the arc, except
      // ghoul. The drum follows its own delay, whichever applies.
      if (_held && fancy)
        _trail_for = 0.8f * _busy;
      else if (def_id != "ghoul")
        _slash_in = 0.05f / speed;
    }
    if (_drum) _drum_in = 0.22f / speed;
  } else if (def_id == "rami") {
    _recoil = 0.16f;
  } else if (def_id == "naffat") {
    _away = 0.5f;
  }
}

void UnitView::make_arc() {
  // Flipping the side makes successive cuts sweep in opposite directions.
  _slash_side = -_slash_side;
  auto arc = Art::slash(_slash_col, 2.0f * base_scale);
  arc->position = {0.0f, 1.05f * base_scale, 0.25f};
  float side = float(_slash_side);
  arc->set_euler({0.0f, -0.9f * side, 0.35f * side});
  add_child(arc);
  _effects.push_back({arc, 0, 0.0f, side, nullptr, nullptr});
  ++arcs_made;
}

void UnitView::drum_beat() {
  _drum_t = 0.2f;
  auto ring = Art::torus(*_drum, 0.27f, 0.38f, {0.0f, 0.3f, 0.0f}, _slash_col);
  auto m = flat_material(_slash_col.with_alpha(0.9f), 0.0f, true);
  m->blend = BlendMode::Alpha;
  ring->material_override = m;
  ring->cast_shadow = false;
  ring->scale = {0.6f, 0.3f, 0.6f};
  // The material is kept with the effect because step_effects fades its alpha directly.
  _effects.push_back({ring, 1, 0.0f, 1.0f, m, nullptr});
}

void UnitView::step_effects(float dt) {
  for (size_t i = 0; i < _effects.size();) {
    Effect& e = _effects[i];
    e.t += dt;
    bool end = false;
    if (e.kind == 0) {
      // The arc sweeps from -0.9 to +0.9 rad, mirrored by side, in 0.13 s. It then collapses along
      // z within 0.06 s and is removed.
      if (e.t < 0.13f) {
        float k = ease_out3(e.t / 0.13f);
        e.node->set_euler({0.0f, -0.9f * e.side + 1.8f * e.side * k, 0.35f * e.side});
        float l = e.t / 0.13f;
        e.node->scale = {1.0f + 0.15f * l, 1.0f, 1.0f + 0.15f * l};
      } else if (e.t < 0.19f) {
        float l = (e.t - 0.13f) / 0.06f;
        e.node->set_euler({0.0f, 0.9f * e.side, 0.35f * e.side});
        e.node->scale = {1.15f + 0.05f * l, 1.0f, 1.15f + (0.01f - 1.15f) * l};
      } else {
        end = true;
      }
    } else if (e.kind == 1) {
      float k = std::min(1.0f, e.t / 0.34f);
      float g = ease_out3(k);
      e.node->scale = {0.6f + 2.8f * g, 0.3f, 0.6f + 2.8f * g};
      e.node->position.y = 0.3f + 0.4f * k;
      e.mat->albedo.a = 0.9f * (1 - k);
      end = k >= 1.0f;
    }
    if (end) {
      e.node->free();
      // The last effect fills the gap and i is not advanced, so that one is stepped too. The
      // reference e must not be used after this.
      _effects[i] = std::move(_effects.back());
      _effects.pop_back();
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < _pieces.size();)
    if (_pieces[i].node->is_freed())
      _pieces.erase(_pieces.begin() + long(i));
    else
      ++i;
}

void UnitView::weapon_effects(const ActorUnit& u, float dt) {
  if (_drum_in >= 0) {
    _drum_in -= dt;
    if (_drum_in < 0 && _drum) drum_beat();
  }
  if (_drum && _drum_t > 0) {
    _drum_t = std::max(0.0f, _drum_t - dt);
    // The beat squashes the drum: halfway through its 0.2 s it is 0.78 high and 1.14 wide, and at
    // 0 it is back at rest.
    float k = std::sin(m::PI_F * _drum_t / 0.2f);
    _drum->scale = {1 + 0.14f * k, 1 - 0.22f * k, 1 + 0.14f * k};
  }
  if (!_held) return;
  float f = 1.0f;
  if (_swing_t > 0) {
    _swing_t = std::max(0.0f, _swing_t - dt);
    // p runs from 0 to 1 over the swing. The weapon swells to 1.24 at p = 0.3, is normal at 0.6,
    // shrinks to 0.9 at 0.8 and ends at 1. The small minimum prevents a division by zero.
    float p = 1 - _swing_t / std::max(_swing_len, 1e-4f);
    f = p < 0.6f ? 1 + 0.24f * std::sin(m::PI_F * p / 0.6f) : 1 - 0.1f * std::sin(m::PI_F * (p - 0.6f) / 0.4f);
  }
  if (_away > 0) {
    _away = std::max(0.0f, _away - dt);
    // After a throw the weapon has size 0 for the first 0.38 of 0.5 s and then grows back. This
    // replaces the swing factor, as the recoil below replaces both.
    f = _away > 0.12f ? 0.0f : 1 - _away / 0.12f;
  }
  if (_recoil > 0) {
    _recoil = std::max(0.0f, _recoil - dt);
    f = 1 + 0.16f * std::sin(m::PI_F * _recoil / 0.16f);
  }
  for (auto& [part, s] : _parts)
    if (part != _glow) part->scale = s * f;
  if (_glow) {
    // The glow shows how near the next attack is: with a target it fills from 0 to 1 as cd runs
    // out, otherwise it rests at 0.35.
    float want = 0.35f;
    if (u.has_target && u.interval > 0)
      want = 1 - std::clamp(u.cd / (u.interval / float(Defs::ATTACK_HASTE)), 0.0f, 1.0f);
    _charge += (want - _charge) * smooth(12, dt);
    _flash = std::max(0.0f, _flash - dt);
    // Charge sets the base size, the flash after an attack adds a short burst, and uid shifts the
    // flicker so that units do not pulse in step.
    float s = 0.7f + 0.9f * _charge + 0.08f * (0.5f + _charge) * std::sin(20 * clock + float(uid)) +
              1.8f * _flash / 0.16f;
    _glow->scale = glm::vec3(s);
    _glow->visible = _away <= 0.12f;
  }
}

void UnitView::step_trail(float dt) {
  if (_trail_for > 0) {
    _trail_for -= dt;
    glm::mat4 g = _held->global();
    // The age starts at -dt because the loop below adds dt to every sample, which leaves the new
    // one at exactly 0.
    _trail_pts.push_back({-dt, glm::vec3(g * glm::vec4(_grip, 1)), glm::vec3(g * glm::vec4(_tip, 1))});
  }
  for (auto& s : _trail_pts) s.age += dt;
  _trail_pts.erase(std::remove_if(_trail_pts.begin(), _trail_pts.end(),
                                  [](const Sample& s) { return s.age > TRAIL_LIFE; }),
                   _trail_pts.end());
  if (!_trail && _trail_pts.size() >= 2) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "trail";
    _trail = std::make_shared<MeshInstance>(mesh, "trail");
    _trail->material_override = trail_mat();
    _trail->cast_shadow = false;
    // The samples are world positions, so the ribbon must not take on the unit's own movement and
    // turn as well.
    _trail->top_level = true;
    add_child(_trail);
  }
  if (!_trail) return;
  Mesh& m = *_trail->mesh;
  if (m.surfaces.empty()) m.surfaces.emplace_back();
  Surface& s = m.surfaces[0];
  s.primitive = PrimitiveType::TriangleStrip;
  // Both arrays are refilled each frame. With fewer than two samples they stay empty, which clears
  // the old ribbon.
  s.positions.clear();
  s.colors.clear();
  const Color c = _slash_col;
  const size_t n = _trail_pts.size();
  if (n >= 2) {
    for (size_t i = 0; i < n; ++i) {
      const Sample& a = _trail_pts[i];
      const Sample& b = i + 1 < n ? _trail_pts[i + 1] : a;
      // Each gap is cut into 4 steps and the newest sample closes the strip with a single pair: 5
      // samples give 4 * 4 + 1 = 17 pairs.
      int steps = i + 1 < n ? 4 : 1;
      for (int k = 0; k < steps; ++k) {
        float f = float(k) / 4.0f;
        glm::vec3 base = glm::mix(a.grip, b.grip, f);
        glm::vec3 ba = a.tip - a.grip, bb = b.tip - b.grip;
        glm::vec3 blade = ba;
        float la = glm::length(ba), lb = glm::length(bb);
        if (la > 0.01f && lb > 0.01f && f > 0) {
          glm::vec3 da = ba / la, db = bb / lb;
          float cosw = std::clamp(glm::dot(da, db), -1.0f, 1.0f), w = std::acos(cosw);
          // The blade's direction is turned along an arc and its length blended separately. A
          // straight mix of two unit blades 90 degrees apart would be only 0.71 long halfway,
          // denting the ribbon. Almost parallel blades use the mix, since sin(w) is then too small
          // to divide by.
          glm::vec3 d = w < 1e-4f ? glm::normalize(glm::mix(da, db, f))
                                  : (std::sin((1 - f) * w) * da + std::sin(f * w) * db) / std::sin(w);
          blade = d * (la + (lb - la) * f);
        } else if (f > 0) {
          blade = glm::mix(ba, bb, f);
        }
        float age = a.age + (b.age - a.age) * f;
        float live = std::pow(std::clamp(1 - age / TRAIL_LIFE, 0.0f, 1.0f), 0.8f), heat = 0.9f * live * live;
        // Each pair goes inner edge first, then outer, which the triangle strip relies on. The
        // outer edge reaches 12 % past the tip and is whitest when fresh; the inner one keeps the
        // plain colour and stays fainter.
        s.positions.push_back(base + 0.1f * blade);
        s.colors.push_back({c.r, c.g, c.b, 0.3f * live});
        s.positions.push_back(base + 1.12f * blade);
        s.colors.push_back({c.r + (1 - c.r) * heat, c.g + (1 - c.g) * heat, c.b + (1 - c.b) * heat,
                            std::min(1.0f, 1.25f * live)});
      }
    }
  }
  m.changed();
}

}  // namespace qv
