// The most one round of shield wall can score.
#include <algorithm>

#include "game/mini_bounds.hpp"
#include "game/mini_volleys.hpp"

namespace qv::mini_bound {

// The try's seed deals the volleys: each arrow parried for twice its kind's
// points, none missed, so no second is taken off and every volley planned
// arrives; arrivals come under 1.5 s apart, inside the 3 s combo gap. The
// count is the arrows blocked: the best that many of them with the combo.
int64_t faris(int64_t seed, int64_t count) {
  std::vector<int64_t> points;
  for (const Volleys::Volley& v : Volleys::round(uint64_t(seed), MiniGames::round_of("faris")->time))
    points.push_back(2 * Volleys::ARROWS[size_t(v.kind)].points);
  return combo_best(std::move(points), count);
}

}  // namespace qv::mini_bound
