#pragma once
// Marksman: the range's rules the daily bound counts by (the reload, how near
// targets stand, the bolt's speed, the bullseye and the gold targets' worth
// and time) and the most a round can score. Targets spawn at the hits'
// times, so no seed deals a layout the backend could lay.
#include <cstdint>

namespace qv::mini::rami {

struct Rules {
  static constexpr double RELOAD = 0.5;         // the least time between bolts
  static constexpr double NEAR = 12, FAR = 34;  // targets' distances down the range
  static constexpr float BOLT_SPEED = 46.0f;    // m/s
  static constexpr int BULL = 50;               // the bullseye's points
  static constexpr int GOLDS = 2;               // gold targets a round, at most
  static constexpr int GOLD_TIMES = 2;          // a gold target's points are doubled
  static constexpr double GOLD_TIME = 3.0;      // and a hit on one adds seconds
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::rami
