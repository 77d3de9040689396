#pragma once
// The pearl dive's rules the backend bounds a round by: the bag, the
// pearls' worth, the haul's bonus, how soon oysters grow and the gold
// pearls' seconds.
#include <array>
#include <cstdint>

namespace qv {

struct DiveRules {
  static constexpr int BAG = 6;             // pearls the diver carries up at once
  static constexpr int START_OYSTERS = 6;   // grown before the round
  static constexpr double GROW_GAP = 0.9;   // the least time between two grows
  static constexpr int GOLDS = 2;           // gold pearls a round, at most
  static constexpr double GOLD_TIME = 3.0;  // seconds a gold pearl adds
  enum Kind { WHITE, PINK, BLACK, GOLD };
  static constexpr std::array<int, 4> POINTS = {5, 10, 20, 40};
  // A haul of n pearls pays their points and this.
  static constexpr int64_t haul_bonus(int64_t n) { return 3 * n * (n - 1); }
};

}  // namespace qv
