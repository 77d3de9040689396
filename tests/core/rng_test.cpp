/*
 * Pins the raw 32-bit sequence of the generator, then checks the derived draws against it by
 * running a second generator with the same seed. Further tests cover the bounds of ranges, the
 * shape of the normal draw and copying the state. How many raw draws a call takes is part of what
 * is tested, since one draw more or less shifts everything after it.
 */
#include "core/rng.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using qv::Rng;

// The sequence every client, the match server and the tools must share.
// Change these only together with a deliberate change of the generator.
TEST(Rng, GoldenSequence) {
  struct Case {
    uint64_t seed;
    std::vector<uint32_t> first;
  };
  const Case cases[] = {
      {0, {3894649422u, 2055130073u, 2315086854u, 2925816488u, 3443325253u, 1644475139u}},
      {1, {1412771199u, 1791099446u, 124312908u, 1968572995u, 1080415314u, 2578637408u}},
      {0xDEADBEEFCAFEull, {2752572553u, 3826583710u, 200979320u, 1512811171u, 1796171929u, 4152180049u}},
  };
  for (const auto& c : cases) {
    Rng r(c.seed);
    for (size_t i = 0; i < c.first.size(); ++i) EXPECT_EQ(r.randi(), c.first[i]) << "seed " << c.seed << " draw " << i;
  }
}

TEST(Rng, DerivedDrawsTakeDocumentedDraws) {
  Rng a(7), b(7);
  uint32_t u = b.randi();
  EXPECT_EQ(a.randf(), u / 4294967296.0);
  u = b.randi();
  EXPECT_EQ(a.randf_range(2.0, 6.0), 2.0 + 4.0 * (u / 4294967296.0));
  u = b.randi();
  // Seven values fit in -3 to 3; the high half of u * 7 is 0 to 6. A u of 2^31 gives 3, hence 0.
  EXPECT_EQ(a.randi_range(-3, 3), -3 + static_cast<int64_t>((uint64_t(u) * 7) >> 32));
  b.randi();
  b.randi();
  a.randfn();
  EXPECT_EQ(a.state(), b.state()) << "randfn takes exactly two draws";
}

TEST(Rng, RangesStayInBounds) {
  struct Case {
    int64_t lo, hi;
  };
  // Includes reversed ends and spans of 2^32 values and more, too many for one 32-bit draw.
  const Case cases[] = {{0, 0}, {0, 1}, {-5, 5}, {5, -5}, {0, 0xFFFFFFFFLL}, {-(1LL << 40), 1LL << 40}};
  for (const auto& c : cases) {
    Rng r(99);
    int64_t lo = std::min(c.lo, c.hi), hi = std::max(c.lo, c.hi);
    bool saw_lo = false, saw_hi = false;
    for (int i = 0; i < 20000; ++i) {
      int64_t v = r.randi_range(c.lo, c.hi);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      saw_lo |= v == lo;
      saw_hi |= v == hi;
    }
    // Only narrow ranges are sure enough to hit both ends in 20000 draws.
    if (hi - lo < 20) {
      EXPECT_TRUE(saw_lo && saw_hi) << c.lo << ".." << c.hi << " is inclusive";
    }
  }
  Rng r(3);
  for (int i = 0; i < 20000; ++i) {
    double f = r.randf();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
    ASSERT_TRUE(std::isfinite(r.randfn(0, 1)));
  }
}

TEST(Rng, NormalHasItsMeanAndDeviation) {
  Rng r(12345);
  double sum = 0, sq = 0;
  const int n = 200000;
  for (int i = 0; i < n; ++i) {
    double v = r.randfn(10.0, 2.0);
    sum += v;
    sq += v * v;
  }
  double mean = sum / n, dev = std::sqrt(sq / n - mean * mean);
  // The mean's standard error is 2 / sqrt(200000), about 0.0045, well inside the tolerance.
  EXPECT_NEAR(mean, 10.0, 0.03);
  EXPECT_NEAR(dev, 2.0, 0.03);
}

TEST(Rng, StateRoundTrips) {
  Rng a(5);
  a.randi();
  Rng b;
  b.set_state(a.state());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(a.randi(), b.randi());
}
