// The caravan ground: a closed road winding around the middle, its stops,
// rock clusters, dunes, and the road queries. Road positions wrap both ways,
// because the caravan's camels walk it without end.
#include <algorithm>
#include <vector>

#include "core/qmath.hpp"
#include "sim/map_arena.hpp"

namespace qv {

// Finds the segment holding the position by binary search in road_cum, which must start at 0,
// ascend and have one entry per road point. A mismatched table gives centre; a road without
// length, or a NaN or infinite position, gives road[0].
Vec2 MapData::road_at(double at) const {
  const size_t n = road.size();
  if (n == 0 || road_cum.size() != n) return centre;
  if (!(road_len > 0.0) || !m::is_finite(at)) return road[0];
  double s = m::fposmod(at, road_len);
  // Last point whose position is below s.
  size_t first_ge = static_cast<size_t>(std::lower_bound(road_cum.begin(), road_cum.end(), s) -
                                        road_cum.begin());
  // lower_bound finds the first entry at or above s, so the segment starts one entry earlier; s =
  // 0 has no earlier one and stays on segment 0. With entries 0, 10, 20 and s = 10, i is 0 and t
  // is 1, which still lands on point 1.
  size_t i = first_ge == 0 ? 0 : std::min(first_ge - 1, n - 1);
  // The last point has no successor in road_cum, so its segment ends at road_len and leads back to
  // point 0.
  double seg = (i + 1 < n ? road_cum[i + 1] : road_len) - road_cum[i];
  double t = m::clamp((s - road_cum[i]) / std::max(seg, 0.001), 0.0, 1.0);
  Vec2 a = road[i], b = road[(i + 1) % n];
  return Vec2(a.x + t * (double(b.x) - a.x), a.y + t * (double(b.y) - a.y));
}

// Uses the chord from 1 m behind to 1 m ahead, which rounds off the corners between segments. An
// empty road makes both ends centre, and the zero chord becomes +x.
Vec2 MapData::road_dir(double at) const {
  Vec2 d = road_at(at + 1.0) - road_at(at - 1.0);
  if (d.length_squared() <= 0.0) return Vec2(1.0f, 0.0f);
  return d.normalized();
}

// Projects p onto each segment, the closing one included. For a segment (0,0) to (10,0) and p =
// (4,3), k is 0.4, the distance 3 and the position road_cum[i] + 4. Without a usable road the
// distance is INF.
std::pair<double, double> MapData::road_near(Vec2 p) const {
  const size_t n = road.size();
  if (n == 0 || road_cum.size() != n) return {INF, 0.0};
  double best = INF, at = 0.0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = road[i], b = road[(i + 1) % n];
    double abx = double(b.x) - a.x, aby = double(b.y) - a.y;
    double l2 = abx * abx + aby * aby;
    double k = m::clamp(((double(p.x) - a.x) * abx + (double(p.y) - a.y) * aby) / std::max(l2, 0.0001),
                        0.0, 1.0);
    double dx = double(p.x) - (a.x + abx * k), dy = double(p.y) - (a.y + aby * k);
    double d2 = dx * dx + dy * dy;
    if (d2 < best) {  // an earlier segment keeps a tie
      best = d2;
      at = road_cum[i] + k * m::sqrt(l2);
    }
  }
  return {m::sqrt(best), at};
}

namespace mapb {

// The radius stays between 35.5 and 54.5, so the road keeps clear of the origin. The sines use
// whole multiples of a, so the curve closes after ROAD_N steps.
Vec2 _road_shape(int k) {
  double a = m::TAU * k / MapData::ROAD_N;
  double r = 45.0 + 6.0 * m::sin(2.0 * a + 0.6) + 3.5 * m::sin(3.0 * a + 1.9);
  return Vec2(1.04 * r * m::cos(a), r * m::sin(a));
}

void _caravan(MapData& m, Rng& rng) {
  static const ThemeColours caravan{"#E3A673", "#EBB585", "#D08F5F", "#F2C597", "#B87443",
                                    "#F6E1C4", "#FFF0DE", 1.0,       "#FFF5E4", 1.35,
                                    -58.0,     28.0,      0.0};
  using M = MapData;
  _big_ground(m, M::CARAVAN_HALF, caravan);

  // The road.
  double d = 0.0;
  // Expects road and road_cum to be empty, since positions restart at 0 here. This and road_len
  // must be complete before the stops, rocks and dunes below query the road.
  for (int k = 0; k < M::ROAD_N; ++k) {
    Vec2 p = _road_shape(k);
    if (k > 0) d += m.road.back().distance_to(p);
    m.road.push_back(p);
    m.road_cum.push_back(d);
  }
  m.road_len = d + m.road.back().distance_to(m.road.front());
  item(m, "road", Vec2(0.0f, 0.0f), 0.0, M::ROAD_W, 0);

  // Stops, each with a well, palms, a bush, a torch and barrels on the outer side.
  for (int k = 0; k < M::ROAD_STOPS; ++k) {
    double at = m.road_len * (k + 0.12) / M::ROAD_STOPS;
    m.stops.push_back(at);
    Vec2 p = m.road_at(at);
    Vec2 out = p.normalized(), along = m.road_dir(at);
    MapData::_thing(m, "well", p + out * 5.6, 1.4);
    palm(m, rng, p + out * 9.5 + along * 4.0);
    palm(m, rng, p + out * 10.5 - along * 2.5);
    reeds(m, p + out * 10.0 - along * 7.0, 3.0, 2.4);
    torch(m, p + out * 4.2 + along * 2.6);
    double rot = 360.0 * draw(rng);
    item(m, "barrels", p + out * 7.4 - along * 1.6, rot, 1.0, k % 2);
  }

  // The central rock cluster, then clusters spread over the ground.
  circle(m, Vec2(-2.0, 1.0), 3.4, "rock");
  circle(m, Vec2(3.4, -2.2), 2.2, "rock");
  circle(m, Vec2(1.5, 3.8), 1.6, "rock");
  // The origin stands for the central cluster, so the limit of 11 allows ten more; running out of
  // tries leaves fewer.
  std::vector<Vec2> tops = {Vec2(0.0f, 0.0f)};
  auto near_top = [&](Vec2 p, double dist) {
    for (Vec2 t : tops) {
      if (p.distance_squared_to(t) < dist * dist) return true;
    }
    return false;
  };
  for (int tries = 0; tries < 400 && tops.size() < 11; ++tries) {
    // x and y are drawn in separate statements because the order of two draws inside one argument
    // list is not fixed, and the same seed could then give another map.
    double x = -58.0 + 116.0 * draw(rng);
    double y = -58.0 + 116.0 * draw(rng);
    Vec2 p(x, y);
    if (m.road_gap(p) < 10.0 || near_top(p, 22.0)) continue;
    tops.push_back(p);
    double r0 = 2.0 + 0.9 * draw(rng);
    circle(m, p, r0, "rock");
    double a0 = m::TAU * draw(rng);
    int sats = 1 + whole_mod(rng, 2);
    for (int j = 0; j < sats; ++j) {
      double rj = 1.3 + 0.8 * draw(rng);
      double aj = a0 + 2.4 * j;
      // The factor 0.72 makes the circles overlap: with r0 = 2.4 and rj = 1.6 the centres are 2.88
      // apart, while touching would need 4.0.
      circle(m, p + Vec2(m::cos(aj), m::sin(aj)) * (0.72 * (r0 + rj)), rj, "rock");
    }
  }

  // Dunes off the road and clear of the rocks.
  int dunes = 0;
  for (int tries = 0; tries < 600 && dunes < 14; ++tries) {
    double x = -60.0 + 120.0 * draw(rng);
    double y = -60.0 + 120.0 * draw(rng);
    double r = 3.4 + 2.2 * draw(rng);
    Vec2 p(x, y);
    if (m.road_gap(p) < r + 5.0 || m.blocked(p, r + 6.0) || near_top(p, r + 9.0)) continue;
    // Half a turn covers every direction, as the two circles are symmetric about p. They sit 0.7 r
    // either side, so both ends are tested again after the centre has passed.
    double turn = m::PI * draw(rng);
    Vec2 a = Vec2(m::cos(turn), -m::sin(turn)) * (0.7 * r);
    if (m.road_gap(p + a) < r + 5.0 || m.road_gap(p - a) < r + 5.0) continue;
    if (m.blocked(p + a, r + 3.0) || m.blocked(p - a, r + 3.0)) continue;
    MapCircle& head = circle(m, p - a, r, "dune");
    head.rot = m::rad_to_deg(turn);
    head.long_ = 0.7 * r;
    circle(m, p + a, r, "dune_part");
    ++dunes;
  }

  // Roadside boulders, alternately outside and inside the road.
  for (int k = 0; k < 14; ++k) {
    Vec2 p = m.road_at(m.road_len * (k + 0.55) / 14.0);
    double off = (k % 2 == 0 ? 1.0 : -1.0) * (M::ROAD_W + 1.4);
    Vec2 q = p + p.normalized() * off;
    if (m.blocked(q, 1.2)) continue;
    MapCircle& b = circle(m, q, 0.5, "boulder");
    b.variant = k % 6;
    b.rot = 360.0 * draw(rng);
  }

  // Outer ring on a square 75 to 81 m out.
  for (int k = 0; k < 30; ++k) {
    double a = m::TAU * k / 30.0 + 0.1 * draw(rng);
    double ca = m::cos(a), sa = m::sin(a);
    // Dividing by the larger of |cos| and |sin|, which is at least 0.707, moves the point from a
    // circle to a square. At 45 degrees a distance of 78 gives s of about 110.3 and the point (78,
    // 78).
    double s = (M::CARAVAN_HALF + 5.0 + 6.0 * draw(rng)) / std::max(m::abs(ca), m::abs(sa));
    Vec2 p(ca * s, sa * s);
    if (k % 3 == 0) circle(m, p, 2.0 + 1.5 * draw(rng), "rock");
    else item(m, "dune", p, m::rad_to_deg(a), 6.0 + 3.0 * draw(rng), 0);
  }
}

namespace {

// A free spot near p, off the road and inside the ground.
Vec2 room(MapData& m, Vec2 p) {
  const double keep = m.bound - 4.0;
  // Searches outward, so the nearest ring with a fitting spot wins: p itself, then ten directions
  // per ring. If all 41 spots fail, clear() decides without the road and edge tests.
  for (double r : {0.0, 2.0, 4.0, 6.0, 8.0}) {
    const int n = r == 0.0 ? 1 : 10;
    for (int k = 0; k < n; ++k) {
      double a = m::TAU * k / 10.0;
      Vec2 q = r == 0.0 ? p : Vec2(p.x + r * m::cos(a), p.y + r * m::sin(a));
      if (!m.blocked(q, 2.6) && m.road_gap(q) > MapData::ROAD_W + 4.0 && m::abs(q.x) < keep &&
          m::abs(q.y) < keep) {
        return q;
      }
    }
  }
  return m.clear(p, 1.6);
}

Vec2 on_circle(double r, double t) { return Vec2(r * m::cos(t), r * m::sin(t)); }

}  // namespace

// Must run after _caravan, because room() tests against the road and obstacles placed there. It
// takes no draws, so the markers depend on the map alone.
void _caravan_markers(MapData& m, Rng&) {
  for (int a = 0; a < 10; ++a) {
    double t = m::TAU * a / 10.0 + 0.2;
    double ct = m::cos(t), st = m::sin(t), s = 62.0 / std::max(m::abs(ct), m::abs(st));
    m.spawns.push_back(m.clear(Vec2(ct * s, st * s), 2.2));
  }
  m.chests.push_back({room(m, Vec2(-7.5, -5.5)), 2});
  m.chests.push_back({room(m, Vec2(7.0, 6.5)), 2});
  for (int k = 0; k < 6; ++k) {
    m.chests.push_back({room(m, on_circle(24.0, m::TAU * (k + 0.25) / 6.0)), 1});
  }
  for (int k = 0; k < 10; ++k) {
    double r = k % 2 == 0 ? 60.0 : 33.0;
    m.chests.push_back({room(m, on_circle(r, m::TAU * (k + 0.5) / 10.0)), 0});
  }
  for (int k = 0; k < 6; ++k) m.crates.push_back(room(m, on_circle(15.0, m::TAU * (k + 0.1) / 6.0)));
  for (int k = 0; k < 8; ++k) {
    bool even = k % 2 == 0;
    Vec2 at = room(m, on_circle(even ? 28.0 : 61.0, m::TAU * (k + 0.75) / 8.0));
    m.camps.push_back({at, even ? std::vector<std::string>{"brute", "ghoul", "ghoul"}
                                : std::vector<std::string>{"warlock", "ghoul"}});
  }
  m.camps.push_back({room(m, Vec2(-9.0, 7.0)), {"giant"}});
  m.camps.push_back({room(m, Vec2(9.0, -7.5)), {"giant"}});
}

}  // namespace mapb

}  // namespace qv
