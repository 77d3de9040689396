// Render tests of canvas rectangles painted by a program of their own: the
// program's output with its uniforms and texture, its place in the layer's
// order, the fallback of a program that does not compile, and the same
// programs on an OpenGL ES context.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx/shader.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/platform/test_window.hpp"

namespace qv {
namespace {

const Color RED = Color::rgb(0xE0483A);
const Color BLUE = Color::rgb(0x2F8CE8);

std::array<int, 4> px(const Image& img, int x, int y) {
  const uint8_t* p = img.at(x, y);
  return {p[0], p[1], p[2], img.channels == 4 ? p[3] : 255};
}

bool near(const std::array<int, 4>& a, std::array<int, 3> want, int tol = 4) {
  return std::abs(a[0] - want[0]) <= tol && std::abs(a[1] - want[1]) <= tol && std::abs(a[2] - want[2]) <= tol;
}

// Red across the rectangle, green from a uniform, blue from the texture.
CanvasProgramPtr ramp_program() {
  return std::make_shared<CanvasProgram>(CanvasProgram{"ramp", R"(uniform float u_green;
vec4 shade(vec2 uv) {
  return vec4(uv.x, u_green, texture(u_tex, uv).b, 1.0);
})", Color::rgb(0x808080)});
}

TexturePtr blue_texture() {
  Image img(4, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = p[1] = 0;
      p[2] = 255;
      p[3] = 255;
    }
  return Texture::from_image(img, {false, false, false});
}

class CanvasProgramRender : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(ensure_gl_context()) << "no GL context for render tests"; }
  void TearDown() override { log::set_sink({}); }
};

TEST_F(CanvasProgramRender, ProgramPaintsWithItsUniformsAndTexture) {
  CanvasProgramPtr p = ramp_program();
  const std::vector<CanvasUniform> green = {CanvasUniform::of("u_green", 1.0f)};
  const std::vector<CanvasUniform> dark = {CanvasUniform::of("u_green", 0.0f)};
  TexturePtr tex = blue_texture();
  Image img = render_canvas(200, 100, [&](Canvas& c) {
    c.shaded_rect({0, 0, 200, 50}, p, green, tex);
    c.shaded_rect({0, 50, 200, 50}, p, dark, nullptr, Color(1, 1, 1, 1));
  }, {Color::black(), false});
  ASSERT_EQ(img.width, 200);
  // Top: uv.x ramps red, the uniform gives green, the texture blue.
  EXPECT_TRUE(near(px(img, 1, 25), {0, 255, 255}, 6));
  EXPECT_TRUE(near(px(img, 198, 25), {255, 255, 255}, 6));
  EXPECT_TRUE(near(px(img, 100, 25), {128, 255, 255}, 6));
  // Bottom: each rectangle's own uniforms; no texture reads the white pixel.
  EXPECT_TRUE(near(px(img, 100, 75), {128, 0, 255}, 6));
}

TEST_F(CanvasProgramRender, KeepsItsPlaceInTheLayerOrder) {
  CanvasProgramPtr p = ramp_program();
  const std::vector<CanvasUniform> u = {CanvasUniform::of("u_green", 0.0f)};
  Image img = render_canvas(200, 100, [&](Canvas& c) {
    c.fill_rect({0, 0, 100, 100}, RED);           // under the program's rectangle
    c.shaded_rect({50, 0, 100, 100}, p, u);
    c.fill_rect({120, 0, 80, 100}, BLUE);         // over it
    c.set_layer(-1);
    c.fill_rect({0, 0, 200, 100}, Color::white());  // a lower layer stays under everything
  }, {Color::black(), false});
  EXPECT_TRUE(near(px(img, 20, 50), {224, 72, 58}));
  EXPECT_TRUE(near(px(img, 60, 50), {26, 0, 255}, 8));  // uv.x 0.1 over the red
  EXPECT_TRUE(near(px(img, 160, 50), {47, 140, 232}));
}

TEST_F(CanvasProgramRender, ProgramThatDoesNotCompilePaintsItsFallback) {
  std::vector<std::string> lines;
  log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  auto broken = std::make_shared<CanvasProgram>(
      CanvasProgram{"broken", "vec4 shade(vec2 uv) { return no_such_thing(uv); }", Color(0.0f, 0.5f, 0.0f, 1.0f)});
  const std::vector<CanvasUniform> none;
  Image img = render_canvas(100, 100, [&](Canvas& c) {
    c.shaded_rect({0, 0, 100, 100}, broken, none, nullptr, Color(1, 1, 1, 0.5f));
    c.shaded_rect({0, 0, 100, 50}, broken, none);  // tried once, not again
  }, {Color::black(), false});
  EXPECT_TRUE(near(px(img, 50, 25), {0, 128, 0}, 6));
  EXPECT_TRUE(near(px(img, 50, 75), {0, 64, 0}, 6));  // half the fallback over black
  int named = 0;
  for (const auto& l : lines) named += l.find("\"broken\"") != std::string::npos;
  EXPECT_EQ(named, 1);
}

TEST_F(CanvasProgramRender, RunsOnAnOpenGlEsContext) {
  EXPECT_EQ(ShaderProgram::with_prefix(GlCanvas::shaded_fragment_source(*ramp_program()), true, true)
                .rfind("#version 300 es\n", 0),
            0u);
  Window w;
  WindowConfig cfg = test_window(320, 180);
  cfg.gles = true;
  ASSERT_TRUE(w.open(cfg)) << w.error();
  w.begin_frame(Color::black());
  const std::vector<CanvasUniform> u = {CanvasUniform::of("u_green", 1.0f)};
  w.canvas().shaded_rect({0, 0, 1280, 720}, ramp_program(), u);
  Image shot = w.screenshot();
  w.end_frame();
  EXPECT_TRUE(near(px(shot, 160, 90), {128, 255, 255}, 8));
}

TEST(CanvasProgramRecording, KeepsTheProgramAndItsUniforms) {
  RecordingCanvas c;
  CanvasProgramPtr p = ramp_program();
  const std::vector<CanvasUniform> u = {CanvasUniform::of("u_green", 0.25f),
                                        CanvasUniform::of("u_tint", Color(0.1f, 0.2f, 0.3f, 0.4f))};
  c.shaded_rect({10, 20, 300, 200}, p, u);
  c.shaded_rect({10, 20, 300, 200}, nullptr, u);  // nothing without a program
  auto items = c.of(DrawItem::Kind::Shaded);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]->text, "ramp");
  EXPECT_EQ(items[0]->program, p);
  ASSERT_EQ(items[0]->uniforms.size(), 2u);
  EXPECT_EQ(items[0]->uniforms[1].name, "u_tint");
  EXPECT_EQ(items[0]->uniforms[1].n, 4);
  EXPECT_FLOAT_EQ(items[0]->uniforms[1].v[2], 0.3f);
  EXPECT_FLOAT_EQ(items[0]->bounds.w, 300.0f);
}

}  // namespace
}  // namespace qv
