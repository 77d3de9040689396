/*
 * Deals packs of foes for a share k of the round: either a lone runner or a loose ring of walkers.
 * Both go through one helper that draws a foe's own timing and sway, and the order of draws fixes
 * the layout for a seed.
 */
#include "game/mini_naffat_deal.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"

namespace qv::mini_naffat {
Foe foe(Rng& rng, bool runner, float x, float z, float speed) {
  Foe f;
  f.runner = runner;
  f.x = x;
  f.z = z;
  f.speed = speed;
  f.start = float(rng.randf() * 0.6);
  // A runner takes no draw here, so it uses one fewer than a walker.
  f.sway = runner ? RUNNER_SWAY : float(rng.randf_range(0.5, 1.3));
  f.phase = rng.randf() * 2 * m::PI;
  return f;
}

double beat(Rng& rng) { return rng.randf_range(0.85, 1.15); }

std::vector<Foe> pack(Rng& rng, double k, bool runner_may) {
  std::vector<Foe> out;
  const float cx = float(rng.randf_range(-(WIDE - 1.5), WIDE - 1.5));
  if (runner_may && k > RUNNER_AFTER && rng.randf() < 0.12) {
    out.push_back(foe(rng, true, cx, FAR, RUNNER_SPEED));
    return out;
  }
  // Starts at 2 to 4 and can reach 7 with both extras.
  int n = int(rng.randi_range(2, 4));
  if (k > BIGGER_AFTER && rng.randf() < 0.5) n += 1;
  // Made for every pack, so a layout never hangs on the clock's share alone.
  if (rng.randf() < 0.15) n += 2;
  const float speed = float(rng.randf_range(2.3, 3.0) + 1.3 * k);
  for (int i = 0; i < n; ++i) {
    // Even spacing plus up to 0.8 rad of jitter; at seven foes the spacing is still about 0.9, so
    // they keep their order round the ring.
    const double a = 2 * m::PI * i / n + rng.randf() * 0.8;
    const double r = rng.randf_range(0.7, 1.5);
    const float x = std::clamp(float(cx + r * std::cos(a)), -WIDE, WIDE);
    const float z = float(FAR + r * std::sin(a) - rng.randf() * 0.6);
    const float s = speed * float(rng.randf_range(0.94, 1.06));
    out.push_back(foe(rng, false, x, z, s));
  }
  return out;
}

}  // namespace qv::mini_naffat
