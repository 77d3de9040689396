// The most one round of marksman can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// A bolt at least 0.5 s after the last, 50 for a bullseye, a gold one's 100
// and 3 s twice.
int64_t rami(int64_t, int64_t) { return COMBO * (50 * slots(51, 0, 0.5) + 2 * 50); }

}  // namespace qv::mini_bound
