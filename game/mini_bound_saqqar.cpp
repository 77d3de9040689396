// The most one round of falcon hunt can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Spawns at least 0.7 s apart from 0.6 s over 45 s and two golden birds'
// 3 s; up to three birds a spawn at 15 and 10 for each bird more in a
// strike; a golden one 50.
int64_t saqqar(int64_t, int64_t) { return COMBO * (25 * 3 * slots(51, 0.6, 0.7) + 2 * 35); }

}  // namespace qv::mini_bound
