#include "game/mini/bahhar.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include "game/mini/round.hpp"

namespace qv::mini::bahhar {

// Six oysters at the start and one a grow, the grows at least 0.9 s apart
// from the first frame on, over the round and two gold pearls' 3 s. A pearl
// grown in the round's last LAST s cannot reach the surface: it is taken no
// sooner than GROW after it grows, less the frame it grew in (which already
// counts towards it), and from the shallowest oyster the diver still has
// RISE m to rise at SPEED at most. A haul of n pearls pays their points (at
// most a black's, a gold's more) and the haul's bonus, n at most the bag's 6,
// at the combo of the haul's place (the combo waits 15 s): the best split of
// the pearls into hauls bounds the round, of the count's pearls with a count.
// Every draw of the sea (where an oyster grows, gold or not, the jellyfish)
// falls between the player's moves, so no timing can be ruled out and the
// seed bounds nothing further.
int64_t bound(int64_t, int64_t count) {
  using R = Rules;
  constexpr int64_t BAG = R::BAG, BEST = R::POINTS[R::BLACK], GOLD = R::POINTS[R::GOLD], GOLDS = R::GOLDS;
  constexpr double RISE = double(R::SURFACE) - (double(R::shallowest()) + double(R::TAKE));
  constexpr double LAST = R::GROW - FRAME_STEP + RISE / double(R::SPEED);
  const double round = MiniGames::round_of("bahhar")->time;
  int64_t pearls = R::START_OYSTERS + slots(round + R::GOLD_TIME * GOLDS - LAST, 0, R::GROW_GAP);
  if (count >= 0) pearls = std::min(pearls, count);
  if (pearls <= 0) return 0;
  // most[p][c]: the best of p pearls in hauls made with the combo at c before.
  constexpr int64_t NONE = -1;
  std::vector<std::array<int64_t, COMBO + 1>> most(size_t(pearls) + 1);
  for (auto& row : most) row.fill(NONE);
  for (int64_t c = 0; c <= COMBO; ++c) most[0][size_t(c)] = 0;
  for (int64_t p = 1; p <= pearls; ++p)
    for (int64_t c = 0; c <= COMBO; ++c) {
      const int64_t next = std::min<int64_t>(COMBO, c + 1);
      for (int64_t n = 1; n <= std::min<int64_t>(BAG, p); ++n) {
        const int64_t rest = most[size_t(p - n)][size_t(next)];
        if (rest == NONE) continue;
        most[size_t(p)][size_t(c)] = std::max(most[size_t(p)][size_t(c)], next * (BEST * n + R::haul_bonus(n)) + rest);
      }
    }
  // The two gold pearls, at the top combo.
  return most[size_t(pearls)][0] + COMBO * (GOLD - BEST) * std::min<int64_t>(GOLDS, pearls);
}

}  // namespace qv::mini::bahhar
