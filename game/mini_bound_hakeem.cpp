// The most one round of healer recipe can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Healer recipe: one remedy of length L pays 20 L and takes at least the
// 0.6 s rest and L shown notes of max(0.3, 0.5 - 0.04 (L - 3)) + 0.1 s; every
// remedy made grows the next by one.
int64_t hakeem(int64_t, int64_t) {
  double t = 0;
  int64_t points = 0;
  for (int len = 3;; ++len) {
    const double step = std::max(0.3, 0.5 - 0.04 * (len - 3));
    t += 0.6 + len * (step + 0.1);
    if (t > 45) break;
    points += 20 * len;
  }
  return COMBO * points;
}

}  // namespace qv::mini_bound
