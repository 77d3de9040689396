// The most one round of sword trial can score.
#include <algorithm>
#include <cmath>
#include <vector>

#include "game/mini_bounds.hpp"
#include "game/mini_sword_rules.hpp"

namespace qv::mini_bound {
namespace {

using R = SwordRules;

// Times in tenths of a second on the clock the golds run on: the played
// clock plus 2 s a gold cut. It is never behind the played one, so no volley
// is larger than this clock allows.
int tenths(double s) { return int(std::lround(s * 10)); }

int most_at(int t) {
  return t > tenths(R::FOUR_FROM) ? 4 : t > tenths(R::THREE_FROM) ? 3 : t > tenths(R::TWO_FROM) ? 2 : 1;
}

// The most straws the volleys from tenth t on can throw before `end`.
int straws(int t, int end, std::vector<int>& memo) {
  if (t >= end) return 0;
  int& m = memo[size_t(t)];
  if (m >= 0) return m;
  int best = 0;
  for (int n = 1; n <= most_at(t); ++n)
    best = std::max(best, n + straws(t + tenths(R::VOLLEY + R::VOLLEY_EACH * (n - 1)), end, memo));
  return memo[size_t(t)] = best;
}

}  // namespace

// Sword trial: the volleys are drawn by the played clock, which golds (+2 s),
// jars (-3 s) and frame steps move, so the seed cannot say what comes: this
// counts the most straws any timing throws, up to 1, 2, 3, 4 a volley past 0,
// 8, 22 and 34 s, at least 1.0 + 0.3 (n - 1) s apart, the last before the
// clock and the golds' 4 s run out. One stroke may last the round and cut
// them all: its m-th cut earns 10 (m - 1) more than the straw (a bundle 15,
// at most two golds 40), times the combo as it grows; the count sent (cuts)
// keeps only its first cuts.
int64_t sayyaf(int64_t, int64_t count) {
  const int end = tenths(MiniGames::round_of("sayyaf")->time + R::GOLDS * R::GOLD_TIME);
  std::vector<int> memo(size_t(end), -1);
  int64_t cuts = straws(tenths(R::FIRST_VOLLEY), end, memo);
  if (count >= 0) cuts = std::min(cuts, count);
  int64_t sum = 0;
  for (int64_t m = 1; m <= cuts; ++m) {
    const int64_t straw = m > cuts - R::GOLDS ? R::GOLD : R::BUNDLE;
    sum += std::min(m, COMBO) * (straw + R::STROKE_BONUS * (m - 1));
  }
  return sum;
}

}  // namespace qv::mini_bound
