// The arena shot mode's words and the staged scenes' battle rules, on a
// headless battle: what the flags give the screen, where effects play, and
// that a knock-out still goes through the battle's own refusals.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dev/scenes.hpp"
#include "sim/brawl_bot.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

namespace sc = dev::scenes;
// The battle's step in seconds: 30 steps make one second of battle time.
constexpr double TICK = 1.0 / 30.0;

Brawl::Options opts(const std::string& mode, bool duo = false) {
  Brawl::Options o;
  o.mode = mode;
  o.duo = duo;
  o.twist = "none";
  return o;
}

// Every knight on the ground, unguarded, where it stands.
void grounded(Brawl& b) {
  // The airborne timers must be zero because a knock-out is refused while a hero is falling, and
  // the shield because it would guard the hero. Tests that need either state set it again after
  // this call.
  for (auto& k : b.knights) {
    k->falling = k->flying = k->under = 0.0;
    k->shield = 0.0;
  }
}

// Plays the command line with a map and a set. A value flag that is absent reads as an empty
// string, the same as one given with nothing after it; a switch is on when its name is in the set.
sc::Setup setup_of(const std::map<std::string, std::string>& values, const std::set<std::string>& switches) {
  return sc::setup(
      [&values](std::string_view f) {
        const auto it = values.find(std::string(f));
        return it == values.end() ? std::string() : it->second;
      },
      [&switches](std::string_view f) { return switches.count(std::string(f)) > 0; });
}

TEST(ArenaShotWords, SetupFlagsGiveTheScreenSaneValues) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> values;
    std::set<std::string> switches;
    std::string hero, mode, arena;
    bool demo;
    int level;
  };
  // The level column tells three cases apart: absent gives 0, "99" is cut to Defs::MAX_LEVEL, and
  // "abc" gives 1 rather than 0. The arena is empty in the row for "last" without a ground, where
  // "gems" falls back to "arena".
  const std::vector<Case> cases = {
      {"nothing given", {}, {}, "rami", "gems", "arena", true, 0},
      {"an unknown mode is gems", {{"--mode", "x"}}, {}, "rami", "gems", "arena", true, 0},
      {"last without a ground lets the rotation pick", {{"--mode", "last"}}, {}, "rami", "last", "", true, 0},
      {"a hero without an arena kit plays sayyaf", {{"--hero", "nobody"}}, {}, "sayyaf", "gems", "arena", true, 0},
      {"a hero with a kit plays itself", {{"--hero", "faris"}}, {}, "faris", "gems", "arena", true, 0},
      {"the pick screen has no hero", {{"--hero", "faris"}}, {"--pick"}, "", "gems", "arena", true, 0},
      {"a level above the top is the top", {{"--level", "99"}}, {}, "rami", "gems", "arena", true, Defs::MAX_LEVEL},
      {"a level that does not read is the lowest", {{"--level", "abc"}}, {}, "rami", "gems", "arena", true, 1},
      {"by hand the shown hero has no bot", {{"--mode", "duo"}, {"--ground", "wadi"}}, {"--hand"}, "rami", "duo",
       "wadi", false, 0},
  };
  for (const Case& c : cases) {
    const sc::Setup s = setup_of(c.values, c.switches);
    EXPECT_EQ(s.hero_id, c.hero) << c.what;
    EXPECT_EQ(s.mode, c.mode) << c.what;
    EXPECT_EQ(s.arena, c.arena) << c.what;
    EXPECT_EQ(s.demo, c.demo) << c.what;
    EXPECT_EQ(s.level, c.level) << c.what;
  }
  // --speed: a factor above 0, else the battle's own pace.
  for (const auto& [v, want] : std::vector<std::pair<std::string, double>>{
           {"4", 4.0}, {"0.5", 0.5}, {"0", 1.0}, {"-2", 1.0}, {"fast", 1.0}, {"", 1.0}})
    EXPECT_DOUBLE_EQ(setup_of({{"--speed", v}}, {}).speed, want) << v;
}

TEST(ArenaShotWords, NumbersPointsAndLists) {
  EXPECT_DOUBLE_EQ(sc::num("2.5"), 2.5);
  // The whole text must read as a finite number: "3x" is not taken as 3, and "1e999" overflows and
  // gives 0 like the rest.
  for (const char* bad : {"abc", "", "3x", "nan", "1e999"}) EXPECT_EQ(sc::num(bad), 0.0) << bad;
  Vec2 p{7.0f, 7.0f};
  EXPECT_TRUE(sc::point("-9.8,4.2", &p));
  EXPECT_NEAR(p.x, -9.8, 1e-5);
  EXPECT_NEAR(p.y, 4.2, 1e-5);
  for (const char* bad : {"1", "1,", ",2", "a,b", "1,2,3"}) {
    // Starts from a value no input here contains, so a failed read that wrote its first half, as
    // "1," might, would show.
    Vec2 q{7.0f, 7.0f};
    EXPECT_FALSE(sc::point(bad, &q)) << bad;
    EXPECT_EQ(q.x, 7.0f) << bad;
  }
  // An empty entry between commas stays, so later entries keep their positions, yet an empty text
  // gives no entries rather than one empty one.
  EXPECT_EQ(sc::list("shock,,bolt"), (std::vector<std::string>{"shock", "", "bolt"}));
  EXPECT_TRUE(sc::list("").empty());
}

TEST(ArenaShotWords, AnUnknownEffectKeepsItsSlot) {
  // --fx=shock,nothing,bolt: the third plays where the third slot is, 8 m from the first.
  const std::vector<std::string> names = sc::list("shock,nothing,bolt");
  ASSERT_EQ(names.size(), 3u);
  const glm::vec3 hero{4.0f, 0.0f, -2.0f};
  // With the hero at x 4, z -2, slot 0 lies at x -2, z -5. The slot follows the position in the
  // list, so the unknown name in the middle leaves a gap instead of pulling "bolt" closer.
  const glm::vec3 first = sc::fx_point(hero, 0), third = sc::fx_point(hero, 2);
  EXPECT_NEAR(glm::length(third - first), 8.0, 1e-5);
  EXPECT_NEAR(first.x, hero.x - 6.0f, 1e-5);
  EXPECT_NEAR(first.z, hero.z - 3.0f, 1e-5);
}

TEST(ArenaShotRules, AKnockOutClearsTheGuardsButTheBattleStillRefuses) {
  struct Case {
    const char* what;
    std::string mode;
    bool duo;
    bool airborne, over, end_falls;
    bool landed, alive_after, down_after;
  };
  // The flags after the mode are duo, airborne, over and end_falls; the last three are the
  // expected result. Going down counts as landed although the hero is still alive, so the paired
  // row has landed, alive and down all true.
  const std::vector<Case> cases = {
      {"a shielded rolling hero goes out", "last", false, false, false, false, true, false, false},
      {"a paired hero whose partner is up goes down", "last", true, false, false, false, true, true, true},
      {"an airborne hero is refused", "last", false, true, false, false, false, true, false},
      {"an airborne hero whose fall is ended goes out", "last", false, true, false, true, true, false, false},
      {"an ended battle refuses", "last", false, false, true, false, false, true, false},
  };
  for (const Case& c : cases) {
    Brawl b(11, -1, {}, opts(c.mode, c.duo));
    grounded(b);
    Brawl::Hero& h = *b.knights[2];
    // Set after grounded(), which would clear the shield again. Both guards are up in each row, so
    // a landed knock-out proves that they were removed first.
    h.shield = 5.0;
    h.rolling = Brawl::ROLL_TIME;
    if (c.airborne) h.falling = 3.0;
    if (c.over) b.over = true;
    const double hp = h.unit->hp;
    EXPECT_EQ(sc::knock_out(b, h, sc::KO, nullptr, c.end_falls), c.landed) << c.what;
    EXPECT_EQ(h.alive, c.alive_after) << c.what;
    EXPECT_EQ(h.down, c.down_after) << c.what;
    if (!c.down_after) {
      EXPECT_EQ(h.shield, 0.0) << c.what;
    }
    // Holds for refused knock-outs too: stand_used is set whether or not the blow lands.
    EXPECT_TRUE(h.stand_used) << c.what;
    // A refusal must leave the health as it was, even though the guards have already been taken
    // away.
    if (!c.landed) {
      EXPECT_EQ(h.unit->hp, hp) << c.what;
    }
  }
}

TEST(ArenaShotRules, NearestTiesGoToTheLowerIndexAndReturnsAreCancelled) {
  Brawl b(11, -1, {}, opts("last"));
  grounded(b);
  Brawl::Hero& me = *b.knights[5];
  me.unit->pos = {0.0f, 0.0f};
  // Parks the other knights about 85 m away, so the three placed next, all exactly 3 m from the
  // hero, are the nearest. Of indexes 9, 4 and 12 the answer is 4; with 4 refused, 9 and 12 still
  // tie and 9 wins.
  for (auto& k : b.knights)
    if (k.get() != &me) k->unit->pos = {60.0f, 60.0f};
  b.knights[9]->unit->pos = {3.0f, 0.0f};
  b.knights[4]->unit->pos = {0.0f, -3.0f};
  b.knights[12]->unit->pos = {-3.0f, 0.0f};
  auto any = [](const Brawl::Hero& k) { return k.alive; };
  ASSERT_NE(sc::nearest(b, me, any), nullptr);
  EXPECT_EQ(sc::nearest(b, me, any)->idx, 4);
  // The one nearest that the test refuses is passed over.
  EXPECT_EQ(sc::nearest(b, me, [](const Brawl::Hero& k) { return k.idx != 4; })->idx, 9);
  EXPECT_EQ(sc::nearest(b, me, [](const Brawl::Hero&) { return false; }), nullptr);

  // A knock-out by a living knight may start a vendetta; cancelling stops every return.
  sc::knock_out(b, *b.knights[9], sc::KO, &me, true);
  // Both timers are set by hand, so the check does not depend on whether the knock-out above
  // started them.
  b.knights[9]->vendetta = 10.0;
  b.knights[9]->back_t = 2.0;
  sc::cancel_returns(b);
  EXPECT_EQ(b.knights[9]->vendetta, 0.0);
  EXPECT_EQ(b.knights[9]->back_t, 0.0);
}

TEST(ArenaShotRules, RemovingABotTakesOnlyThatHerosBot) {
  Brawl b(11, -1, {}, opts("gems"));
  BrawlBots bots(b);
  // The first argument is the hero's index, which is what remove_bot matches on. Removing the same
  // index again returns false and leaves hero 2's bot in place.
  bots.add(1, 3, 0.7);
  bots.add(2, 4, 0.7);
  EXPECT_TRUE(sc::remove_bot(&bots, 1));
  EXPECT_FALSE(sc::remove_bot(&bots, 1));
  ASSERT_EQ(bots.bots().size(), 1u);
  EXPECT_EQ(bots.bots().front().idx, 2);
  EXPECT_FALSE(sc::remove_bot(nullptr, 2));
}

// The results' gems column shows pickups taken while the score adds the gems
// held: gems a scene hands out count as taken, so after the battle's end no
// row holds more gems than it took and no team's score outruns its column.
TEST(ArenaShotRules, GainedGemsCountAsTakenSoTheResultsAgreeWithTheScore) {
  Brawl b(11, -1, {}, opts("gems"));
  BrawlBots bots(b);
  bots.every_knight(11, 0.8);
  int64_t step = 0;
  // Forty seconds of battle, about 1200 steps. The bots think before the step that carries out
  // their choices, and step runs on into the second loop below, so they see one unbroken count.
  for (; step < int64_t(40.0 / TICK) && !b.over; ++step) {
    bots.think(step);
    b.step(TICK);
  }
  ASSERT_FALSE(b.over);
  int taken = 0;
  for (const auto& k : b.knights) taken += k->taken;
  ASSERT_GT(taken, 0);  // the bots have been gathering
  struct Case {
    const char* what;
    int idx, n, gems_up;
  };
  // --hold's two gains, --end's, and gains of nothing.
  const std::vector<Case> cases = {{"hold: hero 0", 0, 6, 6}, {"hold: hero 2", 2, 5, 5}, {"end: the shown hero", 1, 3, 3},
                                   {"nothing", 4, 0, 0},      {"less than nothing", 5, -2, 0}};
  for (const Case& c : cases) {
    Brawl::Hero& h = *b.hero(c.idx);
    // Measured as differences, since the bots' play may already have given these heroes gems. Held
    // and taken must rise by the same amount: 6 gained adds 6 to both, and -2 adds nothing to
    // either.
    const int gems = h.gems, taken = h.taken;
    sc::gain_gems(h, c.n);
    EXPECT_EQ(h.gems - gems, c.gems_up) << c.what;
    EXPECT_EQ(h.taken - taken, c.gems_up) << c.what;
  }
  // Jumps to a tenth of a second before the match time, about three steps. The loop still allows
  // 3000 steps, 100 seconds, in case the battle does not end exactly on time.
  b.time = b.match_time - 0.1;
  for (int i = 0; i < 3000 && !b.over; ++i, ++step) {
    bots.think(step);
    b.step(TICK);
  }
  ASSERT_TRUE(b.over);
  for (int team = 0; team < 2; ++team) {
    int column = 0;
    for (const auto& k : b.knights)
      if (k->team == team) {
        EXPECT_LE(k->gems, k->taken) << k->name;
        column += k->taken;
      }
    // The column may exceed the score, because gems can be taken and then lost, but it may not
    // fall below it.
    EXPECT_GE(column, b.team_gems(team)) << "team " << team;
  }
}

TEST(ArenaShotRules, TheDownedHeroStandsAtTheFirstFreeSideOfItsPartner) {
  const Vec2 partner{10.0f, 5.0f}, at{-2.0f, -2.0f};
  struct Case {
    const char* what;
    std::vector<Vec2> solid;  // centres of fake rocks of radius 1
    Vec2 want;
  };
  const std::vector<Case> cases = {
      {"all free: east", {}, partner + Vec2{3.5f, 0.0f}},
      {"east blocked: west", {partner + Vec2{3.5f, 0.0f}}, partner + Vec2{-3.5f, 0.0f}},
      {"east and west blocked: south", {partner + Vec2{3.5f, 0.0f}, partner + Vec2{-3.5f, 0.0f}},
       partner + Vec2{0.0f, 3.5f}},
      {"only north free",
       {partner + Vec2{3.5f, 0.0f}, partner + Vec2{-3.5f, 0.0f}, partner + Vec2{0.0f, 3.5f}},
       partner + Vec2{0.0f, -3.5f}},
      {"a rock that only grazes the clearance blocks", {partner + Vec2{5.0f, 0.0f}}, partner + Vec2{-3.5f, 0.0f}},
      {"none free: it stays",
       {partner + Vec2{3.5f, 0.0f}, partner + Vec2{-3.5f, 0.0f}, partner + Vec2{0.0f, 3.5f},
        partner + Vec2{0.0f, -3.5f}},
       at},
  };
  for (const Case& c : cases) {
    // True when a circle of radius r around p overlaps a rock. The rock 5 m east is 1.5 m from the
    // east spot at 3.5 m, so it blocks for a clearance above 0.5 m, though the spot itself lies
    // outside the rock.
    auto solid = [&c](Vec2 p, double r) {
      for (const Vec2 rock : c.solid)
        if ((p - rock).length() < 1.0 + r) return true;
      return false;
    };
    // The sides are tried in the order east, west, south, north, 3.5 m from the partner, with
    // south as +y. When all four are blocked, the hero's own place comes back.
    const Vec2 got = sc::down_spot(partner, at, solid);
    EXPECT_NEAR(got.x, c.want.x, 1e-5) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-5) << c.what;
  }
}

TEST(ArenaShotRules, TheFinalDuelEndsAtOnceWhenTheRivalFallsEarly) {
  Brawl b(11, -1, {}, opts("last"));
  grounded(b);
  Brawl::Hero& me = *b.knights[0];
  Brawl::Hero& last = *b.knights[1];
  me.unit->pos = {0.0f, 0.0f};
  last.unit->pos = b.open_near({3.0f, -0.4f});
  for (auto& k : b.knights)
    if (k.get() != &me && k.get() != &last) sc::knock_out(b, *k, sc::KO, nullptr, true);
  // One step with two knights standing must not end the battle; otherwise the ending checked below
  // would prove nothing about the rival's fall.
  b.step(TICK);
  ASSERT_FALSE(b.over);
  ASSERT_EQ(b.standing(), 2);
  // The rival falls before the duel: the next step ends the battle for the shown hero.
  sc::knock_out(b, last, sc::KO, nullptr, true);
  // Called with the rival already out, as a scene would on its next frame. It must leave the
  // battle able to finish, and the step after it names the winner.
  sc::final_frame(b, me, last);
  b.step(TICK);
  EXPECT_TRUE(b.over);
  EXPECT_EQ(b.winner, me.idx);
  // A frame of the duel on an ended battle changes nobody.
  const double hp = me.unit->hp;
  sc::final_frame(b, me, last);
  EXPECT_EQ(me.unit->hp, hp);
  EXPECT_TRUE(me.alive);
}

TEST(ArenaShotRules, TheDuelKeepsTheRivalWeakAndTheShownHeroClosesIn) {
  Brawl b(11, -1, {}, opts("last"));
  grounded(b);
  Brawl::Hero& me = *b.knights[0];
  Brawl::Hero& last = *b.knights[1];
  me.unit->pos = b.open_near({0.0f, 0.0f});
  last.unit->pos = b.open_near(me.unit->pos + Vec2{9.0f, 0.0f});
  // Full health first, so the drop to at most 8 percent is final_frame's doing.
  last.unit->hp = last.unit->max_hp;
  sc::final_frame(b, me, last);
  EXPECT_LE(last.unit->hp, last.unit->max_hp * 0.08 + 1e-9);
  EXPECT_EQ(b.standing(), 2);
  EXPECT_GT(me.move.x, 0.5f);  // walks straight at the rival, farther than 3.5 m
  EXPECT_FALSE(b.knights[6]->alive) << "the other knights fall on the duel's first frame";
  // Up to 20 seconds of battle. final_frame runs before each step, since it steers the shown hero
  // and keeps the rival weak.
  for (int i = 0; i < 600 && !b.over; ++i) {
    sc::final_frame(b, me, last);
    b.step(TICK);
  }
  EXPECT_TRUE(b.over) << "standing " << b.standing() << ", apart " << (last.unit->pos - me.unit->pos).length()
                      << ", rival alive " << last.alive << " hp " << last.unit->hp << " falling " << last.falling
                      << " shield " << last.shield << " me falling " << me.falling << " ammo " << me.ammo;
  EXPECT_EQ(b.winner, me.idx);
}

TEST(ArenaShotRules, TheSandShotKeepsItsSideWhenNobodyElseLives) {
  Brawl b(11, -1, {}, opts("gems"));
  grounded(b);
  // Splits the knights as seen from hero 0. The result does not follow later changes, so it is
  // taken again after the other team is put out.
  sc::Sides s = sc::sides(b, 0);
  EXPECT_FALSE(s.ours.empty());
  EXPECT_FALSE(s.theirs.empty());
  EXPECT_TRUE(sc::turn_view(true, s));
  EXPECT_FALSE(sc::turn_view(false, s));
  // Clears alive directly instead of using knock_out, so none of the battle's refusals can leave a
  // rival standing.
  for (auto& k : b.knights)
    if (k->team != 0) k->alive = false;
  s = sc::sides(b, 0);
  EXPECT_TRUE(s.theirs.empty());
  EXPECT_FALSE(sc::turn_view(true, s)) << "--sandshot=other with nobody alive keeps the shown side";
}

}  // namespace
}  // namespace qv
