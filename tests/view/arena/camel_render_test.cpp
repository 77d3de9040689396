// A picture of the caravan camel put together from its five part models at
// the joints the arena screen uses, walking and bowed to drink, in
// build/arena_world/camel_parts.png.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "core/qmath.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

// Builds a camel as a tree of jointed nodes, stands three differently posed camels on a lit plane,
// renders them once, saves the picture and samples one pixel. camel() hangs each shank from a knee
// and each knee from a hip, so turning a hip carries the whole leg. HIPS is read by index: 0 and 1
// are the front pair, and even entries lie at negative x, which the gait arithmetic relies on.
const glm::vec3 HIPS[4] = {{-0.25f, 1.25f, 0.62f}, {0.25f, 1.25f, 0.62f}, {-0.27f, 1.25f, -0.72f}, {0.27f, 1.25f, -0.72f}};
const glm::vec3 NECK{0.0f, 1.62f, 0.92f};

// One camel: gait phase (radians) and neck bow (radians).
std::shared_ptr<Node3D> camel(bool lead, float phase, float bow) {
  auto root = std::make_shared<Node3D>("camel");
  root->add_child(MapView::painted("caravan_camel_body.glb"));
  auto neck = std::make_shared<Node3D>("neck");
  neck->position = NECK;
  // A positive angle about x tips the forward +z direction downward, so a larger bow lowers the
  // head.
  neck->rotation = glm::angleAxis(bow, glm::vec3(1, 0, 0));
  neck->add_child(MapView::painted(lead ? "caravan_camel_neck_lead.glb" : "caravan_camel_neck.glb"));
  root->add_child(neck);
  for (int k = 0; k < 4; ++k) {
    // Legs 0 and 2, both at negative x, share one phase and legs 1 and 3 run half a cycle behind,
    // so the two legs of a side swing together.
    const float p = phase + (k % 2 ? m::PI_F : 0.0f);
    auto hip = std::make_shared<Node3D>("hip");
    hip->position = HIPS[k];
    hip->rotation = glm::angleAxis(std::sin(p) * 0.42f, glm::vec3(1, 0, 0));
    hip->add_child(MapView::painted("caravan_camel_thigh.glb"));
    auto knee = std::make_shared<Node3D>("knee");
    knee->position = {0.0f, -0.6f, 0.0f};
    // The knee bends only while cos(p) is negative, which is when the hip brings the leg forward
    // again. At phase 0.9 legs 0 and 2 stay straight, while leg 1 bends 0.62 * 0.75, about 0.47
    // rad.
    knee->rotation = glm::angleAxis(std::max(0.0f, -std::cos(p)) * (k < 2 ? 0.75f : 0.55f), glm::vec3(1, 0, 0));
    knee->add_child(MapView::painted("caravan_camel_shank.glb"));
    hip->add_child(knee);
    root->add_child(hip);
  }
  return root;
}

TEST(CamelRender, PartsPutTogetherWalkingAndDrinking) {
  ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
  Ui::set_asset_dir(QV_ASSET_DIR);
  Viewport3D view(1280, 720);
  Node3D& world = *view.world;
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0xE7C48A);
  env->ambient = Color::rgb(0xD8D0F0);
  env->ambient_energy = 0.7f;
  env->tonemap = ToneMap::Filmic;
  world.add<WorldEnvironment>(env, "env");
  auto sun = world.add<DirectionalLight>("sun");
  sun->color = Color::rgb(0xFFF1D8);
  sun->energy = 1.3f;
  sun->set_euler(glm::radians(glm::vec3(-45, -30, 0)));
  sun->shadows = true;
  sun->shadow_opacity = 0.6f;
  Art::mesh(world, prim::plane({60, 60}), {0, 0, 0}, Color::rgb(0xD9B97F));
  struct Pose {
    glm::vec3 at;
    float face, phase, bow;
    bool lead;
  };
  const Pose poses[] = {{{-3.2f, 0, 0}, 1.5708f, 0.9f, 0.0f, true},    // side on, mid-stride
                        {{0.0f, 0, 0.5f}, 0.6f, 0.0f, 0.0f, false},     // three quarters, legs at rest
                        {{3.2f, 0, 0}, -0.9f, 2.4f, 0.62f, true}};      // bowed to drink
  for (const Pose& p : poses) {
    auto c = camel(p.lead, p.phase, p.bow);
    c->position = p.at;
    c->rotation = glm::angleAxis(p.face, glm::vec3(0, 1, 0));
    world.add_child(c);
  }
  auto cam = world.add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 30;
  cam->position = {0.0f, 4.2f, 14.0f};
  cam->look_at({0.0f, 1.1f, 0.0f});
  ASSERT_TRUE(view.render());
  Image img = view.image(false);
  auto dir = std::filesystem::path(QV_BINARY_DIR) / "arena_world";
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(write_png(dir / "camel_parts.png", img));
  // The camels stand out of the sand: the middle one's hump is not sky.
  const uint8_t* hump = img.at(640, int(cam->project({0.0f, 1.9f, 0.5f}).y));
  // Column 640 is the middle of the 1280 wide view, as the camera looks along x = 0. The check
  // fails only if red and green both lie within 5 of the background.
  EXPECT_FALSE(std::abs(hump[0] - 0xE7) < 6 && std::abs(hump[1] - 0xC4) < 6);
}

}  // namespace
}  // namespace qv
