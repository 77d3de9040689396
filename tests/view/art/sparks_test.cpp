// Sparks: the pool's limit, rings, the bounce and the shrinking fade.
#include "view/art/sparks.hpp"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(Sparks, BurstsAndRingsStopAtThePoolsEnd) {
  Sparks s;
  s.burst({0, 1, 0}, Color::white(), 350, 3, 1, 0.2f);
  ASSERT_EQ(s.n, 350);
  // Only part of these 20 fits: the pool fills to MAX and the rest are dropped.
  s.burst({0, 1, 0}, Color::white(), 20, 3, 1, 0.2f);
  EXPECT_EQ(s.n, Sparks::MAX);
  Sparks r;
  // A ring of no dots must return cleanly, although spacing dots around a circle divides by their
  // number.
  r.ring({}, Color::white(), 0, 2, 3, 1, 0.2f);
  EXPECT_EQ(r.n, 0);
  r.ring({5, 0, 5}, Color::white(), 12, 2, 3, 1, 0.2f);
  ASSERT_EQ(r.n, 12);
  for (int i = 0; i < r.n; ++i) {
    float d = glm::length(glm::vec2(r.pos[i].x - 5, r.pos[i].z - 5));
    // Dots start between 0.3 and 0.9 of the radius of 2, measured from the ring's own centre.
    EXPECT_GE(d, 0.6f - 1e-4f);
    EXPECT_LE(d, 1.8f + 1e-4f);
    EXPECT_FLOAT_EQ(r.grav[i], 14.0f);
  }
}

TEST(Sparks, DotsBounceAtTheFloorKeepingAThirdOfTheirSpeed) {
  struct Case {
    float vy;
  };
  for (Case c : {Case{-10.0f}, Case{0.5f}}) {
    Sparks s;
    s.burst({0, 0.1f, 0}, Color::white(), 1, 0, 1, 0.2f, 0, 0);
    // Position and velocity are overwritten after the burst to take its randomness out of the
    // check.
    s.vel[0] = {0, c.vy, 0};
    s.pos[0] = {0, 0.05f, 0};
    s.step(0.01f);
    EXPECT_FLOAT_EQ(s.pos[0].y, Sparks::FLOOR);
    // -10 becomes 3.5. The dot moving at 0.5 also ends below the floor height, so its speed is
    // flipped as well, to -0.175.
    EXPECT_NEAR(s.vel[0].y, -0.35f * c.vy, 1e-5) << c.vy;
  }
}

TEST(Sparks, ShortLivesGoUndrawnAndRisingDotsNeverBounce) {
  Sparks s;
  // A life of 0.01 s is shorter than one frame, so the first step already removes the dots.
  s.burst({0, 1, 0}, Color::white(), 5, 3, 0.01f, 0.2f);
  s.step(1.0f / 60.0f);
  EXPECT_EQ(s.n, 0);
  EXPECT_EQ(s.multimesh->visible_count, 0);

  Sparks up;
  // Negative gravity speeds the dot upwards from rest, so each frame must end higher than the
  // last.
  up.burst({0, 1, 0}, Color::white(), 1, 0.0f, 5.0f, 0.2f, 0.0f, -1.0f);
  float last = 1.0f;
  for (int f = 0; f < 100; ++f) {
    up.step(1.0f / 30.0f);
    EXPECT_GT(up.pos[0].y, last);
    last = up.pos[0].y;
  }
}

TEST(Sparks, DotsShrinkToFortyPercentAndFadeOverTheirLastPart) {
  Sparks s;
  s.burst({0, 5, 0}, Color{1, 1, 1, 1}, 1, 0, 1, 0.2f, 0, 0);
  // Fixed by hand so that the fractions of life below are exact.
  s.span[0] = s.life[0] = 1.0f;
  s.size[0] = 1.0f;
  s.step(0.5f);
  EXPECT_NEAR(s.multimesh->transform(0)[0][0], (0.4f + 0.6f * 0.5f) * Sparks::DRAWN, 1e-5);
  EXPECT_FLOAT_EQ(s.multimesh->color(0).a, 1.0f);
  s.step(0.3f);
  // With 0.2 of its life left the dot is half faded, while at 0.5 left it was still opaque.
  EXPECT_NEAR(s.multimesh->color(0).a, 0.5f, 1e-4);
}

TEST(Sparks, TheDiscIsOpaqueInsideAndClearOutside) {
  Image d = Sparks::disc_image();
  ASSERT_EQ(d.width, 32);
  EXPECT_EQ(d.at(16, 16)[3], 255);
  EXPECT_EQ(d.at(16 + 9, 16)[3], 255);   // 0.56 of the radius
  EXPECT_EQ(d.at(16 + 12, 16)[3], 0);    // 0.78
  // The corners must be clear too, or each dot would show as a square.
  EXPECT_EQ(d.at(0, 0)[3], 0);
}

}  // namespace
}  // namespace qv
