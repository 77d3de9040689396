// The most one round of sword trial can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Sword trial: straw volleys of up to four at least 1.0 + 0.3 (n - 1) s apart
// over 45 s and two golds' 2 s; the m-th cut of one stroke earns 10 (m - 1)
// more, and a stroke may last the round.
int64_t sayyaf(int64_t, int64_t) {
  const int64_t cuts = int64_t(49.0 * 4 / 1.9) + 1 + 4;
  return COMBO * (15 * cuts + 5 * cuts * (cuts - 1) + 2 * (40 - 15));
}

}  // namespace qv::mini_bound
