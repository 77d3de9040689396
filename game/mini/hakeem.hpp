#pragma once
// Healer recipe: how long a remedy is shown, the rest between remedies, what
// a remedy pays, and the most a round can score. Which bowls are dealt never
// matters to the score, so the seed deals no layout the bound counts by.
#include <algorithm>
#include <cstdint>

namespace qv::mini::hakeem {

struct Rules {
  static constexpr int START_LEN = 3;     // bowls in the first remedy
  static constexpr int BOWL_POINTS = 20;  // a remedy pays this a bowl
  static constexpr double GAP = 0.1;      // after each shown note
  static constexpr double REST = 0.6;     // before each remedy is shown
  // How long each shown note of a remedy of `len` bowls lights.
  static constexpr double step_time(int len) { return std::clamp(0.5 - 0.04 * double(len - START_LEN), 0.3, 0.5); }
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::hakeem
