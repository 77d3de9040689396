/*
 * Answers from the fixed table which streak lengths pay a reward, which comes next and which days
 * earn a guard.
 */
#include "game/streak_rules.hpp"

namespace qv {

Json StreakRules::milestone(int n) {
  if (n <= 0) return Json::object();
  const Milestone& last = MILESTONES.back();
  for (const auto& m : MILESTONES) {
    if (m.n == n) return Json{{"n", n}, {"coins", m.coins}, {"chest", m.chest}};
  }
  if (n > last.n && (n - last.n) % AFTER == 0) return Json{{"n", n}, {"coins", last.coins}, {"chest", last.chest}};
  return Json::object();
}

int StreakRules::next_milestone(int n) {
  const int last = MILESTONES.back().n;
  // Past the table the steps are AFTER days long: both 100 and 149 give 150, and 150 gives 200.
  if (n >= last) return last + ((n - last) / AFTER + 1) * AFTER;
  for (const auto& m : MILESTONES) {
    if (m.n > n) return m.n;
  }
  return last;
}

bool StreakRules::guard_day(int n) { return n > 0 && n % GUARD_EVERY == 0; }

}  // namespace qv
