#pragma once
// The simulations' plane point: two 32-bit reals (x, y), metres. Scalars that
// come out of it (lengths, dots) are widened to double like every other scalar
// of the rules.
#include "core/qmath.hpp"

namespace qv {

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2(double x_, double y_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)) {}
  constexpr Vec2(int x_, int y_) : x(static_cast<float>(x_)), y(static_cast<float>(y_)) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const {
    return {static_cast<float>(x * s), static_cast<float>(y * s)};
  }
  constexpr Vec2 operator/(double s) const {
    return {static_cast<float>(x / s), static_cast<float>(y / s)};
  }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  Vec2& operator*=(double s) { *this = *this * s; return *this; }
  Vec2& operator/=(double s) { *this = *this / s; return *this; }
  constexpr bool operator==(const Vec2& o) const = default;

  constexpr double length_squared() const { return double(x) * x + double(y) * y; }
  double length() const { return m::sqrt(length_squared()); }
  constexpr double dot(Vec2 o) const { return double(x) * o.x + double(y) * o.y; }
  constexpr double cross(Vec2 o) const { return double(x) * o.y - double(y) * o.x; }
  double distance_to(Vec2 o) const { return (o - *this).length(); }
  constexpr double distance_squared_to(Vec2 o) const { return (o - *this).length_squared(); }
  // Unit vector; the zero vector stays zero.
  Vec2 normalized() const {
    double l = length();
    return l > 0.0 ? Vec2(x / l, y / l) : Vec2();
  }
  // Shortened to at most `len`.
  Vec2 limit_length(double len) const {
    double l = length();
    return (l > len && l > 0.0) ? *this * (len / l) : *this;
  }
  Vec2 rotated(double a) const {
    double s = m::sin(a), c = m::cos(a);
    return {x * c - y * s, x * s + y * c};
  }
  Vec2 lerp(Vec2 to, double t) const { return *this + (to - *this) * t; }
  Vec2 move_toward(Vec2 to, double delta) const {
    Vec2 d = to - *this;
    double l = d.length();
    return (l <= delta || l == 0.0) ? to : *this + d / l * delta;
  }
  constexpr Vec2 orthogonal() const { return {-y, x}; }
};

constexpr Vec2 operator*(double s, Vec2 v) { return v * s; }

// Facing convention: an angle a points along (sin a, cos a), and the angle of a
// direction (dx, dy) is atan2(dx, dy).
inline Vec2 facing_dir(double a) { return {m::sin(a), m::cos(a)}; }
inline double facing_of(Vec2 d) { return m::atan2(d.x, d.y); }
// Map bearing: 0 toward negative y, growing toward positive x.
inline Vec2 at_bearing(double r, double b) { return {r * m::sin(b), -r * m::cos(b)}; }

}  // namespace qv
