#pragma once
// The most a round's scoring actions can make under the frame's combo: it
// rises by one an action up to the top, so the k-th action earns at most
// min(k, top) times its points, whatever gaps reset it. Shared by the bounds
// of the games whose actions differ in worth.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/mini_games.hpp"

namespace qv::mini_combo {

// The longest frame step the game takes (the app holds its frames to it):
// what a round's clock and a frame's motion can run over by.
constexpr double STEP = 0.1;

// The most the best `count` of these actions can make (all when count < 0):
// whatever order they come in, the highest multipliers go to the highest
// points at most.
inline int64_t best(std::vector<int64_t> points, int64_t count) {
  std::sort(points.begin(), points.end(), std::greater<>());
  if (count >= 0 && int64_t(points.size()) > count) points.resize(size_t(count));
  int64_t sum = 0;
  const int64_t n = int64_t(points.size());
  for (int64_t i = 0; i < n; ++i) sum += points[size_t(i)] * std::min<int64_t>(n - i, MiniGames::COMBO_MAX);
  return sum;
}

}  // namespace qv::mini_combo
