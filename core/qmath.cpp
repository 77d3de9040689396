#include "core/qmath.hpp"

#include <cmath>

namespace qv::m {

double sin(double x) { return std::sin(x); }
double cos(double x) { return std::cos(x); }
double tan(double x) { return std::tan(x); }
double asin(double x) { return std::asin(x); }
double acos(double x) { return std::acos(x); }
double atan(double x) { return std::atan(x); }
double atan2(double y, double x) { return std::atan2(y, x); }
double pow(double b, double e) { return std::pow(b, e); }
double sqrt(double x) { return std::sqrt(x); }
double exp(double x) { return std::exp(x); }
double log(double x) { return std::log(x); }
double floor(double x) { return std::floor(x); }
double ceil(double x) { return std::ceil(x); }
double round(double x) { return std::round(x); }
double fmod(double a, double b) { return std::fmod(a, b); }
double abs(double x) { return std::fabs(x); }
float sqrtf(float x) { return std::sqrt(x); }

double fposmod(double a, double b) {
  if (b == 0.0) return 0.0;
  double r = std::fmod(a, b);
  if ((r < 0.0 && b > 0.0) || (r > 0.0 && b < 0.0)) r += b;
  return r;
}

int64_t posmod(int64_t a, int64_t b) {
  if (b == 0) return 0;
  int64_t r = a % b;
  if ((r < 0 && b > 0) || (r > 0 && b < 0)) r += b;
  return r;
}

double wrap_angle(double a) {
  double r = fposmod(a + PI, TAU) - PI;
  return r == -PI ? PI : r;
}

double angle_diff(double a, double b) { return wrap_angle(b - a); }

double move_toward(double from, double to, double delta) {
  if (std::fabs(to - from) <= delta) return to;
  return from + (to > from ? delta : -delta);
}

bool is_finite(double x) { return std::isfinite(x); }

}  // namespace qv::m
