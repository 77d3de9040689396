#pragma once
// A small CPU painter for the UI art: shapes as signed distance functions
// (anti-aliased by their distance), paints as functions of the point, soft
// shadows by blurring a coverage mask, and text masks from the glyph atlas.
// A layer is drawn in design units: pixel (x, y) samples the design point
// ((x + 0.5) / k, (y + 0.5) / k), so one design renders crisp at full, half
// and quarter size.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/image/image.hpp"
#include "platform/text/font.hpp"

namespace qv::uigen {

struct V2 {
  float x = 0, y = 0;
  constexpr V2() = default;
  constexpr V2(float x_, float y_) : x(x_), y(y_) {}
  V2 operator+(V2 o) const { return {x + o.x, y + o.y}; }
  V2 operator-(V2 o) const { return {x - o.x, y - o.y}; }
  V2 operator*(float k) const { return {x * k, y * k}; }
};
inline float dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
inline float len(V2 a) { return std::sqrt(dot(a, a)); }

struct Col {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Col() = default;
  constexpr Col(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Col hex(uint32_t h, float a = 1) {
    return {((h >> 16) & 255) / 255.0f, ((h >> 8) & 255) / 255.0f, (h & 255) / 255.0f, a};
  }
  Col dark(float k) const { return {r * (1 - k), g * (1 - k), b * (1 - k), a}; }
  Col light(float k) const { return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a}; }
  Col mix(Col o, float k) const { return {r + (o.r - r) * k, g + (o.g - g) * k, b + (o.b - b) * k, a + (o.a - a) * k}; }
  Col alpha(float x) const { return {r, g, b, x}; }
};

using Sdf = std::function<float(V2)>;
using Paint = std::function<Col(V2)>;

// Signed distances (negative inside), design units.
float sd_circle(V2 p, V2 c, float r);
float sd_round_rect(V2 p, float x, float y, float w, float h, float r);
float sd_poly(V2 p, const std::vector<V2>& pts);
float sd_segment(V2 p, V2 a, V2 b, float half_width);

// Value noise in 0..1, smooth, deterministic.
float noise(float x, float y);

class Layer {
 public:
  Layer(int w, int h, float k);
  int width() const { return w_; }
  int height() const { return h_; }
  float scale() const { return k_; }

  // Paints `paint` where `sdf` < 0, anti-aliased over one pixel.
  void fill(const Sdf& sdf, const Paint& paint);
  void fill(const Sdf& sdf, Col c) {
    fill(sdf, [c](V2) { return c; });
  }
  // Clears what lies under a shape (holes).
  void erase(const Sdf& sdf);
  // Soft shadow of a shape, moved by `off`, blurred by `blur` design units.
  void shadow(const Sdf& sdf, V2 off, float blur, Col c);
  // Paints through a coverage mask (values 0..1, one per pixel).
  void fill_mask(const std::vector<float>& mask, const Paint& paint);
  // Blurred copy of a mask, moved by whole pixels.
  std::vector<float> blur_mask(const std::vector<float>& mask, float radius_px, int dx = 0, int dy = 0) const;
  std::vector<float> shift_mask(const std::vector<float>& mask, int dx, int dy) const;
  // Another layer of the same size composited over this one.
  void over(const Layer& top);
  // Coverage of the layer (its alpha), one value per pixel.
  std::vector<float> alpha() const;
  // A mask grown by `r` pixels (soft edged).
  std::vector<float> dilate(const std::vector<float>& mask, float r) const;
  // The layer as an 8-bit RGBA image (straight alpha).
  Image image() const;

 private:
  int w_, h_;
  float k_;
  std::vector<float> px_;  // premultiplied RGBA
};

// Coverage of text drawn with its pen at (pen_x, pen_y) in layer pixels;
// `outline` > 0 gives the stroked glyphs (the stroke is the whole width).
std::vector<float> text_mask(const Layer& l, const Font& f, std::string_view s, int px, float outline,
                             float pen_x, float pen_y);

}  // namespace qv::uigen
