/*
 * Shapes linear progress by defining each curve once, in its "in" form, which ease() then mirrors,
 * halves or joins for the other modes.
 */
#include "platform/loop/easing.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"

namespace qv {

namespace {

float bounce_out(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  // Each arc is a shifted parabola meeting the next at 1: at t = 2/d the offset is 0.5/d, giving
  // 0.25 + 0.75.
  if (t < 2 / d) { t -= 1.5f / d; return n * t * t + 0.75f; }
  if (t < 2.5f / d) { t -= 2.25f / d; return n * t * t + 0.9375f; }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The "in" form of each curve.
float in(float t, Trans tr) {
  switch (tr) {
    case Trans::Linear: return t;
    case Trans::Sine: return 1 - std::cos(t * m::PI_F / 2);
    case Trans::Quad: return t * t;
    case Trans::Cubic: return t * t * t;
    case Trans::Quart: return t * t * t * t;
    case Trans::Quint: return t * t * t * t * t;
    case Trans::Expo: return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Trans::Circ: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    // Dips below 0 first (about -0.09 at t = 0.5), so results can leave [0, 1].
    case Trans::Back: { const float c = 1.70158f; return (c + 1) * t * t * t - c * t * t; }
    case Trans::Elastic:
      if (t <= 0 || t >= 1) return t;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * (2 * m::PI_F / 3));
    case Trans::Bounce: return 1 - bounce_out(1 - t);
  }
  return t;
}
}  // namespace

float ease(float t, Trans tr, Ease how) {
  t = std::clamp(t, 0.0f, 1.0f);
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  switch (how) {
    case Ease::In: return in(t, tr);
    case Ease::Out: return 1 - in(1 - t, tr);
    case Ease::InOut:
      // Each half runs the curve at double speed and half height: Quad at t = 0.75 gives 1 - 0.25
      // / 2 = 0.875.
      return t < 0.5f ? in(2 * t, tr) / 2 : 1 - in(2 - 2 * t, tr) / 2;
    case Ease::OutIn:
      return t < 0.5f ? (1 - in(1 - 2 * t, tr)) / 2 : 0.5f + in(2 * t - 1, tr) / 2;
  }
  return t;
}

}  // namespace qv
