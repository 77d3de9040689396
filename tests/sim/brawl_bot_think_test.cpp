// The arena bot's think: out-of-play heroes, the opening rule, duo lifting and
// tethers, the gems chase, melee and ranged spacing, and the reaction delay.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/sim/brawl_bot_fixture.hpp"

using namespace bot_fx;
using brawl_fx::bring;
using brawl_fx::clear_spot;
using brawl_fx::TICK;

namespace {
constexpr double DT = 2.0 * TICK;
}

TEST(BrawlBotThink, OutOfPlayHoldsTheStickAtRestAndPlansNothing) {
  struct Row {
    const char* what;
    void (*set)(Brawl::Hero&);
  };
  const Row rows[] = {{"falling", [](Brawl::Hero& h) { h.falling = 1.0; }},
                      {"flying", [](Brawl::Hero& h) { h.flying = 0.5; }},
                      {"under", [](Brawl::Hero& h) { h.under = 1.0; }},
                      {"out", [](Brawl::Hero& h) { h.alive = false; }}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Field f("last");
    Brawl::Hero& h = bring(*f, 0, clear_spot(*f));
    BrawlBot bot(*f, 0, 5, 0.7);
    h.move = Vec2(1.0, 0.0);
    bot._path.assign(3, Vec2(1.0, 1.0));
    r.set(h);
    const uint64_t before = bot.rng.state();
    bot.update(DT);
    EXPECT_EQ(h.move, Vec2());
    EXPECT_TRUE(bot._path.empty());
    EXPECT_EQ(bot.rng.state(), before);
    EXPECT_EQ(bot._post_t, 0.0);
  }
}

// Last mode: crates before knights in the opening unless a knight drew blood.
TEST(BrawlBotThink, OpeningRule) {
  struct Row {
    double time, knight_d;
    bool hurt;
    bool fights_knight;
  };
  const Row rows[] = {{10.0, 2.0, false, false}, {10.0, 2.0, true, true},
                      {20.0, 5.0, false, false}, {25.0, 3.0, false, true},
                      {31.0, 2.0, false, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE("t " + std::to_string(r.time) + " at " + std::to_string(r.knight_d));
    Field f("last");
    const Vec2 p = clear_spot(*f);
    bring(*f, 0, p, "sayyaf");
    Brawl::Hero& k = bring(*f, 1, p + Vec2(0.0, r.knight_d), "sayyaf");
    Brawl::Hero& crate = f.npc("crate", p + Vec2(9.0, 0.0));
    ASSERT_EQ(crate.npc, "crate");
    f->time = r.time;
    Brawl::Hero& h = *f->heroes[0];
    if (r.hurt) {
      h.last_by = 1;
      h.quiet = 2.0;
    }
    BrawlBot bot = steady(*f, 0);
    bot._post = p + Vec2(-20.0, 0.0);
    bot.update(DT);
    const Vec2 want = r.fights_knight ? k.unit->pos : crate.unit->pos;
    ASSERT_TRUE(BrawlBot::is_set(bot.goal));
    EXPECT_LT(bot.goal.distance_to(want), 1e-4);
  }
}

// Duo: a bot beside its downed partner stands still and holds fire so the lift
// runs; two seen enemies by the partner make it give up.
TEST(BrawlBotThink, DuoLift) {
  struct Row {
    int foes;
    bool lifts;
  };
  for (const Row r : {Row{0, true}, Row{1, true}, Row{2, false}}) {
    SCOPED_TRACE(r.foes);
    Field f("last", "", true);
    const Vec2 p = clear_spot(*f);
    Brawl::Hero& h = bring(*f, 0, p, "rami");
    Brawl::Hero& mate = bring(*f, 1, p + Vec2(1.5, 0.0));
    mate.down = true;
    for (int i = 0; i < r.foes; ++i) bring(*f, 2 + 2 * i, p + Vec2(1.5 + 5.0, 3.0 * i + 0.5));
    BrawlBot bot = steady(*f, 0);
    bot._fire_t = 0.0;
    bot._post = p + Vec2(-20.0, 0.0);
    bot.update(DT);
    if (r.lifts) {
      EXPECT_EQ(h.move, Vec2());
      EXPECT_FALSE(asked(*f, 0, false));
    } else {
      EXPECT_NE(h.move, Vec2());
    }
  }
}

// Duo: the even bot leads and pulls back past 10 m; the odd one returns to 4 m
// of it past 10 m or when its goal lies over 14 m from it.
TEST(BrawlBotThink, DuoTether) {
  struct Row {
    int idx;
    double apart;
    double post_from_mate;
    const char* expect;  // "lerp", "four", "post"
  };
  const Row rows[] = {{0, 12.0, 3.0, "lerp"}, {0, 8.0, 30.0, "post"}, {1, 12.0, 3.0, "four"},
                      {1, 8.0, 16.0, "four"},  {1, 8.0, 10.0, "post"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.idx) + " " + std::to_string(r.apart));
    Field f("last", "", true);
    const Vec2 p = clear_spot(*f);
    Brawl::Hero& h = bring(*f, r.idx, p);
    Brawl::Hero& mate = bring(*f, r.idx ^ 1, p + Vec2(r.apart, 0.0));
    BrawlBot bot = steady(*f, r.idx);
    bot._post = mate.unit->pos + Vec2(0.0, r.post_from_mate);
    bot.update(DT);
    const std::string e = r.expect;
    const Vec2 want = e == "lerp"   ? h.unit->pos.lerp(mate.unit->pos, 0.3)
                      : e == "four" ? mate.unit->pos + (h.unit->pos - mate.unit->pos).normalized() * 4.0
                                    : bot._post;
    EXPECT_LT(bot.goal.distance_to(want), 1e-3);
  }
}

// Gems: while the other team holds, the bot goes for the richest carrier it
// sees, then its last sighting for 6 s, then searches reeds in the enemy half.
TEST(BrawlBotThink, GemsChase) {
  Field f("gems");
  const Vec2 p(-6.0, 0.0);
  bring(*f, 0, p);
  Brawl::Hero& rich = bring(*f, 4, Vec2(8.0, 12.0));
  rich.gems = 6;
  f->hold_team = 1;
  f->time = 40.0;
  BrawlBot bot = steady(*f, 0);
  bot._post = p;
  bot.update(TICK);
  EXPECT_LT(bot.goal.distance_to(rich.unit->pos), 1e-4);
  // Hidden in reeds: its last sighting.
  const Vec2 seen = rich.unit->pos;
  rich.in_bush = true;
  rich.unit->pos = seen + Vec2(3.0, 0.0);
  bot.update(TICK);
  EXPECT_LT(bot.goal.distance_to(seen), 1e-4);
  // Six seconds on: a reed patch deep in the enemy half.
  f->time += 6.5;
  bot.update(TICK);
  EXPECT_GT(bot.goal.x, 0.0);
  int picked = 0;
  for (double t : bot._searched) picked += t == f->time ? 1 : 0;
  EXPECT_EQ(picked, 1);
}

// Thrust 4.5 m fights at range: backs off inside 2.25 m, strafes to 3.825 m,
// closes beyond; thrust 3.6 m closes in like a swing.
TEST(BrawlBotThink, ThrustSpacing) {
  struct Row {
    const char* kit;
    double d;
    const char* expect;  // "back", "across", "close"
  };
  const Row rows[] = {{"rammah", 2.0, "back"},
                      {"rammah", 3.0, "across"},
                      {"rammah", 4.2, "close"},
                      {"bahhar", 3.0, "close"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.kit) + " " + std::to_string(r.d));
    Field f("last");
    f->time = 40.0;
    const Vec2 p = clear_spot(*f);
    Brawl::Hero& h = bring(*f, 0, p, r.kit);
    Brawl::Hero& foe = bring(*f, 1, p + Vec2(r.d, 0.0));
    BrawlBot bot = steady(*f, 0);
    bot.update(DT);
    const std::string e = r.expect;
    if (e == "close") {
      EXPECT_LT(bot.goal.distance_to(foe.unit->pos), 1e-4);
    } else if (e == "across") {
      EXPECT_NEAR(h.move.x, 0.0, 1e-6);
      EXPECT_NEAR(std::abs(h.move.y), 1.0, 1e-6);
    } else {
      EXPECT_LT(h.move.x, -0.5);
    }
  }
}

// Last mode: a new knight as foe delays the next attack by 0.9 (1 - skill).
TEST(BrawlBotThink, ReactionToANewTarget) {
  for (double skill : {0.5, 1.0}) {
    SCOPED_TRACE(skill);
    Field f("last");
    f->time = 40.0;
    const Vec2 p = clear_spot(*f);
    bring(*f, 0, p, "rami");
    bring(*f, 1, p + Vec2(6.0, 0.0));
    BrawlBot bot = steady(*f, 0, skill);
    bot._fire_t = 0.0;
    bot.update(DT);
    if (skill < 1.0) {
      EXPECT_DOUBLE_EQ(bot._fire_t, 0.45);
      EXPECT_FALSE(asked(*f, 0, false));
    } else {
      EXPECT_TRUE(asked(*f, 0, false));
    }
    EXPECT_EQ(bot._marked, 1);
  }
}

// Last mode, 0.7 skill: the star mark's warning must be under 1.8 s to be
// heeded, so it dodges at once, away from the mark.
TEST(BrawlBotThink, StarDodge) {
  for (double t : {1.7, 1.0}) {
    Field f("last");
    f->time = 80.0;
    const Vec2 p = clear_spot(*f);
    Brawl::Hero& h = bring(*f, 0, p);
    f->stars.push_back(Brawl::Star{p + Vec2(2.0, 0.0), Brawl::STAR_R, t});
    BrawlBot bot = steady(*f, 0, 0.2);
    bot._post = p + Vec2(20.0, 0.0);
    bot.update(DT);
    if (t < 1.5 * 0.7)
      EXPECT_LT(h.move.x, -0.99);
    else
      EXPECT_GT(h.move.x, 0.0);
  }
}

// The wadi's winches stand outside every storm square, and the dam is first
// ready 10 s before the first shrink: a bot sent to a winch while the storm is
// still far off keeps to it, winds it and is credited with the flood; once the
// storm itself is on it, the storm wins.
TEST(BrawlBotThink, WadiWinchIsWoundBeforeTheShrink) {
  struct Row {
    double time;
    bool storm_on_it;
  };
  for (const Row& r : {Row{23.0, false}, Row{23.0, true}}) {
    SCOPED_TRACE(r.storm_on_it ? "storm on the bot" : "storm still off");
    Field f("last", "wadi");
    f->time = r.time;
    const Vec2 winch = f->sluices[0].pos;
    Brawl::Hero& h = bring(*f, 0, winch + Vec2(2.0, 7.0), "sayyaf");
    Brawl::Hero& foe = bring(*f, 1, bed_point(*f), "sayyaf");
    ASSERT_TRUE(f->dam_ready());
    // The look-ahead half of storm trouble holds at the winch.
    ASSERT_LT(f->storm_at(f->time).next, 9.0);
    ASSERT_FALSE(f->safe_next(winch, 1.5));
    ASSERT_TRUE(f->safe(winch, 2.0));
    BrawlBot bot = steady(*f, 0);
    bot._post = winch + Vec2(10.0, 30.0);
    if (r.storm_on_it) f->storm_half = std::max(std::abs(h.unit->pos.x - f->storm_c.x),
                                                 std::abs(h.unit->pos.y - f->storm_c.y)) - 1.0;
    bool warned = false;
    for (int step = 0; step < 6 * 30 && !warned; ++step) {
      foe.on_bed = true;
      foe.unit->pos = bed_point(*f);
      if (step % 2 == 0) bot.update(DT);
      if (r.storm_on_it) {
        // the storm test alone: the bot's first choice
        EXPECT_GT(bot.goal.distance_to(winch), 3.0);
        break;
      }
      f->step(TICK);
      for (const auto& e : f->events)
        if (e.is("flood_warn")) {
          EXPECT_EQ(e.num_i("by", -1), 0);
          warned = true;
        }
      f->events.clear();
    }
    if (!r.storm_on_it) {
      EXPECT_TRUE(warned);
      EXPECT_EQ(h.winched, 1);
    }
  }
}
