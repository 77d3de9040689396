/*
 * Draws one volley: its size from the played time, then the wait, the straws and perhaps a jar.
 */
#include "game/mini_sword_deal.hpp"

#include <cstddef>

namespace qv {

SwordDeal::Volley SwordDeal::volley(Rng& rng, double p, int& gold_left) {
  Volley v;
  int n = 1;
  if (p > TWO_FROM) n = rng.randf() < 0.55 ? 2 : 1;
  if (p > THREE_FROM) n = int(rng.randi_range(2, 3));
  // Past FOUR_FROM all three size draws are spent and the last one wins.
  if (p > FOUR_FROM) n = int(rng.randi_range(2, 4));
  v.next = rng.randf_range(VOLLEY, VOLLEY + VOLLEY_SPREAD) + VOLLEY_EACH * (n - 1);
  for (int i = 0; i < n; ++i) {
    Kind kind = rng.randf() < 0.62 ? BALE : BUNDLE;
    if (gold_left > 0 && p > GOLD_FROM && rng.randf() < 0.07) {
      kind = GOLD;
      --gold_left;
    }
    // The first straw's delay is 0, yet its draw is still spent.
    const double delay = double(i) * rng.randf_range(0.12, 0.32);
    v.item[size_t(v.items++)] = {delay, kind};
  }
  if (p > JAR_FROM && rng.randf() < (p >= JARS_MORE_FROM ? 0.34 : 0.24))
    v.item[size_t(v.items++)] = {rng.randf_range(0.0, 0.4), JAR};
  return v;
}

}  // namespace qv
