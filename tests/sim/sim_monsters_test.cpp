// Squad battle: monster steps: leash and regeneration, charges, bombs, boss
// slams and summons, and crates that stand still.
#include <gtest/gtest.h>

#include <set>

#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

// One monster step with a fresh grid, then its blasts.
void tick(Sim& b, Sim::Unit& m) {
  // Tests move fighters by hand between steps, so the grid is rebuilt before the monster looks for
  // anyone.
  b._rebuild_grid();
  // A dead monster takes no step, but the blasts it has queued still run below.
  if (m.alive) b._update_monster(m, Defs::TICK);
  b._update_delayed(Defs::TICK);
  // This helper stands in for the battle's own step, so it has to advance the clock that the
  // charge test reads.
  b.time += Defs::TICK;
}

// A point from which 14 m toward +x are free of obstacles.
Vec2 open_row(Sim& b) {
  // Tries starting points 3 m apart and takes the first whose row is free. The 29 probes lie 0.5 m
  // apart, from 0 to 14 m, and ask for 1.5 m of clearance. If no row fits, the result is the
  // origin.
  for (int y = -30; y <= 30; y += 3) {
    for (int x = -30; x <= 10; x += 3) {
      bool free = true;
      for (int k = 0; k <= 28 && free; ++k)
        free = !b.map.blocked(Vec2(double(x) + 0.5 * k, double(y)), 1.5);
      if (free) return Vec2(x, y);
    }
  }
  return Vec2();
}

// The ghoul stands 10.5 m from home with a target close by, and the leash has to win over the
// chase.
TEST(Sim2Monsters, LeashedMonstersWalkHomeAndHeal) {
  Sim b(51, 0, opts(2));
  clear(b);
  const Vec2 home = open_row(b);
  Sim::Unit& f = add(b, 0, "sayyaf");
  place(b, 0, home + Vec2(12.0, 0.0));
  Sim::Unit& g = monster(b, "ghoul", home);
  g.pos = home + Vec2(10.5, 0.0);
  g.target = f.shared_from_this();
  // With 5 s until the next search, the target is lost through the leash and not through a new
  // choice.
  g.retarget = 5.0;
  tick(b, g);
  EXPECT_TRUE(g.returning);
  EXPECT_FALSE(g.target);
  // The way home goes at 1.3 times the speed of 4.2 m/s, about 0.182 m per tick.
  EXPECT_NEAR(g.pos.x, home.x + 10.5 - 4.2 * 1.3 * Defs::TICK, 1e-4);
  int n = 0;
  while (g.returning && n++ < 200) tick(b, g);
  EXPECT_LT(g.pos.distance_to(home), 1.5);
  for (int i = 0; i < 30; ++i) tick(b, g);
  ASSERT_LT(g.pos.distance_to(home), 0.6);
  g.hp = g.max_hp * 0.5;
  for (int i = 0; i < 30; ++i) tick(b, g);
  // 30 ticks are one second, which restores a fifth of full health: 0.5 becomes 0.7.
  EXPECT_NEAR(g.hp, g.max_hp * 0.7, g.max_hp * 0.01);
}

// Both fighters stand near the charge line, the second a little further on and to the side, so one
// run can reach both. State 1 is the wind-up, 2 the run and 0 the end.
TEST(Sim2Monsters, ChargerStrikesEachFighterOnce) {
  Sim b(52, 0, opts(3));
  clear(b);
  Sim::Unit& a = add(b, 0, "faris");
  Sim::Unit& c = add(b, 1, "faris");
  place(b, 0, Vec2(5.0, 0.0));
  place(b, 1, Vec2(6.2, 0.3));
  Sim::Unit& m = monster(b, "charger", Vec2(0.0, 0.0));
  m.hunts = true;
  tick(b, m);
  ASSERT_EQ(m.state, 1);
  const auto* w = last(b, "warn");
  ASSERT_TRUE(w);
  EXPECT_EQ(w->keys(), (std::vector<std::string>{"t", "kind", "pos", "to", "width", "delay"}));
  EXPECT_NEAR(w->vec("to").x, 10.0, 1e-3);
  double first = -1.0, ended = -1.0;
  std::set<int64_t> struck;
  int hits = 0;
  for (int i = 0; i < 90 && ended < 0.0; ++i) {
    // The log is emptied before each tick, so a hit is not counted again on the next pass.
    b.events.clear();
    tick(b, m);
    for (const auto* e : all(b, "hit")) {
      if (e->str("src") != "charger") continue;
      ++hits;
      struck.insert(e->num_i("id"));
      if (first < 0.0) first = b.time;
    }
    if (m.state == 0) ended = b.time;
  }
  // Two hits on two different ids mean that neither fighter was struck twice.
  EXPECT_EQ(hits, 2);
  EXPECT_EQ(struck, (std::set<int64_t>{a.id, c.id}));
  ASSERT_GT(first, 0.0);
  // The run may go on for 0.12 s after the first strike; two ticks allow for the step size.
  EXPECT_LE(ended - first, 0.12 + 2 * Defs::TICK);
  EXPECT_DOUBLE_EQ(m.cd, 2.6);
}

TEST(Sim2Monsters, ChargesRunAndStrikeOnTheirLastStep) {
  Sim b(58, 0, opts(2));
  clear(b);
  const Vec2 at = open_row(b);
  Sim::Unit& f = add(b, 0, "faris");
  // One tick of the run covers 16 / 30 = 0.533 m. The fighter stands 0.9 m beyond that point, so
  // the strike is measured from where the step ends.
  place(b, 0, at + Vec2(16.0 * Defs::TICK + 0.9, 0.0));
  f.pos = sq(b, 0).pos;
  Sim::Unit& m = monster(b, "charger", at);
  m.hunts = true;
  m.target = f.shared_from_this();
  m.retarget = 5.0;
  m.state = 2;
  m.roam = Vec2(1.0, 0.0);
  m.state_t = 0.5 * Defs::TICK;  // runs out in this step
  b.events.clear();
  tick(b, m);
  // Half a tick was left on the timer, yet the charger moves a full tick's distance before the run
  // ends.
  EXPECT_NEAR(m.pos.x, at.x + 16.0 * Defs::TICK, 1e-6);
  EXPECT_EQ(m.state, 0);
  EXPECT_DOUBLE_EQ(m.cd, 2.6);
  ASSERT_EQ(count(b, "hit"), 1);
  EXPECT_EQ(last(b, "hit")->num_i("id"), f.id);
}

TEST(Sim2Monsters, BombersBlowUpWithoutCredit) {
  for (bool knocked_out_first : {false, true}) {
    Sim b(53, 0, opts(2));
    clear(b);
    Sim::Unit& f = add(b, 0, "faris");
    place(b, 0, Vec2(1.2, 0.0));
    Sim::Unit& m = monster(b, "bomber", Vec2(0.0, 0.0));
    m.hunts = true;
    // Squad 0 is marked as the last to hit. A knock-out credits it with the monster; a bomber that
    // blows itself up credits nobody.
    m.last_hit_team = 0;
    tick(b, m);
    ASSERT_EQ(m.state, 1);
    ASSERT_EQ(b.delayed.size(), 1u);
    EXPECT_EQ(last(b, "warn")->str("kind"), "ring");
    // The blast was queued when the fuse began, so killing the bomber now does not call it off.
    if (knocked_out_first) b._kill(m);
    for (int i = 0; i < 30; ++i) tick(b, m);
    EXPECT_TRUE(b.delayed.empty());
    EXPECT_EQ(count(b, "blast"), 1);
    EXPECT_LT(f.hp, f.max_hp);
    EXPECT_FALSE(m.alive);
    EXPECT_EQ(sq(b, 0).stat_monsters, knocked_out_first ? 1 : 0);
    if (!knocked_out_first) {
      EXPECT_EQ(last(b, "die")->num_i("by"), Sim::NOBODY);
    }
  }
}

// Ten other monsters still allow a summon and eleven do not. The limit is checked before the
// summon, so ten others can become fourteen.
TEST(Sim2Monsters, SummonsWaitWhenTheFieldIsFull) {
  for (int others : {11, 10}) {
    Sim b(54, 0, opts(2));
    clear(b);
    add(b, 0, "faris");
    place(b, 0, Vec2(3.0, 0.0));
    Sim::Unit& boss = monster(b, "boss_horde", Vec2(0.0, 0.0));
    boss.hunts = true;
    for (int i = 0; i < others; ++i) monster(b, "ghoul", Vec2(-20.0, -20.0 + i));
    monster(b, "crate", Vec2(-25.0, 0.0));  // crates do not count
    const std::size_t before = b.monsters.size();
    b.events.clear();
    tick(b, boss);
    // The wait is set to 6 s in both cases, so a refused summon is not tried again on the next
    // tick.
    EXPECT_DOUBLE_EQ(boss.ability_t, 6.0);
    if (others == 11) {
      EXPECT_EQ(b.monsters.size(), before);
      EXPECT_EQ(count(b, "summon"), 0);
    } else {
      EXPECT_EQ(b.monsters.size(), before + 4);
      EXPECT_EQ(count(b, "summon"), 1);
      for (std::size_t i = before; i < b.monsters.size(); ++i) EXPECT_TRUE(b.monsters[i]->hunts);
    }
  }
}

TEST(Sim2Monsters, BossSlamsThenSummonsAndFuryHurries) {
  Sim b(55, 0, opts(2));
  clear(b);
  add(b, 0, "faris");
  place(b, 0, Vec2(6.0, 0.0));
  Sim::Unit& boss = monster(b, "boss_fire", Vec2(0.0, 0.0));
  boss.hunts = true;
  boss.fury = true;
  boss.cd = 100.0;  // no charge here
  b.events.clear();
  tick(b, boss);
  EXPECT_EQ(count(b, "warn"), 5 + 2);
  ASSERT_EQ(b.delayed.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    // The slams follow 0.22 s apart, from 1.0 s for the first to 2.32 s for the seventh. One tick
    // is already gone because the helper also runs the delayed blasts.
    EXPECT_NEAR(b.delayed[i].timer, 1.0 + 0.22 * double(i) - Defs::TICK, 1e-9);
    EXPECT_EQ(b.delayed[i].fx, "quake");
    EXPECT_DOUBLE_EQ(b.delayed[i].radius, 2.3);
  }
  // Fury cuts the wait to 0.6 of its length: 3.6 s becomes 2.16 s here, and 5 s becomes 3 s after
  // the summon.
  EXPECT_NEAR(boss.ability_t, 3.6 * 0.6, 1e-9);
  boss.ability_t = 0.0;
  b.events.clear();
  tick(b, boss);
  EXPECT_EQ(count(b, "summon"), 1);
  EXPECT_NEAR(boss.ability_t, 5.0 * 0.6, 1e-9);
}

// The crate gets a push, a target in reach and low health, which would make another monster move,
// strike or heal. In two seconds it does none of these.
TEST(Sim2Monsters, CratesStandStill) {
  Sim b(56, 0, opts(2));
  clear(b);
  Sim::Unit& f = add(b, 0, "faris");
  place(b, 0, Vec2(0.5, 0.0));
  Sim::Unit& crate = monster(b, "crate", Vec2(0.0, 0.0));
  crate.hp = 10.0;
  crate.push = Vec2(5.0, 0.0);
  crate.target = f.shared_from_this();
  const Vec2 at = crate.pos;
  for (int i = 0; i < 60; ++i) tick(b, crate);
  EXPECT_EQ(crate.pos, at);
  EXPECT_DOUBLE_EQ(crate.hp, 10.0);
  EXPECT_EQ(crate.attack_seq, 0);
  EXPECT_TRUE(b.projs.empty());
}

TEST(Sim2Monsters, GuardsTakeTheNearestFighterInAggro) {
  Sim b(57, 0, opts(3));
  clear(b);
  Sim::Unit& near = add(b, 0, "faris");
  add(b, 1, "faris");
  place(b, 0, Vec2(4.0, 0.0));
  place(b, 1, Vec2(0.0, 5.2));  // beyond the ghoul's 5 m
  Sim::Unit& g = monster(b, "ghoul", Vec2(0.0, 0.0));
  g.retarget = 0.0;
  tick(b, g);
  EXPECT_EQ(g.target.get(), &near);
  // Walks to reach and strikes once in range.
  for (int i = 0; i < 60; ++i) tick(b, g);
  EXPECT_GT(g.attack_seq, 0);
  // Reach is measured to the fighter's edge, so its radius comes off. The ghoul stops between 0.85
  // and 1.0 of its 1.3 m reach, from 1.105 to 1.3 m.
  const double gap = g.pos.distance_to(near.pos) - near.radius;
  EXPECT_LE(gap, 1.3 + 1e-6);
  EXPECT_GE(gap, 1.3 * 0.85 - 1e-6);
}

}  // namespace
}  // namespace qv
