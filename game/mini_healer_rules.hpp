#pragma once
// The healer's remedy rules the backend bounds a round by: how long a remedy
// is shown, the rest between remedies and what a remedy pays.
#include <algorithm>

namespace qv {

struct HealerRules {
  static constexpr int START_LEN = 3;     // bowls in the first remedy
  static constexpr int BOWL_POINTS = 20;  // a remedy pays this a bowl
  static constexpr double GAP = 0.1;      // after each shown note
  static constexpr double REST = 0.6;     // before each remedy is shown
  // How long each shown note of a remedy of `len` bowls lights.
  static constexpr double step_time(int len) { return std::clamp(0.5 - 0.04 * double(len - START_LEN), 0.3, 0.5); }
};

}  // namespace qv
