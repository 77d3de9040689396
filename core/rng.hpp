#pragma once
// The one seeded generator of the game, the match server and the tools.
//
// Core: PCG32 (XSH-RR output, 64-bit LCG state, fixed increment). One seed gives
// one sequence on every machine, because everything below is integer arithmetic
// or exact conversions.
//
// Derived draws (each takes exactly the draws listed, in this order):
//   randi()               one 32-bit draw u
//   randf()               u * 2^-32, a double in [0, 1)            (1 draw)
//   randf_range(lo, hi)   lo + (hi - lo) * randf()                  (1 draw)
//   randi_range(lo, hi)   lo + floor(u * span / 2^32), span = hi-lo+1, inclusive;
//                         bounds given the wrong way round are swapped (1 draw)
//   randfn(mean, dev)     Box-Muller: u1 = 1 - randf(), u2 = randf(),
//                         mean + dev * sqrt(-2 ln u1) * cos(2 pi u2) (2 draws)
// Never use the standard library's distributions for game randomness: their
// results differ between standard libraries.
#include <cstdint>

namespace qv {

class Rng {
 public:
  static constexpr uint64_t kIncrement = 1442695040888963407ULL;

  explicit Rng(uint64_t seed_value = 0) { seed(seed_value); }

  void seed(uint64_t seed_value);
  uint32_t randi();
  double randf();
  double randf_range(double lo, double hi);
  int64_t randi_range(int64_t lo, int64_t hi);
  double randfn(double mean = 0.0, double deviation = 1.0);

  uint64_t state() const { return state_; }
  void set_state(uint64_t s) { state_ = s; }

  // Process-wide generator for things that take no part in any battle (screen
  // particles). Seeded from the OS once.
  static Rng& unseeded();

 private:
  uint64_t state_ = 0;
};

}  // namespace qv
