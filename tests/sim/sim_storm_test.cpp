// Squad battle: the storm plan and its strikes, the clock's events (map
// events, bosses, gem mine), and the wadi's flood with its sluices.
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "core/qmath.hpp"
#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

// Each row gives the length of a battle and a moment t, then the size of the square now, its next
// size and the seconds until it starts to shrink. In 180 s it goes from 45 to 26.35 between 60 and
// 75 s, and on to 18 from 120 s. In 120 s there is a single shrink, from 45 straight to 18.
TEST(Sim2Storm, PlanOfLongAndShortBattles) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double match, t, now, next, wait;
  };
  const double mid = 42.5 * 0.62;  // 26.35
  // The next size differs from the current one only shortly before a shrink: with 11 s to wait it
  // is still 45, with 5 s it is already 26.35, and the 120 s rows put the change between 10 and 9
  // s. A wait of 0 means the square is moving. At 130 s it is 10 s into a shrink of 13.5 s, so 10
  // / 13.5 = 0.7407 of the way is done.
  for (Case c : {Case{180, 0, 45, 45, 60}, Case{180, 49, 45, 45, 11}, Case{180, 55, 45, mid, 5},
                 Case{180, 60, 45, mid, 0}, Case{180, 67.5, 45 + (mid - 45) * 0.5, mid, 0},
                 Case{180, 75, mid, mid, 0}, Case{180, 80, mid, mid, 40},
                 Case{180, 115, mid, 18, 5}, Case{180, 130, 18 + (mid - 18) * (1 - 0.7407407407),
                                                  18, 0},
                 Case{180, 140, 18, 18, inf}, Case{120, 50, 45, 45, 10}, Case{120, 51, 45, 18, 9},
                 Case{120, 67.5, 31.5, 18, 0}, Case{120, 76, 18, 18, inf}}) {
    Sim b(1, 0, opts(2, "oasis"));
    b.match_time = c.match;
    const auto p = b.storm_plan(c.t);
    EXPECT_NEAR(p[0], c.now, 1e-6) << c.match << " " << c.t;
    EXPECT_NEAR(p[1], c.next, 1e-6) << c.match << " " << c.t;
    // Infinity means no shrink is left. It needs an exact comparison, because infinity minus
    // infinity is NaN and lies within no tolerance.
    if (c.wait == inf)
      EXPECT_EQ(p[2], inf) << c.t;
    else
      EXPECT_NEAR(p[2], c.wait, 1e-6) << c.match << " " << c.t;
  }
}

// Time outside is counted per squad in storm_t, which grows by 0.5 with each strike and sets the
// damage of the next ones.
TEST(Sim2Storm, ExposureRampsAndFallsThreeTimesAsFast) {
  Sim b(2, 0, opts(2, "oasis"));
  clear(b);
  Sim::Unit& u = add(b, 0, "sayyaf");
  b.time = 80.0;  // the square holds at 26.35
  place(b, 0, b.map.clear(Vec2(-40.0, -40.0), 1.0));
  std::vector<double> dmg;
  // Strikes come fifteen steps apart, so eleven of them need at most 165 steps; 200 only stops a
  // loop that would never fill up.
  for (int i = 0; i < 200 && dmg.size() < 11; ++i) {
    b.step(Defs::TICK);
    for (const auto* e : all(b, "hit"))
      if (e->num_i("id") == u.id) {
        EXPECT_EQ(e->num_i("by"), Sim::TEAM_STORM);
        EXPECT_EQ(e->str("src"), "");
        dmg.push_back(e->num("dmg"));
      }
    // Emptied after each reading, so that no hit enters dmg twice.
    b.events.clear();
  }
  ASSERT_EQ(dmg.size(), 11u);
  EXPECT_NEAR(dmg[0], u.max_hp * 0.07 * 0.5, 1e-6);
  EXPECT_NEAR(dmg[10], 2.0 * dmg[0], 1e-6);  // after 5 s outside
  EXPECT_EQ(u.push, Vec2());
  Sim::Squad& s = sq(b, 0);
  EXPECT_NEAR(s.storm_t, 5.5, 1e-9);
  place(b, 0, b.map.clear(Vec2(10.0, 10.0), 1.0));
  // The count falls on the half-second beat too. 0.55 s holds one beat, which takes off 3 * 0.5,
  // so 5.5 becomes 4.0; a steady fall would have gone below that.
  run(b, 0.55);
  EXPECT_NEAR(s.storm_t, 4.0, 1e-9);
}

TEST(Sim2Storm, BodiesOutsideVanishForGood) {
  Sim b(3, 0, opts(2, "oasis"));
  b.time = 80.0;
  // The jump to 80 s passes the first boss, due at 55 s. Counting both as spawned keeps one from
  // arriving in the step under test, where no monster may appear.
  b._bosses_spawned = 2;
  // Creation wrote a monster event for each body, which would spoil the counts below.
  b.events.clear();
  int outside = 0;
  for (const auto& mo : b.monsters)
    if (!b.in_storm_square(mo->pos, b.storm_plan(80.0)[0])) ++outside;
  ASSERT_GT(outside, 5);
  // A camp whose respawn comes while it lies outside stays empty.
  int camp = -1;
  for (std::size_t c = 0; c < b.map.camps.size(); ++c)
    if (!b.in_storm_square(b.map.camps[c].pos, 26.35)) camp = int(c);
  ASSERT_GE(camp, 0);
  // 0.01 s is less than one step, so this respawn falls due in the very step that clears the
  // outside.
  b.respawns.push_back(Sim::Respawn{camp, "ghoul", 0.01});
  b.step(Defs::TICK);
  int silent = 0;
  for (const auto* e : all(b, "die")) {
    EXPECT_TRUE(e->flag("silent"));
    ++silent;
  }
  // One step removes exactly the bodies counted beforehand, without loot. The empty respawn list
  // then shows that neither they nor the waiting ghoul come back.
  EXPECT_EQ(silent, outside);
  EXPECT_EQ(count(b, "drop"), 0);
  EXPECT_EQ(count(b, "monster"), 0);
  EXPECT_TRUE(b.respawns.empty());
  for (const auto& mo : b.monsters) EXPECT_TRUE(b.in_storm_square(mo->pos));
}

// Nobody plays here: the cleared battle runs to its end and only the clock acts. Events start
// every 26 s from 15 s on, which gives 15, 41, 67, 93 and 119.
TEST(Sim2Storm, ClockEventsOfA180SecondBattle) {
  Sim b(4, 0, opts(2, "oasis"));
  clear(b);
  std::vector<double> starts, bosses;
  std::vector<std::string> kinds;
  double mine_open = -1, mine_boom = -1, thief_gone = -1, thief_start = -1, royal_shut = -1;
  double royal_start = -1;
  int64_t thief = -1;
  int mine_open_gems = -1, boom_gems = -1;
  while (!b.over) {
    b.step(Defs::TICK);
    for (const auto& e : b.events) {
      if (e.is("event")) {
        starts.push_back(b.time);
        kinds.emplace_back(e.str("kind"));
        if (e.str("kind") == "runner") thief_start = b.time;
        if (e.str("kind") == "royal_chest") {
          royal_start = b.time;
          EXPECT_GE(e.num_i("chest"), 0);
        } else {
          EXPECT_EQ(e.num_i("chest"), -1);
        }
      }
      // The id starts at -1 and is learned from b.event below, after the step that starts the
      // runner, so this can match only in a later step.
      if (e.is("die") && e.num_i("id") == thief && thief >= 0) {
        EXPECT_TRUE(e.flag("silent"));
        thief_gone = b.time;
      }
      if (e.is("chest_open")) {
        // Squad -1 says that no squad opened the chest: its time ran out.
        EXPECT_EQ(e.num_i("squad"), -1);
        royal_shut = b.time;
      }
      if (e.is("boss")) bosses.push_back(b.time);
      if (e.is("mine_open")) {
        mine_open = b.time;
        // Events are emptied after each step, so this counts the drops of this one step alone.
        mine_open_gems = count(b, "drop");
      }
      if (e.is("mine_boom")) {
        mine_boom = b.time;
        boom_gems = count(b, "drop");
      }
    }
    if (thief < 0 && b.event.kind == "runner") thief = b.event.id;
    b.events.clear();
  }
  ASSERT_EQ(starts.size(), 5u);
  const double want[] = {15, 41, 67, 93, 119};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_NEAR(starts[i], want[i], 0.05) << i;
  EXPECT_EQ(std::set<std::string>(kinds.begin(), kinds.begin() + 3).size(), 3u);
  EXPECT_NE(kinds[3], kinds[4]);
  ASSERT_EQ(bosses.size(), 2u);
  EXPECT_NEAR(bosses[0], 55.0, 0.05);
  EXPECT_NEAR(bosses[1], 100.0, 0.05);
  EXPECT_NEAR(mine_open, 120.0, 0.05);
  EXPECT_GE(mine_open_gems, 2);
  EXPECT_NEAR(mine_boom, 165.0, 0.05);
  EXPECT_GE(boom_gems, 40);
  ASSERT_GT(thief_start, 0.0);
  EXPECT_NEAR(thief_gone - thief_start, Defs::RUNNER_LIFE, 0.05);
  ASSERT_GT(royal_start, 0.0);
  EXPECT_NEAR(royal_shut - royal_start, 24.0, 0.05);
  for (const auto& c : b.chests)
    if (c.royal) {
      EXPECT_FALSE(c.ready);
    }
  EXPECT_EQ(sq(b, 0).stat_thieves, 0);
}

TEST(Sim2Storm, NoMapEventsInTutorialsOrTheFinalStretch) {
  Sim::Options o = opts(2, "oasis");
  o.tutorial = true;
  Sim b(5, 0, o);
  clear(b);
  run(b, 30.0);
  EXPECT_EQ(count(b, "event"), 0);
  Sim c(5, 0, opts(2, "oasis"));
  clear(c);
  // 121 s lies just past the last event of a 180 s battle, at 119 s. With the timer at 0 an event
  // is due at once, so only the rule for the final stretch can hold it back.
  c.time = 121.0;
  c._event_timer = 0.0;
  run(c, 5.0);
  EXPECT_EQ(count(c, "event"), 0);
}

// A cleared wadi that keeps its two sluices.
void keep_sluices(Sim& b) {
  // Clearing has to come first, since it empties the caches too; the sluices are then put back
  // from the map's own list.
  clear(b);
  for (const MapCache& mc : b.map.caches)
    if (mc.kind == "sluice") b.caches.push_back(Sim::Cache{mc.pos, mc.kind, mc.zone, 0.0, 0.0});
}

TEST(Sim2Storm, FloodComesByItselfAtFortyTwoSeconds) {
  Sim b(6, 0, opts(2, "wadi"));
  clear(b);
  double opened = -1, release = -1, left = -1;
  int left_drops = 0, lefts = 0;
  while (b.time < 87.0) {  // the next one opens at 88 (full at 76, then 18 s)
    b.step(Defs::TICK);
    if (const auto* f = last(b, "flood")) {
      opened = b.time;
      release = f->num("time");
      EXPECT_EQ(f->num_i("squad"), -1);
    }
    if (last(b, "flood_left")) {
      left = b.time;
      left_drops = count(b, "drop");
      ++lefts;
    }
    b.events.clear();
  }
  EXPECT_NEAR(opened, 36.0, 0.05);
  EXPECT_NEAR(release, 42.0, 0.05);
  EXPECT_EQ(b.flood_count, 1);
  // 6.5 s before the release the dam was not yet open, and the flood clock answers with a large
  // negative number instead of a countdown.
  EXPECT_LT(b.map.flood_clock(release - 6.5), -100.0);
  EXPECT_NEAR(b.map.flood_clock(release), 0.0, 1e-9);
  EXPECT_NEAR(left, release + b.map.flood_span(), 0.05);
  EXPECT_EQ(lefts, 1);  // one payout per release
  EXPECT_TRUE(left_drops == 29 || left_drops == 30) << left_drops;
}

TEST(Sim2Storm, SluiceOpensTheDamForItsTurner) {
  Sim b(7, 0, opts(2, "wadi"));
  keep_sluices(b);
  ASSERT_EQ(b.caches.size(), 2u);
  b.time = 25.0;
  ASSERT_TRUE(b.dam_ready());
  place(b, 1, b.caches[0].pos);
  int steps = 0;
  // Turning takes 3 s, about 90 steps; the limit of 200 ends the loop if the dam stays shut.
  while (b.flood_count == 0 && steps < 200) {
    b.step(Defs::TICK);
    ++steps;
  }
  EXPECT_NEAR(steps * Defs::TICK, 3.0, 0.05);
  const auto* f = last(b, "flood");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->num_i("squad"), 1);
  EXPECT_NEAR(f->num("time"), b.time + 6.0, 1e-9);
  EXPECT_FALSE(b.dam_ready());
  b.step(Defs::TICK);
  // The sluice stays locked until the dam is full again. Its cooldown is read one step after the
  // opening.
  EXPECT_NEAR(b.caches[0].cooldown, b.map.dam_full_at() - b.time, 1e-9);

  // Half the work, then away: the progress drains in the same time.
  Sim c(7, 0, opts(2, "wadi"));
  keep_sluices(c);
  c.time = 25.0;
  place(c, 0, c.caches[1].pos);
  run(c, 1.5);
  EXPECT_NEAR(c.caches[1].progress, 0.5, 0.02);
  place(c, 0, Vec2(0.0, 0.0));
  run(c, 1.0);
  // Half the work is 1.5 s, and it drains at the same pace: 1 s away leaves about 0.5 - 1/3 =
  // 0.17, and 1.55 s leaves exactly 0, not a negative rest.
  EXPECT_GT(c.caches[1].progress, 0.1);
  run(c, 0.55);
  EXPECT_DOUBLE_EQ(c.caches[1].progress, 0.0);
  EXPECT_EQ(c.flood_count, 0);
}

TEST(Sim2Storm, FloodCarriesMonstersButNotTheBoss) {
  Sim b(8, 0, opts(2, "wadi"));
  keep_sluices(b);
  const Vec2 bed = b.map.flow_point(40.0);
  // The loop goes on reading both bodies after steps that may have dropped them from the battle;
  // the shared pointers keep the references below valid.
  const Sim::UnitRef keep_boss = monster(b, "boss", bed).shared_from_this();
  const Sim::UnitRef keep_brute = monster(b, "brute", bed + Vec2(2.0, 0.0)).shared_from_this();
  Sim::Unit& boss = *keep_boss;
  Sim::Unit& brute = *keep_brute;  // held: the water may knock it out
  ASSERT_GE(b.map.flow_at(brute.pos).z, 0.0);
  b.open_dam(-1);
  const Vec2 boss_at = boss.pos;
  bool pushed = false;
  int brute_hits = 0, boss_hits = 0;
  // Twelve seconds: six until the water is released, then six of flood.
  for (int i = 0; i < 30 * 12; ++i) {
    b.step(Defs::TICK);
    if (brute.push != Vec2()) pushed = true;
    for (const auto* e : all(b, "hit")) {
      if (e->num_i("id") == brute.id) ++brute_hits;
      if (e->num_i("id") == boss.id) ++boss_hits;
    }
    b.events.clear();
  }
  EXPECT_TRUE(pushed);
  EXPECT_GT(brute_hits, 0);
  EXPECT_EQ(boss_hits, 0);
  EXPECT_EQ(boss.push, Vec2());
  EXPECT_DOUBLE_EQ(boss.hp, boss.max_hp);
  // The boss may shuffle a little by itself, so its place is compared loosely while its push and
  // health must be untouched.
  EXPECT_LT(boss.pos.distance_to(boss_at), 0.5);
}

}  // namespace
}  // namespace qv
