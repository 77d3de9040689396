/*
 * Deals one or two targets at the running position next_x, then moves next_x past them for the
 * following call.
 */
#include "game/mini_tent_deal.hpp"

#include <algorithm>

namespace qv {

TentDeal::Placing TentDeal::place(Rng& rng, double& next_x, int& gold_left) {
  Placing p;
  const double at_speed = SPEED_LO + (SPEED_HI - SPEED_LO) * std::clamp(next_x / 450.0, 0.0, 1.0);
  const bool high = rng.randf() < 0.45;
  Kind kind = high ? RING : PEG;
  if (high && gold_left > 0 && next_x > 90 && rng.randf() < 0.08) {
    kind = GOLD;
    --gold_left;
  }
  p.target[size_t(p.targets++)] = {kind, next_x};
  double gap = rng.randf_range(0.95, 1.5) * at_speed;
  if (next_x > 60 && rng.randf() < 0.22) {
    p.target[size_t(p.targets++)] = {high ? PEG : RING, next_x + 0.5 * at_speed};
    // Widened by the second target's offset, so the next placing starts at least 0.95 of at_speed
    // beyond it.
    gap += 0.5 * at_speed;
  }
  next_x += gap;
  return p;
}

}  // namespace qv
