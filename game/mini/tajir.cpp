#include "game/mini/tajir.hpp"

#include <algorithm>

#include "game/mini/round.hpp"

namespace qv::mini::tajir {

// A player who knows the carpet, or guesses right, pairs it in one turn of
// each card, and the seed cannot rule that out, so it does not matter here.
// Turns come three a second at most (faster than anyone can aim); a deal
// earns 20 times the combo as it grows, a cleared carpet 6 s, and the next
// carpet's first card can be turned 0.9 + 0.25 s later; the count sent
// (deals) keeps only its first deals.
int64_t bound(int64_t, int64_t count) {
  using R = Rules;
  constexpr double TURN = 1.0 / 3;
  double clock = MiniGames::round_of("tajir")->time, start = 0;
  int64_t deals = 0;
  // Each 20-card carpet takes 1.5 s more than it gives: the loop ends.
  for (size_t board = 0;; ++board) {
    const R::Size size = R::BOARDS[std::min(board, R::BOARDS.size() - 1)];
    const int cards = size.cols * size.rows;
    int made = 0;
    while (made < cards / 2 && start + (2 * made + 1) * TURN <= clock) ++made;
    deals += made;
    if (made < cards / 2) break;
    start += (cards - 1) * TURN + R::NEXT_DEAL + R::DEAL_IN;
    clock += R::CLEAR_TIME;
  }
  if (count >= 0) deals = std::min(deals, count);
  int64_t sum = 0;
  for (int64_t k = 1; k <= deals; ++k) sum += R::DEAL * std::min(k, COMBO);
  return sum;
}

}  // namespace qv::mini::tajir
