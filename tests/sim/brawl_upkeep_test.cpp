/*
 * Checks the per-tick care of a knight: walking speed, movement, refills, armour plates, falls,
 * wind flights, duo downs and storm bites. Each test builds a seeded match, parks it, brings in
 * the knights it needs, writes their state by hand and then advances the clock. Some call a single
 * stage such as _hero, _walk or _storm, so that nothing else in the match moves the numbers;
 * others run the whole step, where input, motion and the duo rules must work together. The counts
 * of steps rest on a tick of 1/30 s, so timers are compared at the exact step on which they run
 * out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

// Each row sets flags on a fresh knight and compares walk_speed with the kit's speed times one
// factor. Rows with two conditions show whether they multiply or one shuts out the other: haste
// with relics gives 1.3 * 1.1 = 1.43, while soaked on the bed gives 0.7 and not 0.7 * 1.12 =
// 0.784.
TEST(BrawlUpkeep, WalkSpeedFactorsInOrder) {
  struct Case {
    const char* name;
    std::function<void(Brawl&, Brawl::Hero&)> set;
    double factor;
  };
  const std::vector<Case> cases = {
      {"plain", [](Brawl&, Brawl::Hero&) {}, 1.0},
      {"haste", [](Brawl&, Brawl::Hero& h) { h.haste = 1.0; }, 1.3},
      {"haste and two swift relics",
       [](Brawl&, Brawl::Hero& h) {
         h.haste = 1.0;
         h.relics[3] = 2;
       },
       1.3 * 1.1},
      {"bogged and wading",
       [](Brawl&, Brawl::Hero& h) { h.bogged = h.wading = true; }, 0.36},
      {"soaked wins over the bed",
       [](Brawl&, Brawl::Hero& h) { h.soaked = h.on_bed = true; }, 0.7},
      {"on the dry bed", [](Brawl&, Brawl::Hero& h) { h.on_bed = true; }, 1.12},
      {"ambush in a bush",
       [](Brawl&, Brawl::Hero& h) {
         h.oath = "ambush";
         h.in_bush = true;
       },
       1.2},
      {"ambush in the open", [](Brawl&, Brawl::Hero& h) { h.oath = "ambush"; }, 1.0},
      {"storm oath outside, closing too",
       [](Brawl& b, Brawl::Hero& h) {
         h.oath = "storm";
         // A half-width of 1 m leaves the knight at (20, 20) outside the square. The closing bonus
         // must not stack on top: the factor stays 1.2, not 1.2 * 1.12 = 1.344.
         b.storm_half = 1.0;
         b.closing = true;
       },
       1.2},
      {"storm oath inside while closing",
       [](Brawl& b, Brawl::Hero& h) {
         h.oath = "storm";
         b.closing = true;
       },
       1.12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(3, -1, {}, opts("last"));
    park(b);
    Brawl::Hero& h = bring(b, 0, Vec2(20.0, 20.0), "rami");
    c.set(b, h);
    EXPECT_NEAR(b.walk_speed(h), h.kit.speed * c.factor, 1e-9);
  }
}

TEST(BrawlUpkeep, WalkingSlidesAndLastModeWalksOutOfProps) {
  // Against a wall's -x face a diagonal walk keeps only its y part.
  {
    Brawl b(4, -1, {}, opts("last"));
    park(b);
    const int w = wall_with_room(b);
    ASSERT_GE(w, 0);
    const auto& r = b.map.rects[size_t(w)];
    // The body starts 0.6 m off the face, where a further 0.3 m toward the wall is refused
    // outright, so x must not change at all.
    Brawl::Hero& h = bring(b, 0, Vec2(double(r.c.x) - r.h.x - 0.6, double(r.c.y)));
    const Vec2 at = h.unit->pos;
    b._walk(*h.unit, Vec2(0.3, 0.2));
    EXPECT_FLOAT_EQ(h.unit->pos.x, at.x);
    EXPECT_FLOAT_EQ(h.unit->pos.y, at.y + 0.2f);
  }
  // A body caught in a crate: last mode walks out, the souq yard does not.
  for (const char* mode : {"last", "gems"}) {
    SCOPED_TRACE(mode);
    Brawl b(5, -1, {}, opts(mode, std::string(mode) == "last" ? "" : "arena_souq"));
    park(b);
    const Vec2 at = clear_spot(b);
    b._npc("crate", "crate", at, 0);
    // 0.2 m from the crate's centre is already inside it. The 0.4 m step then ends at 0.6 m in
    // last mode and leaves him at 0.2 m in gems.
    Brawl::Hero& h = bring(b, 0, at + Vec2(0.2, 0.0));
    b._walk(*h.unit, Vec2(0.4, 0.0));
    if (std::string(mode) == "last")
      EXPECT_FLOAT_EQ(h.unit->pos.x, at.x + 0.6f);
    else
      EXPECT_FLOAT_EQ(h.unit->pos.x, at.x + 0.2f);
  }
}

// Runs whole steps, since the wanted direction from set_move, the walk, the push and the stun all
// meet in one position.
TEST(BrawlUpkeep, MovementTurnsAndKnockBackFades) {
  Brawl b(6, -1, {}, opts("last"));
  park(b);
  const Vec2 at = clear_spot(b);
  Brawl::Hero& h = bring(b, 0, at, "rami");
  b.set_move(0, Vec2(1.0, 0.0));
  b.step(TICK);
  // Walk grows by 60 m/s² toward the wanted velocity; the face turns by 1 - e^(-14 dt).
  EXPECT_NEAR(h.walk.x, 2.0, 1e-6);
  // The position moves by the velocity already raised in this step: 60 / 30 = 2 m/s, so 2 / 30 =
  // 0.067 m.
  EXPECT_NEAR(h.unit->pos.x, at.x + 2.0 * TICK, 1e-5);
  EXPECT_NEAR(h.vel.x, 2.0, 1e-3);
  b.set_move(0, Vec2{});
  h.walk = Vec2{};
  h.push = Vec2(0.0, 10.0);
  const Vec2 before = h.unit->pos;
  b.step(TICK);
  // The full push of 10 m/s is applied before it fades, so the knight moves 0.333 m; only then
  // does the push drop by e^(-7/30) to about 7.92.
  EXPECT_NEAR(h.unit->pos.y, before.y + 10.0 * TICK, 1e-5);
  EXPECT_NEAR(h.push.y, 10.0 * qv::m::exp(-7.0 * TICK), 1e-5);
  h.push = Vec2(0.0, 0.19);
  b.step(TICK);
  // Fading alone would leave about 0.15 m/s. A push this small is cut to exactly zero, so it does
  // not creep on for many steps.
  EXPECT_EQ(h.push.y, 0.0f);
  // A stun ends a roll; a stunned knight stands still.
  h.rolling = 0.2;
  h.roll_dir = Vec2(1.0, 0.0);
  h.unit->frozen = 0.5;
  const Vec2 still = h.unit->pos;
  b.step(TICK);
  EXPECT_EQ(h.rolling, 0.0);
  EXPECT_EQ(h.unit->pos.x, still.x);
  EXPECT_FALSE(h.unit->moving);
}

// Each row writes a state, runs one upkeep tick and checks the one value that should have changed,
// or stayed. A new match per row keeps timers and oaths from leaking into the next.
TEST(BrawlUpkeep, RefillsAndTheirOaths) {
  struct Case {
    const char* name;
    std::function<void(Brawl::Hero&)> set;
    std::function<void(const Brawl::Hero&)> check;
  };
  const double dt = TICK;
  const std::vector<Case> cases = {
      {"ammo at the kit's reload",
       [](Brawl::Hero& h) { h.ammo = 1.0; },
       [&](const Brawl::Hero& h) { EXPECT_NEAR(h.ammo, 1.0 + dt / h.kit.reload, 1e-9); }},
      {"ammo under haste, two haste relics and wrath",
       [](Brawl::Hero& h) {
         h.ammo = 1.0;
         h.haste = 1.0;
         h.relics[1] = 2;
         h.oath = "wrath";
         // Wrath needs low health to count, hence 40% of the maximum. With haste and the two
         // relics the reload runs 1.35 * 1.28 * 1.35, about 2.33 times as fast.
         h.unit->hp = h.unit->max_hp * 0.4;
       },
       [&](const Brawl::Hero& h) {
         EXPECT_NEAR(h.ammo, 1.0 + dt / h.kit.reload * 1.35 * 1.28 * 1.35, 1e-9);
       }},
      {"regeneration after 3 s quiet",
       [](Brawl::Hero& h) {
         h.quiet = 3.0;
         h.unit->hp = 100.0;
       },
       [&](const Brawl::Hero& h) { EXPECT_NEAR(h.unit->hp, 100.0 + h.unit->max_hp * 0.14 * dt, 1e-6); }},
      {"no regeneration before",
       [](Brawl::Hero& h) {
         h.quiet = 2.5;
         h.unit->hp = 100.0;
       },
       [&](const Brawl::Hero& h) { EXPECT_EQ(h.unit->hp, 100.0); }},
      {"the water oath is quiet sooner",
       [](Brawl::Hero& h) {
         h.quiet = 1.8;
         h.oath = "water";
         h.unit->hp = 100.0;
       },
       [&](const Brawl::Hero& h) { EXPECT_GT(h.unit->hp, 100.0); }},
      {"a kit heals through a stun",
       [](Brawl::Hero& h) {
         // Zero quiet rules out the ordinary regeneration, so the whole gain comes from the kit:
         // 42% of max hp over 2.5 s, or 16.8% a second.
         h.quiet = 0.0;
         h.mending = 1.0;
         h.unit->frozen = 1.0;
         h.unit->hp = 100.0;
       },
       [&](const Brawl::Hero& h) {
         EXPECT_NEAR(h.unit->hp, 100.0 + h.unit->max_hp * 0.42 / 2.5 * dt, 1e-6);
       }},
      {"a kit heals not while falling",
       [](Brawl::Hero& h) {
         h.quiet = 0.0;
         h.mending = 1.0;
         h.falling = 1.0;
         h.unit->hp = 100.0;
       },
       [&](const Brawl::Hero& h) { EXPECT_EQ(h.unit->hp, 100.0); }},
      {"the super fills by time, faster under the falcon oath",
       [](Brawl::Hero& h) {
         // Filling from empty takes 36 s, and about 26.7 s at the oath's 1.35.
         h.power = 0.0;
         h.oath = "falcon";
       },
       [&](const Brawl::Hero& h) { EXPECT_NEAR(h.power, dt / 36.0 * 1.35, 1e-12); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(8, -1, {}, opts("last"));
    park(b);
    Brawl::Hero& h = bring(b, 0, clear_spot(b), "rami");
    c.set(h);
    b._hero(h, dt);
    c.check(h);
  }
  // Gems has no time fill.
  Brawl g(8, -1, {}, opts("gems"));
  park(g);
  Brawl::Hero& h = bring(g, 0, Vec2(0.0, 0.0));
  g._hero(h, dt);
  EXPECT_EQ(h.power, 0.0);
}

// A plate is worth 700 armour and takes 22 s to regrow. The timer must hold its value, neither
// running on nor resetting, while the knight has both plates.
TEST(BrawlUpkeep, IronPlatesRegrowAndWaitAtTwo) {
  Brawl b(9, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& h = bring(b, 0, clear_spot(b));
  h.oath = "iron";
  h.armor = 700.0;
  for (int i = 0; i < 330; ++i) b._hero(h, TICK);
  EXPECT_NEAR(h.plate_t, 11.0, 1e-6);
  h.armor = 1400.0;
  for (int i = 0; i < 60; ++i) b._hero(h, TICK);
  EXPECT_NEAR(h.plate_t, 11.0, 1e-6);
  h.armor = 700.0;
  b.events.clear();
  // 330 ticks were banked before the pause, so 329 more make 659, one short of the 660 that fill
  // 22 s. The next tick must give the plate and clear the timer.
  for (int i = 0; i < 329; ++i) b._hero(h, TICK);
  EXPECT_EQ(count(b, "plate"), 0);
  b._hero(h, TICK);
  EXPECT_EQ(count(b, "plate"), 1);
  EXPECT_EQ(h.armor, 1400.0);
  EXPECT_EQ(h.plate_t, 0.0);
}

TEST(BrawlUpkeep, GemsRespawnAndFallsAndFlights) {
  Brawl g(10, -1, {}, opts("gems"));
  Brawl::Hero& h = *g.heroes[0];
  g._fall(h);
  g.events.clear();
  // Rounded to whole ticks, so that the loop can stop one tick before the return and prove that it
  // comes neither early nor late.
  const int steps = int(std::lround(g.respawn * 30.0));
  for (int i = 0; i < steps - 1; ++i) g._hero(h, TICK);
  EXPECT_FALSE(h.alive);
  g._hero(h, TICK);
  EXPECT_TRUE(h.alive);
  EXPECT_EQ(h.shield, Brawl::SHIELD);
  ASSERT_NE(first(g, "back"), nullptr);
  EXPECT_EQ(first(g, "back")->num_i("id"), h.unit->id);
  // The sky flag marks a return from above in last mode; a gems respawn must not carry it.
  EXPECT_FALSE(first(g, "back")->has("sky"));

  // A 2.2 s fall ends with "land" after 66 steps.
  Brawl b(10, -1, {}, opts("last"));
  park(b);
  Brawl::Hero& k = bring(b, 0, clear_spot(b));
  b.land(0, k.unit->pos);
  b.events.clear();
  for (int i = 0; i < 65; ++i) b._hero(k, TICK);
  EXPECT_EQ(count(b, "land"), 0);
  b._hero(k, TICK);
  EXPECT_EQ(count(b, "land"), 1);
  EXPECT_EQ(k.falling, 0.0);
}

// Compares a plain throw with one under the wind oath, which reaches 27 m instead of 18 m,
// shortens the wind's cool-down from 2 s to 0.3 s and strikes the ground on landing.
TEST(BrawlUpkeep, WindThrowsAndTheWindOathShock) {
  for (const char* oath : {"", "wind"}) {
    SCOPED_TRACE(oath);
    Brawl b(12, -1, {}, opts("last"));
    park(b);
    ASSERT_FALSE(b.winds.empty());
    const Vec2 w = b.winds[0];
    Brawl::Hero& h = bring(b, 0, w + Vec2(0.5, 0.0));
    h.oath = oath;
    b.set_move(0, Vec2(1.0, 0.0));
    b.events.clear();
    b._hero(h, TICK);
    ASSERT_GT(h.flying, 0.0);
    // The reach is measured from the wind's centre, not from the knight, who stands 0.5 m beside
    // it.
    const double reach = h.fly_to.distance_to(w);
    EXPECT_LE(reach, (std::string(oath) == "wind" ? 27.0 : 18.0) + 1e-3);
    EXPECT_EQ(h.wind_cd, std::string(oath) == "wind" ? 0.3 : 2.0);
    EXPECT_EQ(h.flights, 1);
    ASSERT_NE(first(b, "wind"), nullptr);
    // A jar and a crate by the landing: the shock spares the jar.
    const Vec2 to = h.fly_to;
    // Both props are placed after the launch, when fly_to is already chosen, so they cannot
    // influence where he lands.
    auto jar = b._npc("jar", "jar", to + Vec2(1.5, 0.0));
    auto crate = b._npc("crate", "crate", to + Vec2(-1.5, 0.0));
    for (int i = 0; i < 40 && h.flying > 0.0; ++i) b._hero(h, TICK);
    EXPECT_EQ(h.flying, 0.0);
    EXPECT_EQ(h.unit->pos.x, to.x);
    EXPECT_EQ(count(b, "wind_land"), 1);
    EXPECT_EQ(count(b, "shock"), std::string(oath) == "wind" ? 1 : 0);
    EXPECT_EQ(jar->unit->hp, jar->unit->max_hp);
    if (std::string(oath) == "wind")
      EXPECT_LT(crate->unit->hp, crate->unit->max_hp);
    else
      EXPECT_EQ(crate->unit->hp, crate->unit->max_hp);
  }
  // In gems a wind with no legal landing in the way only gives the cool-down.
  Brawl g(13, -1, {}, opts("gems", "arena_dunes"));
  park(g);
  ASSERT_FALSE(g.winds.empty());
  g.winds[0] = Vec2(0.0, 20.0);
  Brawl::Hero& h = bring(g, 0, Vec2(0.0, 20.0));
  g.set_move(0, Vec2(0.0, 1.0));
  g._hero(h, TICK);
  EXPECT_EQ(h.flying, 0.0);
  EXPECT_EQ(h.wind_cd, 2.0);
}

TEST(BrawlUpkeep, DuoDownCrawlLiftAndShorterBleeds) {
  Brawl b(14, -1, {}, opts("last", "", true));
  park(b);
  const Vec2 at = clear_spot(b);
  Brawl::Hero& a = bring(b, 0, at);
  Brawl::Hero& m = bring(b, 1, at + Vec2(1.0, 0.0));
  Brawl::Hero& foe = bring(b, 2, at + Vec2(8.0, 0.0));
  // An endless fall keeps the foe from acting, yet he can still be named as the source of the
  // damage.
  foe.falling = 1e9;  // out of the way
  ASSERT_TRUE(b._damage(a, 1e9, &foe));
  ASSERT_TRUE(a.down);
  // The crawl is slow: 0.24 of the kit speed.
  b.set_move(0, Vec2(0.0, 1.0));
  for (int i = 0; i < 30; ++i) b.step(TICK);
  EXPECT_NEAR(a.walk.length(), a.kit.speed * Brawl::CRAWL, 1e-4);
  b.set_move(0, Vec2{});
  // The mate stands by: once both are calm the lift takes 3 s.
  std::vector<std::string> seen;
  int lifted = -1;
  for (int i = 0; i < 200 && lifted < 0; ++i) {
    // The mate is put back beside the downed knight before each step, since the lift needs him
    // near the whole time and the crawl has moved the knight from his first spot.
    m.unit->pos = a.unit->pos + Vec2(1.0, 0.0);
    b.step(TICK);
    for (auto& e : b.events)
      if (e.is("lift")) lifted = i;
    b.events.clear();
  }
  // Must come before the upper bound: a lift that never happened leaves -1, which would pass that
  // check.
  ASSERT_GE(lifted, 0);
  // 3 s are 90 steps; the ten more leave room for both to become calm.
  EXPECT_LE(lifted, 90 + 10);
  EXPECT_FALSE(a.down);
  EXPECT_NEAR(a.unit->hp, a.unit->max_hp * Brawl::LIFT_HP, 1e-6);
  // The next down bleeds out in 14 s.
  a.shield = 0.0;
  // The mate still stands, so the hit downs the knight instead of knocking him out, but at 12 m he
  // is too far to lift him. The loop below holds him there until the bleed runs out.
  m.unit->pos = at + Vec2(12.0, 0.0);
  ASSERT_TRUE(b._damage(a, 1e9, &foe));
  EXPECT_EQ(a.bleed_max, 14.0);
  int steps = 0;
  while (a.alive && steps < 1000) {
    m.unit->pos = at + Vec2(12.0, 0.0);
    b.step(TICK);
    ++steps;
  }
  EXPECT_NEAR(steps, 14 * 30, 1);
  EXPECT_FALSE(a.alive);
}

// A bite takes 3.5% of max hp, growing by 0.3 of that for each second outside, with the current
// tick already counted. After 10 s this is 0.035 * (1 + 0.3 * 10.033), about 14%, and the storm
// oath leaves 0.3 of it, about 4.2%. A downed knight loses a flat 7.5%, whatever his oath or
// exposure.
TEST(BrawlUpkeep, StormBitesTable) {
  struct Case {
    const char* name;
    const char* kit;
    double storm_t;
    const char* oath;
    bool down;
    double share;  // of max hp
  };
  const double e = TICK;
  const std::vector<Case> cases = {
      {"fresh", "rami", 0.0, "", false, 0.035 * (1 + 0.3 * e)},
      {"ten seconds out", "rami", 10.0, "", false, 0.035 * (1 + 0.3 * (10 + e))},
      {"the storm oath", "rami", 10.0, "storm", false, 0.035 * (1 + 0.3 * (10 + e)) * 0.3},
      {"armour 0.85 takes the same", "faris", 10.0, "", false, 0.035 * (1 + 0.3 * (10 + e))},
      {"armour 0.9 takes the same", "haddad", 10.0, "", false, 0.035 * (1 + 0.3 * (10 + e))},
      {"downed, whatever its exposure", "faris", 10.0, "storm", true, 0.075},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Brawl b(15, -1, {}, opts("last", "", true));
    park(b);
    b.time = 200.0;  // the square has shrunk to its final point
    Brawl::Hero& h = bring(b, 0, b.zones.back().c + Vec2(30.0, 0.0), c.kit);
    bring(b, 1, b.zones.back().c);  // the mate stands, so a bite may down
    h.storm_t = c.storm_t;
    h.oath = c.oath;
    // Shield and guard are set so that the checks can show that a bite passes both by: the loss is
    // the full share, and neither is used up.
    h.shield = 1.0;
    h.guard = 2.0;
    h.guard_cut = 0.1;
    if (c.down) {
      h.down = true;
      h.bleed_max = 20.0;
    }
    const double hp = h.unit->hp;
    b._storm(TICK);
    EXPECT_NEAR(hp - h.unit->hp, h.unit->max_hp * c.share, 1e-6);
    EXPECT_EQ(h.shield, 1.0);
    EXPECT_EQ(h.guard, 2.0);
    EXPECT_NEAR(h.storm_t, c.storm_t + TICK, 1e-12);
  }
  // A knight downed by a bite keeps the shield he had; one inside loses
  // exposure twice as fast; an airborne one neither gains nor is bitten.
  Brawl b(16, -1, {}, opts("last", "", true));
  park(b);
  b.time = 200.0;
  Brawl::Hero& h = bring(b, 0, b.zones.back().c + Vec2(30.0, 0.0));
  Brawl::Hero& in = bring(b, 1, b.zones.back().c);
  Brawl::Hero& air = bring(b, 2, b.zones.back().c + Vec2(30.0, 5.0));
  air.flying = 1.0;
  in.storm_t = 1.0;
  // With 1 hp left, the first bite is sure to down him.
  h.unit->hp = 1.0;
  b._storm(TICK);
  EXPECT_TRUE(h.down);
  EXPECT_EQ(h.shield, 0.0);
  EXPECT_NEAR(in.storm_t, 1.0 - 2 * TICK, 1e-12);
  EXPECT_EQ(air.storm_t, 0.0);
  EXPECT_EQ(air.unit->hp, air.unit->max_hp);
  // The next 15 steps do not bite; the 16th does.
  const double hp = h.unit->hp;
  // Only _storm runs here, so no bleeding or healing touches his hp and a change can come only
  // from a bite.
  for (int i = 0; i < 15; ++i) b._storm(TICK);
  EXPECT_EQ(h.unit->hp, hp);
  b._storm(TICK);
  EXPECT_LT(h.unit->hp, hp);
}
