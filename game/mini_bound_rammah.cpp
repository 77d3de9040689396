// The most one round of tent pegging can score.
#include <algorithm>
#include <vector>

#include "game/mini_bounds.hpp"
#include "game/mini_combo.hpp"
#include "game/mini_tent_deal.hpp"

namespace qv::mini_bound {

// Tent pegging: the seed sets the track. The played clock sets the speed, 8
// rising to 12 m/s: 450 m in 45 s, a frame step of at most 0.1 s riding on
// ahead of the clock by 1.6 m at most, and each gold ring's 2 s ridden again
// at 12 m/s at most. A flawless lancer strikes every target the lance
// reaches (1.7 m ahead) perfectly, peg 20, ring 30, gold 80, and one within
// 0.13 s of it at the end at least for its plain points; the count sent
// (targets struck) keeps only its best.
int64_t rammah(int64_t seed, int64_t count) {
  const double time = MiniGames::round_of("rammah")->time;
  const double ride = time * (TentDeal::SPEED_LO + TentDeal::SPEED_HI) / 2 + 0.1 * (4 + 12);
  const double per_gold = TentDeal::GOLD_TIME * TentDeal::SPEED_HI + 0.1 * 4;
  const double ahead = TentDeal::REACH + TentDeal::PERFECT * TentDeal::SPEED_HI;
  const double late = TentDeal::REACH + TentDeal::GOOD * TentDeal::SPEED_HI;  // struck early, not perfect
  Rng rng{uint64_t(seed)};
  double next_x = TentDeal::FIRST;
  int gold_left = 2;
  std::vector<TentDeal::Target> track;
  while (next_x < ride + 2 * per_gold + late) {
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
  return mini_combo::best(std::move(points), count);
}

}  // namespace qv::mini_bound
