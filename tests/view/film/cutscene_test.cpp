// The 3D film on a fake frame clock: its set-up, the shot changes and their
// entries, the one-shot cues, caption fading and the skip rules.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input.hpp"
#include "tests/view/film/cutscene_fixture.hpp"
#include "ui/title.hpp"
#include "view/film/cutscene.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

using film_test::Stage;

// Drives one Cutscene by a frame tree whose steps the tests choose, then reads the film's public
// state at set times. SetUp connects the finished signal and gives the stage the address of the
// film's clock before adding the film to the tree, because the film starts its music on being
// added. Each heard sound then carries a film time that can be mapped back to a shot. Most tests
// move time with run_to or frame; a few call setup, update, input or skip directly where a frame
// would get in the way.
class CutsceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    film = std::make_shared<Cutscene>();
    stage.watch(&film->t);
    film->finished.connect([this] { ++finished; });
    stage.tree.root().add_child(film);
  }
  // Frames of `dt` until the film's clock reaches `to`.
  void run_to(double to, double dt = 1.0 / 30.0) {
    while (film->t + 1e-9 < to && !film->done) stage.tree.frame(std::min(dt, to - film->t));
  }
  void frame(double dt) { stage.tree.frame(dt); }

  Stage stage;
  std::shared_ptr<Cutscene> film;
  int finished = 0;
};

TEST_F(CutsceneTest, SetUpPlacesTheCastOnTheFilmMap) {
  ASSERT_TRUE(film->is_set_up());
  EXPECT_EQ(film->map_view->map->name, "film");
  EXPECT_EQ(film->sun, film->map_view->sun.get());
  EXPECT_EQ(film->env, film->map_view->env);
  EXPECT_FLOAT_EQ(film->camera->fov, 38.0f);
  EXPECT_FLOAT_EQ(film->camera->far, 300.0f);
  EXPECT_TRUE(film->camera->current);
  // The film was added in SetUp and no frame has run yet, so this sound comes from the set-up
  // itself.
  ASSERT_FALSE(stage.heard.empty());
  EXPECT_EQ(stage.heard[0].kind, "music");
  EXPECT_EQ(stage.heard[0].name, "calm");

  ASSERT_EQ(film->walkers.size(), 3u);
  EXPECT_NEAR(film->walkers[1].node->position.z, 26.6f, 1e-5);
  EXPECT_NEAR(film->walkers[1].node->position.x, 7.0f, 1e-5);
  for (auto& w : film->walkers) {
    EXPECT_TRUE(w.node->visible);
    EXPECT_EQ(w.current, "Walking_A");
  }
  // Twelve fighters stand in rows of five and a thirteenth has a fixed place behind them, so the
  // loop stops at 12 and the last is checked apart.
  ASSERT_EQ(film->horde.size(), 13u);
  for (size_t i = 0; i < 12; ++i) {
    const auto& m = film->horde[i];
    EXPECT_FALSE(m.node->visible);
    // The cast to int comes before the subtraction because i is unsigned and 0 - 2 would wrap. The
    // division by 5 is meant to drop the remainder: fighter 7 is in column 2 of row 1, so its base
    // is z 0 and back 2.6. The checks below allow the random shift around that base.
    float base_z = float(int(i % 5) - 2) * 2.3f, base_back = float(i / 5) * 2.6f;
    EXPECT_LE(std::abs(m.z - base_z), 0.5f);
    EXPECT_GE(m.back - base_back, 0.0f);
    EXPECT_LE(m.back - base_back, 0.8f);
    EXPECT_NEAR(m.node->position.x, 40.0f + m.back, 1e-4);
  }
  EXPECT_FLOAT_EQ(film->horde[12].back, 9.4f);
  EXPECT_FLOAT_EQ(film->horde[12].z, 0.0f);
  ASSERT_EQ(film->heroes.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const auto& h = film->heroes[size_t(i)];
    EXPECT_FALSE(h.node->visible);
    // The heroes form a wedge with the middle one in front: hero 2 stands at x -12, z 0, and hero
    // 0 at x -13.4, z -4.8.
    EXPECT_NEAR(h.node->position.x, -12.0f - std::abs(i - 2) * 0.7f, 1e-5);
    EXPECT_NEAR(h.node->position.z, (i - 2) * 2.4f, 1e-5);
    EXPECT_EQ(h.current, Cutscene::role_name(h, "idle"));
  }

  // Every showing is the same: a second film draws the same offsets.
  Cutscene again;
  // This film never joins the tree, so setup is called by hand. The offsets are compared exactly,
  // which holds only while every film draws from the same seed in the same order.
  again.setup();
  for (size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(again.horde[i].z, film->horde[i].z);
    EXPECT_EQ(again.horde[i].back, film->horde[i].back);
  }
}

TEST_F(CutsceneTest, ShotsChangeOnTheFirstFrameAtTheirStart) {
  // Shot 1 starts at 5.2. The clock stops just short of it at 5.19, and the next frame of 0.02
  // carries it to 5.21.
  run_to(5.19);
  EXPECT_EQ(film->shot, 0);
  EXPECT_TRUE(film->entries.empty());
  frame(0.02);
  EXPECT_EQ(film->shot, 1);
  ASSERT_EQ(film->entries, std::vector<int>{1});
  ASSERT_EQ(film->gems.size(), 16u);
  for (auto& w : film->walkers) EXPECT_FALSE(w.node->visible);
  // The entry creates all sixteen gems at once but leaves them hidden; each one shows when its own
  // start time comes.
  for (auto& g : film->gems) EXPECT_FALSE(g.node->visible);
  const auto* gem = stage.find("play", "gem");
  ASSERT_NE(gem, nullptr);
  EXPECT_FLOAT_EQ(gem->db, -4.0f);

  // Gem i shows from 5.8 + 0.2 i and falls 6 age² from its launch.
  run_to(5.85);
  EXPECT_TRUE(film->gems[0].node->visible);
  EXPECT_FALSE(film->gems[1].node->visible);
  run_to(6.3);
  const auto& g = film->gems[0];
  // Gem 0 starts at 5.8, so at 6.3 its age is 0.5 and it has fallen 6 x 0.25 = 1.5 below its
  // straight path. The height is held at 0.3 or above, hence the max below.
  float age = float(film->t - g.start);
  glm::vec3 want = g.from + g.vel * age - glm::vec3(0, 6 * age * age, 0);
  EXPECT_NEAR(g.node->position.x, want.x, 1e-4);
  EXPECT_NEAR(g.node->position.y, std::max(want.y, 0.3f), 1e-4);
  // The last gem starts at 5.8 + 15 x 0.2 = 8.8, so by 9.3 all are launched, and shot 2 at 9.4 has
  // not yet begun.
  run_to(9.3);
  for (auto& gm : film->gems) EXPECT_GE(gm.node->position.y, 0.3f - 1e-6);
}

TEST_F(CutsceneTest, OneLongFrameRunsOnlyTheEntryOfTheShotItLandsIn) {
  run_to(4.0);
  // One step from 4.0 to 15.0 passes over shots 1 and 2 and lands in shot 3, which starts at 14.6.
  // Whatever the skipped entries would have made or played must be absent.
  frame(11.0);
  EXPECT_EQ(film->shot, 3);
  EXPECT_EQ(film->entries, std::vector<int>{3});
  EXPECT_TRUE(film->gems.empty());
  EXPECT_EQ(stage.count("music", "battle"), 0);
  for (auto& h : film->heroes) EXPECT_TRUE(h.node->visible);
  for (auto& m : film->horde) EXPECT_FALSE(m.node->visible);
}

TEST_F(CutsceneTest, EveryCueSoundsOnceInItsShot) {
  // Drops the calm music heard during SetUp, so that the total at the end can equal the number of
  // cues.
  stage.heard.clear();
  run_to(Cutscene::LENGTH + 1.0);
  EXPECT_EQ(finished, 1);
  // The clock is not cut back to LENGTH: it may stop up to one frame beyond it.
  EXPECT_NEAR(film->t, Cutscene::LENGTH, 1.0 / 30.0 + 1e-9);
  struct Cue {
    const char* kind;
    const char* name;
    int shot;
    float db;
  };
  const Cue cues[] = {{"play", "gem", 1, -4.0f},   {"music", "battle", 2, 0.0f}, {"play", "boss", 2, 0.0f},
                      {"say", "unit_sayyaf", 3, 0}, {"play", "whoosh", 4, 0.0f},  {"play", "blast", 4, 0.0f},
                      {"feel", "win", 5, 0.0f},     {"play", "win", 5, -3.0f}};
  for (const Cue& c : cues) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stage.count(c.kind, c.name), 1);
    const auto* h = stage.find(c.kind, c.name);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Cutscene::shot_at(h->at), c.shot);
    EXPECT_FLOAT_EQ(h->db, c.db);
  }
  // With each cue counted once above, an equal total shows that the film made no other sound.
  EXPECT_EQ(stage.heard.size(), std::size(cues));
  // The roar past k 0.62 of the horde's shot, the line past 0.45 of the knights'.
  EXPECT_GT(stage.find("play", "boss")->at, 9.4 + 0.62 * 5.2);
  EXPECT_GT(stage.find("say", "unit_sayyaf")->at, 14.6 + 0.45 * 4.4);
  // Shot 4 starts at 19.0 and lasts 2.6 s, so the blast must come after 21.236.
  EXPECT_GT(stage.find("play", "blast")->at, 19.0 + 0.86 * 2.6);
}

TEST_F(CutsceneTest, TheClashHoldsEveryFighterAndTheDuskTurns) {
  run_to(9.4 + 2.5 + 0.05);
  ASSERT_NE(film->sun, nullptr);
  EXPECT_EQ(Art::hex(film->sun->color), "#FF9466");
  EXPECT_NEAR(film->sun->energy, 0.95f, 1e-5);
  ASSERT_NE(film->env, nullptr);
  EXPECT_EQ(Art::hex(film->env->ambient), "#B79AD8");
  EXPECT_EQ(Art::hex(film->env->background), "#B5683F");
  for (auto& m : film->horde) EXPECT_EQ(m.current, Cutscene::role_name(m, "run"));

  run_to(18.0);
  const auto& third = film->heroes[2];
  // Not every model has this clip, so the check applies only where the hero's player knows it.
  if (third.anim && third.anim->has("Cheer")) {
    EXPECT_EQ(third.current, "Cheer");
  }
  // This is 21.262, about 0.03 s past the point of the clash, so flash and shake have had no time
  // to fade far.
  run_to(19.0 + 0.87 * 2.6);
  EXPECT_TRUE(film->clashed);
  EXPECT_GT(film->flash, 0.9f);
  EXPECT_GT(film->shake, 1.1f);
  for (auto* list : {&film->heroes, &film->horde})
    for (auto& a : *list) {
      // An actor may have no animation player, and then there is nothing to pause.
      if (a.anim) {
        EXPECT_TRUE(a.anim->paused);
      }
    }
  // Both fade (flash in 0.71 s, shake in 0.75 s), never below zero.
  run_to(22.1);
  // By 22.1 more than 0.8 s have passed since the clash, longer than either fade takes.
  EXPECT_FLOAT_EQ(film->flash, 0.0f);
  EXPECT_FLOAT_EQ(film->shake, 0.0f);
}

TEST_F(CutsceneTest, CaptionsFadeInAfterAPauseAndOutBeforeTheNextShot) {
  struct Case {
    double t;
    float alpha;
  };
  // Shot 1 runs from 5.2 to 9.4. A quarter of a second in, its caption is still clear; at 0.5 s it
  // is half there and at 0.75 s full. Before the next shot it is half gone with 0.3 s left and
  // gone with 0.1 s left. The last shot, from 21.6, shows no caption at 22.0, although 0.4 s have
  // passed.
  const Case cases[] = {{5.2 + 0.25, 0.0f}, {5.2 + 0.5, 0.5f}, {5.2 + 0.75, 1.0f}, {9.4 - 0.1, 0.0f},
                        {9.4 - 0.3, 0.5f},  {0.1, 0.0f},       {22.0, 0.0f}};
  for (const Case& c : cases) EXPECT_NEAR(CutsceneUi::caption_alpha(c.t), c.alpha, 1e-4) << c.t;
}

TEST_F(CutsceneTest, TheSkipPlateWakesAfterEightTenthsAndEscAlwaysSkips) {
  // A title card still lies over the film: the film's catcher hears presses first.
  auto card = std::make_shared<TitleCard>();
  stage.tree.root().add_child(card);
  const Rect r = Cutscene::skip_rect(1280.0f);
  run_to(0.79);
  // A press in the middle of the plate does nothing at 0.79, so it is the time and not the place
  // that refuses it.
  stage.tree.press(r.center());
  EXPECT_FALSE(film->done);
  run_to(0.81);
  stage.tree.press({r.right() + 15.0f, r.center().y});  // 15 px outside: past the 14 px margin
  EXPECT_FALSE(film->done);
  stage.tree.press({r.x - 13.0f, r.y + 2.0f});
  EXPECT_TRUE(film->done);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(stage.count("play", "tap"), 1);
  EXPECT_EQ(stage.count("feel", "tap"), 1);
  const double watched = film->t;
  // run_to returns at once on a finished film, so the checks below cover skip itself: no second
  // signal and no change to the clock.
  film->skip();
  run_to(5.0);
  EXPECT_EQ(finished, 1);
  EXPECT_DOUBLE_EQ(film->t, watched);
}

TEST_F(CutsceneTest, EscSkipsAtAnyTimeButNotOnARepeat) {
  run_to(0.1);
  Input in;
  // The event is built by hand because it needs the repeat flag of a held key; inject_key below
  // stands for a fresh press. Each is queued before begin_frame, and the film reads the input only
  // after that.
  InputEvent rep;
  rep.kind = InputEvent::Kind::KeyDown;
  rep.key = key::Escape;
  rep.repeat = true;
  in.push(rep);
  in.begin_frame();
  film->input(in);
  EXPECT_FALSE(film->done);
  in.inject_key(key::Escape);
  in.begin_frame();
  film->input(in);
  EXPECT_TRUE(film->done);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(film->t, 0.1, 1e-9);
}

TEST_F(CutsceneTest, ASkipAtThreePointFourLeavesThreePointFour) {
  // Steps of 0.1 do not add up to exactly 3.4 in binary, hence the small tolerance below.
  run_to(3.4, 0.1);
  film->skip();
  film->skip();
  run_to(10.0);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(film->t, 3.4, 1e-9);
}

TEST_F(CutsceneTest, AnimationsByRoleAndMissingNamesChangeNothing) {
  Cutscene::Actor& h = film->heroes[0];
  // A copy, not a reference, because play may change h.current.
  const std::string idle = h.current;
  Cutscene::play(h, "No_Such_Clip");
  EXPECT_EQ(h.current, idle);
  Cutscene::play(h, "run");
  EXPECT_EQ(h.current, Cutscene::role_name(h, "run"));
  Cutscene::Actor bare;
  Cutscene::play(bare, "run");  // no player: nothing at all
  EXPECT_EQ(bare.current, "");
  // With no model to ask, role_name falls back to fixed clip names.
  EXPECT_EQ(Cutscene::role_name(bare, "idle"), "Idle");
  EXPECT_EQ(Cutscene::role_name(bare, "run"), "Running_A");
}

TEST_F(CutsceneTest, WalkersTurnBackAtTheEdgeOfTheOasis) {
  // The second walker starts at x 7 heading -x; after 3 s it is at 1.3.
  run_to(3.0);
  EXPECT_NEAR(film->walkers[1].node->position.x, 7.0f - 1.9f * 3.0f, 1e-3);
  // The first walker (from -8 heading +x) passes 12.5 after about 10.8 s of walking:
  // shot 0 ends before, so drive the walk directly through longer frames of shot 0.
  Cutscene c;
  c.setup();
  // Calling update directly gives long steps without a tree. The two together reach 5.0, still
  // inside shot 0, which ends at 5.2.
  c.update(4.0);
  c.update(1.0);  // x: -8 + 1.9 * 5 = 1.5
  EXPECT_NEAR(c.walkers[0].node->position.x, 1.5f, 1e-3);
  EXPECT_FLOAT_EQ(c.walkers[0].dir, 1.0f);
  c.t = 0.0;
  // Setting the clock back before each step holds the film in shot 0 while the walkers keep their
  // positions. Twelve steps of 0.5 s add 11.4 to x 1.5, giving 12.9, which is past the edge at
  // 12.5, so the walker has turned by the last step.
  for (int i = 0; i < 12; ++i) {
    c.t = 0.0;
    c.update(0.5);
  }
  EXPECT_FLOAT_EQ(c.walkers[0].dir, -1.0f);
  EXPECT_LT(c.walkers[0].node->position.x, 14.0f);
}

}  // namespace
}  // namespace qv
