// The most one round of dune run can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Up to 13 m/s for 45 s and two gold gems' 2 s; an obstacle (10) with six
// gems (5) every 8.4 m at least; a gold gem 30.
int64_t kashshaf(int64_t, int64_t) { return COMBO * (40 * (int64_t(13.0 * 49 / 8.4) + 1) + 2 * 25); }

}  // namespace qv::mini_bound
