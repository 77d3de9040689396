// The most one round of shield wall can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Arrows at least 0.93 s apart to 12 s, 0.18 s after, none planned past
// 44.7 s; a perfect fire arrow 40. Each hit takes 2 s off: the clock is
// empty after 12 s at the soonest.
int64_t faris(int64_t, int64_t) { return COMBO * 40 * (slots(12, 2, 0.93) + slots(44.7, 12, 0.18)); }

}  // namespace qv::mini_bound
