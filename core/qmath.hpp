#pragma once
// Math for the simulations and map builders, of the project's own: the system
// libraries of the desktop, the browser and the server can differ in the last
// bit, and a battle must not drift between them. Simulation code calls
// trigonometric, power, exponential and rounding functions only through here;
// every result is the same bits on every build (bounds in qmath.cpp).
#include <cstdint>

namespace qv::m {

inline constexpr double PI = 3.14159265358979323846;
inline constexpr double TAU = 6.28318530717958647692;
// The same for float drawing code (screens, canvas, generators).
inline constexpr float PI_F = float(PI);
inline constexpr float TAU_F = float(TAU);

double sin(double x);
double cos(double x);
double tan(double x);
double asin(double x);
double acos(double x);
double atan(double x);
double atan2(double y, double x);
double pow(double b, double e);
double sqrt(double x);
double exp(double x);
double log(double x);
double floor(double x);
double ceil(double x);
double round(double x);  // halves away from zero
double fmod(double a, double b);
double abs(double x);
float sqrtf(float x);

inline double deg_to_rad(double d) { return d * (PI / 180.0); }
inline double rad_to_deg(double r) { return r * (180.0 / PI); }
inline double lerp(double a, double b, double t) { return a + (b - a) * t; }
template <class T>
constexpr T clamp(T v, T lo, T hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}
// Positive remainder, as game rules expect for wrapping (e.g. road distance).
double fposmod(double a, double b);
int64_t posmod(int64_t a, int64_t b);
// Wrap an angle into (-PI, PI].
double wrap_angle(double a);
// Shortest signed difference from angle a to b.
double angle_diff(double a, double b);
// Moves `from` toward `to` by at most `delta`.
double move_toward(double from, double to, double delta);
bool is_finite(double x);

}  // namespace qv::m
