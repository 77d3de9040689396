// The arena's run-time programs: the whirlwind funnel and the sand wall on
// the 3D world, the night and sand-storm veil on the canvas. They build on
// desktop GL and GLSL ES, draw what they should, and the veil's clear circle
// sits where its inputs put it. Pictures in build/arena_world/.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/shader.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/platform/test_window.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_programs.hpp"
#include "view/art/art.hpp"

namespace qv {
namespace {

std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "arena_world";
  std::filesystem::create_directories(d);
  return d / name;
}

TexturePtr noise() { return Texture::from_image(MapView::noise_image(), {true, true, true}); }

class ArenaPrograms3 : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
  }
  void TearDown() override { log::set_sink({}); }
  int failures() const {
    int n = 0;
    for (const auto& l : lines) n += l.find("failed") != std::string::npos || l.find("does not compile") != std::string::npos;
    return n;
  }
  std::vector<std::string> lines;
};

ShaderCode code_of(const SurfaceShader& s) { return ShaderCode{s.vertex, s.fragment}; }

TEST_F(ArenaPrograms3, BuildOnDesktopGlAndGlslEs) {
  {
    Renderer r;
    for (const SurfaceShader* s : {&ArenaPrograms::FUNNEL, &ArenaPrograms::SAND_WALL}) {
      std::string err;
      EXPECT_TRUE(r.compile(code_of(*s), &err)) << err;
    }
    std::string err;
    EXPECT_TRUE(r.compile(ShaderCode{ArenaPrograms::BIRD, ""}, &err)) << err;
    ShaderProgram veil;
    EXPECT_TRUE(veil.build(GlCanvas::shaded_vertex_source(), GlCanvas::shaded_fragment_source(*ArenaPrograms::veil())))
        << veil.error();
  }
  Window win;
  WindowConfig cfg = test_window(320, 180);
  cfg.gles = true;
  ASSERT_TRUE(win.open(cfg)) << win.error();
  {
    Renderer es;
    for (const SurfaceShader* s : {&ArenaPrograms::FUNNEL, &ArenaPrograms::SAND_WALL}) {
      std::string err;
      EXPECT_TRUE(es.compile(code_of(*s), &err)) << err;
    }
    std::string err;
    EXPECT_TRUE(es.compile(ShaderCode{ArenaPrograms::BIRD, ""}, &err)) << err;
    ShaderProgram veil;
    EXPECT_TRUE(veil.build(GlCanvas::shaded_vertex_source(), GlCanvas::shaded_fragment_source(*ArenaPrograms::veil())))
        << veil.error();
  }
  win.close();
  EXPECT_EQ(failures(), 0);
}

// Funnels by day and dusk beside a sand wall sweeping toward +z, then the
// veil at night (clear circle on the middle funnel) and in a haboob.
TEST_F(ArenaPrograms3, FunnelsSandWallAndVeil) {
  Viewport3D view(1280, 720);
  Node3D& world = *view.world;
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0xE7C48A);
  env->ambient = Color::rgb(0xD8D0F0);
  env->ambient_energy = 0.7f;
  env->tonemap = ToneMap::Filmic;
  world.add<WorldEnvironment>(env, "env");
  auto sun = world.add<DirectionalLight>("sun");
  sun->energy = 1.3f;
  sun->set_euler(glm::radians(glm::vec3(-45, -30, 0)));
  Art::mesh(world, prim::plane({80, 80}), {0, 0, 0}, Color::rgb(0xD9B97F));
  MapView mv;
  mv.noise_tex = noise();
  const float dims[] = {1.0f, 1.0f, 0.45f};
  for (int i = 0; i < 3; ++i) {
    auto params = ArenaPrograms::funnel_defaults();
    params["dim"] = dims[i];
    auto funnel = std::make_shared<MeshInstance>(ArenaPrograms::funnel_mesh(0.5f, 2.0f, 7.0f), "Funnel");
    funnel->material_override = mv._shader(ArenaPrograms::FUNNEL, params);
    funnel->cast_shadow = false;
    funnel->position = {-6.0f + 6.0f * float(i), 0.0f, 0.0f};
    world.add_child(funnel);
  }
  auto wall = std::make_shared<MeshInstance>(prim::box({26.0f, 5.0f, 8.0f}), "SandWall");
  wall->material_override = mv._shader(ArenaPrograms::SAND_WALL, ArenaPrograms::sand_wall_defaults(1.0f));
  wall->cast_shadow = false;
  wall->position = {0.0f, 2.5f, -10.0f};
  world.add_child(wall);
  auto cam = world.add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 40;
  cam->position = {0.0f, 9.0f, 20.0f};
  cam->look_at({0.0f, 2.0f, -3.0f});
  // The funnels turn with the shared renderer's clock, which earlier tests
  // in this process leave where their battles stopped: draw them at 0.
  Renderer& r = Renderer::shared();
  const double was = r.time;
  r.time = 0.0;
  const bool drawn = view.render(&r);
  r.time = was;
  ASSERT_TRUE(drawn);
  Image scene = view.image(false);
  ASSERT_TRUE(write_png(out("funnels_and_wall.png"), scene));
  EXPECT_EQ(failures(), 0);
  // The funnel shows over the sky (not the background colour) and the dim one is darker.
  auto lum = [&](glm::vec3 p) {
    Vec2 s = cam->project(p);
    const uint8_t* q = scene.at(int(s.x), int(s.y));
    return int(q[0]) + q[1] + q[2];
  };
  EXPECT_LT(lum({6.0f, 4.5f, 0.0f}), lum({0.0f, 4.5f, 0.0f}) - 40);

  TexturePtr shot = Texture::from_image(scene);
  TexturePtr nz = noise();
  Vec2 focus = cam->project({0.0f, 0.8f, 0.0f});
  struct Look {
    const char* file;
    float dust;
  };
  for (const Look& look : {Look{"veil_night.png", 0.0f}, Look{"veil_haboob.png", 1.0f}}) {
    ArenaPrograms::Veil v;
    v.centre = {focus.x / 1280.0f, focus.y / 720.0f};
    v.radius = 0.22f * (look.dust > 0 ? 0.86f : 1.0f);
    v.softness = look.dust > 0 ? 0.1f : 0.16f;
    v.aspect = 1280.0f / 720.0f;
    v.dust = look.dust;
    v.strength = look.dust > 0 ? 0.93f : 0.72f;
    v.tint = look.dust > 0 ? Color(0.8f, 0.63f, 0.4f) : Color(0.03f, 0.04f, 0.1f);
    v.time = 3.0f;
    ArenaPrograms::VeilUniforms u;
    ArenaPrograms::veil_uniforms(v, u);
    Image img = render_canvas(1280, 720, [&](Canvas& c) {
      c.image(shot, {0, 0, 1280, 720});
      c.shaded_rect({0, 0, 1280, 720}, ArenaPrograms::veil(), u, nz);
    }, {Color::black(), false});
    ASSERT_TRUE(write_png(out(look.file), img));
    // Clear at the focus, veiled in the corner.
    const uint8_t* mid = img.at(int(focus.x), int(focus.y));
    const uint8_t* in_scene = scene.at(int(focus.x), int(focus.y));
    const uint8_t* corner = img.at(20, 20);
    if (look.dust == 0.0f) {
      EXPECT_NEAR(mid[0], in_scene[0], 6);
      EXPECT_LT(corner[0] + corner[1] + corner[2], 200);
    } else {
      EXPECT_GT(corner[0], corner[2] + 40);  // sand, not night blue
    }
  }
  EXPECT_EQ(failures(), 0);
}

// The flock as one instanced set of seven in a V, seen from below against
// the sky: each bird's wings beat by its own phase in the material.
TEST_F(ArenaPrograms3, FlockBeatsItsWingsInTheMaterial) {
  auto shoot = [&](float clock) {
    Viewport3D view(640, 360);
    Node3D& world = *view.world;
    auto env = std::make_shared<Environment>();
    env->background = Color::rgb(0x8EC3E6);
    world.add<WorldEnvironment>(env, "env");
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = ArenaPrograms::bird_mesh();
    mm->use_custom = true;
    mm->resize(7);
    for (int i = 0; i < 7; ++i) {
      const int row = (i + 1) / 2;
      const float side = i % 2 == 0 ? 1.0f : -1.0f;
      glm::mat4 xf = glm::translate(glm::mat4(1.0f), {side * 1.5f * float(row), 0.0f, -1.7f * float(row)});
      mm->set_transform(size_t(i), xf);
      mm->set_custom(size_t(i), {0.13f * float(i), 0.85f + 0.05f * float(i), 0.0f, 0.0f});
    }
    mm->custom_bounds = Aabb{{-14, -3, -14}, {14, 3, 14}, true};
    auto flock = std::make_shared<MultiMeshInstance>(mm, "Birds");
    flock->cast_shadow = false;
    flock->position = {0.0f, 8.0f, 0.0f};
    world.add_child(flock);
    auto cam = world.add<Camera3D>("cam");
    cam->current = true;
    cam->fov = 50;
    cam->position = {0.0f, 2.0f, 6.0f};
    cam->look_at({0.0f, 8.0f, -3.0f});
    Renderer& r = Renderer::shared();
    const double was = r.time;
    r.time = clock;
    EXPECT_TRUE(view.render(&r));
    r.time = was;
    return view.image(false);
  };
  Image a = shoot(0.0f), b = shoot(0.17f);
  ASSERT_TRUE(write_png(out("flock.png"), a));
  int dark = 0, moved = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      dark += a.at(x, y)[0] < 120;
      moved += std::abs(int(a.at(x, y)[0]) - int(b.at(x, y)[0])) > 40;
    }
  EXPECT_GT(dark, 400) << "the birds show against the sky";
  EXPECT_GT(moved, 100) << "the wings beat between the two clocks";
  EXPECT_EQ(failures(), 0);
}

}  // namespace
}  // namespace qv
