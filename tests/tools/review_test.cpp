// The character review rows: boss_view's units, places and facings, and the
// lineup's cursor.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "tools/pictures/review.hpp"

namespace qv {
namespace {

namespace review = pics::review;

TEST(BossView, RowsAndFacings) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> ids;
    std::vector<float> x, yaw;
  };
  const float away = 0.85f * std::numbers::pi_v<float>;
  const Case cases[] = {
      {{}, {"boss", "boss_fire", "boss_fire"}, {-7.2f, 0.0f, 7.2f}, {0.35f, 0.35f, away}},
      {{"giant"}, {"giant"}, {0.0f}, {0.35f}},
      {{"boss", "boss_fire"}, {"boss", "boss_fire"}, {-3.6f, 3.6f}, {0.35f, 0.35f}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> ids = review::boss_units(c.args);
    ASSERT_EQ(ids, c.ids);
    for (int i = 0; i < int(ids.size()); ++i) {
      EXPECT_NEAR(review::boss_x(i, int(ids.size())), c.x[size_t(i)], 1e-5) << i;
      EXPECT_FLOAT_EQ(review::boss_yaw(ids, i), c.yaw[size_t(i)]) << i;
    }
  }
}

TEST(Lineup, TheCursorSpacesUnitsByTheirScales) {
  ASSERT_EQ(review::lineup_units().size(), 17u);
  EXPECT_EQ(review::lineup_units().front(), "sayyaf");
  EXPECT_EQ(review::lineup_units().back(), "boss");
  const std::vector<float> x = review::lineup_x({1.0f, 1.0f, 2.0f});
  ASSERT_EQ(x.size(), 3u);
  EXPECT_FLOAT_EQ(x[0], -15.85f);
  EXPECT_FLOAT_EQ(x[1], -13.45f) << "two fighters of scale 1 stand 2.4 m apart";
  EXPECT_FLOAT_EQ(x[2], -13.45f + 0.9f + 0.75f * 3.0f);
}

}  // namespace
}  // namespace qv
