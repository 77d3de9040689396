// The most one round of tent pegging can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Up to 12 m/s for 45 s and two gold rings' 2 s; a placing of at most two
// targets every 7.6 m; a perfect ring 30, a perfect gold 80.
int64_t rammah(int64_t, int64_t) { return COMBO * (2 * 30 * (int64_t((12.0 * 49 + 1.7) / 7.6) + 1) + 2 * 50); }

}  // namespace qv::mini_bound
