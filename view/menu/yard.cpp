/*
 * Builds the lobby courtyard and runs it frame by frame. Entering the tree runs setup(), which
 * builds the still world, tints it for the hour, hashes and welds it, then adds the walkers, the
 * camera and the 2D menu. From then on update() flickers the lights, turns a new chat line into a
 * bubble and moves the walkers. Building, walking and the choice of a speaker share the generator
 * _rng, so a draw added, dropped or moved shifts what is drawn after it.
 */
#include "view/menu/yard.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>

#include <glm/gtc/quaternion.hpp>

#include "core/hash.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/scene/mesh.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "view/menu/menu_layer.hpp"
#include "view/world/map_view.hpp"

namespace qv {

namespace {


// Flat at both ends: a quarter of the way gives 0.156. The edges must differ, as their distance is
// the divisor.
float smoothstep(float e0, float e1, float x) {
  float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float lerp(float a, float b, float k) { return a + (b - a) * k; }

// Turns `from` toward `to` by the fraction k along the shorter way round.
float turn_to(float from, float to, float k) {
  // remainder() brings the difference into -pi..pi: from 3.0 to -3.0 it is +0.28, not -6. The
  // result needs no wrapping, since the next call reduces the difference again.
  float d = std::remainder(to - from, m::TAU_F);
  return from + d * k;
}

void set_yaw(Node3D& n, float yaw) { n.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0)); }

// Ground positions are 2D: their y is the world's z.
glm::vec3 at(Vec2 p, float h = 0.0f) { return {p.x, h, p.y}; }

// A point on the courtyard's ellipse of walking places: angle a, size r.
Vec2 ring(float a, float r) { return Vec2(1.5f * std::cos(a), std::sin(a)) * double(r); }

std::shared_ptr<MeshInstance> glowing(std::shared_ptr<MeshInstance> m, Color col) {
  m->material_override = Art::flat(col, 3.0f, true);
  m->cast_shadow = false;
  return m;
}

// Whole thousandths, so that the hashes ignore most float noise: 1.2341 and 1.2344 both give 1234.
int64_t q(float v) { return int64_t(std::llround(double(v) * 1000.0)); }

// Tribe chat when in a tribe, else global.
const char* courtyard_channel() { return Social::my_tribe_id().empty() ? "global" : "tribe"; }

}  // namespace

float Menu::hour_test = -1.0f;

std::function<std::shared_ptr<Node>(Menu&)>& Menu::ui_maker() {
  static std::function<std::shared_ptr<Node>(Menu&)> f = make_menu_layer;
  return f;
}

Menu::Menu() : Node3D("Menu") {}
Menu::~Menu() = default;

// ---- interfaces ---------------------------------------------------------------------

std::string Menu::site_page(std::string_view name) {
  return SITE + (T::arabic() ? "" : "en/") + std::string(name) + ".html";
}

std::string Menu::lobby_track() {
  std::string t = Settings::track("lobby");
  if (t.rfind("amb_", 0) == 0 && night() < 0.5f) t += "_day";
  return t;
}

// 1 is full night, 0 full day. Dusk rises from 17:45 to 19:00 and dawn falls from 5:00 to 6:15;
// both branches give 1 at midnight and 0 at noon, so there is no jump where they meet.
float Menu::night_at(double h) {
  float x = float(h);
  if (x >= 12.0f) return smoothstep(17.75f, 19.0f, x);
  return 1.0f - smoothstep(5.0f, 6.25f, x);
}

float Menu::night() {
  if (hour_test >= 0.0f) return night_at(hour_test);
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return night_at(local.tm_hour + local.tm_min / 60.0);
}

// Swaps in a newly made character, in the skin the profile now has on, for the walker with this
// id; an unknown id does nothing. Place, heading and a running bubble stay, while a walk under way
// is dropped.
void Menu::rewalk(std::string_view id) {
  for (Walker& w : _walkers) {
    if (w.id != id) continue;
    Character c = Art::character(w.id, Profile::skin_on(w.id));
    auto node = c.node ? c.node : std::make_shared<Node3D>(w.id);
    node->position = w.node->position;
    node->rotation = w.node->rotation;
    w.node->free();
    add_child(node);
    w.node = node;
    w.anim = c.anim;
    w.look = c.look;
    w.moving = false;
    // A walker stopped mid-walk would stand still for the rest of the visit.
    if (w.wait <= 0.0f) w.wait = float(_rng.randf_range(0.2, 3.0));
    _play(w, _idle(w), 0.0f);
    return;
  }
}

// ---- entering -----------------------------------------------------------------------

void Menu::entered_tree() { setup(); }

void Menu::setup() {
  // The flag goes up before any work, so entering the tree again builds nothing twice.
  if (set_up_) return;
  set_up_ = true;
  Profile::load_data();
  Profile::skin_trial = "";
  Sfx::music(lobby_track());
  Sfx::music_pitch(1.0f);

  _rng.seed(SEED);
  _view = std::make_shared<MapView>();
  add_child(_view);
  _view->rng.seed(WORLD_SEED);
  // Light and ground come first, because _nightfall() tints what is already in the view. The hash
  // is taken after it and before the weld, which merges the pieces being counted.
  _view->_light();
  _view->_ground();

  _build_yard();
  _nightfall(night());
  placed_hash_ = _placement_hash();
  // One mesh per material and cell: the courtyard is a few hundred still pieces.
  if (MapView::WELD) _view->_weld();
  _make_walkers();

  _cam = add<Camera3D>("yard_camera");
  _cam->fov = 30.0f;
  _cam->current = true;
  const glm::vec3 look(0.0f, 0.5f, -2.6f);
  const float up = glm::radians(50.0f);
  _cam->position = look + glm::vec3(0.0f, std::sin(up), std::cos(up)) * 41.0f;
  _cam->look_at(look);

  if (ui_maker()) _ui = ui_maker()(*this);
  if (_ui) add_child(_ui);

  Json chat = courtyard_chat();
  // The newest line at entry counts as heard, so the visit does not open with an old message in a
  // bubble.
  if (chat.is_array() && !chat.empty()) _last_msg = chat.back();
}

// Callers place a missing model's node like any other. `missing` gets an entry for each failed
// request, so a path used twice, like the stacked crates, is listed twice.
std::shared_ptr<Node3D> Menu::_model(const std::string& path, const std::map<std::string, Color>& colors) {
  if (!Art::scene(path)) {
    log::f("YARD", "model %s missing, left out", path);
    missing.push_back(path);
    // An empty stand-in keeps the placement (and every later draw) as it would be.
    return std::make_shared<Node3D>(path);
  }
  return Art::prop(path, colors);
}

void Menu::_build_yard() {
  MapView& v = *_view;
  const std::string props(Art::PROPS), nature(Art::NATURE);

  struct Disc {
    float r;
    Color col;
    int sides;
    float h;
  };
  for (const Disc& d : {Disc{8.4f, STONE_DARK, 56, 0.02f}, Disc{8.0f, STONE_LIGHT, 56, 0.03f},
                        Disc{5.3f, STONE, 48, 0.04f}, Disc{4.9f, STONE_LIGHT, 48, 0.05f},
                        Disc{3.0f, STONE, 40, 0.06f}})
    v._disc({0.0f, 0.0f}, d.r, d.r, d.h, d.col, d.sides);

  for (Vec2 dir : {Vec2(0, -1), Vec2(0, 1), Vec2(1, 0), Vec2(-1, 0)}) {
    // side is dir turned by a quarter, so one loop lays all four paths. On the +x path, row 2 and
    // lane 1 give (9.2 + 2.3, 1.25 + 0.3) = (11.5, 1.55); the 0.3 changes sign from row to row to
    // stagger the slabs.
    const Vec2 side(-dir.y, dir.x);
    const bool along_y = dir.x == 0;
    for (int k = 0; k <= 8; ++k) {
      if (dir.y < 0 && k >= 6) continue;  // the path toward the back is shorter
      for (int lane = -1; lane <= 1; ++lane) {
        Vec2 p = dir * (9.2 + 1.15 * k) + side * (1.25 * lane + (k % 2 == 0 ? 0.3 : -0.3));
        glm::vec3 size = along_y ? glm::vec3(1.05f, 0.05f, 0.9f) : glm::vec3(0.9f, 0.05f, 1.05f);
        float turn = float(_rng.randf_range(-5.0, 5.0));
        auto slab = Art::box(v, size, at(p, 0.025f), (k + lane) % 2 == 0 ? STONE : STONE_LIGHT,
                             glm::vec3(0, turn, 0));
        slab->cast_shadow = false;
      }
    }
  }

  // The fountain.
  Art::cyl(v, 2.1f, 2.3f, 0.6f, {0, 0.3f, 0}, STONE_DARK, 8);
  Art::cyl(v, 1.75f, 1.75f, 0.02f, {0, 0.58f, 0}, pal::SKY_520, 8);
  Art::cyl(v, 1.1f, 1.1f, 0.02f, {0, 0.6f, 0}, pal::TEAL_420, 8);
  Art::cyl(v, 0.3f, 0.42f, 1.5f, {0, 1.1f, 0}, STONE, 8);
  Art::cyl(v, 0.95f, 0.45f, 0.32f, {0, 1.9f, 0}, STONE_DARK, 8);
  // A centimetre over the bowl's rim: level with it, which of the two shows
  // would hang on the order they are drawn in.
  Art::cyl(v, 0.78f, 0.78f, 0.02f, {0, 2.06f, 0}, pal::TEAL_420, 8);
  Art::ball(v, 0.2f, {0, 2.3f, 0}, pal::AMBER_370);

  auto rect = [](Vec2 c, Vec2 h, double height = -1.0) {
    MapRect r;
    r.c = c;
    r.h = h;
    if (height > 0) r.height = height;
    return r;
  };
  auto circle = [](Vec2 c, double r, std::optional<int> variant = std::nullopt, std::optional<double> rot = std::nullopt) {
    MapCircle k;
    k.c = c;
    k.r = r;
    k.variant = variant;
    k.rot = rot;
    return k;
  };
  v._house(rect({0.0f, -14.2f}, {5.6f, 2.6f}, 4.2));
  for (float s : {-1.0f, 1.0f}) v._tower(circle({s * 8.2f, -13.6f}, 2.0));
  for (float s : {-1.0f, 1.0f}) v._wall(rect({s * 14.0f, -13.6f}, {3.8f, 0.35f}));
  for (float s : {-1.0f, 1.0f}) v._house(rect({s * 20.5f, -11.0f}, {2.8f, 2.2f}, 2.8));

  struct Stall {
    Vec2 c;
    const char* col;
  };
  for (const Stall& s : {Stall{{-13.5f, -4.2f}, "#C9452F"}, Stall{{-14.5f, 1.6f}, "#2F9488"},
                         Stall{{13.5f, -4.2f}, "#EDBB3B"}, Stall{{14.5f, 1.6f}, "#3F6FE0"}}) {
    MapRect r = rect(s.c, {2.0f, 1.15f});
    r.color = s.col;
    v._stall(r);
  }

  struct Palm {
    Vec2 c;
    int variant;
  };
  for (const Palm& p : {Palm{{-10.2f, -9.6f}, 4}, Palm{{10.4f, -9.4f}, 1}, Palm{{-18.5f, 5.5f}, 2},
                        Palm{{18.8f, 5.0f}, 5}, Palm{{-9.0f, 9.0f}, 0}, Palm{{9.6f, 9.4f}, 3},
                        Palm{{-21.0f, -3.0f}, 1}, Palm{{21.5f, -2.0f}, 4}})
    v._palm(circle(p.c, 1.0, p.variant, _rng.randf() * 360.0));

  for (Vec2 p : {Vec2(-4.6f, -10.6f), Vec2(4.6f, -10.6f), Vec2(-11.0f, -1.6f), Vec2(11.2f, 4.4f), Vec2(-3.4f, -10.2f)}) {
    float yaw = float(_rng.randf() * 360.0);
    // The whole part of x picks the size: -4.6 gives -4, even, so a large pot; -11.0 leaves a
    // remainder of -1, so a small one.
    bool large = int(std::trunc(p.x)) % 2 == 0;
    if (auto n = _model(nature + (large ? "pot_large.glb" : "pot_small.glb"), MapView::POT)) v._add(n, p, 2.6f, yaw);
  }

  struct Prop {
    const char* file;
    Vec2 c;
  };
  for (const Prop& p : {Prop{"barrel_small", {-16.4f, -1.2f}}, Prop{"crates_stacked", {16.6f, -1.4f}},
                        Prop{"crates_stacked", {-11.6f, 5.2f}}, Prop{"barrel_large", {12.0f, -7.2f}}}) {
    float yaw = float(_rng.randf() * 360.0);  // drawn even for a missing model: the order stays
    if (auto n = _model(props + p.file + ".glb")) v._add(n, p.c, 1.0f, yaw);
  }

  if (auto chest = _model(props + "chest_gold.glb")) {
    v._add(chest, {0.0f, 6.2f}, 1.15f, 180.0f);
    chest->position.y = 0.06f;
  }
  if (auto tent = _model(props + "tent_detailedOpen.glb",
                         {{"cloth", pal::RED_650}, {"wood", pal::BROWN_640}}))
    v._add(tent, {-19.0f, 9.5f}, 5.5f, 140.0f);

  static const char* plants[3] = {"grass_large", "plant_bushSmall", "grass"};
  // At most 26 plants, on a band wider than it is deep. A rejected spot has used two draws and a
  // kept one five, so changing the test below also moves the later plants and the walkers' starts.
  for (int k = 0; k < 26; ++k) {
    float a = float(_rng.randf() * m::TAU_F);
    float r = float(_rng.randf_range(10.5, 24.0));
    Vec2 p(1.25f * r * std::cos(a), 0.75f * r * std::sin(a));
    if (std::fabs(p.x) < 4.5f || p.y < -9.0f) continue;  // the paths' middle and the back
    const char* file = plants[_rng.randi() % 3];
    float s = 2.4f + float(_rng.randf());
    float yaw = float(_rng.randf() * 360.0);
    if (auto n = _model(nature + file + ".glb", k % 3 == 0 ? MapView::GREEN : MapView::DRY)) v._add(n, p, s, yaw);
  }
}

// Blends the day's look toward night by n and, from LAMPS_FROM on, adds lamps and a fire. It
// scales the current energies and appends to _lamps and _flames, so it may run only once on a
// freshly lit world.
void Menu::_nightfall(float n) {
  if (n <= 0.01f) return;
  // 0 by day and at full night, 1 at n = 0.5, so the orange tints show only during the change.
  const float dusk = std::sin(n * m::PI_F);
  const bool low = Renderer::compatibility();
  MapView& v = *_view;
  if (v.env) {
    v.env->background = v.env->background.blend(pal::BLUE_860, n).blend(pal::ORANGE_460, 0.35f * dusk);
    v.env->ambient = v.env->ambient.blend(pal::BLUE_370, n).blend(pal::ORANGE_250, 0.3f * dusk);
    v.env->ambient_energy *= lerp(1.0f, 0.4f, n);
  }
  for (Node* c : v.children()) {
    if (c->kind() != NodeKind::DirectionalLight) continue;
    auto* sun = static_cast<DirectionalLight*>(c);
    sun->color = sun->color.blend(pal::BLUE_190, n).blend(pal::ORANGE_320, 0.5f * dusk);
    sun->energy *= lerp(1.0f, 0.27f, n);
    glm::vec3 deg = glm::degrees(sun->euler());
    sun->set_euler(glm::radians(glm::mix(deg, glm::vec3(-38.0f, 40.0f, 0.0f), n)));
  }
  // By the clock, lamps exist from 18:15 to 5:45, where night is 0.352. Otherwise both lists stay
  // empty and update() has nothing to flicker.
  if (n < LAMPS_FROM) return;

  auto light = [&](glm::vec3 p, Color col, float energy, float reach) {
    auto l = v.add<PointLight>("yard_light");
    l->position = p;
    l->color = col;
    l->energy = energy * (low ? LOW_END_LIGHT : 1.0f);
    l->range = reach;
    l->attenuation = 1.4f;
    // The Lamp keeps a bare pointer, so the view must go on owning the light while update() runs.
    // The phase grows by 1.7 a lamp, which keeps them from flickering together.
    _lamps.push_back({l.get(), l->energy, 1.7f * float(_lamps.size())});
  };
  struct LampAt {
    Vec2 p;
    float h, reach;
  };
  for (const LampAt& L : {LampAt{{-4.2f, -10.9f}, 2.6f, 9}, LampAt{{4.2f, -10.9f}, 2.6f, 9},
                          LampAt{{-13.5f, -2.6f}, 2.4f, 8}, LampAt{{13.5f, -2.6f}, 2.4f, 8},
                          LampAt{{-14.5f, 3.2f}, 2.4f, 8}, LampAt{{14.5f, 3.2f}, 2.4f, 8}, LampAt{{0.0f, 0.0f}, 3.0f, 9}}) {
    // The lamp over the fountain, at the origin, gets no post or cap, only its ball and light.
    if (L.p.x != 0 || L.p.y != 0) {
      Art::cyl(v, 0.07f, 0.09f, L.h, at(L.p, L.h / 2), pal::BROWN_780, 6);
      Art::box(v, {0.34f, 0.1f, 0.34f}, at(L.p, L.h + 0.28f), pal::BROWN_870);
    }
    glowing(Art::ball(v, 0.2f, at(L.p, L.h + 0.08f), pal::AMBER_240, {1.0f, 1.2f, 1.0f}), pal::AMBER_240);
    light(at(L.p, L.h + 0.3f), pal::ORANGE_330, 2.2f * n, L.reach);
  }

  const Vec2 fire(-9.6f, -6.2f);
  for (int k = 0; k < 3; ++k)
    Art::mesh(v, prim::cylinder(0.13f, 0.13f, 1.1f, 6, 1), at(fire, 0.14f), pal::BROWN_820,
              glm::vec3(0.0f, float(k) * 60.0f, 90.0f));
  struct Flame {
    float r, h;
    Color col;
  };
  // The flames flicker every frame, so they stay out of the world's weld.
  auto flames = add<Node3D>("yard_fire");
  for (const Flame& f :
       {Flame{0.42f, 0.3f, pal::ORANGE_450}, Flame{0.3f, 0.55f, pal::ORANGE_430}, Flame{0.17f, 0.8f, pal::AMBER_250}})
    _flames.push_back(
        glowing(Art::ball(*flames, f.r, at(fire, f.h), f.col, {1.0f, 1.5f, 1.0f}), f.col));
  light(at(fire, 1.0f), pal::ORANGE_390, 3.4f * n, 11.0f);
}

void Menu::_make_walkers() {
  _walkers.clear();
  starts_.clear();
  for (size_t i = 0; i < WALKERS.size(); ++i) {
    Walker w;
    w.id = std::string(WALKERS[i]);
    Character c = Art::character(w.id, Profile::skin_on(w.id));
    // _walk() uses the node unchecked, so a character without a model gets an empty one.
    w.node = c.node ? c.node : std::make_shared<Node3D>(w.id);
    w.anim = c.anim;
    w.look = c.look;
    float a = m::TAU_F * float(i) / 8.0f + 0.4f;
    w.pos = ring(a, float(_rng.randf_range(3.6, 7.0)));
    w.target = {0.0f, 0.0f};
    w.wait = float(_rng.randf_range(0.2, 3.0));
    w.yaw = float(_rng.randf() * m::TAU_F);
    w.node->position = at(w.pos);
    set_yaw(*w.node, w.yaw);
    add_child(w.node);
    _play(w, _idle(w), 0.0f);
    if (w.anim) w.anim->seek(0.3f * float(i));
    // Kept apart from the walker, whose place changes during the visit while layout_hash() must
    // not.
    starts_.push_back({w.pos.x, w.pos.y, w.wait, w.yaw});
    _walkers.push_back(std::move(w));
  }
}

// ---- every frame --------------------------------------------------------------------

std::string Menu::_idle(const Walker& w) const {
  if (w.look && w.look->is_object()) {
    auto it = w.look->find("idle");
    if (it != w.look->end() && it->is_string()) return it->get<std::string>();
  }
  return "Idle";
}

void Menu::_play(Walker& w, const std::string& name, float blend) {
  if (w.anim && w.anim->has(name)) w.anim->play(name, blend);
}

void Menu::update(double dt) {
  if (!set_up_) return;
  // Written as a negation so that NaN, which fails the comparison, becomes 0 like a negative step.
  if (!(dt >= 0.0)) dt = 0.0;
  _clock += dt;
  const float c = float(_clock);
  for (const Lamp& l : _lamps)
    l.light->energy = l.base * (0.9f + 0.1f * std::sin(7.0f * c + l.phase) + 0.05f * std::sin(17.0f * c + 3.0f * l.phase));
  for (size_t i = 0; i < _flames.size(); ++i) {
    float fi = float(i);
    _flames[i]->scale = glm::vec3(1.0f, 1.5f, 1.0f) * (1.0f + 0.12f * std::sin((9.0f + 3.0f * fi) * c + fi));
  }
  _hear_chat();
  for (size_t i = 0; i < _walkers.size(); ++i) _walk(_walkers[i], i, float(dt));
}

// A walker stands while wait is above 0, then walks to its target, and arriving sets a new wait.
// With no wait and moving false nothing would start it again, so code that clears moving must also
// set a wait.
void Menu::_walk(Walker& w, size_t i, float dt) {
  if (w.say) {
    w.say->age += dt;
    // Yaw 0 faces +z, the camera's side. The exponential makes the turn independent of the frame
    // rate: one step of 1/30 s covers 0.18 of the angle left, and so do two of 1/60 s.
    w.yaw = turn_to(w.yaw, 0.0f, 1.0f - std::exp(-6.0f * dt));
    set_yaw(*w.node, w.yaw);
    if (w.say->age > SAY_TIME) w.say.reset();
  }
  if (w.wait > 0.0f) {
    w.wait -= dt;
    if (w.wait <= 0.0f) {
      float a = float(_rng.randf() * m::TAU_F);
      w.target = ring(a, float(_rng.randf_range(3.4, 7.6)));
      w.moving = true;
      _play(w, "Walking_A", 0.2f);
    }
    return;
  }
  if (!w.moving) return;
  const Vec2 to = w.target - w.pos;
  const float d = float(to.length());
  // Stopping short of the target also keeps d away from zero for the division below.
  if (d < 0.15f) {
    w.moving = false;
    w.wait = float(_rng.randf_range(1.5, 5.0));
    _play(w, _rng.randf() < 0.15 ? std::string("Cheer") : _idle(w), 0.25f);
    return;
  }
  Vec2 p = w.pos + to / double(d) * double(std::min(d, WALK_SPEED * dt));
  for (size_t j = 0; j < _walkers.size(); ++j) {
    if (j == i) continue;
    const double dist = p.distance_to(_walkers[j].pos);
    // The walker gives way by half the overlap: a neighbour 0.6 away pushes it by 0.2, and the
    // neighbour itself stays put. At distance 0 there is no direction to push in.
    if (dist < 1.0 && dist > 0.0) p += (p - _walkers[j].pos) / dist * ((1.0 - dist) * 0.5);
  }
  // After the neighbours' shove, so none of them pushes a walker back into the fountain.
  const double r = p.length();
  // Puts a point inside onto the rim along its own direction: (1.45, 0) becomes (2.9, 0). The very
  // centre has no direction and goes to the +z side.
  if (r < FOUNTAIN_R) p = r > 1e-6 ? p * (FOUNTAIN_R / r) : Vec2(0.0f, FOUNTAIN_R);
  w.pos = p;
  w.node->position = at(p);
  w.yaw = turn_to(w.yaw, std::atan2(to.x, to.y), 1.0f - std::exp(-8.0f * dt));
  set_yaw(*w.node, w.yaw);
}

Json Menu::courtyard_chat() { return Social::chat_shown(courtyard_channel()); }

// Asks for the newest line alone, as it runs every frame. Joining or leaving a tribe changes the
// channel, whose last line then counts as new if it differs.
void Menu::_hear_chat() { _hear_line(Social::last_shown(courtyard_channel())); }

void Menu::_hear(const Json& lines) {
  if (lines.is_array() && !lines.empty()) _hear_line(lines.back());
}

// Gives a new line to a walker as a bubble. The line is remembered before the tests that may
// reject it, so one that finds no free walker is dropped, not kept for later.
void Menu::_hear_line(const Json& line) {
  if (line.is_null()) return;
  if (_last_msg && *_last_msg == line) return;
  _last_msg = line;
  if (!line.is_object() || Social::is_note(line)) return;
  int talking = 0;
  for (const Walker& w : _walkers) talking += w.say.has_value();
  if (talking >= MAX_BUBBLES) return;
  std::vector<size_t> free;
  for (size_t i = 0; i < _walkers.size(); ++i) {
    const Walker& w = _walkers[i];
    if (w.say) continue;
    bool apart = true;
    // Keeps bubbles from crowding: with a speaker at (0, 4), a walker at (5, 5) is too close,
    // while one at (6, 5) may speak.
    for (const Walker& t : _walkers)
      if (t.say && std::fabs(t.pos.x - w.pos.x) < 5.5f && std::fabs(t.pos.y - w.pos.y) < 2.2f) apart = false;
    if (apart) free.push_back(i);
  }
  if (free.empty()) return;
  // Drawn even when the sender's own walker replaces the pick just below, so the number of draws
  // does not depend on who wrote.
  size_t pick = free[size_t(_rng.randi_range(0, int64_t(free.size()) - 1))];
  auto f = line.find("f");
  if (f != line.end() && f->is_string())
    for (size_t i : free)
      if (_walkers[i].id == f->get_ref<const std::string&>()) pick = i;
  Walker& w = _walkers[pick];
  auto me = line.find("me");
  const bool mine = me != line.end() && me->is_boolean() && me->get<bool>();
  auto n = line.find("n");
  // Names and lines from outside are shown as they are, never used as a format.
  std::string name = mine ? std::string(T::t("you")) : (n != line.end() && n->is_string() ? n->get<std::string>() : "");
  w.say = Say{std::move(name), Social::text_of(line), 0.0f, mine};
  if (w.moving) {
    w.moving = false;
    // Shorter than the bubble's life, so the walker sets off again while its words still show. One
    // that was already standing keeps the wait it had.
    w.wait = SAY_TIME * 0.7f;
    _play(w, _idle(w), 0.25f);
  }
}

// ---- read by the menu ---------------------------------------------------------------

YardWalker Menu::walker(size_t i) const {
  YardWalker out;
  if (i >= _walkers.size()) return out;
  const Walker& w = _walkers[i];
  out.id = w.id;
  out.pos = at(w.pos);
  if (w.say) {
    out.talking = true;
    out.name = w.say->name;
    out.text = w.say->text;
    out.age = w.say->age;
    out.me = w.say->me;
  }
  return out;
}

// The centre of the view gives (640, 360) at the default 1280 x 720. A point behind the camera can
// still get coordinates, but mirrored, so a caller must check `behind` before using them.
Vec2 Menu::to_screen(glm::vec3 p, bool* behind) const {
  if (!_cam) {
    if (behind) *behind = true;
    return {};
  }
  const float w = std::max(1.0f, screen.x), h = std::max(1.0f, screen.y);
  const glm::vec4 clip = _cam->projection_matrix(w / h) * _cam->view() * glm::vec4(p, 1.0f);
  if (behind) *behind = clip.w <= 0.0f;
  if (std::fabs(clip.w) < 1e-6f) return {};
  return {(clip.x / clip.w + 1.0f) * 0.5f * w, (1.0f - clip.y / clip.w) * 0.5f * h};
}

// The order of the children counts too. So do the lamps and the sun's turn, which means that two
// hashes compare only for the same night value.
uint64_t Menu::_placement_hash() const {
  // The world's own pieces by their placement only: a model that lands
  // later takes the place of its empty stand-in without moving the hash.
  Hasher h;
  if (_view)
    for (Node* n : _view->children()) {
      h.add(int64_t(n->kind()));
      if (!n->spatial()) continue;
      const glm::mat4 m = static_cast<Node3D*>(n)->local();
      // Three rows are enough: the fourth of a placement matrix is 0, 0, 0, 1.
      for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) h.add(q(m[c][r]));
    }
  return h.value();
}

// Uses the stored placement hash and starts instead of live positions, so walking does not change
// the result.
uint64_t Menu::layout_hash() const {
  Hasher h;
  h.add(int64_t(placed_hash_));
  for (size_t i = 0; i < _walkers.size() && i < starts_.size(); ++i) {
    h.add(_walkers[i].id);
    for (float v : starts_[i]) h.add(q(v));
  }
  return h.value();
}

}  // namespace qv
