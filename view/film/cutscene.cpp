// The opening film's set-up, shots and entries. Timing is driven only by
// the frame time handed to update(), so a fake clock plays it exactly.
#include "core/qmath.hpp"
#include "view/film/cutscene.hpp"

#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "platform/input/input.hpp"
#include "sim/map_data.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

constexpr float QUARTER = m::PI_F / 2;

float lerp(float a, float b, float k) { return a + (b - a) * k; }

// The smallest turn from a to b.
float turn_toward(float a, float b, float k) {
  // remainder() brings the difference into -pi..pi. From 3.0 to -3.0 it is +0.28 and not -6, so
  // the turn crosses the seam instead of going all the way round.
  float d = std::remainder(b - a, m::TAU_F);
  return a + d * k;
}

void set_yaw(Node3D& n, float yaw) { n.rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0)); }

float yaw_of(const Node3D& n) {
  glm::vec3 f = n.rotation * glm::vec3(0, 0, 1);
  return std::atan2(f.x, f.z);
}

const char* const HORDE[] = {"giant", "brute", "brute", "warlock", "ghoul", "ghoul",
                             "ghoul", "ghoul", "ghoul", "ghoul", "ghoul", "ghoul"};
const char* const HEROES[] = {"hakeem", "rami", "sayyaf", "faris", "haddad"};

}  // namespace

Cutscene::Cutscene() : Node3D("cutscene") {}

// The overlay and the catchers were handed a pointer to this film and may be held by others, so
// they must let go of it before it dies.
Cutscene::~Cutscene() {
  if (ui) ui->detach_film();
  for (auto* c : all_of<CutsceneUi::Catcher>()) c->detach_film();
}

float Cutscene::ease(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3.0f - 2.0f * x);
}

// Picks the last shot whose start has been reached, so SHOTS must stay in rising order of start. A
// time before the first start still gives shot 0.
int Cutscene::shot_at(double time) {
  int s = 0;
  for (int i = 0; i < int(SHOTS.size()); ++i)
    if (time >= SHOTS[size_t(i)].start) s = i;
  return s;
}

double Cutscene::shot_end(int s) { return s + 1 < int(SHOTS.size()) ? SHOTS[size_t(s) + 1].start : LENGTH; }

std::string Cutscene::role_name(const Actor& a, std::string_view name) {
  auto from_look = [&](const char* key, const char* def) {
    if (a.look && a.look->is_object()) {
      auto it = a.look->find(key);
      if (it != a.look->end() && it->is_string()) return it->get<std::string>();
    }
    return std::string(def);
  };
  if (name == "idle") return from_look("idle", "Idle");
  if (name == "run") return from_look("run", "Running_A");
  return std::string(name);
}

// Asking again for the clip already playing does nothing, so callers may repeat a request without
// restarting it. Actors without animation and unknown clips are skipped, and current changes only
// when the clip really starts.
void Cutscene::play(Actor& a, std::string_view name, float speed) {
  if (!a.anim) return;
  std::string n = role_name(a, name);
  if (n == a.current || !a.anim->has(n)) return;
  if (a.anim->play(n, BLEND, speed)) a.current = n;
}

// A character without a model gets an empty node, so the shots can move and hide every actor
// without checking for null.
Cutscene::Actor Cutscene::make(std::string_view id, glm::vec3 pos, float yaw, bool shown) {
  Character c = Art::character(id);
  Actor a;
  a.node = c.node ? c.node : std::make_shared<Node3D>(std::string(id));
  a.anim = c.anim;
  a.look = c.look;
  a.node->position = pos;
  set_yaw(*a.node, yaw);
  a.node->visible = shown;
  add_child(a.node);
  play(a, "idle");
  return a;
}

void Cutscene::show(std::vector<Actor>& list, bool on) {
  for (auto& a : list) a.node->visible = on;
}

void Cutscene::entered_tree() { setup(); }

void Cutscene::setup() {
  if (set_up_) return;
  set_up_ = true;
  FilmSound::do_music("calm");

  map_view = std::make_shared<MapView>();
  add_child(map_view);
  map_view->build(MapData::build(1, "film"));
  // The first light and the first environment win. The map view owns the light, so the plain
  // pointer relies on map_view staying alive; either may stay null, which the dusk code checks.
  for (Node* n : map_view->children()) {
    if (!sun && n->kind() == NodeKind::DirectionalLight) sun = static_cast<DirectionalLight*>(n);
    if (!env && n->kind() == NodeKind::Environment) env = static_cast<WorldEnvironment*>(n)->environment;
  }

  camera = add<Camera3D>("film_camera");
  camera->fov = 38.0f;
  camera->far = 300.0f;
  camera->current = true;

  struct Walk {
    const char* id;
    float lane, x, dir;
  };
  for (const Walk& w : {Walk{"tajir", 25.0f, -8.0f, 1.0f}, Walk{"hakeem", 26.6f, 7.0f, -1.0f},
                        Walk{"kashshaf", 19.0f, -2.0f, 1.0f}}) {
    Actor a = make(w.id, {w.x, 0.0f, w.lane}, QUARTER * w.dir, true);
    a.dir = w.dir;
    play(a, "Walking_A");
    walkers.push_back(std::move(a));
  }

  for (int i = 0; i < 12; ++i) {
    // Five lanes, 2.3 apart, in rows 2.6 apart, with some scatter. For i = 7 the lane is 0 and the
    // row 1, so z lies within 0.5 of the middle and back is 2.6 to 3.4. Shots 2 and 4 place each
    // actor from z and back, not from this starting position.
    float z = float(i % 5 - 2) * 2.3f + float(rng.randf_range(-0.5, 0.5));
    float back = float(i / 5) * 2.6f + float(rng.randf_range(0.0, 0.8));
    Actor a = make(HORDE[i], {40.0f + back, 0.0f, z}, -QUARTER, false);
    a.z = z;
    a.back = back;
    horde.push_back(std::move(a));
  }
  {
    Actor boss = make("boss", {48.0f, 0.0f, 0.0f}, -QUARTER, false);
    boss.z = 0.0f;
    // The rows above reach at most 2 * 2.6 + 0.8 = 6.0, so 9.4 keeps the boss behind the whole
    // horde.
    boss.back = 9.4f;
    horde.push_back(std::move(boss));
  }

  for (int i = 0; i < 5; ++i) {
    float z = float(i - 2) * 2.4f;
    Actor a = make(HEROES[i], {-12.0f - std::abs(float(i - 2)) * 0.7f, 0.0f, z}, QUARTER, false);
    a.z = z;
    heroes.push_back(std::move(a));
  }

  ui = std::make_shared<CutsceneUi>(this);
  add_child(ui);
  add<CutsceneUi::Catcher>(this);
  update(0.0);
}

void Cutscene::process(double dt) {
  if (done) return;
  update(dt);
  if (t >= LENGTH) skip();
}

void Cutscene::place(glm::vec3 eye, glm::vec3 target) {
  // At a shake of 1 the eye moves up to 0.35 on each axis and the target half as far. The three
  // draws happen even without shake, so the film's generator advances on every frame.
  glm::vec3 off(float(rng.randf_range(-1.0, 1.0)), float(rng.randf_range(-1.0, 1.0)),
                float(rng.randf_range(-1.0, 1.0)));
  off *= shake * 0.35f;
  camera->position = eye + off;
  camera->look_at(target + off * 0.5f);
}

void Cutscene::update(double dt) {
  if (!set_up_) return;
  // Written as a negated test so that NaN is caught as well as a negative step; either would spoil
  // the clock for good.
  if (!(dt >= 0.0)) dt = 0.0;
  t += dt;
  const float fdt = float(dt);
  shake = std::max(0.0f, shake - 1.6f * fdt);
  flash = std::max(0.0f, flash - 1.4f * fdt);
  int s = shot_at(t);
  // One entry runs per update, for the shot the clock is in now. Frames must therefore stay
  // shorter than a shot for each entry to run.
  if (s != shot) {
    shot = s;
    enter(s);
  }
  const double start = SHOTS[size_t(s)].start;
  const float k = float((t - start) / (shot_end(s) - start));
  const float ek = ease(k);
  const float ft = float(t);

  // A negative dusk_at_ means no fade is running. The fade lasts 2.5 seconds from the entry of
  // shot 2, whatever shot is on by then, and blends from the saved colours instead of the current
  // ones, so frames do not add up. The final colours are written before it is switched off.
  if (dusk_at_ >= 0.0 && sun) {
    float d = std::clamp(float((t - dusk_at_) / 2.5), 0.0f, 1.0f);
    sun->color = sun0_.blend(Color::rgb(0xFF9466), d);
    sun->energy = lerp(energy0_, 0.95f, d);
    if (env) {
      env->ambient = amb0_.blend(Color::rgb(0xB79AD8), d);
      env->background = bg0_.blend(Color::rgb(0xB5683F), d);
    }
    if (d >= 1.0f) dusk_at_ = -1.0;
  }

  switch (s) {
    case 0: {
      float a = lerp(-0.55f, -0.2f, ek);
      place({std::sin(a) * 30.0f, lerp(20.0f, 15.0f, ek), std::cos(a) * 30.0f + 14.0f}, {0.0f, 0.0f, 10.0f});
      for (auto& w : walkers) {
        w.node->position.x += w.dir * 1.9f * fdt;
        float x = w.node->position.x;
        // Turns back only while still heading outward. At x = 12.6 with dir 1 the product is
        // positive and dir flips; next frame x may still be past 12.5, but the product is
        // negative, so the walker does not flip again.
        if (std::abs(x) > 12.5f && x * w.dir > 0.0f) w.dir = -w.dir;
        set_yaw(*w.node, turn_toward(yaw_of(*w.node), QUARTER * w.dir, std::min(1.0f, 6.0f * fdt)));
      }
      break;
    }
    case 1: {
      place(glm::mix(glm::vec3(9.0f, 7.0f, 11.0f), glm::vec3(6.0f, 4.6f, 7.5f), ek), {0.0f, 1.2f, 0.0f});
      MapView::set_mine_glow(1.6f + std::sin(7.0f * ft));
      for (auto& g : gems) {
        float age = float(t - g.start);
        g.node->visible = age >= 0.0f;
        if (age < 0.0f) continue;
        // Worked out from the gem's age, not summed frame by frame, so the path is the same at
        // every frame rate. Thrown up at 6, a gem peaks after 0.5 seconds at 1.3 + 1.5 = 2.8.
        glm::vec3 p = g.from + g.vel * age - glm::vec3(0.0f, 6.0f * age * age, 0.0f);
        p.y = std::max(p.y, 0.3f);
        g.node->position = p;
        set_yaw(*g.node, 4.0f * age);
      }
      break;
    }
    case 2: {
      float front = lerp(31.0f, 13.0f, k);
      for (auto& m : horde) m.node->position = {front + m.back, 0.0f, m.z};
      place({front - lerp(11.0f, 8.0f, k), lerp(2.6f, 3.4f, k), lerp(-5.0f, 4.0f, ek)}, {front + 3.0f, 2.2f, 0.0f});
      if (k > 0.62f && !roared) {
        roared = true;
        shake = 1.0f;
        FilmSound::do_play("boss");
      }
      break;
    }
    case 3: {
      float z = lerp(-6.5f, 6.5f, ek);
      place({-6.4f, 2.3f, z}, {-12.6f, 1.7f, 0.75f * z});
      if (k > 0.45f && !spoke) {
        spoke = true;
        FilmSound::do_say("unit_sayyaf");
        if (heroes.size() > 2) play(heroes[2], "Cheer");
      }
      break;
    }
    case 4: {
      // Both sides finish closing at 86% of the shot, just when the clash below fires. The heroes
      // then stand at x = -1.6 and the horde's front at 1.8, with the lanes squeezed to 0.65 of
      // their width.
      float meet = ease(std::min(k / 0.86f, 1.0f));
      for (auto& h : heroes) h.node->position = {lerp(-12.0f, -1.6f, meet), 0.0f, 0.65f * h.z + FIELD_Z};
      for (auto& m : horde) m.node->position = {lerp(15.0f, 1.8f, meet) + m.back, 0.0f, 0.65f * m.z + FIELD_Z};
      place({lerp(-8.0f, -3.0f, meet), lerp(4.4f, 3.2f, meet), 14.3f}, {lerp(-4.0f, 0.0f, meet), 1.5f, FIELD_Z});
      if (k > 0.86f && !clashed) {
        clashed = true;
        flash = 1.0f;
        shake = 1.2f;
        FilmSound::do_play("blast");
        // Pausing keeps every fighter in its pose at the clash; shot 5 moves only the camera
        // around them.
        for (auto* list : {&heroes, &horde})
          for (auto& a : *list)
            if (a.anim) a.anim->paused = true;
      }
      break;
    }
    default: {
      float sec = float(t - SHOTS[5].start);
      place({-3.0f, 3.2f + 0.12f * sec, 14.3f + 0.2f * sec}, {0.0f, 1.5f, FIELD_Z});
      break;
    }
  }
}

void Cutscene::enter(int s) {
  if (s == 0) return;
  entries.push_back(s);
  switch (s) {
    case 1: {
      show(walkers, false);
      for (int i = 0; i < 16; ++i) {
        auto n = std::make_shared<Node3D>("gem");
        Art::cyl(*n, 0.0f, 0.3f, 0.32f, {0.0f, 0.16f, 0.0f}, Art::color("#35E6C4"), 6);
        Art::cyl(*n, 0.3f, 0.0f, 0.42f, {0.0f, -0.21f, 0.0f}, Art::color("#22C3A6"), 6);
        n->visible = false;
        n->position = {0.0f, 1.3f, 1.9f};
        add_child(n);
        float a = float(rng.randf_range(0.0, double(m::TAU_F)));
        float r1 = float(rng.randf_range(1.5, 3.2));
        float r2 = float(rng.randf_range(1.5, 3.2));
        float v = float(rng.randf_range(5.0, 7.5));
        // The last value is a time on the film's own clock, not an age within the shot: the first
        // gem appears at 5.8 seconds and the sixteenth at 8.8.
        gems.push_back({n, {0.0f, 1.3f, 1.9f}, {std::cos(a) * r1, v, std::sin(a) * r2}, 5.2 + 0.6 + 0.2 * i});
      }
      FilmSound::do_play("gem", -4.0f);
      break;
    }
    case 2:
      for (auto& g : gems) g.node->visible = false;
      MapView::set_mine_glow(0.6f);
      FilmSound::do_music("battle");
      // Saved here, before the first dusk step changes them, because the fade blends from these
      // values on every frame.
      if (sun) {
        sun0_ = sun->color;
        energy0_ = sun->energy;
      }
      if (env) {
        amb0_ = env->ambient;
        bg0_ = env->background;
      }
      dusk_at_ = t;
      show(horde, true);
      for (auto& m : horde) play(m, "run", 0.8f);
      break;
    case 3:
      show(horde, false);
      show(heroes, true);
      for (auto& h : heroes) play(h, "idle");
      break;
    case 4:
      show(horde, true);
      for (auto& m : horde) {
        set_yaw(*m.node, -QUARTER);
        play(m, "run", 1.2f);
      }
      for (auto& h : heroes) play(h, "run", 1.3f);
      FilmSound::do_play("whoosh");
      break;
    case 5:
      FilmSound::do_feel("win");
      FilmSound::do_play("win", -3.0f);
      break;
    default:
      break;
  }
}

Rect Cutscene::skip_rect(float w) { return {w - 186.0f, 16.0f, 162.0f, 54.0f}; }

// Presses in the first 0.8 seconds are ignored. The target is 14 larger than the drawn button: on
// a screen 1280 wide the button starts at x = 1094, yet a press at 1085 counts. True tells the
// caller that the press was used.
bool Cutscene::press_at(Vec2 p) {
  if (done || t < 0.8 || !skip_rect(screen.x).grown(14.0f).contains(p)) return false;
  FilmSound::do_feel("tap");
  FilmSound::do_play("tap");
  skip();
  return true;
}

// Repeats are ignored, so an Escape key held down since before the film does not skip it.
bool Cutscene::key(int code, bool repeat) {
  if (done || repeat || code != key::Escape) return false;
  skip();
  return true;
}

void Cutscene::input(const Input& in) {
  for (const InputEvent& e : in.events())
    if (e.kind == InputEvent::Kind::KeyDown) key(e.key, e.repeat);
}

}  // namespace qv
