/*
 * Builds `Brawl` worlds from a seed and an options record, then checks what stands in them:
 * heroes, storm zones, sealed crates, winds, springs, camels and floods. Many cases only construct
 * a world and read its state, while others cut it down to the knights, place NPCs by hand and call
 * one placement routine directly. The helpers at the top build the options, measure distances and
 * hold the rules for a whole world. Knights fill the front of `heroes` and NPCs follow, an order
 * that both the helpers and the index arithmetic in the cases lean on. Fixed seeds make the
 * layouts repeat, which the determinism and golden cases check.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

using qv::Brawl;
using qv::MapData;
using qv::Vec2;

namespace {

// Fields not set here, such as `flood_at`, keep the defaults of `Brawl::Options`; a case that
// needs another value changes it on the returned record.
Brawl::Options opts(std::string mode, std::string twist = "", std::string map = "",
                    bool duo = false) {
  Brawl::Options o;
  o.mode = std::move(mode);
  o.twist = std::move(twist);
  o.map = std::move(map);
  o.duo = duo;
  return o;
}

// The larger of the two axis distances, which is the measure that suits axis-aligned squares: a
// point lies in the square of half-size h about b when the result is at most h. For (3, -5) and
// (0, 0) it gives 5. The casts make the subtraction run in double.
double cheb(Vec2 a, Vec2 b) {
  return std::max(std::abs(double(a.x) - b.x), std::abs(double(a.y) - b.y));
}

// An empty `def` matches any definition, otherwise both names must agree. `alive` is not looked
// at, so dead heroes still in the list are counted too.
int count_npc(const Brawl& b, std::string_view npc, std::string_view def = "") {
  int n = 0;
  for (const auto& h : b.heroes) n += h->npc == npc && (def.empty() || h->def_id == def);
  return n;
}

// Keeps the knights only, for cases that place their own NPCs.
void knights_only(Brawl& b) {
  // Works because the knights come first, so the cut drops exactly the NPCs behind them. The other
  // lists must go as well: `sealed`, for one, holds its own references to crates and would keep
  // them after they left `heroes`. Map and zones stay, so placement routines can still run.
  b.heroes.resize(b.knights.size());
  b.sealed.clear();
  b._prop_cells.clear();
  b.springs.clear();
  b.winds.clear();
  b.camels.clear();
}

// A failed ASSERT in here returns from this helper only, so the calling case goes on to its next
// world.
void expect_valid(Brawl& b) {
  const bool last = b.mode == "last";
  ASSERT_EQ(b.knights.size(), last ? 16u : 6u);
  std::set<int64_t> ids;
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const auto& h = *b.heroes[i];
    // `idx` must equal the position in the list, so a hero can be found by its index.
    EXPECT_EQ(h.idx, int(i));
    ASSERT_TRUE(h.unit);
    // Inserting a repeated id reports false, so this catches two units sharing one. The next line
    // keeps `_next_id` above the ids in use, so a later unit cannot take one of them.
    EXPECT_TRUE(ids.insert(h.unit->id).second);
    EXPECT_LT(h.unit->id, b._next_id);
    EXPECT_TRUE(std::isfinite(h.unit->pos.x) && std::isfinite(h.unit->pos.y));
    EXPECT_LE(std::abs(h.unit->pos.x), b.map.half + 1.0) << h.idx;
    EXPECT_LE(std::abs(h.unit->pos.y), b.map.half + 1.0) << h.idx;
    EXPECT_GT(h.unit->max_hp, 0.0);
    EXPECT_EQ(h.unit->hp, h.unit->max_hp);
    if (i < b.knights.size()) {
      EXPECT_TRUE(h.is_knight());
      EXPECT_TRUE(Brawl::KITS.has(h.def_id));
      EXPECT_EQ(h.unit->team, int(i));
      // In "last" a knight's team is its own index, even with `duo` set. Otherwise integer
      // division makes two teams of three: knights 0 to 2 give 0 and 3 to 5 give 1. `unit->team`
      // stays the index in both cases.
      EXPECT_EQ(h.team, last ? int(i) : int(i) / 3);
      EXPECT_FALSE(h.name.empty());
      EXPECT_EQ(h.offers.size(), last ? 3u : 0u);
    } else {
      EXPECT_FALSE(h.is_knight());
      // NPC teams are negative, so they cannot equal a knight's team index; guards have -1 and the
      // other NPCs -2.
      EXPECT_EQ(h.team, h.npc == "guard" ? -1 : -2);
      EXPECT_EQ(h.unit->team, h.team);
    }
  }
  EXPECT_TRUE(b.mood.empty() || std::find(Brawl::MOODS.begin(), Brawl::MOODS.end(), b.mood) !=
                                    Brawl::MOODS.end());
  for (const auto& s : b.sealed) {
    // A shield of 1.0 marks a closed crate; the sealing case below sees it drop to 0 when the
    // crate opens.
    EXPECT_EQ(s.crate->shield, 1.0);
  }
  if (last) {
    EXPECT_EQ(b.zones.size(), 5u);
    EXPECT_EQ(b.springs.size(), 6u);
    // An upper bound only, since a crowded yard can run out of spots that keep the jars' distance.
    EXPECT_LE(count_npc(b, "jar"), 18);
    EXPECT_EQ(b.winds.size(), b.twist == "winds" ? 14u : 7u);
    EXPECT_EQ(b.map.spawns.size(), 16u);
    EXPECT_EQ(b.camels.size(), b.caravan ? 4u : 0u);
    EXPECT_EQ(b.flood_plan.size(), b.flood ? 3u : 0u);
    EXPECT_EQ(b.sluices.size(), b.flood ? 2u : 0u);
    EXPECT_EQ(b.channels.size(), b.aflaj ? b.map.aflaj.size() : 0u);
    EXPECT_LE(b.sealed.size(), 8u);
  } else {
    // The market's goods are jars or crates, so the two counts together must equal the map's list;
    // on the other yards of this mode neither kind may appear.
    EXPECT_TRUE(b.zones.empty());
    EXPECT_EQ(count_npc(b, "jar") + count_npc(b, "crate"),
              b.idea == "souq" ? int(b.map.goods.size()) : 0);
    EXPECT_EQ(b.sand, b.idea == "winds");
  }
}

}  // namespace

TEST(BrawlWorld, EveryModeTwistAndYardMakesAValidWorld) {
  // The empty string heads both lists so that the plain game without a twist is tried too. `fits`
  // then keeps a twist away from a mode that does not take it.
  std::vector<std::string_view> gems_twists{""}, last_twists{""};
  for (const auto& t : Brawl::TWISTS) {
    if (t.fits("gems")) gems_twists.push_back(t.id);
    if (t.fits("last")) last_twists.push_back(t.id);
  }
  for (auto yard : MapData::ARENAS)
    for (auto t : gems_twists) {
      SCOPED_TRACE(std::string(yard) + " " + std::string(t));
      Brawl b(1, 1, {}, opts("gems", std::string(t), std::string(yard)));
      EXPECT_EQ(b.map.key, yard);
      EXPECT_EQ(b.twist, t);
      expect_valid(b);
    }
  for (auto yard : Brawl::LAST_MAPS)
    for (auto t : last_twists)
      for (bool duo : {false, true}) {
        SCOPED_TRACE(std::string(yard) + " " + std::string(t) + (duo ? " duo" : ""));
        Brawl b(2, 0, {}, opts("last", std::string(t), std::string(yard), duo));
        EXPECT_EQ(b.map.key, yard);
        expect_valid(b);
      }
}

TEST(BrawlWorld, StormPlanTimes) {
  struct Row {
    const char* map;
    const char* twist;
    std::array<double, 5> from, to;
  };
  // The "swift_storm" rows are the plain times multiplied by 0.72: 28 becomes 20.16 and 50 becomes
  // 36, while on "wadi" 30 becomes 21.6.
  const Row rows[] = {
      {"oasis+big", "", {28, 70, 106, 136, 159}, {50, 90, 123, 150, 181}},
      {"wadi", "", {30, 76, 112, 142, 165}, {56, 96, 129, 156, 187}},
      {"arena_town", "swift_storm", {20.16, 50.4, 76.32, 97.92, 114.48},
       {36, 64.8, 88.56, 108, 130.32}},
      {"wadi", "swift_storm", {21.6, 54.72, 80.64, 102.24, 118.8},
       {40.32, 69.12, 92.88, 112.32, 134.64}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.map) + " " + r.twist);
    Brawl b(3, -1, {}, opts("last", r.twist, r.map));
    ASSERT_EQ(b.zones.size(), 5u);
    // `half` and `c` carry the end square of the zone before. The first zone starts from the whole
    // map about the origin.
    double half = b.map.half;
    Vec2 c;
    for (size_t i = 0; i < 5; ++i) {
      const auto& z = b.zones[i];
      EXPECT_NEAR(z.from, r.from[i], 1e-9);
      EXPECT_NEAR(z.to, r.to[i], 1e-9);
      // A zone must begin exactly where the last one ended, or the border would jump at the
      // change.
      EXPECT_EQ(z.c0, c);
      EXPECT_EQ(z.half0, half);
      // Each square lies inside the one before.
      EXPECT_LE(cheb(z.c, c) + z.half, half + 1e-4);
      c = z.c;
      half = z.half;
    }
    // The last zone closes to a point, so no ground inside the storm's square is left after it.
    EXPECT_EQ(b.zones.back().half, 0.0);
  }
}

TEST(BrawlWorld, StormAtTheEdgesOfASquare) {
  Brawl b(3, -1, {}, opts("last"));
  const auto& z0 = b.zones[0];
  const auto& z1 = b.zones[1];
  auto s = b.storm_at(0.0);
  EXPECT_EQ(s.c, Vec2());
  EXPECT_EQ(s.half, b.map.half);
  EXPECT_EQ(s.zone, 0);
  EXPECT_EQ(s.next, 28.0);
  s = b.storm_at(z0.from);  // the start of the shrink, nothing left to wait
  EXPECT_EQ(s.zone, 0);
  EXPECT_EQ(s.next, 0.0);
  EXPECT_EQ(s.half, b.map.half);
  // Halfway in time gives the mean of the two half-sizes, as a linear shrink does; for a shrink
  // from 28 to 50 that moment is 39 s.
  s = b.storm_at((z0.from + z0.to) / 2.0);
  EXPECT_NEAR(s.half, (b.map.half + z0.half) / 2.0, 1e-9);
  // The end of one zone already belongs to the next, and `next` counts down to its shrink. With
  // the "oasis+big" times that is 70 - 50 = 20 s.
  s = b.storm_at(z0.to);  // the next square's wait
  EXPECT_EQ(s.zone, 1);
  EXPECT_EQ(s.c, z0.c);
  EXPECT_EQ(s.half, z0.half);
  EXPECT_EQ(s.next, z1.from - z0.to);
  // 181 s is the end of the last zone. There is no sixth zone to move on to, so the index stays at
  // 4.
  s = b.storm_at(181.0);
  EXPECT_EQ(s.zone, 4);
  EXPECT_EQ(s.half, 0.0);
  EXPECT_EQ(s.c, b.zones[4].c);
  // Gems has no storm.
  Brawl g(3, -1, {}, opts("gems"));
  s = g.storm_at(100.0);
  EXPECT_EQ(s.half, g.map.half);
  EXPECT_TRUE(std::isinf(s.next));
}

TEST(BrawlWorld, SealingPrefersTierThenNearness) {
  Brawl b(5, -1, {}, opts("last"));
  knights_only(b);
  const auto z0 = b.zones[0], z1 = b.zones[1];
  // Zone 1 holds six crates: tiers 2, 2, 1, 0, 0, 0; the nearest tier 0 is the fifth.
  const double d[] = {6, 9, 8, 7, 2, 5};
  const int tier[] = {2, 2, 1, 0, 0, 0};
  std::vector<Brawl::HeroRef> in1;
  for (int i = 0; i < 6; ++i)
    in1.push_back(b._npc("crate", "crate", z1.c + Vec2(d[i], 0.0), tier[i]));
  // Zone 0 (outside zone 1) holds five more, tiers 0, 1, 3, 0, 0.
  std::vector<Brawl::HeroRef> in0;
  const int tier0[] = {0, 1, 3, 0, 0};
  for (int i = 0; i < 5; ++i) {
    // The first crate stands 1 beyond zone 1's edge and the others follow 1.5 apart, up to 7
    // beyond it. The ASSERT makes sure they still lie at least 2 inside zone 0, as the case needs.
    Vec2 p = z1.c + Vec2(0.0, z1.half + 1.0 + 1.5 * i);
    ASSERT_LE(cheb(p, z0.c), z0.half - 2.0);
    in0.push_back(b._npc("crate", "crate", p, tier0[i]));
  }
  // Called by hand because `knights_only` emptied the list that the constructor had filled.
  b._seal_crates();
  ASSERT_EQ(b.sealed.size(), 8u);
  // Zone 1 first, in sorted order, until zone 1's closing starts.
  const int want1[] = {0, 1, 2, 4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(b.sealed[size_t(k)].crate, in1[size_t(want1[k])]);
    EXPECT_EQ(b.sealed[size_t(k)].at, z1.from);
  }
  // Zone 0 gets the best four left: the tier-3, the tier-1, then the nearest.
  EXPECT_EQ(b.sealed[4].crate, in0[2]);
  EXPECT_EQ(b.sealed[5].crate, in0[1]);
  // Slots 6 and 7 are checked for their time alone; which crates fill them depends on distances to
  // zone 0's centre.
  for (int k = 4; k < 8; ++k) {
    EXPECT_EQ(b.sealed[size_t(k)].at, z0.from);
  }
  // Zone 1's crates also lie in zone 0, so eight distinct pointers show that no crate was sealed
  // twice.
  std::set<Brawl::Hero*> sealed;
  for (const auto& s : b.sealed) sealed.insert(s.crate.get());
  EXPECT_EQ(sealed.size(), 8u);

  // Unsealing: a crate opens on the step that reaches its time.
  b.time = z0.from - 0.5 / 30.0;
  b.step(1.0 / 30.0);
  EXPECT_EQ(b.sealed.size(), 4u);
  EXPECT_EQ(in0[2]->shield, 0.0);
  EXPECT_EQ(in1[0]->shield, 1.0);
}

TEST(BrawlWorld, UnsealTimerIsNeverAStepLate) {
  Brawl b(5, -1, {}, opts("last"));
  ASSERT_FALSE(b.sealed.empty());
  // The zone 1 group is stored first, so the back of the list belongs to zone 0, whose crates open
  // earliest.
  const double at = b.sealed.back().at;  // zone 0's start, 28 s
  int steps = 0;
  // Stops when the group at the back has opened; the cap of 5000 steps ends the loop if that does
  // not happen.
  while (!b.sealed.empty() && b.sealed.back().at == at && steps < 5000) {
    b.step(qv::Defs::TICK);
    ++steps;
  }
  // 28 s at 30 steps a second is 840. Adding 1/30 that often gathers rounding error, and a clock a
  // hair short of 28 would open the crates at step 841 under a bare comparison.
  EXPECT_EQ(steps, int(qv::m::round(at * 30.0)));
}

TEST(BrawlWorld, CampsGetGuardsUnlessAllGhouls) {
  Brawl b(5, -1, {}, opts("last"));
  knights_only(b);
  // The first camp holds only ghouls and gets no guards. The second gives three and the third one,
  // which makes the 4 expected below.
  b.map.camps = {{Vec2(10.0, 10.0), {"ghoul", "ghoul", "ghoul"}},
                 {Vec2(-20.0, 5.0), {"brute", "ghoul", "ghoul"}},
                 {Vec2(30.0, -30.0), {"giant"}}};
  b._guards();
  ASSERT_EQ(b.heroes.size(), b.knights.size() + 4);
  const char* defs[] = {"brute", "ghoul", "ghoul", "giant"};
  for (int k = 0; k < 4; ++k) {
    const auto& g = *b.heroes[b.knights.size() + size_t(k)];
    EXPECT_EQ(g.npc, "guard");
    EXPECT_EQ(g.def_id, defs[k]);
    EXPECT_EQ(g.team, -1);
    EXPECT_EQ(g.home, g.unit->pos);
    EXPECT_EQ(g.kit.hp, Brawl::GUARDS.find(defs[k])->hp);
  }
  // The second camp's second member stands 1.4 from the camp's centre at an angle of 2.1 radians,
  // and is then moved clear of obstacles for a radius of 0.9.
  Vec2 want = b.map.clear(Vec2(-20.0, 5.0) + Vec2(qv::m::cos(2.1), qv::m::sin(2.1)) * 1.4, 0.9);
  EXPECT_EQ(b.heroes[b.knights.size() + 1]->home, want);
  // Under "glass" a guard hits with 0.62 of its damage.
  Brawl g(5, -1, {}, opts("last", "glass"));
  for (const auto& h : g.heroes)
    if (h->npc == "guard") {
      EXPECT_DOUBLE_EQ(*h->kit.attack.dmg, *Brawl::GUARDS.find(h->def_id)->attack.dmg * 0.62);
    }
}

TEST(BrawlWorld, JarsKeepTheirDistances) {
  for (const char* yard : {"oasis+big", "wadi", "arena_town", "arena_caravan"}) {
    SCOPED_TRACE(yard);
    Brawl b(4, -1, {}, opts("last", "", yard));
    std::vector<const Brawl::Hero*> jars;
    for (const auto& h : b.heroes)
      if (h->npc == "jar") jars.push_back(h.get());
    EXPECT_LE(jars.size(), 18u);
    for (size_t i = 0; i < jars.size(); ++i) {
      EXPECT_EQ(jars[i]->unit->max_hp, 260.0);
      // Compares each pair once. The small slack allows for rounding in the stored positions.
      for (size_t j = i + 1; j < jars.size(); ++j)
        EXPECT_GE(jars[i]->unit->pos.distance_to(jars[j]->unit->pos), 8.0 - 1e-5);
      EXPECT_NE(b.map.zone_at(jars[i]->unit->pos), "quicksand");
    }
    if (std::string_view(yard) == "oasis+big") {
      EXPECT_EQ(jars.size(), 18u);
    }
  }
  // When the spots run out, fewer than 18 stand.
  Brawl town(4, -1, {}, opts("last", "", "arena_town"));
  EXPECT_LT(count_npc(town, "jar"), 18);
}

TEST(BrawlWorld, TheYardsSpecials) {
  Brawl souq(1, -1, {}, opts("gems", "", "arena_souq"));
  ASSERT_FALSE(souq.map.goods.empty());
  for (size_t i = 0; i < souq.map.goods.size(); ++i) {
    // Six knights come first in this mode, so goods entry i is hero 6 + i.
    const auto& h = *souq.heroes[6 + i];
    EXPECT_EQ(h.npc, souq.map.goods[i].kind);
    EXPECT_EQ(h.unit->pos, souq.map.goods[i].pos);
    EXPECT_EQ(h.unit->max_hp, h.npc == "crate" ? 1500.0 : 260.0);
  }
  // Goods are props: solid on the market yard.
  Vec2 g = souq.map.goods[0].pos;
  EXPECT_TRUE(souq._solid(g + Vec2(0.3, 0.0), 0.2));
  Brawl dunes(1, -1, {}, opts("gems", "", "arena_dunes"));
  EXPECT_EQ(dunes.winds, dunes.map.whirls);
  EXPECT_TRUE(dunes.sand);

  Brawl van(6, -1, {}, opts("last", "", "arena_caravan"));
  ASSERT_EQ(van.camels.size(), 4u);
  EXPECT_EQ(van.van_rest, 13.0);
  EXPECT_EQ(van.van_rested, 0.0);
  EXPECT_EQ(van.map.stops[size_t(van.van_stop)], van.camels[0].at);
  for (size_t i = 0; i < 4; ++i) {
    const auto& c = van.camels[i];
    // The camels trail the first one at steps of 3.8 against the direction of travel. With
    // `van_dir` 1 and the leader at 50, the fourth is at 50 - 11.4 = 38.6.
    EXPECT_DOUBLE_EQ(c.at, van.camels[0].at - van.van_dir * double(i) * 3.8);
    const auto* load = van.hero(c.load);
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->def_id, "load");
    EXPECT_EQ(load->tier, 1);
    EXPECT_EQ(load->unit->max_hp, 1700.0);
    EXPECT_EQ(load->unit->radius, 0.95);
    EXPECT_EQ(load->unit->facing, c.face);
    EXPECT_EQ(load->unit->pos, c.pos);
  }
  // Camels block walking; a load itself is not in the prop cells.
  Vec2 head = van.camels[0].pos;
  EXPECT_TRUE(van._solid(head, 0.1));
  van.van_gone = true;
  van.camels[0].load = -1;
  // With the caravan gone the camel must not block any more. The spot may still touch a wall of
  // the map, so a hit that the map explains does not fail the check.
  EXPECT_FALSE(van._solid(head, 0.1) && !van.map.blocked(head, 0.1, true));

  Brawl wadi(6, -1, {}, opts("last", "", "wadi"));
  // Each flood comes 14 s after its zone starts to shrink; with the "wadi" starts of 30, 76 and
  // 112 that is 44, 90 and 126.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(wadi.flood_plan[i], wadi.zones[i].from + 14.0);
  }
  EXPECT_EQ(wadi.sluices[0].pos, MapData::WINCHES[0]);
  EXPECT_EQ(wadi.sluices[1].cooldown, 1.0);
  auto fo = opts("last", "", "wadi");
  // A positive `flood_at` replaces the time of the first flood, and a negative one leaves the
  // planned time in place.
  fo.flood_at = 20.0;
  EXPECT_EQ(Brawl(6, -1, {}, fo).flood_plan[0], 20.0);
  fo.flood_at = -1.0;
  EXPECT_EQ(Brawl(6, -1, {}, fo).flood_plan[0], wadi.flood_plan[0]);
  // Crates on the bed go up a tier, at most to 2.
  bool raised = false;
  for (const auto& h : wadi.heroes)
    if (h->def_id == "crate" && wadi.map.flow_at(h->unit->pos).z >= 0.0) {
      EXPECT_GE(h->tier, 1);
      raised = true;
    }
  EXPECT_TRUE(raised);
  Vec2 bed = wadi.map.flow_point(50.0);
  EXPECT_EQ(wadi._bed_tier(bed, 0), 1);
  EXPECT_EQ(wadi._bed_tier(bed, 2), 2);
  // The same point on a yard without a bed leaves the tier as it is.
  EXPECT_EQ(van._bed_tier(bed, 0), 0);

  Brawl town(6, -1, {}, opts("last", "winds", "arena_town"));
  for (size_t k = 0; k < 14; ++k) {
    EXPECT_EQ(town.winds[k], MapData::TOWN_WINDS[k]);
  }
  for (Vec2 s : town.map.spawns) {
    // Turning a spawn into its cell and back gives the same point, so town spawns sit exactly on
    // cell centres.
    EXPECT_EQ(s, town.map.cell_centre(town.map._cell(s)));
  }
}

TEST(BrawlWorld, PlacementsKeepApart) {
  for (const char* yard : {"oasis+big", "wadi", "arena_caravan"}) {
    SCOPED_TRACE(yard);
    Brawl b(8, -1, {}, opts("last", "winds", yard));
    for (size_t i = 0; i < b.springs.size(); ++i)
      for (size_t j = i + 1; j < b.springs.size(); ++j)
        EXPECT_GE(b.springs[i].c.distance_to(b.springs[j].c), 20.0 - 1e-4);
    // The twist gives 14 winds, but the distance is checked among the first seven only.
    for (size_t i = 0; i < 7; ++i)
      for (size_t j = i + 1; j < 7; ++j)
        EXPECT_GE(b.winds[i].distance_to(b.winds[j]), 14.0 - 1e-4);
  }
}

TEST(BrawlWorld, SameSeedSameWorld) {
  for (const char* yard : {"oasis+big", "wadi", "arena_town", "arena_caravan"}) {
    Brawl a(21, -1, {}, opts("last", "winds", yard));
    Brawl b(21, -1, {}, opts("last", "winds", yard));
    // Must hold before the loop, which indexes both lists with one counter.
    ASSERT_EQ(a.heroes.size(), b.heroes.size());
    for (size_t i = 0; i < a.heroes.size(); ++i) {
      EXPECT_EQ(a.heroes[i]->unit->pos, b.heroes[i]->unit->pos);
      EXPECT_EQ(a.heroes[i]->def_id, b.heroes[i]->def_id);
    }
    EXPECT_EQ(a.winds, b.winds);
    EXPECT_EQ(a.signature(), b.signature());
  }
}

// Creation goldens with seed 1: the hash and the three generators' states.
TEST(BrawlWorld, CreationGoldens) {
  struct Row {
    const char* mode;
    const char* map;
    const char* twist;
    bool duo;
    uint64_t sig, rng, luck, die;
  };
  const Row rows[] = {
#include "brawl_goldens.inc"
  };
  // With the variable set, each row is printed in the form the included table uses, ready to be
  // pasted there. The comparisons still run, so a changed world fails in the same run.
  bool print = std::getenv("QV_PRINT_GOLDENS") != nullptr;
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.mode) + " " + r.map + " " + r.twist);
    // The row lists map before twist, while `opts` takes the twist first.
    Brawl b(1, -1, {}, opts(r.mode, r.twist, r.map, r.duo));
    if (print)
      std::printf("    {\"%s\", \"%s\", \"%s\", %s, 0x%016llxULL, 0x%016llxULL, 0x%016llxULL, "
                  "0x%016llxULL},\n",
                  r.mode, r.map, r.twist, r.duo ? "true" : "false",
                  (unsigned long long)b.signature(), (unsigned long long)b.rng.state(),
                  (unsigned long long)b.luck.state(), (unsigned long long)b.die.state());
    EXPECT_EQ(b.signature(), r.sig);
    // Generator states show an extra or missing draw even where the finished world looks the same.
    EXPECT_EQ(b.rng.state(), r.rng);
    EXPECT_EQ(b.luck.state(), r.luck);
    EXPECT_EQ(b.die.state(), r.die);
  }
}

TEST(BrawlWorld, SolidPropsAndTheAir) {
  Brawl b(5, -1, {}, opts("last"));
  knights_only(b);
  // An open spot, far from walls.
  Vec2 at;
  // Walks x from -30 to 69.5 in half steps until a radius of 4 is free of the map. The ASSERT
  // below then also covers props, with radius 0.5.
  for (int i = 0; i < 200; ++i) {
    at = Vec2(-30.0 + 0.5 * i, 7.3);
    if (!b.map.blocked(at, 4.0, true)) break;
  }
  ASSERT_FALSE(b._solid(at, 0.5));
  auto crate = b._npc("crate", "crate", at, 0);
  auto jar = b._npc("jar", "jar", at + Vec2(8.0, 0.0), 0);
  struct Row {
    Vec2 p;
    double r;
    bool solid;
  };
  // The probes sit 0.01 to either side of the touching distance: 0.7 + 0.5 = 1.2 for the crate,
  // and 8 + 0.45 + 0.5 = 8.95 for the jar.
  const Row rows[] = {
      {at + Vec2(1.19, 0.0), 0.5, true},    // crate: 0.7 + r
      {at + Vec2(1.21, 0.0), 0.5, false},
      {at + Vec2(8.94, 0.0), 0.5, true},    // jar: 0.45 + r
      {at + Vec2(8.96, 0.0), 0.5, false},
      {at + Vec2(-3.9, 3.9), 0.5, false},   // the next cells hold nothing near
  };
  for (const Row& r : rows) {
    EXPECT_EQ(b._solid(r.p, r.r), r.solid) << r.p.x - at.x;
  }
  // A dead prop stays in the list but no longer blocks; the probe at 1.0 lies well within the old
  // 1.2.
  crate->alive = false;
  EXPECT_FALSE(b._solid(at + Vec2(1.0, 0.0), 0.5));
  // Props across a cell line are found through the neighbouring cells.
  auto edge = b._npc("crate", "crate", Vec2(4.0 * 3 - 0.1, 7.3), 0);
  // The crate is at x = 11.9 and the probe at 12.5, on the other side of the line at 12. Their
  // distance of 0.6 is below 0.7 + 0.1, so a search of the probe's own cell alone would miss the
  // crate.
  EXPECT_TRUE(b._solid(Vec2(4.0 * 3 + 0.5, 7.3), 0.1));
  (void)jar;
  (void)edge;

  // Any one of the three timers above zero is enough; each is reset before the next so that it is
  // tested alone.
  Brawl::Hero h;
  EXPECT_FALSE(Brawl::airborne(h));
  h.falling = 0.1;
  EXPECT_TRUE(Brawl::airborne(h));
  h.falling = 0.0;
  h.flying = 0.1;
  EXPECT_TRUE(Brawl::airborne(h));
  h.flying = 0.0;
  h.under = 0.1;
  EXPECT_TRUE(Brawl::airborne(h));
}

TEST(BrawlWorld, OpenPlaceKeepsAwayFromNpcsAndOthers) {
  Brawl b(5, -1, {}, opts("last"));
  knights_only(b);
  Vec2 c(-30.0, 7.3);
  Vec2 p0 = b._open_place(c, 1.0, {}, 0.0);
  // The guard is put next to the spot just found, which forces the second call to choose another
  // at least 9 away from it.
  b._npc("guard", "brute", p0 + Vec2(1.0, 0.0), 0);
  Vec2 p1 = b._open_place(c, 1.0, {}, 0.0);
  EXPECT_GE(p1.distance_to(p0 + Vec2(1.0, 0.0)), 9.0 - 1e-5);
  Vec2 p2 = b._open_place(c, 1.0, {p1}, 12.0);
  EXPECT_GE(p2.distance_to(p1), 12.0 - 1e-5);
  EXPECT_TRUE(b.map.zone_at(p2).empty());
  EXPECT_LE(std::abs(p2.x), b.map.bound - 6.0);
  // No candidate at all: the centre pushed out of obstacles.
  std::vector<Vec2> everywhere;
  // A grid with step 2 leaves no point inside it more than about 1.42 from a grid point, so asking
  // for a distance of 5 rules out every candidate there.
  for (int x = -80; x <= 80; x += 2)
    for (int y = -80; y <= 80; y += 2) everywhere.push_back(Vec2(double(x), double(y)));
  EXPECT_EQ(b._open_place(c, 1.0, everywhere, 5.0), b.map.clear(c, 1.0));
}
