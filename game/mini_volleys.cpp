#include "game/mini_volleys.hpp"

#include <algorithm>

namespace qv {

bool Volleys::next(Rng& rng, double clock, double round_time, Volley& v) {
  if (!(next_at < clock + AHEAD && next_at < round_time - CLOSE)) return false;
  v.side = rng.randf() < 0.5 ? -1 : 1;
  double t = next_at;
  if (v.side != last_side && t - last_at < SWITCH) t = last_at + SWITCH;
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
    if (ARCHERS[size_t(i)].side == v.side && ARCHERS[size_t(i)].from <= t - SETTLE) ready[nr++] = i;
  v.archer = ready[rng.randi() % uint32_t(std::max(1, nr))];
  v.at = t;
  last_side = v.side;
  last_at = t;
  double gap = (1.3 + (0.62 - 1.3) * std::clamp(t / 40.0, 0.0, 1.0)) * rng.randf_range(0.85, 1.15);
  if (t > 12 && rng.randf() < 0.25) gap = rng.randf_range(0.18, 0.26);
  next_at = t + gap;
  v.speed = rng.randf_range(ARROWS[size_t(v.kind)].lo, ARROWS[size_t(v.kind)].hi);
  return true;
}

std::vector<Volleys::Volley> Volleys::round(uint64_t seed, double round_time) {
  std::vector<Volley> out;
  Rng rng(seed);
  Volleys plan;
  Volley v{};
  // A clock past the round's end plans every volley at once, in the order the round draws them.
  while (plan.next(rng, round_time + AHEAD, round_time, v)) out.push_back(v);
  return out;
}

}  // namespace qv
