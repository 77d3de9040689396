#include "game/mini/tabbal.hpp"

#include "game/mini/round.hpp"

namespace qv::mini::tabbal {

Deal Deal::of(double round_time) {
  Deal c;
  double t = Rules::LEAD;
  const double end = round_time - 0.4;
  for (size_t r = 0; r < Rules::RHYTHMS.size(); ++r) {
    const Rules::Rhythm& ry = Rules::RHYTHMS[r];
    const bool last = r + 1 == Rules::RHYTHMS.size();
    const double step = 30.0 / ry.bpm;
    const double until = last ? end : ry.until;
    c.sections.push_back({t, ry.name, r > 0});
    int bar = 0;
    while (t < end && (last || t + 8 * step <= until + 0.01)) {
      for (int s = 0; s < 8; ++s) {
        char ch = ry.steps[s];
        // Every fourth bar ends on a tak fill.
        if (bar % 4 == 3 && s >= 5 && ch == '.') ch = 'T';
        const double at = t + s * step;
        if (at > end) break;
        if (ch != '.') c.notes.push_back({at, ch == 'D' ? 0 : 1});
        if (s % 2 == 0) c.ticks.push_back(at);
      }
      t += 8 * step;
      ++bar;
    }
  }
  return c;
}

// The chart is the same every try: every note struck perfectly, the combo
// rising from the first (the notes come far closer than its 3 s gap). The
// count is the notes struck: no more than the chart holds.
int64_t bound(int64_t, int64_t count) {
  static const int64_t notes = int64_t(Deal::of(MiniGames::round_of("tabbal")->time).notes.size());
  if (count > notes) return -1;
  return Rules::PERFECT_POINTS * combo_sum(count < 0 ? notes : count);
}

}  // namespace qv::mini::tabbal
