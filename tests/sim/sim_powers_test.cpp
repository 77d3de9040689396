// Squad battle: captain election, power readiness, the power kinds, aim and
// reach, fused strength, and delayed blasts.
#include <gtest/gtest.h>

#include "core/qmath.hpp"
#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

TEST(Sim2Powers, MerchantStepsAsideAndCooldownsSwap) {
  Sim b(11, 0, opts(2));
  clear(b);
  Sim::Squad& s = sq(b, 0);
  // The answer counts slots from 1, and 0 means the fighter would get no power slot. `power_def`
  // and `power_ready` count from 0, so the two must not be mixed.
  EXPECT_EQ(b.power_slot_for(s, "tajir"), 1);
  add(b, 0, "tajir");
  b._elect_captains(s);
  ASSERT_TRUE(s.captain);
  EXPECT_EQ(s.captain->def_id, "tajir");
  EXPECT_FALSE(s.captain2);
  EXPECT_EQ(b.power_slot_for(s, "sayyaf"), 1);
  // A second fighter of the captain's kind brings no new power, so it gets no slot.
  EXPECT_EQ(b.power_slot_for(s, "tajir"), 0);
  s.power_cd = 1.0;
  s.power_cd2 = 3.0;
  add(b, 0, "sayyaf");
  b._elect_captains(s);
  EXPECT_EQ(s.captain->def_id, "sayyaf");
  ASSERT_TRUE(s.captain2);
  EXPECT_EQ(s.captain2->def_id, "tajir");
  // The merchant's remaining 1.0 s moves with him to the second slot, and the new captain takes
  // over the 3.0 s that stood there. Without the swap a change of captain would hand one power's
  // wait to the other.
  EXPECT_DOUBLE_EQ(s.power_cd, 3.0);
  EXPECT_DOUBLE_EQ(s.power_cd2, 1.0);
  EXPECT_EQ(b.power_slot_for(s, "rami"), 0);
  EXPECT_EQ(b.power_def(s, 1).kind, "discount");
}

TEST(Sim2Powers, SecondSlotIsReadyTwoSecondsLater) {
  Sim b(12, 0, opts(2));
  clear(b);
  add(b, 0, "sayyaf");
  add(b, 0, "rami");
  Sim::Squad& s = sq(b, 0);
  double first = -1.0, second = -1.0;
  // 300 ticks are ten seconds, enough for both slots. The tolerance of 0.04 s below is a little
  // more than one tick, since readiness is seen just at tick ends.
  for (int i = 0; i < 300 && second < 0.0; ++i) {
    b.step(Defs::TICK);
    if (first < 0.0 && b.power_ready(s, 0)) first = b.time;
    if (second < 0.0 && b.power_ready(s, 1)) second = b.time;
  }
  EXPECT_NEAR(first, 5.0, 0.04);
  EXPECT_NEAR(second, 7.0, 0.04);
}

TEST(Sim2Powers, DashStopsBeforeAWall) {
  struct Case {
    double wall_x;  // centre of a wall 1 m thick
    double want;    // where the squad lands
  };
  // The near face of the wall is 0.5 m before its centre. The results fit half-metre steps with
  // 0.7 m of clearance: for the face at 3.5, 2.5 + 0.7 fits and 3.0 + 0.7 does not. With the face
  // at 1.0, even the first step is refused.
  for (Case c : {Case{4.0, 2.5}, Case{1.5, 0.0}}) {
    Sim b(13, 0, opts(2));
    clear(b);
    const Vec2 at = b.map.clear(Vec2(0.0, 0.0), 4.0);
    // The lane is proved free before the wall goes in, so nothing else on the map can be what
    // stops the dash.
    for (int i = 0; i <= 13; ++i) ASSERT_FALSE(b.map.blocked(at + Vec2(0.5 * i, 0.0), 0.7));
    MapRect wall;
    wall.c = at + Vec2(c.wall_x, 0.0);
    wall.h = Vec2(0.5, 3.0);
    wall.kind = "solid";
    b.map.rects.push_back(wall);
    add(b, 0, "sayyaf");
    place(b, 0, at);
    Sim::Squad& s = sq(b, 0);
    s.power_cd = 0.0;
    b._elect_captains(s);
    b.use_power(0, Vec2(1.0, 0.0));
    EXPECT_NEAR(s.pos.x, at.x + c.want, 1e-4) << c.wall_x;
    const auto* e = last(b, "power");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->keys(), (std::vector<std::string>{"t", "kind", "squad", "from", "to", "width", "id"}));
    EXPECT_EQ(e->vec("to"), s.pos);
    // The cooldown is spent even in the second case, where the squad did not move at all.
    EXPECT_DOUBLE_EQ(s.power_cd, 8.0);
  }
}

TEST(Sim2Powers, UnaimedPowersUseFacingOrTheSquadCentre) {
  Sim b(14, 0, opts(2));
  clear(b);
  Sim::Unit& archer = add(b, 0, "rami");
  place(b, 0, Vec2(0.0, 0.0));
  Sim::Squad& s = sq(b, 0);
  b._elect_captains(s);
  archer.facing = m::PI / 2.0;  // facing +x
  s.power_cd = 0.0;
  // A zero vector means no aim. The volley then goes 9.5 m along the captain's facing, while the
  // quake further down stays on the squad centre.
  b.use_power(0, Vec2());
  const auto* v = last(b, "power");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->str("kind"), "volley");
  EXPECT_NEAR(v->vec("pos").x, 9.5, 1e-4);
  EXPECT_NEAR(v->vec("pos").y, 0.0, 1e-4);
  EXPECT_EQ(v->str("fx"), "arrows");
  ASSERT_EQ(b.delayed.size(), 1u);
  EXPECT_DOUBLE_EQ(b.delayed[0].timer, 0.6);

  Sim c(14, 0, opts(2));
  clear(c);
  add(c, 0, "haddad");
  place(c, 0, Vec2(0.0, 0.0));
  c._elect_captains(sq(c, 0));
  sq(c, 0).power_cd = 0.0;
  c.use_power(0, Vec2());
  const auto* q = last(c, "power");
  ASSERT_TRUE(q);
  EXPECT_EQ(q->str("fx"), "quake");
  EXPECT_EQ(q->vec("pos"), sq(c, 0).pos);
}

TEST(Sim2Powers, FusedCaptainsHitHarderAndLastLonger) {
  struct Case {
    const char* id;
    double want;  // field after one use
  };
  const double k = 1.6;
  // Being fused stretches each duration by 1.6: 2.2 s becomes 3.52, 4 s becomes 6.4 and 6 s
  // becomes 9.6. Team level 2 adds nothing to these times.
  for (Case c : {Case{"kashshaf", 2.2 * k}, Case{"rammah", 4.0 * k}, Case{"tabbal", 6.0 * k}}) {
    Sim::Options o = opts(2);
    o.team_levels = std::map<int, int>{{0, 2}};
    Sim b(15, 0, o);
    clear(b);
    add(b, 0, c.id, true);
    Sim::Squad& s = sq(b, 0);
    b._elect_captains(s);
    s.power_cd = 0.0;
    b.use_power(0, Vec2());
    const double got = std::string(c.id) == "kashshaf" ? s.sprint
                       : std::string(c.id) == "rammah" ? s.guard
                                                       : s.rage;
    EXPECT_NEAR(got, c.want, 1e-9) << c.id;
  }
  // Mend: the share times 1.6, no level factor.
  Sim::Options o = opts(2);
  o.team_levels = std::map<int, int>{{0, 2}};
  Sim b(16, 0, o);
  clear(b);
  Sim::Unit& healer = add(b, 0, "hakeem", true);
  Sim::Unit& mate = add(b, 0, "faris");
  // Both start at 1 hp so that a heal of 0.33 x 1.6 = 0.528 of the maximum is not cut off at full
  // health.
  healer.hp = 1.0;
  mate.hp = 1.0;
  Sim::Squad& s = sq(b, 0);
  b._elect_captains(s);
  s.power_cd = 0.0;
  b.use_power(0, Vec2());
  EXPECT_NEAR(healer.hp, 1.0 + healer.max_hp * 0.33 * k, 1e-6);
  EXPECT_NEAR(mate.hp, 1.0 + mate.max_hp * 0.33 * k, 1e-6);
  // Quake: 380 x 1.6 x the level factor.
  Sim q(17, 0, o);
  clear(q);
  add(q, 0, "haddad", true);
  place(q, 0, Vec2(0.0, 0.0));
  Sim::Unit& g = monster(q, "brute", Vec2(2.0, 0.0));
  q._elect_captains(sq(q, 0));
  sq(q, 0).power_cd = 0.0;
  q.use_power(0, Vec2());
  ASSERT_TRUE(last(q, "hit"));
  // The level factor at team level 2 is 1.04, so the hit is 380 x 1.6 x 1.04 = 632.32.
  EXPECT_NEAR(last(q, "hit")->num("dmg"), 380.0 * k * 1.04, 1e-6);
  EXPECT_GT(g.frozen, 0.0);
}

TEST(Sim2Powers, NetHoldsAndSlamSparesTheBoss) {
  // Net: damage, no push, full hold.
  Sim b(18, 0, opts(2));
  clear(b);
  add(b, 0, "bahhar");
  place(b, 0, Vec2(0.0, 0.0));
  Sim::Unit& g = monster(b, "ghoul", Vec2(4.0, 0.0));
  // The ghoul is already being pushed when the net falls, so the zero below shows that the net
  // cancels a running push.
  g.push = Vec2(3.0, 0.0);
  b._elect_captains(sq(b, 0));
  sq(b, 0).power_cd = 0.0;
  b.use_power(0, Vec2(0.5, 0.0));
  EXPECT_EQ(g.push, Vec2());
  EXPECT_DOUBLE_EQ(g.frozen, 2.0);
  EXPECT_DOUBLE_EQ(sq(b, 0).power_cd, 13.0);
  const auto* n = last(b, "power");
  ASSERT_TRUE(n);
  EXPECT_EQ(n->keys(), (std::vector<std::string>{"t", "kind", "squad", "pos", "radius", "from", "time", "id"}));

  // Shield slam: the boss is held half as long and not pushed; a brute is pushed.
  Sim c(19, 0, opts(2));
  clear(c);
  add(c, 0, "faris");
  place(c, 0, Vec2(0.0, 0.0));
  // The two stand on opposite sides of the aim line. The brute, at negative y, must be pushed
  // further that way, which the sign check at the end confirms.
  Sim::Unit& boss = monster(c, "boss", Vec2(3.4, 0.8));
  Sim::Unit& gh = monster(c, "brute", Vec2(3.4, -1.2));
  c._elect_captains(sq(c, 0));
  sq(c, 0).power_cd = 0.0;
  c.use_power(0, Vec2(1.0, 0.0));
  EXPECT_DOUBLE_EQ(boss.frozen, 0.8);
  EXPECT_EQ(boss.push, Vec2());
  EXPECT_DOUBLE_EQ(gh.frozen, 1.6);
  EXPECT_NEAR(gh.push.length(), 11.0, 1e-4);
  EXPECT_LT(gh.push.y, 0.0);
}

TEST(Sim2Powers, CooldownPerksShortenTheSlot) {
  Sim::Options o = opts(2);
  o.team_levels = std::map<int, int>{{0, 9}};
  Sim b(20, 0, o);
  clear(b);
  add(b, 0, "sayyaf");
  place(b, 0, b.map.clear(Vec2(0.0, 0.0), 8.0));
  b._elect_captains(sq(b, 0));
  sq(b, 0).power_cd = 0.0;
  b.use_power(0, Vec2(0.0, 1.0));
  // At team level 9 the dash costs one second less than the 8.0 s seen in the wall test.
  EXPECT_DOUBLE_EQ(sq(b, 0).power_cd, 7.0);
  EXPECT_EQ(sq(b, 0).stat_powers, 1);
  EXPECT_FALSE(b.power_ready(sq(b, 0)));
}

TEST(Sim2Powers, VolleyBlastLandsAfterItsDelay) {
  Sim b(21, 0, opts(2));
  clear(b);
  add(b, 0, "rami");
  place(b, 0, Vec2(0.0, 0.0));
  // Held: the volley knocks it out and the clean-up lets it go.
  const Sim::UnitRef keep = monster(b, "ghoul", Vec2(0.0, 5.0)).shared_from_this();
  Sim::Unit& g = *keep;
  b._elect_captains(sq(b, 0));
  sq(b, 0).power_cd = 0.0;
  b.use_power(0, Vec2(0.0, 0.5));
  // Drops the events of the cast itself, so the counts below cover just what happens while time
  // runs.
  b.events.clear();
  g.frozen = 10.0;  // keep it where the volley falls
  // The delay is 0.6 s: nothing may land by 0.5 s, and exactly one blast by 0.7 s.
  run(b, 0.5);
  EXPECT_EQ(count(b, "blast"), 0);
  run(b, 0.2);
  ASSERT_EQ(count(b, "blast"), 1);
  EXPECT_LT(g.hp, g.max_hp);
  EXPECT_TRUE(b.delayed.empty());
}

}  // namespace
}  // namespace qv
