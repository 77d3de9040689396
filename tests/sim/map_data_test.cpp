/*
 * Checks what a built map contains and the helpers that place it: key parsing, marker counts,
 * chest blockers, scenery clearances, edge rocks and reproducible builds. Most tests read shared
 * maps from the fixture, which are const, while helper tests fill a blank MapData or call static
 * functions. Random layout work is checked through generator state, since one extra draw shifts
 * whatever is drawn after it.
 */
#include <gtest/gtest.h>

#include <map>

#include "sim/map_build.hpp"
#include "sim/map_data.hpp"

#include "map_fixture.hpp"

using qv::MapData;
using qv::test::built;
using qv::Vec2;

namespace {
Vec2 V(double x, double y) { return Vec2(x, y); }
// Short local names bound to the fixture's functions; they are references, so nothing is wrapped
// or copied.
constexpr auto& count_kind = qv::test::decor_of;
constexpr auto& count_circles = qv::test::circles_of;
}  // namespace

TEST(MapData, KeysAndNames) {
  struct Case {
    const char* layout;
    const char* name;
    const char* key;
  };
  // An unknown base falls back to oasis but keeps its suffix, so "nowhere+big" becomes
  // "oasis+big". Deera, wadi and arena drop the suffix from the key, and the name leaves it out in
  // every row.
  const Case cases[] = {
      {"oasis", "oasis", "oasis"},       {"", "oasis", "oasis"},
      {"nowhere", "oasis", "oasis"},     {"nowhere+big", "oasis", "oasis+big"},
      {"oasis+big", "oasis", "oasis+big"}, {"deera+big", "deera", "deera"},
      {"wadi+big", "wadi", "wadi"},      {"arena+big", "arena", "arena"},
      {"trail", "trail", "trail"},       {"trail7", "trail7", "trail7"},
      {"souq+big", "souq", "souq+big"},  {"+big", "oasis", "oasis+big"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const MapData& m = built(c.layout);
    EXPECT_EQ(m.name, c.name);
    EXPECT_EQ(m.key, c.key);
  }
  // Unrecognised keys build the oasis itself.
  EXPECT_EQ(built("nowhere").content_hash() , built("oasis").content_hash());
}

TEST(MapData, OasisMarkers) {
  const MapData& m = built("oasis");
  EXPECT_EQ(m.spawns.size(), 10u);
  ASSERT_EQ(m.chests.size(), 19u);
  int tiers[3] = {0, 0, 0};
  // The tier is used directly as an index, so a value outside 0 to 2 would write past the array.
  for (const auto& c : m.chests) tiers[c.tier]++;
  EXPECT_EQ(tiers[0], 10);
  EXPECT_EQ(tiers[1], 6);
  EXPECT_EQ(tiers[2], 3);
  EXPECT_EQ(m.camps.size(), 35u);
  EXPECT_EQ(m.crates.size(), 22u);
  ASSERT_EQ(m.caches.size(), 12u);
  for (size_t i = 0; i < 12; ++i) {
    const auto& c = m.caches[i];
    // Caches come in two runs, and zone restarts at 0 in the second: cache 9 is a vortex pointing
    // at quicksand[1]. Glimmers may lie anywhere in their reeds, vortices sit exactly on the
    // centre.
    if (i < 8) {
      EXPECT_EQ(c.kind, "glimmer");
      EXPECT_EQ(c.zone, int(i));
      EXPECT_TRUE(MapData::in_zone(m.reeds[i], c.pos));
    } else {
      EXPECT_EQ(c.kind, "vortex");
      EXPECT_EQ(c.zone, int(i - 8));
      EXPECT_EQ(c.pos, m.quicksand[i - 8].c);
    }
  }
  EXPECT_EQ(count_kind(m, "edge_rock"), 46);
  EXPECT_EQ(m.half, 45.0);
  EXPECT_EQ(m.bound, 42.5);
  EXPECT_EQ(m.match_time, 0.0);
  EXPECT_FALSE(m.big);
  EXPECT_TRUE(m.theme.empty());
  EXPECT_EQ(count_circles(m, "palm"), 17);
  EXPECT_EQ(count_circles(m, "boulder"), 10);
  EXPECT_EQ(count_circles(m, "rock"), 7);
  EXPECT_EQ(m.rects.size(), 16u);
  // Spawns stand on their ring unless pushed clear of something.
  EXPECT_NEAR(m.spawns[0].x, 0.0, 1e-4);
  // Bearing 0 points toward -y, so the first spawn of the ring is at (0, -38).
  EXPECT_NEAR(m.spawns[0].y, -38.0, 1e-4);
}

TEST(MapData, OasisLayoutTakes61Draws) {
  MapData m;
  qv::Rng rng(1), ref(1);
  qv::mapb::_oasis(m, rng);
  // Each randi() moves the reference generator on by one draw; equal states then mean the layout
  // step took 61.
  for (int i = 0; i < 61; ++i) ref.randi();
  EXPECT_EQ(rng.state(), ref.state());
}

TEST(MapData, ChestBlockers) {
  const MapData& m = built("oasis");
  // The last circles are the chest blockers, one per chest place, in order.
  size_t n = m.chests.size();
  // Also protects the unsigned subtraction below, which would wrap to a huge index if there were
  // fewer circles than chests.
  ASSERT_GE(m.circles.size(), n);
  size_t first = m.circles.size() - n;
  for (size_t i = 0; i < n; ++i) {
    const auto& c = m.circles[first + i];
    EXPECT_TRUE(c.chest);
    EXPECT_EQ(c.r, 0.7);
    EXPECT_EQ(c.kind, "solid");
    EXPECT_EQ(c.c, m.chests[i].pos);
  }
  for (size_t i = 0; i < first; ++i) EXPECT_FALSE(m.circles[i].chest);
}

TEST(MapData, ScenerySparesMarkers) {
  for (const char* key : {"oasis", "oasis+big", "ruins", "souq", "film"}) {
    SCOPED_TRACE(key);
    const MapData& m = built(key);
    for (const auto& d : m.decor) {
      // The blocking radius follows from the kind, and a cactus scales with its size: scale 2
      // gives 0.9. Kinds without a radius get -1 and are skipped.
      double r = d.kind == "pot" ? 0.6 : d.kind == "barrels" ? 0.8 : d.kind == "torch" ? 0.3
               : d.kind == "cactus" ? 0.45 * d.scale : -1;
      if (r < 0) continue;
      // The body of the piece plus 2.6 m must be free of markers, so a pot needs 3.2 m around it.
      EXPECT_FALSE(m._near_marker(d.pos, r + 2.6)) << d.kind;
      bool under = false;
      // Exact equality is intended: the blocker has to share the piece's centre and radius, or
      // bodies would collide with something they cannot see.
      for (const auto& c : m.circles) under |= c.kind == "solid" && c.c == d.pos && c.r == r;
      EXPECT_TRUE(under) << d.kind;
    }
  }
  // A crate does not count as a marker.
  MapData m;
  m.crates.push_back(V(0, 0));
  EXPECT_FALSE(m._near_marker(V(0.1f, 0), 5));
  m.caches.push_back({V(0, 0), "glimmer", 0});
  // The same spot and distance give the opposite answer once a cache stands there.
  EXPECT_TRUE(m._near_marker(V(0.1f, 0), 5));
}

TEST(MapData, ScatteredSceneryKeepsOffThings) {
  const MapData& m = built("oasis");
  int n = 0;
  for (const auto& d : m.decor) {
    // The scattered kinds; other decor may lie in reeds or quicksand.
    if (d.kind != "pebble" && d.kind != "dry_grass" && d.kind != "cactus") continue;
    ++n;
    EXPECT_TRUE(m.zone_at(d.pos).empty());
    EXPECT_LE(std::abs(d.pos.x), 41.0f);
    EXPECT_LE(std::abs(d.pos.y), 41.0f);
    EXPECT_GE(d.variant, 0);
    EXPECT_LT(d.variant, 5);
  }
  // Without this, a map with no scattered pieces would pass the loop without checking anything.
  EXPECT_GT(n, 20);
}

TEST(MapData, YardAndSmallGroundMarkers) {
  const MapData& ffa = built("arena_ffa");
  ASSERT_EQ(ffa.spawns.size(), 8u);
  EXPECT_NEAR(ffa.spawns[0].x, -22.36, 1e-4);
  EXPECT_NEAR(ffa.spawns[0].y, -13.94, 1e-4);
  EXPECT_NEAR(ffa.spawns[3].x, 22.36, 1e-4);
  EXPECT_NEAR(ffa.spawns[3].y, 0, 1e-4);
  const MapData& yard = built("arena");
  ASSERT_EQ(yard.spawns.size(), 6u);
  // Teams face each other along x, so the first and last spawns mirror each other through the
  // centre.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(std::abs(yard.spawns[i].x), 34.5f);
  EXPECT_EQ(yard.spawns[0], V(-34.5f, -7.5f));
  EXPECT_EQ(yard.spawns[5], V(34.5f, 7.5f));
  for (const char* key : {"trail", "trail1", "trail2", "trail3", "trail99"}) {
    const MapData& t = built(key);
    ASSERT_EQ(t.spawns.size(), 10u) << key;
    // Trail spawns share one point, so whoever places several bodies there must separate them.
    for (Vec2 s : t.spawns) EXPECT_EQ(s, V(0, 5));
  }
  const MapData& tut = built("tutorial");
  ASSERT_EQ(tut.camps.size(), 1u);
  EXPECT_EQ(tut.camps[0].kinds, (std::vector<std::string>{"ghoul", "ghoul", "ghoul"}));
  ASSERT_EQ(tut.chests.size(), 1u);
  EXPECT_EQ(built("training").chests.size(), 2u);
  for (Vec2 s : built("training").spawns) EXPECT_EQ(s, V(0, 2));
}

TEST(MapData, EdgeRocks) {
  for (const char* key : {"oasis", "arena", "trail2", "training"}) {
    const MapData& m = built(key);
    EXPECT_EQ(count_kind(m, "edge_rock"), 46) << key;
    for (const auto& d : m.decor) {
      if (d.kind != "edge_rock") continue;
      // Distance to the square edge, not to the centre: on a map with half 45 the rocks lie
      // between 47.5 and 51.5. The small tolerance absorbs float rounding.
      double far = std::max(std::abs(d.pos.x), std::abs(d.pos.y));
      EXPECT_GE(far, m.half + 2.5 - 1e-3);
      EXPECT_LE(far, m.half + 6.5 + 1e-3);
      EXPECT_LT(d.variant, 8);
    }
  }
}

TEST(MapData, GroundOf) {
  MapData m;
  EXPECT_EQ(m.ground_of(MapData::_pol(80, 20)), -1);  // not the deera
  m.name = "deera";
  // Grounds are 36 degrees apart and centred on multiples of 36, so bearing 20 is nearer to 36
  // than to 0 and gives ground 1, while 350 wraps round to ground 0. At 69.9 m the point is still
  // in the middle, which has no ground.
  EXPECT_EQ(m.ground_of(MapData::_pol(80, 20)), 1);
  EXPECT_EQ(m.ground_of(MapData::_pol(80, 350)), 0);
  EXPECT_EQ(m.ground_of(MapData::_pol(69.9, 36)), -1);
  EXPECT_EQ(m.ground_of(MapData::_pol(100, 36 * 9 + 17)), 9);
  EXPECT_TRUE(m.apart(MapData::_pol(80, 20), MapData::_pol(80, 350)));
  EXPECT_FALSE(m.apart(MapData::_pol(80, 10), MapData::_pol(80, 350)));
  // One point is in the middle, so the two do not count as apart although their bearings differ
  // widely.
  EXPECT_FALSE(m.apart(MapData::_pol(10, 10), MapData::_pol(80, 200)));
}

TEST(MapData, PlacementHelpers) {
  auto r = MapData::_ring(10, 4, 90);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_NEAR(r[0].x, 10, 1e-5);
  EXPECT_NEAR(r[0].y, 0, 1e-5);
  // Ring points advance clockwise from the given bearing: 90 is +x, and a quarter turn further is
  // +y.
  EXPECT_NEAR(r[1].y, 10, 1e-5);
  EXPECT_EQ(MapData::_p(45, 0), V(0, -45));
  MapData m;
  MapData::_thing(m, "well", V(1, 2), 1.4, 30, 0.9, 2);
  // With no radius given the piece is decor alone, so two things yield one circle.
  MapData::_thing(m, "carpet", V(3, 4));
  ASSERT_EQ(m.decor.size(), 2u);
  ASSERT_EQ(m.circles.size(), 1u);
  EXPECT_EQ(m.circles[0].kind, "solid");
  EXPECT_EQ(m.circles[0].r, 1.4);
  EXPECT_EQ(m.decor[0].variant, 2);
  // A corner and a size, not a centre and half extents: this stage runs from -1 up to, but not
  // including, 1.
  m.stage.push_back({V(-1, -1), V(2, 2)});
  EXPECT_TRUE(m._on_stage(V(-1, -1)));
  EXPECT_FALSE(m._on_stage(V(1, 0)));  // the far edge is off
}

TEST(MapData, Deterministic) {
  MapData a = MapData::build(1, "oasis"), b = MapData::build(1, "oasis");
  EXPECT_EQ(a.content_hash(), b.content_hash());
  // Guards against a build that ignores its seed and would pass the equality above.
  EXPECT_NE(MapData::build(2, "oasis").content_hash(), a.content_hash());
  // The build never moves anyone else's generator: it has its own.
  qv::Rng outside(9), ref(9);
  MapData::build(1, "oasis");
  EXPECT_EQ(outside.state(), ref.state());
}

TEST(MapData, RoadGapWithoutRoad) {
  // Infinity lets distance checks pass on maps without a road and needs no special case.
  EXPECT_EQ(built("oasis").road_gap(V(0, 0)), MapData::INF);
}
