// The most one round of dune run can score.
#include <algorithm>
#include <vector>

#include "game/mini_bounds.hpp"
#include "game/mini_combo.hpp"
#include "game/mini_dune_deal.hpp"

namespace qv::mini_bound {

// Dune run: the seed lays the track. A flawless runner never trips, so the
// played clock alone sets his speed, 8 rising to 13 m/s: 472.5 m in 45 s, a
// frame step of at most 0.1 s running on ahead of the clock by 1.8 m at
// most, and each gold gem's 2 s run again at 13 m/s at most (and its own step). He clears every
// obstacle he passes (10) and takes every gem he reaches (5, a gold 30); the
// count sent (whole metres) ends his run within a metre more.
int64_t kashshaf(int64_t seed, int64_t count) {
  const double time = MiniGames::round_of("kashshaf")->time;
  const double run = time * (DuneDeal::SPEED_START + DuneDeal::SPEED_END) / 2 + 0.1 * (5 + 13);
  const double per_gold = DuneDeal::GOLD_TIME * DuneDeal::SPEED_END + 0.1 * 5;
  Rng rng{uint64_t(seed)};
  double next_x = DuneDeal::FIRST;
  int gold_left = 2;
  std::vector<DuneDeal::Placing> track;
  while (next_x - 1.4 < run + 2 * per_gold) track.push_back(DuneDeal::place(rng, next_x, gold_left));
  // Where he can be by the end: a gold gem reached lengthens the run.
  double end = run;
  for (int golds = 0, seen = -1; golds != seen;) {
    seen = golds;
    golds = 0;
    for (const DuneDeal::Placing& p : track)
      for (int i = 0; i < p.gems; ++i) golds += p.gem[size_t(i)].gold && p.gem[size_t(i)].x - 0.65 < end;
    end = run + golds * per_gold;
  }
  if (count >= 0) end = std::min(end, double(count) + 1);
  std::vector<int64_t> points;
  for (const DuneDeal::Placing& p : track) {
    if (p.x + DuneDeal::BOXES[size_t(p.kind)].w * 0.5 + DuneDeal::BODY_W * 0.5 < end)
      points.push_back(DuneDeal::CLEARED);
    for (int i = 0; i < p.gems; ++i) {
      const DuneDeal::Gem& g = p.gem[size_t(i)];
      if (g.x - 0.65 < end) points.push_back(g.gold ? DuneDeal::GOLD : DuneDeal::GEM);
    }
  }
  return mini_combo::best(std::move(points), -1);
}

}  // namespace qv::mini_bound
