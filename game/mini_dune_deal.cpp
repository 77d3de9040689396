/*
 * Deals one obstacle and its gems per call, moving the caller's position and gold count on for the
 * next call.
 */
#include "game/mini_dune_deal.hpp"

#include <algorithm>

namespace qv {

DuneDeal::Placing DuneDeal::place(Rng& rng, double& next_x, int& gold_left) {
  static constexpr Kind kinds[6] = {ROCK, FLAT, CACTUS, CACTUS, TALL, TALL};
  Placing p;
  // Opens the table by distance: the first four entries up to 70, a fifth past 70, the sixth past
  // 200.
  const uint32_t n = 4u + (next_x > 70 ? 1u : 0u) + (next_x > 200 ? 1u : 0u);
  p.kind = kinds[rng.randi() % n];
  p.x = next_x;
  p.turn = float(rng.randf_range(-20, 20)) + (p.kind == FLAT ? 90.0f : 0.0f);
  p.err = rng.randf_range(-0.07, 0.07);
  p.skip = rng.randf() < 0.06;
  auto gem = [&](double gx, double gy) {
    Gem& g = p.gem[size_t(p.gems++)];
    g.x = gx;
    g.y = gy;
    // The draw happens only when gold is still possible, so reordering these tests would shift
    // every later draw.
    g.gold = gold_left > 0 && gx > 100 && rng.randf() < 0.035;
    if (g.gold) --gold_left;
  };
  if (rng.randf() < 0.65) {
    const double top = BOXES[size_t(p.kind)].h + (p.kind == TALL ? 1.5 : 1.0);
    gem(next_x - SPREAD, top - 0.42);
    gem(next_x, top);
    gem(next_x + SPREAD, top - 0.42);
  }
  const double gap = (SPEED_START + 5 * std::clamp(next_x / 470, 0.0, 1.0)) * rng.randf_range(1.05, 1.7);
  if (rng.randf() < 0.5)
    for (double f : {0.38, 0.49, 0.60}) gem(next_x + f * gap, 0.8);
  next_x += gap;
  return p;
}

}  // namespace qv
