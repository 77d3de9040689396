/*
 * Pins how a map handles contact: pushing a body out of circles and boxes, telling whether a spot
 * is blocked, and testing reed, sand and water areas. Most tests fill an empty map by hand, so the
 * expected points can be worked out on paper. Obstacle queries go through a bucket index that
 * follows the number of obstacles, so code that moves one in place must call _ob_build itself. The
 * last test feeds huge, infinite and NaN values to a generated map.
 */
#include <gtest/gtest.h>

#include <limits>

#include "sim/map_data.hpp"

using qv::MapCircle;
using qv::MapData;
using qv::MapRect;
using qv::MapZone;
using qv::Vec2;

namespace {
Vec2 V(double x, double y) { return Vec2(x, y); }
}  // namespace

namespace {

MapData empty_map() {
  MapData m;
  return m;
}

void add_circle(MapData& m, Vec2 c, double r, bool chest = false) {
  MapCircle o;
  o.c = c;
  o.r = r;
  o.kind = "rock";
  o.chest = chest;
  m.circles.push_back(o);
}

void add_rect(MapData& m, Vec2 c, Vec2 h) {
  MapRect o;
  o.c = c;
  o.h = h;
  o.kind = "wall";
  m.rects.push_back(o);
}

void expect_near(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
}

}  // namespace

TEST(MapCollide, PushOutTable) {
  struct Case {
    const char* what;
    std::vector<std::pair<Vec2, double>> circles;
    // Centre and half extents: V(2, 1) is a box 4 wide and 2 high.
    std::vector<std::pair<Vec2, Vec2>> rects;
    Vec2 p;
    double radius;
    Vec2 want;
  };
  // Obstacles act as if grown by the body's radius. In the two-push row the first rock reaches 1.0
  // + 0.5 = 1.5 and moves the body from 1.2 to 1.5; the second reaches 1.0 around 2.2 and moves it
  // back to 1.2, inside the first again. In the long-push row y goes from 3.2 to 3 + 4.9 = 7.9,
  // then to 9.6 - 1.8 = 7.8.
  const std::vector<Case> cases = {
      {"on a circle's centre: leaves toward +y", {{V(0, 0), 2.0}}, {}, V(0, 0), 1.0, V(0, 3)},
      {"rect centre: smaller depth along y", {}, {{V(0, 0), V(2, 1)}}, V(0, 0), 0.5,
       V(0, 1.5)},
      {"rect centre: equal depths go along y, + side", {}, {{V(0, 0), V(1, 1)}}, V(0, 0),
       0.5, V(0, 1.5)},
      {"rect: shallow along x moves along x", {}, {{V(0, 0), V(1, 3)}}, V(-1.2, 0.5), 0.5,
       V(-1.5, 0.5)},
      {"two pushes in one pass end where the second left it",
       {{V(0, 0), 1.0}, {V(2.2, 0), 0.5}},
       {},
       V(1.2, 0),
       0.5,
       V(1.2, 0)},
      // The first push carries the body 4.7 m, into a circle outside the
      // candidate buckets: the full pass from the start point catches it.
      {"a long push falls back to the full pass",
       {{V(3, 3), 4.4}, {V(3, 9.6), 1.3}},
       {},
       V(3, 3.2),
       0.5,
       V(3, 7.8)},
      {"free point outside the bounds is clamped", {}, {}, V(50, -60), 1.0, V(42.5, -42.5)},
      {"touching exactly stays", {{V(0, 0), 1.0}}, {}, V(2, 0), 1.0, V(2, 0)},
  };
  for (const auto& c : cases) {
    MapData m = empty_map();
    for (auto [p, r] : c.circles) add_circle(m, p, r);
    for (auto [p, h] : c.rects) add_rect(m, p, h);
    SCOPED_TRACE(c.what);
    expect_near(m.push_out(c.p, c.radius), c.want);
  }
}

TEST(MapCollide, BlockedRules) {
  MapData m = empty_map();
  add_circle(m, V(0, 0), 1.0);
  add_circle(m, V(10, 0), 0.7, true);
  add_rect(m, V(-10, 0), V(1, 1));
  EXPECT_TRUE(m.blocked(V(1.9, 0), 1.0));
  EXPECT_FALSE(m.blocked(V(2, 0), 1.0));      // touching is free
  EXPECT_FALSE(m.blocked(V(-8.5, 0), 0.5));   // on the box edge
  // The box's right side is at -9, so a 0.5 body is free from -8.5 on; -8.6 overlaps by 0.1.
  EXPECT_TRUE(m.blocked(V(-8.6, 0), 0.5));
  EXPECT_TRUE(m.blocked(V(10, 0), 0.1));
  EXPECT_FALSE(m.blocked(V(10, 0), 0.1, true));  // chest blockers skipped
  EXPECT_TRUE(m.blocked(V(0, 0), 0.1, true));    // ...and nothing else
  // Bounds: the point alone counts, strictly beyond.
  EXPECT_FALSE(m.blocked(V(42.5, 0), 5.0));
  EXPECT_TRUE(m.blocked(V(42.51f, 0), 0.0));
  EXPECT_TRUE(m.blocked(V(0, -43), 0.0));
}

TEST(MapCollide, IndexFollowsCountsNotMoves) {
  MapData m = empty_map();
  add_circle(m, V(0, 0), 1.0);
  EXPECT_TRUE(m.blocked(V(0, 0), 0.1));  // builds the index
  m.circles[0].c = V(20, 20);            // moved in place
  // The count is still one, so the index keeps the rock in its old buckets and the new place reads
  // as free.
  EXPECT_FALSE(m.blocked(V(20, 20), 0.1));
  m._ob_build();
  EXPECT_TRUE(m.blocked(V(20, 20), 0.1));
  add_circle(m, V(-20, 20), 1.0);  // a new count rebuilds by itself
  EXPECT_TRUE(m.blocked(V(-20, 20), 0.1));
  // Removal changes the count as well, so no explicit rebuild is needed here.
  m.circles.pop_back();
  EXPECT_FALSE(m.blocked(V(-20, 20), 0.1));
}

TEST(MapCollide, NearListsAreAscendingWithoutRepeats) {
  MapData m = empty_map();
  // Added first yet numbered last: circles take the low numbers, 0 and 1 here, and boxes follow
  // them.
  add_rect(m, V(0, 0), V(20, 20));  // entry 2, in every bucket
  add_circle(m, V(-9, -9), 1.0);
  add_circle(m, V(9, 9), 10.0);
  // The box lies in many of the buckets this window covers, so the query has to merge their lists
  // and drop the repeats.
  auto near = m._ob_near(V(-12, -12), V(12, 12));
  std::vector<uint32_t> got(near.begin(), near.end());
  EXPECT_EQ(got, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(MapCollide, ClearStopsAfterSixPasses) {
  // A body wedged between two rocks and a wall bounces and never settles.
  MapData m = empty_map();
  add_circle(m, V(-1.05, 0.36), 0.88);
  add_circle(m, V(1.78, -1.18), 0.81);
  add_rect(m, V(-0.11, 1.54), V(0.94, 0.9));
  Vec2 start = V(0.1, 0.2);
  Vec2 p = start;
  bool settled = false;
  // Replays by hand what clear() should do, one push_out per pass, so the end point can be
  // compared exactly.
  for (int i = 0; i < 6; ++i) {
    Vec2 q = m.push_out(p, 1.0);
    if (q == p) settled = true;
    p = q;
  }
  // Guards the geometry: had any pass left the body in place, the comparison below would no longer
  // prove that clear() gives up after six.
  ASSERT_FALSE(settled);
  EXPECT_EQ(m.clear(start, 1.0), p);
  // clear() can therefore return a spot that is still blocked; a caller that needs a free one has
  // to check.
  EXPECT_TRUE(m.blocked(p, 1.0));
  // A free point is returned as it is.
  EXPECT_EQ(m.clear(V(20, 20), 1.0), V(20, 20));
}

TEST(MapCollide, Zones) {
  MapData m = empty_map();
  MapZone r;
  r.c = V(0, 0);
  r.rx = 4;
  r.ry = 2;
  m.reeds.push_back(r);
  // The same ellipse moved by 3: reeds span x from -4 to 4 and quicksand from -1 to 7, so x = 2
  // lies in both and x = 6 in quicksand alone.
  MapZone q = r;
  q.c = V(3, 0);
  m.quicksand.push_back(q);
  EXPECT_TRUE(MapData::in_zone(r, V(4, 0)));  // the edge is inside
  EXPECT_TRUE(MapData::in_zone(r, V(0, -2)));
  // Inside the bounding box but outside the ellipse: (3.9 / 4)^2 + (1 / 2)^2 is about 1.2, above
  // 1.
  EXPECT_FALSE(MapData::in_zone(r, V(3.9f, 1.0f)));
  EXPECT_EQ(m.zone_at(V(2, 0)), "reeds");  // both: reeds win
  EXPECT_EQ(m.zone_at(V(6, 0)), "quicksand");
  EXPECT_EQ(m.zone_at(V(0, 5)), "");
  // A flat zone holds nothing and never divides by zero.
  MapZone flat = r;
  flat.rx = 0;
  EXPECT_FALSE(MapData::in_zone(flat, V(0, 0)));
}

TEST(MapCollide, PointInZoneTakesTwoDraws) {
  MapZone z;
  z.c = V(5, -3);
  z.rx = 4;
  z.ry = 2;
  qv::Rng a(7), b(7);
  Vec2 p = MapData::point_in_zone(z, a);
  // The twin generator repeats the draws in the same order, angle first and then radius; swapping
  // them would give another point from the same seed.
  double ang = qv::m::TAU * b.randf();
  // The square root spreads points evenly over the area instead of crowding the centre, and 0.75
  // keeps them off the rim.
  double k = 0.75 * qv::m::sqrt(b.randf());
  EXPECT_EQ(a.state(), b.state());
  EXPECT_NEAR(p.x, 5 + qv::m::cos(ang) * 4 * k, 1e-5);
  EXPECT_NEAR(p.y, -3 + qv::m::sin(ang) * 2 * k, 1e-5);
  qv::Rng r(3);
  for (int i = 0; i < 200; ++i) {
    Vec2 s = MapData::point_in_zone(z, r);
    // Normalised ellipse distance, with 16 and 4 as the squared radii; staying within 0.75 of the
    // rim means at most 0.5625.
    double e = (s.x - 5) * (s.x - 5) / 16.0 + (s.y + 3) * (s.y + 3) / 4.0;
    EXPECT_LE(e, 0.75 * 0.75 + 1e-5);
  }
}

TEST(MapCollide, Water) {
  MapData m = empty_map();
  EXPECT_FALSE(m.in_deep(V(0, 0), 1.0));
  EXPECT_FALSE(m.in_shallows(V(0, 0)));
  m.deep.push_back({V(0, 0), V(2, 1)});
  m.shallows.push_back({V(10, 0), V(2, 1)});
  // The body's radius widens the deep box: 2 + 0.5 = 2.5, so 2.4 counts as in.
  EXPECT_TRUE(m.in_deep(V(2.4f, 0), 0.5));
  EXPECT_FALSE(m.in_deep(V(2.5f, 0), 0.5));  // strict
  EXPECT_TRUE(m.in_shallows(V(12, 1)));      // edges included
  EXPECT_FALSE(m.in_shallows(V(12.1f, 0)));
}

TEST(MapCollide, WildInputStaysBounded) {
  MapData m = MapData::build(1, "oasis");
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(m.push_out(V(1e30, -1e30), 1.0), V(42.5, -42.5));
  EXPECT_TRUE(m.blocked(V(1e30, 0), 1.0));
  EXPECT_TRUE(m.blocked(V(0, 0), 1e12));  // a huge body overlaps something
  Vec2 p = m.push_out(Vec2(inf, 0.0f), 1.0);
  EXPECT_EQ(p.x, 42.5f);
  (void)m.push_out(Vec2(nan, nan), 1.0);  // no crash, no hang
  (void)m.clear(Vec2(nan, 0.0f), 1.0);
  // Even with an unusable start the path has at least one point.
  EXPECT_TRUE(m.path(Vec2(nan, nan), V(0, 20)).size() > 0u);
  EXPECT_EQ(m.flow_at(Vec2(nan, 0.0f)), MapData::NO_FLOW);
}
