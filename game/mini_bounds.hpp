#pragma once
// The most one round of each daily minigame can score, for the backend to
// judge a daily score by: one function a game, each in its own
// mini_bound_<id>.cpp beside the reasoning that makes it a bound. `seed` is
// the try's seed (the layout the round is dealt), `count` the game's own
// tally the client sends with the score (below 0 when none was sent): with
// one, the bound is also no more than that count can make, and below 0 when
// the round cannot give that count at all.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/mini_games.hpp"

namespace qv::mini_bound {

constexpr int64_t COMBO = MiniGames::COMBO_MAX;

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

// What a round's clock and a frame's motion can run over by.
constexpr double FRAME_STEP = MiniGames::LONGEST_FRAME;

int64_t sayyaf(int64_t seed, int64_t count);
int64_t rami(int64_t seed, int64_t count);
int64_t tajir(int64_t seed, int64_t count);
int64_t kashshaf(int64_t seed, int64_t count);
int64_t faris(int64_t seed, int64_t count);
int64_t rammah(int64_t seed, int64_t count);
int64_t hakeem(int64_t seed, int64_t count);
int64_t tabbal(int64_t seed, int64_t count);
int64_t saqqar(int64_t seed, int64_t count);
int64_t haddad(int64_t seed, int64_t count);
int64_t bahhar(int64_t seed, int64_t count);
int64_t naffat(int64_t seed, int64_t count);

}  // namespace qv::mini_bound
