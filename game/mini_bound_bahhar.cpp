// The most one round of pearl dive can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Six oysters at the start and one at least 0.9 s apart over 50 s and two
// gold pearls' 3 s; a black pearl 20 and a full bag's 15 a pearl; gold 40.
int64_t bahhar(int64_t, int64_t) { return COMBO * ((6 + slots(56, 0, 0.9)) * 35 + 2 * 20); }

}  // namespace qv::mini_bound
