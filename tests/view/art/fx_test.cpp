// Particle layers and the effect recipes: the pool's stepping, waiting,
// fading and refusals, and what each recipe emits where.
#include "view/art/fx.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qv {
namespace {

// Reads the multimesh and not the pool's arrays, so the checks cover what is handed over for
// drawing.
float drawn_alpha(const Fx::Bits& b, int i) { return b.multimesh->color(size_t(i)).a; }
// The length of the first column is the width scale, whatever way the bit is rotated.
float drawn_width(const Fx::Bits& b, int i) { return glm::length(glm::vec3(b.multimesh->transform(size_t(i))[0])); }

TEST(FxLayer, BitsLiveTheirWaitPlusTheirLifeAndWaitUnseen) {
  Fx fx;
  fx.bit(false, Fx::PUFF, {1, 2, 3}, {0, 0, 0}, 0.0f, 1, 1, Fx::PALE);  // life 0
  // A wait is stored as a negative age: this bit starts at -0.3 and dies at 0.5, so 0.8 s after
  // birth. The steps below add up to 0.79 s, where it still lives, and then 0.81 s, where it is
  // gone.
  fx.bit(false, Fx::PUFF, {0, 1, 0}, {4, 0, 0}, 0.5f, 1, 2, Fx::PALE, {.wait = 0.3f});
  ASSERT_EQ(fx.dull->n, 2);
  fx.step(0.1f);
  // The zero-life bit went at once; the waiting one stands still as a speck.
  ASSERT_EQ(fx.dull->n, 1);
  EXPECT_EQ(fx.dull->multimesh->visible_count, 1);
  // With a speed of 4 it would already be at 0.4 if waiting bits moved.
  EXPECT_FLOAT_EQ(fx.dull->pos[0].x, 0.0f);
  EXPECT_FLOAT_EQ(drawn_alpha(*fx.dull, 0), 0.0f);
  EXPECT_LT(drawn_width(*fx.dull, 0), 0.001f);
  fx.step(0.25f);  // age 0.05: moving and showing
  EXPECT_GT(fx.dull->pos[0].x, 0.0f);
  EXPECT_GT(drawn_alpha(*fx.dull, 0), 0.0f);
  fx.step(0.44f);  // age 0.49
  EXPECT_EQ(fx.dull->n, 1);
  fx.step(0.02f);  // 0.82 s in all: past wait + life
  EXPECT_EQ(fx.dull->n, 0);
  EXPECT_EQ(fx.dull->multimesh->visible_count, 0);
}

TEST(FxLayer, FullLayersDropAndRoomLeavesAQuarter) {
  Fx fx;
  // bit() does not ask room(): it fills the layer past the point where room() starts to refuse, up
  // to MAX.
  for (int i = 0; i < 300; ++i) fx.bit(true, Fx::GLOW, {}, {}, 1, 1, 1, Fx::PALE);
  // Asking for nothing still passes at 300 bits and asking for one more fails, so 300 is the most
  // that room() lets a layer reach.
  EXPECT_TRUE(fx.room(true, 0));
  EXPECT_FALSE(fx.room(true, 1));
  // The layers are counted apart, so a crowded glow layer takes no space from the plain one.
  EXPECT_TRUE(fx.room(false, 300));
  // 450 bits have now been offered. Those beyond MAX are dropped without an error and do not spill
  // into the other layer.
  for (int i = 0; i < 150; ++i) fx.bit(true, Fx::GLOW, {}, {}, 1, 1, 1, Fx::PALE);
  EXPECT_EQ(fx.glow->n, Fx::MAX);
  EXPECT_EQ(fx.dull->n, 0);
}

TEST(FxLayer, ADyingBitIsReplacedByTheLastWhichIsSteppedOnce) {
  Fx fx;
  fx.bit(false, Fx::PUFF, {0, 0, 0}, {0, 0, 0}, 0.05f, 1, 1, Fx::PALE);
  fx.bit(false, Fx::PUFF, {0, 0, 0}, {0, 0, 0}, 1.0f, 1, 1, Fx::PALE);
  fx.bit(false, Fx::PUFF, {0, 0, 0}, {10, 0, 0}, 1.0f, 1, 1, Fx::PALE);
  // The first bit dies in this step and the last one is moved into its slot. At speed 10 it must
  // end at x = 1: 0 would mean the moved bit was skipped, and 2 that it was stepped twice.
  fx.step(0.1f);
  ASSERT_EQ(fx.dull->n, 2);
  // The fast bit moved into slot 0 and was stepped exactly once.
  EXPECT_NEAR(fx.dull->pos[0].x, 1.0f, 1e-5);
  EXPECT_NEAR(fx.dull->age[0], 0.1f, 1e-6);
  EXPECT_NEAR(fx.dull->age[1], 0.1f, 1e-6);
}

TEST(FxLayer, OpacityFollowsHoldAndTheFadeIn) {
  struct Case {
    float hold, age, want;
  };
  // alpha = min(1, 14k + 0.3) * out^2, out = clamp((1 - k) / max(1 - hold, 0.001), 0, 1)
  const Case cases[] = {
      {1.0f, 0.95f, 1.0f},       // held to the end
      {0.0f, 0.5f, 0.25f},       // fades from birth on
      {0.0f, 0.02f, 0.58f * 0.98f * 0.98f},  // never fully opaque
      {0.15f, 0.01f, 0.44f},     // starts near 30 %
      {0.5f, 0.75f, 0.25f},
  };
  // A life of 1 makes the age equal to k, and white with alpha 1 makes the drawn alpha the bare
  // curve. For hold 0.5 at age 0.75, out = 0.25 / 0.5 = 0.5, which squares to 0.25. With hold 1
  // the divisor would be zero without the 0.001 floor.
  for (const Case& c : cases) {
    Fx fx;
    fx.bit(false, Fx::PUFF, {}, {}, 1.0f, 1, 1, Color{1, 1, 1, 1}, {.hold = c.hold});
    fx.step(c.age);
    EXPECT_NEAR(drawn_alpha(*fx.dull, 0), c.want, 1e-3) << "hold " << c.hold << " age " << c.age;
  }
}

TEST(FxLayer, WidthsGrowEasedAndCustomFloatsCarryTheLook) {
  Fx fx;
  fx.bit(true, Fx::BOLT, {0, 5, 0}, {}, 1.0f, 1.0f, 3.0f, Color{1, 1, 1, 1},
         {.tall = 2.0f, .turn = 0.5f, .spin = 1.0f, .held = Fx::UP});
  fx.step(0.5f);
  // grown = 1 - (1 - 0.5)^2 = 0.75
  EXPECT_NEAR(drawn_width(*fx.glow, 0), 2.5f, 1e-5);
  EXPECT_NEAR(glm::length(glm::vec3(fx.glow->multimesh->transform(0)[1])), 5.0f, 1e-5);
  glm::vec4 cu = fx.glow->multimesh->custom(0);
  EXPECT_FLOAT_EQ(cu.x, float(Fx::BOLT));
  // The angle is turn plus spin times age: 0.5 + 1.0 * 0.5 = 1.
  EXPECT_NEAR(cu.y, 1.0f, 1e-5);
  EXPECT_FLOAT_EQ(cu.z, Fx::UP);
  EXPECT_FLOAT_EQ(cu.w, 0.75f);  // the bolt cell's default core
}

TEST(FxLayer, FarIsHorizontalAndNightDimsOnlyThePlainLayer) {
  Fx fx;
  fx.eye = {10, 0, 0};
  // The reach is 46 from the eye, measured without height: from x = 10 it ends at 56, and a point
  // exactly on the limit still counts as near. The optional second argument widens it, so 60
  // passes with 4 extra.
  EXPECT_FALSE(fx.far({10, 500, 0}));
  EXPECT_FALSE(fx.far({56, 0, 0}));
  EXPECT_TRUE(fx.far({56.1f, 0, 0}));
  EXPECT_FALSE(fx.far({60, 0, 0}, 4.0f));
  fx.set_night(1);
  EXPECT_NEAR(fx.dull->shade().x, 0.42f, 1e-6);
  EXPECT_NEAR(fx.dull->shade().z, 0.62f, 1e-6);
  // Glow bits keep their full brightness at night; only the plain layer is tinted, with more blue
  // left than red.
  EXPECT_FLOAT_EQ(fx.glow->shade().x, 1.0f);
  fx.set_night(0);
  EXPECT_FLOAT_EQ(fx.dull->shade().y, 1.0f);
}

TEST(FxRecipes, EachEmitsItsGroups) {
  struct Case {
    const char* name;
    std::function<void(Fx&)> play;
    int glow, dull;
  };
  // The counts are for one call on an empty Fx. For shock, the first number grows with the radius
  // (9 at 1, 15 at 3) and stops at 20, so radius 5 and 9 give the same, while the other 6 are
  // fixed.
  const Case cases[] = {
      {"dust", [](Fx& f) { f.dust({}, 1); }, 0, 4},
      {"dust none", [](Fx& f) { f.dust({}, 1, Fx::PALE, 0); }, 0, 0},
      {"shock 1", [](Fx& f) { f.shock({}, 1); }, 2, 9 + 6},
      {"shock 3", [](Fx& f) { f.shock({}, 3); }, 2, 15 + 6},
      {"shock 5", [](Fx& f) { f.shock({}, 5); }, 2, 20 + 6},
      {"shock 9", [](Fx& f) { f.shock({}, 9); }, 2, 20 + 6},
      {"flash", [](Fx& f) { f.flash({}, 1); }, 2, 0},
      {"hit", [](Fx& f) { f.hit({}, 1, Fx::PALE); }, 2, 0},
      {"blast", [](Fx& f) { f.blast({}, 2); }, 10, 13},
      {"bolt", [](Fx& f) { f.bolt({}, 6); }, 5, 1},
      {"firework", [](Fx& f) { f.firework({0, 8, 0}, 1, Fx::SAND); }, 37, 0},
      {"shaft", [](Fx& f) { f.shaft({}, 5, Fx::SAND); }, 2, 0},
  };
  for (const Case& c : cases) {
    Fx fx;
    c.play(fx);
    EXPECT_EQ(fx.glow->n, c.glow) << c.name;
    EXPECT_EQ(fx.dull->n, c.dull) << c.name;
  }
}

TEST(FxRecipes, DistantEffectsAreSkippedByTheirOwnReach) {
  struct Case {
    const char* name;
    std::function<void(Fx&, float)> play;
    float reach;  // the farthest distance still emitted
    bool always;
  };
  // The common reach is 46; shock and blast add their radius (46 + 3, 46 + 2) and bolt adds 12.
  // For the rows marked always, reach is not used.
  const Case cases[] = {
      {"dust", [](Fx& f, float x) { f.dust({x, 0, 0}, 1); }, 46, false},
      {"shock r3", [](Fx& f, float x) { f.shock({x, 0, 0}, 3); }, 49, false},
      {"blast r2", [](Fx& f, float x) { f.blast({x, 0, 0}, 2); }, 48, false},
      {"bolt", [](Fx& f, float x) { f.bolt({x, 0, 0}, 5); }, 58, false},
      {"flash", [](Fx& f, float x) { f.flash({x, 0, 0}, 1); }, 46, false},
      {"firework", [](Fx& f, float x) { f.firework({x, 0, 0}, 1, Fx::SAND); }, 0, true},
      {"shaft", [](Fx& f, float x) { f.shaft({x, 0, 0}, 1, Fx::SAND); }, 0, true},
  };
  for (const Case& c : cases) {
    // Two separate pools, so that bits from the near call cannot hide a refusal of the far one.
    Fx near_fx, far_fx;
    c.play(near_fx, c.always ? 500.0f : c.reach - 0.01f);
    c.play(far_fx, c.always ? 900.0f : c.reach + 0.01f);
    EXPECT_GT(near_fx.glow->n + near_fx.dull->n, 0) << c.name;
    EXPECT_EQ(far_fx.glow->n + far_fx.dull->n > 0, c.always) << c.name;
  }
}

TEST(FxRecipes, TimingsOfDustFireworkAndBlast) {
  Fx fx;
  fx.dust({}, 1);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(int(fx.dull->cell[k]), k % 2 ? Fx::CLOUD : Fx::PUFF);

  Fx fw;
  fw.firework({0, 10, 0}, 1, Fx::SAND, 0.5f);
  // All 37 bits share the 0.5 s delay: at 0.49 s they sit in the pool unseen, and 0.02 s later
  // every one has a positive age.
  fw.step(0.49f);
  EXPECT_EQ(fw.glow->n, 37);
  for (int i = 0; i < fw.glow->n; ++i) EXPECT_FLOAT_EQ(drawn_alpha(*fw.glow, i), 0.0f);
  fw.step(0.02f);
  for (int i = 0; i < fw.glow->n; ++i) EXPECT_GT(fw.glow->age[i], 0.0f);

  Fx bl;
  bl.blast({}, 1);
  int smoke = 0;
  for (int i = 0; i < bl.dull->n; ++i)
    if (std::abs(bl.dull->age[i] + 0.12f) < 1e-6) ++smoke;
  EXPECT_EQ(smoke, 6);
  // No glow bit may wait, so the fire shows from the first frame and the smoke follows it.
  int fire_waiting = 0;
  for (int i = 0; i < bl.glow->n; ++i) fire_waiting += bl.glow->age[i] < 0;
  EXPECT_EQ(fire_waiting, 0);
}

}  // namespace
}  // namespace qv
