// The souq's gates: they shut one after another late in the battle.
#include "core/qmath.hpp"
#include "sim/map_data.hpp"

namespace qv {

// Turns the remaining battle time into a count of gates due, and a count into obstacles. gates_due
// gives a running total rather than an increment, which suits shut_gates: it takes a target and
// skips gates already shut.
int MapData::gates_due(double remaining) const {
  if (gates.empty()) return 0;
  int n = 0;
  for (double t : SOUQ_SHUT) {
    if (remaining <= t) ++n;
  }
  return n;
}

std::vector<int> MapData::shut_gates(int n) {
  std::vector<int> shut;
  int upto = std::min<int>(n, static_cast<int>(gates.size()));
  for (int i = 0; i < upto; ++i) {
    SouqGate& g = gates[static_cast<size_t>(i)];
    if (g.shut) continue;
    g.shut = true;
    MapRect& r = rects.emplace_back();
    r.c = g.c;
    r.h = g.h;
    r.kind = "gate_shut";
    shut.push_back(i);
  }
  if (shut.empty()) return shut;
  // Rebuilt once, after all new rectangles are in.
  _ob_build();
  for (int y = 0; y < _grid_n; ++y) {
    for (int x = 0; x < _grid_n; ++x) {
      Vec2 p = astar.centre({x, y});
      for (int i : shut) {
        const SouqGate& g = gates[static_cast<size_t>(i)];
        // The same 0.95 clearance that nav_mark passes to blocked.
        if (m::abs(double(p.x) - g.c.x) <= g.h.x + 0.95 && m::abs(double(p.y) - g.c.y) <= g.h.y + 0.95) {
          astar.set_solid({x, y}, true);
        }
      }
    }
  }
  return shut;
}

}  // namespace qv
