// The squad bot's choices in small staged scenes: creation, card choice,
// decision cadence and draws, the hunting grace, storm and flood escapes, the
// flood wait, steering without a path and captain powers.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim/bot.hpp"

namespace qv {
namespace {

// A battle with no monsters and no open offers; squads are placed by hand.
struct Scene {
  explicit Scene(std::string_view map = "oasis", int64_t seed = 11) : sim(seed, -1, opts(map)) {
    for (auto& m : sim.monsters) m->alive = false;
    sim.monsters.clear();
    sim._rebuild_grid();
    for (auto& s : sim.squads) {
      s->pending.reset();
      s->pos = Vec2(200.0, 200.0 + 10.0 * s->idx);  // off the field, out of sight
    }
  }
  static Sim::Options opts(std::string_view map) {
    Sim::Options o;
    o.map = std::string(map);
    return o;
  }
  Sim::Squad& squad(int i) { return *sim.squads[static_cast<size_t>(i)]; }
  // Fighters join squad i at p, which then counts as started.
  Sim::Squad& field(int i, Vec2 p, const std::vector<std::string>& ids) {
    Sim::Squad& s = squad(i);
    s.pos = sim.map.clear(p, 1.0);
    for (const auto& id : ids) sim._add_unit(s, id);
    sim._layout(s);
    s.started = true;
    s.power_cd = s.power_cd2 = 999.0;
    return s;
  }
  void offer(int i, std::vector<std::string> options) {
    Sim::Offer o;
    o.options = std::move(options);
    squad(i).pending = o;
  }
  Sim sim;
};

// Draws a fresh generator makes after the bot's three creation draws.
Rng after_creation(int64_t seed) {
  Rng r(static_cast<uint64_t>(seed));
  r.randi();
  r.randf();
  r.randf();
  return r;
}

TEST(BotBrain, CreationDrawsStyleBoldnessAndSightFromTheSeed) {
  Scene sc;
  std::set<std::string> styles;
  for (int64_t seed = 1; seed <= 40; ++seed) {
    BotBrain b(sc.sim, 0, seed);
    BotBrain again(sc.sim, 0, seed);
    EXPECT_EQ(b.style, again.style);
    EXPECT_EQ(b.boldness, again.boldness);
    EXPECT_EQ(b.rng.state(), again.rng.state());
    EXPECT_EQ(b.goal, "idle");
    EXPECT_FALSE(b.has_dest);
    EXPECT_EQ(b.ease, 0.0);
    styles.insert(b.style);
    const double base = b.style == "hunter" ? 1.55 : (b.style == "greedy" ? 1.25 : 0.95);
    const double sight = b.style == "hunter" ? 17.0 : (b.style == "greedy" ? 13.0 : 10.0);
    EXPECT_GE(b.boldness, base * 0.9 - 1e-9) << b.style;
    EXPECT_LE(b.boldness, base * 1.1 + 1e-9) << b.style;
    EXPECT_EQ(b.sight, sight);
    EXPECT_GE(b._think, 0.0);
    EXPECT_LT(b._think, 0.4);
    Rng r(static_cast<uint64_t>(seed));
    EXPECT_EQ(b.style, (std::vector<std::string>{"hunter", "hunter", "greedy", "farmer",
                                                 "farmer"}[r.randi() % 5]));
  }
  EXPECT_EQ(styles.size(), 3u);
}

TEST(BotBrain, WaitsWithoutOfferAndPickFirstOnlyBeforeTheStart) {
  Scene sc;
  Sim::Squad& s = sc.squad(0);
  BotBrain b(sc.sim, 0, 5);
  const uint64_t state = b.rng.state();
  for (int i = 0; i < 90; ++i) b.update(Defs::TICK);
  EXPECT_EQ(b.rng.state(), state);
  EXPECT_EQ(b.goal, "idle");
  EXPECT_TRUE(s.units.empty());
  EXPECT_EQ(s.move, Vec2());

  // A started squad with a chest's offer open: pick_first leaves it be.
  sc.field(0, Vec2(0.0, 20.0), {"sayyaf"});
  sc.offer(0, {"rami", "faris", "naffat"});
  b.pick_first();
  ASSERT_TRUE(s.pending.has_value());
  EXPECT_EQ(s.units.size(), 1u);
}

TEST(BotBrain, FirstPickPrefersAFighterOrTank) {
  // Without noise faris (rare tank) scores 26, sayyaf (common fighter) 18 and
  // naffat (epic, ranged) 16; noise adds at most 6.
  for (int64_t seed = 1; seed <= 30; ++seed) {
    Scene sc("oasis", seed);
    sc.offer(0, {"sayyaf", "naffat", "faris"});
    BotBrain b(sc.sim, 0, seed * 7);
    b.pick_first();
    const Sim::Squad& s = sc.squad(0);
    ASSERT_FALSE(s.pending.has_value());
    ASSERT_EQ(s.units.size(), 1u);
    EXPECT_EQ(s.units[0]->def_id, "faris") << "seed " << seed;
    EXPECT_TRUE(s.started);
  }
}

TEST(BotBrain, TwoLooseCopiesMakeTheThirdAlwaysWin) {
  for (int64_t seed = 1; seed <= 30; ++seed) {
    Scene sc;
    sc.field(0, Vec2(0.0, 20.0), {"sayyaf", "sayyaf"});
    sc.offer(0, {"naffat", "bahhar", "sayyaf"});
    BotBrain b(sc.sim, 0, seed);
    EXPECT_EQ(b.best_card(), 2) << "seed " << seed;
  }
}

TEST(BotBrain, CardChoiceWaitsAndEaseZeroDrawsOnlyTheCardNoise) {
  Scene sc;
  sc.field(0, Vec2(0.0, 20.0), {"sayyaf"});
  sc.offer(0, {"rami", "faris", "naffat"});
  BotBrain b(sc.sim, 0, 9);
  b._think = 100.0;  // no decision in this test
  Rng ref = after_creation(9);
  int ticks = 0;
  while (sc.squad(0).pending && ticks < 100) {
    b.update(Defs::TICK);
    ++ticks;
  }
  // Chosen in the first update after 0.6 s of looking.
  EXPECT_EQ(ticks, 19);
  for (int i = 0; i < 3; ++i) ref.randf();
  EXPECT_EQ(b.rng.state(), ref.state());
  EXPECT_EQ(sc.squad(0).units.size(), 2u);

  // With ease the look lasts 2 x ease longer.
  Scene eased;
  eased.field(0, Vec2(0.0, 20.0), {"sayyaf"});
  eased.offer(0, {"rami", "faris", "naffat"});
  BotBrain e(eased.sim, 0, 9);
  e.ease = 0.5;
  e._think = 100.0;
  ticks = 0;
  while (eased.squad(0).pending && ticks < 200) {
    e.update(Defs::TICK);
    ++ticks;
  }
  // 1.6 s of ticks, give or take the rounding of their sum.
  EXPECT_GE(ticks, 48);
  EXPECT_LE(ticks, 49);
}

TEST(BotBrain, DecisionCadenceAndPowerGateDraws) {
  struct Case {
    double ease;
    double lo, hi;
    int draws_per_decision;
  };
  for (const Case& c : {Case{0.0, 0.3, 0.45, 1}, Case{1.0, 0.9, 1.35, 2}, Case{0.5, 0.6, 0.9, 2}}) {
    Scene sc;
    sc.field(0, Vec2(0.0, 25.0), {"sayyaf", "rami"});
    BotBrain b(sc.sim, 0, 21);
    b.ease = c.ease;
    Rng ref = after_creation(21);
    int decisions = 0;
    double last = b._think;
    for (int i = 0; i < 300; ++i) {
      b.update(Defs::TICK);
      if (b._think > last) {
        ++decisions;
        EXPECT_GE(b._think, c.lo - 1e-9) << "ease " << c.ease;
        EXPECT_LE(b._think, c.hi + 1e-9) << "ease " << c.ease;
      }
      last = b._think;
    }
    EXPECT_GT(decisions, 0);
    // No offer, no power ready and nothing around: each decision draws its
    // delay, and with ease also the power gate.
    for (int i = 0; i < decisions * c.draws_per_decision; ++i) ref.randf();
    EXPECT_EQ(b.rng.state(), ref.state()) << "ease " << c.ease;
  }
}

TEST(BotBrain, NoHuntingBeforeTheGrace) {
  for (double t : {10.0, 30.0, 44.9, 45.0, 70.0}) {
    Scene sc;
    sc.field(0, Vec2(0.0, 20.0), {"haddad", "haddad", "faris", "rami"});
    sc.field(1, Vec2(6.0, 20.0), {"rami"});
    sc.sim.time = t;
    sc.sim._rebuild_grid();
    BotBrain b(sc.sim, 0, 3);
    b.boldness = 1.7;
    b.sight = 17.0;
    b.decide();
    if (t < BotBrain::HUNT_GRACE) {
      EXPECT_NE(b.goal, "hunt") << "time " << t;
    } else {
      EXPECT_EQ(b.goal, "hunt") << "time " << t;
      EXPECT_EQ(b.dest, sc.squad(1).pos);
      EXPECT_DOUBLE_EQ(b._hold, 0.8);
    }
  }
}

TEST(BotBrain, WeakerSquadFleesAStrongerOne) {
  Scene sc;
  sc.field(0, Vec2(0.0, 20.0), {"rami"});
  sc.field(1, Vec2(5.0, 20.0), {"haddad", "haddad", "faris"});
  sc.sim.time = 70.0;
  sc.sim._rebuild_grid();
  BotBrain b(sc.sim, 0, 3);
  b.decide();
  EXPECT_EQ(b.goal, "flee");
  EXPECT_TRUE(b.turbo);
  // Away from the other squad.
  EXPECT_LT(b.dest.x, sc.squad(0).pos.x);
}

TEST(BotBrain, HeadsInwardWithTurboNearTheAnnouncedStormEdge) {
  Scene sc;
  // At 52 s the storm still covers the map but announces 26.35 m.
  sc.sim.time = 52.0;
  const auto plan = sc.sim.storm_plan(sc.sim.time);
  ASSERT_LT(plan[1], sc.sim.map.half - 1.0);
  Sim::Squad& s = sc.field(0, Vec2(plan[1] - 2.5, 3.0), {"sayyaf", "rami"});
  ASSERT_TRUE(sc.sim.in_storm_square(s.pos, plan[1]));
  BotBrain b(sc.sim, 0, 4);
  b.decide();
  EXPECT_EQ(b.goal, "storm");
  EXPECT_TRUE(b.turbo);
  EXPECT_LE(std::max(std::abs(b.dest.x), std::abs(b.dest.y)), plan[1] - 9.5 + 1e-3);
  b.steer(Defs::TICK);
  EXPECT_LT(s.move.x, 0.0f);
  EXPECT_TRUE(s.turbo_held);

  // Well inside the square nothing pulls it.
  Scene calm;
  calm.sim.time = 52.0;
  calm.field(0, Vec2(5.0, 5.0), {"sayyaf", "rami"});
  BotBrain c(calm.sim, 0, 4);
  c.decide();
  EXPECT_NE(c.goal, "storm");
}

TEST(BotBrain, CaughtOutsideTheStormItGetsBackIn) {
  Scene sc;
  sc.sim.time = 80.0;  // the square has closed to its middle size
  sc.sim.storm_radius = sc.sim.storm_plan(sc.sim.time)[0];
  const double half = sc.sim.storm_radius;
  ASSERT_LT(half, sc.sim.map.half - 5.0);
  for (Vec2 start : {Vec2(half + 6.0, 2.0), Vec2(-4.0, -(half + 5.0)), Vec2(half + 4.0, half + 4.0)}) {
    Scene run;
    run.sim.time = 80.0;
    Sim::Squad& s = run.field(0, start, {"sayyaf", "rami", "faris"});
    ASSERT_FALSE(run.sim.in_storm_square(s.pos, half));
    BotBrain b(run.sim, 0, 6);
    int ticks = 0;
    while (!run.sim.in_storm_square(s.pos, half) && ticks < 6 * 30) {
      b.update(Defs::TICK);
      run.sim.step(Defs::TICK);
      run.sim.events.clear();
      ++ticks;
    }
    EXPECT_TRUE(run.sim.in_storm_square(s.pos, half)) << start.x << ", " << start.y;
    EXPECT_EQ(b.goal, "storm");
    EXPECT_TRUE(s.alive);
  }
}

TEST(BotBrain, HeadsStraightForItsGoalWithoutAPath) {
  Scene sc;
  Sim::Squad& s = sc.field(0, Vec2(0.0, 20.0), {"sayyaf"});
  MapData& map = sc.sim.map;
  const int n = map.astar.size();
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) map.astar.set_solid({x, y}, true);
  }
  const Vec2 goal = s.pos + Vec2(-12.0, 9.0);
  ASSERT_TRUE(map.path(s.pos, goal).empty());
  BotBrain b(sc.sim, 0, 4);
  b.dest = goal;
  b.has_dest = true;
  b.goal = "wander";
  b.stop_dist = 2.0;
  for (int i = 0; i < 3; ++i) {
    b.steer(Defs::TICK);
    const Vec2 want = (goal - s.pos).normalized();
    EXPECT_NEAR(s.move.x, want.x, 1e-5);
    EXPECT_NEAR(s.move.y, want.y, 1e-5);
  }
  // Within the stop distance it stands.
  b.dest = s.pos + Vec2(1.0, 0.0);
  b.steer(Defs::TICK);
  EXPECT_EQ(s.move, Vec2());
}

// A point on the wadi river's centre line, away from its bridges.
struct RiverSpot {
  Vec2 c;
  Vec2 across;  // unit vector across the river
  double w = 0.0;
};

RiverSpot river_spot(MapData& map) {
  for (size_t i = map.flow.size() / 3; i < map.flow.size(); ++i) {
    const FlowSeg& sg = map.flow[i];
    const Vec2 c = sg.a.lerp(sg.b, 0.5);
    const Vec2 along = (sg.b - sg.a).normalized();
    const Vec2 across(along.y, -along.x);
    const double w = sg.w;
    const Vec2 bank = c + across * (w + 0.6);
    if (sg.ring || map.flow_at(c).z < 0.0 || map.flow_at(bank).z >= 0.0) continue;
    if (map.flow_at(c + across * (w - 1.8)).z < 0.0 || map.blocked(bank, 0.8)) continue;
    bool near_bridge = false;
    for (const auto& br : map.bridges) {
      if (c.distance_to(br.a.lerp(br.b, 0.5)) < 20.0) near_bridge = true;
    }
    if (near_bridge) continue;
    return {c, across, w};
  }
  return {};
}

TEST(BotBrain, FloodSendsItOutOfTheBedButNotOffABridge) {
  Scene sc("wadi");
  MapData& map = sc.sim.map;
  ASSERT_FALSE(map.flow.empty());
  ASSERT_FALSE(map.bridges.empty());
  const RiverSpot spot = river_spot(map);
  ASSERT_GT(spot.w, 0.0);
  sc.sim.time = 30.0;  // before the storm moves
  map.flood_at = 30.0;  // the water is out and far from here
  Sim::Squad& s = sc.field(0, spot.c, {"sayyaf", "rami"});
  s.pos = spot.c;
  BotBrain b(sc.sim, 0, 8);
  b.decide();
  EXPECT_EQ(b.goal, "flood");
  EXPECT_TRUE(b.turbo);
  EXPECT_LT(map.flow_at(b.dest).z, 0.0);
  EXPECT_FALSE(map.blocked(b.dest, 1.0));

  // Standing on a bridge is not standing in the bed.
  const MapBridge& br = map.bridges.front();
  s.pos = br.a.lerp(br.b, 0.5);
  ASSERT_LT(map.flow_at(s.pos).z, 0.0);
  BotBrain on_bridge(sc.sim, 0, 8);
  on_bridge.decide();
  EXPECT_NE(on_bridge.goal, "flood");

  // Before the warning has run a second nothing happens.
  map.flood_at = 30.0 + MapData::FLOOD_WARN - 0.5;
  s.pos = spot.c;
  BotBrain early(sc.sim, 0, 8);
  early.decide();
  EXPECT_NE(early.goal, "flood");
}

TEST(BotBrain, WaitsOnTheBankWhileTheWaterIsComing) {
  Scene sc("wadi");
  MapData& map = sc.sim.map;
  const RiverSpot spot = river_spot(map);
  ASSERT_GT(spot.w, 0.0);
  Sim::Squad& s = sc.field(0, spot.c, {"sayyaf"});
  s.pos = spot.c + spot.across * (spot.w + 0.6);
  ASSERT_LT(map.flow_at(s.pos).z, 0.0);
  sc.sim.time = 30.0;
  struct Case {
    double flood_at;
    std::string goal;
    bool waits;
  };
  for (const Case& c : {Case{30.0, "wander", true}, Case{-1000.0, "wander", false},
                        Case{30.0, "storm", false}, Case{30.0, "flood", false}}) {
    map.flood_at = c.flood_at;
    BotBrain b(sc.sim, 0, 8);
    b.dest = spot.c + spot.across * (spot.w - 3.5);
    b.has_dest = true;
    b.goal = c.goal;
    b.stop_dist = 0.3;
    b.steer(Defs::TICK);
    EXPECT_EQ(s.move == Vec2(), c.waits) << c.goal << " flood at " << c.flood_at;
  }
}

TEST(BotBrain, CaptainPowersByKind) {
  struct Case {
    std::string fighter;
    double hp_share;
    bool enemy_near;
    bool fires;
  };
  const std::vector<Case> cases = {
      {"hakeem", 0.5, false, true},   // mend when hurt
      {"hakeem", 1.0, false, false},  // not at full health
      {"rami", 1.0, true, true},      // aimed volley at a squad in reach
      {"rami", 1.0, false, false},    // nothing to aim at
      {"rammah", 1.0, true, true},    // guard with a squad close
      {"tabbal", 1.0, false, false},  // rally needs someone close
      {"kashshaf", 1.0, true, false}, // sprint only while running
  };
  for (const Case& c : cases) {
    Scene sc;
    Sim::Squad& s = sc.field(0, Vec2(0.0, 22.0), {c.fighter});
    if (c.enemy_near) sc.field(1, s.pos + Vec2(3.0, 0.0), {"sayyaf"});
    sc.sim.time = 20.0;  // before the hunting grace: nobody chases
    sc.sim.step(Defs::TICK);  // elects the captains and files the grid
    sc.sim.events.clear();
    for (auto& u : s.units) u->hp = u->max_hp * c.hp_share;
    s.power_cd = 0.0;
    s.power_cd2 = 999.0;
    ASSERT_TRUE(sc.sim.power_ready(s, 0)) << c.fighter;
    BotBrain b(sc.sim, 0, 2);
    b.goal = "wander";
    b.consider_powers();
    EXPECT_EQ(s.stat_powers, c.fires ? 1 : 0) << c.fighter << " hp " << c.hp_share;
  }
}

}  // namespace
}  // namespace qv
