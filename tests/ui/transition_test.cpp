// The screen wipe's stages and the title card's hold, fade and tap.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/recording_canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/title.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"

namespace qv {
namespace {

// Steps a scene tree by hand to check two things that cover the whole screen: the wipe, which
// closes a hole, runs the caller's action while shut and opens again, and the title card. Both are
// layers of the tree, so a test adds them, feeds frames of chosen lengths and watches the layer
// list. The wipe's switch, busy flag and sound hook are static and outlive a test, so they have to
// be reset. The title card tests run over an empty asset folder and see the plain fallback
// drawing.
class TransitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Transition::enabled = true;
    Transition::busy = false;
    // Records the sound instead of playing it. The lambda holds this, so TearDown has to clear it
    // before the fixture is destroyed.
    Transition::play_sound = [this](std::string_view n, float db) { sounds.push_back({std::string(n), db}); };
  }
  void TearDown() override {
    Transition::play_sound = nullptr;
    Transition::busy = false;
  }
  // Steps the tree in frames of dt until `until` seconds have passed.
  void step(double until, double dt = 1.0 / 60) {
    // The small slack keeps rounding from adding a frame, since sixty steps of 1/60 can add up to
    // just under 1.
    for (double t = 0; t < until - 1e-9; t += dt) tree.frame(dt);
  }
  size_t layers() const { return tree.layers().size(); }
  FrameLoop loop;
  SceneTree tree{&loop};
  // Bound to the tree's root, so it must be declared after tree.
  Node& host = tree.root();
  int mids = 0;
  std::vector<std::pair<std::string, float>> sounds;
};

TEST_F(TransitionTest, MidRunsOnceWhenCoveredAndTheLayerGoesAtTheEnd) {
  ASSERT_TRUE(Transition::run(host, [&] { ++mids; }));
  EXPECT_TRUE(Transition::busy);
  ASSERT_EQ(layers(), 1u);
  EXPECT_EQ(tree.layers()[0]->order, 100);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].first, "whoosh");
  EXPECT_FLOAT_EQ(sounds[0].second, -2.0f);

  // The times add up over the frames. The hole is shut at 0.32 s, so 0.31 lies just before the
  // action; it opens from 0.40 to 0.82, and the frame that reaches 0.83 removes the layer.
  tree.frame(0.31);
  EXPECT_EQ(mids, 0);
  tree.frame(0.02);  // 0.33: first frame past the close
  EXPECT_EQ(mids, 1);
  tree.frame(0.40);  // 0.73
  EXPECT_EQ(mids, 1);
  EXPECT_TRUE(Transition::busy);
  tree.frame(0.10);  // 0.83
  EXPECT_FALSE(Transition::busy);
  EXPECT_EQ(layers(), 0u);
  EXPECT_EQ(mids, 1);
}

TEST_F(TransitionTest, ARequestDuringAWipeIsDroppedAndALaterOneWorks) {
  int second = 0;
  ASSERT_TRUE(Transition::run(host, [&] { ++mids; }));
  tree.frame(0.1);
  EXPECT_FALSE(Transition::run(host, [&] { ++second; }));
  EXPECT_EQ(layers(), 1u);
  step(1.0);
  EXPECT_EQ(mids, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(Transition::busy);

  EXPECT_TRUE(Transition::run(host, [&] { ++second; }));
  step(1.0);
  EXPECT_EQ(second, 1);
}

TEST_F(TransitionTest, SwitchedOffRunsTheActionAtOnce) {
  // With wipes off, run() calls the action before it returns and still answers true, so a caller
  // needs no second path.
  Transition::enabled = false;
  EXPECT_TRUE(Transition::run(host, [&] { ++mids; }));
  EXPECT_EQ(mids, 1);
  EXPECT_FALSE(Transition::busy);
  EXPECT_EQ(layers(), 0u);
  EXPECT_TRUE(sounds.empty());
  Transition::enabled = true;
}

TEST_F(TransitionTest, OneLongFrameRunsTheActionThenTheRemoval) {
  bool busy_in_mid = false;
  Transition::run(host, [&] {
    ++mids;
    busy_in_mid = Transition::busy;
  });
  // One frame jumps past both the shut stage and the end. The action must still run, and run
  // before the removal, while busy is set.
  tree.frame(2.0);
  EXPECT_EQ(mids, 1);
  EXPECT_TRUE(busy_in_mid);
  EXPECT_FALSE(Transition::busy);
  EXPECT_EQ(layers(), 0u);
}

TEST_F(TransitionTest, HoleRadiusByStage) {
  // 1 is fully open and 0 shut. Closing takes 0.32 s on a squared curve: half way, 1 - 0.5² =
  // 0.75. Opening takes 0.42 s from 0.40 and slows on a cubic curve: 0.61 is half way, 1 - 0.5³ =
  // 0.875.
  struct Case {
    double age, hole;
  } cases[] = {{0.0, 1.0}, {0.16, 0.75}, {0.32, 0.0}, {0.36, 0.0}, {0.40, 0.0}, {0.61, 0.875}, {0.82, 1.0}};
  for (auto c : cases) EXPECT_NEAR(Transition::hole(c.age), c.hole, 1e-5) << c.age;
}

TEST_F(TransitionTest, CoverDrawsDarkWhenShutAndARingWhileOpen) {
  Transition::run(host, [] {});
  RecordingCanvas ci({1280.0f, 720.0f});
  tree.frame(0.36);
  tree.draw_layers(ci);
  auto rects = ci.of(DrawItem::Kind::Rect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0]->bounds, Rect(0, 0, 1280, 720));
  EXPECT_EQ(rects[0]->color, Ui::INK);

  ci.clear();
  tree.frame(0.25);  // 0.61
  tree.draw_layers(ci);
  auto rings = ci.of(DrawItem::Kind::Arc);
  ASSERT_EQ(rings.size(), 2u);
  // From the centre to a corner is about 734.3; 40 more makes about 774.3, so a fully open hole
  // has its rim outside the screen.
  float full = float(Vec2(640.0f, 360.0f).length()) + 40;
  EXPECT_NEAR(rings[1]->radius, 0.875f * full, 0.01f);
  EXPECT_EQ(rings[1]->color, Ui::GOLD);
  EXPECT_FLOAT_EQ(rings[1]->width, 10.0f);
  // The dark cover is one very thick ring. With radius hole + full and width 2 × full, its inner
  // edge falls exactly on the hole, at about 677.5, and its outer edge far beyond the corners. The
  // gold rim is drawn after it and so lies on top.
  EXPECT_NEAR(rings[0]->radius, 0.875f * full + full, 0.01f);
  EXPECT_FLOAT_EQ(rings[0]->width, 2 * full);
  // the wipe takes every press and key meanwhile
  EXPECT_NE(tree.press({10.0f, 10.0f}), nullptr);
  EXPECT_TRUE(Overlay::route_key(tree, false));
}

TEST_F(TransitionTest, KeepsRunningWhileTheTreeIsPaused) {
  Transition::run(host, [&] { ++mids; });
  tree.set_paused(true);
  step(1.0);
  EXPECT_EQ(mids, 1);
  EXPECT_FALSE(Transition::busy);
  EXPECT_EQ(layers(), 0u);
}

TEST_F(TransitionTest, AWipeWhoseHostLeavesTheTreeFreesLaterSwaps) {
  auto screen = host.add<Node>("screen");
  int lost = 0;
  Transition::run(*screen, [&] { ++lost; });
  tree.frame(0.1);
  EXPECT_TRUE(Transition::busy);
  // The screen is gone, so its action must not run, yet busy has to drop or later swaps would be
  // refused.
  screen->queue_free();
  tree.frame(0.01);
  EXPECT_FALSE(Transition::busy);
  step(1.0);
  EXPECT_EQ(lost, 0);
  EXPECT_TRUE(Transition::run(host, [&] { ++mids; }));
  step(1.0);
  EXPECT_EQ(mids, 1);
  // taken out and put back mid-way: over, and it goes on the next frame
  Transition::run(host, [] {});
  tree.frame(0.1);
  NodePtr layer = tree.layers()[0]->detach();
  EXPECT_FALSE(Transition::busy);
  host.add_child(layer);
  tree.frame(0.01);
  EXPECT_EQ(layers(), 0u);
  {
    // This tree is destroyed at the end of the block with its wipe still running. The static flag
    // outlives the tree, so the wipe's layer has to reset it on the way out.
    SceneTree gone(&loop);
    Transition::run(gone.root(), [] {});
    EXPECT_TRUE(Transition::busy);
  }
  EXPECT_FALSE(Transition::busy);
}

// Gives each test an empty asset folder named after the test, so neither key art nor logo is
// found, while the fonts come from the built assets. The caches are cleared at each change of
// folder, so that a picture loaded from the old one is not drawn again.
class TitleCardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fonts::set_dir(std::string(QV_ASSET_DIR) + "/fonts");
    dir = std::filesystem::path(QV_BINARY_DIR) / "title_test_assets" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir / "ui");
    Ui::set_asset_dir(dir);
    Ui::clear_caches();
    card = std::make_shared<TitleCard>();
  }
  void TearDown() override {
    Ui::set_asset_dir("assets");
    Ui::clear_caches();
    T::set_lang("ar");
  }
  // Frames of 1/100 s until the card is gone; its age-life in seconds.
  double run_until_gone(double limit = 10) {
    // The limit ends the loop if the card never leaves; the time returned then misses the expected
    // one and the test fails.
    double t = 0;
    while (!tree.layers().empty() && t < limit) {
      tree.frame(0.01);
      t += 0.01;
    }
    return t;
  }
  FrameLoop loop;
  SceneTree tree{&loop};
  std::filesystem::path dir;
  std::shared_ptr<TitleCard> card;
};

TEST_F(TitleCardTest, GoneAfterHoldAndFade) {
  tree.root().add_child(card);
  // The card can go only on a frame, so the tolerance is one frame of 0.01 s and a little for
  // rounding.
  EXPECT_NEAR(run_until_gone(), TitleCard::HOLD + TitleCard::FADE, 0.011);
}

TEST_F(TitleCardTest, ATapStartsTheFadeAtOnce) {
  tree.root().add_child(card);
  for (int i = 0; i < 30; ++i) tree.frame(0.01);
  EXPECT_EQ(tree.press({5.0f, 5.0f}), card.get());
  // The tap moves the age to the end of the hold. After 0.3 s only the fade of 0.55 s is left,
  // which ends at 0.85.
  EXPECT_NEAR(card->age(), TitleCard::HOLD, 1e-9);
  EXPECT_NEAR(0.3 + run_until_gone(), 0.85, 0.011);
}

TEST_F(TitleCardTest, WaitingForATapHoldsAndShowsTheHint) {
  card->wait_tap = true;
  tree.root().add_child(card);
  tree.frame(0.6);
  // The hint stays hidden up to 0.6 s and then comes up over 0.4 s: half at 0.8, whole at 1.0.
  EXPECT_FLOAT_EQ(card->hint(), 0.0f);
  tree.frame(0.2);
  EXPECT_NEAR(card->hint(), 0.5f, 1e-5);
  tree.frame(0.2);
  EXPECT_FLOAT_EQ(card->hint(), 1.0f);
  // Ten more seconds pass, but the age stops at HOLD while the card waits, so the fade does not
  // begin.
  for (int i = 0; i < 500; ++i) tree.frame(0.02);
  EXPECT_EQ(tree.layers().size(), 1u);
  EXPECT_DOUBLE_EQ(card->age(), TitleCard::HOLD);
  EXPECT_FLOAT_EQ(card->opacity(), 1.0f);

  RecordingCanvas ci;
  tree.draw_layers(ci);
  EXPECT_EQ(ci.texts(T::t("tap_start")).size(), 1u);

  EXPECT_TRUE(Overlay::route_key(tree, true));  // a held key is swallowed but does not dismiss
  EXPECT_FALSE(card->tapped());
  EXPECT_TRUE(Overlay::route_key(tree, false));
  EXPECT_TRUE(card->tapped());
  EXPECT_NEAR(run_until_gone(), TitleCard::FADE, 0.011);
}

TEST_F(TitleCardTest, LiesAboveAWipeAndTakesThePress) {
  Transition::enabled = true;
  Transition::busy = false;
  Transition::play_sound = [](std::string_view, float) {};
  // The card is added before the wipe and still comes after it in layers(), because the list goes
  // by order, 100 before 110. The press goes to the later, upper one.
  tree.root().add_child(card);
  Transition::run(tree.root(), [] {});
  auto ls = tree.layers();
  ASSERT_EQ(ls.size(), 2u);
  EXPECT_EQ(ls[0]->order, Transition::ORDER);
  EXPECT_EQ(ls[1], card.get());
  EXPECT_EQ(card->order, 110);
  EXPECT_EQ(tree.press({5.0f, 5.0f}), card.get());
  EXPECT_TRUE(card->tapped());
  for (int i = 0; i < 100; ++i) tree.frame(0.01);
  EXPECT_TRUE(tree.layers().empty());
  // This fixture's TearDown does not touch the sound hook, so the test clears it here.
  Transition::play_sound = nullptr;
}

TEST_F(TitleCardTest, FlatSandWithoutKeyArtAndNoLogoWithoutItsPicture) {
  tree.root().add_child(card);
  tree.frame(0.5);
  RecordingCanvas ci;
  tree.draw_layers(ci);
  auto rects = ci.of(DrawItem::Kind::Rect);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0]->bounds, Rect(0, 0, 1280, 720));
  EXPECT_EQ(rects[0]->color, Color(0.9f, 0.7f, 0.42f, 1.0f));
  EXPECT_TRUE(ci.of(DrawItem::Kind::Image).empty());
  // fading: the sand fades with the card
  tree.frame(1.275);  // half way through the fade
  ci.clear();
  tree.draw_layers(ci);
  // 0.5 + 1.275 = 1.775 s is the hold of 1.5 s and 0.275 s of the 0.55 s fade, so half the opacity
  // is left.
  EXPECT_NEAR(ci.of(DrawItem::Kind::Rect)[0]->color.a, 0.5f, 1e-4);
}

}  // namespace
}  // namespace qv
