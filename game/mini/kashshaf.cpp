#include "game/mini/kashshaf.hpp"

#include <algorithm>
#include <vector>

#include "game/mini/round.hpp"

namespace qv::mini::kashshaf {

Deal::Placing Deal::place(Rng& rng, double& next_x, int& gold_left) {
  using R = Rules;
  static constexpr R::Kind kinds[6] = {R::ROCK, R::FLAT, R::CACTUS, R::CACTUS, R::TALL, R::TALL};
  Placing p;
  const uint32_t n = 4u + (next_x > 70 ? 1u : 0u) + (next_x > 200 ? 1u : 0u);
  p.kind = kinds[rng.randi() % n];
  p.x = next_x;
  p.turn = float(rng.randf_range(-20, 20)) + (p.kind == R::FLAT ? 90.0f : 0.0f);
  p.err = rng.randf_range(-0.07, 0.07);
  p.skip = rng.randf() < 0.06;
  auto gem = [&](double gx, double gy) {
    Gem& g = p.gem[size_t(p.gems++)];
    g.x = gx;
    g.y = gy;
    g.gold = gold_left > 0 && gx > 100 && rng.randf() < 0.035;
    if (g.gold) --gold_left;
  };
  if (rng.randf() < 0.65) {
    const double top = R::BOXES[size_t(p.kind)].h + (p.kind == R::TALL ? 1.5 : 1.0);
    gem(next_x - R::SPREAD, top - 0.42);
    gem(next_x, top);
    gem(next_x + R::SPREAD, top - 0.42);
  }
  const double gap = (R::SPEED_START + (R::SPEED_END - R::SPEED_START) * std::clamp(next_x / 470, 0.0, 1.0)) *
                     rng.randf_range(1.05, 1.7);
  if (rng.randf() < 0.5)
    for (double f : {0.38, 0.49, 0.60}) gem(next_x + f * gap, 0.8);
  next_x += gap;
  return p;
}

// The seed lays the track. A flawless runner never trips, so the
// played clock alone sets his speed, 8 rising to 13 m/s: 472.5 m in 45 s,
// frame steps of 0.1 s running on ahead of the clock by 1.8 m at most, and
// each gold gem's 2 s run again at 13 m/s at most. He clears every obstacle
// he passes (10) and takes every gem he reaches (5, a gold 30), at the combo
// as it grows; the count sent (whole metres) ends his run within a metre.
int64_t bound(int64_t seed, int64_t count) {
  const double time = MiniGames::round_of("kashshaf")->time;
  using R = Rules;
  const double rise = R::SPEED_END - R::SPEED_START;
  // The speed is taken after the clock's step: a step's rise ahead, and the last step over the end.
  const double run = time * (R::SPEED_START + R::SPEED_END) / 2 + FRAME_STEP * (rise + R::SPEED_END);
  const double per_gold = R::GOLD_TIME * R::SPEED_END + FRAME_STEP * rise;
  Rng rng{uint64_t(seed)};
  double next_x = R::FIRST;
  int gold_left = R::GOLDS;
  std::vector<Deal::Placing> track;
  while (next_x - R::SPREAD < run + R::GOLDS * per_gold) track.push_back(Deal::place(rng, next_x, gold_left));
  // Where he can be by the end: a gold gem reached lengthens the run.
  double end = run;
  for (int golds = 0, seen = -1; golds != seen;) {
    seen = golds;
    golds = 0;
    for (const Deal::Placing& p : track)
      for (int i = 0; i < p.gems; ++i) golds += p.gem[size_t(i)].gold && p.gem[size_t(i)].x - R::PICKUP < end;
    end = run + golds * per_gold;
  }
  if (count >= 0) end = std::min(end, double(count) + 1);
  std::vector<int64_t> points;
  for (const Deal::Placing& p : track) {
    if (p.x + R::BOXES[size_t(p.kind)].w * 0.5 + R::BODY_W * 0.5 < end) points.push_back(R::CLEARED);
    for (int i = 0; i < p.gems; ++i) {
      const Deal::Gem& g = p.gem[size_t(i)];
      if (g.x - R::PICKUP < end) points.push_back(g.gold ? R::GOLD : R::GEM);
    }
  }
  return combo_best(std::move(points));
}

}  // namespace qv::mini::kashshaf
