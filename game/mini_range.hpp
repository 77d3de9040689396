#pragma once
// The marksman's range rules the backend bounds a round by: the reload, how
// near targets stand, the bolt's speed, and the gold targets' worth and time.
#include <cstdint>

namespace qv {

struct RangeRules {
  static constexpr double RELOAD = 0.5;         // the least time between bolts
  static constexpr double NEAR = 12, FAR = 34;  // targets' distances down the range
  static constexpr float BOLT_SPEED = 46.0f;    // m/s
  static constexpr int BULL = 50;               // the bullseye's points
  static constexpr int GOLDS = 2;               // gold targets a round, at most
  static constexpr int GOLD_TIMES = 2;          // a gold target's points are doubled
  static constexpr double GOLD_TIME = 3.0;      // and a hit on one adds seconds
};

}  // namespace qv
