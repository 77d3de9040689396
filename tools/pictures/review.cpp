#include "tools/pictures/review.hpp"

#include <cmath>
#include <numbers>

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
  w.add<WorldEnvironment>(env, "env");
  auto sun = w.add<DirectionalLight>("sun");
  sun->color = s.sun;
  sun->energy = s.sun_energy;
  sun->rotation = turn(s.sun_rot);
  sun->shadows = true;
  // The floor: fully rough, no highlight, its top at height 0.
  auto floor = Art::box(w, {s.floor, 0.02f, s.floor}, {0.0f, -0.01f, 0.0f}, s.floor_col);
  auto mat = std::make_shared<Material>(*Art::flat(s.floor_col));
  mat->roughness = 1.0f;
  mat->specular = 0.0f;
  floor->material_override = mat;
  auto cam = w.add<Camera3D>("camera");
  cam->current = true;
  cam_ = cam.get();
  camera(s.fov, s.eye, s.target);
}

Character Stage::add(const std::string& id, glm::vec3 at, float yaw) {
  Character c = Art::character(id);
  if (!c.node) return c;
  c.node->position = at;
  c.node->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  view_->world->add_child(c.node);
  if (c.anim) {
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

float boss_x(int i, int n) { return -3.6f * float(n - 1) + 7.2f * float(i); }

float boss_yaw(const std::vector<std::string>& ids, int i) {
  const int n = int(ids.size());
  if (n >= 2 && i == n - 1 && ids[size_t(i)] == ids[size_t(i - 1)]) return 0.85f * std::numbers::pi_v<float>;
  return 0.35f;
}

const std::vector<std::string>& lineup_units() {
  static const std::vector<std::string> ids = {"sayyaf", "faris",  "rami",  "saqqar",  "bahhar", "tajir",
                                               "hakeem", "kashshaf", "rammah", "tabbal", "haddad", "naffat",
                                               "ghoul",  "brute",  "warlock", "giant",  "boss"};
  return ids;
}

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

}  // namespace qv::pics::review
