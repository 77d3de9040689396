#pragma once
// What every minigame's daily bound shares: the combo's top, the frame step
// a round's clock and motion can run over by, and the sums of scoring actions
// at the combo as it grows. Each game's own file (game/mini/<id>) holds its
// rules, the layout a try's seed deals it and its bound, `bound(seed, count)`:
// `seed` is the try's seed, `count` the game's own tally the client sends with
// the score (below 0 when none was sent); with one, the bound is also no more
// than that count can make, and below 0 when the round cannot give that count.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/mini_games.hpp"

namespace qv::mini {

constexpr int64_t COMBO = MiniGames::COMBO_MAX;

// What a round's clock and a frame's motion can run over by.
constexpr double FRAME_STEP = MiniGames::LONGEST_FRAME;

// How many events fit in a span when the first comes at `first` and the
// rest at least `every` apart.
constexpr int64_t slots(double span, double first, double every) {
  return span < first ? 0 : int64_t((span - first) / every) + 1;
}

// The most n scoring actions of one point each can make: the combo rises by
// one an action up to COMBO and never falls faster than that.
constexpr int64_t combo_sum(int64_t n) {
  if (n <= 0) return 0;
  if (n <= COMBO) return n * (n + 1) / 2;
  return COMBO * (COMBO + 1) / 2 + COMBO * (n - COMBO);
}

// The most `count` of these actions (all of them when count < 0) can make,
// in whatever order they come: the k-th scoring action is worth no more than
// min(k, COMBO) times its points, so the combo's low steps go to the least of
// the chosen ones. Below 0 when there are fewer than `count`.
inline int64_t combo_best(std::vector<int64_t> points, int64_t count = -1) {
  const int64_t n = count < 0 ? int64_t(points.size()) : count;
  if (n > int64_t(points.size())) return -1;
  std::sort(points.begin(), points.end(), std::greater<>());
  int64_t sum = 0;
  for (int64_t i = 0; i < n; ++i) sum += points[size_t(i)] * std::min<int64_t>(COMBO, n - i);
  return sum;
}

// As combo_best, with a count past the actions there are taken as all of them.
inline int64_t combo_best_of(std::vector<int64_t> points, int64_t count) {
  if (count > int64_t(points.size())) count = int64_t(points.size());
  return combo_best(std::move(points), count);
}

}  // namespace qv::mini
