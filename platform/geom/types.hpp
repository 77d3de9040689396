/*
 * Provides the colour, rectangle and affine value types that 2D code passes around by value.
 * Operations return new values and leave their operands alone. Factors and sizes are taken as
 * given, without range checks; to_rgba32() clamps only when it packs a colour. Transforms compose
 * right to left, so the rightmost factor acts on a point first.
 */
#pragma once
// Small value types of the 2D layer: colours, rectangles, affine transforms.
// Content space: pixels, y down, angles clockwise on screen.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/vec2.hpp"

namespace qv {

struct Color {
  float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  // 0xRRGGBB (opaque).
  static constexpr Color rgb(uint32_t hex) {
    // 0xFF8000 gives r 1, g about 0.502 and b 0.
    return {((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f, (hex & 255) / 255.0f, 1.0f};
  }
  // 0xRRGGBBAA.
  static constexpr Color rgba(uint32_t hex) {
    return {((hex >> 24) & 255) / 255.0f, ((hex >> 16) & 255) / 255.0f, ((hex >> 8) & 255) / 255.0f,
            (hex & 255) / 255.0f};
  }
  constexpr Color with_alpha(float a_) const { return {r, g, b, a_}; }
  // k = 0 keeps the colour and k = 1 gives black; alpha is untouched.
  constexpr Color darkened(float k) const { return {r * (1 - k), g * (1 - k), b * (1 - k), a}; }
  constexpr Color lightened(float k) const {
    return {r + (1 - r) * k, g + (1 - g) * k, b + (1 - b) * k, a};
  }
  // Moves all four channels, alpha included, from this colour at k = 0 to o at k = 1.
  constexpr Color blend(Color o, float k) const {
    return {r + (o.r - r) * k, g + (o.g - g) * k, b + (o.b - b) * k, a + (o.a - a) * k};
  }
  // Packed 0xRRGGBBAA, each channel clamped and rounded.
  uint32_t to_rgba32() const {
    // Rounding rather than cutting off lets 8-bit values survive a round trip through float; 0.5
    // becomes 128.
    auto c = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | c(a);
  }
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;

  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  constexpr Rect(Vec2 pos, Vec2 size) : x(pos.x), y(pos.y), w(size.x), h(size.y) {}

  constexpr Vec2 pos() const { return {x, y}; }
  constexpr Vec2 size() const { return {w, h}; }
  constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
  constexpr float right() const { return x + w; }
  constexpr float bottom() const { return y + h; }
  // The left and top edges belong to the rectangle, the right and bottom ones do not, so a point
  // on the border of two adjoining rectangles hits just one.
  constexpr bool contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
  constexpr bool empty() const { return w <= 0 || h <= 0; }
  // A negative d shrinks, and the size may then go below zero, which empty() also reports as
  // empty.
  constexpr Rect grown(float d) const { return {x - d, y - d, w + 2 * d, h + 2 * d}; }
  constexpr Rect moved(Vec2 d) const { return {x + d.x, y + d.y, w, h}; }
  constexpr Rect intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    // Rectangles that do not overlap give a zero width or height, never a negative one.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
  }
  constexpr bool operator==(const Rect&) const = default;
};

// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static constexpr Affine identity() { return {}; }
  static constexpr Affine translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Affine scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Turns by `rad` clockwise on screen (y down).
  static Affine rotate(float rad) {
    float s = std::sin(rad), k = std::cos(rad);
    // A quarter turn takes (1, 0) to (0, 1), which is downwards on screen.
    return {k, s, -s, k, 0, 0};
  }
  // Scale and turn about `center`, then move by `offset`.
  static Affine about(Vec2 center, float s, float rad = 0, Vec2 offset = {}) {
    // Read from the right: with center (10, 10) and s = 2, the point (11, 10) becomes (1, 0), then
    // (2, 0), then (12, 10).
    return translate(center + offset) * rotate(rad) * scale(s, s) * translate(-center);
  }

  // (this * o)(p) = this(o(p)).
  constexpr Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.e + c * o.f + e, b * o.e + d * o.f + f};
  }
  constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // Leaves out the translation, for directions and sizes rather than points.
  constexpr Vec2 apply_vector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  constexpr bool is_identity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }
  // Mean length scale (for line widths and anti-aliasing fringes).
  float mean_scale() const { return std::sqrt(std::fabs(a * d - b * c)); }
  // Bounding box of a transformed rectangle.
  Rect map_rect(const Rect& r) const {
    // All four corners are needed, since after a turn any of them can be the extreme one.
    Vec2 p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                 apply({r.right(), r.bottom()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
      x0 = std::min(x0, q.x); x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y); y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
  }
  constexpr bool operator==(const Affine&) const = default;
};

}  // namespace qv
