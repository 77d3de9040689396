// Render tests of circles, rings and round boxes drawn as one shader-cut
// quad each: they must look like the triangle fans they replace, keep a
// one-pixel soft edge at any content scale and join the frame's batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "platform/gfx/gl_canvas.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"

namespace qv {
namespace {

const Color INK = Color::rgb(0x2A1A12);
const Color GOLD = Color::rgb(0xFFC531);
const Color GEM = Color::rgb(0x3DDFC0);

class DiscRender : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    ASSERT_NE(gl_window(), nullptr);
    canvas_ = gl_window()->offscreen_canvas();
    ASSERT_NE(canvas_, nullptr);
  }
  void TearDown() override {
    if (canvas_) canvas_->set_round_quads(true);
  }
  Image draw(bool quads, int w, int h, Vec2 content, const std::function<void(Canvas&)>& f) {
    canvas_->set_round_quads(quads);
    Image img = render_canvas(w, h, f, {INK, false, content});
    canvas_->set_round_quads(true);
    return img;
  }
  GlCanvas* canvas_ = nullptr;
};

// Mean and largest per-channel difference of two images of one size.
struct Diff {
  double mean = 0;
  int max = 0;
};
Diff diff(const Image& a, const Image& b) {
  Diff d;
  if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) return {255, 255};
  long sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    int e = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    sum += e;
    d.max = std::max(d.max, e);
  }
  d.mean = double(sum) / double(a.pixels.size());
  return d;
}

// How far a pixel's red channel lies from INK towards GOLD (0..1).
float cover(const Image& img, int x, int y) {
  const float ink = INK.r * 255, gold = GOLD.r * 255;
  return (float(img.at(x, y)[0]) - ink) / (gold - ink);
}

TEST_F(DiscRender, LooksLikeTheTriangleFansAtBothScales) {
  // Filled, outlined, hair-thin and translucent circles, some under a turn
  // and a uniform scale, an ellipse (which stays triangles), and round boxes
  // with and without borders (opaque, translucent, thick, a pill), at 1× and
  // at 2.4× device pixels per content unit.
  auto scene = [](Canvas& c) {
    c.circle({60, 60}, 44, GOLD);
    c.circle({60, 60}, 20, GEM.with_alpha(0.5f));
    c.circle_line({170, 60}, 40, GOLD, 6);
    c.circle_line({170, 60}, 26, GEM, 0.4f);
    c.circle_line({170, 60}, 14, Color(1, 1, 1, 0.6f), 1.5f);
    c.push_transform(Affine::translate({260, 60}) * Affine::rotate(0.7f) * Affine::scale(1.6f, 1.6f));
    c.circle({0, 0}, 22, GEM);
    c.circle_line({0, 0}, 28, GOLD, 3);
    c.pop_transform();
    c.push_transform(Affine::translate({330, 60}) * Affine::scale(1.0f, 0.5f));
    c.circle({0, 0}, 30, GOLD);
    c.pop_transform();
    c.fill_round_rect({10, 130, 90, 60}, 14, GEM);
    c.round_box({110, 130, 90, 60}, 18, GOLD, INK, 4);
    c.round_box({210, 130, 70, 60}, 10, GEM.with_alpha(0.6f), Color(1, 1, 1, 0.5f), 3);
    c.round_box({290, 140, 80, 24}, 12, Color::clear(), GOLD, 9);
    c.push_transform(Affine::about({330, 180}, 1.3f, 0.4f));
    c.round_box({300, 172, 60, 16}, 8, GEM, GOLD, 2);
    c.pop_transform();
  };
  for (float scale : {1.0f, 2.4f}) {
    SCOPED_TRACE(scale);
    const int w = int(std::lround(380 * scale)), h = int(std::lround(200 * scale));
    Image fans = draw(false, w, h, {380, 200}, scene);
    Image quads = draw(true, w, h, {380, 200}, scene);
    ASSERT_FALSE(fans.pixels.empty());
    Diff d = diff(fans, quads);
    // The fans' chords sit up to 0.3 device px inside the true curve: edge
    // pixels differ by a little, nothing else does.
    EXPECT_LT(d.mean, 1.5);
    EXPECT_LE(d.max, 80);
  }
}

TEST_F(DiscRender, EdgeIsOneDevicePixelSoftAtAnyScale) {
  // A disc and a ring centred off the pixel grid; along the row through the
  // centre the coverage follows the distance to the edge.
  for (float scale : {1.0f, 2.4f}) {
    SCOPED_TRACE(scale);
    const int size = int(std::lround(200 * scale));
    Image img = draw(true, size, size, {200, 200}, [](Canvas& c) {
      c.circle({100.3f, 100.3f}, 40, GOLD);
      c.circle_line({100.3f, 100.3f}, 80, GOLD, 8);
    });
    ASSERT_FALSE(img.pixels.empty());
    const float cx = 100.3f * scale;
    const int row = int(cx);
    float worst = 0;
    int soft = 0;
    for (int x = int(cx); x < size; ++x) {
      float d = std::hypot(float(x) + 0.5f - cx, float(row) + 0.5f - cx);  // device px
      float disc = std::clamp(40 * scale + 0.5f - d, 0.0f, 1.0f);
      float ring = std::clamp(4 * scale + 0.5f - std::fabs(d - 80 * scale), 0.0f, 1.0f);
      float want = std::max(disc, ring);
      float got = cover(img, x, row);
      worst = std::max(worst, std::fabs(got - want));
      if (got > 0.05f && got < 0.95f) ++soft;
    }
    EXPECT_LT(worst, 0.06f);
    EXPECT_GE(soft, 3);  // the disc's edge and both of the ring's are soft
  }
}

TEST_F(DiscRender, CirclesJoinTheBatchAsTwoTrianglesEach) {
  auto scene = [](Canvas& c) {
    for (int i = 0; i < 40; ++i) {
      Vec2 p{20.0f + float(i % 10) * 36, 20.0f + float(i / 10) * 36};
      c.fill_rect({p.x - 16, p.y - 16, 6, 6}, GEM);
      c.circle(p, 14, GOLD);
      c.circle_line(p, 16, GEM, 2);
      c.round_box({p.x - 8, p.y - 4, 16, 8}, 3, GEM, INK, 1);
    }
  };
  int calls[2] = {0, 0};
  uint64_t tris[2] = {0, 0};
  for (int q = 0; q < 2; ++q) {
    draw(q == 1, 380, 160, {380, 160}, [&](Canvas& c) {
      uint64_t t0 = c.triangles();
      scene(c);
      tris[q] = c.triangles() - t0;
    });
    calls[q] = canvas_->draw_calls();
  }
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[1], calls[0]);
  EXPECT_EQ(tris[1], 40u * (2 + 2 + 2 + 4));
  EXPECT_GT(tris[0], 10 * tris[1]);
}

TEST_F(DiscRender, PolygonsAndTinyDotsStayTriangles) {
  // A circle with a given number of sides is that polygon; a dot under two
  // device pixels and a ring wider than its radius keep the fan geometry.
  uint64_t tris = 0;
  Image img = draw(true, 200, 100, {200, 100}, [&](Canvas& c) {
    uint64_t t0 = c.triangles();
    c.circle({50, 50}, 40, GOLD, 6);
    c.circle({150, 50}, 0.8f, GOLD);
    c.circle_line({150, 50}, 10, GOLD, 24);
    tris = c.triangles() - t0;
  });
  ASSERT_FALSE(img.pixels.empty());
  // Between two corners of the hexagon (30° off its first one) at 37 px:
  // outside the hexagon, inside the circle it stands for.
  EXPECT_LT(cover(img, 50 + int(37 * std::cos(0.5236f)), 50 + int(37 * std::sin(0.5236f))), 0.05f);
  EXPECT_GT(cover(img, 50 + 36, 50), 0.95f);
  EXPECT_GT(tris, 6u + 12u + 24u);
}

}  // namespace
}  // namespace qv
