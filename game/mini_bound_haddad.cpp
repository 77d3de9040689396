// The most one round of hot iron can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// A spot at least 0.336 s after the last from 0.5 s; white-hot 30.
int64_t haddad(int64_t, int64_t) { return COMBO * 30 * slots(45, 0.5, 0.336); }

}  // namespace qv::mini_bound
