#include "game/mini/faris.hpp"

#include <algorithm>

#include "game/mini/round.hpp"

namespace qv::mini::faris {

bool Deal::next(Rng& rng, double clock, double round_time, Volley& v) {
  using R = Rules;
  if (!(next_at < clock + R::AHEAD && next_at < round_time - R::CLOSE)) return false;
  v.side = rng.randf() < 0.5 ? -1 : 1;
  double t = next_at;
  if (v.side != last_side && t - last_at < R::SWITCH) t = last_at + R::SWITCH;
  // Fast arrows join from 9 s, fire ones from 16 s, fast ones twice as often from 28 s.
  int pool[6] = {0, 0, 0};
  int n = 3;
  if (t > 9) pool[n++] = 1;
  if (t > 16) pool[n++] = 2;
  if (t > 28) pool[n++] = 1;
  v.kind = pool[rng.randi() % uint32_t(n)];
  int ready[4];
  int nr = 0;
  for (int i = 0; i < 4; ++i)
    if (R::ARCHERS[size_t(i)].side == v.side && R::ARCHERS[size_t(i)].from <= t - R::SETTLE) ready[nr++] = i;
  v.archer = ready[rng.randi() % uint32_t(std::max(1, nr))];
  v.at = t;
  last_side = v.side;
  last_at = t;
  double gap = (1.3 + (0.62 - 1.3) * std::clamp(t / 40.0, 0.0, 1.0)) * rng.randf_range(0.85, 1.15);
  if (t > 12 && rng.randf() < 0.25) gap = rng.randf_range(0.18, 0.26);
  next_at = t + gap;
  v.speed = rng.randf_range(R::ARROWS[size_t(v.kind)].lo, R::ARROWS[size_t(v.kind)].hi);
  return true;
}

std::vector<Deal::Volley> Deal::round(uint64_t seed, double round_time) {
  std::vector<Volley> out;
  Rng rng(seed);
  Deal plan;
  Volley v{};
  // A clock past the round's end plans every volley at once, in the order the round draws them.
  while (plan.next(rng, round_time + Rules::AHEAD, round_time, v)) out.push_back(v);
  return out;
}

// The try's seed deals the volleys: each arrow parried perfectly, none
// missed, so no second is taken off and every volley planned arrives;
// arrivals come under 1.5 s apart, inside the 3 s combo gap. The count is
// the arrows blocked: the best that many of them with the combo.
int64_t bound(int64_t seed, int64_t count) {
  std::vector<int64_t> points;
  for (const Deal::Volley& v : Deal::round(uint64_t(seed), MiniGames::round_of("faris")->time))
    points.push_back(Rules::PERFECT_TIMES * Rules::ARROWS[size_t(v.kind)].points);
  return combo_best(std::move(points), count);
}

}  // namespace qv::mini::faris
