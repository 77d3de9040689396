#include "game/mini/rami.hpp"

#include <vector>

#include "game/mini/round.hpp"

namespace qv::mini::rami {

// Targets spawn at the hits' times, among wind draws at fixed times, so the
// seed alone fixes no layout: bound over any. A bolt every reload from the
// start, each a bullseye, the combo rising from the first (its 3.5 s gap
// never runs out); both gold targets hit for double and their seconds, the
// last bolt landing by the round's end after the shortest flight, from the
// range's near end. The count is the hits: the best that many can make.
int64_t bound(int64_t, int64_t count) {
  const double end = MiniGames::round_of("rami")->time + Rules::GOLDS * Rules::GOLD_TIME;
  const int64_t hits = slots(end - Rules::NEAR / Rules::BOLT_SPEED, 0, Rules::RELOAD);
  std::vector<int64_t> points(size_t(hits), Rules::BULL);
  for (int g = 0; g < Rules::GOLDS && g < hits; ++g) points[size_t(g)] *= Rules::GOLD_TIMES;
  return combo_best(std::move(points), count);
}

}  // namespace qv::mini::rami
