// The wadi river: flow segments, their index, the flood clock and the water.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/map_data.hpp"

namespace qv {

namespace {

// d2 stays squared so that pieces can be compared without a root; callers take the root only when
// they subtract a width.
struct Near {
  double t;   // along the piece, 0 to 1
  double qx;  // nearest point of the piece
  double qy;
  double d2;  // squared distance to it
};

// Nearest point of the piece a-b to p, with the piece's length given.
inline Near nearest(const FlowSeg& s, Vec2 p, double lo = 0.0, double hi = 1.0) {
  double abx = double(s.b.x) - s.a.x, aby = double(s.b.y) - s.a.y;
  // Divides by the squared length, so s.len must not be zero; _flow_run sees to that for the
  // pieces it adds.
  double t = ((double(p.x) - s.a.x) * abx + (double(p.y) - s.a.y) * aby) / (s.len * s.len);
  // Narrower lo and hi let water_near measure to the wet part of a piece only.
  t = m::clamp(t, lo, hi);
  double qx = s.a.x + abx * t, qy = s.a.y + aby * t;
  double dx = double(p.x) - qx, dy = double(p.y) - qy;
  return {t, qx, qy, dx * dx + dy * dy};
}

// Far-off values are held to a range the key packing never meets on a map.
int64_t flow_cell(double v) {
  // floor sends -0.5 to cell -1, where a plain cast would give 0. Clamping comes first because
  // casting a double outside the int64 range is undefined.
  return static_cast<int64_t>(m::floor(m::clamp(v / MapData::FLOW_CELL, -1.0e6, 1.0e6)));
}

}  // namespace

// Adds one piece per pair of points and returns the distance reached, which can be the d0 of a
// following run. Pairs closer than 0.01 are skipped and add no length, which keeps later divisions
// by len sound.
double MapData::_flow_run(const std::vector<Vec2>& pts, double w, double d0, bool ring) {
  double d = d0;
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1];
    double l = a.distance_to(b);
    if (l < 0.01) continue;
    flow.push_back({a, b, w, d, l, ring});
    d += l;
  }
  return d;
}

// Catmull-Rom curve through every given point, with the end points doubled as outer neighbours.
// Points 10 apart with step 4 get ceil(2.5) = 3 pieces.
std::vector<Vec2> MapData::_smooth(const std::vector<Vec2>& pts, double step) {
  std::vector<Vec2> out;
  if (pts.empty()) return out;
  out.push_back(pts[0]);
  // Written as a negation so that NaN also falls back to 4.
  if (!(step > 0.0)) step = 4.0;
  const size_t last = pts.size() - 1;
  for (size_t i = 0; i < last; ++i) {
    Vec2 p0 = pts[i > 0 ? i - 1 : 0], p1 = pts[i], p2 = pts[i + 1], p3 = pts[std::min(i + 2, last)];
    int n = std::max(1, static_cast<int>(m::ceil(p1.distance_to(p2) / step)));
    for (int k = 1; k <= n; ++k) {
      // Pushes the given point itself, so rounding cannot shift it.
      if (k == n) {
        out.push_back(p2);
        continue;
      }
      double t = double(k) / n, t2 = t * t, t3 = t2 * t;
      auto axis = [&](double a0, double a1, double a2, double a3) {
        return 0.5 * (2.0 * a1 + (a2 - a0) * t + (2.0 * a0 - 5.0 * a1 + 4.0 * a2 - a3) * t2 +
                      (3.0 * a1 - a0 - 3.0 * a2 + a3) * t3);
      };
      out.push_back(Vec2(axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)));
    }
  }
  return out;
}

// Lists each piece in all cells its padded bounding box touches, so flow_at needs to look in one
// cell only. Run it again after flow changes.
void MapData::_flow_index() {
  flow_grid.clear();
  for (size_t i = 0; i < flow.size(); ++i) {
    const auto& s = flow[i];
    double pad = s.w + 0.5;
    double lox = std::min(s.a.x, s.b.x) - pad, loy = std::min(s.a.y, s.b.y) - pad;
    double hix = std::max(s.a.x, s.b.x) + pad, hiy = std::max(s.a.y, s.b.y) + pad;
    for (int64_t cx = flow_cell(lox); cx <= flow_cell(hix); ++cx) {
      for (int64_t cy = flow_cell(loy); cy <= flow_cell(hiy); ++cy) {
        flow_grid[_flow_key(cx, cy)].push_back(static_cast<int32_t>(i));
      }
    }
  }
}

// Returns the unit direction and the distance downstream. A point on a bridge counts as dry even
// above the bed.
FlowTriple MapData::flow_at(Vec2 p) const {
  if (flow.empty() || std::isnan(p.x) || std::isnan(p.y)) return NO_FLOW;
  auto it = flow_grid.find(_flow_key(flow_cell(p.x), flow_cell(p.y)));
  if (it == flow_grid.end()) return NO_FLOW;
  for (const auto& br : bridges) {
    double abx = double(br.b.x) - br.a.x, aby = double(br.b.y) - br.a.y;
    double l2 = abx * abx + aby * aby;
    double t = 0.0;
    // A bridge of zero length acts as a disc around its end a.
    if (l2 > 0.0) {
      t = m::clamp(((double(p.x) - br.a.x) * abx + (double(p.y) - br.a.y) * aby) / l2, 0.0, 1.0);
    }
    double dx = double(p.x) - (br.a.x + abx * t), dy = double(p.y) - (br.a.y + aby * t);
    if (dx * dx + dy * dy <= br.w * br.w) return NO_FLOW;
  }
  int best_i = -1;
  double best = INF, best_t = 0.0;
  for (int32_t i : it->second) {
    if (i < 0 || static_cast<size_t>(i) >= flow.size()) continue;
    const auto& s = flow[static_cast<size_t>(i)];
    Near n = nearest(s, p);
    if (n.d2 <= s.w * s.w && n.d2 < best) {
      best = n.d2;
      best_i = i;
      best_t = n.t;
    }
  }
  if (best_i < 0) return NO_FLOW;
  const auto& s = flow[static_cast<size_t>(best_i)];
  return {(double(s.b.x) - s.a.x) / s.len, (double(s.b.y) - s.a.y) / s.len, s.d + s.len * best_t};
}

// Distance to the nearest bed edge, negative inside the bed and INF without a river.
double MapData::bed_gap(Vec2 p) const {
  double best = INF;
  for (const auto& s : flow) best = std::min(best, m::sqrt(nearest(s, p).d2) - s.w);
  return best;
}

double MapData::flood_span() const { return flow_len / FLOOD_SPEED + FLOOD_HOLD; }

// Seconds since the flood began, negative during the warning, or -1000 when none is running.
double MapData::flood_clock(double time) const {
  if (flood_at < -100.0) return -1000.0;
  double k = time - flood_at;
  if (k >= -FLOOD_WARN && k <= flood_span()) return k;
  return -1000.0;
}

double MapData::dam_full_at() const {
  return flood_at > -100.0 ? flood_at + FLOOD_HOLD + FLOOD_REFILL : FLOOD_FILL0;
}

// The stretches meet at their ends: 0.18 when the hold is over, and 1.0 again at the time
// dam_full_at gives.
double MapData::dam_fill(double time) const {
  if (flood_at < -100.0) return m::lerp(0.55, 1.0, m::clamp(time / FLOOD_FILL0, 0.0, 1.0));
  if (time < flood_at) return 1.0;
  double since = time - flood_at;
  if (since < FLOOD_HOLD) return m::lerp(1.0, 0.18, since / FLOOD_HOLD);
  return m::lerp(0.18, 1.0, m::clamp((since - FLOOD_HOLD) / FLOOD_REFILL, 0.0, 1.0));
}

FlowTriple MapData::wet(Vec2 p, double time) const {
  double k = flood_clock(time);
  if (k < 0.0) return NO_FLOW;
  FlowTriple f = flow_at(p);
  if (f.z < 0.0) return NO_FLOW;
  // The front reaches distance f.z after f.z / FLOOD_SPEED, and the spot stays wet for FLOOD_HOLD
  // from then.
  double since = k - f.z / FLOOD_SPEED;
  return (since >= 0.0 && since <= FLOOD_HOLD) ? f : NO_FLOW;
}

double MapData::water_near(Vec2 p, double time) const {
  double k = flood_clock(time);
  if (k < 0.0) return INF;
  double head = FLOOD_SPEED * k, tail = FLOOD_SPEED * (k - FLOOD_HOLD);
  double best = INF;
  for (const auto& s : flow) {
    // Clips the piece to the water between tail and head. With s.d 10, len 4 and head at 12, the
    // wet part ends at fraction 0.5.
    double lo = std::max(tail, s.d), hi = std::min(head, s.d + s.len);
    if (hi < lo) continue;
    Near n = nearest(s, p, (lo - s.d) / s.len, (hi - s.d) / s.len);
    best = std::min(best, m::sqrt(n.d2) - s.w);
  }
  return std::max(best, 0.0);
}

Vec2 MapData::carry(Vec2 p, const FlowTriple& f) const {
  Vec2 along(f.x, f.y);
  if (flow.empty()) return along;
  double w = (f.z > flow_top && f.z < flow_foot) ? WADI_MOAT : WADI_W;
  Vec2 target = flow_point(f.z + 2.5 * w, p.x >= 0.0f ? 1.0 : -1.0);
  Vec2 v = target - p;
  if (v.length() > 0.5) return v.normalized();
  return along;
}

Vec2 MapData::flow_point(double d, double side) const {
  if (flow.empty()) return Vec2();
  for (const auto& s : flow) {
    if (!(d >= s.d && d <= s.d + s.len)) continue;
    // Both arms of the ring can cover the same distances, so the sign of the piece's middle x
    // picks the arm.
    if (s.ring && !((double(s.a.x) + s.b.x) * side > 0.0)) continue;
    double u = (d - s.d) / s.len;
    return Vec2(s.a.x + (double(s.b.x) - s.a.x) * u, s.a.y + (double(s.b.y) - s.a.y) * u);
  }
  // Reached when no piece covers d, as when carry aims past the end.
  return flow.back().b;
}

std::pair<Vec2, Vec2> MapData::flow_near(Vec2 p) const {
  std::pair<Vec2, Vec2> out{p, Vec2(0.0f, 1.0f)};
  double best = INF;
  for (const auto& s : flow) {
    Near n = nearest(s, p);
    if (n.d2 < best) {
      best = n.d2;
      out = {Vec2(n.qx, n.qy),
             Vec2((double(s.b.x) - s.a.x) / s.len, (double(s.b.y) - s.a.y) / s.len)};
    }
  }
  return out;
}

// Tries p, then twelve points on each wider ring, and returns the first good one. The fallback to
// clear is not tested against good.
Vec2 MapData::bank(Vec2 p, double keep, double gap) {
  static constexpr double rings[8] = {0.0, 2.5, 5.0, 7.5, 10.0, 12.5, 15.0, 18.0};
  auto good = [&](Vec2 q) {
    return bed_gap(q) >= gap + keep && q.length() > WADI_RING + WADI_MOAT + gap + keep &&
           !blocked(q, keep) && m::abs(q.x) < bound - keep && m::abs(q.y) < bound - keep;
  };
  for (double r : rings) {
    if (r == 0.0) {
      if (good(p)) return p;
      continue;
    }
    for (int k = 0; k < 12; ++k) {
      double a = m::deg_to_rad(30.0 * k);
      Vec2 q(double(p.x) + m::cos(a) * r, double(p.y) + m::sin(a) * r);
      if (good(q)) return q;
    }
  }
  return clear(p, keep);
}

}  // namespace qv
