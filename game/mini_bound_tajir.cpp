// The most one round of market deals can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Market deals: a deal is 20; each cleared board (12, 16, then 20 cards) gives
// 6 s, the next comes 0.9 s later. A board takes at least one turn of each
// card, at three turns a second: faster than any blind pairing can go.
int64_t tajir(int64_t, int64_t) {
  double used = 0, clock = 45;
  int64_t deals = 0;
  for (int board = 0;; ++board) {
    const int cards = board == 0 ? 12 : board == 1 ? 16 : 20;
    used += (board > 0 ? 0.9 : 0.0) + cards / 3.0;
    deals += cards / 2;
    if (used > clock) break;  // that board's deals stay counted, unfinished
    clock += 6;
  }
  return COMBO * 20 * deals;
}

}  // namespace qv::mini_bound
