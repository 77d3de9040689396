/*
 * Turns one 64-bit state into integers, fractions and bell-curve values. Each draw steps that
 * state through randi, so adding, dropping or reordering calls on a generator shifts the results
 * that follow.
 */
#include "core/rng.hpp"

#include <random>

#include "core/qmath.hpp"

namespace qv {

void Rng::seed(uint64_t seed_value) {
  state_ = 0;
  randi();
  state_ += seed_value;
  randi();
}

uint32_t Rng::randi() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ULL + kIncrement;
  uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = static_cast<uint32_t>(old >> 59u);
  // Rotates right by rot, 0 to 31. The mask turns a left shift of 32, undefined when rot is 0,
  // into 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() { return static_cast<double>(randi()) * (1.0 / 4294967296.0); }

double Rng::randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
  if (lo > hi) {
    int64_t t = lo;
    lo = hi;
    hi = t;
  }
  uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1u;
  uint64_t u = randi();
  if (span == 0 || span > 0xFFFFFFFFull) {
    // Ranges wider than 32 bits: spread one draw over the span in doubles.
    return lo + static_cast<int64_t>(static_cast<double>(u) * (1.0 / 4294967296.0) *
                                     static_cast<double>(hi - lo));
  }
  // Both factors are below 2^32, so the product fits 64 bits. For 1 to 6, span is 6 and u = 2^31
  // gives 1 + 3 = 4.
  return lo + static_cast<int64_t>((u * span) >> 32);
}

double Rng::randfn(double mean, double deviation) {
  double u1 = 1.0 - randf();  // (0, 1]: log stays finite
  double u2 = randf();
  return mean + deviation * m::sqrt(-2.0 * m::log(u1)) * m::cos(m::TAU * u2);
}

Rng& Rng::unseeded() {
  static Rng rng([] {
    std::random_device rd;
    return (static_cast<uint64_t>(rd()) << 32) ^ rd();
  }());
  return rng;
}

}  // namespace qv
