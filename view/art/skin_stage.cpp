/*
 * Builds a small lit world once and then swaps one character at a time into it. show_skin replaces
 * the body, starts its idle clip, collects the pieces to spin and switches rendering on; tick then
 * moves yaw, those pieces and the clip forward each frame. turn and tick share yaw and the idle
 * timer, so a drag holds back the self-turning. rest only stops the rendering and leaves the body
 * in place for the next show_skin.
 */
#include "view/art/skin_stage.hpp"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "view/art/skin_data.hpp"

namespace qv {

SkinStage::SkinStage() : view(std::make_shared<Viewport3D>(WIDTH, HEIGHT, "skin_stage")) {
  view->settings.msaa = 4;
  view->update = Viewport3D::Update::Disabled;
  Node3D& w = *view->world;
  auto env = std::make_shared<Environment>();
  env->background = Art::color("#241A3C");
  env->ambient = Art::color("#C9C2E8");
  env->ambient_energy = 0.8f;
  env->glow = true;
  env->glow_intensity = 0.5f;
  env->glow_bloom = 0.03f;
  env->tonemap = ToneMap::Filmic;
  w.add<WorldEnvironment>(env, "env");
  auto sun = w.add<DirectionalLight>("sun");
  sun->color = Art::color("#FFF1D8");
  sun->energy = 1.25f;
  sun->set_euler(glm::radians(glm::vec3(-38, -30, 0)));
  sun->shadows = true;
  auto rim = w.add<DirectionalLight>("rim");
  rim->color = Art::color("#8FA8FF");
  rim->energy = 0.7f;
  rim->set_euler(glm::radians(glm::vec3(-18, 150, 0)));
  rim->shadows = false;
  Art::mesh(w, prim::plane({40, 40}), {0, 0, 0}, Art::color("#2E2250"));
  disc_ = Art::cyl(w, 1.55f, 1.7f, 0.14f, {0, 0.07f, 0}, Art::color(RARITY[0]));
  disc_->name = "disc";
  auto cam = w.add<Camera3D>("camera");
  cam->fov = 26;
  cam->position = {0, 2.5f, 9.4f};
  cam->look_at({0, 1.62f, 0});
  cam->current = true;
}

void SkinStage::show_skin(std::string_view fighter, std::string_view skin, bool hidden) {
  std::string key = std::string(fighter) + "/" + std::string(skin) + (hidden ? "?" : "");
  // Asking for the same skin again only resumes rendering, so yaw and the running clip carry on.
  // The "?" suffix keeps the hidden and the open version of a skin apart.
  if (key == who_ && body_) {
    view->update = Viewport3D::Update::Always;
    return;
  }
  if (body_) body_->free();
  body_.reset();
  spin_.clear();
  who_ = key;
  char_ = Art::character(fighter, skin);
  body_ = char_.node;
  view->world->add_child(body_);
  if (hidden) {
    MaterialPtr dark = Art::flat(Art::color(SILHOUETTE), 0, true);
    body_->walk([&](Node& n) {
      if (n.kind() == NodeKind::Mesh || n.kind() == NodeKind::MultiMesh) static_cast<GeometryNode&>(n).material_override = dark;
      return true;
    });
  }
  if (char_.anim) {
    std::string idle_name = char_.look && char_.look->contains("idle") && (*char_.look)["idle"].is_string()
                                ? (*char_.look)["idle"].get<std::string>()
                                : "Idle";
    if (char_.anim->has(idle_name)) char_.anim->play(idle_name);
  }
  if (char_.look && char_.look->contains("spin") && (*char_.look)["spin"].is_array())
    for (const Json& n : (*char_.look)["spin"]) {
      if (!n.is_string()) continue;
      if (auto* p = body_->find(n.get<std::string>()); p && p->spatial())
        spin_.push_back(std::static_pointer_cast<Node3D>(p->shared_from_this()));
    }
  // A fighter's own look has no record and gives rarity 0, the first colour; the clamp keeps the
  // index inside the four entries.
  std::string_view disc_col = hidden ? LOCKED_DISC : RARITY[size_t(std::clamp(SkinData::rarity(fighter, skin), 0, 3))];
  disc_->material_override = Art::flat(Art::color(disc_col), 0.55f);
  yaw = START_YAW;
  idle = 0;
  body_->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  view->update = Viewport3D::Update::Always;
}

void SkinStage::turn(float dx) {
  yaw += dx * DRAG_TURN;
  idle = 0;
  if (body_) body_->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
}

void SkinStage::tick(float dt) {
  if (!body_) return;
  idle += dt;
  // After a drag the body stands for 2.5 s, then a full turn at 0.55 rad/s takes about 11.4 s.
  if (idle > IDLE_AFTER) yaw += SELF_TURN * dt;
  body_->rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  // The step is multiplied on the right, so a tilted piece spins about its own Y axis.
  for (auto& p : spin_) p->rotation = p->rotation * glm::angleAxis(SPIN_TURN * dt, glm::vec3(0, 1, 0));
  // The view's world is not part of the scene tree: the idle is moved here.
  if (char_.anim) char_.anim->advance(dt);
}

void SkinStage::rest() { view->update = Viewport3D::Update::Disabled; }

}  // namespace qv
