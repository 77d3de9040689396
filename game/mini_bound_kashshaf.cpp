// The most one round of dune run can score.
#include <algorithm>
#include <vector>

#include "game/mini_bounds.hpp"
#include "game/mini_dune_deal.hpp"

namespace qv::mini_bound {

// Dune run: the seed lays the track. A flawless runner never trips, so the
// played clock alone sets his speed, 8 rising to 13 m/s: 472.5 m in 45 s,
// frame steps of 0.1 s running on ahead of the clock by 1.8 m at most, and
// each gold gem's 2 s run again at 13 m/s at most. He clears every obstacle
// he passes (10) and takes every gem he reaches (5, a gold 30), at the combo
// as it grows; the count sent (whole metres) ends his run within a metre.
int64_t kashshaf(int64_t seed, int64_t count) {
  const double time = MiniGames::round_of("kashshaf")->time;
  using D = DuneDeal;
  const double rise = D::SPEED_END - D::SPEED_START;
  // The speed is taken after the clock's step: a step's rise ahead, and the last step over the end.
  const double run = time * (D::SPEED_START + D::SPEED_END) / 2 + FRAME_STEP * (rise + D::SPEED_END);
  const double per_gold = D::GOLD_TIME * D::SPEED_END + FRAME_STEP * rise;
  Rng rng{uint64_t(seed)};
  double next_x = D::FIRST;
  int gold_left = D::GOLDS;
  std::vector<D::Placing> track;
  while (next_x - D::SPREAD < run + D::GOLDS * per_gold) track.push_back(D::place(rng, next_x, gold_left));
  // Where he can be by the end: a gold gem reached lengthens the run.
  double end = run;
  for (int golds = 0, seen = -1; golds != seen;) {
    seen = golds;
    golds = 0;
    for (const D::Placing& p : track)
      for (int i = 0; i < p.gems; ++i) golds += p.gem[size_t(i)].gold && p.gem[size_t(i)].x - D::PICKUP < end;
    end = run + golds * per_gold;
  }
  if (count >= 0) end = std::min(end, double(count) + 1);
  std::vector<int64_t> points;
  for (const D::Placing& p : track) {
    if (p.x + D::BOXES[size_t(p.kind)].w * 0.5 + D::BODY_W * 0.5 < end) points.push_back(D::CLEARED);
    for (int i = 0; i < p.gems; ++i) {
      const D::Gem& g = p.gem[size_t(i)];
      if (g.x - D::PICKUP < end) points.push_back(g.gold ? D::GOLD : D::GEM);
    }
  }
  return combo_best(std::move(points));
}

}  // namespace qv::mini_bound
