// The most one round of market deals can score.
#include <algorithm>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {

// Market deals: every carpet (12, 16, then 20 cards) pairs in one turn of
// each card for a player who knows it or guesses right, which the seed
// cannot rule out, so the seed does not matter. Turns come three a second at
// most (faster than anyone can aim); a deal is 20 times the combo as it
// grows, a cleared carpet 6 s more and the next one turnable 0.9 + 0.25 s
// later; the count sent (deals) keeps only its first deals.
int64_t tajir(int64_t, int64_t count) {
  constexpr double TURN = 1.0 / 3;
  double clock = MiniGames::round_of("tajir")->time, start = 0;
  int64_t deals = 0;
  for (int board = 0; board < 1000; ++board) {
    const int cards = board == 0 ? 12 : board == 1 ? 16 : 20;
    int made = 0;
    while (made < cards / 2 && start + (2 * made + 1) * TURN <= clock) ++made;
    deals += made;
    if (made < cards / 2) break;
    start += (cards - 1) * TURN + 0.9 + 0.25;
    clock += 6;
  }
  if (count >= 0) deals = std::min(deals, count);
  int64_t sum = 0;
  for (int64_t k = 1; k <= deals; ++k) sum += 20 * std::min(k, COMBO);
  return sum;
}

}  // namespace qv::mini_bound
