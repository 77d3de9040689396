// The environment's colour adjustment under Mesa: neutral values draw the very
// same bytes, no saturation draws grey, lower brightness darkens; on the
// direct path (sky from the clear colour) and through the glow composite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/material.hpp"
#include "platform/scene/mesh.hpp"
#include "tests/platform/test_window.hpp"

namespace qv {
namespace {

// Renders one small scene four times per glow setting and compares the pixels read back. stage
// fills the viewport's world and returns the Environment that the world's node also holds, so the
// test changes its fields between shots instead of building the scene again. shot renders and
// reads back the picture, and mean_lum turns it into one number for the lightness checks. The
// first shot is the reference for the later ones, so it must be taken before saturation or
// brightness is set.
class SaturationRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver"; }
};

// A warm sky, a sun, coloured primitives (one glowing) before the camera.
std::shared_ptr<Environment> stage(Node3D& w, bool glow) {
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0xE7B565);
  env->ambient = Color::rgb(0xCBCDE8);
  env->ambient_energy = 0.62f;
  env->glow = glow;
  w.add<WorldEnvironment>(env, "env");
  auto sun = w.add<DirectionalLight>("sun");
  sun->color = Color::rgb(0xFFEBC8);
  sun->set_euler(glm::radians(glm::vec3(-50, -38, 0)));
  auto cam = w.add<Camera3D>("cam");
  cam->position = {0, 4, 9};
  cam->look_at({0, 0.6f, 0});
  cam->current = true;
  struct Piece {
    MeshPtr mesh;
    glm::vec3 at;
    uint32_t rgb;
    float emission;
  };
  // Only the cylinder has emission (1.5), so it is the one piece that gives off light of its own.
  const Piece pieces[] = {{prim::plane({30, 30}), {0, 0, 0}, 0x4FA63E, 0},
                          {prim::box({1.6f, 1.6f, 1.6f}), {-2.6f, 0.8f, 0}, 0xD7442B, 0},
                          {prim::sphere(0.8f), {0, 0.8f, 0}, 0x3F8CFF, 0},
                          {prim::cylinder(0.6f, 0.6f, 1.8f, 12), {2.6f, 0.9f, 0}, 0xFFC531, 1.5f}};
  for (const auto& p : pieces) {
    auto mi = std::make_shared<MeshInstance>(p.mesh);
    mi->material_override = flat_material(Color::rgb(p.rgb), p.emission);
    mi->position = p.at;
    w.add_child(mi);
  }
  return env;
}

// A failed render is recorded but the image is still returned: gtest's ASSERT macros can't be used
// in a function that returns a value.
Image shot(Viewport3D& view) {
  EXPECT_TRUE(view.render());
  return view.image(false);
}

int mean_lum(const Image& img) {
  long sum = 0;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // The weights 3, 6 and 1 add up to 10, so the result stays within 0 to 255: (231, 181, 101)
      // gives 1880 / 10 = 188.
      sum += (p[0] * 3 + p[1] * 6 + p[2]) / 10;
    }
  // The image must not be empty, as the pixel count is the divisor.
  return int(sum / (long(img.width) * img.height));
}

TEST_F(SaturationRender, NeutralKeepsBytesNoneIsGreyDimmerIsDarker) {
  for (bool glow : {false, true}) {
    SCOPED_TRACE(glow ? "composite" : "direct");
    Viewport3D view(320, 180);
    auto env = stage(*view.world, glow);
    const Image plain = shot(view);
    ASSERT_EQ(plain.width, 320);

    env->saturation = 1.0f;
    env->brightness = 1.0f;
    const Image neutral = shot(view);
    // The sizes must match first, because memcmp reads plain's byte count from both buffers.
    ASSERT_EQ(neutral.pixels.size(), plain.pixels.size());
    EXPECT_EQ(std::memcmp(neutral.pixels.data(), plain.pixels.data(), plain.pixels.size()), 0);

    // The plain picture is colourful, so grey is a real change.
    int coloured = 0;
    for (int y = 0; y < plain.height; ++y)
      for (int x = 0; x < plain.width; ++x) {
        const uint8_t* p = plain.at(x, y);
        // Adds one for a pixel whose red and blue lie more than 30 apart; at 320 by 180 more than
        // 19200 of them are required.
        coloured += std::abs(int(p[0]) - int(p[2])) > 30;
      }
    EXPECT_GT(coloured, plain.width * plain.height / 3);

    env->saturation = 0.0f;
    const Image grey = shot(view);
    int off = 0;
    for (int y = 0; y < grey.height; ++y)
      for (int x = 0; x < grey.width; ++x) {
        const uint8_t* p = grey.at(x, y);
        // One step between neighbouring channels is allowed for rounding.
        off += std::max(std::abs(int(p[0]) - int(p[1])), std::abs(int(p[1]) - int(p[2]))) > 1;
      }
    EXPECT_EQ(off, 0) << "every pixel grey, the sky too";
    EXPECT_NEAR(mean_lum(grey), mean_lum(plain), 12) << "grey keeps the picture's lightness";

    // Saturation goes back to 1 so that brightness alone separates this shot from the plain one.
    env->saturation = 1.0f;
    env->brightness = 0.5f;
    const Image dim = shot(view);
    // Half brightness must land strictly between 40 and 60 percent: a plain mean of 150 allows 61
    // to 89.
    EXPECT_LT(mean_lum(dim), mean_lum(plain) * 6 / 10);
    EXPECT_GT(mean_lum(dim), mean_lum(plain) * 4 / 10);
  }
}

}  // namespace
}  // namespace qv
