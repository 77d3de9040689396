// Marksman: hits by crossing a target's face, in list order, scored by the
// ring; the eleven candidates of a new target; aiming by touch and mouse; and
// bolts still flying after the round.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/marksman.hpp"

namespace qv {
namespace {

// Most tests here call the game's own steps directly on targets and bolts they place themselves,
// so a result depends on the geometry given and not on what the round happened to raise.
class Range : public mini_test::Stage {
 protected:
  std::shared_ptr<Marksman> game() {
    auto g = std::make_shared<Marksman>();
    g->id = "rami";
    return open(g);
  }
  // Shots and spawns are tested in the round itself, so the countdown is run off frame by frame
  // first. The game may raise targets meanwhile, which is why many tests clear the list
  // afterwards.
  void to_play(Marksman& g) {
    while (g.ready_t > 0) frame();
  }
  // A standing target of its own at (x, 1.35, z).
  static Marksman::Target& stand(Marksman& g, float x, float z, bool gold = false) {
    Marksman::Target t;
    t.gold = gold;
    t.r = gold ? 0.72f : Marksman::R;
    t.state = Marksman::STAND;
    t.base = {x, 1.35f, z};
    t.lo = -10;
    t.hi = 10;
    // The node gets the same radius and gold flag as the target, and starts at its base, so the
    // drawn face and the tested one agree before any frame runs.
    t.node = g._target_node(t.r, gold);
    t.node->position = t.base;
    g.add_child(t.node);
    g.targets.push_back(std::move(t));
    return g.targets.back();
  }
  // A bolt stepping straight down the range through (x, y) from z0 to z1.
  static Marksman::Bolt bolt(Marksman& g, float x, float y, float z0, float z1) {
    // The bolt is returned without joining g.bolts, so frames do not move it; a test that wants it
    // in flight pushes it itself. A hit is judged on the step from prev to pos, and z falls as the
    // bolt goes down the range.
    Marksman::Bolt b;
    b.prev = {x, y, z0};
    b.pos = {x, y, z1};
    b.vel = {0, 0, -46};
    b.node = g._bolt_node();
    g.add_child(b.node);
    return b;
  }
};

TEST_F(Range, ABoltScoresByTheRingItCrossesAndFliesOnBeyondTheFace) {
  struct Case {
    float off;  // of the face radius, sideways from the centre
    int64_t score;
    bool hit;
  };
  // Offsets are shares of the radius: 0.2 is still worth 50, 0.45 falls in the 30 ring, and
  // exactly 1.0 counts as a hit for 10, while 1.01 passes by.
  for (const Case& c : {Case{0.0f, 50, true}, Case{0.2f, 50, true}, Case{0.45f, 30, true}, Case{1.0f, 10, true},
                        Case{1.01f, 0, false}}) {
    SCOPED_TRACE(c.off);
    auto g = game();
    to_play(*g);
    g->targets.clear();
    stand(*g, 0, -20);
    // The step from -19.5 to -20.5 straddles the face at z = -20, so a miss can only come from the
    // sideways offset.
    Marksman::Bolt b = bolt(*g, c.off * Marksman::R, 1.35f, -19.5f, -20.5f);
    EXPECT_EQ(g->_check_hit(b), c.hit);
    EXPECT_EQ(g->score, c.score);
    EXPECT_EQ(g->count, c.hit ? 1 : 0);
    EXPECT_EQ(g->targets.back().state, c.hit ? Marksman::FALL : Marksman::STAND);
    g->free();
  }
}

TEST_F(Range, OneStepThroughTwoFacesHitsTheOneRaisedFirstAndFallingOnesAreMissed) {
  auto g = game();
  to_play(*g);
  g->targets.clear();
  stand(*g, 0, -21);  // raised first, farther
  stand(*g, 0, -19);
  // The step crosses z = -19 before z = -21, yet the farther target must fall, because list order
  // decides and not distance. One bolt fells one target.
  Marksman::Bolt b = bolt(*g, 0, 1.35f, -18.5f, -21.5f);
  ASSERT_TRUE(g->_check_hit(b));
  EXPECT_EQ(g->targets[0].state, Marksman::FALL);
  EXPECT_EQ(g->targets[1].state, Marksman::STAND);
  // The first now falls: the next bolt goes through it to the other.
  Marksman::Bolt c = bolt(*g, 0, 1.35f, -18.5f, -21.5f);
  // The two change places, so the falling target now stands in front at -19 and the bolt must pass
  // its plane to reach the standing one at -21.
  g->targets[1].node->position.z = -21;
  g->targets[1].base.z = -21;
  g->targets[0].node->position.z = -19;
  ASSERT_TRUE(g->_check_hit(c));
  EXPECT_EQ(g->targets[1].state, Marksman::FALL);
}

TEST_F(Range, ANewTargetDrawsSixteenNumbersAndTakesTheEleventhCandidateInACrowd) {
  auto g = game();
  to_play(*g);
  for (auto& t : g->targets) t.node->free();
  g->targets.clear();
  g->waiting.clear();
  // Targets everywhere: no candidate keeps clear.
  for (float x = -10; x <= 10; x += 2)
    for (float z : {-12.0f, -20.0f, -28.0f, -34.0f}) stand(*g, x, z);
  const size_t before = g->targets.size();
  // The copy has to be taken before the spawn; it then replays the same draws in the same order:
  // two, the distance, eleven candidates, two more, sixteen in all.
  Rng twin = g->rng;
  g->_spawn();
  twin.randf();
  twin.randf();
  const double d = twin.randf_range(Marksman::NEAR, Marksman::FAR);
  // The sideways span grows with distance: at d = 20 a candidate lies within 4.4 either way. All
  // eleven are drawn here because none is accepted early.
  double cand[11];
  for (double& c : cand) c = twin.randf_range(-0.22 * d, 0.22 * d);
  twin.randf();
  twin.randf();
  // Equal states show that the spawn used exactly as many draws as the twin; one more or less
  // would shift every later number of a seeded round.
  EXPECT_EQ(g->rng.state(), twin.state());
  ASSERT_EQ(g->targets.size(), before + 1);
  EXPECT_FLOAT_EQ(g->targets.back().base.x, float(cand[10]));
  EXPECT_FLOAT_EQ(g->targets.back().base.z, float(-d));
  // An empty range takes the first candidate.
  for (auto& t : g->targets) t.node->free();
  g->targets.clear();
  // The twin is copied afresh, and only the first candidate is drawn from it, since with no
  // neighbours that one is taken at once.
  twin = g->rng;
  g->_spawn();
  twin.randf();
  twin.randf();
  const double d2 = twin.randf_range(Marksman::NEAR, Marksman::FAR);
  EXPECT_FLOAT_EQ(g->targets.back().base.x, float(twin.randf_range(-0.22 * d2, 0.22 * d2)));
}

TEST_F(Range, ATouchAimsAboveTheFingerAMouseAtTheCursorAndASecondFingersReleaseShoots) {
  auto g = game();
  to_play(*g);
  using K = InputEvent::Kind;
  send(*g, K::MouseDown, {640, 400}, 1);
  // The aim sways with the clock, so the clock is pinned to make the offset known: 4 * sin(1),
  // about 3.37 pixels.
  g->_clock = 0;
  const Vec2 sway(0.0f, 4 * std::sin(1.0f));
  EXPECT_NEAR(g->_aim_point().y, 400 + sway.y, 1e-4);
  send(*g, K::MouseUp, {640, 400}, 1);
  EXPECT_EQ(g->bolts.size(), 1u);
  // Time for the reload after the mouse's shot, since a release during a reload makes no bolt.
  run(0.6);
  send(*g, K::TouchDown, {500, 420}, 1);
  send(*g, K::TouchDown, {520, 430}, 2);
  g->_clock = 0;
  // The expected height comes from 430, the second finger, so the latest touch has taken over the
  // aim from the one at 420.
  EXPECT_NEAR(g->_aim_point().y, 430 - Marksman::AIM_ABOVE + sway.y, 1e-4);
  const size_t flying = g->bolts.size();
  send(*g, K::TouchUp, {520, 430}, 2);
  EXPECT_EQ(g->bolts.size(), flying + 1) << "the second finger's release shoots";
  send(*g, K::TouchUp, {500, 420}, 1);
  EXPECT_EQ(g->bolts.size(), flying + 1) << "the first finger's release has nothing left to shoot";
  // A release while reloading is spent without a shot.
  g->reload_t = 0.3;
  send(*g, K::TouchDown, {500, 420}, 1);
  send(*g, K::TouchUp, {500, 420}, 1);
  EXPECT_EQ(g->bolts.size(), flying + 1);
  EXPECT_FALSE(g->aiming);
}

TEST_F(Range, BoltsFlyingWhenTheRoundEndsFellTargetsButScoreNothing) {
  auto g = game();
  to_play(*g);
  g->targets.clear();
  stand(*g, 0, -20);
  // Both ends of the step are at z = -10, so this bolt crosses nothing until the test moves it.
  g->bolts.push_back(bolt(*g, 0, 1.35f, -10.0f, -10.0f));
  g->finish();
  // Read after finish, so that anything the end of the round does to the totals is not mistaken
  // for the bolt's doing.
  const int64_t score = g->score, cnt = g->count;
  heard.clear();
  g->_check_hit(g->bolts.back());
  Marksman::Bolt& b = g->bolts.back();
  b.prev = {0, 1.35f, -19.5f};
  b.pos = {0, 1.35f, -20.5f};
  EXPECT_TRUE(g->_check_hit(b));
  EXPECT_EQ(g->targets.back().state, Marksman::FALL);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->count, cnt);
  EXPECT_EQ(count("play", "hit"), 1);
  EXPECT_EQ(count("play", "coin"), 0);
}

TEST_F(Range, TheWindPlateShowsADashOrTheRoundedWind) {
  auto g = game();
  to_play(*g);
  // No frame runs between setting the wind and drawing, so the plate shows this very value: 0.3
  // gives the dash, and -3.6 gives 4, rounded and without its sign.
  g->wind = 0.3;
  draw(*g);
  EXPECT_TRUE(drawn("—"));
  g->wind = -3.6;
  draw(*g);
  EXPECT_FALSE(drawn("—"));
  EXPECT_TRUE(drawn("4"));
}

TEST_F(Range, AnAutoplayedRoundHitsTargets) {
  auto g = game();
  g->autoplaying = true;
  to_play(*g);
  const uint64_t before = g->_spawned;
  while (!g->over) frame();
  EXPECT_GT(g->count, 10);
  EXPECT_GT(g->_spawned, int(before));
  std::printf("marksman autoplayed: score %lld, hits %lld\n", (long long)g->score, (long long)g->count);
}

TEST_F(Range, TheWindTurnsWithinThreeFirstAndGoldComesAfterTwelveSeconds) {
  auto g = game();
  to_play(*g);
  double first = 0, widest = 0;
  int golds = 0;
  size_t seen = 0;
  while (!g->over) {
    const double before = g->wind_to;
    frame();
    const double played = g->round_time - g->t_left;
    // Only the first change of the wind's goal is timed; the tolerance of 0.05 is three frames at
    // 60 a second.
    if (g->wind_to != before && first == 0) {
      first = g->wind_to;
      EXPECT_NEAR(played, 6.0, 0.05);
    }
    widest = std::max(widest, std::fabs(g->wind_to));
    // Hits free the lane: fell every standing target as if struck.
    for (auto& t : g->targets)
      if (t.state == Marksman::STAND) {
        t.state = Marksman::FALL;
        t.t = 0;
        g->waiting.push_back(0.5);
      }
    // Looks only at targets added since the last pass, and the age limit of 0.02 admits one
    // frame's age, about 0.017.
    for (; seen < g->targets.size(); ++seen)
      if (g->targets[seen].gold && g->targets[seen].t < 0.02) {
        ++golds;
        EXPECT_GT(played, 12.0);
      }
    // Matters when the list has become shorter: the index must come down with it, or later targets
    // would be skipped.
    seen = g->targets.size();
  }
  EXPECT_NE(first, 0.0);
  EXPECT_LE(std::fabs(first), 3.0);
  EXPECT_LE(widest, 5.5);
  EXPECT_LE(golds, 2);
  // Ties the golds counted here to the game's own allowance of two, so a gold the loop failed to
  // notice would show up.
  EXPECT_EQ(g->gold_left, 2 - golds);
}

}  // namespace
}  // namespace qv
