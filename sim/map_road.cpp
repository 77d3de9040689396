// The road's distance query, shared by the build frame and the caravan ground.
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/map_data.hpp"

namespace qv {

double MapData::road_gap(Vec2 p) const {
  if (road.empty()) return INF;
  double best = INF;
  const size_t n = road.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = road[i], b = road[(i + 1) % n];
    double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
    double l2 = std::max(abx * abx + aby * aby, 0.0001);
    double k = m::clamp(((double(p.x) - a.x) * abx + (double(p.y) - a.y) * aby) / l2, 0.0, 1.0);
    double dx = double(p.x) - (a.x + abx * k), dy = double(p.y) - (a.y + aby * k);
    best = std::min(best, dx * dx + dy * dy);
  }
  return m::sqrt(best);
}

}  // namespace qv
