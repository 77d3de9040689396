// The most one round of tent pegging can score.
#include <algorithm>
#include <vector>

#include "game/mini_bounds.hpp"
#include "game/mini_tent_deal.hpp"

namespace qv::mini_bound {

// Tent pegging: the seed sets the track. The played clock sets the speed, 8
// rising to 12 m/s: 450 m in 45 s, frame steps of 0.1 s riding on ahead of
// the clock by 1.6 m at most, and each gold ring's 2 s ridden again at
// 12 m/s at most. A flawless lancer strikes every target the lance reaches
// (1.7 m ahead) perfectly, a peg 20, a ring 30, a gold 80, and those still
// 0.13 s off at the end for their plain points, at the combo as it grows;
// the count sent (targets struck) keeps only its best.
int64_t rammah(int64_t seed, int64_t count) {
  const double time = MiniGames::round_of("rammah")->time;
  const double rise = TentDeal::SPEED_HI - TentDeal::SPEED_LO;
  // The speed is taken after the clock's step: a step's rise ahead, and the last step over the end.
  const double ride = time * (TentDeal::SPEED_LO + TentDeal::SPEED_HI) / 2 + FRAME_STEP * (rise + TentDeal::SPEED_HI);
  const double per_gold = TentDeal::GOLD_TIME * TentDeal::SPEED_HI + FRAME_STEP * rise;
  const double ahead = TentDeal::REACH + TentDeal::PERFECT * TentDeal::SPEED_HI;
  const double late = TentDeal::REACH + TentDeal::GOOD * TentDeal::SPEED_HI;  // struck early, not perfect
  Rng rng{uint64_t(seed)};
  double next_x = TentDeal::FIRST;
  int gold_left = TentDeal::GOLDS;
  std::vector<TentDeal::Target> track;
  while (next_x < ride + TentDeal::GOLDS * per_gold + late) {
    const TentDeal::Placing p = TentDeal::place(rng, next_x, gold_left);
    track.insert(track.end(), p.target.begin(), p.target.begin() + p.targets);
  }
  // How far he rides by the end: a gold ring struck lengthens the ride.
  double end = ride;
  for (int golds = 0, seen = -1; golds != seen;) {
    seen = golds;
    golds = int(std::count_if(track.begin(), track.end(), [&](const TentDeal::Target& t) {
      return t.kind == TentDeal::GOLD && t.x <= end + late;
    }));
    end = ride + golds * per_gold;
  }
  std::vector<int64_t> points;
  for (const TentDeal::Target& t : track) {
    if (t.x <= end + ahead) points.push_back(2 * TentDeal::POINTS[size_t(t.kind)]);
    else if (t.x <= end + late) points.push_back(TentDeal::POINTS[size_t(t.kind)]);
  }
  return combo_best_of(std::move(points), count);
}

}  // namespace qv::mini_bound
