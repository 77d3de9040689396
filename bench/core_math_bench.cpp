// The battles' own math against the system library, per call, over arguments
// of the ranges battles and map builders use (angles of a few turns, powers of
// level and ramp factors).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/qmath.hpp"
#include "core/rng.hpp"

namespace {

// Seeding with 7 on each call gives the same 1024 values for the same bounds, so the ours and
// system runs of a pair meet equal arguments.
std::vector<double> args(double lo, double hi) {
  qv::Rng rng(7);
  std::vector<double> v(1024);
  for (double& x : v) x = rng.randf_range(lo, hi);
  return v;
}

// Both sides are called through a pointer, so neither is inlined.
void one(benchmark::State& state, double (*f)(double), double lo, double hi) {
  // Drawn before the loop, so the generator's cost stays out of the timing.
  const std::vector<double> v = args(lo, hi);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(v[i]));
    // The mask wraps 1023 + 1 to 0 without a division; it holds only while args() returns exactly
    // 1024 values.
    i = (i + 1) & 1023;
  }
}

// Both lists start from the same seed, so the index shift of 7 keeps a[i] from meeting the b[i] of
// the same draw; at i = 1020 it reads a[3]. The first argument comes from the positive list, so
// pow never gets a negative base with a fractional exponent, which would give NaN.
void two(benchmark::State& state, double (*f)(double, double)) {
  const std::vector<double> a = args(-10.0, 10.0), b = args(0.5, 3.0);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f(b[i], a[(i + 7) & 1023]));
    i = (i + 1) & 1023;
  }
}

// The std functions are overloaded, so each wrapper fixes the one double signature that the
// pointer parameter takes.
double sys_sin(double x) { return std::sin(x); }
double sys_cos(double x) { return std::cos(x); }
double sys_tan(double x) { return std::tan(x); }
double sys_atan(double x) { return std::atan(x); }
double sys_asin(double x) { return std::asin(x); }
double sys_exp(double x) { return std::exp(x); }
double sys_log(double x) { return std::log(x); }
double sys_atan2(double y, double x) { return std::atan2(y, x); }
double sys_pow(double b, double e) { return std::pow(b, e); }
double sys_fmod(double a, double b) { return std::fmod(a, b); }

BENCHMARK_CAPTURE(one, sin_ours, qv::m::sin, -20.0, 20.0);
BENCHMARK_CAPTURE(one, sin_system, sys_sin, -20.0, 20.0);
BENCHMARK_CAPTURE(one, cos_ours, qv::m::cos, -20.0, 20.0);
BENCHMARK_CAPTURE(one, cos_system, sys_cos, -20.0, 20.0);
// Angles of up to about 1.6e8 turns, far outside the few turns of the pairs above.
BENCHMARK_CAPTURE(one, sin_huge_ours, qv::m::sin, 1e7, 1e9);
BENCHMARK_CAPTURE(one, sin_huge_system, sys_sin, 1e7, 1e9);
// Stays inside the poles at about ±1.5708.
BENCHMARK_CAPTURE(one, tan_ours, qv::m::tan, -1.5, 1.5);
BENCHMARK_CAPTURE(one, tan_system, sys_tan, -1.5, 1.5);
BENCHMARK_CAPTURE(one, atan_ours, qv::m::atan, -10.0, 10.0);
BENCHMARK_CAPTURE(one, atan_system, sys_atan, -10.0, 10.0);
// The whole domain of asin; beyond it the result is NaN.
BENCHMARK_CAPTURE(one, asin_ours, qv::m::asin, -1.0, 1.0);
BENCHMARK_CAPTURE(one, asin_system, sys_asin, -1.0, 1.0);
BENCHMARK_CAPTURE(one, exp_ours, qv::m::exp, -20.0, 20.0);
BENCHMARK_CAPTURE(one, exp_system, sys_exp, -20.0, 20.0);
BENCHMARK_CAPTURE(one, log_ours, qv::m::log, 0.01, 100.0);
BENCHMARK_CAPTURE(one, log_system, sys_log, 0.01, 100.0);
BENCHMARK_CAPTURE(two, atan2_ours, qv::m::atan2);
BENCHMARK_CAPTURE(two, atan2_system, sys_atan2);
BENCHMARK_CAPTURE(two, pow_ours, qv::m::pow);
BENCHMARK_CAPTURE(two, pow_system, sys_pow);
BENCHMARK_CAPTURE(two, fmod_ours, qv::m::fmod);
BENCHMARK_CAPTURE(two, fmod_system, sys_fmod);

}  // namespace
