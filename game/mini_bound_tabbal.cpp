// The most one round of drum beat can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// The fixed chart: 114 notes, all perfect.
int64_t tabbal(int64_t, int64_t) { return 10 + 20 + 30 + 40 + 50 * 110; }

}  // namespace qv::mini_bound
