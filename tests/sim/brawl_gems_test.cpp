/*
 * Checks how a gems match is won, how gems appear, spill and are picked up, and how knights are
 * ranked, then plays random matches in search of broken state. The rule tests call single phases
 * such as _end_check and _gems, which do not move the match clock, so a test that needs time to
 * pass changes b.time itself. The soak instead runs whole steps with random actions, checking
 * every event and hero as it goes, and compares final signatures to prove that a seed replays the
 * same match.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/rng.hpp"
#include "sim/brawl.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::Vec2;

namespace {

// Gives team 0 and team 1 the counts by handing them to one knight each.
void counts(Brawl& b, int a, int c) {
  // Knight 0 is on team 0 and knight 3 on team 1. The counts equal the team totals only while the
  // other knights hold no gems.
  b.heroes[0]->gems = a;
  b.heroes[3]->gems = c;
}

}  // namespace

TEST(BrawlGems, HoldTable) {
  Brawl b(1, -1, {}, opts("gems"));
  ASSERT_EQ(b.hold, 15.0);
  ASSERT_EQ(b.match_time, 210.0);
  b.time = 50.0;
  counts(b, 10, 10);
  b.events.clear();
  b._end_check(TICK);
  EXPECT_TRUE(b.events.empty());
  counts(b, 11, 10);
  b._end_check(TICK);
  EXPECT_EQ(b.hold_team, 0);
  ASSERT_EQ(b.events.size(), 1u);
  EXPECT_EQ(b.events[0].num_i("team"), 0);
  // The step that starts the hold sets it to the full 15 s without counting down. These 60 steps
  // then take off 60/30 = 2 s, leaving 13, and the later win needs exactly 15 * 30 = 450 more
  // steps.
  for (int i = 0; i < 60; ++i) b._end_check(TICK);
  EXPECT_NEAR(b.hold_left, 13.0, 1e-9);
  counts(b, 11, 11);
  b._end_check(TICK);
  EXPECT_EQ(b.hold_team, -1);
  EXPECT_EQ(b.events.back().num_i("team"), -1);
  counts(b, 12, 11);
  b._end_check(TICK);
  EXPECT_EQ(b.hold_left, 15.0);  // from the full hold again
  int steps = 0;
  while (!b.over) b._end_check(TICK), ++steps;
  EXPECT_EQ(steps, 450);
  EXPECT_EQ(b.winner, 0);
  EXPECT_EQ(b.events.back().kind(), "over");
}

TEST(BrawlGems, ClockEnds) {
  // A hold begun at 200 s does not finish: at 210 s the leader wins.
  {
    Brawl b(1, -1, {}, opts("gems"));
    // The hold would need until 215 s, but the clock ends the match at 210 s, after 10 * 30 = 300
    // steps.
    b.time = 200.0;
    counts(b, 3, 11);
    b._end_check(TICK);
    int steps = 0;
    while (!b.over) {
      b.time += TICK;
      b._end_check(TICK);
      ++steps;
    }
    EXPECT_EQ(steps, 300);
    EXPECT_EQ(b.winner, 1);
  }
  // 7 to 3 when the clock runs out.
  {
    Brawl b(1, -1, {}, opts("gems"));
    b.time = 210.0;
    counts(b, 7, 3);
    b._end_check(TICK);
    EXPECT_TRUE(b.over);
    EXPECT_EQ(b.winner, 0);
  }
  // A tie: "overtime" once, then the first unequal step.
  {
    Brawl b(1, -1, {}, opts("gems"));
    b.time = 210.0;
    counts(b, 4, 4);
    b.events.clear();
    // The checks run for more than a second past 210 s, so an overtime event sent on each tied
    // step would be counted many times.
    for (int i = 0; i < 40; ++i) {
      b._end_check(TICK);
      b.time += TICK;
    }
    EXPECT_EQ(count(b, "overtime"), 1);
    EXPECT_FALSE(b.over);
    counts(b, 4, 5);
    b._end_check(TICK);
    EXPECT_TRUE(b.over);
    EXPECT_EQ(b.winner, 1);
  }
  // Still tied at 255 s: a draw.
  {
    Brawl b(1, -1, {}, opts("gems"));
    b.time = 210.0;
    counts(b, 2, 2);
    int steps = 0;
    while (!b.over && steps < 2000) {
      // Time is worked out from the step number, so rounding errors do not add up. Step 0 falls on
      // 210 s and step 45 * 30 = 1350 on 255 s, which makes 1351 calls.
      b.time = 210.0 + steps * TICK;
      b._end_check(TICK);
      ++steps;
    }
    EXPECT_EQ(steps, 1351);  // the step at 255 s
    EXPECT_EQ(b.winner, -1);
    const auto& over = b.events.back();
    EXPECT_TRUE(Brawl::event_fits(over));
    EXPECT_EQ(over.to_json()["gems"], qv::Json::array({2, 2}));
  }
}

TEST(BrawlGems, MineTimesAndIdles) {
  Brawl b(2, -1, {}, opts("gems"));
  park(b);
  std::vector<int> mined;
  for (int i = 1; i <= 30 * 23; ++i) {
    b.events.clear();
    b.step(TICK);
    if (count(b, "mine")) mined.push_back(i);
  }
  // The first gem comes after 180 steps, or 6 s, and the next ones 240 steps, or 8 s, apart: 180,
  // 420, 660.
  EXPECT_EQ(mined, (std::vector<int>{180, 420, 660}));
  // With nine down the mine is idle, but its clock runs.
  while (b.pickups.size() < 9) b._gem(Vec2(0, 0), 0.0);
  for (int i = 0; i < 240; ++i) {
    b.events.clear();
    b.step(TICK);
    EXPECT_EQ(count(b, "mine"), 0);
  }
  // The turn at step 900 passed while nine pickups lay on the ground. Making room at step 931 does
  // not bring that gem back at once; the next one comes on the normal beat at step 1140, well
  // within the 239 steps allowed below.
  b.pickups.clear();
  b.events.clear();
  b.step(TICK);
  EXPECT_EQ(count(b, "mine"), 0);
  for (int i = 0; i < 239 && !count(b, "mine"); ++i) b.step(TICK);
  EXPECT_EQ(count(b, "mine"), 1);
}

TEST(BrawlGems, SpilledGemsWaitAndGoToTheNearest) {
  Brawl b(3, -1, {}, opts("gems"));
  park(b);
  const Vec2 at = open_ground(b);
  Brawl::Hero& k = bring(b, 3, at);
  k.gems = 6;
  k.last_by = -1;
  b._fall(k);
  EXPECT_EQ(b.team_gems(1), 0);
  ASSERT_EQ(b.pickups.size(), 6u);
  for (const auto& p : b.pickups) {
    const double v = p->vel.length();
    EXPECT_GE(v, 2.5 - 1e-5);
    EXPECT_LT(v, 5.0);
  }
  // Two knights at the same distance: the earlier one keeps it.
  b.pickups.clear();
  auto g = b._gem(at, 0.0);
  Brawl::Hero& x = bring(b, 1, at + Vec2(1.0, 0.0));
  Brawl::Hero& y = bring(b, 4, at + Vec2(-1.0, 0.0));
  // Thirteen steps make 0.43 s and the two after them bring the gem to 0.5 s, so the age at which
  // it can be taken lies between. Both knights stand 1 m away, and index 1 beats index 4.
  for (int i = 0; i < 13; ++i) b._gems(TICK);
  EXPECT_EQ(b.pickups.size(), 1u);  // 0.43 s: too young
  b._gems(TICK);
  b._gems(TICK);
  EXPECT_TRUE(b.pickups.empty());
  EXPECT_EQ(x.gems, 1);
  EXPECT_EQ(y.gems, 0);
  EXPECT_EQ(b.events.back().kind(), "take");
  EXPECT_TRUE(Brawl::event_fits(b.events.back()));
}

TEST(BrawlGems, PickupsSlideAndBounce) {
  Brawl b(3, -1, {}, opts("gems"));
  park(b);
  const int w = wall_with_room(b);
  ASSERT_GE(w, 0);
  const auto& r = b.map.rects[size_t(w)];
  const Vec2 at = r.c - Vec2(r.h.x + 0.4, 0.0);
  auto p = b._gem(at, 0.0);
  p->vel = Vec2(3.0, 0.0);
  b._gems(TICK);
  EXPECT_EQ(p->pos, at);
  // The pickup starts 0.4 m left of the wall and moves right at 3. The blocked step leaves its
  // position alone, turns the speed round at 0.4 of its size, 3 * -0.4 = -1.2, and the usual
  // slowing over one step applies as well.
  EXPECT_NEAR(p->vel.x, -1.2 * std::exp(-4.5 * TICK), 1e-5);
}

TEST(BrawlGems, RankingKeepsTiesInIndexOrder) {
  Brawl g(4, -1, {}, opts("gems"));
  for (auto& h : g.knights) h->taken = 1;
  g.heroes[4]->kos = 1;
  g.heroes[2]->dealt = 900;
  g.heroes[5]->dealt = 900;
  // One KO puts knight 4 ahead of 900 damage. Knights 2 and 5 tie on damage and the rest on
  // everything, so index order decides.
  EXPECT_EQ(g.ranking(), (std::vector<int>{4, 2, 5, 0, 1, 3}));

  Brawl l(4, -1, {}, opts("last"));
  l.heroes[7]->kos = 2;
  l.heroes[3]->kos = 2;
  l.heroes[9]->place = 16;
  l.heroes[1]->place = 15;
  // Knights without a place yet come first, sorted by KOs and then index, so 3 precedes 7. Places
  // 15 and 16 go to the end in that order, whatever their index.
  const auto r = l.ranking();
  ASSERT_EQ(r.size(), 16u);
  EXPECT_EQ(r[0], 3);
  EXPECT_EQ(r[1], 7);
  EXPECT_EQ(r[2], 0);
  EXPECT_EQ(r[14], 1);
  EXPECT_EQ(r[15], 9);
}

TEST(BrawlGems, DuoWinnerIsTheStandingMate) {
  Brawl b(5, -1, {}, opts("last", "", true));
  park(b);
  for (int i = 2; i < 16; ++i) b._fall(*b.heroes[size_t(i)]);
  EXPECT_FALSE(b.over);  // the pairs fell in the calls; the end check decides
  // A downed knight still keeps his side in the match, but the winner must be the mate on his
  // feet; both share place 1.
  b.heroes[0]->down = true;
  b._end_check(TICK);
  EXPECT_TRUE(b.over);
  EXPECT_EQ(b.winner, 1);
  EXPECT_EQ(b.heroes[0]->place, 1);
  EXPECT_EQ(b.heroes[1]->place, 1);
}

// ---- soak --------------------------------------------------------------------------

namespace {

using brawl_fx::Yard;

// Scripted random actors: every hero asks for anything allowed.
uint64_t soak_one(int seed, const Yard& y, int steps, int* bad) {
  Brawl b(seed, -1, {}, opts(y.mode, y.map, y.duo));
  // The actors draw from their own generator, so their choices do not use up the match's random
  // numbers and the same seed repeats both.
  qv::Rng act(uint64_t(seed) * 977u + 5u);
  const bool last = std::string(y.mode) == "last";
  const std::string twist = b.twist;
  for (int s = 0; s < steps && !b.over; ++s) {
    for (size_t i = 0; i < b.knights.size(); ++i) {
      Brawl::Hero& h = *b.knights[i];
      const int idx = int(i);
      // Heroes also hop to a random point now and then.
      if (h.alive && h.unit && act.randi() % 40 == 0) {
        Vec2 p(act.randf_range(-30, 30), act.randf_range(-20, 20));
        if (!b.map.blocked(p, 0.6, true)) h.unit->pos = p;
      }
      const Vec2 aim = act.randi() % 2 ? Vec2() : Vec2(act.randf_range(-1, 1), act.randf_range(-1, 1));
      const uint32_t r = act.randi() % 12;
      if (r < 4) b.fire(idx, aim);
      if (r == 4) b.use_super(idx, aim);
      if (r == 5) b.roll(idx, aim);
      if (r == 6) b.use_kit(idx);
      if (r == 7) b.use_tool(idx, aim);
      if (r == 8 && last && act.randi() % 50 == 0) b.give_up(idx);
      // Timers and refills run faster than the upkeep's, so every action keeps coming.
      h.lock = std::max(0.0, h.lock - 1.0 / 30.0);
      h.rolling = std::max(0.0, h.rolling - 1.0 / 30.0);
      h.roll_cd = std::max(0.0, h.roll_cd - 1.0 / 30.0);
      h.mending = std::max(0.0, h.mending - 1.0 / 30.0);
      h.shield = std::max(0.0, h.shield - 1.0 / 30.0);
      h.quiet += 1.0 / 30.0;
      if (h.unit) h.unit->frozen = std::max(0.0, h.unit->frozen - 1.0 / 30.0);
      h.ammo = std::min(3.0, h.ammo + 0.02);
      h.power = std::min(1.0, h.power + 0.004);
      if (last && h.tool.empty() && act.randi() % 200 == 0) h.tool = std::string(Brawl::TOOLS[act.randi() % 4]);
      if (last && act.randi() % 300 == 0) h.kits = std::min(3, h.kits + 1);
      if (!last && !h.alive && (h.respawn_t -= 1.0 / 30.0) <= 0.0) b._stand(h);
      // A downed knight loses 30 hp a step here and falls for good at zero, so going down leads to
      // a finish even if no foe comes back.
      if (h.down && h.unit && (h.unit->hp = std::max(0.0, h.unit->hp - 30.0)) <= 0.0) b._fall(h);
    }
    b.step(1.0 / 30.0);
    for (const auto& e : b.events)
      if (!Brawl::event_fits(e)) {
        ++*bad;
        ADD_FAILURE() << "misfit " << e.to_json().dump();
      }
    b.events.clear();
    for (const auto& h : b.heroes) {
      if (!h->unit) continue;
      if (!std::isfinite(h->unit->hp) || h->unit->hp < 0.0 || h->unit->hp > h->unit->max_hp + 1e-6 ||
          !std::isfinite(h->power) || h->power > 1.0 || h->armor < 0.0 || h->armor > 2100.0 ||
          h->gems < 0 || (h->down && !h->alive)) {
        ++*bad;
        ADD_FAILURE() << "bad hero " << h->idx << " hp " << h->unit->hp;
      }
    }
    for (const auto& p : b.pickups)
      if (!std::isfinite(p->pos.x) || !std::isfinite(p->pos.y)) ++*bad;
  }
  return b.signature();
}

}  // namespace

TEST(BrawlGems, SoakKeepsTheRulesWhole) {
  const Yard yards[] = {{"gems", "arena", false},        {"gems", "arena_souq", false},
                        {"gems", "arena_ford", false},   {"gems", "arena_dunes", false},
                        {"last", "oasis+big", false},    {"last", "oasis+big", true},
                        {"last", "arena_caravan", false}, {"last", "wadi", true}};
  // When set, the variable gives the number of seeds, at least 1 even if it is not a number, and
  // lengthens each run from 600 steps (20 s) to 3000 (100 s).
  const char* more = std::getenv("QV_SOAK_SEEDS");
  const int seeds = more ? std::max(1, std::atoi(more)) : 2;
  const int steps = more ? 3000 : 600;
  int bad = 0;
  for (const Yard& y : yards)
    for (int seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE(std::string(y.map) + (y.duo ? " duo " : " ") + std::to_string(seed));
      const uint64_t a = soak_one(seed, y, steps, &bad);
      // Only the first seed of each yard is played twice, and the second run also adds its
      // failures to bad.
      if (seed == 1) {
        EXPECT_EQ(a, soak_one(seed, y, steps, &bad));  // same seed, same match
      }
    }
  EXPECT_EQ(bad, 0);
}
