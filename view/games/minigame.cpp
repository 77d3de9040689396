// The minigame frame: entering the tree, the frame's steps, scoring, the end
// of a round, the next round and the scene helpers.
#include "view/games/minigame.hpp"

#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/voice.hpp"
#include "view/world/map_view.hpp"

namespace qv {

MiniSeams MiniSeams::live() {
  MiniSeams s;
  s.play = [](std::string_view n, float db, double gap) { Sfx::play(n, db, gap); };
  s.music = [](std::string_view t) { Sfx::music(t); };
  s.say = [](std::string_view l) { Sfx::say(l, 0.2); };
  s.feel = [](std::string_view k) { Settings::feel(k); };
  s.event = [](std::string_view n, const Json& p) { Analytics::log_event(n, p); };
  s.submit = [](int64_t score, int64_t count) { MiniDaily::submit(score, count); };
  s.start = [](std::function<void(bool)> done) { MiniDaily::start(std::move(done)); };
  return s;
}

// Built from live() on first use and handed out by reference, so a function replaced in it is what
// later callers get.
MiniSeams& MiniSeams::now() {
  static MiniSeams s = live();
  return s;
}

MiniGame::MiniGame() : Node3D("minigame") {}
MiniGame::~MiniGame() = default;

// The layer's size counts once the layer exists; before that, as during _setup, the stored size_
// answers.
Vec2 MiniGame::screen() const { return hud ? hud->size : size_; }

void MiniGame::_seed_round() {
  // A daily round's seed depends only on the day and the try number, so the same try gets the same
  // rng sequence.
  if (daily)
    rng.seed(uint64_t(MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no())));
  else
    rng.seed(uint64_t(Rng::unseeded().randi()) << 32 | Rng::unseeded().randi());
}

void MiniGame::entered_tree() {
  // A node can enter the tree more than once; without this flag the scene and the layer would be
  // built again.
  if (set_up_) return;
  set_up_ = true;
  // Effects get a generator of their own: drawing from it leaves the sequence of rng, which a
  // daily seed fixes, undisturbed.
  fx_rng.seed(uint64_t(Rng::unseeded().randi()) << 32 | Rng::unseeded().randi());
  _seed_round();
  best = MiniGames::best(id);
  if (const MiniGames::Round* r = MiniGames::round_of(id)) round_time = r->time;
  _setup();
  // Set after _setup, which may still change round_time.
  t_left = round_time;
  hud = std::make_shared<MiniHud>(this);
  hud->size = size_;
  add_child(hud);
  MiniSeams& s = MiniSeams::now();
  // A seam may be left empty, and calling an empty std::function throws, hence the test before
  // each call.
  if (s.music) s.music(_music());
  if (s.say) s.say(Voice::pick("unit_" + id));
}

void MiniGame::exiting_tree() {}

// Runs one of three phases per frame. The round clock stands still during the countdown, and the
// frame that brings ready_t to zero still goes to _waiting, so play starts on the next one.
void MiniGame::process(double dt) {
  if (ready_t > 0) {
    ready_t -= dt;
    _waiting(dt);
    return;
  }
  if (over) {
    _after(dt);
    return;
  }
  t_left -= dt;
  // The combo lapses before the game's step, so a hit made in this frame sees the result: with
  // combo_gap 2.8, one landing 3 seconds after the last starts again at a factor of 1.
  if (combo > 0) {
    combo_t -= dt;
    if (combo_t <= 0) combo = 0;
  }
  if (autoplaying) autoplay(dt);
  _play(dt);
  if (t_left <= 0) finish();
}

int64_t MiniGame::good(int64_t points, Vec2 at, std::string_view text, bool big, bool quiet) {
  // The combo grows before it multiplies: at combo 1, a 30-point hit raises it to 2 and adds 60,
  // cap permitting. A first hit therefore counts once, not zero times.
  combo = std::min(COMBO_MAX, combo + 1);
  combo_t = combo_gap;
  const int64_t add = points * combo;
  score += add;
  // A quiet hit skips only the pop; its score and combo have already been counted.
  if (!quiet && hud) {
    // A left-to-right mark keeps the sign before the number in an Arabic line.
    const std::string points_text = (T::arabic() ? "\u200E+" : "+") + std::to_string(add);
    std::string s = text.empty() ? points_text : std::string(text) + "  " + points_text;
    const bool large = big || combo >= 3;
    hud->pop(at, s, large, large ? pal::SAFFRON : Color::white());
  }
  return add;
}

void MiniGame::missed(Vec2 at, std::string_view key) {
  combo = 0;
  if (hud) hud->pop(at, T::t(key), false, Color(1.0f, 0.86f, 0.8f, 0.9f));
}

void MiniGame::finish() { _end_round(true); }

bool MiniGame::end_early() {
  // Refusing a finished round keeps its score from being submitted a second time.
  if (over) return false;
  // A round cut short in its countdown ends there too: the try was taken.
  ready_t = 0;
  log::f("MINI", "%s round ended early at %d points (count %d)%s", id, score, count,
         daily ? ", sent as a daily score" : "");
  _end_round(false);
  return true;
}

void MiniGame::_end_round(bool cheer) {
  // Set first, so that running() is already false when _finished is called.
  over = true;
  t_left = 0;
  // Strictly greater: equalling the best is no new best, and neither is a zero score against a
  // best of zero.
  new_best = score > best;
  if (new_best) {
    best = score;
    MiniGames::keep_best(id, best);
  }
  MiniSeams& s = MiniSeams::now();
  if (cheer && s.feel) s.feel("win");
  if (cheer && s.play) s.play(new_best ? "win" : "reward", 0.0f, 0.05);
  // Comes before the submission and the event, so a tally the game completes in _finished is the
  // one they carry.
  _finished();
  if (daily && s.submit) s.submit(score, count);
  if (s.event) s.event("minigame_end", Json{{"game", id}, {"score", score}, {"count", count}});
}

void MiniGame::again() {
  // Seeding precedes _reset so that whatever the game lays out there is drawn from the new round's
  // sequence. The scene, the fighter and best carry over.
  _seed_round();
  t_left = round_time;
  ready_t = READY;
  score = 0;
  combo = 0;
  count = 0;
  new_best = false;
  over = false;
  _reset();
}

// ---- the shell

void MiniGame::input(const Input& in) {
  if (hud) hud->input(in);
}

void MiniGame::set_size(Vec2 content) {
  // Kept as well as passed on, because the size may arrive before entered_tree makes the layer.
  size_ = content;
  if (hud) hud->size = content;
}

// ---- scene helpers

namespace {

Color hexc(std::string_view h) { return Art::color(h); }
constexpr float kLightFit = 0.62f;

}  // namespace

void MiniGame::desert(glm::vec3 sun_angles, bool palms, std::string_view sky_top, std::string_view horizon) {
  const bool compat = Renderer::compatibility();
  env = std::make_shared<Environment>();
  env->sky.on = true;
  env->sky.top = hexc(sky_top);
  env->sky.horizon = hexc(horizon);
  env->sky.curve = 0.13f;
  env->sky.energy = 1.15f;
  env->sky.ground_bottom = hexc("#C98E4E");
  env->sky.ground_horizon = hexc("#FBD49A");
  env->sky.sun_angle_max = 7.0f;
  env->sky.sun_curve = 0.06f;
  env->background = env->sky.horizon;
  env->ambient = hexc("#FFE4C0");
  // This renderer adds ambient and sun without the engine's tone curve the
  // figures were chosen under: they are scaled so the sand keeps its colour.
  env->ambient_energy = 1.0f * kLightFit * (compat ? MapView::COMPAT_AMBIENT : 1.0f);
  env->tonemap = ToneMap::Linear;
  // The compatibility renderer goes without glow whatever the setting says.
  env->glow = Settings::glow() && !compat;
  env->glow_intensity = 0.6f;
  env->glow_threshold = 1.0f;
  add<WorldEnvironment>(env, "WorldEnvironment");

  sun = add<DirectionalLight>("Sun");
  sun->color = hexc("#FFE2B4");
  sun->energy = 1.6f * kLightFit * (compat ? MapView::COMPAT_SUN : 1.0f);
  sun->set_euler(glm::radians(sun_angles));
  sun->shadows = Settings::shadows();
  sun->shadow_distance = 40.0f;

  ground = std::make_shared<MeshInstance>(prim::plane({400.0f, 400.0f}), "ground");
  ground->material_override = Art::flat(hexc("#F0BC74"));
  add_child(ground);

  // The backdrop is the same every day: its own generator of a fixed seed.
  Rng back(41);
  static const char* const kDune[] = {"#F4C47E", "#EBB56C", "#E3A962", "#F8CF8E"};
  for (int i = 0; i < 18; ++i) {
    // Drawn in separate statements because C++ leaves the evaluation order of call arguments open,
    // and the fixed seed is meant to give one fixed backdrop.
    const float r = float(back.randf_range(7, 16));
    const float x = float(back.randf_range(-70, 70));
    const float u = float(back.randf_range(0, 1));
    // The ball's centre is sunk by 0.72 of its radius, leaving a low cap: at radius 10 it sits at
    // -7.2 and the top rises 2.8 above the ground.
    auto dune = Art::ball(*this, r, {x, -0.72f * r, -24.0f - 70.0f * u}, hexc(kDune[i % 4]), {1.9f, 1.0f, 1.0f});
    dune->cast_shadow = false;
    scenery.push_back(dune);
  }
  if (palms) {
    struct Palm {
      glm::vec3 at;
      float scale;
    };
    static const Palm kPalms[] = {{{-14, 0, -20}, 3.4f}, {{-19, 0, -26}, 4.2f}, {{15, 0, -22}, 3.8f},
                                  {{22, 0, -30}, 4.6f}, {{9, 0, -34}, 3.0f}};
    for (const Palm& p : kPalms) {
      // Continues the dunes' sequence, so changing the number of dunes or their draws also turns
      // the palms differently.
      const float turn = float(back.randf_range(0, 360));
      scenery.push_back(prop("tree_palmTall", p.at, p.scale, turn));
    }
  }
}

std::shared_ptr<Node3D> MiniGame::prop(std::string_view name, glm::vec3 pos, float scale, float turn) {
  const std::string path = std::string(Art::NATURE) + std::string(name) + ".glb";
  // The world's own colours for the nature models' named materials.
  const std::string_view nm = name;
  const MapView::Recolor* colors = nullptr;
  if (nm.substr(0, 4) == "tree") colors = &MapView::PALM;
  else if (nm.substr(0, 4) == "rock") colors = &MapView::ROCK_SAND;
  else if (nm.substr(0, 5) == "grass" || nm.substr(0, 5) == "plant") colors = &MapView::GREEN;
  // A missing model gives one "MODEL" line and an empty node; the game plays on.
  std::shared_ptr<Node3D> n = colors ? Art::prop(path, *colors) : Art::prop(path);
  n->position = pos;
  n->scale = glm::vec3(scale);
  n->rotation = glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0));
  add_child(n);
  return n;
}

void MiniGame::put_fighter(glm::vec3 pos, glm::vec3 facing, float scale, const std::string& anim) {
  const Json worn = Profile::worn_now();
  const std::string skin = worn.is_object() ? json_str(worn, id) : "";
  fighter = Art::character(id, skin);
  if (!fighter.node) {
    log::line("MODEL", "no character for " + id + ": an empty node stands in");
    fighter.node = std::make_shared<Node3D>(id);
  }
  fighter.node->position = pos;
  // The facing argument is a point to look at, not a direction, and its height is ignored. The
  // angle turns local +z towards it: from the origin, (5, 0, 0) gives 90 degrees and (0, 0, -10)
  // gives 180.
  fighter.node->rotation = glm::angleAxis(std::atan2(facing.x - pos.x, facing.z - pos.z), glm::vec3(0, 1, 0));
  // Multiplied rather than assigned, to keep the scale the character was loaded with.
  fighter.node->scale *= scale;
  add_child(fighter.node);
  play_anim(anim);
}

void MiniGame::play_anim(const std::string& name, float blend) {
  if (!fighter.anim || !fighter.anim->has(name)) return;
  fighter.anim->play(name, blend);
}

// Plays a clip from its start, even if it is already running, then returns to another: the one
// named in back, else the look's "idle" entry, else "Idle".
void MiniGame::act(const std::string& name, const std::string& back) {
  if (!fighter.anim || !fighter.anim->has(name)) return;
  std::string then = back;
  if (then.empty()) {
    then = fighter.look ? json_str(*fighter.look, "idle") : "";
    if (then.empty()) then = "Idle";
  }
  fighter.anim->play_from_start(name, 0.08f);
  // Drops follow-ups left by an earlier act, which would otherwise play before this one's return
  // clip.
  fighter.anim->clear_queue();
  fighter.anim->queue(then);
}

void MiniGame::put_camera(glm::vec3 pos, glm::vec3 look, float fov) {
  cam = std::make_shared<Camera3D>("camera");
  cam->fov = fov;
  cam->position = pos;
  add_child(cam);
  cam->look_at(look);
  cam->current = true;
}

Vec2 MiniGame::to_screen(glm::vec3 world, bool* behind) const {
  if (!cam) return {};
  Camera3D& c = *cam;
  // The camera projects for its own viewport size, so the layer's is lent to it for this call and
  // then put back; otherwise the result would be in the picture's pixels.
  const glm::vec2 keep = c.viewport_size;
  const Vec2 s = screen();
  c.viewport_size = {s.x, s.y};
  const Vec2 p = c.project(world, behind);
  c.viewport_size = keep;
  return p;
}

Ray MiniGame::screen_ray(Vec2 at) const {
  if (!cam) return {};
  Camera3D& c = *cam;
  const glm::vec2 keep = c.viewport_size;
  const Vec2 s = screen();
  c.viewport_size = {s.x, s.y};
  const Ray r = c.ray(at);
  c.viewport_size = keep;
  return r;
}

glm::vec3 MiniGame::screen_to_plane(Vec2 at, float plane_z) const {
  if (!cam) return {at.x, at.y, plane_z};
  const Ray r = screen_ray(at);
  // A ray nearly parallel to the plane would divide by almost zero, so the camera's own x and y
  // are used on the plane instead.
  if (std::fabs(r.dir.z) < 0.0001f) return {r.origin.x, r.origin.y, plane_z};
  // Steps along the ray until z matches: from z 8 with dir.z -0.5, a plane at -12 gives k = 40. A
  // plane behind the camera gives a negative k and a point behind it.
  const float k = (plane_z - r.origin.z) / r.dir.z;
  return r.origin + r.dir * k;
}

}  // namespace qv
