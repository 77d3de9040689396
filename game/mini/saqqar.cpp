#include "game/mini/saqqar.hpp"

#include <algorithm>
#include <climits>

#include "game/mini/round.hpp"

namespace qv::mini::saqqar {

Deal::Spawn Deal::spawn(Rng& rng, bool late, bool may_gold) {
  using R = Rules;
  Spawn s;
  s.wait = late ? rng.randf_range(R::LATE_LO, R::LATE_HI) : rng.randf_range(R::EARLY_LO, R::EARLY_HI);
  bool golden = false;
  if (may_gold && rng.randf() < 0.07) {
    golden = true;
    s.kind = R::GOLDEN;
  }
  if (!golden) s.kind = rng.randf() < 0.45 ? R::SANDGROUSE : R::HOUBARA;
  s.dir = rng.randf() < 0.5 ? 1.0 : -1.0;
  const R::Bird& k = R::BIRDS[std::size_t(s.kind)];
  s.speed = rng.randf_range(k.speed_lo, k.speed_hi);
  s.y = rng.randf();
  s.birds = k.flock;
  for (int i = 0; i < s.birds; ++i) s.phase[std::size_t(i)] = rng.randf();
  return s;
}

namespace {

using R = Rules;

constexpr double GOLD_SECONDS = R::BIRDS[R::GOLDEN].seconds;
// Golden birds are drawn for once the clock is under 35 s; until a spawn
// comes at 10 s in, or back above 35 s for 3 s after the first one is caught.
constexpr double GOLD_AT = R::GOLD_AFTER, PAUSE_TO = R::GOLD_AFTER + GOLD_SECONDS;

// Where the golden draw stands: not made yet, made, left out while a caught
// golden bird's seconds hold the clock above 35 s, and made again for good.
enum Gold { NOT_YET, MADE, PAUSED, AGAIN };

struct Sky {
  Rng rng;
  double soonest = R::FIRST;  // the next spawn's soonest time into the round
  int golds = 0;
  Gold gold = NOT_YET;
  bool may_pause = false;  // the first golden bird is out and no pause yet
  std::array<int64_t, 3> birds{};
};

// A strike of n birds of points P pays P + 10 (n - 1) times the combo, at most
// 5 and 1 on the first: a round pays at most 5 (P + 10 N) for the N birds it
// catches, all of the round's or the count's best, less what the first strike
// misses at combo 1, 4 (P + 10 n) + 10 with P at least a houbara's.
int64_t pay(const std::array<int64_t, 3>& birds, int64_t count) {
  int64_t left = count < 0 ? INT64_MAX : count, sum = 0, n = 0;
  for (R::Kind k : {R::GOLDEN, R::SANDGROUSE, R::HOUBARA}) {
    const int64_t take = std::min(left, birds[size_t(k)]);
    sum += take * (R::BIRDS[size_t(k)].points + R::MORE);
    left -= take;
    n += take;
  }
  const int64_t first_short = (COMBO - 1) * (R::BIRDS[R::HOUBARA].points + R::MORE) + R::MORE;
  return n == 0 ? 0 : COMBO * sum - first_short;
}

// Spawns come on the seed's waits at their soonest (a frame only delays
// them; the late waits are shorter, so a spawn that may fall in the last
// 12 s is timed by the shorter of both). Whether a spawn makes the golden
// draw shifts every later draw and rests on the player's timing (when the
// clock passes 35 s, when a golden bird is caught): each way it can fall is
// followed, and the best is kept.
int64_t fly(Sky sky, int64_t count) {
  const double round = MiniGames::round_of("saqqar")->time;
  // The soonest the clock's last 12 s can begin (golden birds only put it off).
  const double late_at = round - R::LATE;
  int64_t best = 0;
  while (sky.soonest < round + GOLD_SECONDS * sky.golds) {
    bool skip = false, draw = true;
    if (sky.golds < R::GOLDS) {
      switch (sky.gold) {
        case NOT_YET: skip = sky.soonest <= GOLD_AT; break;
        case MADE: skip = sky.may_pause && sky.soonest <= PAUSE_TO; break;
        case PAUSED: skip = sky.soonest <= PAUSE_TO; break;
        case AGAIN: break;
      }
    } else {
      draw = false;
      skip = true;
    }
    if (skip && draw) {
      Sky other = sky;
      other.gold = sky.gold == NOT_YET ? NOT_YET : PAUSED;
      other.may_pause = false;
      Rng peek = other.rng;
      const double u = peek.randf();
      const Deal::Spawn sp = Deal::spawn(other.rng, false, false);
      other.birds[size_t(sp.kind)] += sp.birds;
      const double early = R::EARLY_LO + (R::EARLY_HI - R::EARLY_LO) * u;
      const double late = R::LATE_LO + (R::LATE_HI - R::LATE_LO) * u;
      other.soonest = other.soonest <= late_at
                          ? std::min(other.soonest + early, std::max(other.soonest, late_at) + late)
                          : other.soonest + late;
      best = std::max(best, fly(other, count));
    }
    Rng peek = sky.rng;
    const double u = peek.randf();
    const Deal::Spawn sp = Deal::spawn(sky.rng, false, draw);
    sky.birds[size_t(sp.kind)] += sp.birds;
    if (draw) {
      if (sky.gold == NOT_YET) sky.gold = MADE;
      if (sky.gold == PAUSED) sky.gold = AGAIN;
      if (sp.kind == R::GOLDEN) {
        sky.may_pause = sky.golds == 0 && sky.gold == MADE;
        ++sky.golds;
      }
    }
    const double early = R::EARLY_LO + (R::EARLY_HI - R::EARLY_LO) * u;
    const double late = R::LATE_LO + (R::LATE_HI - R::LATE_LO) * u;
    sky.soonest = sky.soonest <= late_at ? std::min(sky.soonest + early, std::max(sky.soonest, late_at) + late)
                                         : sky.soonest + late;
  }
  return std::max(best, pay(sky.birds, count));
}

}  // namespace

// Every bird the seed's spawns can bring in the round (45 s and 3 s a golden
// bird) caught, each at its points, 10 for a strike's company and the top combo.
int64_t bound(int64_t seed, int64_t count) {
  Sky sky;
  sky.rng.seed(uint64_t(seed));
  return fly(sky, count);
}

}  // namespace qv::mini::saqqar
