/*
 * Answers chapter, curse and pay-cap questions from the constant tables of TrailRules, holding no
 * state.
 */
#include "sim/trail_rules.hpp"

#include <algorithm>

namespace qv {

int TrailRules::chapter_of(int64_t c) { return static_cast<int>(std::clamp<int64_t>(c, 1, CHAPTERS)); }

int64_t TrailRules::cap(int chapter, int cleared, bool doubled, bool daily) {
  const int64_t stages = std::clamp(cleared, 0, STAGES);
  int64_t c = COIN_CAP[static_cast<size_t>(chapter_of(chapter) - 1)] * stages;
  // Chapter 3 with 7 stages: 245, and 245 × 3 / 2 = 367 on a daily run.
  if (daily) c = c * 3 / 2;
  return doubled ? c * 2 : c;
}

bool TrailRules::is_curse(std::string_view id) {
  return std::find(CURSES.begin(), CURSES.end(), id) != CURSES.end();
}

}  // namespace qv
