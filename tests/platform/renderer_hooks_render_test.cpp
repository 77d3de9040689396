// The renderer's camera-facing quads (on meshes and instances), the
// world-space vertex hook and texture arrays, drawn under Mesa into
// build/plat3d_render/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/window.hpp"

namespace qv {
namespace {

// Makes the directory on demand, so a test can save a picture without any setup of its own.
std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "plat3d_render";
  std::filesystem::create_directories(d);
  return d / name;
}

class RendererHooks : public ::testing::Test {
 protected:
  // A failure here skips the test body, so no viewport is made without a GL context.
  void SetUp() override { ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver"; }
};

// Pixels close to a colour, and their mean column.
struct Cover {
  int count = 0;
  // Stays 0 when no pixel matched, so read it together with count.
  double mean_x = 0;
};
Cover cover(const Image& img, int r, int g, int b) {
  Cover c;
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.at(x, y);
      // The tolerance is shared by the three channels: (230, 10, 0) is 35 away from pure red and
      // counts, while the grey backdrop is far outside it.
      if (std::abs(p[0] - r) + std::abs(p[1] - g) + std::abs(p[2] - b) < 40) {
        ++c.count;
        c.mean_x += x;
      }
    }
  // Until here mean_x holds the sum of the columns; the check avoids dividing by zero.
  if (c.count) c.mean_x /= c.count;
  return c;
}

void backdrop(Node3D& world) {
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0x202020);
  env->ambient = Color::white();
  env->ambient_energy = 1.0f;
  world.add<WorldEnvironment>(env, "env");
}

// The orthogonal size of 8 m sets the scale the tests count with: 25 pixels a metre in a 200-pixel
// view, 12.5 in one of 100. The returned pointer does not own the node and is good as long as the
// world keeps it.
Camera3D* camera(Node3D& world, glm::vec3 eye, glm::vec3 at, glm::vec3 up = {0, 1, 0}) {
  auto cam = world.add<Camera3D>("cam");
  cam->projection = Camera3D::Projection::Orthogonal;
  cam->size = 8;
  cam->position = eye;
  cam->look_at(at, up);
  cam->current = true;
  return cam.get();
}

TEST_F(RendererHooks, CameraFacingQuadsOnMeshesAndInstances) {
  // A 2 m quad on the XY plane (facing +z), red and unshaded, seen from
  // straight above and from the side (+x): edge-on unless it turns to the camera.
  struct Case {
    Facing facing;
    bool above;
    bool seen;
  };
  // Upright turns about the vertical axis alone. It therefore faces a camera at the side, but from
  // above it stays edge-on like a quad that does not turn.
  const Case cases[] = {
      {Facing::None, true, false},   {Facing::Screen, true, true},  {Facing::Upright, true, false},
      {Facing::None, false, false},  {Facing::Screen, false, true}, {Facing::Upright, false, true},
  };
  for (bool instanced : {false, true})
    for (const Case& k : cases) {
      SCOPED_TRACE(testing::Message() << "facing " << int(k.facing) << (k.above ? " above" : " side") << (instanced ? " instanced" : ""));
      Viewport3D view(200, 200);
      backdrop(*view.world);
      auto mat = flat_material(Color::rgb(0xFF0000), 0.0f, true);
      if (instanced) {
        auto mm = std::make_shared<MultiMesh>();
        mm->mesh = prim::quad({2, 2});
        // One instance with an identity transform, so the picture must match that of the plain
        // mesh and both branches share the same expected counts.
        mm->resize(1);
        mm->set_transform(0, glm::mat4(1.0f));
        auto node = std::make_shared<MultiMeshInstance>(mm, "quads");
        node->material_override = mat;
        node->facing = k.facing;
        view.world->add_child(node);
      } else {
        auto node = std::make_shared<MeshInstance>(prim::quad({2, 2}), "quad");
        node->material_override = mat;
        node->facing = k.facing;
        view.world->add_child(node);
      }
      // Looking straight down, the default up vector would be parallel to the view and give no
      // orientation, so -z is used as up.
      if (k.above) camera(*view.world, {0, 20, 0}, {0, 0, 0}, {0, 0, -1});
      else camera(*view.world, {20, 0, 0}, {0, 0, 0});
      ASSERT_TRUE(view.render());
      Cover c = cover(view.image(false), 255, 0, 0);
      // A 2 m square is 50 x 50 pixels at 25 px a metre.
      if (k.seen) {
        EXPECT_NEAR(c.count, 2500, 400);
      } else {
        // Not zero, because an edge-on quad may still leave a thin line of pixels.
        EXPECT_LT(c.count, 200);
      }
    }
}

TEST_F(RendererHooks, WorldVertexHookMovesAfterTheNodeTransform) {
  // The hook shifts every vertex 2 m along world x, whatever the node's own
  // scale: 50 pixels at 25 px a metre.
  auto code = std::make_shared<ShaderCode>(ShaderCode{
      "uniform float shift;\nvoid world_vertex(inout vec3 wpos, inout vec3 wnormal) { wpos.x += shift; }\n",
      "void fragment(inout Frag f) { f.albedo = vec3(0.0, 1.0, 0.0); }\n"});
  double base = 0;
  // The pass with shift 0 and scale 1 has to come first: it sets base, against which the other
  // three are measured.
  for (float shift : {0.0f, 2.0f})
    for (float scale : {1.0f, 2.0f}) {
      SCOPED_TRACE(testing::Message() << "shift " << shift << " scale " << scale);
      Viewport3D view(200, 200);
      backdrop(*view.world);
      auto m = std::make_shared<Material>();
      m->shader = code;
      m->unshaded = true;
      m->set_param("shift", shift);
      auto node = std::make_shared<MeshInstance>(prim::quad({1, 1}), "quad");
      node->material_override = m;
      node->scale = glm::vec3(scale);
      // Left of the middle, so that the largest quad stays in view after the shift: at scale 2 it
      // then spans -0.5 to 1.5 m.
      node->position = {-1.5f, 0, 0};
      view.world->add_child(node);
      camera(*view.world, {0, 0, 20}, {0, 0, 0});
      ASSERT_TRUE(view.render());
      if (shift > 0 && scale > 1) {
        ASSERT_TRUE(view.save_png(out("world_vertex_hook.png")));
      }
      Cover c = cover(view.image(false), 0, 255, 0);
      ASSERT_GT(c.count, 100);
      // A 1 m quad is 25 x 25 = 625 pixels, and the area grows with the square of the scale.
      EXPECT_NEAR(c.count, 625 * scale * scale, 120 * scale * scale);
      if (shift == 0 && scale == 1) {
        base = c.mean_x;
      } else {
        // 50 pixels for a shift of 2 m at either scale. If the hook ran before the node's
        // transform, scale 2 would double this to 100.
        EXPECT_NEAR(c.mean_x - base, 25.0 * shift, 2.0);
      }
    }
}

TEST_F(RendererHooks, TextureArrayLayersByIndex) {
  auto solid = [](int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    Image img(w, h, 4);
    for (size_t i = 0; i < img.pixels.size(); i += 4) {
      img.pixels[i] = r;
      img.pixels[i + 1] = g;
      img.pixels[i + 2] = b;
      img.pixels[i + 3] = 255;
    }
    return img;
  };
  // An empty picture is skipped; a layer of another size takes the first one's.
  auto arr = std::make_shared<TextureArray>(
      std::vector<Image>{solid(8, 8, 255, 0, 0), Image(), solid(4, 4, 0, 255, 0), solid(16, 2, 0, 0, 255)});
  // Skipped pictures leave no gap in the numbering: green, third in the list, becomes layer 1 and
  // blue layer 2.
  EXPECT_EQ(arr->layers(), 3);
  EXPECT_EQ(arr->width(), 8);
  EXPECT_EQ(arr->height(), 8);
  auto code = std::make_shared<ShaderCode>(ShaderCode{
      "", "uniform highp sampler2DArray layers;\nuniform int pick;\n"
          "void fragment(inout Frag f) { f.albedo = srgb_to_linear(texture(layers, vec3(v_uv, float(pick))).rgb); }\n"});
  struct Case {
    int pick;
    int r, g, b;
  };
  for (const Case& k : {Case{0, 255, 0, 0}, Case{1, 0, 255, 0}, Case{2, 0, 0, 255}}) {
    SCOPED_TRACE(k.pick);
    Viewport3D view(100, 100);
    backdrop(*view.world);
    auto m = std::make_shared<Material>();
    m->shader = code;
    m->unshaded = true;
    m->set_param("layers", arr);
    m->set_param("pick", k.pick);
    auto node = std::make_shared<MeshInstance>(prim::quad({6, 6}), "quad");
    node->material_override = m;
    view.world->add_child(node);
    camera(*view.world, {0, 0, 20}, {0, 0, 0});
    ASSERT_TRUE(view.render());
    // The 6 m quad covers 75 x 75 = 5625 pixels here, so most of it must show the chosen layer's
    // colour.
    EXPECT_GT(cover(view.image(false), k.r, k.g, k.b).count, 4000);
  }
}

}  // namespace
}  // namespace qv
