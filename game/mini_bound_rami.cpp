// The most one round of marksman can score.
#include <algorithm>

#include "game/mini_bounds.hpp"
#include "game/mini_range.hpp"

namespace qv::mini_bound {

// Targets spawn at the hits' times, among wind draws at fixed times, so the
// seed alone fixes no layout: bound over any. A bolt every reload from the
// start, each a bullseye, the combo rising from the first (its 3.5 s gap
// never runs out); both gold targets hit for double and their seconds, the
// last bolt landing by the round's end after the shortest flight, from the
// range's near end. The count is the hits: the best that many can make.
int64_t rami(int64_t, int64_t count) {
  const double end = MiniGames::round_of("rami")->time + RangeRules::GOLDS * RangeRules::GOLD_TIME;
  const int64_t hits = slots(end - RangeRules::NEAR / RangeRules::BOLT_SPEED, 0, RangeRules::RELOAD);
  std::vector<int64_t> points(size_t(hits), RangeRules::BULL);
  for (int g = 0; g < RangeRules::GOLDS && g < hits; ++g) points[size_t(g)] *= RangeRules::GOLD_TIMES;
  return combo_best(std::move(points), count);
}

}  // namespace qv::mini_bound
