/*
 * Sets up a lit stage for characters and works out where they stand and how the camera frames
 * them. Stage owns the view and remembers the animation of each character added, so that shoot can
 * move them all on together before each render. The rest are functions without side effects: they
 * turn command words into looks, row positions, turns and camera shots. skin_fit and
 * lineup_close_shot then adapt a starting shot to the boxes they are given.
 */
#include "tools/pictures/review.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "tools/pictures/studio.hpp"

namespace qv::pics::review {

Stage::Stage(const StageSpec& s) : view_(std::make_shared<Viewport3D>(s.width, s.height, "review")) {
  view_->settings.msaa = 4;
  view_->settings.shadows = true;
  view_->settings.glow = false;
  view_->update = Viewport3D::Update::Disabled;
  Node3D& w = *view_->world;
  auto env = std::make_shared<Environment>();
  env->background = s.background;
  env->ambient = s.ambient;
  env->ambient_energy = s.ambient_energy;
  env->tonemap = s.tonemap;
  if (s.glow_intensity > 0) {
    view_->settings.glow = true;
    env->glow = true;
    env->glow_intensity = s.glow_intensity;
    env->glow_bloom = s.glow_bloom;
    env->glow_threshold = s.glow_threshold;
  }
  w.add<WorldEnvironment>(env, "env");
  if (s.back) {
    auto back = w.add<DirectionalLight>("back");
    back->color = *s.back;
    back->energy = s.back_energy;
    back->rotation = turn(s.back_rot);
    back->shadows = false;
  }
  auto sun = w.add<DirectionalLight>("sun");
  sun->color = s.sun;
  sun->energy = s.sun_energy;
  sun->rotation = turn(s.sun_rot);
  sun->shadows = true;
  // The floor: fully rough, no highlight, its top at height 0.
  auto floor = Art::box(w, {s.floor, 0.02f, s.floor}, {0.0f, -0.01f, 0.0f}, s.floor_col);
  // Works on a copy, so making the floor rough does not change the material that Art::flat handed
  // out.
  auto mat = std::make_shared<Material>(*Art::flat(s.floor_col));
  mat->roughness = 1.0f;
  mat->specular = 0.0f;
  floor->material_override = mat;
  auto cam = w.add<Camera3D>("camera");
  cam->current = true;
  // Must be set before camera() is called, which writes through it. It is a plain pointer to a
  // node held by the view's world, so that node must stay there as long as the stage is used.
  cam_ = cam.get();
  camera(s.fov, s.eye, s.target);
}

// When the character has no node it is returned as it is and nothing joins the stage, so callers
// should test node.
Character Stage::add(const std::string& id, glm::vec3 at, float yaw, const std::string& skin) {
  Character c = Art::character(id, skin);
  if (!c.node) return c;
  c.node->position = at;
  c.node->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  view_->world->add_child(c.node);
  if (c.anim) {
    // A look may name its own idle clip; a missing or non-text entry falls back to "Idle".
    const std::string idle = c.look && c.look->contains("idle") && (*c.look)["idle"].is_string()
                                 ? (*c.look)["idle"].get<std::string>()
                                 : "Idle";
    if (c.anim->play_from_start(idle)) c.anim->seek(0.3f);
    anims_.push_back(c.anim);
  }
  return c;
}

void Stage::camera(float fov, glm::vec3 eye, glm::vec3 target) {
  cam_->fov = fov;
  cam_->position = eye;
  cam_->look_at(target);
}

void Stage::resize(int width, int height) { view_->set_size(width, height); }

// Time runs on from where the last call stopped. shoot(10) makes 11 steps of 1/60 s, so a
// character just added at 0.3 s is pictured at about 0.48 s, and a second call starts from there.
Image Stage::shoot(int frames) {
  for (int f = 0; f <= frames; ++f) {
    for (const auto& a : anims_) a->advance(1.0f / 60.0f);
    if (!view_->render()) return {};
  }
  return view_->image(false);
}

std::vector<std::string> boss_units(const std::vector<std::string>& args) {
  if (!args.empty()) return args;
  return {"boss", "boss_fire", "boss_fire"};
}

// Three units stand at -3.6 * 2 = -7.2, then 0 and 7.2.
float boss_x(int i, int n) { return -3.6f * float(n - 1) + 7.2f * float(i); }

float boss_yaw(const std::vector<std::string>& ids, int i) {
  const int n = int(ids.size());
  // Asking for at least two units first keeps i - 1 inside the list. With the default units the
  // third repeats the second and is turned round.
  if (n >= 2 && i == n - 1 && ids[size_t(i)] == ids[size_t(i - 1)]) return 0.85f * m::PI_F;
  return 0.35f;
}

// For review and match the flag's presence is enough and its value is not read. Unknown flags and
// further positional words are ignored, and a repeated "one" keeps the last value.
SkinRun skin_run(const std::vector<std::string>& positional,
                 const std::vector<std::pair<std::string, std::string>>& flags) {
  SkinRun r;
  if (!positional.empty()) r.fighter = positional.front();
  for (const auto& [k, v] : flags) {
    if (k == "review") r.review = true;
    if (k == "match") r.match = true;
    if (k == "one") r.one = v;
  }
  return r;
}

// A single skin is listed three times to match the three yaws skin_shots gives it. Otherwise four
// skins make five looks with the default in front, or four in review.
std::vector<std::string> skin_looks(const SkinRun& r, const std::vector<std::string>& skins) {
  if (!r.one.empty()) return {r.one, r.one, r.one};
  std::vector<std::string> out;
  if (!r.review) out.emplace_back();
  out.insert(out.end(), skins.begin(), skins.end());
  return out;
}

float skin_gap(const SkinRun& r) { return r.review ? 3.5f : 3.3f; }

// Centres the row on 0: four looks 3.3 apart stand at -4.95, -1.65, 1.65 and 4.95.
float row_x(int i, int n, float gap) { return (float(i) - float(n - 1) / 2.0f) * gap; }

// The looks count sets the number of yaws only when no single skin is asked for. Match is applied
// after review, so its camera holds when both are set. A front view in review for sayyaf is saved
// as "skins_sayyaf_front_r.png".
std::vector<SkinShot> skin_shots(const SkinRun& r, int looks) {
  const std::string suffix = r.review ? "_r" : r.match ? "_m" : "";
  std::vector<SkinShot> out;
  if (!r.one.empty())
    out.push_back({r.one, {0.35f, -1.35f, m::PI_F + 0.4f}, 26.0f, {0, 2.6f, 9.6f}, {0, 1.5f, 0}, ""});
  else {
    out.push_back({"front", std::vector<float>(size_t(looks), 0.4f), 26.0f, {0, 3.4f, 16.2f}, {0, 1.35f, 0}, ""});
    out.push_back({"back", std::vector<float>(size_t(looks), m::PI_F + 0.5f), 26.0f, {0, 3.4f, 16.2f}, {0, 1.35f, 0}, ""});
  }
  for (SkinShot& s : out) {
    if (r.review) {
      s.eye = {0, 2.9f, 12.2f};
      s.target = {0, 1.7f, 0};
    }
    if (r.match) {
      s.fov = 40.0f;
      s.eye = {0, 21, 15};
      s.target = {0, 0.8f, 0};
    }
    s.file = "skins_" + r.fighter + "_" + s.view + suffix + ".png";
  }
  return out;
}

namespace {
// A disc's box: 1.25 m round, 0.12 m high.
Aabb disc_box(glm::vec3 at) {
  Aabb b;
  b.add(at + glm::vec3(-1.25f, 0.0f, -1.25f));
  b.add(at + glm::vec3(1.25f, 0.12f, 1.25f));
  return b;
}
}  // namespace

Shot skin_fit(const SkinShot& shot, const std::vector<Aabb>& figures, const std::vector<glm::vec3>& discs, bool labels) {
  Shot s;
  s.fov = shot.fov;
  s.eye = shot.eye;
  s.target = shot.target;
  s.width = SKIN_W;
  s.height = SKIN_H;
  std::vector<Aabb> boxes = figures;
  for (glm::vec3 d : discs) boxes.push_back(disc_box(d));
  // Fitted on the figures and discs, then pulled back step by step while a
  // label's plate would leave the picture.
  s = fit(s, boxes, 0.04f);
  if (!labels) return s;
  // Taken once from the fitted shot, so each step is 3% of the fitted distance and does not
  // compound. The distance grows to at most 2.8 times the fitted one; after 60 steps the shot is
  // returned as it stands.
  const glm::vec3 dir = s.eye - s.target;
  for (int k = 0; k < 60; ++k) {
    bool all = true;
    // The plates have a fixed size in pixels, so their boxes must be worked out again for each new
    // eye position.
    for (glm::vec3 d : discs) all = all && inside(s, skin_label_box(s, d), 8.0f);
    if (all) break;
    s.eye = s.target + dir * (1.0f + 0.03f * float(k + 1));
  }
  return s;
}

// Projects the single point of the disc's edge towards +z and hangs the plate 10 pixels below it.
// A point at (960, 700) gives a plate from 810 to 1110 across and 710 to 794 down.
PixelBox skin_label_box(const Shot& shot, glm::vec3 at) {
  Aabb front;
  front.add(at + glm::vec3(0.0f, 0.0f, 1.25f));
  const PixelBox p = screen_box(shot, front);
  const float cx = 0.5f * (p.x0 + p.x1);
  return {cx - SKIN_LABEL_W / 2, p.y1 + 10.0f, cx + SKIN_LABEL_W / 2, p.y1 + 10.0f + SKIN_LABEL_H};
}

bool skin_labels(const SkinRun& r) { return r.one.empty() && !r.match; }

// Values out of range are clamped, so -1 gives the first colour and 7 the last. The order must
// match the words in rarity_word.
Color rarity_col(int rarity) {
  constexpr Color cols[] = {Color::rgb(0x8E8E9A), Color::rgb(0x3F8CFF), Color::rgb(0xB45CFF), Color::rgb(0xFFC531)};
  return cols[std::clamp(rarity, 0, 3)];
}

std::string_view rarity_word(int rarity) {
  constexpr std::string_view words[] = {"Default", "RARE", "SUPER RARE", "LEGENDARY"};
  return words[std::clamp(rarity, 0, 3)];
}

// The order matters: LINEUP_CLOSE_FIRST and LINEUP_CLOSE_COUNT pick kashshaf to naffat by index,
// so a unit put in before them shifts the close shot. The list is built once, and the reference
// stays valid between calls.
const std::vector<std::string>& lineup_units() {
  static const std::vector<std::string> ids = {"sayyaf", "faris",  "rami",  "saqqar",  "bahhar", "tajir",
                                               "hakeem", "kashshaf", "rammah", "tabbal", "haddad", "naffat",
                                               "ghoul",  "brute",  "warlock", "giant",  "boss"};
  return ids;
}

// Larger units get more room on both sides. Two units of scale 1 stand at -15.85 and -13.45, which
// is 0.75 + 0.9 + 0.75 = 2.4 apart.
std::vector<float> lineup_x(const std::vector<float>& scales) {
  std::vector<float> out;
  double cursor = -17.5;
  for (float s : scales) {
    cursor += 0.9 + 0.75 * s;
    out.push_back(float(cursor));
    cursor += 0.75 * s;
  }
  return out;
}

// Eye and target share the same x, so the camera looks along z without turning sideways. The
// picture size is set before the call to fit, which receives it as part of the shot.
Shot lineup_close_shot(const std::vector<Aabb>& heroes) {
  Shot s;
  s.fov = 24.0f;
  s.width = LINEUP_CLOSE_W;
  s.height = LINEUP_CLOSE_H;
  s.eye = {5.2f, 4.2f, 12.0f};
  s.target = {5.2f, 1.5f, 0.0f};
  return fit(s, heroes, 0.06f);
}

}  // namespace qv::pics::review
