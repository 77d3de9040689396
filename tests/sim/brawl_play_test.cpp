#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

TEST(BrawlPlay, SandWallPasses) {
  Brawl b(21, -1, {}, opts("gems", "arena_dunes"));
  ASSERT_TRUE(b.sand);
  park(b);
  struct Seen {
    std::string kind;
    double t, in, way;
  };
  std::vector<Seen> seen;
  for (int s = 0; s < 66 * 30; ++s) {
    b.step(TICK);
    for (auto& e : b.events)
      if (e.kind().starts_with("sand_"))
        seen.push_back({std::string(e.kind()), b.time, e.num("in"), e.num("way")});
    b.events.clear();
  }
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].kind, "sand_warn");
  EXPECT_NEAR(seen[0].t, 20.0, 1e-9);
  EXPECT_NEAR(seen[0].in, 4.0, 1e-6);
  EXPECT_EQ(seen[0].way, 1.0);
  EXPECT_EQ(seen[1].kind, "sand_in");
  EXPECT_NEAR(seen[1].t, 24.0, 1e-9);
  EXPECT_EQ(seen[2].kind, "sand_out");
  EXPECT_NEAR(seen[2].t, 24.0 + 60.0 / 3.6, TICK);
  EXPECT_GE(seen[2].t, 24.0 + 60.0 / 3.6 - 1e-9);
  EXPECT_EQ(seen[3].kind, "sand_warn");
  EXPECT_EQ(seen[3].way, -1.0);
  EXPECT_EQ(seen[4].kind, "sand_in");
  EXPECT_NEAR(seen[4].t, 62.0, 1e-9);
  EXPECT_EQ(seen[4].way, -1.0);
  // Passes toward +y then -y; the wall's sides reach half a metre past the yard.
  EXPECT_EQ(b.sand_at(30.0).way, 1.0);
  EXPECT_LT(b.sand_at(63.0).y, b.sand_at(62.5).y);
  b.sand_y = 0.0;
  EXPECT_TRUE(b.in_sand(Vec2(40.4, 0.0)));
  EXPECT_FALSE(b.in_sand(Vec2(40.6, 0.0)));
  EXPECT_TRUE(b.in_sand(Vec2(0.0, 5.0)));
  EXPECT_FALSE(b.in_sand(Vec2(0.0, 5.1)));
}

TEST(BrawlPlay, SpringsHealFillAndDry) {
  Brawl b(22, -1, {}, opts("last"));
  park(b);
  ASSERT_FALSE(b.springs.empty());
  b.springs.resize(1);
  Brawl::Spring& s = b.springs[0];
  Brawl::Hero& h = bring(b, 0, s.c + Vec2(1.0, 0.0));
  // A spring with water 0.01 holds 65 hp, and the step's refill first.
  s.water = 0.01;
  h.unit->max_hp = 1e7;
  h.unit->hp = 100.0;
  b._springs(TICK);
  EXPECT_NEAR(h.sprung, 65.0 + 6500.0 * TICK / 40.0, 1e-6);
  EXPECT_NEAR(s.water, 0.0, 1e-12);
  // Refilling below zone 3, drying from it.
  h.unit->pos = s.c + Vec2(20.0, 0.0);
  const double w = s.water;
  b._springs(1.0);
  EXPECT_NEAR(s.water, w + 1.0 / 40.0, 1e-9);
  b.zone_i = 3;
  b._springs(1.0);
  EXPECT_NEAR(s.water, w, 1e-9);
  // The flood mood brims it: 15 % a second within 3.68 m, water never falls.
  b.zone_i = 0;
  b.mood = "flood";
  b.mood_on = true;
  h.unit->pos = s.c + Vec2(3.6, 0.0);
  h.unit->max_hp = h.kit.hp;
  h.unit->hp = 100.0;
  b._springs(TICK);
  EXPECT_TRUE(h.springing);
  EXPECT_NEAR(h.unit->hp, 100.0 + h.unit->max_hp * 0.15 * TICK, 1e-6);
  EXPECT_EQ(s.water, 1.0);
  // The water oath heals 1.7 times as much; a downed knight drinks nothing.
  h.oath = "water";
  h.unit->hp = 100.0;
  b._springs(TICK);
  EXPECT_NEAR(h.unit->hp, 100.0 + h.unit->max_hp * 0.15 * 1.7 * TICK, 1e-6);
  h.down = true;
  h.unit->hp = 100.0;
  b._springs(TICK);
  EXPECT_EQ(h.unit->hp, 100.0);
  EXPECT_FALSE(h.springing);
}

TEST(BrawlPlay, FireBitesElevenOrTwelveTimesByPhase) {
  std::set<int> counts;
  for (int phase = 0; phase < 8; ++phase) {
    Brawl b(23, -1, {}, opts("last"));
    park(b);
    Brawl::Hero& h = bring(b, 0, clear_spot(b));
    Brawl::Hero& by = bring(b, 1, h.unit->pos + Vec2(30.0, 0.0));
    h.unit->max_hp = h.unit->hp = 1e6;
    // Run the fire clock into its phase before the fire is thrown.
    for (int i = 0; i < phase; ++i) b._tools(TICK);
    b.flames.push_back(Brawl::Flame{h.unit->pos, 2.0, 3.0, by.idx});
    b.events.clear();
    for (int i = 0; i < 90; ++i) b._tools(TICK);
    counts.insert(count(b, "hit"));
    EXPECT_TRUE(b.flames.empty());
    // The thrower stands in his own fire unharmed.
    EXPECT_EQ(by.unit->hp, by.unit->max_hp);
  }
  EXPECT_EQ(counts, (std::set<int>{11, 12}));
}

TEST(BrawlPlay, SnareCases) {
  struct Case {
    const char* name;
    int victim;  // 1: the owner's duo mate, 2: a foe
    double rolling, shield, falling;
    bool caught;
  };
  const std::vector<Case> cases = {
      {"a foe", 2, 0.0, 0.0, 0.0, true},
      {"the owner's mate", 1, 0.0, 0.0, 0.0, false},
      {"a foe in the air", 2, 0.0, 0.0, 1.0, false},
      {"a shielded foe", 2, 0.0, 0.5, 0.0, false},
      {"a foe in the dodging part of a roll", 2, 0.2, 0.0, 0.0, false},
      {"a foe late in his roll", 2, 0.03, 0.0, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(24, -1, {}, opts("last", "", true));
    park(b);
    const Vec2 at = clear_spot(b);
    bring(b, 0, at + Vec2(0.5, 0.0));  // the owner stands on it too
    Brawl::Hero& v = bring(b, c.victim, at);
    v.rolling = c.rolling;
    v.shield = c.shield;
    v.falling = c.falling;
    b.snares.push_back(Brawl::Snare{77, at, 45.0, 0});
    b.events.clear();
    b._tools(TICK);
    EXPECT_EQ(count(b, "snare"), c.caught ? 1 : 0);
    if (c.caught) {
      EXPECT_TRUE(b.snares.empty());
      EXPECT_EQ(v.rolling, 0.0);
      EXPECT_EQ(v.unit->frozen, Brawl::SNARE_HOLD);
      EXPECT_NEAR(v.unit->max_hp - v.unit->hp, 650.0 * v.kit.armor_or(), 1e-6);
    }
  }
  // Running out with nobody caught.
  Brawl b(25, -1, {}, opts("last"));
  park(b);
  b.snares.push_back(Brawl::Snare{5, Vec2(0.0, 0.0), 0.02, 0});
  b._tools(TICK);
  EXPECT_EQ(count(b, "snare_gone"), 1);
  EXPECT_TRUE(b.snares.empty());
  // Smoke hides a point while it lasts.
  b.clouds.push_back(Brawl::Cloud{Vec2(0.0, 0.0), 0.05, 0});
  EXPECT_TRUE(b.in_smoke(Vec2(4.0, 0.0)));
  b._tools(TICK);
  b._tools(TICK);
  EXPECT_FALSE(b.in_smoke(Vec2(4.0, 0.0)));
}
