// Fire pots: bursts and lingering fires that burn within their radii, the
// growing bonus, runners' seconds, throws held to the field and spaced, the
// fence, the seeded packs and their draws, and pots landing after the round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/fire_pots.hpp"

namespace qv {
namespace {

using FP = FirePots;

// The fixture opens the game on the stage and gives tests an empty field. clear drops the foes and
// sets pack_t to 99, but leaves pots, fires and dying foes alone, so a test that needs those gone
// clears them itself.
class Field : public mini_test::Stage {
 protected:
  std::shared_ptr<FP> game() {
    auto g = std::make_shared<FP>();
    g->id = "naffat";
    return open(g);
  }
  void to_play(FP& g) {
    while (g.ready_t > 0) frame();
    clear(g);
  }
  static void clear(FP& g) {
    for (auto& f : g.foes) f.node->free();
    g.foes.clear();
    g.pack_t = 99;
  }
  // A foe of its own standing at (x, z): no speed, no sway.
  static FP::Foe& put(FP& g, FP::Kind kind, float x, float z) {
    FP::Foe f;
    f.id = g._next_id++;
    f.kind = kind;
    // A foe's pos is a ground point: pos.x is world x and pos.y is world z, negative away from the
    // fence.
    f.pos = {x, z};
    // A bare node with no model or clips, which is enough for tests of position and score; _foe
    // builds the full figure.
    f.node = std::make_shared<Node3D>("foe");
    g.add_child(f.node);
    g.foes.push_back(std::move(f));
    return g.foes.back();
  }
  // Steps a copy of the earlier generator with randi until its state matches the later one. The
  // result is the number of steps, 0 when nothing was drawn, or -1 when 399 steps find no match.
  static int draws_between(Rng before, const Rng& after) {
    for (int n = 0; n < 400; ++n) {
      if (before.state() == after.state()) return n;
      before.randi();
    }
    return -1;
  }
};

// The nth ghoul of one burst is worth 10 x n, so three give 10 + 20 + 30 = 60 and seven give 280.
TEST_F(Field, OnePotScoresItsGhoulsWithAGrowingBonus) {
  const int64_t want[] = {10, 30, 60, 100, 150, 210, 280};
  const char* const text[] = {"", "Double!", "Triple!", "A crowd of 4!", "A crowd of 5!", "A crowd of 6!",
                              "A crowd of 7!"};
  for (int n = 1; n <= 7; ++n) {
    SCOPED_TRACE(n);
    auto g = game();
    to_play(*g);
    // Spaced 0.3 m from x = -1.0, the seventh stands at 0.8, so the whole row is well within the
    // 2.3 m burst while the ghoul at 3.5 is not.
    for (int i = 0; i < n; ++i) put(*g, FP::GHOUL, -1.0f + 0.3f * float(i), -10.0f);
    put(*g, FP::GHOUL, 3.5f, -10);  // beyond the blast
    heard.clear();
    g->_break({0, -10});
    EXPECT_EQ(g->score, want[n - 1]);
    EXPECT_EQ(g->count, n);
    EXPECT_EQ(g->foes.size(), 1u);
    EXPECT_EQ(g->dying.size(), size_t(n));
    const auto& pop = g->hud->_pops.back();
    if (n == 1) {
      EXPECT_EQ(pop.text, "+10");
    } else {
      // A match at position 0 is a prefix test: the pop's text may go on after the crowd's name.
      EXPECT_EQ(pop.text.rfind(text[n - 1], 0), 0u) << pop.text;
    }
    EXPECT_EQ(pop.big, n >= 3);
    EXPECT_EQ(count("play", "blast"), 1);
    EXPECT_EQ(count("play", "coin"), n >= 3 ? 1 : 0);
    EXPECT_EQ(g->fires.size(), 1u);
    g->free();
  }
}

// Seconds are given per burst and not per runner, so two runners under one pot add 3 s. Two
// separate fires add 3 s each, even when both burn a runner in the same step.
TEST_F(Field, RunnersAddThreeSecondsOncePerBurstAndOncePerFireEach) {
  auto g = game();
  to_play(*g);
  put(*g, FP::RUNNER, 0, -10);
  put(*g, FP::RUNNER, 0.5f, -10);
  double t = g->t_left;
  heard.clear();
  g->_break({0, -10});
  EXPECT_DOUBLE_EQ(g->t_left, t + 3.0);
  // Two runners at 50 each, and the same 10 on top that a pair of ghouls gets.
  EXPECT_EQ(g->score, 50 + 50 + 10);
  EXPECT_EQ(count("play", "reward"), 1);
  EXPECT_EQ(g->hud->_pops.back().text, "+3 s");
  // Two runners walking into two fires: three seconds each, no pop, no sound.
  g->fires.clear();
  g->_fire({-5, -8});
  g->_fire({5, -8});
  put(*g, FP::RUNNER, -5, -8);
  put(*g, FP::RUNNER, 5, -8);
  t = g->t_left;
  heard.clear();
  const size_t pops = g->hud->_pops.size();
  // Just past the 0.12 s during which a new fire burns nobody, so both fires take their runner in
  // this one step.
  g->_burn(0.13);
  EXPECT_DOUBLE_EQ(g->t_left, t + 6.0);
  EXPECT_EQ(g->count, 4);
  // The stand-ins have no death clip: told once, and they burn all the same.
  int told = 0;
  for (const auto& l : lines) told += l.rfind("MODEL", 0) == 0 && l.find("Death_A") != std::string::npos;
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(g->hud->_pops.size(), pops + 2) << "two walked-in pops";
  EXPECT_NE(g->hud->_pops.back().text.find("Walked right in!"), std::string::npos);
}

TEST_F(Field, TheBurstAndTheFireBurnWithinTheirRadiiInclusive) {
  struct Case {
    float off;
    bool burst;
  };
  for (const Case& c : {Case{2.3f, true}, Case{2.31f, false}}) {
    auto g = game();
    to_play(*g);
    put(*g, FP::GHOUL, c.off, -10);
    g->_break({0, -10});
    EXPECT_EQ(g->count, c.burst ? 1 : 0) << c.off;
    g->free();
  }
  // A fire burns a foe at exactly 1.6 m, and only after its first 0.12 s.
  auto g = game();
  to_play(*g);
  g->_fire({0, -10});
  put(*g, FP::GHOUL, 1.6f, -10);
  put(*g, FP::GHOUL, 0, -8.39f);
  g->_burn(0.1);
  EXPECT_EQ(g->foes.size(), 2u);
  // The fire is now 0.13 s old and takes the ghoul at exactly 1.6 m; the other, 1.61 m away at z =
  // -8.39, stays.
  g->_burn(0.03);
  ASSERT_EQ(g->foes.size(), 1u);
  EXPECT_FLOAT_EQ(g->foes[0].pos.y, -8.39f);
  EXPECT_EQ(g->count, 1);
  EXPECT_EQ(g->combo, 1);
  // Each walk-in is its own good: the combo climbs.
  put(*g, FP::GHOUL, 0.5f, -10);
  put(*g, FP::GHOUL, -0.5f, -10);
  g->_burn(0.01);
  EXPECT_EQ(g->combo, 3);
  // Once lingering is over (k >= 1) it burns no more, and it goes at k = 1.35.
  put(*g, FP::GHOUL, 0, -10);
  // The earlier steps add up to 0.1 + 0.03 + 0.01 = 0.14 s, so this one brings the fire's age to
  // LINGER. The ghoul standing in its middle is spared, and the fire is still in the list while it
  // fades.
  g->_burn(FP::LINGER - 0.14);
  EXPECT_EQ(g->foes.size(), 2u);
  EXPECT_EQ(g->fires.size(), 1u);
  g->_burn(0.4);
  EXPECT_TRUE(g->fires.empty());
}

// The cases pin the field's limits for a throw: x within -9.5..9.5 and z within -19..-1.7. A touch
// on the ground outside them is pulled in and still throws.
TEST_F(Field, ThrowsAreSpacedHeldToTheFieldAndNeverMadeAtTheSky) {
  struct Case {
    glm::vec3 ground;  // where the touch's ray meets the ground
    glm::vec2 to;
  };
  auto g = game();
  to_play(*g);
  const Case cases[] = {
      {{2, 0, -8}, {2, -8}},
      {{-12, 0, -6}, {-9.5f, -6}},
      {{12, 0, -12}, {9.5f, -12}},
      {{0, 0, -30}, {0, -19}},
      {{0, 0, 0}, {0, -1.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ground.x * 100 + c.ground.z);
    // Ends the wait left by the case before; otherwise this press would be refused like the second
    // one below.
    g->throw_t = 0;
    const int throws = g->_throws;
    g->press(g->to_screen(c.ground));
    ASSERT_EQ(g->_throws, throws + 1);
    EXPECT_NEAR(g->pots.back().to.x, c.to.x, 0.02f);
    EXPECT_NEAR(g->pots.back().to.z, c.to.y, 0.02f);
    EXPECT_DOUBLE_EQ(g->throw_t, FP::EVERY);
    g->press(g->to_screen(c.ground));
    EXPECT_EQ(g->_throws, throws + 1) << "within 0.55 s of the last";
  }
  // The field's horizon lies above the screen's top: a point well above the
  // screen looks at the sky, the screen's top edge still at the ground.
  g->throw_t = 0;
  const int throws = g->_throws;
  g->press({640, -150});
  EXPECT_EQ(g->_throws, throws);
  // This throw needs throw_t still at 0, so it also shows that the refused press at the sky
  // started no wait.
  g->press({640, 0});
  EXPECT_EQ(g->_throws, throws + 1);
  // The cooldown runs out in play.
  run(0.56);
  g->press({640, 400});
  EXPECT_EQ(g->_throws, throws + 2);
}

TEST_F(Field, APotArcsForItsFlightAndBurstsWhereItLands) {
  auto g = game();
  to_play(*g);
  g->_throw({3, 0.2f, -9});
  ASSERT_EQ(g->pots.size(), 1u);
  run(0.4);
  ASSERT_EQ(g->pots.size(), 1u);
  // t is the share of the flight already done, so this is the point on the straight line from hand
  // to target. The pot must be more than 4.5 m above it.
  const glm::vec3 mid = glm::mix(FP::HAND, glm::vec3(3, 0.2f, -9), float(g->pots[0].t));
  EXPECT_GT(g->pots[0].node->position.y, mid.y + 4.5f);
  // After 0.82 s in all the pot is down; the check after 0.4 s found it still in the air.
  run(0.42);
  EXPECT_TRUE(g->pots.empty());
  ASSERT_EQ(g->fires.size(), 1u);
  EXPECT_EQ(g->fires[0].at, glm::vec2(3, -9));
  EXPECT_EQ(g->hud->_pops.back().text, "Missed!") << "a pot that burns nobody";
}

// At 1 m/s a step of 0.1 s takes both foes from z = -1.25 to -1.15, over the fence line. Both
// leave the field, but only the ghoul breaks the combo and brings the sound and the pop.
TEST_F(Field, AGhoulAtTheFenceGetsThroughButARunnerBreaksNothing) {
  auto g = game();
  to_play(*g);
  FP::Foe& a = put(*g, FP::GHOUL, 1, -1.25f);
  a.speed = 1;
  FP::Foe& b = put(*g, FP::RUNNER, -2, -1.25f);
  b.speed = 1;
  g->combo = 3;
  heard.clear();
  g->_move(0.1, false);
  EXPECT_TRUE(g->foes.empty());
  EXPECT_EQ(g->combo, 0);
  EXPECT_EQ(count("play", "tick"), 1);
  int through = 0;
  for (const auto& p : g->hud->_pops) through += p.text == "One got through!";
  EXPECT_EQ(through, 1);
  // After the round foes leave without a miss.
  FP::Foe& c = put(*g, FP::GHOUL, 1, -1.25f);
  c.speed = 1;
  heard.clear();
  // The second argument says that the round is over: the ghoul goes through without a sound.
  g->_move(0.1, true);
  EXPECT_TRUE(heard.empty());
}

// The pot is in the air and the fire already lit when the round ends. The pot burns the two foes
// beside its target, and the ghoul standing in the fire's middle is left.
TEST_F(Field, AfterTheRoundPotsStillBurnFoesForNothingAndFiresBurnNobody) {
  auto g = game();
  to_play(*g);
  g->_throw({0, 0.2f, -10});
  g->_fire({5, -10});
  g->finish();
  const int64_t score = g->score;
  const double t = g->t_left;
  const size_t pops = g->hud->_pops.size();
  put(*g, FP::GHOUL, 0.5f, -10);
  put(*g, FP::RUNNER, -0.5f, -10);
  put(*g, FP::GHOUL, 5, -10);
  // One second is long enough for the pot to land and short enough that the two burnt foes are
  // still in dying when they are counted.
  run(1.0);
  EXPECT_EQ(g->foes.size(), 1u) << "the fire burnt nobody";
  EXPECT_EQ(g->foes[0].pos.x, 5);
  EXPECT_EQ(g->dying.size() + 0, 2u);
  EXPECT_EQ(g->score, score);
  EXPECT_EQ(g->count, 0);
  EXPECT_EQ(g->t_left, t);
  EXPECT_EQ(g->hud->_pops.size(), pops);
}

// A runner comes alone and takes 4 draws. A pack of ghouls takes one draw, one more if a runner
// was possible, the size draws, another one, and seven for each ghoul: five ghouls at k = 0.9 with
// a runner left take 1 + 1 + 3 + 1 + 35 = 41.
TEST_F(Field, EachPackAndFoeTakesItsDraws) {
  struct Case {
    double k;
    int runner_left;
    bool runner_test;
    int size_draws;
  };
  for (const Case& c : {Case{0.1, 2, false, 2}, Case{0.3, 2, true, 2}, Case{0.6, 0, false, 3}, Case{0.9, 1, true, 3}}) {
    SCOPED_TRACE(c.k);
    auto g = game();
    to_play(*g);
    for (int i = 0; i < 10; ++i) {
      clear(*g);
      // Restored for each pack, since a runner sent by the last one would otherwise change whether
      // the test is drawn.
      g->runner_left = c.runner_left;
      const int left = g->runner_left;
      Rng twin = g->rng;
      g->_pack(c.k);
      const int draws = draws_between(twin, g->rng);
      const bool tested = c.runner_test && left > 0;
      // A drop in runner_left is the sign that this pack was a runner.
      if (g->runner_left < left) {
        ASSERT_EQ(g->foes.size(), 1u);
        EXPECT_EQ(g->foes[0].kind, FP::RUNNER);
        EXPECT_EQ(draws, 2 + 2);
        EXPECT_FLOAT_EQ(g->foes[0].speed, 6.2f);
        EXPECT_FLOAT_EQ(g->foes[0].sway, 3.2f);
      } else {
        const int n = int(g->foes.size());
        EXPECT_GE(n, 2);
        EXPECT_LE(n, c.k > 0.5 ? 7 : 6);
        EXPECT_EQ(draws, 1 + int(tested) + c.size_draws + 1 + 7 * n);
        for (const auto& f : g->foes) {
          EXPECT_EQ(f.kind, FP::GHOUL);
          EXPECT_GE(f.sway, 0.5f);
          EXPECT_LE(f.sway, 1.3f);
          EXPECT_LE(std::fabs(f.pos.x), FP::WIDE);
          EXPECT_LE(f.pos.y, FP::FAR + 1.5f);
        }
      }
    }
    EXPECT_EQ(c.runner_test || g->runner_left == c.runner_left, true) << "no runner before a fifth of the round";
    g->free();
  }
}

TEST_F(Field, TheAutoplayLeavesTheLayoutAloneAndAFixedSeedLaysOutTheSameAfterAgain) {
  auto layout = [this](FP& g) {
    clear(g);
    // The same seed is not enough for the same packs: runner_left decides whether a draw is made,
    // so again must also bring it back to 2.
    g.rng.seed(4242);
    std::vector<float> seen;
    for (int i = 0; i < 6; ++i) {
      g._pack(0.15 * i);
      for (const auto& f : g.foes) {
        seen.push_back(f.pos.x);
        seen.push_back(f.pos.y);
        seen.push_back(f.speed);
      }
      clear(g);
    }
    return seen;
  };
  auto a = game();
  to_play(*a);
  const auto fresh = layout(*a);
  a->finish();
  a->again();
  EXPECT_TRUE(a->foes.empty() && a->pots.empty() && a->fires.empty());
  EXPECT_DOUBLE_EQ(a->pack_t, 0.8);
  EXPECT_EQ(a->runner_left, 2);
  to_play(*a);
  EXPECT_EQ(layout(*a), fresh);
  a->_pack(0.5);
  // Brings the foes to z = -12, within the range of a throw, so that the autoplay has targets. The
  // throw count below shows that it acted while the generator stood still.
  for (auto& f : a->foes) f.pos.y = -12;
  const uint64_t st = a->rng.state();
  for (int i = 0; i < 120; ++i) a->autoplay(1.0 / 60);
  EXPECT_EQ(a->rng.state(), st);
  EXPECT_GT(a->_throws, 0);
}

TEST_F(Field, ABurntFoeCharsDiesAndShrinksAway) {
  auto g = game();
  to_play(*g);
  g->_foe(FP::GHOUL, {0, -10}, 2.6f);
  ASSERT_EQ(g->foes.size(), 1u);
  FP::Foe& f = g->foes[0];
  ASSERT_TRUE(f.anim);
  EXPECT_TRUE(f.anim->is_playing()) << "running its look's run clip";
  // The run clip is slowed to the foe's pace: 2.6 / 3.2 = 0.8125 of its normal speed.
  EXPECT_NEAR(f.anim->speed(), 2.6f / 3.2f, 1e-4f);
  const glm::vec3 size = f.node->scale;
  // Holds the node itself, because _break takes the foe out of the list and f no longer refers to
  // it afterwards.
  auto node = f.node;
  g->_break({0, -10});
  ASSERT_EQ(g->dying.size(), 1u);
  const auto meshes = Art::meshes(*node);
  ASSERT_FALSE(meshes.empty());
  for (MeshInstance* m : meshes) {
    ASSERT_TRUE(m->material_override);
    EXPECT_NEAR(m->material_override->albedo.r, FP::CHAR.r, 1e-4f);
  }
  // The body keeps its full size for at least 0.4 s, is below four fifths of it at 0.6 s and has
  // left dying by 0.8 s.
  run(0.4);
  EXPECT_EQ(node->scale, size) << "charred first";
  run(0.2);
  EXPECT_LT(node->scale.x, size.x * 0.8f);
  run(0.2);
  EXPECT_TRUE(g->dying.empty());
}

TEST_F(Field, AnAutoplayedRoundBurnsGhouls) {
  auto g = game();
  g->autoplaying = true;
  EXPECT_EQ(count("music", "battle"), 1);
  while (g->ready_t > 0) frame();
  while (!g->over) frame();
  EXPECT_GT(g->count, 20);
  EXPECT_GT(g->score, 0);
  std::printf("fire pots autoplayed: score %lld, burnt %lld, throws %d\n", (long long)g->score, (long long)g->count,
              g->_throws);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The packs the screen sends are the ones the daily bound counts: pack after
// pack across the round's progress, the foes made are the deal's.
TEST_F(Field, ThePacksSentAreTheDealsOfTheSeedInOrder) {
  auto g = game();
  to_play(*g);
  for (FP::Foe& f : g->foes) f.node->free();
  g->foes.clear();
  g->rng.seed(uint64_t(MiniGames::try_seed(20'457, 1)));
  Rng deal = g->rng;
  int runners = 0;
  for (int k = 0; k < 30; ++k) {
    g->t_left = g->round_time - 1.5 * k;
    g->pack_t = 0;
    // Emptied before each pack, so that the foes' indices match the deal's and nobody from an
    // earlier pack is still walking.
    for (FP::Foe& f : g->foes) f.node->free();
    g->foes.clear();
    const double p = g->progress();
    // The beat is drawn before the pack, and the copy must keep that order to stay in step.
    // Progress and runner_left are read before _play, which may change them.
    const double wait = mini::naffat::Deal::wait(p, mini::naffat::Deal::beat(deal));
    const std::vector<mini::naffat::Deal::Foe> want = mini::naffat::Deal::pack(deal, p, g->runner_left > 0);
    g->_play(1.0 / 60);
    ASSERT_EQ(g->foes.size(), want.size()) << k;
    EXPECT_DOUBLE_EQ(g->pack_t, wait) << k;
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(g->foes[i].kind == FP::RUNNER, want[i].runner) << k;
      EXPECT_FLOAT_EQ(g->foes[i].speed, want[i].speed) << k;
      // _play sends the pack and moves it in the same step, so a foe is already 1/60 s of its
      // speed nearer than the deal's starting place.
      EXPECT_NEAR(g->foes[i].pos.y, want[i].z + want[i].speed / 60.0f, 1e-4f) << k;
      runners += want[i].runner;
    }
    EXPECT_EQ(g->rng.state(), deal.state()) << k;
  }
  EXPECT_EQ(g->runner_left, mini::naffat::Rules::RUNNERS - runners);
}

}  // namespace
}  // namespace qv
