#include "game/mini/rammah.hpp"

#include <algorithm>
#include <vector>

#include "game/mini/round.hpp"

namespace qv::mini::rammah {

Deal::Placing Deal::place(Rng& rng, double& next_x, int& gold_left) {
  using R = Rules;
  Placing p;
  const double at_speed = R::SPEED_LO + (R::SPEED_HI - R::SPEED_LO) * std::clamp(next_x / 450.0, 0.0, 1.0);
  const bool high = rng.randf() < 0.45;
  R::Kind kind = high ? R::RING : R::PEG;
  if (high && gold_left > 0 && next_x > 90 && rng.randf() < 0.08) {
    kind = R::GOLD;
    --gold_left;
  }
  p.target[size_t(p.targets++)] = {kind, next_x};
  double gap = rng.randf_range(0.95, 1.5) * at_speed;
  if (next_x > 60 && rng.randf() < 0.22) {
    p.target[size_t(p.targets++)] = {high ? R::PEG : R::RING, next_x + 0.5 * at_speed};
    gap += 0.5 * at_speed;
  }
  next_x += gap;
  return p;
}

// The seed sets the track. The played clock sets the speed, 8 rising to
// 12 m/s: 450 m in 45 s, frame steps of 0.1 s riding on ahead of the clock by
// 1.6 m at most, and each gold ring's 2 s ridden again at 12 m/s at most. A
// flawless lancer strikes every target the lance reaches (1.7 m ahead)
// perfectly, and those still 0.13 s off at the end for their plain points,
// at the combo as it grows; the count sent (targets struck) keeps only its best.
int64_t bound(int64_t seed, int64_t count) {
  using R = Rules;
  const double time = MiniGames::round_of("rammah")->time;
  const double rise = R::SPEED_HI - R::SPEED_LO;
  // The speed is taken after the clock's step: a step's rise ahead, and the last step over the end.
  const double ride = time * (R::SPEED_LO + R::SPEED_HI) / 2 + FRAME_STEP * (rise + R::SPEED_HI);
  const double per_gold = R::GOLD_TIME * R::SPEED_HI + FRAME_STEP * rise;
  const double ahead = R::REACH + R::PERFECT * R::SPEED_HI;
  const double late = R::REACH + R::GOOD * R::SPEED_HI;  // struck early, not perfect
  Rng rng{uint64_t(seed)};
  double next_x = R::FIRST;
  int gold_left = R::GOLDS;
  std::vector<Deal::Target> track;
  while (next_x < ride + R::GOLDS * per_gold + late) {
    const Deal::Placing p = Deal::place(rng, next_x, gold_left);
    track.insert(track.end(), p.target.begin(), p.target.begin() + p.targets);
  }
  // How far he rides by the end: a gold ring struck lengthens the ride.
  double end = ride;
  for (int golds = 0, seen = -1; golds != seen;) {
    seen = golds;
    golds = int(std::count_if(track.begin(), track.end(),
                              [&](const Deal::Target& t) { return t.kind == R::GOLD && t.x <= end + late; }));
    end = ride + golds * per_gold;
  }
  std::vector<int64_t> points;
  for (const Deal::Target& t : track) {
    if (t.x <= end + ahead) points.push_back(R::PERFECT_TIMES * R::POINTS[size_t(t.kind)]);
    else if (t.x <= end + late) points.push_back(R::POINTS[size_t(t.kind)]);
  }
  return combo_best_of(std::move(points), count);
}

}  // namespace qv::mini::rammah
