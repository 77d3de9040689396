// 3D render tests under Mesa (llvmpipe): lit primitives with shadows, an
// instanced field with a custom shader, the generated skinned character
// animating, an off-screen view, the GLSL ES path and the lowest quality.
// Each writes a PNG into the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <glm/gtc/matrix_transform.hpp>

#include "core/log.hpp"
#include "platform/anim/animation.hpp"
#include "platform/gfx/shader.hpp"
#include "platform/gfx3d/model.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/test_character.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/platform/test_window.hpp"

namespace qv {
namespace {

std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "plat3d_render";
  std::filesystem::create_directories(d);
  return d / name;
}

struct Px {
  int r, g, b;
  int lum() const { return (r * 3 + g * 6 + b) / 10; }
};
Px px(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2]};
}

class Plat3dRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "no GL context: render tests need Mesa and SDL's offscreen driver; "
                                        "SDL_VIDEODRIVER="
                                     << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "");
  }
};

std::shared_ptr<MeshInstance> add_mesh(Node& parent, MeshPtr m, glm::vec3 pos, Color c, float emission = 0) {
  auto mi = std::make_shared<MeshInstance>(std::move(m));
  mi->material_override = flat_material(c, emission);
  mi->position = pos;
  parent.add_child(mi);
  return mi;
}

// Sky, ambient, a sun with shadows, a camera: the common stage.
void stage(Node3D& world, glm::vec3 eye, glm::vec3 at, int splits = 2) {
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0xE7B565);
  env->ambient = Color::rgb(0xCBCDE8);
  env->ambient_energy = 0.62f;
  world.add<WorldEnvironment>(env, "env");
  auto sun = world.add<DirectionalLight>("sun");
  sun->color = Color::rgb(0xFFEBC8);
  sun->energy = 1.25f;
  sun->set_euler(glm::radians(glm::vec3(-50, -38, 0)));
  sun->shadows = true;
  sun->shadow_splits = splits;
  sun->shadow_distance = 75;
  sun->shadow_opacity = 0.7f;
  auto cam = world.add<Camera3D>("cam");
  cam->position = eye;
  cam->look_at(at);
  cam->current = true;
  cam->fov = 50;
}

TEST_F(Plat3dRender, LitPrimitivesWithShadows) {
  Viewport3D view(1280, 720);
  Node3D& w = *view.world;
  stage(w, {0, 7, 13}, {0, 0.5f, 0});
  add_mesh(w, prim::plane({40, 40}), {0, 0, 0}, Color::rgb(0xD9B97F));
  add_mesh(w, prim::box({1.6f, 1.6f, 1.6f}), {-4.5f, 0.8f, 0}, Color::rgb(0xC9895A));
  auto pr = add_mesh(w, prim::prism({1.8f, 1.4f, 1.6f}), {-1.8f, 0.7f, 0}, Color::rgb(0xD79C6B));
  pr->rotate_y(0.5f);
  add_mesh(w, prim::cylinder(0.7f, 0.7f, 2.0f, 12), {0.6f, 1.0f, 0}, Color::rgb(0x9AA0BE));
  add_mesh(w, prim::cylinder(0, 0.8f, 1.8f, 10), {2.8f, 0.9f, 0}, Color::rgb(0x4FA63E));
  add_mesh(w, prim::sphere(0.8f), {5.0f, 0.8f, 0}, Color::rgb(0x3F8CFF));
  auto ring = add_mesh(w, prim::torus(0.6f, 1.0f), {0, 0.2f, 3.2f}, Color::rgb(0xFFC531), 0.6f);
  ring->scale = {1, 1.6f, 1};
  auto lamp = w.add<PointLight>("lamp");
  lamp->position = {-1.8f, 2.2f, 2.0f};
  lamp->color = Color::rgb(0xFF8A2A);
  lamp->energy = 3;
  lamp->range = 4;
  ASSERT_TRUE(view.render());
  Image img = view.image(false);
  ASSERT_EQ(img.width, 1280);
  ASSERT_TRUE(write_png(out("plat3d_primitives.png"), img));
  // The sky at the top, the lit ground below.
  EXPECT_GT(px(img, 640, 10).r, 200);
  // Each primitive's shadow falls to its right and back (sun from the left
  // front): the ground there is darker than open ground in front.
  Camera3D* cam = w.find_as<Camera3D>("cam");
  auto ground_lum = [&](glm::vec3 p) {
    Vec2 s = cam->project(p);
    return px(img, int(s.x), int(s.y)).lum();
  };
  int open = ground_lum({-4.5f, 0, 4.5f});
  DirectionalLight* sun = w.find_as<DirectionalLight>("sun");
  glm::vec3 d = sun->direction();
  glm::vec3 shade = glm::vec3(-4.5f, 1.2f, 0) + d * (1.2f / -d.y);
  EXPECT_LT(ground_lum(shade), open - 25) << "box shadow on the ground";
  // Faceted: the box's top and front differ in brightness.
  Vec2 top = cam->project({-4.5f, 1.6f, 0}), front = cam->project({-4.5f, 0.8f, 0.8f});
  EXPECT_GT(std::abs(px(img, int(top.x), int(top.y) + 4).lum() - px(img, int(front.x), int(front.y)).lum()), 10);
  const RenderStats& st = Renderer::shared().stats();
  EXPECT_GT(st.shadow_draws, 0);
  EXPECT_EQ(st.draws, 7);  // ground and six primitives
}

// The probes' shadow set-up: the shadow pass counts what it drew, a 16-bit
// hard-edged map still shades the ground under a box, and a timed frame
// reports the GPU time of an earlier one.
TEST_F(Plat3dRender, ShadowPassCountsAndHardSixteenBitShadows) {
  Viewport3D view(640, 360);
  view.update = Viewport3D::Update::Disabled;
  Node3D& w = *view.world;
  stage(w, {0, 7, 13}, {0, 0.5f, 0}, 1);
  add_mesh(w, prim::plane({40, 40}), {0, 0, 0}, Color::rgb(0xD9B97F));
  auto box = prim::box({1.6f, 1.6f, 1.6f});
  add_mesh(w, box, {-2.0f, 0.8f, 0}, Color::rgb(0xC9895A));
  Camera3D* cam = w.find_as<Camera3D>("cam");
  DirectionalLight* sun = w.find_as<DirectionalLight>("sun");
  const glm::vec3 d = sun->direction();
  const glm::vec3 shade = glm::vec3(-2.0f, 1.2f, 0) + d * (1.2f / -d.y);
  auto lum_at = [&](const Image& img, glm::vec3 p) {
    Vec2 s = cam->project(p);
    return px(img, int(s.x), int(s.y)).lum();
  };
  for (bool hard : {false, true}) {
    view.settings.shadow_depth16 = hard;
    view.settings.shadow_hard = hard;
    view.settings.gpu_timing = true;
    for (int f = 0; f < 3; ++f) ASSERT_TRUE(view.render());
    const RenderStats& st = Renderer::shared().stats();
    EXPECT_EQ(st.shadow_objects, 2) << hard;  // the ground and the box cast
    EXPECT_EQ(st.shadow_triangles, int64_t(box->triangle_count() + prim::plane({40, 40})->triangle_count())) << hard;
    EXPECT_GE(st.gpu_ms, 0.0) << "a timed frame reads back an earlier one";
    const Image img = view.image(false);
    ASSERT_TRUE(write_png(out(hard ? "plat3d_shadow_hard16.png" : "plat3d_shadow_soft24.png"), img));
    EXPECT_LT(lum_at(img, shade), lum_at(img, {-2.0f, 0, 4.0f}) - 25) << "box shadow, hard " << hard;
  }
  view.settings.gpu_timing = false;
  ASSERT_TRUE(view.render());
  EXPECT_LT(Renderer::shared().stats().gpu_ms, 0.0) << "untimed frames report no GPU time";
}

// Each shadow split draws only the casters whose bounds reach its light
// volume: far boxes (a run of equal boxes and an instanced row) are left out
// of the near split, and both near and far boxes still shade the ground.
TEST_F(Plat3dRender, ShadowSplitsDrawOnlyTheCastersThatReachThem) {
  Viewport3D view(640, 360);
  view.update = Viewport3D::Update::Disabled;
  view.settings.msaa = 0;
  Node3D& w = *view.world;
  stage(w, {0, 3, 6}, {0, 0, -20}, 2);
  add_mesh(w, prim::plane({220, 220}), {0, 0, 0}, Color::rgb(0xD9B97F));
  auto box = prim::box({1.6f, 1.6f, 1.6f});
  auto mat = flat_material(Color::rgb(0xC9895A));
  auto add_box = [&](glm::vec3 p) {
    auto mi = std::make_shared<MeshInstance>(box);
    mi->material_override = mat;
    mi->position = p;
    w.add_child(mi);
  };
  for (float x : {-3.0f, 0.0f, 3.0f}) add_box({x, 0.8f, -2.0f});
  for (float x : {-8.0f, 0.0f, 8.0f}) add_box({x, 0.8f, -58.0f});
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = box;
  mm->resize(4);
  for (size_t i = 0; i < 4; ++i)
    mm->set_transform(i, glm::translate(glm::mat4(1), {-12.0f + 8.0f * float(i), 0.8f, -64.0f}));
  w.add<MultiMeshInstance>(mm, "row")->material_override = mat;
  ASSERT_TRUE(view.render());
  const RenderStats& st = Renderer::shared().stats();
  // Eight casters (the row is one) in two splits: 16 if every split drew every one.
  const int casters = 1 + 3 + 3 + 1;
  EXPECT_LE(st.shadow_objects, 2 * casters - 4) << "the far boxes and row drawn into the near split";
  EXPECT_GE(st.shadow_objects, casters + 1) << "a caster left out of every split";
  const Image img = view.image(false);
  ASSERT_TRUE(write_png(out("plat3d_shadow_splits.png"), img));
  Camera3D* cam = w.find_as<Camera3D>("cam");
  const glm::vec3 d = w.find_as<DirectionalLight>("sun")->direction();
  auto lum_at = [&](glm::vec3 p) {
    Vec2 s = cam->project(p);
    return px(img, int(s.x), int(s.y)).lum();
  };
  auto shade_of = [&](glm::vec3 top) { return top + d * (top.y / -d.y); };
  EXPECT_LT(lum_at(shade_of({0.0f, 1.0f, -2.0f})), lum_at({-1.5f, 0, 1.0f}) - 25) << "near box's shadow";
  EXPECT_LT(lum_at(shade_of({0.0f, 1.0f, -58.0f})), lum_at({4.0f, 0, -52.0f}) - 20) << "far box's shadow";
}

TEST_F(Plat3dRender, InstancedFieldWithCustomShader) {
  Viewport3D view(1280, 720);
  Node3D& w = *view.world;
  stage(w, {0, 14, 22}, {0, 0, 0}, 1);
  add_mesh(w, prim::plane({60, 60}), {0, 0, 0}, Color::rgb(0xB9A24C));
  // Blades sway by their custom float; colours per instance.
  auto code = std::make_shared<ShaderCode>();
  code->vertex = R"(
void vertex(inout vec3 pos, inout vec3 nrm) {
  pos.x += sin(u_time * 2.0 + v_custom.x) * 0.15 * pos.y;
}
)";
  code->fragment = R"(
uniform vec3 tip_color;
void fragment(inout Frag f) {
  f.albedo = mix(f.albedo, tip_color, clamp(v_local.y / 0.8, 0.0, 1.0));
}
)";
  std::string err;
  ASSERT_TRUE(Renderer::shared().compile(*code, &err)) << err;
  auto mat = std::make_shared<Material>();
  mat->shader = code;
  mat->vertex_color = true;
  mat->set_param("tip_color", glm::vec3(0.9f, 0.85f, 0.3f));
  auto mm = std::make_shared<MultiMesh>();
  mm->mesh = prim::prism({0.25f, 0.8f, 0.1f});
  mm->use_colors = true;
  mm->use_custom = true;
  const int side = 110;
  mm->resize(size_t(side * side));
  for (int z = 0; z < side; ++z)
    for (int x = 0; x < side; ++x) {
      size_t i = size_t(z * side + x);
      float fx = (x - side / 2) * 0.4f, fz = (z - side / 2) * 0.4f;
      glm::mat4 m = glm::translate(glm::mat4(1), {fx, 0.4f, fz});
      m = glm::rotate(m, float(i % 7), glm::vec3(0, 1, 0));
      mm->set_transform(i, m);
      float k = 0.5f + 0.5f * std::sin(fx * 0.3f) * std::cos(fz * 0.3f);
      mm->set_color(i, Color::rgb(0x2E7D32).blend(Color::rgb(0x7CB342), k));
      mm->set_custom(i, {float(i % 13), 0, 0, 0});
    }
  auto field = w.add<MultiMeshInstance>(mm, "field");
  field->material_override = mat;
  Renderer::shared().time = 0.7;
  ASSERT_TRUE(view.render());
  Image img = view.image(false);
  ASSERT_TRUE(write_png(out("plat3d_field.png"), img));
  const RenderStats& st = Renderer::shared().stats();
  EXPECT_EQ(st.triangles, int64_t(side * side * 8 + 2));
  // Green blades cover the middle of the picture.
  Px mid = px(img, 640, 420);
  EXPECT_GT(mid.g, mid.b + 20);
  // Fewer drawn: only the first rows remain.
  mm->visible_count = side * 10;
  ASSERT_TRUE(view.render());
  EXPECT_EQ(Renderer::shared().stats().triangles, int64_t(side * 10 * 8 + 2));
  // The same text from another object compiles no new program.
  size_t programs = Renderer::shared().program_count();
  auto twin = std::make_shared<ShaderCode>(*code);
  mat->shader = twin;
  ASSERT_TRUE(view.render());
  EXPECT_EQ(Renderer::shared().program_count(), programs);
}

TEST_F(Plat3dRender, CustomShaderThatDoesNotBuildDrawsThePlainMaterial) {
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  Viewport3D view(320, 180);
  Node3D& w = *view.world;
  stage(w, {0, 2, 6}, {0, 0.5f, 0});
  auto box = add_mesh(w, prim::box({3.0f, 3.0f, 3.0f}), {0, 0.5f, 0}, Color::rgb(0x3F8CFF));
  auto m = box->material_override->copy();
  m->shader = std::make_shared<ShaderCode>(ShaderCode{"", "void fragment(inout Frag f) { f.albedo = no_such(); }"});
  m->unshaded = true;
  box->material_override = m;
  ASSERT_TRUE(view.render());
  ASSERT_TRUE(view.render());  // tried once, not again
  Image img = view.image(false);
  log::set_sink({});
  const uint8_t* p = img.at(160, 90);
  EXPECT_GT(p[2], p[0] + 60) << "the box in its own blue, not the sky behind it";
  int failed = 0;
  for (const auto& l : lines) failed += l.find("shader failed") != std::string::npos;
  EXPECT_EQ(failed, 1);
}

// Skinned figures are culled by their rest bounds grown for their reach: one
// behind the camera costs nothing, one whose body is just off the view's edge
// still draws (a swing may bring it in), and neither casts into a shadow
// split it cannot reach.
TEST_F(Plat3dRender, SkinnedFiguresOutOfViewAreCulled) {
  auto path = out("test_character_cull.glb");
  ASSERT_TRUE(write_test_character(path));
  auto model = Model::load(path);
  ASSERT_NE(model, nullptr);
  struct Case {
    glm::vec3 at;
    bool drawn;
  };
  // The camera at z 6 looks down -z with a 50 degree lens: at z 0 the view's
  // half width is about 4.9 m at 320x180.
  const Case cases[] = {{{0.0f, 0.0f, 0.0f}, true}, {{0.0f, 0.0f, 12.0f}, false}, {{5.6f, 0.0f, 0.0f}, true},
                        {{30.0f, 0.0f, 0.0f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x + c.at.z);
    Viewport3D view(320, 180);
    Node3D& w = *view.world;
    stage(w, {0, 1.2f, 6}, {0, 1.2f, 0});
    auto fig = model->instance();
    fig->position = c.at;
    w.add_child(fig);
    ASSERT_TRUE(view.render());
    const RenderStats& st = Renderer::shared().stats();
    if (c.drawn) {
      EXPECT_GT(st.objects, 0);
    } else {
      EXPECT_EQ(st.objects, 0);
      EXPECT_EQ(st.shadow_draws, 0);
    }
  }
}

// The shadow pass draws faceted casters with their equal corners joined:
// the same picture, bit for bit, from far fewer vertices. A faceted box, a
// sphere of three vertices a face, an instanced row (drawn as it is) and a
// posed skinned figure, each scene built anew so its meshes upload under the
// switch.
TEST_F(Plat3dRender, ShadowCastersJoinTheirCornersAndCastTheSameShadows) {
  auto path = out("test_character_joined.glb");
  ASSERT_TRUE(write_test_character(path));
  struct Frame {
    Image img;
    int64_t vertices = 0, triangles = 0;
    int shade = 0, open = 0;  // the ground under the box's shadow, and in front
  };
  auto frame = [&](bool joined) {
    Renderer::set_joined_shadows(joined);
    Frame f;
    Viewport3D view(480, 270);
    view.update = Viewport3D::Update::Disabled;
    Node3D& w = *view.world;
    stage(w, {0, 3.5f, 7}, {0, 0.8f, 0});
    add_mesh(w, prim::plane({30, 30}), {0, 0, 0}, Color::rgb(0xD9B97F));
    add_mesh(w, prim::box({1.2f, 1.2f, 1.2f}), {-2.4f, 0.6f, 0}, Color::rgb(0xC9895A));
    auto faceted = std::make_shared<Mesh>();
    {
      const MeshPtr sphere = prim::sphere(0.7f, 12, 8);
      const Surface& round = sphere->surfaces[0];
      Surface& s = faceted->add_surface();
      if (round.indices.empty()) s.positions = round.positions;
      for (uint32_t i : round.indices) s.positions.push_back(round.positions[i]);
      EXPECT_GE(s.positions.size(), 300u);
      s.make_flat_normals();
    }
    add_mesh(w, faceted, {2.4f, 0.7f, 0}, Color::rgb(0x5A89C9));
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = prim::box({0.5f, 0.5f, 0.5f});
    mm->resize(3);
    for (size_t i = 0; i < 3; ++i) mm->set_transform(i, glm::translate(glm::mat4(1), {-1.0f + float(i), 0.25f, -2.5f}));
    w.add<MultiMeshInstance>(mm, "row")->material_override = flat_material(Color::rgb(0x7A9A5A));
    auto model = Model::load(path);
    EXPECT_NE(model, nullptr);
    if (!model) return f;
    auto fig = model->instance();
    w.add_child(fig);
    auto* ap = fig->find_as<AnimationPlayer>("AnimationPlayer");
    EXPECT_NE(ap, nullptr);
    if (ap) {
      ap->play("Wave");
      ap->advance(0.4f);
    }
    EXPECT_TRUE(view.render());
    f.vertices = Renderer::shared().stats().shadow_vertices;
    f.triangles = Renderer::shared().stats().shadow_triangles;
    f.img = view.image(false);
    Camera3D* cam = w.find_as<Camera3D>("cam");
    const glm::vec3 d = w.find_as<DirectionalLight>("sun")->direction();
    auto lum_at = [&](glm::vec3 p) {
      Vec2 at = cam->project(p);
      return px(f.img, int(at.x), int(at.y)).lum();
    };
    f.shade = lum_at(glm::vec3(-2.4f, 0.9f, 0) + d * (0.9f / -d.y));
    f.open = lum_at({-2.4f, 0, 3.0f});
    return f;
  };
  const Frame whole = frame(false), joined = frame(true);
  Renderer::set_joined_shadows(true);
  ASSERT_EQ(whole.img.pixels.size(), joined.img.pixels.size());
  ASSERT_TRUE(write_png(out("plat3d_shadow_joined.png"), joined.img));
  size_t differ = 0;
  for (size_t i = 0; i < whole.img.pixels.size(); ++i) differ += whole.img.pixels[i] != joined.img.pixels[i];
  EXPECT_EQ(differ, 0u) << "joined corners moved a shadow";
  EXPECT_EQ(joined.triangles, whole.triangles);
  EXPECT_GT(whole.vertices, 0);
  EXPECT_LT(joined.vertices * 2, whole.vertices) << "the casters' corners were not joined";
  EXPECT_LT(joined.shade, joined.open - 25) << "the box's shadow on the ground";
}

// A wall filling the view and a box before it, under a sky: each pixel is
// shaded about once, whichever of the two the walk meets first, and the sky
// only where nothing stands (here nowhere).
TEST_F(Plat3dRender, HiddenSurfacesAndTheSkyBehindThemAreNotShaded) {
  for (bool box_first : {true, false}) {
    SCOPED_TRACE(box_first);
    Viewport3D view(160, 90);
    view.settings.msaa = 0;
    view.settings.shadows = false;
    view.settings.glow = false;
    Node3D& w = *view.world;
    auto env = std::make_shared<Environment>();
    env->sky.on = true;
    w.add<WorldEnvironment>(env, "env");
    auto cam = w.add<Camera3D>("cam");
    cam->position = {0, 0, 6};
    cam->look_at({0, 0, 0});
    cam->current = true;
    cam->fov = 50;
    auto wall = [&] { add_mesh(w, prim::box({60, 40, 0.2f}), {0, 0, -4}, Color::rgb(0x30A040), 1.0f); };
    auto box = [&] { add_mesh(w, prim::box({3, 3, 3}), {0, 0, 0}, Color::rgb(0x2040D0), 1.0f); };
    if (box_first) {
      box();
      wall();
    } else {
      wall();
      box();
    }
    Renderer::shared().count_samples = true;
    const bool drawn = view.render();
    Renderer::shared().count_samples = false;
    ASSERT_TRUE(drawn);
    const int64_t n = Renderer::shared().stats().samples;
    EXPECT_GE(n, 160 * 90);
    EXPECT_LT(n, 160 * 90 * 11 / 10) << "hidden wall or sky pixels were shaded";
    const Image shot = view.image(false);
    EXPECT_GT(px(shot, 80, 45).b, px(shot, 80, 45).g + 60) << "the box before the wall";
    EXPECT_GT(px(shot, 4, 4).g, px(shot, 4, 4).b + 40) << "the wall, not the sky, at the corner";
  }
}

TEST_F(Plat3dRender, SkinnedCharacterAnimates) {
  auto path = out("test_character.glb");
  ASSERT_TRUE(write_test_character(path));
  auto model = Model::load(path);
  ASSERT_NE(model, nullptr);
  Viewport3D view(640, 480);
  Node3D& w = *view.world;
  stage(w, {0, 1.6f, 4.2f}, {0, 1.1f, 0});
  add_mesh(w, prim::plane({20, 20}), {0, 0, 0}, Color::rgb(0xD9B97F));
  std::vector<AnimationPlayer*> players;
  for (int i = 0; i < 3; ++i) {
    auto c = model->instance();
    c->position = {float(i - 1) * 1.4f, 0, float(std::abs(i - 1)) * -0.6f};
    c->rotate_y(float(i - 1) * -0.35f);
    w.add_child(c);
    players.push_back(c->find_as<AnimationPlayer>("AnimationPlayer"));
    ASSERT_NE(players.back(), nullptr);
  }
  // A retint of one instance's body through a surface override.
  auto* body = w.child(4)->find_as<MeshInstance>("Body");
  ASSERT_NE(body, nullptr);
  body->set_surface_override(0, flat_material(Color::rgb(0xC23B32)));
  // Hiding a named mesh.
  w.child(5)->find("Sword")->visible = false;

  players[0]->play("Wave");
  players[1]->play("Wave");
  players[2]->set_loop("Running_A", true);
  players[2]->play("Running_A");
  for (auto* p : players) p->advance(0.0f);
  ASSERT_TRUE(view.render());
  Image a = view.image(false);
  ASSERT_TRUE(write_png(out("plat3d_character_0.png"), a));
  for (auto* p : players) p->advance(0.5f);
  ASSERT_TRUE(view.render());
  Image b = view.image(false);
  ASSERT_TRUE(write_png(out("plat3d_character_1.png"), b));
  // The raised arm: pixels above the middle character's right shoulder change.
  Camera3D* cam = w.find_as<Camera3D>("cam");
  auto* slot = w.child(4)->find_as<Node3D>("handslot_r");
  ASSERT_NE(slot, nullptr);
  Vec2 hand = cam->project(slot->global_position());
  int changed = 0;
  for (int y = -12; y <= 12; ++y)
    for (int x = -12; x <= 12; ++x) {
      int sx = std::clamp(int(hand.x) + x, 0, 639), sy = std::clamp(int(hand.y) + y, 0, 479);
      changed += std::abs(px(a, sx, sy).lum() - px(b, sx, sy).lum()) > 20;
    }
  EXPECT_GT(changed, 60) << "the hand moved into view above the head";
  EXPECT_LT(hand.y, cam->project({0, 1.9f, 0}).y) << "hand above head height";
  // The retinted body is red, the others blue.
  Vec2 chest = cam->project(w.child(4)->find_as<Node3D>("Skeleton")->global_position() + glm::vec3(0, 1.35f, 0.2f));
  Px c = px(b, int(chest.x), int(chest.y));
  EXPECT_GT(c.r, c.b + 40);
}

TEST_F(Plat3dRender, OffscreenViewAndLowestQuality) {
  Viewport3D view(256, 256);
  view.update = Viewport3D::Update::Once;
  Node3D& w = *view.world;
  stage(w, {0, 1.2f, 3}, {0, 0.6f, 0}, 1);
  w.find_as<WorldEnvironment>("env")->environment->background = Color::rgb(0x3F8CFF);
  w.find_as<WorldEnvironment>("env")->environment->glow = true;
  add_mesh(w, prim::plane({10, 10}), {0, 0, 0}, Color::rgb(0x4FA63E));
  add_mesh(w, prim::sphere(0.5f), {0, 0.6f, 0}, Color::rgb(0xFF7A1E), 2.5f);
  // In a tree: render_all draws it once, then leaves it.
  Node root;
  auto keep = std::shared_ptr<Viewport3D>(&view, [](Viewport3D*) {});
  root.add_child(keep);
  Viewport3D::render_all(root);
  Viewport3D::render_all(root);
  EXPECT_EQ(view.render_count(), 1u);
  ASSERT_TRUE(view.save_png(out("plat3d_offscreen.png")));
  Image img = view.image(false);
  // Rows top to bottom: sky above, grass below, the glowing ball in the middle.
  EXPECT_GT(px(img, 128, 4).b, 200);
  EXPECT_GT(px(img, 128, 250).g, px(img, 128, 250).r);
  Px ball = px(img, 128, 140);
  EXPECT_GT(ball.r, 200);
  // The texture draws upright on the 2D canvas.
  Image on_canvas = render_canvas(256, 256, [&](Canvas& c) { c.image(view.texture(), {0, 0, 256, 256}); },
                                  {Color::black(), false});
  ASSERT_FALSE(on_canvas.empty());
  EXPECT_GT(px(on_canvas, 128, 4).b, 200);
  EXPECT_GT(px(on_canvas, 128, 250).g, px(on_canvas, 128, 250).r);

  // Lowest quality: same renderer, smaller buffer, no shadows or glow.
  view.settings = RenderSettings::lowest();
  ASSERT_TRUE(view.render());
  EXPECT_EQ(Renderer::shared().stats().shadow_draws, 0);
  Image low = view.image(false);
  ASSERT_TRUE(write_png(out("plat3d_offscreen_lowest.png"), low));
  EXPECT_GT(px(low, 128, 4).b, 200);
  root.remove_child(&view);
}

TEST_F(Plat3dRender, TheCompositeResolvesTheSamplesAsTheBlitDid) {
  // The default's buffers (4 samples, HDR with glow) over a clear background
  // (a portrait's): read straight from the samples, the picture, its glow
  // and its alpha match a blit's resolve to a rounding step, at a size four
  // times the glow's (its taps on texel centres) and at one that is not. At
  // another render scale the blit still resolves.
  auto opaque_share = [](const Image& img) {
    size_t n = 0;
    for (size_t i = 3; i < img.pixels.size(); i += 4) n += img.pixels[i] == 255;
    return double(n) / double(img.pixels.size() / 4);
  };
  Renderer& r = Renderer::shared();
  for (auto [vw, vh] : {std::pair{240, 180}, std::pair{242, 183}}) {
    SCOPED_TRACE(testing::Message() << vw << "x" << vh);
    Viewport3D view(vw, vh);
    Node3D& w = *view.world;
    stage(w, {0, 1.2f, 3}, {0, 0.6f, 0}, 1);
    auto env = w.find_as<WorldEnvironment>("env")->environment;
    env->background = Color(0.2f, 0.4f, 0.8f, 0.0f);
    env->glow = true;
    add_mesh(w, prim::sphere(0.5f), {-0.5f, 0.6f, 0}, Color::rgb(0xFF7A1E), 2.5f);
    add_mesh(w, prim::box({0.6f, 0.6f, 0.6f}), {0.7f, 0.5f, 0}, Color::rgb(0x3060C0));
    add_mesh(w, prim::quad({1.2f, 1.2f}), {0.2f, 0.8f, 0.8f}, Color(1, 1, 1, 0.4f));
    auto shot = [&](bool in_composite, int& blits) {
      r.resolve_in_composite = in_composite;
      const bool ok = view.render();
      r.resolve_in_composite = true;
      blits = r.stats().resolve_blits;
      return ok ? view.image(true) : Image{};
    };
    int folded_blits = -1, blit_blits = -1;
    const Image folded = shot(true, folded_blits), blitted = shot(false, blit_blits);
    ASSERT_FALSE(folded.empty());
    ASSERT_EQ(folded.pixels.size(), blitted.pixels.size());
    ASSERT_EQ(folded.channels, 4);
    EXPECT_EQ(folded_blits, 0);
    EXPECT_EQ(blit_blits, 1);
    int most = 0;
    size_t differ = 0;
    for (size_t i = 0; i < folded.pixels.size(); ++i) {
      const int d = std::abs(int(folded.pixels[i]) - int(blitted.pixels[i]));
      most = std::max(most, d);
      differ += d != 0;
    }
    EXPECT_LE(most, 1) << "levels apart at most";
    EXPECT_LT(differ, folded.pixels.size() / 50);
    EXPECT_EQ(folded.pixels[3], 0) << "the clear background stays clear";
    EXPECT_GT(opaque_share(folded), 0.05) << "the shapes are opaque";
    if (vw == 240) {
      ASSERT_TRUE(write_png(out("plat3d_resolve.png"), folded));
    }

    view.settings.render_scale = 0.5f;
    int scaled_blits = -1;
    const Image scaled = shot(true, scaled_blits);
    ASSERT_FALSE(scaled.empty());
    EXPECT_EQ(scaled_blits, 1);
    EXPECT_NEAR(opaque_share(scaled), opaque_share(folded), 0.05);
  }
}

TEST_F(Plat3dRender, BlendingFogAndATreeFrame) {
  Viewport3D view(320, 240);
  Node3D& w = *view.world;
  stage(w, {0, 1, 6}, {0, 1, 0}, 1);
  auto env = w.find_as<WorldEnvironment>("env")->environment;
  env->background = Color::black();
  // Opaque red wall, a half-clear white pane before its left half, an
  // additive green quad before its right half, unshaded so colours are exact.
  auto wall = add_mesh(w, prim::quad({6, 4}), {0, 1, 0}, Color::rgb(0xFF0000));
  wall->material_override->unshaded = true;
  auto pane = add_mesh(w, prim::quad({2, 2}), {-1.5f, 1, 1}, Color(1, 1, 1, 0.5f));
  pane->material_override->unshaded = true;
  auto add = add_mesh(w, prim::quad({2, 2}), {1.5f, 1, 1}, Color::rgb(0x00FF00));
  add->material_override = add->material_override->copy();
  add->material_override->unshaded = true;
  add->material_override->blend = BlendMode::Additive;
  add->material_override->depth_write = false;
  ASSERT_TRUE(view.render());
  Image img = view.image(false);
  ASSERT_TRUE(write_png(out("plat3d_blending.png"), img));
  Camera3D* cam = w.find_as<Camera3D>("cam");
  Vec2 l = cam->project({-1.5f, 1, 1}), r = cam->project({1.5f, 1, 1}), c = cam->project({0, 1, 0});
  Px red = px(img, int(c.x), int(c.y)), half = px(img, int(l.x), int(l.y)), sum = px(img, int(r.x), int(r.y));
  EXPECT_GT(red.r, 250);
  EXPECT_LT(red.g, 5);
  EXPECT_GT(half.g, 110);  // white over red at 0.5
  EXPECT_LT(half.g, 145);
  EXPECT_GT(sum.r, 250);   // red plus green
  EXPECT_GT(sum.g, 250);
  // Fog: the wall, 6 m away, turns mostly fog-blue.
  env->fog = true;
  env->fog_color = Color::rgb(0x4060FF);
  env->fog_density = 0.5f;
  ASSERT_TRUE(view.render());
  Image fogged = view.image(false);
  Px f = px(fogged, int(c.x), int(c.y));
  EXPECT_GT(f.b, f.r);

  // A tree's frame on a window: the 3D world, then a 2D layer above it.
  Window win;
  WindowConfig cfg = test_window(320, 180);
  ASSERT_TRUE(win.open(cfg)) << win.error();
  {
    Renderer r;
    SceneTree tree;
    auto world = std::make_shared<Node3D>("world");
    tree.root().add_child(world);
    stage(*world, {0, 3, 5}, {0, 0.5f, 0});
    add_mesh(*world, prim::plane({10, 10}), {0, 0, 0}, Color::rgb(0x4FA63E));
    auto hud = tree.root().add<Layer2D>(10, "hud");
    hud->on_draw = [](Canvas& cv) { cv.fill_rect({0, 0, 200, 100}, Color::rgb(0x0000FF)); };
    tree.frame(0.016);
    win.begin_frame(Color::black());
    r.draw_tree(tree, win);
    Image shot = win.screenshot();
    win.end_frame();
    ASSERT_TRUE(write_png(out("plat3d_tree_frame.png"), shot));
    EXPECT_GT(px(shot, 20, 10).b, 200);   // the layer on top
    EXPECT_GT(px(shot, 160, 170).g, 100); // the ground below it
  }
  win.close();
  gl_window();
}

TEST_F(Plat3dRender, SameShadersRunOnGlslEs) {
  EXPECT_EQ(ShaderProgram::with_prefix(Renderer::fragment_source(nullptr, false), true, true).rfind("#version 300 es", 0), 0u);
  Window win;
  WindowConfig cfg = test_window(320, 180);
  cfg.gles = true;
  ASSERT_TRUE(win.open(cfg)) << win.error();
  {
    Renderer es;
    ShaderCode code;
    code.fragment = "void fragment(inout Frag f) { f.emission = vec3(0.2) * v_custom.x; }";
    std::string err;
    ASSERT_TRUE(es.compile(code, &err)) << err;
    auto world = std::make_shared<Node3D>();
    stage(*world, {0, 3, 5}, {0, 0.5f, 0});
    add_mesh(*world, prim::plane({10, 10}), {0, 0, 0}, Color::rgb(0xD9B97F));
    add_mesh(*world, prim::box({1, 1, 1}), {0, 0.5f, 0}, Color::rgb(0xC9895A));
    win.begin_frame(Color::black());
    ASSERT_TRUE(es.render_to_window(*world, win));
    Image shot = win.screenshot();
    win.end_frame();
    ASSERT_TRUE(write_png(out("plat3d_gles.png"), shot));
    EXPECT_GT(px(shot, 160, 5).r, 200);  // the sky colour came through
    EXPECT_GT(es.stats().shadow_draws, 0);
  }
  win.close();
  gl_window();  // back to the shared context
}

}  // namespace
}  // namespace qv
