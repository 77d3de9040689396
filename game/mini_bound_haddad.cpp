// The most one round of hot iron can score.
#include <algorithm>

#include "game/mini_bounds.hpp"
#include "game/mini_forge.hpp"

namespace qv::mini_bound {

// The try's seed deals the spots; at the soonest, each is struck white-hot
// for the top heat's points the moment it lights, the combo rising from the
// first (spots come under a second apart, well inside its 2.5 s). The count
// is the spots struck: no more than light up.
int64_t haddad(int64_t seed, int64_t count) {
  const auto spots = int64_t(ForgeSpots::soonest(uint64_t(seed), MiniGames::round_of("haddad")->time).size());
  if (count > spots) return -1;
  return ForgeSpots::HEAT.front().points * combo_sum(count < 0 ? spots : count);
}

}  // namespace qv::mini_bound
