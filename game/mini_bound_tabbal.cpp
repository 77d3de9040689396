// The most one round of drum beat can score.
#include <algorithm>

#include "game/mini_bounds.hpp"
#include "game/mini_drum_chart.hpp"

namespace qv::mini_bound {

// The chart is the same every try: every note struck perfectly for 10, the
// combo rising from the first (the notes come far closer than its 3 s gap).
// The count is the notes struck: no more than the chart holds.
int64_t tabbal(int64_t, int64_t count) {
  static const int64_t notes = int64_t(DrumChart::of(MiniGames::round_of("tabbal")->time).notes.size());
  if (count > notes) return -1;
  return 10 * combo_sum(count < 0 ? notes : count);
}

}  // namespace qv::mini_bound
