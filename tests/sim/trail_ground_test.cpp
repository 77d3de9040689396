// Trail ground hazards: layouts by chapter and stage, the hazards' timers,
// damage and pushes, the way out, and the ground snapshot.
#include <gtest/gtest.h>

#include <set>

#include "core/qmath.hpp"
#include "tests/sim/trail_fixture.hpp"

namespace qv {
namespace {

using trailbed::Bed;

// A run of that chapter standing in a fight, its ground laid for `stage`.
struct Ground {
  // Declared before g because members are built in declaration order: g binds to what make(b)
  // returns, so b and its run must already exist.
  Bed b;
  TrailGround& g;
  // Puts the run into a fight by hand, without a frame: choose(0, 0) takes the opening card and
  // begin_stage then lays the ground. No update has run when the constructor ends, so the hazard
  // timers still hold the values they were laid with. The stage is written to the run as well
  // because hurt() scales by the run's stage.
  Ground(int chapter, int stage, std::string kind = "", int64_t seed = 7)
      : b(Json{{"chapter", chapter}}, seed), g(make(b)) {
    b.run.stage = stage;
    b.run.state = "fight";
    b.sim.choose(0, 0);
    g.begin_stage(stage, kind);
  }
  // The run owns the new ground and g is only a reference into it, so g dangles if a test resets
  // or replaces run.ground.
  static TrailGround& make(Bed& b) {
    b.run.ground = std::make_unique<TrailGround>(b.run);
    return *b.run.ground;
  }
  // Counts in the run's own queue and leaves it as it is. These tests call g.update and not
  // Bed::frame, so nothing drains the queue and counts add up until a test clears it.
  int cues(std::string_view c) {
    int n = 0;
    for (const auto& q : b.run.cues) n += q["c"] == c;
    return n;
  }
};

// The base figure is multiplied by a softened boost and halved. Stage 1 of chapter 1 has a boost
// of 1.12, so 150 becomes 150 × 1.084 × 0.5 = 81.3. At stage 20 the boost is 3.79 × 1.12 = 4.2448,
// the factor 3.27136, and 100 becomes about 163.57.
TEST(TrailGroundLayout, HurtScalesWithTheStage) {
  Ground t(1, 1);
  EXPECT_NEAR(t.g.hurt(150.0), 81.3, 1e-9);
  t.b.run.stage = 20;
  EXPECT_NEAR(t.g.hurt(100.0), 100.0 * m::lerp(1.0, 3.79 * 1.12, 0.7) * 0.5, 1e-9);
}

TEST(TrailGroundLayout, QuicksandByStageInChapterOne) {
  struct Case {
    int stage;
    std::size_t sands;
  };
  for (Case c : {Case{1, 0}, Case{2, 2}, Case{5, 3}, Case{14, 4}, Case{15, 5}, Case{19, 5}}) {
    Ground t(1, c.stage);
    EXPECT_EQ(t.g.sands.size(), c.sands) << c.stage;
    // The zones exist twice, as rows of the ground and as entries of the map, and the two counts
    // must agree.
    EXPECT_EQ(t.b.sim.map.quicksand.size(), c.sands) << c.stage;
    for (const auto& s : t.g.sands) {
      EXPECT_GE(s.z.rx, 2.3);
      EXPECT_LE(s.z.rx, 3.3);
      EXPECT_GE(s.z.ry, 1.9);
      EXPECT_LE(s.z.ry, 2.7);
    }
  }
}

TEST(TrailGroundLayout, HazardsByChapter) {
  struct Case {
    int chapter, stage;
    const char* kind;
    std::size_t plates, pools;
    const char* falls;
    double ring, fierce;
  };
  // Two rows to compare: fierce is 1.7 on a treasure stage in chapter 1 as in chapter 3, and stage
  // 20 of chapter 3 begins with a ring of 0.0 because that ring comes only with fury().
  for (const Case& c : {Case{2, 1, "", 0, 0, "", 0.0, 1.0}, Case{2, 2, "", 3, 0, "", 0.0, 1.0},
                        Case{2, 3, "", 3, 0, "rock", 0.0, 1.0}, Case{2, 19, "", 7, 0, "rock", 0.0, 1.0},
                        Case{3, 1, "", 0, 2, "", 0.0, 1.0}, Case{3, 4, "", 0, 2, "fire", 0.0, 1.0},
                        Case{3, 13, "treasure", 0, 4, "fire", 0.0, 1.7}, Case{3, 16, "dark", 0, 4, "fire", 23.0, 1.0},
                        Case{3, 20, "", 0, 4, "fire", 0.0, 1.0}, Case{1, 13, "treasure", 0, 0, "rock", 0.0, 1.7}}) {
    Ground t(c.chapter, c.stage, c.kind);
    EXPECT_EQ(t.g.plates.size(), c.plates) << c.chapter << "/" << c.stage;
    EXPECT_EQ(t.g.pools.size(), c.pools) << c.chapter << "/" << c.stage;
    EXPECT_EQ(t.g.falls, c.falls) << c.chapter << "/" << c.stage;
    EXPECT_EQ(t.g.ring, c.ring) << c.chapter << "/" << c.stage;
    EXPECT_EQ(t.g.fierce, c.fierce) << c.chapter << "/" << c.stage;
    EXPECT_EQ(t.g.dark, std::string(c.kind) == "dark");
    for (const auto& p : t.g.pools) EXPECT_LE(p.t, 0.0);  // burning at once
    for (const auto& p : t.g.plates) {
      EXPECT_GE(p.t, 2.5);
      EXPECT_LE(p.t, 5.5);
    }
  }
}

TEST(TrailGroundLayout, ShapesAndProps) {
  for (int ch = 1; ch <= 3; ++ch) {
    for (int seed = 1; seed <= 6; ++seed) {
      // Stage 1: the open shape, at most three props.
      Ground t(ch, 1, "", seed);
      EXPECT_LE(t.g.props.size(), 3u);
      // Stage 20: the ring's six points on their ellipse.
      Ground r(ch, 20, "", seed);
      EXPECT_LE(r.g.props.size(), 6u);
      for (const auto& p : r.g.props) {
        const Vec2 c = p.circle.c;
        // The ellipse has half-axes 9 and 6.5 (squares 81 and 42.25), so a prop at (9, 0) gives
        // exactly 1. The coordinates are floats, hence the wide tolerance.
        EXPECT_NEAR(double(c.x) * c.x / 81.0 + double(c.y) * c.y / 42.25, 1.0, 1e-4);
      }
      for (const Ground* x : {&t, &r}) {
        for (const auto& p : x->g.props) {
          // No prop may stand on the squad's starting place: its edge keeps more than 0.5 away
          // from the squad's position.
          EXPECT_GT(p.circle.c.distance_to(x->b.run.me().pos), p.circle.r + 0.5);
          if (ch == 2) {
            EXPECT_EQ(p.circle.r, 0.8);
          }
          // An empty model name is what marks a palm; the other props carry a model and block as
          // rocks.
          if (p.model.empty()) {
            EXPECT_EQ(ch, 1);
            EXPECT_EQ(p.circle.kind, "palm");
            EXPECT_EQ(p.circle.r, 0.5);
          } else {
            EXPECT_EQ(p.circle.kind, "rock");
          }
        }
      }
    }
  }
}

TEST(TrailGroundLayout, PropsLiveInTheMapAndLeaveWithTheStage) {
  Ground t(1, 5);
  // What is left after taking off the props is the map's own circles. That number is fixed, so a
  // stage that forgot to remove the last stage's props would push the total above base plus the
  // new ones.
  const std::size_t base = t.b.sim.map.circles.size() - t.g.props.size();
  for (int stage = 6; stage < 12; ++stage) {
    t.g.begin_stage(stage, "");
    EXPECT_EQ(t.b.sim.map.circles.size(), base + t.g.props.size());
    EXPECT_EQ(t.b.sim.map.quicksand.size(), t.g.sands.size());
    for (const auto& p : t.g.props) EXPECT_TRUE(t.b.sim.map.blocked(p.circle.c, 0.1));
  }
}

TEST(TrailGroundLayout, IdsAreSharedAndNeverReused) {
  Ground t(2, 2);
  std::set<int> seen;
  for (int stage = 2; stage < 12; ++stage) {
    // The constructor has already laid stage 2, so the loop's first pass checks that layout and
    // does not lay it again.
    if (stage > 2) t.g.begin_stage(stage, "");
    for (const auto& p : t.g.props) EXPECT_TRUE(seen.insert(p.id).second);
    for (const auto& p : t.g.plates) EXPECT_TRUE(seen.insert(p.id).second);
  }
  Ground c(1, 9);
  std::set<int> ids;
  for (const auto& p : c.g.props) ids.insert(p.id);
  for (const auto& s : c.g.sands) ids.insert(s.id);
  EXPECT_EQ(ids.size(), c.g.props.size() + c.g.sands.size());
}

TEST(TrailGroundLayout, TheBossStageRingComesWithTheFury) {
  // Fury adds to the laid ground by chapter: a ring from 22 closing to 11 in chapter 3, more
  // quicksand in chapter 1 (eight zones in all), and three more plates with falling rocks in
  // chapter 2.
  Ground t(3, 20);
  EXPECT_EQ(t.g.ring, 0.0);
  t.g.fury();
  EXPECT_EQ(t.g.ring, 22.0);
  EXPECT_EQ(t.g.ring_to, 11.0);
  EXPECT_EQ(t.g.fierce, 1.6);
  Ground one(1, 20);
  one.g.fury();
  EXPECT_EQ(one.g.sands.size(), 3u + 5u);
  Ground two(2, 20);
  const std::size_t plates = two.g.plates.size();
  two.g.fury();
  EXPECT_EQ(two.g.plates.size(), plates + 3);
  EXPECT_EQ(two.g.falls, "rock");
}

// ---- running ------------------------------------------------------------------------------

TEST(TrailGroundUpdate, OnlyInAFight) {
  Ground t(2, 5);
  const double before = t.g.plates.front().t;
  t.b.run.state = "boon";
  t.g.update(1.0);
  EXPECT_EQ(t.g.plates.front().t, before);
  t.b.run.state = "fight";
  // A step of zero must do nothing even in a fight, so a paused battle cannot move the timers.
  t.g.update(0.0);
  EXPECT_EQ(t.g.plates.front().t, before);
  t.g.update(0.5);
  EXPECT_NEAR(t.g.plates.front().t, before - 0.5, 1e-12);
}

TEST(TrailGroundUpdate, SpikePlatesWarnThenStrike) {
  Ground t(2, 5);
  // One plate only, so that the last event and the single delayed blast checked below can come
  // from no other plate.
  t.g.plates.resize(1);
  t.g.plates[0].t = 1.0;
  t.b.sim.events.clear();
  // The timer goes from 1.0 to 0.8, which is inside the 0.9 s warning time, so the plate warns now
  // and strikes when the timer runs out.
  t.g.update(0.2);
  EXPECT_TRUE(t.g.plates[0].warned);
  ASSERT_FALSE(t.b.sim.events.empty());
  EXPECT_TRUE(t.b.sim.events.back().is("warn"));
  EXPECT_NEAR(t.b.sim.events.back().num("delay"), 0.9, 1e-12);
  t.b.sim.delayed.clear();
  t.g.update(0.85);
  EXPECT_FALSE(t.g.plates[0].warned);
  // The timer passes zero by 0.05 and restarts at the full PLATE_EVERY; the overshoot is not
  // carried over.
  EXPECT_EQ(t.g.plates[0].t, TrailGround::PLATE_EVERY);
  ASSERT_EQ(t.b.sim.delayed.size(), 1u);
  EXPECT_EQ(t.b.sim.delayed[0].fx, "spikes");
  EXPECT_NEAR(t.b.sim.delayed[0].radius, 1.5, 1e-12);
  EXPECT_NEAR(t.b.sim.delayed[0].dmg, t.g.hurt(120.0), 1e-9);
  EXPECT_EQ(t.cues("spikes"), 1);
}

TEST(TrailGroundUpdate, FallsDropAroundTheSquad) {
  struct Case {
    int chapter, stage;
    bool fierce;
    int balls;
  };
  // The number of balls grows with the stage (one at 3, two at 7, three at 14), and a raised
  // fierce adds one more.
  for (Case c : {Case{2, 3, false, 1}, Case{2, 7, false, 2}, Case{3, 14, false, 3}, Case{3, 14, true, 4}}) {
    Ground t(c.chapter, c.stage);
    t.g.plates.clear();
    t.g.pools.clear();
    if (c.fierce) t.g.fierce = 1.6;
    t.g.fall_t = 0.001;
    t.b.sim.delayed.clear();
    t.b.run.cues.clear();
    t.g.update(0.01);
    EXPECT_EQ(t.cues("drop"), c.balls) << c.stage;
    ASSERT_EQ(int(t.b.sim.delayed.size()), c.balls);
    // The first ball is aimed at the squad's own position, so standing still is never a way to
    // dodge. The others follow 0.25 s apart, at 1.35 s, 1.6 s and so on.
    EXPECT_EQ(t.b.sim.delayed[0].pos, t.b.run.me().pos);
    for (int i = 0; i < c.balls; ++i) {
      const auto& bl = t.b.sim.delayed[std::size_t(i)];
      EXPECT_NEAR(bl.timer, 1.1 + 0.25 * i, 1e-12);
      EXPECT_LE(m::abs(bl.pos.x), TrailGround::X);
      EXPECT_LE(m::abs(bl.pos.y), TrailGround::Y);
      EXPECT_EQ(bl.radius, c.chapter == 3 ? 2.0 : 1.9);
    }
    // At stage 3 this is 6.02 × 1.6 = 9.632 s, at stage 14 it is 4.26 × 1.6 = 6.816 s. The factor
    // 1.6 applies in the calm rows too, so it is not the fierce value set above. The floor of 2.6
    // would need a stage past 24.
    EXPECT_NEAR(t.g.fall_t, std::max(2.6, 6.5 - 0.16 * c.stage) * 1.6, 1e-9);
  }
}

TEST(TrailGroundUpdate, NoNewPoolPastSeven) {
  Ground t(3, 10);
  while (t.g.pools.size() < 7) t.g._add_pool(Vec2(14.0f, 10.0f), 1.0, 0.0);
  t.g.pool_t = 0.01;
  // Thirty seconds with the field full: the due timer is left at or below zero and not restarted,
  // so the next pool is only waiting for room.
  for (int i = 0; i < 600; ++i) t.g.update(0.05);
  EXPECT_EQ(t.g.pools.size(), 7u);
  EXPECT_LE(t.g.pool_t, 0.0);
  t.g.pools.pop_back();
  // With one slot free the waiting pool comes in this very update. It still has 1.25 s to go
  // before it burns, and the timer restarts at 7 × 1.6 = 11.2 s.
  t.g.update(0.05);
  EXPECT_EQ(t.g.pools.size(), 7u);
  EXPECT_NEAR(t.g.pools.back().t, 1.25, 1e-12);
  EXPECT_NEAR(t.g.pool_t, std::max(4.5, 9.0 - 0.2 * 10) * 1.6, 1e-9);
}

TEST(TrailGroundUpdate, BurningAndTheShield) {
  for (bool shield : {false, true}) {
    Ground t(3, 5);
    t.g.pools.clear();
    Sim::Squad& s = t.b.run.me();
    ASSERT_FALSE(s.units.empty());
    Sim::Unit& u = *s.units.front();
    // A start time of 0.0 means the pool already burns, and burn_t at zero makes the next tick of
    // damage due at once.
    t.g._add_pool(u.pos, 2.0, 0.0);
    s.guard = shield ? 2.0 : 0.0;
    const double hp = u.hp;
    t.g.burn_t = 0.0;
    t.g.update(0.01);
    if (shield) {
      EXPECT_EQ(u.hp, hp);
      EXPECT_EQ(t.cues("burn"), 0);
    } else {
      // The tick takes the larger of a flat figure scaled by stage and 3.5 % of maximum health, so
      // a fighter with a lot of health still feels it.
      EXPECT_NEAR(hp - u.hp, std::max(t.g.hurt(26.0), 0.035 * u.max_hp), 1e-6);
      EXPECT_EQ(t.cues("burn"), 1);
      // Every 0.4 s, not every frame.
      t.g.update(0.1);
      EXPECT_EQ(t.cues("burn"), 1);
    }
  }
  // Outside the ring.
  Ground r(3, 17);
  r.g.pools.clear();
  r.g.ring = 0.5;
  // The target equals the present size, so the ring does not shrink during the update, and the
  // fighter at distance 3 is clearly outside it.
  r.g.ring_to = 0.5;
  Sim::Unit& u = *r.b.run.me().units.front();
  u.pos = Vec2(3.0f, 0.0f);
  r.b.run.me().guard = 0.0;
  const double hp = u.hp;
  r.g.burn_t = 0.0;
  r.g.update(0.01);
  EXPECT_LT(u.hp, hp);
}

TEST(TrailGroundUpdate, TheRingShrinks) {
  Ground t(3, 17);
  EXPECT_EQ(t.g.ring, 23.0);
  t.g.pools.clear();
  t.g.update(1.0);
  // The ring closes by 0.3 a second. From 22.7 it needs about 41 s to reach 10.5, so the hundred
  // seconds below also prove that it stops there exactly.
  EXPECT_NEAR(t.g.ring, 22.7, 1e-9);
  for (int i = 0; i < 100; ++i) t.g.update(1.0);
  EXPECT_EQ(t.g.ring, 10.5);
}

TEST(TrailGroundUpdate, GustsWarnThenPush) {
  Ground t(1, 6);
  t.g.gust_t = 0.01;
  t.g.update(0.02);
  EXPECT_EQ(t.g.gust_warn, 1.1);
  EXPECT_NEAR(t.g.gust_dir.length(), 1.0, 1e-6);
  // The next gust is timed when the warning starts: 13 − 1.8 = 11.2 s at stage 6.
  EXPECT_EQ(t.g.gust_t, std::max(6.0, 13.0 - 0.3 * 6));
  t.g.update(1.2);
  EXPECT_EQ(t.g.gust_left, 2.6);
  // Props are removed and the map's obstacle data rebuilt, since a prop in the way would stop the
  // push and spoil the distance measured below.
  t.b.sim.map.circles.clear();
  t.b.sim.map._ob_build();
  const Vec2 at = t.b.run.me().pos = Vec2();
  t.g.update(0.1);
  const Vec2 moved = t.b.run.me().pos - at;
  // The direction is drawn at random, so the shift is measured along it: 3.1 a second for 0.1 s is
  // 0.31.
  EXPECT_NEAR(moved.dot(t.g.gust_dir), 3.1 * 0.1, 1e-4);
  // One feed line a run.
  t.g.gust_left = 0.0;
  t.g.gust_t = 0.01;
  t.g.update(0.02);
  int feeds = 0;
  for (const auto& c : t.b.run.cues) feeds += c["c"] == "feed";
  EXPECT_EQ(feeds, 1);
  // Before stage 4, no gusts.
  Ground early(1, 3);
  early.g.gust_t = 0.01;
  early.g.update(0.02);
  EXPECT_EQ(early.g.gust_warn, 0.0);
}

TEST(TrailGroundUpdate, AfterTheBossFallsPlatesAndPoolsGoOn) {
  Ground t(2, 20);
  t.g.fury();
  t.g.calm();
  EXPECT_TRUE(t.g.falls.empty());
  EXPECT_EQ(t.g.ring, 0.0);
  ASSERT_FALSE(t.g.plates.empty());
  t.g.plates[0].t = 0.01;
  t.b.sim.delayed.clear();
  // An overdue fall timer would drop something at once if calm() had left falls set. The plate is
  // due as well, and it must still strike.
  t.g.fall_t = 0.0;
  t.g.update(0.05);
  EXPECT_EQ(t.cues("drop"), 0);
  EXPECT_EQ(t.cues("spikes"), 1);
}

// ---- avoid --------------------------------------------------------------------------------

TEST(TrailGroundAvoid, TheWayOut) {
  Ground t(3, 5);
  t.g.pools.clear();
  t.g.plates.clear();
  t.g.ring = 0.0;
  EXPECT_EQ(t.g.avoid(Vec2(3.0f, 3.0f)), Vec2());
  t.g._add_pool(Vec2(2.0f, 2.0f), 1.5, 5.0);  // not burning yet still counts
  // At the exact centre there is no direction away from the pool, so a fixed one is returned
  // instead of a zero vector, which would mean "nothing to avoid".
  EXPECT_EQ(t.g.avoid(Vec2(2.0f, 2.0f)), Vec2(1.0f, 0.0f));
  EXPECT_NEAR(t.g.avoid(Vec2(2.0f, 3.5f)).y, 1.0, 1e-6);
  EXPECT_EQ(t.g.avoid(Vec2(2.0f, 4.5f)), Vec2());
  t.g._add_plate(Vec2(-5.0f, 0.0f), 3.0);
  EXPECT_EQ(t.g.avoid(Vec2(-5.5f, 0.0f)), Vec2());  // not warned
  t.g.plates.back().warned = true;
  EXPECT_NEAR(t.g.avoid(Vec2(-5.5f, 0.0f)).x, -1.0, 1e-6);
  t.g.ring = 10.0;
  // The way back is given before the edge is crossed: 1 inside a ring of 10 already counts, 2
  // inside does not.
  EXPECT_NEAR(t.g.avoid(Vec2(9.0f, 0.0f)).x, -1.0, 1e-6);
  EXPECT_EQ(t.g.avoid(Vec2(8.0f, 0.0f)), Vec2());
}

// ---- snapshot -----------------------------------------------------------------------------

TEST(TrailGroundSnapshot, LayoutAndRoundTrip) {
  Ground t(1, 9);
  // Chapter 1 is not laid with plates or pools here, so one of each is added by hand to have rows
  // of both kinds to check and carry over.
  t.g._add_plate(Vec2(3.0f, 3.0f), 1.0);
  t.g._add_pool(Vec2(-3.0f, 3.0f), 2.0, 1.0);
  const Json s = t.g.snapshot();
  std::vector<std::string> keys;
  for (auto it = s.begin(); it != s.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"ring", "dark", "gust", "warn", "dir", "falls", "fierce", "props", "sands",
                                            "plates", "pools"}));
  ASSERT_FALSE(s["props"].empty());
  EXPECT_EQ(s["props"][0].size(), 8u);
  EXPECT_EQ(s["sands"][0].size(), 4u);
  EXPECT_EQ(s["plates"][0].size(), 5u);
  EXPECT_EQ(s["pools"][0].size(), 5u);
  // Another stage and seed, so an equal dump can only come from adopt() replacing the whole
  // layout.
  Ground other(1, 1, "", 99);
  EXPECT_TRUE(other.g.adopt(s));
  EXPECT_EQ(other.g.snapshot().dump(), s.dump());
}

TEST(TrailGroundSnapshot, AdoptingTwiceLeavesOneBlockerPerProp) {
  Ground t(1, 9);
  const Json s = t.g.snapshot();
  Ground other(2, 4, "", 3);
  const std::size_t base = other.b.sim.map.circles.size() - other.g.props.size();
  other.g.adopt(s);
  other.g.adopt(s);
  EXPECT_EQ(other.b.sim.map.circles.size(), base + t.g.props.size());
  EXPECT_EQ(other.b.sim.map.quicksand.size(), t.g.sands.size());
  for (const auto& p : other.g.props) EXPECT_TRUE(other.b.sim.map.blocked(p.circle.c, 0.1));
}

TEST(TrailGroundSnapshot, AdoptDefaultsAndLimits) {
  Ground t(2, 5);
  t.g.fierce = 1.6;
  t.g.falls = "rock";
  // An empty object is accepted and is not "no change": what is missing falls back to its default,
  // and the props already laid are removed.
  EXPECT_TRUE(t.g.adopt(Json::object()));
  EXPECT_EQ(t.g.ring, 0.0);
  EXPECT_EQ(t.g.fierce, 1.0);
  EXPECT_EQ(t.g.falls, "");
  EXPECT_EQ(t.g.gust_dir, Vec2(1.0f, 0.0f));
  EXPECT_TRUE(t.g.props.empty());
  Json many = Json::array();
  // More rows than ROWS_MAX makes adopt() return false, yet the rows up to the limit are kept.
  // False therefore means "something was dropped", not "nothing was taken".
  for (int i = 1; i <= 100; ++i) many.push_back(Json::array({i, Json{{"_v", Json::array({1, 1})}}, 1.7, 2.0, false}));
  EXPECT_FALSE(t.g.adopt(Json{{"plates", many}}));
  EXPECT_EQ(t.g.plates.size(), TrailGround::ROWS_MAX);
  EXPECT_EQ(t.g.plates[0].every, TrailGround::PLATE_EVERY);
  // A palm row becomes a palm blocker; an unknown model is refused.
  EXPECT_FALSE(t.g.adopt(Json{{"props", Json::array({Json::array({4, Json::array({2, 2}), 1.3, "", 0, 1, 3, 90}),
                                                     Json::array({5, Json::array({5, 5}), 1.3, "../x", 0, 1, 0, 0})})}}));
  ASSERT_EQ(t.g.props.size(), 1u);
  EXPECT_EQ(t.g.props[0].circle.kind, "palm");
  EXPECT_EQ(t.g.props[0].circle.variant, 3);
  // New ids start past the adopted ones.
  t.g._add_pool(Vec2(), 1.0, 0.0);
  // The plates adopted earlier had ids up to ROWS_MAX, and the later props had only 4 and 5. The
  // id counter does not go back for the smaller ones.
  EXPECT_GT(t.g.pools.back().id, int(TrailGround::ROWS_MAX));
}

}  // namespace
}  // namespace qv
