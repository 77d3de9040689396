// Falcon hunt: strikes taken at arrival within reach, the flock bonus, the
// golden birds' time, the dive and the homing return, the seeded spawns and
// their draws, and strikes that land after the round.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/falcon_hunt.hpp"

namespace qv {
namespace {

using FH = FalconHunt;

// The fixture opens the game on the stage and gives tests a bare sky: to_play runs the countdown
// out, then clear drops the birds and sets spawn_t to 99. After that a test meets the birds it
// places with put, or those it forces by setting spawn_t to 0 and calling _spawn.
class Sky : public mini_test::Stage {
 protected:
  std::shared_ptr<FH> game() {
    auto g = std::make_shared<FH>();
    g->id = "saqqar";
    return open(g);
  }
  void to_play(FH& g) {
    while (g.ready_t > 0) frame();
    clear(g);
  }
  static void clear(FH& g) {
    // The nodes hang under the game and not under the list, so they are freed before their records
    // go.
    for (auto& b : g.birds) b.model.node->free();
    g.birds.clear();
    g.spawn_t = 99;
  }
  // A bird of its own, not bobbing now (phase 0), flying toward +x.
  static FH::Bird& put(FH& g, FH::Kind kind, float x, float y) {
    FH::Bird b;
    b.id = g._next_id++;
    b.kind = kind;
    b.pos = {x, y};
    // The shown height is base_y plus a swing that depends on the phase, so pos.y and base_y start
    // equal and a bird at phase 0 is shown at exactly y.
    b.base_y = y;
    b.vel = {1, 0};
    b.model = FH::bird_node(FH::KINDS[size_t(kind)]);
    g.add_child(b.model.node);
    g.birds.push_back(std::move(b));
    // The reference points into the game's own list, so a test finishes with it, or copies the id,
    // before it adds a bird or lets a strike remove one.
    return g.birds.back();
  }
  // Counts the draws between two generator states by stepping a copy with randi until the states
  // match; the generators passed in stay as they were. Equal states give 0, and no match within
  // 199 steps gives -1. Other kinds of draw are counted in steps of randi.
  static int draws_between(Rng before, const Rng& after) {
    for (int n = 0; n < 200; ++n) {
      if (before.state() == after.state()) return n;
      before.randi();
    }
    return -1;
  }
};

// The flock bonus belongs to the sum that the combo multiplies: three sandgrouse give 65 from a
// combo of 0, and 325 = 5 x 65 from a combo of 4.
TEST_F(Sky, OneStrikeScoresItsBirdsWithTheFlockBonusBeforeTheCombo) {
  struct Case {
    std::vector<FH::Kind> kinds;
    int combo_before;
    int64_t score;
    const char* text;
    bool big;
    double seconds;
  };
  const Case cases[] = {
      {{FH::HOUBARA}, 0, 10, "", false, 0},
      {{FH::SANDGROUSE, FH::SANDGROUSE}, 0, 40, "Double!", true, 0},
      {{FH::SANDGROUSE, FH::SANDGROUSE, FH::SANDGROUSE}, 0, 65, "Triple!", true, 0},
      {{FH::SANDGROUSE, FH::SANDGROUSE, FH::SANDGROUSE}, 4, 325, "Triple!", true, 0},
      {{FH::GOLDEN}, 0, 50, "", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    auto g = game();
    to_play(*g);
    // The birds stand at x = 2.0, 2.5 and 3.0 and the strike lands at 2.5, so a flock of three is
    // at most 0.5 m away while the houbara at 9 is 6.5 m off.
    for (size_t i = 0; i < c.kinds.size(); ++i) put(*g, c.kinds[i], 2.0f + 0.5f * float(i), 8.0f);
    put(*g, FH::HOUBARA, 9, 8);  // out of reach
    g->combo = c.combo_before;
    g->combo_t = 2;
    const double t = g->t_left;
    heard.clear();
    g->_strike_at({2.5f, 8.0f, FH::PLANE_Z});
    EXPECT_EQ(g->score, c.score);
    EXPECT_EQ(g->count, int64_t(c.kinds.size()));
    EXPECT_DOUBLE_EQ(g->t_left, t + c.seconds);
    ASSERT_EQ(g->birds.size(), 1u);
    EXPECT_TRUE(g->falcon.carry.node) << "the first is carried home";
    const auto& pops = g->hud->_pops;
    ASSERT_FALSE(pops.empty());
    // A golden bird's "+3 s" pop is added after the scoring pop, so the scoring pop is then the
    // last but one.
    const auto& scored = c.seconds > 0 ? pops[pops.size() - 2] : pops.back();
    EXPECT_EQ(scored.big, c.big);
    EXPECT_EQ(scored.text.find(c.text) != std::string::npos, true) << scored.text;
    if (c.seconds > 0) {
      EXPECT_EQ(pops.back().text, "+3 s");
    }
    // One coin sound belongs to the strike, however many birds it takes.
    EXPECT_EQ(count("play", "coin"), 1);
    EXPECT_EQ(count("play", "reward"), c.seconds > 0 ? 1 : 0);
    EXPECT_EQ(count("play", "card"), c.combo_before >= 2 ? 1 : 0);
    g->free();
  }
}

TEST_F(Sky, ABirdIsCaughtAtItsShownPlaceWithinReachInclusive) {
  auto g = game();
  to_play(*g);
  put(*g, FH::HOUBARA, 2.0f, 8.0f);   // exactly 2.0 m
  put(*g, FH::HOUBARA, -2.01f, 8.0f);  // just beyond
  FH::Bird& bob = put(*g, FH::GOLDEN, 0.0f, 5.0f);
  bob.phase = 0.5;  // its base 3 m below the strike, shown 2.4 sin(1.6) m higher: within reach
  // The strike takes birds out of the list and shifts the indices, so the survivor is recognised
  // by its id.
  const uint64_t beyond = g->birds[1].id;
  // Reach is measured to where a bird is shown. The golden bird's base is 3 m below the strike,
  // beyond the 2 m reach, but its swing lifts it by about 2.4 m, which leaves 0.6 m. The two
  // caught are that one and the houbara at exactly 2.0 m.
  g->_strike_at({0, 8.0f, FH::PLANE_Z});
  EXPECT_EQ(g->count, 2);
  ASSERT_EQ(g->birds.size(), 1u);
  EXPECT_EQ(g->birds[0].id, beyond);
  // Shown below its base now: a strike at the base misses it.
  FH::Bird& low = put(*g, FH::GOLDEN, 6.0f, 8.0f);
  low.phase = 1.5;  // sin(4.8) < -0.99: shown 2.38 m lower
  g->_strike_at({6.0f, 8.0f, FH::PLANE_Z});
  EXPECT_EQ(g->count, 2);
}

// After finish a strike still clears birds from the sky and the falcon still carries one, but
// score, count, clock, pops and sounds stay as they were. The golden bird and the sandgrouse are
// chosen so that in play they would have brought both time and points.
TEST_F(Sky, AnEmptyStrikeIsAMissAndAfterTheRoundStrikesTakeBirdsForNothing) {
  auto g = game();
  to_play(*g);
  g->combo = 2;
  g->_strike_at({0, 8, FH::PLANE_Z});
  EXPECT_EQ(g->combo, 0);
  EXPECT_EQ(g->hud->_pops.back().text, "Missed!");
  EXPECT_EQ(count("play", "tick"), 1);
  g->finish();
  const int64_t score = g->score;
  const double t = g->t_left;
  const size_t pops = g->hud->_pops.size();
  // Cleared after finish, so that sounds made by ending the round don't count against the silence
  // expected of the strikes.
  heard.clear();
  put(*g, FH::GOLDEN, 0, 8);
  put(*g, FH::SANDGROUSE, 0.5f, 8);
  g->_strike_at({0, 8, FH::PLANE_Z});
  EXPECT_TRUE(g->birds.empty());
  EXPECT_TRUE(g->falcon.carry.node);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->count, 0);
  EXPECT_EQ(g->t_left, t);
  EXPECT_EQ(g->hud->_pops.size(), pops);
  EXPECT_TRUE(heard.empty());
  g->_strike_at({0, 8, FH::PLANE_Z});
  EXPECT_EQ(g->hud->_pops.size(), pops) << "an empty strike after the round is no miss";
}

// The cases pin the limits of the aim: x is held to -19..19 and y to 1.5..15, each coordinate on
// its own, so a press outside the sky still sends the falcon to the nearest point within it.
TEST_F(Sky, APressAimsWithinTheSkyAndCountsOnlyWhileTheFalconIsOnTheArm) {
  struct Case {
    glm::vec3 world;  // where the touch's ray meets the sky plane
    glm::vec2 to;
  };
  auto g = game();
  to_play(*g);
  const Case cases[] = {
      {{2, 8, FH::PLANE_Z}, {2, 8}},
      {{0, -4, FH::PLANE_Z}, {0, 1.5f}},  // on the ground below the sky
      {{3, 18, FH::PLANE_Z}, {3, 15}},
      {{24, 6, FH::PLANE_Z}, {19, 6}},
      {{-30, 6, FH::PLANE_Z}, {-19, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world.x * 100 + c.world.y);
    // Puts the falcon straight back on the arm. Without it the second case would press while the
    // falcon is still away, and that press would be ignored.
    g->_land();
    heard.clear();
    const size_t rings = g->hud->_rings.size();
    // The world point goes to the screen and press casts it back onto the sky plane; the 0.02 m
    // tolerance below is for that round trip.
    g->press(g->to_screen(c.world));
    ASSERT_EQ(g->falcon.state, FH::OUT);
    EXPECT_NEAR(g->falcon.to.x, c.to.x, 0.02f);
    EXPECT_NEAR(g->falcon.to.y, c.to.y, 0.02f);
    EXPECT_EQ(g->falcon.to.z, FH::PLANE_Z);
    EXPECT_EQ(count("play", "whoosh"), 1);
    EXPECT_EQ(g->hud->_rings.size(), rings + 1);
    // The falcon on the arm and the flying one are two nodes, and a press swaps which of them is
    // shown.
    EXPECT_FALSE(g->arm_falcon->visible);
    EXPECT_TRUE(g->flyer.node->visible);
    // A second press while it is away does nothing.
    const glm::vec3 to = g->falcon.to;
    g->press({640, 200});
    EXPECT_EQ(g->falcon.to, to);
    EXPECT_EQ(count("play", "whoosh"), 1);
    EXPECT_EQ(g->hud->_rings.size(), rings + 1);
  }
}

TEST_F(Sky, TheDiveAndTheReturnTakeTheirTimesAndTheReturnHomesOntoTheMovingArm) {
  auto g = game();
  to_play(*g);
  const glm::vec3 arm = g->arm_point();
  g->press(g->to_screen({6, 10, FH::PLANE_Z}));
  const glm::vec3 to = g->falcon.to;
  // The dive takes its straight distance at 42 m/s but at least 0.18 s, so any target nearer than
  // 7.56 m takes the same time.
  EXPECT_DOUBLE_EQ(g->falcon.dur, std::max(0.18, double(glm::distance(arm, to)) / 42.0));
  EXPECT_NEAR(g->falcon.ctrl.y, (arm.y + to.y) / 2 + 2.2f, 1e-4f);
  put(*g, FH::HOUBARA, to.x + 0.5f, to.y);
  // A bird hanging on the dive's path is not taken on the way: only at arrival.
  const glm::vec3 mid = 0.25f * arm + 0.5f * g->falcon.ctrl + 0.25f * to;
  FH::Bird& on_path = put(*g, FH::HOUBARA, mid.x, mid.y);
  on_path.vel = {0, 0};
  const uint64_t path_id = on_path.id;
  while (g->falcon.state == FH::OUT) frame();
  EXPECT_EQ(g->count, 1);
  ASSERT_EQ(g->birds.size(), 1u);
  EXPECT_EQ(g->birds[0].id, path_id);
  const glm::vec3 home = g->arm_point();
  const glm::vec3 ctrl = (to + home) * 0.5f + glm::vec3(0, 2.5f, 0);
  // The return is timed by twice the distance to its control point, at 27 m/s and at least 0.25 s.
  // The time is fixed when the falcon turns back, while the end of the path follows the arm.
  EXPECT_NEAR(g->falcon.dur, std::max(0.25, 2.0 * double(glm::distance(to, ctrl)) / 27.0), 1e-4);
  // The falconer steps aside: the falcon comes down onto the arm where it is now.
  g->fighter.node->position.x += 1.5f;
  while (g->falcon.state == FH::BACK) {
    frame();
    if (g->falcon.carry.node) {
      EXPECT_NEAR(g->falcon.carry.node->position.y, g->flyer.node->position.y - 0.45f, 1e-4f);
    }
  }
  EXPECT_FALSE(g->falcon.carry.node);
  EXPECT_TRUE(g->arm_falcon->visible);
  EXPECT_FALSE(g->flyer.node->visible);
  EXPECT_NEAR(g->flyer.node->position.x, g->arm_point().x, 0.2f);
  // The falconer moved 1.5 m after the return began, so landing more than 1 m past the old arm
  // point shows that the path was bent to the new one.
  EXPECT_GT(g->flyer.node->position.x, home.x + 1.0f);
}

// The golden test costs a draw only when enough of the round has been played and a golden bird is
// left; the cases switch off one condition or the other. A houbara without the test takes 4 + 0 +
// 1 + 1 = 6 draws, a tested flock of three 4 + 1 + 1 + 3 = 9, and a golden bird 4 + 1 + 0 + 1 = 6.
TEST_F(Sky, EachSpawnDrawsFiveOrSixAndOneABirdInThePartsOrder) {
  struct Case {
    double played;
    int golden_left;
    bool golden_test;
  };
  for (const Case& c : {Case{5, 2, false}, Case{10.5, 2, true}, Case{20, 0, false}, Case{40, 1, true}}) {
    SCOPED_TRACE(c.played);
    auto g = game();
    to_play(*g);
    g->t_left = g->round_time - c.played;
    g->golden_left = c.golden_left;
    for (int k = 0; k < 12; ++k) {
      Rng twin = g->rng;
      // Read before the spawn, since a golden bird lowers golden_left and would make the test look
      // as if it had not been drawn.
      const bool tested = c.golden_test && g->golden_left > 0;
      const size_t before = g->birds.size();
      g->spawn_t = 0;
      g->_spawn(1.0 / 60);
      const int n = int(g->birds.size() - before);
      const bool golden = g->birds.back().kind == FH::GOLDEN;
      ASSERT_EQ(draws_between(twin, g->rng), 4 + int(tested) + int(!golden) + n);
      const bool late = g->t_left < 12;
      // The twin's first draw must give the new wait, so the interval is drawn before anything
      // about the bird. The wait is set afresh: the 1/60 s step past zero is not taken off it.
      const double interval = twin.randf_range(late ? 0.7 : 1.0, late ? 1.3 : 1.7);
      EXPECT_DOUBLE_EQ(g->spawn_t, interval);
      const FH::Bird& b = g->birds.back();
      EXPECT_EQ(n, b.kind == FH::SANDGROUSE ? 3 : 1);
      if (!c.golden_test) {
        EXPECT_NE(b.kind, FH::GOLDEN);
      }
      if (n == 3) {
        // The followers behind the leader, off the side it comes from.
        const FH::Bird& lead = g->birds[before];
        const float dir = lead.vel.x > 0 ? 1.0f : -1.0f;
        // The leader starts 21 m out on the side it flies from. The followers start 1.8 m further
        // out, at 22.8 m, one 0.6 m above the leader's base and the other 0.6 m below.
        EXPECT_FLOAT_EQ(lead.pos.x, -dir * 21.0f);
        EXPECT_FLOAT_EQ(g->birds[before + 1].pos.x, -dir * 22.8f);
        EXPECT_FLOAT_EQ(g->birds[before + 1].base_y, lead.base_y + 0.6f);
        EXPECT_FLOAT_EQ(g->birds[before + 2].base_y, lead.base_y - 0.6f);
      }
      if (late) {
        EXPECT_GE(std::fabs(b.vel.x), FH::KINDS[size_t(b.kind)].speed_lo * 1.2f - 1e-4f);
      }
    }
    // Says that golden_left does not fall below zero.
    EXPECT_LE(2 - g->golden_left, 2);
    g->free();
  }
}

TEST_F(Sky, AFlockCrossesTheSkyAndLeavesBeyondTheFarEdge) {
  auto g = game();
  to_play(*g);
  g->spawn_t = 0;
  while (g->birds.empty() || g->birds.back().kind != FH::SANDGROUSE) {
    // clear also sets spawn_t to 99, so it has to be zeroed again afterwards for _spawn to make
    // the next bird. The loop goes on until a flock comes.
    clear(*g);
    g->spawn_t = 0;
    g->_spawn(0);
  }
  // With the next spawn held off the list can run empty, which is what ends the loop below.
  g->spawn_t = 99;
  const float dir = g->birds[0].vel.x > 0 ? 1 : -1;
  int seen_inside = 0;
  while (!g->birds.empty()) {
    g->_after(1.0 / 30);
    for (const auto& b : g->birds) {
      seen_inside += std::fabs(b.pos.x) < 19;
      // Birds leave past 23 m on the far side; the extra half metre is room for the last 1/30 s
      // step.
      EXPECT_LE(dir * b.pos.x, 23.0f + 0.5f);
    }
  }
  // Counts bird-frames: three birds for 30 frames each, so on average a bird spends more than a
  // second inside the aimable width.
  EXPECT_GT(seen_inside, 3 * 30);
}

TEST_F(Sky, TheAutoplayLeavesTheLayoutAloneAndAFixedSeedLaysOutTheSameAfterAgain) {
  auto layout = [this](FH& g) {
    clear(g);
    // The draws depend on the clock and on golden_left as well as on the seed. The clock is set
    // here, and golden_left must come back to 2 through again, or the second layout could take
    // different draws.
    g.rng.seed(2027);
    g.t_left = g.round_time - 15;
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
      g.spawn_t = 0;
      g._spawn(0);
      seen.push_back(g.birds.back().pos.x);
      seen.push_back(g.birds.back().base_y);
      seen.push_back(g.birds.back().vel.x);
      seen.push_back(float(g.spawn_t));
    }
    return seen;
  };
  auto a = game();
  to_play(*a);
  const auto fresh = layout(*a);
  a->finish();
  a->again();
  EXPECT_TRUE(a->birds.empty());
  EXPECT_EQ(a->falcon.state, FH::ARM);
  EXPECT_DOUBLE_EQ(a->spawn_t, 0.6);
  EXPECT_EQ(a->golden_left, 2);
  to_play(*a);
  EXPECT_EQ(layout(*a), fresh);
  // The autoplay draws from its own generator.
  for (auto& b : a->birds) b.pos.x *= 0.3f;
  const uint64_t st = a->rng.state();
  a->_think = 0;
  // The birds were pulled in to 0.3 of their distance, from 21 m to 6.3 m, to give the autoplay
  // something to strike. The strike count is checked too, because an autoplay that did nothing
  // would also leave the generator untouched.
  for (int i = 0; i < 200 && a->_strikes == 0; ++i) {
    a->autoplay(1.0 / 60);
    a->_after(1.0 / 60);
  }
  EXPECT_EQ(a->rng.state(), st);
  EXPECT_GT(a->_strikes, 0);
}

TEST_F(Sky, WithoutAnArmBirdTheFalconFliesFromTheAirAndTheAutoplayRests) {
  auto g = game();
  to_play(*g);
  g->arm_falcon.reset();
  EXPECT_EQ(g->arm_point(), FH::NO_ARM);
  put(*g, FH::HOUBARA, 0, 8);
  // The autoplay is called without frames, so the houbara stays where it was put and is still
  // there for the press by hand.
  for (int i = 0; i < 120; ++i) g->autoplay(1.0 / 60);
  EXPECT_EQ(g->falcon.state, FH::ARM);
  g->press(g->to_screen({0, 8, FH::PLANE_Z}));
  EXPECT_EQ(g->falcon.from, FH::NO_ARM);
  while (g->falcon.state != FH::ARM) frame();
  EXPECT_EQ(g->count, 1);
}

TEST_F(Sky, TheArmBirdIsTheSkinsWhileTheFlyingFalconIsAlwaysThePlainOne) {
  // Set before the game opens, so that the bird on the arm is built with the skin.
  Profile::data["skins"]["saqqar"] = Json{{"on", "owl"}};
  auto g = game();
  to_play(*g);
  ASSERT_TRUE(g->arm_falcon);
  std::vector<std::string> names;
  for (MeshInstance* m : Art::meshes(*g->arm_falcon)) names.push_back(m->name);
  EXPECT_NE(std::find(names.begin(), names.end(), "skin_saqqar_owl_bird"), names.end());
  // The flyer: the plain falcon's body colour on its primitive body.
  ASSERT_GT(g->flyer.node->child_count(), 0u);
  auto* body = static_cast<MeshInstance*>(g->flyer.node->child(0));
  ASSERT_TRUE(body->material_override);
  EXPECT_NEAR(body->material_override->albedo.r, FH::FALCON.body.r, 1e-4f);
  EXPECT_NEAR(body->material_override->albedo.g, FH::FALCON.body.g, 1e-4f);
  g->press(g->to_screen({0, 8, FH::PLANE_Z}));
  EXPECT_FALSE(g->arm_falcon->visible);
  EXPECT_TRUE(g->flyer.node->visible);
}

TEST_F(Sky, AnAutoplayedRoundCatchesBirds) {
  auto g = game();
  g->autoplaying = true;
  while (g->ready_t > 0) frame();
  while (!g->over) frame();
  EXPECT_GT(g->count, 5);
  EXPECT_GT(g->score, 0);
  EXPECT_LE(g->_spawns, 60);
  std::printf("falcon hunt autoplayed: score %lld, birds %lld\n", (long long)g->score, (long long)g->count);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The sky the screen flies is the one the daily bound counts: spawn after
// spawn, the birds made are the deal's for the seed and the clock's flags.
TEST_F(Sky, TheSpawnedBirdsAreTheDealsOfTheSeedInOrder) {
  auto g = game();
  to_play(*g);
  clear(*g);
  g->rng.seed(uint64_t(MiniGames::try_seed(20'457, 1)));
  // A copy of the seeded generator, advanced by the deal alone. Comparing states after each spawn
  // catches an extra or a lost draw at once, even when the birds happen to agree.
  Rng deal = g->rng;
  int golden = 0;
  for (int k = 0; k < 40; ++k) {
    // Across the clock: the golden birds' part and the quick last seconds.
    g->t_left = g->round_time - 1.1 * k;
    const bool late = g->t_left < mini::saqqar::Rules::LATE;
    // Both flags are worked out before _spawn, which may use up a golden bird and so change the
    // answer.
    const bool may_gold = g->golden_left > 0 && g->t_left < g->round_time - mini::saqqar::Rules::GOLD_AFTER;
    const mini::saqqar::Deal::Spawn want = mini::saqqar::Deal::spawn(deal, late, may_gold);
    const size_t before = g->birds.size();
    g->spawn_t = 0;
    g->_spawn(1.0 / 60);
    ASSERT_EQ(g->birds.size() - before, size_t(want.birds)) << k;
    const FH::Bird& b = g->birds[before];
    EXPECT_EQ(int(b.kind), int(want.kind)) << k;
    // The deal gives the plain speed; the game itself adds the fifth for the last seconds.
    EXPECT_FLOAT_EQ(std::fabs(b.vel.x), float(want.speed) * (late ? 1.2f : 1.0f)) << k;
    EXPECT_EQ(b.vel.x > 0, want.dir > 0) << k;
    EXPECT_DOUBLE_EQ(g->spawn_t, want.wait) << k;
    EXPECT_EQ(g->rng.state(), deal.state()) << k;
    golden += want.kind == mini::saqqar::Rules::GOLDEN;
  }
  EXPECT_EQ(g->golden_left, mini::saqqar::Rules::GOLDS - golden);
}

}  // namespace
}  // namespace qv
