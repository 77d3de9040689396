#include "game/mini/hakeem.hpp"

#include "game/mini/round.hpp"

namespace qv::mini::hakeem {

// The k-th remedy made is k + 2 bowls long and pays 20 per bowl at combo
// min(5, k) (the combo waits 15 s, longer than any remedy takes); a spoilt
// one only shortens the next and drops the combo. A remedy of L bowls takes
// at least the rest (0.6 s, less at most one 0.1 s frame the shell may count
// into it) and L shown notes of max(0.3, 0.5 - 0.04 (L - 3)) + 0.1 s; the
// taps themselves may all come in one frame. Which bowls are dealt never
// matters, so the seed does not either; a count is the remedies made.
int64_t bound(int64_t, int64_t count) {
  const double round = MiniGames::round_of("hakeem")->time;
  double t = 0;
  int64_t points = 0;
  for (int64_t k = 1; count < 0 || k <= count; ++k) {
    const int64_t len = k + Rules::START_LEN - 1;
    t += Rules::REST - FRAME_STEP + double(len) * (Rules::step_time(int(len)) + Rules::GAP);
    if (t > round) break;
    points += Rules::BOWL_POINTS * len * std::min(COMBO, k);
  }
  return points;
}

}  // namespace qv::mini::hakeem
