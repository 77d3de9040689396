/*
 * Draws one spawn in a fixed order, where the kind chosen decides the speed range and how many
 * phases are drawn.
 */
#include "game/mini_saqqar_deal.hpp"

namespace qv::mini_saqqar {

Spawn spawn(Rng& rng, bool late, bool may_gold) {
  Spawn s;
  s.wait = late ? rng.randf_range(LATE_LO, LATE_HI) : rng.randf_range(EARLY_LO, EARLY_HI);
  bool golden = false;
  if (may_gold && rng.randf() < 0.07) {
    golden = true;
    s.kind = GOLDEN;
  }
  // A golden bird skips this draw, so the two paths use the generator differently.
  if (!golden) s.kind = rng.randf() < 0.45 ? SANDGROUSE : HOUBARA;
  s.dir = rng.randf() < 0.5 ? 1.0 : -1.0;
  const Rule& k = RULES[std::size_t(s.kind)];
  s.speed = rng.randf_range(k.speed_lo, k.speed_hi);
  s.y = rng.randf();
  s.birds = k.flock;
  for (int i = 0; i < s.birds; ++i) s.phase[std::size_t(i)] = rng.randf();
  return s;
}

}  // namespace qv::mini_saqqar
