// The environment's procedural sky under Mesa, on the direct path and through
// the glow composite: off, a world clears to its background exactly as before
// (the sky's settings changed or not); on, the top of the view takes the top
// colour, the horizon the horizon colour, the view below the horizon the
// ground colours, and the sun shows as a bright disc where it stands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "tests/platform/test_window.hpp"

namespace qv {
namespace {

class SkyRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver"; }
};

int dist(const uint8_t* p, Color c) {
  return std::abs(int(p[0]) - int(c.r * 255)) + std::abs(int(p[1]) - int(c.g * 255)) +
         std::abs(int(p[2]) - int(c.b * 255));
}

TEST_F(SkyRender, OffClearsAsBeforeOnPaintsTheSkyTheGroundAndTheSun) {
  for (bool glow : {false, true}) {
    SCOPED_TRACE(glow ? "composite" : "direct");
    Viewport3D view(160, 160);
    view.settings.msaa = 0;
    auto env = std::make_shared<Environment>();
    env->background = Color::rgb(0x808080);
    env->glow = glow;
    view.world->add<WorldEnvironment>(env, "env");
    auto sun = view.world->add<DirectionalLight>("sun");
    // The sun 20 degrees up, straight ahead of the camera (which looks down -z).
    sun->set_euler(glm::radians(glm::vec3(-20, 180, 0)));
    auto cam = view.world->add<Camera3D>("cam");
    cam->fov = 120;
    cam->current = true;

    ASSERT_TRUE(view.render());
    const Image plain = view.image(false);
    env->sky.top = Color::rgb(0x102080);  // settings alone change nothing while off
    ASSERT_TRUE(view.render());
    const Image still = view.image(false);
    ASSERT_EQ(still.pixels.size(), plain.pixels.size());
    EXPECT_EQ(std::memcmp(still.pixels.data(), plain.pixels.data(), plain.pixels.size()), 0);
    EXPECT_LT(dist(plain.at(80, 5), Color::rgb(0x808080)), 6);

    env->sky.on = true;
    env->sky.top = Color::rgb(0x2050C0);
    env->sky.horizon = Color::rgb(0xFFD9A3);
    env->sky.energy = 1.0f;
    env->sky.ground_bottom = Color::rgb(0x604020);
    env->sky.ground_horizon = Color::rgb(0xC0A060);
    env->sky.sun_size = 4.0f;  // a disc of a few pixels in this small view
    env->sky.sun_angle_max = 9.0f;
    ASSERT_TRUE(view.render());
    const Image sky = view.image(false);
    // Image rows run top down; the view spans 60 degrees above and below the horizon.
    const uint8_t* top = sky.at(10, 2);
    const uint8_t* low = sky.at(10, 150);
    EXPECT_GT(int(top[2]), int(top[0]) + 40) << "blue at the top";
    EXPECT_LT(dist(sky.at(10, 78), Color::rgb(0xFFD9A3)), 60) << "the horizon colour at the horizon";
    EXPECT_GT(int(low[0]), int(low[2]) + 30) << "earth below";
    // The sun's disc, 20 degrees up at the middle, outshines the sky beside it.
    const int sun_row = 80 - int(80 * std::tan(glm::radians(20.0f)) / std::tan(glm::radians(60.0f)));
    const uint8_t* disc = sky.at(80, sun_row);
    const uint8_t* beside = sky.at(80, sun_row - 30);
    EXPECT_GT(disc[0] + disc[1] + disc[2], 720) << "white, the sun's colour";
    EXPECT_LT(beside[0] + beside[1] + beside[2], 600) << "sky again above it";
  }
}

}  // namespace
}  // namespace qv
