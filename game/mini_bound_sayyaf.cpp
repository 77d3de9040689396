// The most one round of sword trial can score.
#include <algorithm>
#include <array>

#include "game/mini_bounds.hpp"

namespace qv::mini_bound {
namespace {

// Tenths of a second on the clock the golds run on: the played clock plus
// 2 s a gold cut, never behind it, so a volley's size is never above that
// clock's allowance.
constexpr int FIRST = 6, END = 490;  // the first volley at 0.6 s; all before 45 + 2 x 2 s
int most_at(int t) { return t > 340 ? 4 : t > 220 ? 3 : t > 80 ? 2 : 1; }
int gap(int n) { return 10 + 3 * (n - 1); }

// The most straws volleys can throw from tenth t on.
int straws(int t, std::array<int, END>& memo) {
  if (t >= END) return 0;
  int& m = memo[size_t(t)];
  if (m >= 0) return m;
  m = 0;
  for (int n = 1; n <= most_at(t); ++n) m = std::max(m, n + straws(t + gap(n), memo));
  return m;
}

}  // namespace

// Sword trial: the volleys are drawn by the played clock, which golds (+2 s),
// jars (-3 s) and frame steps move, so the seed cannot say what comes: this
// counts the most straws any timing throws, up to 1, 2, 3, 4 a volley past 0,
// 8, 22 and 34 s, at least 1.0 + 0.3 (n - 1) s apart. One stroke may last the
// round and cut them all: its m-th cut earns 10 (m - 1) more than the straw
// (a bundle 15, at most two golds 40), times the combo as it grows; the count
// sent (cuts) keeps only its first cuts.
int64_t sayyaf(int64_t, int64_t count) {
  std::array<int, END> memo;
  memo.fill(-1);
  int64_t cuts = straws(FIRST, memo);
  if (count >= 0) cuts = std::min(cuts, count);
  int64_t sum = 0;
  for (int64_t m = 1; m <= cuts; ++m) sum += std::min(m, COMBO) * ((m > cuts - 2 ? 40 : 15) + 10 * (m - 1));
  return sum;
}

}  // namespace qv::mini_bound
