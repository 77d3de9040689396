/*
 * Lays out the whole round in one pass with no random draws, so equal round lengths give equal
 * charts; a running time carries from one rhythm into the next.
 */
#include "game/mini_drum_chart.hpp"

namespace qv {

DrumChart DrumChart::of(double round_time) {
  DrumChart c;
  double t = LEAD;
  const double end = round_time - 0.4;
  for (size_t r = 0; r < RHYTHMS.size(); ++r) {
    const Rhythm& ry = RHYTHMS[r];
    const bool last = r + 1 == RHYTHMS.size();
    const double step = 30.0 / ry.bpm;
    const double until = last ? end : ry.until;
    c.sections.push_back({t, ry.name, r > 0});
    int bar = 0;
    // Only whole bars fit before a rhythm's limit: maqsum's 2.4 s bars from 1.6 make five, so
    // baladi enters at 13.6, not 15.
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

}  // namespace qv
