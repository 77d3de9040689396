#pragma once
// The daily streak's fixed numbers: milestone lengths with their rewards, the
// repeat after the last milestone, and the guard numbers. Pure: no state.
#include <array>

#include "core/json.hpp"

namespace qv {

class StreakRules {
 public:
  StreakRules() = delete;

  struct Milestone {
    int n;
    int coins;
    int chest;  // cards; 0 for none
  };
  static constexpr std::array<Milestone, 6> MILESTONES = {
      {{3, 100, 0}, {7, 200, 3}, {14, 300, 4}, {30, 500, 5}, {50, 700, 5}, {100, 1000, 8}}};
  static constexpr int AFTER = 50;
  static constexpr int GUARD_EVERY = 7;
  static constexpr int GUARDS_MAX = 2;

  // {"n", "coins", "chest"} of a streak length: a table row, the last row's
  // reward again every AFTER days past it, otherwise empty.
  static Json milestone(int n);
  // The smallest milestone length above n.
  static int next_milestone(int n);
  static bool guard_day(int n);
};

}  // namespace qv
