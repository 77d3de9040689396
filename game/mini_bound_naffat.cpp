// The most one round of fire pots can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Fire pots: packs of up to seven ghouls at least 1.1475 s apart over 45 s and
// two runners' 3 s; a foe lives at most 10.2 s on the field, so a burst takes
// at most the foes of nine packs and the two runners, and pays 10 n + 5 n (n - 1)
// (a runner 40 more).
int64_t naffat(int64_t, int64_t) {
  const int64_t foes = 7 * slots(51, 0.8, 1.1475);
  const int64_t most = 7 * 9 + 2;
  return COMBO * (foes * (10 + 5 * (most - 1)) + 2 * 40);
}

}  // namespace qv::mini_bound
