/*
 * Checks the wadi's river: its pieces and distances, the flow found at a point, the flood that
 * runs down it, the dam behind it and the dry ground beside it. Positions are turned into river
 * distance by flow_at and back by flow_point, and the flood tests compare that distance with a
 * clock started by flood_at. Tests that release the flood work on their own copy of the shared
 * map. Maps without a river must answer the same calls with neutral values.
 */
#include <gtest/gtest.h>

#include "sim/map_data.hpp"

using qv::MapData;
using qv::Vec2;

namespace {
Vec2 V(double x, double y) { return Vec2(x, y); }

// Built on first use and const, so a test has to copy it before setting flood_at.
const MapData& wadi() {
  static const MapData m = MapData::build(1, "wadi");
  return m;
}
}  // namespace

TEST(MapFlow, RiverPieces) {
  const MapData& m = wadi();
  ASSERT_EQ(m.flow.size(), 105u);
  EXPECT_EQ(m.flow[0].w, 7.5);
  EXPECT_NEAR(m.flow[0].len, 6.0, 1e-6);
  int upper = 0, arms = 0, lower = 0;
  // Piece 0 is checked above and left out here: 1 + 28 + 48 + 28 = 105.
  for (size_t i = 1; i < m.flow.size(); ++i) {
    const auto& s = m.flow[i];
    // The ring flag is tested first because the arms also lie beyond flow_top and would otherwise
    // count as lower pieces.
    if (s.ring) {
      ++arms;
      EXPECT_EQ(s.w, 4.2);
    } else if (s.d < m.flow_top) {
      ++upper;
    } else {
      ++lower;
    }
  }
  EXPECT_EQ(upper, 28);
  EXPECT_EQ(arms, 48);
  EXPECT_EQ(lower, 28);
  EXPECT_NEAR(m.flow_top, 103.8, 0.05);
  EXPECT_NEAR(m.flow_foot, 157.2, 0.05);
  EXPECT_NEAR(m.flow_len, 256.3, 0.05);
  EXPECT_NEAR(m.flood_span(), 22.0, 0.05);
  // The two arms share their distances.
  EXPECT_EQ(m.flow[29].d, m.flow[53].d);
  EXPECT_EQ(m.flow[52].d + m.flow[52].len, m.flow[76].d + m.flow[76].len);
}

TEST(MapFlow, FlowPoint) {
  const MapData& m = wadi();
  // The second argument picks the arm, 1 for east and -1 for west; above the split it makes no
  // difference.
  Vec2 e = m.flow_point(130, 1), w = m.flow_point(130, -1);
  EXPECT_NEAR(e.x, 16.97, 0.01);
  EXPECT_NEAR(e.y, -0.47, 0.01);
  EXPECT_NEAR(w.x, -16.97, 0.01);
  EXPECT_NEAR(w.y, -0.47, 0.01);
  EXPECT_EQ(m.flow_point(50, 1), m.flow_point(50, -1));
  EXPECT_EQ(m.flow_point(300), V(0, 90.5));
  // A negative distance also lands on the river's end, not on its start.
  EXPECT_EQ(m.flow_point(-5), V(0, 90.5));
  // A joint takes the upstream piece.
  EXPECT_EQ(m.flow_point(m.flow[1].d), m.flow[0].b);
}

TEST(MapFlow, FlowAtAndZones) {
  const MapData& m = wadi();
  auto f = m.flow_at(m.flow_point(70));
  // z holds the river distance, and x and y a unit direction.
  EXPECT_NEAR(f.z, 70, 1e-3);
  EXPECT_NEAR(f.x * f.x + f.y * f.y, 1.0, 1e-9);
  EXPECT_EQ(m.zone_at(m.flow_point(70)), "bed");
  EXPECT_EQ(m.flow_at(V(80, 0)), MapData::NO_FLOW);
  EXPECT_EQ(m.flow_at(V(500, 500)), MapData::NO_FLOW);  // a cell with no list
  // On a bridge there is no river, even while it floods.
  const auto& br = m.bridges[0];
  Vec2 on = (br.a + br.b) * 0.5;
  // Proves the point lies over the bed, so the missing flow below is due to the bridge.
  ASSERT_LT(m.bed_gap(on), 0.0);
  EXPECT_EQ(m.flow_at(on), MapData::NO_FLOW);
  EXPECT_NE(m.zone_at(on), "bed");
  MapData flooded = m;
  flooded.flood_at = 0;
  for (double t = 0; t < 22; t += 0.5) EXPECT_EQ(flooded.wet(on, t), MapData::NO_FLOW);
  EXPECT_LT(m.bed_gap(m.flow_point(80)), -4.9);
}

TEST(MapFlow, FloodClockTable) {
  MapData m = wadi();
  EXPECT_EQ(m.flood_clock(10), -1000);  // never released
  m.flood_at = 60;
  struct Case {
    double time, clock;
  };
  // The clock covers 6 s of warning up to the end of the flood, about 22 s after release: 54 gives
  // -6, 82 gives 22, and one second outside either end gives -1000.
  for (auto c : {Case{53, -1000}, Case{54, -6}, Case{57, -3}, Case{60, 0}, Case{82.0, 22.0},
                 Case{83, -1000}}) {
    EXPECT_NEAR(m.flood_clock(c.time), c.clock, 0.03) << c.time;
  }
  // River distance 80 (on the wadi a bridge stands there, so a straight river
  // of the same length): wet from 65 to 71 inclusive.
  MapData r;
  // The front runs 16 m a second and the water lasts 6 s at a point: 80 / 16 = 5, so with a
  // release at 60 it is wet from 65 to 71.
  r._flow_run({V(0, -128), V(0, 128)}, 5.0, 0.0);
  // A river laid by hand needs its length and its index set before the queries below.
  r.flow_len = r.flow.back().d + r.flow.back().len;
  r._flow_index();
  r.flood_at = 60;
  // 80 m down from y = -128, and 2 m off the midline to show that the whole width gets wet.
  Vec2 p = V(2, -48);
  ASSERT_NEAR(r.flow_at(p).z, 80, 1e-4);
  for (double t : {64.9, 71.1, 58.0, 75.0}) EXPECT_LT(r.wet(p, t).z, 0) << t;
  for (double t : {65.0, 68.0, 71.0}) EXPECT_NEAR(r.wet(p, t).z, 80, 1e-3) << t;
  p = m.flow_point(70);
  // The water's nearness: zero inside the running water, infinity in the warning.
  EXPECT_EQ(m.water_near(p, 66), 0.0);
  EXPECT_EQ(m.water_near(p, 57), MapData::INF);
  EXPECT_GT(m.water_near(V(80, 0), 68), 0.0);
  EXPECT_LT(m.water_near(V(80, 0), 68), MapData::INF);
}

TEST(MapFlow, DamFill) {
  MapData m = wadi();
  // Before any release the dam fills with match time and is full at 20.
  EXPECT_NEAR(m.dam_fill(10), 0.775, 1e-9);
  EXPECT_EQ(m.dam_full_at(), 20);
  m.flood_at = 60;
  EXPECT_EQ(m.dam_fill(55), 1.0);
  // After a release the level drops and then recovers: it is lower at 73 than at 63, and full
  // again 34 s after the release.
  EXPECT_NEAR(m.dam_fill(63), 0.59, 1e-9);
  EXPECT_NEAR(m.dam_fill(73), 0.385, 1e-9);
  EXPECT_NEAR(m.dam_fill(94), 1.0, 1e-9);
  EXPECT_EQ(m.dam_full_at(), 94);
}

TEST(MapFlow, CarryAndNear) {
  const MapData& m = wadi();
  auto [q, down] = m.flow_near(V(30, -60));
  // The start lies outside the bed; the returned point lies in it.
  EXPECT_LT(m.bed_gap(q), 0.0);
  EXPECT_NEAR(down.length(), 1.0, 1e-6);
  // A body on the east arm is carried along the east arm.
  Vec2 e = m.flow_point(125, 1);
  auto f = m.flow_at(e);
  ASSERT_GE(f.z, 0);
  Vec2 c = m.carry(e, f);
  EXPECT_NEAR(c.length(), 1.0, 1e-5);
  Vec2 ahead = m.flow_point(f.z + 2.5 * MapData::WADI_MOAT, 1);
  // A dot product above 0.999 allows about 2.5 degrees between the pull and the direction to a
  // point further down the same arm.
  EXPECT_GT(c.dot((ahead - e).normalized()), 0.999);
}

TEST(MapFlow, Bank) {
  MapData m = wadi();
  Vec2 dry(70, 10);
  ASSERT_FALSE(m.blocked(dry, 1.0));
  EXPECT_EQ(m.bank(dry, 1.0), dry);  // already fine
  Vec2 in_bed = m.flow_point(60);
  Vec2 b = m.bank(in_bed, 1.0);
  // The bank point must be 3 m clear of the bed as well as unblocked.
  EXPECT_GE(m.bed_gap(b), 3.0);
  EXPECT_FALSE(m.blocked(b, 1.0));
  // On the island nothing within 18 m qualifies: the point is only cleared.
  Vec2 isle(0.0f, 6.0f);
  EXPECT_EQ(m.bank(isle, 1.0), m.clear(isle, 1.0));
}

TEST(MapFlow, NoRiverIsSafe) {
  MapData m = MapData::build(1, "oasis");
  EXPECT_EQ(m.flow_at(V(0, 0)), MapData::NO_FLOW);
  EXPECT_EQ(m.bed_gap(V(0, 0)), MapData::INF);
  EXPECT_EQ(m.flood_clock(5), -1000);
  EXPECT_EQ(m.wet(V(0, 0), 5), MapData::NO_FLOW);
  EXPECT_EQ(m.water_near(V(0, 0), 5), MapData::INF);
  // Starts the flood clock, so the dry answers below come from the missing river and not from an
  // unset release time.
  m.flood_at = 0;
  EXPECT_EQ(m.water_near(V(0, 0), 2), MapData::INF);
  EXPECT_EQ(m.wet(V(0, 0), 2), MapData::NO_FLOW);
  EXPECT_EQ(m.flow_point(10), V(0, 0));
  qv::FlowTriple f{0.0, 1.0, 5.0};
  // With no river ahead to aim at, carry falls back to the direction in the triple.
  EXPECT_EQ(m.carry(V(1, 1), f), V(0, 1));
  auto [q, d] = m.flow_near(V(3, 4));
  EXPECT_EQ(q, V(3, 4));
  EXPECT_EQ(d, V(0, 1));
}

TEST(MapFlow, Smooth) {
  std::vector<Vec2> pts = {V(0, 0), V(10, 0), V(10, 10)};
  auto s = MapData::_smooth(pts, 4.0);
  // Each 10 m span is cut into three pieces for a step of 4, plus the starting point; index 3 is
  // therefore the end of the first span.
  ASSERT_EQ(s.size(), 1u + 3u + 3u);
  EXPECT_EQ(s.front(), pts[0]);
  EXPECT_EQ(s[3], pts[1]);  // each span ends on its point exactly
  EXPECT_EQ(s.back(), pts[2]);
  EXPECT_EQ(MapData::_smooth({}).size(), 0u);
  EXPECT_EQ(MapData::_smooth({V(1, 2)}).size(), 1u);
}
