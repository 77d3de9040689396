#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "sim/map_arena.hpp"
#include "sim/map_data.hpp"

#include "map_fixture.hpp"

using qv::MapData;
using qv::test::circles_of;
using qv::test::decor_of;
using qv::Vec2;

namespace {

Vec2 V(double x, double y) { return Vec2(x, y); }
constexpr auto& arena_map = qv::test::built;

void expect_at(Vec2 got, Vec2 want, double tol = 1e-4) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
}

// An entry reduced to what mirroring must keep: rounded centre, size and kind.
using Key = std::tuple<long, long, long, long, std::string>;
long q(double v) { return std::lround(v * 1000.0); }

std::vector<Key> fixed_entries(const MapData& m, size_t random_circles, Vec2 flip) {
  std::vector<Key> out;
  for (size_t i = 0; i + random_circles < m.circles.size(); ++i) {
    const auto& c = m.circles[i];
    out.emplace_back(q(c.c.x * flip.x), q(c.c.y * flip.y), q(c.r), c.lit ? 1 : 0, c.kind);
  }
  for (const auto& r : m.rects) {
    out.emplace_back(q(r.c.x * flip.x), q(r.c.y * flip.y), q(r.h.x), q(r.h.y), r.kind);
  }
  for (const auto& z : m.reeds) {
    out.emplace_back(q(z.c.x * flip.x), q(z.c.y * flip.y), q(z.rx), q(z.ry), "zone");
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

// ---- keys, yards and spawns -------------------------------------------------------

TEST(MapArena, KeysBuildTheirGround) {
  struct Case {
    const char* layout;
    const char* key;
    const char* idea;
    double half;
    bool big;
    size_t spawns;
  };
  const Case cases[] = {
      {"arena", "arena", "", 45, false, 6},
      {"arena2+big", "arena2", "", 45, false, 6},
      {"arena_ford", "arena_ford", "ford", 45, false, 6},
      {"arena_souq", "arena_souq", "souq", 45, false, 6},
      {"arena_dunes", "arena_dunes", "winds", 45, false, 6},
      {"arena_town", "arena_town", "", 66, true, 10},
      {"arena_caravan", "arena_caravan", "", 70, true, 10},
      {"arena_ffa", "arena_ffa", "", 45, false, 8},
      {"arena_somewhere", "arena_somewhere", "", 45, false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    const MapData& m = arena_map(c.layout);
    EXPECT_EQ(m.key, c.key);
    EXPECT_EQ(m.name, c.key);
    EXPECT_EQ(m.idea, c.idea);
    EXPECT_EQ(m.half, c.half);
    EXPECT_EQ(m.big, c.big);
    EXPECT_EQ(m.spawns.size(), c.spawns);
    EXPECT_FALSE(m.theme.empty());
    EXPECT_EQ(decor_of(m, "edge_rock"), std::string(c.key) == "arena_town" ? 0 : 46);
  }
  // Any other arena key is the ember ground, only its spawns and name differ.
  EXPECT_EQ(arena_map("arena_somewhere").rects.size(), arena_map("arena_ffa").rects.size());
  EXPECT_TRUE(arena_map("arena2").theme.value("night", false));
  EXPECT_FALSE(arena_map("arena").theme.contains("night"));
}

TEST(MapArena, YardFrameAndSpawns) {
  for (auto key : MapData::ARENAS) {
    SCOPED_TRACE(std::string(key));
    const MapData& m = arena_map(std::string(key));
    EXPECT_TRUE(MapData::is_yard(m.name));
    EXPECT_EQ(m.yard, V(40, 25));
    ASSERT_EQ(m.stage.size(), 1u);
    EXPECT_EQ(m.stage[0].pos, V(-41, -26));
    EXPECT_EQ(m.stage[0].size, V(82, 52));
    // The four tall walls come first.
    ASSERT_GE(m.rects.size(), 4u);
    const Vec2 wc[4] = {V(0, -25.6), V(0, 25.6), V(-40.6, 0), V(40.6, 0)};
    const Vec2 wh[4] = {V(41.2, 0.6), V(41.2, 0.6), V(0.6, 25.6), V(0.6, 25.6)};
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(m.rects[i].tall);
      expect_at(m.rects[i].c, wc[i]);
      expect_at(m.rects[i].h, wh[i]);
    }
    for (size_t i = 4; i < m.rects.size(); ++i) EXPECT_FALSE(m.rects[i].tall);
    const Vec2 want[6] = {V(-34.5, -7.5), V(-34.5, 0), V(-34.5, 7.5),
                          V(34.5, -7.5),  V(34.5, 0),  V(34.5, 7.5)};
    ASSERT_EQ(m.spawns.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(m.spawns[i], want[i]);
    // Exactly one mine, at the origin.
    EXPECT_EQ(circles_of(m, "mine"), 1);
    for (const auto& c : m.circles) {
      if (c.kind == "mine") {
        EXPECT_EQ(c.c, V(0, 0));
        EXPECT_EQ(c.r, 2.5);
      }
    }
    // Scattered scenery (the only source of cacti) keeps off the stage; no chests or camps.
    for (const auto& d : m.decor) {
      if (d.kind == "cactus") {
        EXPECT_FALSE(m._on_stage(d.pos));
      }
    }
    EXPECT_TRUE(m.chests.empty());
    EXPECT_TRUE(m.camps.empty());
  }
  const MapData& ffa = arena_map("arena_ffa");
  EXPECT_EQ(circles_of(ffa, "mine"), 0);
  EXPECT_EQ(ffa.yard, V(26, 17));
  const MapData& other = arena_map("arena_somewhere");
  ASSERT_EQ(other.spawns.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(other.spawns[i].x, i < 3 ? -20.5f : 20.5f);
  EXPECT_EQ(circles_of(other, "mine"), 0);
}

TEST(MapArena, PlainYardsAreMirrored) {
  struct Case {
    const char* name;
    void (*build)(MapData&, qv::Rng&);
    size_t random_circles;  // the outside ring or the ember rocks, placed last
  };
  const Case cases[] = {{"arena", qv::mapb::_reed_yard, 30},
                        {"arena2", qv::mapb::_moon_ruins, 30},
                        {"ember", qv::mapb::_ember, 26}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MapData m;
    m.name = c.name;
    qv::Rng rng(1);
    c.build(m, rng);
    auto plain = fixed_entries(m, c.random_circles, V(1, 1));
    EXPECT_EQ(fixed_entries(m, c.random_circles, V(-1, 1)), plain);
    EXPECT_EQ(fixed_entries(m, c.random_circles, V(1, -1)), plain);
    // The random tail is all outside pieces (palms and rocks).
    for (size_t i = m.circles.size() - c.random_circles; i < m.circles.size(); ++i) {
      EXPECT_TRUE(m.circles[i].kind == "palm" || m.circles[i].kind == "rock");
    }
  }
}

// Each yard takes a fixed number of draws, in the order of its steps.
TEST(MapArena, YardDrawCounts) {
  struct Case {
    const char* name;
    void (*build)(MapData&, qv::Rng&);
    int draws;
  };
  // Outside ring: 3 draws a piece, plus 2 for a palm or 1 for a rock or dune.
  const Case cases[] = {{"arena", qv::mapb::_reed_yard, 10 * (5 + 5 + 4)},
                        {"arena2", qv::mapb::_moon_ruins, 30 * 4},
                        {"ember", qv::mapb::_ember, 26 * 4},
                        {"arena_ford", qv::mapb::_ford, 12 * 2 + 12 * 2 + 10 * (5 + 5 + 4)},
                        {"arena_souq", qv::mapb::_alleys, 8 + 15 * (4 + 5)},
                        {"arena_dunes", qv::mapb::_dunes, 12 * 2 + 12 * 2 + 8 * 2 + 30 * 4}};
  for (const auto& c : cases) {
    MapData m;
    m.name = c.name;
    qv::Rng rng(1), ref(1);
    c.build(m, rng);
    for (int i = 0; i < c.draws; ++i) ref.randi();
    EXPECT_EQ(rng.state(), ref.state()) << c.name;
  }
}

TEST(MapArena, OutsideRingStaysOutside) {
  for (const char* key : {"arena", "arena2", "arena_ford", "arena_souq", "arena_dunes"}) {
    SCOPED_TRACE(key);
    MapData m;
    m.yard = V(40, 25);
    qv::Rng rng(7);
    qv::mapb::_outside(m, rng, {"palm", "rock", "dune"});
    ASSERT_EQ(m.circles.size() + m.decor.size(), 30u);
    auto outside = [](Vec2 p) { return std::abs(p.x) >= 44.5 - 1e-3 || std::abs(p.y) >= 29.5 - 1e-3; };
    for (const auto& c : m.circles) EXPECT_TRUE(outside(c.c));
    for (const auto& d : m.decor) {
      EXPECT_EQ(d.kind, "dune");
      EXPECT_TRUE(outside(d.pos / 1.12));  // 1.12 times as far out as its ring point
      EXPECT_GE(d.scale, 4.0);
      EXPECT_LT(d.scale, 6.5);
    }
  }
}

TEST(MapArena, CoverShare) {
  MapData bare;
  EXPECT_EQ(bare.cover_share(), 0.0);
  // Deep water counts: a 20 x 10 pool covers 40 x 20 of the 160 x 100 samples.
  MapData pool;
  pool.deep.push_back({V(0, 0), V(10, 5)});
  EXPECT_DOUBLE_EQ(pool.cover_share(), 800.0 / 16000.0);
  // Reeds count, quicksand does not.
  MapData zones;
  zones.quicksand.emplace_back().c = V(0, 0);
  zones.quicksand.back().rx = zones.quicksand.back().ry = 50;
  EXPECT_EQ(zones.cover_share(), 0.0);
  zones.reeds.emplace_back().c = V(0, 0);
  zones.reeds.back().rx = zones.reeds.back().ry = 100;
  EXPECT_EQ(zones.cover_share(), 1.0);
  for (auto key : MapData::ARENAS) {
    MapData m = MapData::build(1, key);
    double s = m.cover_share();
    EXPECT_GT(s, 0.05) << key;
    EXPECT_LT(s, 0.6) << key;
  }
}

// ---- the ford, the alleys and the dunes -------------------------------------------

TEST(MapArena, FordWater) {
  const MapData& m = arena_map("arena_ford");
  const Vec2 deep[8] = {V(-7.5, -4.35), V(-7.5, 4.35), V(7.5, -4.35), V(7.5, 4.35),
                        V(0, -14.4),    V(0, -20.85),  V(0, 14.4),    V(0, 20.85)};
  ASSERT_EQ(m.deep.size(), 8u);
  for (int i = 0; i < 8; ++i) expect_at(m.deep[i].c, deep[i]);
  const Vec2 shallow[4] = {V(0, -9.75), V(0, 9.75), V(0, -23.8), V(0, 23.8)};
  ASSERT_EQ(m.shallows.size(), 4u);
  for (int i = 0; i < 4; ++i) expect_at(m.shallows[i].c, shallow[i]);

  struct Case {
    Vec2 p;
    double radius;
    bool deep;
    bool shallow;
  };
  const Case cases[] = {
      {V(7.5, 0), 0, false, false},   // short bridge
      {V(7.5, 3), 0, true, false},    // side channel
      {V(0, 18), 0, false, false},    // long bridge
      {V(0, 18), 1.3, true, false},   // ... but not for a wide body
      {V(6, 4.35), 0, false, false},  // deep is strict at its edge
      {V(3, 3), 0, false, false},     // the island
      {V(9, 12), 0, false, true},     // shallows include their edges
      {V(0, 25.0), 0, false, true},
      {V(0, 25.2), 0, false, false},
      {V(0, -9.75), 0, false, true},  // a ford
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " r " << c.radius);
    EXPECT_EQ(m.in_deep(c.p, c.radius), c.deep);
    EXPECT_EQ(m.in_shallows(c.p), c.shallow);
  }
  // Dry everywhere else.
  for (const char* key : {"arena", "arena_souq", "arena_town", "oasis"}) {
    const MapData& o = arena_map(key);
    for (const auto& c : cases) {
      EXPECT_FALSE(o.in_deep(c.p, 2.0)) << key;
      EXPECT_FALSE(o.in_shallows(c.p)) << key;
    }
  }
  // The grid keeps routes out of deep water: over the long bridge, and onto the
  // island by a short one.
  MapData ford = MapData::build(1, "arena_ford");
  for (auto [a, b] : {std::pair{V(-20, 18), V(20, 18)}, std::pair{V(-20, 0), V(3.5, 0)}}) {
    auto route = ford.path(a, b);
    ASSERT_FALSE(route.empty());
    for (Vec2 p : route) EXPECT_FALSE(ford.in_deep(p, 0.0)) << p.x << "," << p.y;
  }
}

TEST(MapArena, SouqGoodsAndAwnings) {
  const MapData& m = arena_map("arena_souq");
  ASSERT_EQ(m.goods.size(), 60u);
  int crates = 0;
  for (const auto& g : m.goods) {
    EXPECT_TRUE(g.kind == "crate" || g.kind == "jar");
    crates += g.kind == "crate";
  }
  EXPECT_EQ(crates, 40);
  expect_at(m.goods[0].pos, V(7.5, 13.5));
  expect_at(m.goods[59].pos, V(24, 2.25));
  int awnings = 0;
  for (const auto& z : m.reeds) {
    if (!z.awning) continue;
    ++awnings;
    EXPECT_FALSE(z.plain);
  }
  EXPECT_EQ(awnings, 10);
  EXPECT_EQ(m.caches.size(), 10u);
  // Standing goods close their cells; broken ones open them again.
  MapData souq = MapData::build(1, "arena_souq");
  auto cell = souq._cell(m.goods[0].pos);
  EXPECT_TRUE(souq.astar.solid(cell));
  souq.goods_nav(std::span<const qv::MapGood>());
  EXPECT_FALSE(souq.astar.solid(cell));
}

TEST(MapArena, DunesWallWhirlsAndPairs) {
  MapData m = MapData::build(1, "arena_dunes");
  EXPECT_FALSE(m.blocked(V(0, 17), 0.0));  // a side opening
  EXPECT_TRUE(m.blocked(V(0, 10), 0.0));   // the wall
  EXPECT_FALSE(m.blocked(V(0, 4), 0.0));   // beside the mine, in the middle opening
  EXPECT_TRUE(m.blocked(V(0, 24.9), 0.0));
  ASSERT_EQ(m.whirls.size(), 8u);
  EXPECT_EQ(m.whirls[0], V(3.6, 10));
  EXPECT_EQ(m.whirls[7], V(-26, -17));
  EXPECT_EQ(circles_of(m, "dune"), 20);
  EXPECT_EQ(circles_of(m, "dune_part"), 20);
  // Each dune's hidden half lies 1.4 r from its head along the head's turn.
  for (size_t i = 0; i + 1 < m.circles.size(); ++i) {
    const auto& h = m.circles[i];
    if (h.kind != "dune") continue;
    const auto& t = m.circles[i + 1];
    ASSERT_EQ(t.kind, "dune_part");
    ASSERT_TRUE(h.long_.has_value());
    EXPECT_NEAR(*h.long_, 0.7 * h.r, 1e-9);
    EXPECT_NEAR(h.c.distance_to(t.c), 1.4 * h.r, 1e-4);
  }
}

// ---- the town ----------------------------------------------------------------------

TEST(MapArena, TownMouths) {
  const MapData& m = arena_map("arena_town");
  ASSERT_EQ(m.aflaj.size(), 6u);
  struct Case {
    int n;
    Vec2 want;
  };
  const Case mouths[] = {{7, V(37.5, 26)}, {6, V(-59.25, 21)}, {5, V(7.5, 7.5)},
                         {0, V(-24.75, -31)}, {11, V(-36, -26)},
                         {-1, V(0, 0)},  {12, V(0, 0)}, {1 << 30, V(0, 0)}};  // no such mouth
  for (const auto& c : mouths) EXPECT_EQ(m.mouth_at(c.n), c.want) << c.n;
  struct Near {
    Vec2 p;
    double r;
    int want;
  };
  const Near near[] = {{V(7.5, 9.0), 1.5, 5},   // exactly r away counts
                       {V(7.5, 9.0), 1.49, -1},
                       {V(0, 0), 5, -1},        // the square's mouths are 10.6 m off
                       {V(37, 26), MapData::MOUTH_R + 0.7, 7},
                       {V(7.5, 7.5), -1.0, -1},  // a negative reach finds nothing
                       {V(std::nanf(""), 0), 100, -1}};
  for (const auto& c : near) EXPECT_EQ(m.mouth_near(c.p, c.r), c.want);
  for (int n = 0; n < 12; ++n) EXPECT_EQ(m.mouth_near(m.mouth_at(n), 0.01), n);
  EXPECT_EQ(arena_map("arena").mouth_near(V(7.5, 7.5), 100), -1);
  // Equally near mouths: the higher number wins.
  MapData tie;
  tie.aflaj = {{V(-1, 0), V(5, 5)}, {V(1, 0), V(9, 9)}};
  EXPECT_EQ(tie.mouth_near(V(0, 0), 2), 2);
}

TEST(MapArena, TownRecord) {
  const MapData& m = arena_map("arena_town");
  EXPECT_EQ(m.bound, 63.5);
  EXPECT_EQ(m.match_time, MapData::BIG_TIME);
  EXPECT_EQ(m.yard, V(40, 25));
  EXPECT_EQ(m._grid_n, 88);
  // Nothing but the market on the square.
  for (const auto& r : m.rects) {
    if (std::abs(r.c.x) < 12.75 && std::abs(r.c.y) < 12.75) {
      EXPECT_EQ(r.kind, "stall");
    }
  }
  for (const auto& c : m.circles) {
    if (std::abs(c.c.x) < 12.75 && std::abs(c.c.y) < 12.75) {
      EXPECT_EQ(c.kind, "solid");
    }
  }
  // Ten garden palms a side in the band inside the wall.
  int sides[4] = {0, 0, 0, 0};
  for (const auto& c : m.circles) {
    if (c.kind != "palm") continue;
    double ax = std::abs(c.c.x), ay = std::abs(c.c.y);
    if (std::max(ax, ay) < 55.0 || std::max(ax, ay) > 64.0) continue;
    int s = ay >= ax ? (c.c.y < 0 ? 0 : 2) : (c.c.x > 0 ? 1 : 3);
    sides[s]++;
  }
  for (int s : sides) EXPECT_EQ(s, 10);
  // The wall's inner faces lie beyond the bound.
  int tall = 0;
  for (const auto& r : m.rects) {
    if (!r.tall) continue;
    ++tall;
    EXPECT_NEAR(std::max(std::abs(r.c.x), std::abs(r.c.y)) - std::min(r.h.x, r.h.y), 64.6, 1e-4);
  }
  EXPECT_EQ(tall, 4);
  EXPECT_EQ(circles_of(m, "tower"), 12);
  // Caches: the six courtyard bushes, then the eight fields.
  ASSERT_EQ(m.caches.size(), 14u);
  for (size_t i = 0; i < 14; ++i) {
    const auto& z = m.reeds[static_cast<size_t>(m.caches[i].zone)];
    EXPECT_EQ(z.field, i >= 6);
    EXPECT_FALSE(z.plain);
    if (i < 6) {
      EXPECT_EQ(z.rx, 1.9);
    }
  }
  // Markers.
  EXPECT_EQ(m.spawns.size(), 10u);
  ASSERT_EQ(m.chests.size(), 22u);
  EXPECT_EQ(m.chests[0].pos, V(-10.6, 10.6));
  EXPECT_EQ(m.chests[0].tier, 2);
  for (size_t i = 2; i < 8; ++i) EXPECT_EQ(m.chests[i].tier, 1);
  for (size_t i = 8; i < 22; ++i) {
    EXPECT_EQ(m.chests[i].tier, 0);
    EXPECT_EQ(m.mouth_near(m.chests[i].pos, 3.4), -1);
  }
  EXPECT_EQ(m.camps.size(), 8u + 2 + 4 + 4);
  EXPECT_EQ(m.crates.size(), 8u + 6);
  EXPECT_EQ(m.camps[0].kinds, (std::vector<std::string>{"brute", "ghoul", "ghoul"}));
  EXPECT_EQ(m.camps[1].kinds, (std::vector<std::string>{"warlock", "ghoul"}));
  EXPECT_EQ(MapData::TOWN_SPRINGS.size(), 6u);
  EXPECT_EQ(MapData::TOWN_WINDS.size(), 14u);
}

TEST(MapArena, TownCourtyardsOpenTwoSides) {
  const MapData& m = arena_map("arena_town");
  const double dp = MapData::TOWN_DEEP;
  // Uncovered stretches of a row of houses, along its axis.
  auto openings = [&](double x0, double x1, double y0, double y1, bool along_x) {
    std::vector<std::pair<double, double>> spans;
    for (const auto& r : m.rects) {
      if (r.kind != "house" || r.c.x < x0 || r.c.x > x1 || r.c.y < y0 || r.c.y > y1) continue;
      double c = along_x ? r.c.x : r.c.y, h = along_x ? r.h.x : r.h.y;
      spans.emplace_back(c - h, c + h);
    }
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<double, double>> gaps;
    double at = along_x ? x0 : y0;
    for (auto [lo, hi] : spans) {
      if (lo - at > 1.0) gaps.emplace_back(at, lo);
      at = std::max(at, hi);
    }
    return gaps;
  };
  int courts = 0;
  for (int xi : {0, 1, 4}) {
    for (int yi : {1, 4}) {
      ++courts;
      SCOPED_TRACE(testing::Message() << "court " << xi << "," << yi);
      double x0 = MapData::TOWN_XS[xi][0], x1 = MapData::TOWN_XS[xi][1];
      double y0 = MapData::TOWN_YS[yi][0], y1 = MapData::TOWN_YS[yi][1];
      std::vector<std::pair<double, double>> sides[4] = {
          openings(x0, x1, y0, y0 + dp, true), openings(x1 - dp, x1, y0 + dp, y1 - dp, false),
          openings(x0, x1, y1 - dp, y1, true), openings(x0, x0 + dp, y0 + dp, y1 - dp, false)};
      int open = 0;
      for (int s = 0; s < 4; ++s) {
        if (sides[s].empty()) continue;
        ++open;
        ASSERT_EQ(sides[s].size(), 1u) << "side " << s;
        // The passage is 3 m from its drawn place; a house that happens to end
        // right there keeps its 0.2 m spacing, so the opening may start 0.2 earlier.
        auto [lo, hi] = sides[s][0];
        double base = (s == 0 || s == 2) ? x0 + 9.0 : y0 + 9.0;
        if (s % 2 == 1 && yi == 1 && hi > base + 3.0 + 0.75) base += 1.5;
        EXPECT_NEAR(hi, base + 3.0, 1e-4);
        EXPECT_TRUE(std::abs(lo - base) < 1e-4 || std::abs(lo - (base - 0.2)) < 1e-4) << lo;
      }
      EXPECT_EQ(open, 2);
    }
  }
  EXPECT_EQ(courts, 6);
}

TEST(MapArena, TownRowSpacing) {
  // A lone row: houses fill it end to end, 0.4 m apart, none shorter than 1.2 m.
  MapData m;
  qv::Rng rng(5);
  qv::mapb::_town_row(m, rng, 0.0, 30.0, 0.0, 4.5, true, std::nullopt, false, false, false);
  ASSERT_GE(m.rects.size(), 3u);
  EXPECT_NEAR(m.rects.front().c.x - m.rects.front().h.x, 0.0, 1e-5);
  EXPECT_NEAR(m.rects.back().c.x + m.rects.back().h.x, 30.0, 1e-5);
  for (size_t i = 1; i < m.rects.size(); ++i) {
    double gap = (m.rects[i].c.x - m.rects[i].h.x) - (m.rects[i - 1].c.x + m.rects[i - 1].h.x);
    EXPECT_NEAR(gap, 0.4, 1e-5);
  }
  for (const auto& r : m.rects) {
    EXPECT_GE(2.0 * r.h.x, 1.2);
    EXPECT_TRUE(r.lean);
    EXPECT_NEAR(r.h.y, 2.25, 1e-6);
    ASSERT_TRUE(r.height.has_value());
    EXPECT_GE(*r.height, 2.6);
    EXPECT_LT(*r.height, 5.4);
  }
  // Trimmed at both ends with a passage: 0.4 m clear at the ends, open at the passage.
  MapData t;
  qv::Rng rng2(5);
  qv::mapb::_town_row(t, rng2, 0.0, 4.5, 0.0, 20.0, false, 9.0, true, true, false);
  double lo = 1e9, hi = -1e9;
  for (const auto& r : t.rects) {
    lo = std::min<double>(lo, r.c.y - r.h.y);
    hi = std::max<double>(hi, r.c.y + r.h.y);
    EXPECT_FALSE(r.c.y - r.h.y < 12.0 - 1e-5 && r.c.y + r.h.y > 9.0 + 1e-5);
  }
  EXPECT_NEAR(lo, 0.4, 1e-5);
  EXPECT_NEAR(hi, 19.6, 1e-5);
}

// ---- the caravan road --------------------------------------------------------------

TEST(MapArena, CaravanRoad) {
  const MapData& m = arena_map("arena_caravan");
  ASSERT_EQ(m.road.size(), 120u);
  ASSERT_EQ(m.road_cum.size(), 120u);
  EXPECT_EQ(m.road_cum[0], 0.0);
  EXPECT_NEAR(m.road_len, 297.8, 0.1);
  EXPECT_TRUE(std::is_sorted(m.road_cum.begin(), m.road_cum.end()));
  expect_at(m.road[0], V(53.77, 0), 0.01);
  EXPECT_EQ(m.road_at(0), m.road[0]);
  EXPECT_EQ(m.road_at(m.road_len), m.road[0]);
  expect_at(m.road_at(-1), m.road_at(m.road_len - 1), 1e-4);
  expect_at(m.road_at(-1 - 3 * m.road_len), m.road_at(m.road_len - 1), 1e-3);
  expect_at(m.road_at(m.road_cum[5]), m.road[5]);
  // The closing segment runs from the last point back to point 0.
  double mid = (m.road_cum[119] + m.road_len) / 2.0;
  expect_at(m.road_at(mid), (m.road[119] + m.road[0]) * 0.5, 1e-3);
  expect_at(m.road_dir(0), V(0.13, 0.99), 0.01);
  for (double at : {-500.0, -1.0, 0.0, 33.3, 150.0, m.road_cum[119] + 0.5, 1000.0}) {
    EXPECT_NEAR(m.road_dir(at).length(), 1.0, 1e-5) << at;
  }
  for (double x : {0.0, 7.15, 100.0, 200.5, m.road_cum[119] + 1.0, m.road_len - 0.01}) {
    auto [dist, at] = m.road_near(m.road_at(x));
    EXPECT_NEAR(dist, 0.0, 1e-3) << x;
    EXPECT_NEAR(at, x, 1e-2) << x;
  }
  EXPECT_NEAR(m.road_gap(V(0, 0)), 35.8, 0.1);
  EXPECT_NEAR(m.road_near(V(0, 0)).first, m.road_gap(V(0, 0)), 1e-9);
  ASSERT_EQ(m.stops.size(), 5u);
  EXPECT_TRUE(std::is_sorted(m.stops.begin(), m.stops.end()));
  EXPECT_NEAR(m.stops[0], m.road_len * 0.12 / 5.0, 1e-9);
  EXPECT_NEAR(m.stops[0], 7.15, 0.01);
  EXPECT_NEAR(m.stops[4], 245.37, 0.05);
  // Nothing stands on the road itself but what the stops put beside it.
  for (const auto& c : m.circles) {
    if (c.kind == "rock" || c.kind == "dune" || c.kind == "dune_part") {
      EXPECT_GT(m.road_gap(c.c), MapData::ROAD_W) << c.kind;
    }
  }
  EXPECT_LE(circles_of(m, "dune"), 14);
  EXPECT_EQ(circles_of(m, "dune"), circles_of(m, "dune_part"));
  EXPECT_EQ(m.caches.size(), 5u);  // the stop bushes
  EXPECT_EQ(m.bound, 67.5);
  EXPECT_EQ(m._grid_n, 93);
  EXPECT_EQ(m.chests.size(), 2u + 6 + 10);
  EXPECT_EQ(m.camps.size(), 10u);
  EXPECT_EQ(m.crates.size(), 6u);
}

TEST(MapArena, RoadQueriesWithoutRoad) {
  const MapData& m = arena_map("arena");
  EXPECT_EQ(m.road_at(12.0), m.centre);
  EXPECT_NEAR(m.road_dir(3.0).length(), 1.0, 1e-6);
  EXPECT_EQ(m.road_near(V(1, 1)).first, MapData::INF);
  EXPECT_EQ(m.road_gap(V(1, 1)), MapData::INF);
  // Odd positions on a real road still give a point of it.
  const MapData& c = arena_map("arena_caravan");
  EXPECT_EQ(c.road_at(std::nan("")), c.road[0]);
  EXPECT_EQ(c.road_at(MapData::INF), c.road[0]);
  // A road of one point answers that point.
  MapData one;
  one.road = {V(3, 4)};
  one.road_cum = {0.0};
  EXPECT_EQ(one.road_at(10.0), V(3, 4));
  EXPECT_NEAR(one.road_dir(10.0).length(), 1.0, 1e-6);
}

// ---- determinism -------------------------------------------------------------------

// Golden content hashes of the arena grounds built with seed 1. Change one only
// when a rule change moves that ground.
TEST(MapArena, GoldenHashes) {
  const std::pair<const char*, uint64_t> golden[] = {
      {"arena", 4353314985671152129ull},
      {"arena2", 12181865028182119424ull},
      {"arena_ford", 11680131016195012364ull},
      {"arena_souq", 12587467618082863981ull},
      {"arena_dunes", 14170235830756695344ull},
      {"arena_town", 13858695621214488918ull},
      {"arena_caravan", 1944024044613050645ull},
      {"arena_ffa", 7546136530653618474ull},
      {"arena_somewhere", 1350762352960214784ull},
  };
  for (const auto& [key, h] : golden) {
    EXPECT_EQ(arena_map(key).content_hash(), h) << key;
    EXPECT_EQ(MapData::build(1, key).content_hash(), arena_map(key).content_hash()) << key;
  }
}
