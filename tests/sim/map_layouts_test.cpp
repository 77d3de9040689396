/*
 * Checks each layout as a whole: marker counts, sizes, random draws, widened variants, closing
 * gates, and where scenery may lie. Most tests read the fixture's shared maps; the one that shuts
 * gates changes its map and so builds its own. Counts and distances tell what went wrong, while
 * the content hashes at the end catch any change the hash sees. Kinds are picked out in stored
 * order, which lets a widened map be compared piece by piece with its smaller form.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/qmath.hpp"
#include "sim/map_build.hpp"
#include "sim/map_data.hpp"

#include "map_fixture.hpp"

using qv::MapData;
using qv::test::built;
using qv::Vec2;

namespace {
Vec2 V(double x, double y) { return Vec2(x, y); }

// Returns pointers into the map's own list, in stored order; they stay valid while the map lives
// and its circles are not added to or removed.
std::vector<const qv::MapCircle*> of_kind(const MapData& m, std::string_view kind) {
  std::vector<const qv::MapCircle*> out;
  for (const auto& c : m.circles) {
    if (c.kind == kind) out.push_back(&c);
  }
  return out;
}

std::array<int, 3> tiers(const MapData& m) {
  std::array<int, 3> t{0, 0, 0};
  for (const auto& c : m.chests) t[static_cast<size_t>(c.tier)]++;
  return t;
}

// Draws a layout step takes, counted on the generator's state.
int draws_of(void (*step)(MapData&, qv::Rng&), MapData& m) {
  qv::Rng rng(1);
  step(m, rng);
  qv::Rng ref(1);
  for (int n = 0; n < 100000; ++n) {
    if (ref.state() == rng.state()) return n;
    ref.randi();
  }
  return -1;
}
}  // namespace

TEST(MapLayouts, MarkerCounts) {
  struct Case {
    const char* key;
    size_t spawns, chests, camps, crates, caches;
    std::array<int, 3> tiers;
  };
  // The tier counts add up to the chests, as in deera's 20 + 15 + 3 = 38. Widening keeps spawns
  // and chests but changes others: oasis goes from 35 to 50 camps and from 22 to 18 crates.
  const Case cases[] = {
      {"oasis", 10, 19, 35, 22, 12, {10, 6, 3}},
      {"ruins", 10, 19, 35, 22, 12, {10, 6, 3}},
      {"souq", 10, 19, 35, 22, 6, {10, 6, 3}},
      {"oasis+big", 10, 19, 50, 18, 12, {10, 6, 3}},
      {"ruins+big", 10, 19, 35, 15, 12, {10, 6, 3}},
      {"souq+big", 10, 19, 35, 15, 6, {10, 6, 3}},
      {"deera", 10, 38, 79, 49, 15, {20, 15, 3}},
      {"wadi", 10, 21, 54, 26, 17, {10, 8, 3}},
      {"film", 10, 19, 35, 22, 6, {10, 6, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const MapData& m = built(c.key);
    EXPECT_EQ(m.spawns.size(), c.spawns);
    EXPECT_EQ(m.chests.size(), c.chests);
    EXPECT_EQ(m.camps.size(), c.camps);
    EXPECT_EQ(m.crates.size(), c.crates);
    EXPECT_EQ(m.caches.size(), c.caches);
    EXPECT_EQ(tiers(m), c.tiers);
  }
}

TEST(MapLayouts, Sizes) {
  struct Case {
    const char* key;
    double half, bound, match_time;
    bool big;
    int grid;
  };
  // Cells are 1.5 m wide: half 120 gives 240 / 1.5 = 160 cells a side, and half 100 gives 133
  // after dropping the fraction. The bound lies 2.5 m inside the edge, except that the widened
  // ruins scale the margin too: 2.5 * 1.5 = 3.75.
  const Case cases[] = {
      {"ruins+big", 67.5, 63.75, 210, true, 90}, {"deera", 120, 117.5, 240, true, 160},
      {"wadi+big", 100, 97.5, 240, true, 133},   {"wadi", 100, 97.5, 240, true, 133},
      {"training", 45, 42.5, 0, false, 60},      {"trail3", 45, 42.5, 0, false, 60},
      {"film", 45, 42.5, 0, false, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const MapData& m = built(c.key);
    EXPECT_EQ(m.half, c.half);
    EXPECT_EQ(m.bound, c.bound);
    EXPECT_EQ(m.match_time, c.match_time);
    EXPECT_EQ(m.big, c.big);
    EXPECT_EQ(m._grid_n, c.grid);
  }
  EXPECT_EQ(built("deera+big").key, "deera");
  EXPECT_EQ(built("wadi+big").key, "wadi");
}

TEST(MapLayouts, DrawCounts) {
  MapData ruins, souq, souq2;
  EXPECT_EQ(draws_of(qv::mapb::_ruins, ruins), 44);
  EXPECT_EQ(draws_of(qv::mapb::_souq, souq), 56);
  qv::Rng rng(1);
  // The markers are laid on a map that already has the souq's walls and draw from the same
  // generator, so this step has to run first.
  qv::mapb::_souq(souq2, rng);
  // A copy by value taken between the steps, so that the 20 draws counted below belong to the
  // markers alone.
  qv::Rng before = rng;
  qv::mapb::_souq_markers(souq2, rng);
  for (int i = 0; i < 20; ++i) before.randi();
  EXPECT_EQ(before.state(), rng.state());
}

TEST(MapLayouts, Widening) {
  const MapData& small = built("oasis");
  const MapData& m = built("oasis+big");
  // Boulders 1, 3, 5, 7, 9 stay; palms 3, 6, 9, 12, 15 go (the lake palms first).
  auto b0 = of_kind(small, "boulder"), b1 = of_kind(m, "boulder");
  ASSERT_EQ(b1.size(), 5u);
  // Every second boulder survives: the new index 3 is the old index 6, moved out by 1.5.
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(b1[i]->c, b0[2 * i]->c * 1.5);
  auto p0 = of_kind(small, "palm"), p1 = of_kind(m, "palm");
  ASSERT_EQ(p1.size(), 12u);
  // Advances only for palms that stay, so p1[2] is compared with p0[3] once p0[2] has been
  // dropped.
  size_t j = 0;
  for (size_t i = 0; i < p0.size(); ++i) {
    if ((i + 1) % 3 == 0) continue;
    EXPECT_EQ(p1[j++]->c, p0[i]->c * 1.5);
  }
  EXPECT_NEAR(of_kind(m, "lake")[0]->r, 10.2, 1e-9);
  auto r0 = of_kind(small, "rock"), r1 = of_kind(m, "rock");
  ASSERT_EQ(r1.size(), r0.size());
  // Positions spread by 1.5 but rocks grow by only 1.15, which leaves wider gaps between them.
  EXPECT_NEAR(r1[0]->r, r0[0]->r * 1.15, 1e-9);
  EXPECT_EQ(of_kind(m, "mine")[0]->r, 2.5);
  // Houses keep their size, walls grow.
  EXPECT_EQ(m.rects[0].h, small.rects[0].h);
  EXPECT_EQ(m.rects[5].kind, "wall");
  EXPECT_EQ(m.rects[5].h, small.rects[5].h * 1.5);
  // Zones move out and grow by 1.15; the theme stays.
  EXPECT_EQ(m.reeds[0].c, small.reeds[0].c * 1.5);
  EXPECT_NEAR(m.reeds[0].rx, small.reeds[0].rx * 1.15, 1e-9);
  EXPECT_EQ(built("souq+big").theme, built("souq").theme);
  // The widened souq's gates grew with it.
  for (const auto& g : built("souq+big").gates) {
    // Gates can lie along either axis, so the larger half extent is taken as the length and the
    // smaller as the thickness.
    EXPECT_NEAR(std::max(g.h.x, g.h.y), 4.8, 1e-5);
    EXPECT_NEAR(std::min(g.h.x, g.h.y), 0.9, 1e-5);
  }
}

TEST(MapLayouts, SouqGatesDue) {
  const MapData& souq = built("souq");
  struct Case {
    double remaining;
    int due;
  };
  // The argument is the time left, so the count rises as it falls. Thresholds are inclusive: 45.01
  // gives 0 and 45 gives 1, 20.5 gives 2 and 20 gives 3.
  for (auto c : {Case{60, 0}, Case{45.01, 0}, Case{45, 1}, Case{44.99, 1}, Case{32, 2},
                 Case{20.5, 2}, Case{20, 3}, Case{0, 3}}) {
    EXPECT_EQ(souq.gates_due(c.remaining), c.due) << c.remaining;
  }
  EXPECT_EQ(built("oasis").gates_due(0), 0);
  // shut_gates changes the map, so it needs a copy of the shared const one; without gates, asking
  // for three shuts nothing.
  MapData oasis = built("oasis");
  EXPECT_TRUE(oasis.shut_gates(3).empty());
}

TEST(MapLayouts, SouqShutGates) {
  // A private build: shutting gates on the shared map would spoil it for other tests.
  MapData m = MapData::build(1, "souq+big");
  const size_t rects = m.rects.size();
  EXPECT_TRUE(m.shut_gates(0).empty());
  const Vec2 inside(0.0f, 0.0f), north_out(0.0f, -50.0f);
  // A body in the north gateway, a little south of the wall's line.
  const auto gate = m.gates[0];
  Vec2 body = gate.c + V(0, 0.3);
  EXPECT_FALSE(m.blocked(body, 0.6));
  // The argument is how many gates should be shut in total, and the result lists the indices shut
  // by this call.
  EXPECT_EQ(m.shut_gates(1), std::vector<int>{0});
  EXPECT_TRUE(m.shut_gates(1).empty());  // shut once only
  ASSERT_EQ(m.rects.size(), rects + 1);
  EXPECT_EQ(m.rects.back().kind, "gate_shut");
  EXPECT_EQ(m.rects.back().h, gate.h);
  EXPECT_TRUE(m.gates[0].shut);
  EXPECT_TRUE(m.blocked(body, 0.6));
  Vec2 pushed = m.push_out(body, 0.6);
  // The body stands 0.3 south of the wall's middle, so the way out to the south is the shorter
  // one: 1.5 - 0.3 = 1.2 against 1.8 to the north. A closing gate therefore pushes it to the inner
  // side.
  EXPECT_NEAR(pushed.y, gate.c.y + gate.h.y + 0.6, 1e-5);
  // Cells within reach of the shut wall are solid, edges included.
  for (int y = 0; y < m._grid_n; ++y) {
    for (int x = 0; x < m._grid_n; ++x) {
      Vec2 p = m.cell_centre({x, y});
      // Path cells are marked solid 0.95 m beyond the wall on each side, so a path through cell
      // centres keeps that distance from it.
      if (std::abs(p.x - gate.c.x) <= gate.h.x + 0.95 && std::abs(p.y - gate.c.y) <= gate.h.y + 0.95) {
        EXPECT_TRUE(m.astar.solid({x, y}));
      }
    }
  }
  EXPECT_FALSE(m.path(inside, north_out).empty());  // round by another gate
  // Gate 0 is already shut, so raising the total to three adds only gates 1 and 2.
  EXPECT_EQ(m.shut_gates(3), (std::vector<int>{1, 2}));
  EXPECT_FALSE(m.path(inside, north_out).empty());  // the west gate stays
  EXPECT_EQ(m.shut_gates(4), std::vector<int>{3});
  EXPECT_TRUE(m.path(inside, north_out).empty());  // sealed in
}

TEST(MapLayouts, SouqMarkersOutsideWalls) {
  const MapData& m = built("souq");
  // The walls form a square, so the larger coordinate, not the length, tells whether a point is
  // beyond them.
  auto far = [](Vec2 p) { return std::max(std::abs(p.x), std::abs(p.y)); };
  // Tier-0 chests and the outer camps and crates are pushed out past the walls.
  for (size_t i = 0; i < 10; ++i) EXPECT_GE(far(m.chests[i].pos), 28.5f - 1e-4) << i;
  for (size_t i = 0; i < 20; ++i) EXPECT_GE(far(m.camps[i].pos), 28.5f - 1e-4) << i;
  // The first twelve crates are not held to this limit.
  for (size_t i = 12; i < 22; ++i) EXPECT_GE(far(m.crates[i]), 28.5f - 1e-4) << i;
  // The second camp ring lies inside 28.5 before out() moves it.
  EXPECT_LT(far(MapData::_ring(30, 10, 0)[1]), 28.5f);
}

TEST(MapLayouts, Deera) {
  const MapData& m = built("deera");
  int glimmer = 0, vortex = 0;
  // The conditional yields the counter itself, so a kind other than glimmer counts as vortex.
  for (const auto& c : m.caches) (c.kind == "glimmer" ? glimmer : vortex)++;
  EXPECT_EQ(glimmer, 9);
  EXPECT_EQ(vortex, 6);
  for (int i = 0; i < 10; ++i) {
    // Spawn i has to stand on ground i, so the order of the spawn list carries meaning here.
    EXPECT_EQ(m.ground_of(m.spawns[static_cast<size_t>(i)]), i);
    EXPECT_NEAR(m.spawns[static_cast<size_t>(i)].distance_to(MapData::_pol(104, 36 * i)), 0, 1e-4);
  }
  int lip[10] = {};
  for (const auto& c : m.circles) {
    if (c.kind != "rock" || c.mesa) continue;
    double r = c.c.length();
    // Keeps the rocks within 0.6 m of the 70 m circle, where the middle ends.
    if (r < 69.4 || r > 70.6) continue;
    // Bearing measured clockwise from -y, the convention _pol uses, and folded into 0 to 360. A
    // rock at (70, 0) gives 90.
    double b = qv::m::fposmod(qv::m::rad_to_deg(qv::m::atan2(c.c.x, -c.c.y)), 360.0);
    // These sectors run from one spawn bearing to the next, unlike ground_of, which centres on
    // them. Bearing 90 falls in sector 2 with an offset of 90 - 72 = 18.
    int sector = static_cast<int>(qv::m::floor(b / 36.0));
    double off = b - 36.0 * sector;
    EXPECT_GE(off, 8.9 - 0.01);
    EXPECT_LE(off, 24.9 + 0.01);
    lip[sector]++;
  }
  // Six rocks in each sector means no gap between two grounds was left out.
  for (int n : lip) EXPECT_EQ(n, 6);
}

TEST(MapLayouts, SmallGrounds) {
  auto ring = [](const MapData& m, std::string_view kind) {
    int n = 0;
    // The length test leaves out pieces near the centre, so only the outer ring is counted.
    for (const auto& c : m.circles) n += c.kind == kind && c.c.length() > 17.0;
    return n;
  };
  EXPECT_TRUE(built("trail1").theme.empty());
  // The first chapter splits its 22 ring places evenly between palms and rocks; the other two use
  // rocks for all of them.
  EXPECT_EQ(ring(built("trail1"), "palm"), 11);
  EXPECT_EQ(ring(built("trail1"), "rock"), 11);
  for (const char* k : {"trail2", "trail3"}) {
    EXPECT_EQ(ring(built(k), "rock"), 22) << k;
    EXPECT_EQ(ring(built(k), "palm"), 0) << k;
  }
  EXPECT_TRUE(qv::json_bool(built("trail2").theme, "night"));
  // The key is absent rather than false, so readers of the theme need a default.
  EXPECT_FALSE(built("trail3").theme.contains("night"));
  EXPECT_EQ(qv::json_str(built("trail3").theme, "sky"), "#3A1420");
  // "trail" with no number is chapter 0, laid out as chapter 1.
  const auto& t0 = built("trail").circles;
  const auto& t1 = built("trail1").circles;
  ASSERT_EQ(t0.size(), t1.size());
  for (size_t i = 0; i < t0.size(); ++i) EXPECT_EQ(t0[i].c, t1[i].c);
  // Tutorial and training share the layout.
  auto a = of_kind(built("training"), "rock"), b = of_kind(built("tutorial"), "rock");
  ASSERT_EQ(a.size(), 5u);
  ASSERT_EQ(b.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(a[i]->c, b[i]->c);
  EXPECT_EQ(of_kind(built("training"), "palm").size(), 9u);
  // No scattered scenery on any stage.
  for (const char* k : {"training", "tutorial", "trail1", "trail3", "film"}) {
    const MapData& m = built(k);
    // On a map without a stage _on_stage would have nothing to match, and the checks below would
    // pass without testing anything.
    ASSERT_FALSE(m.stage.empty());
    for (const auto& d : m.decor) {
      if (d.kind == "dry_grass" || d.kind == "pebble" || d.kind == "cactus") {
        EXPECT_FALSE(m._on_stage(d.pos)) << k;
      }
    }
  }
  EXPECT_TRUE(built("film").theme.empty());
  EXPECT_EQ(built("film").reeds.size(), 4u);
}

TEST(MapLayouts, WadiLayout) {
  const MapData& m = built("wadi");
  EXPECT_EQ(m.bridges.size(), 6u);
  ASSERT_EQ(m.caches.size(), 17u);
  EXPECT_EQ(m.caches[0].kind, "sluice");
  EXPECT_EQ(m.caches[1].kind, "sluice");
  EXPECT_EQ(m.caches[0].pos, MapData::WINCHES[0]);
  // Caches are stored in runs: two sluices, then twelve glimmers, then three vortices. The indices
  // depend on that order.
  for (size_t i = 2; i < 14; ++i) EXPECT_EQ(m.caches[i].kind, "glimmer");
  for (size_t i = 14; i < 17; ++i) EXPECT_EQ(m.caches[i].kind, "vortex");
  int bed_chests = 0, bed_crates = 0;
  for (const auto& c : m.chests) {
    // A flow triple with a negative z means no river at that point, so zero or more counts as in
    // the bed.
    if (m.flow_at(c.pos).z >= 0) ++bed_chests;
  }
  for (Vec2 c : m.crates) {
    if (m.flow_at(c).z >= 0) ++bed_crates;
  }
  EXPECT_EQ(bed_chests, 7);  // in the bed, not on a bridge (a bridge answers no flow)
  EXPECT_EQ(bed_crates, 6);
  for (const auto& d : m.decor) {
    if (d.kind != "tuft" && d.kind != "bush") continue;
    // Plants keep 0.8 m off the bed and stay outside the island, whose piece is checked below to
    // have scale 12.8.
    EXPECT_GE(m.bed_gap(d.pos), 0.8);
    EXPECT_GE(d.pos.length(), 13.8f);
  }
  int edge = 0;
  for (const auto& d : m.decor) {
    edge += d.kind == "edge_rock";
    if (d.kind == "island") {
      EXPECT_NEAR(d.scale, 12.8, 1e-9);
    }
  }
  EXPECT_EQ(edge, 0);
  // The last two bridges cross the arms, west before east, with their midpoints 17 m either side
  // of the centre.
  const auto& arm_w = m.bridges[4];
  const auto& arm_e = m.bridges[5];
  EXPECT_NEAR(((arm_w.a + arm_w.b) * 0.5).distance_to(V(-17, 0)), 0, 1e-4);
  EXPECT_NEAR(((arm_e.a + arm_e.b) * 0.5).distance_to(V(17, 0)), 0, 1e-4);
  EXPECT_EQ(arm_e.w, 2.1);
  EXPECT_NEAR(arm_e.a.distance_to(arm_e.b), 13.2, 1e-4);
  // Spawns keep well off the bed.
  for (Vec2 s : m.spawns) EXPECT_GE(m.bed_gap(s), 10.2 - 1e-6);
}

TEST(MapLayouts, ScatterKeepsOffCentres) {
  auto scattered = [](const qv::DecorItem& d) {
    return d.kind == "dry_grass" || d.kind == "pebble" || d.kind == "cactus";
  };
  for (const char* k : {"ruins", "ruins+big"}) {
    const MapData& m = built(k);
    int n = 0;
    for (const auto& d : m.decor) {
      if (!scattered(d)) continue;
      ++n;
      // The clear middle grows with the map: 12 m at half 45, and 18 m on the widened ruins at
      // half 67.5.
      EXPECT_GE(d.pos.length(), 12.0 * m.half / 45.0) << k;
    }
    // Guards against an empty scatter, which would satisfy the distance check without testing it.
    EXPECT_GT(n, 10) << k;
  }
  for (const char* k : {"souq", "souq+big"}) {
    const MapData& m = built(k);
    for (const auto& d : m.decor) {
      if (scattered(d)) {
        // The souq's clear area is a square, so the larger coordinate is measured; it too scales
        // with the map, from 26 at half 45.
        EXPECT_GE(std::max(std::abs(d.pos.x), std::abs(d.pos.y)), 26.0 * m.half / 45.0) << k;
      }
    }
  }
  // Nothing scattered in the wadi's bed.
  const MapData& w = built("wadi");
  for (const auto& d : w.decor) {
    if (scattered(d)) {
      EXPECT_LT(w.flow_at(d.pos).z, 0.0);
    }
  }
}

TEST(MapLayouts, ScatteredSceneryKeepsOffBridgesAndWater) {
  // The wadi's bridges cross its bed, the ford's its river: no cactus through a deck.
  int bridged = 0;
  for (const char* k : {"wadi", "oasis", "oasis+big", "deera", "trail1", "trail2", "trail3"}) {
    const MapData& m = built(k);
    bridged += !m.bridges.empty();
    for (const auto& d : m.decor) {
      if (d.kind != "dry_grass" && d.kind != "pebble" && d.kind != "cactus") continue;
      for (const auto& br : m.bridges) {
        const Vec2 ab = br.b - br.a;
        // Finds the nearest point of the deck's centre line. Clamping keeps it between the ends:
        // for a deck from (0, 0) to (10, 0) and a piece at (13, 4), t is 1.3 and becomes 1, so the
        // distance is 5 from the end and not 4 from the extended line.
        const double t = std::clamp(double((d.pos - br.a).x * ab.x + (d.pos - br.a).y * ab.y) / (ab.x * ab.x + ab.y * ab.y),
                                    0.0, 1.0);
        // The gap is measured from the deck's side, so w is added: the wadi's arm bridge with w =
        // 2.1 needs 3.6 m.
        EXPECT_GE(d.pos.distance_to(br.a + ab * t), br.w + 1.5) << k << " " << d.kind << " on a bridge";
      }
      // On a map with no river the gap is infinite and this holds by itself.
      EXPECT_GE(m.bed_gap(d.pos), 1.0) << k << " " << d.kind << " in the bed";
      EXPECT_FALSE(m.in_deep(d.pos, 1.0) || m.in_shallows(d.pos)) << k << " " << d.kind << " in the water";
    }
  }
  // At least one map must have bridges, or the distance check above would not have run.
  EXPECT_GT(bridged, 0);
}

TEST(MapLayouts, NoCactusOnAMinePlaza) {
  // Every layout key with a mine; its paved plaza stays clear of cacti (grass
  // and pebbles may lie there).
  int mines = 0;
  for (const char* k : {"oasis", "oasis+big", "ruins", "ruins+big", "souq", "souq+big", "deera", "wadi", "film"}) {
    const MapData& m = built(k);
    for (const auto& c : m.circles) {
      if (c.kind != "mine") continue;
      ++mines;
      for (const auto& d : m.decor) {
        if (d.kind != "cactus") continue;
        EXPECT_GE(d.pos.distance_to(c.c), MapData::MINE_PLAZA) << k;
      }
    }
  }
  // Nine keys are visited; requiring eight mines shows that the cactus check really ran on most of
  // them.
  EXPECT_GE(mines, 8);
}

// Golden content hashes of every layout key built with seed 1. Change one only
// when a rule change moves that map.
TEST(MapLayouts, GoldenHashes) {
  // The values need the unsigned suffix, since several exceed the signed 64-bit range. A widened
  // map has its own entry, so a change to widening alone shows up in the "+big" rows.
  const std::pair<const char*, uint64_t> golden[] = {
      {"oasis", 16193702566433353042ull},
      {"ruins", 910988082596326247ull},
      {"souq", 16313690805685733056ull},
      {"oasis+big", 2503674180621681397ull},
      {"ruins+big", 6990059530834292342ull},
      {"souq+big", 4801294204359969985ull},
      {"deera", 3478628866343113201ull},
      {"wadi", 8810419215215603749ull},
      {"training", 15187762567058590939ull},
      {"tutorial", 6817622098467646737ull},
      {"trail1", 4020287647148976283ull},
      {"trail2", 12697607061977955362ull},
      {"trail3", 16743367605448014556ull},
      {"film", 7529978443917846943ull},
  };
  // A mismatch names the key but not the cause; the count and distance tests above help to narrow
  // it down.
  for (const auto& [key, h] : golden) EXPECT_EQ(built(key).content_hash(), h) << key;
}
