// Screen particles: flyer timing and arrivals, fades, waits and the
// transform a card flyer leaves behind.
#include <gtest/gtest.h>

#include <memory>

#include "platform/gfx/recording_canvas.hpp"
#include "platform/text/font.hpp"
#include "ui/fx2d.hpp"
#include "ui/ui.hpp"
#include "ui_kit_fixture.hpp"

namespace qv {
namespace {

class Fx2DTest : public test::KitTest {
 protected:
  // Each test starts with an empty particle list, since the fixture is built anew for every test.
  Fx2D fx;
};

TEST_F(Fx2DTest, FiveFlyersLandOneByOneAndCallBackFiveTimes) {
  int calls = 0;
  fx.fly({100.0f, 600.0f}, {1200.0f, 40.0f}, "coin", 5, [&] { ++calls; });
  ASSERT_EQ(fx.items.size(), 5u);
  // Flyers start 0.045 s apart, so the fifth waits 4 * 0.045 = 0.18 s longer than the first.
  EXPECT_FLOAT_EQ(fx.items[4].delay - fx.items[0].delay, 0.18f);
  for (const auto& it : fx.items) {
    EXPECT_TRUE(it.fly);
    EXPECT_GE(it.life, 0.5f);
    EXPECT_LE(it.life, 0.7f);
  }
  int seen_max = 0;
  // 120 frames are 2 s, well past the latest possible landing: a wait of 0.18 s and a life of 0.7
  // s end at about 0.88 s.
  for (int f = 0; f < 120; ++f) {
    fx.update(1.0 / 60);
    seen_max = std::max(seen_max, calls);
  }
  EXPECT_EQ(calls, 5);
  EXPECT_TRUE(fx.items.empty());

  // A count of zero adds no item, so this callback has nothing to set it off.
  fx.fly({0.0f, 0.0f}, {10.0f, 10.0f}, "gem", 0, [&] { ++calls; });
  EXPECT_TRUE(fx.items.empty());
}

TEST_F(Fx2DTest, AFlyerWhoseOwnerIsGoneIsRemovedWithoutACall) {
  int calls = 0;
  auto owner = std::make_shared<int>(1);
  // The callback is tied to the owner's lifetime: once the shared pointer is gone, the landing
  // must not run the lambda.
  fx.fly({0.0f, 0.0f}, {500.0f, 0.0f}, "gem", 2, Fx2D::Callback(owner, [&] { ++calls; }));
  // A flyer lives at least 0.5 s, so after 0.3 s both are still on their way when the owner goes.
  fx.update(0.3);
  owner.reset();
  for (int f = 0; f < 60; ++f) fx.update(1.0 / 30);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(fx.items.empty());
}

TEST_F(Fx2DTest, AFlyerLandsOnItsTargetAndCallbacksMayAddMore) {
  int landed = 0;
  fx.fly({0.0f, 0.0f}, {300.0f, 200.0f}, "trophy", 1, [&] {
    ++landed;
    fx.burst({300.0f, 200.0f}, 3, {Ui::GOLD});
  });
  // A tiny first step puts the flyer in motion, so that the next one can stop 0.001 s short of its
  // life.
  fx.update(0.001);
  const auto& it = fx.items[0];
  float life = it.life;
  fx.update(life - 0.002);  // all but the last step: near the target
  EXPECT_NEAR(fx.items[0].pos.x, 300, 2);
  EXPECT_NEAR(fx.items[0].pos.y, 200, 2);
  // This step passes the end of life. The callback adds to the list while update is working on it,
  // and the three new stars must survive the removal of the landed flyer.
  fx.update(0.01);
  EXPECT_EQ(landed, 1);
  EXPECT_EQ(fx.items.size(), 3u);  // the burst it set off
}

TEST_F(Fx2DTest, ALongFrameEndsTheWaitButMovesOnlyFromTheNextFrame) {
  fx.fly({0.0f, 0.0f}, {100.0f, 0.0f}, "coin", 2);
  Fx2D::Item& second = fx.items[1];
  EXPECT_FLOAT_EQ(second.delay, 0.045f);
  // The 0.1 s frame outlasts the 0.045 s wait, but the 0.055 s left over is dropped: age stays 0
  // until the next update. The first flyer has no wait and counts both frames, 0.1 + 0.02 = 0.12.
  fx.update(0.1);
  EXPECT_LE(fx.items[1].delay, 0.0f);
  EXPECT_FLOAT_EQ(fx.items[1].age, 0.0f);
  EXPECT_EQ(fx.items[1].pos, Vec2(0.0f, 0.0f));
  fx.update(0.02);
  EXPECT_FLOAT_EQ(fx.items[1].age, 0.02f);
  EXPECT_FLOAT_EQ(fx.items[0].age, 0.12f);
}

TEST_F(Fx2DTest, BurstStarsFadeAndShrinkAndKeepTheirOnlyColour) {
  const Color red = Color::rgb(0xF0503C);
  fx.burst({640.0f, 360.0f}, 20, {red});
  ASSERT_EQ(fx.items.size(), 20u);
  for (const auto& it : fx.items) {
    EXPECT_EQ(it.col, red);
    EXPECT_FLOAT_EQ(it.grav, 700);
    EXPECT_LE(it.vel.length(), 420.0 + 1e-3);
    // Star speeds range from 35 % of the given 420 up to all of it, 147 to 420, with a hair of
    // room for rounding.
    EXPECT_GE(it.vel.length(), 0.35 * 420 - 1e-3);
  }
  RecordingCanvas ci;
  fx.draw(ci);
  auto stars = ci.of(DrawItem::Kind::Polygon);
  ASSERT_EQ(stars.size(), 20u);
  for (auto* s : stars) EXPECT_FLOAT_EQ(s->color.a, 1.0f);

  // near the end of its life a star is almost clear
  Fx2D one;
  one.burst({0.0f, 0.0f}, 1, {red});
  float life = one.items[0].life;
  one.items[0].age = 0.999f * life;
  ci.clear();
  one.draw(ci);
  EXPECT_NEAR(ci.of(DrawItem::Kind::Polygon)[0]->color.a, 0.0f, 0.003f);
}

TEST_F(Fx2DTest, ConfettiStaysOpaqueUntilTwoThirdsThenFades) {
  fx.confetti(1280, 30);
  ASSERT_EQ(fx.items.size(), 30u);
  for (const auto& it : fx.items) {
    EXPECT_FLOAT_EQ(it.pos.y, -20);
    EXPECT_GE(it.pos.x, 0);
    EXPECT_LE(it.pos.x, 1280);
    EXPECT_NE(std::find(Fx2D::CONFETTI.begin(), Fx2D::CONFETTI.end(), it.col), Fx2D::CONFETTI.end());
  }
  // One piece is enough, and it makes the single Rect in each drawing below the one under test.
  fx.items.resize(1);
  Fx2D::Item& it = fx.items[0];
  struct Case {
    float t, alpha;
  } cases[] = {{0.0f, 1.0f}, {0.6f, 1.0f}, {2.0f / 3, 1.0f}, {5.0f / 6, 0.5f}, {0.999f, 0.003f}};
  for (auto c : cases) {
    it.age = c.t * it.life;
    RecordingCanvas ci;
    fx.draw(ci);
    ASSERT_EQ(ci.of(DrawItem::Kind::Rect).size(), 1u);
    EXPECT_NEAR(ci.of(DrawItem::Kind::Rect)[0]->color.a, c.alpha, 0.002f) << c.t;
  }
}

TEST_F(Fx2DTest, DrawSkipsWaitingParticlesAndACardLeavesTheIdentity) {
  Ui::set_asset_dir(QV_ASSET_DIR);  // the generated icons
  fx.fly({100.0f, 100.0f}, {400.0f, 100.0f}, "card", 3);
  // The three waits are 0, 0.045 and 0.09 s, so 0.05 s frees exactly two.
  fx.update(0.05);  // the first two are out, the third still waits
  RecordingCanvas ci;
  fx.draw(ci);
  EXPECT_TRUE(ci.transform().is_identity());
  EXPECT_EQ(ci.of(DrawItem::Kind::Image).size(), 2u);
  // the waiting flyer draws nothing: a lone waiting flyer draws no item at all
  Fx2D wait;
  wait.fly({0.0f, 0.0f}, {1.0f, 1.0f}, "coin", 2);
  // Dropping the first flyer leaves the one with a 0.045 s wait, which no update has shortened.
  wait.items.erase(wait.items.begin());
  RecordingCanvas c2;
  wait.draw(c2);
  EXPECT_TRUE(c2.items().empty());
}

}  // namespace
}  // namespace qv
