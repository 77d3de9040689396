// The character review rows: boss_view's units, places and facings, and the
// lineup's cursor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/qmath.hpp"
#include "tools/pictures/review.hpp"

namespace qv {
namespace {

namespace review = pics::review;

// Pins the placing rules of the review pictures as plain numbers, without loading a model or
// drawing anything. Unit lists and flags go in; places, turns, camera eyes and file names come
// out. The skin check runs in the tool's order: arguments become a SkinRun, the run picks the
// looks, and the number of looks sets the shots.
TEST(BossView, RowsAndFacings) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> ids;
    std::vector<float> x, yaw;
  };
  const float away = 0.85f * m::PI_F;
  // Neighbours stand 7.2 m apart about x = 0, so two units sit at -3.6 and 3.6. In the default row
  // the second boss_fire is turned away to show its back.
  const Case cases[] = {
      {{}, {"boss", "boss_fire", "boss_fire"}, {-7.2f, 0.0f, 7.2f}, {0.35f, 0.35f, away}},
      {{"giant"}, {"giant"}, {0.0f}, {0.35f}},
      {{"boss", "boss_fire"}, {"boss", "boss_fire"}, {-3.6f, 3.6f}, {0.35f, 0.35f}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> ids = review::boss_units(c.args);
    // The lengths must agree before the loop indexes the expected places and turns.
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
  // The gap is 0.9 + 0.75 * (sum of both scales): 2.4 for 1 and 1, 3.15 for 1 and 2, which puts
  // the third unit at -10.3.
  EXPECT_FLOAT_EQ(x[2], -13.45f + 0.9f + 0.75f * 3.0f);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(SkinView, LooksRowsCamerasAndFiles) {
  namespace review = pics::review;
  const std::vector<std::string> skins = {"falcon", "scorpion", "star"};
  struct Case {
    const char* what;
    std::vector<std::string> positional;
    std::vector<std::pair<std::string, std::string>> flags;
    std::vector<std::string> looks;
    float gap;
    std::vector<std::string> files;
    glm::vec3 eye;
    bool labels;
  };
  // An empty look is the fighter without a skin, and --review leaves it out. With both flags set,
  // --match decides the camera and drops the labels, while --review decides the looks, the gap and
  // the _r ending.
  const Case cases[] = {
      {"no arguments", {}, {}, {"", "falcon", "scorpion", "star"}, 3.3f,
       {"skins_sayyaf_front.png", "skins_sayyaf_back.png"}, {0, 3.4f, 16.2f}, true},
      {"faris --review", {"faris"}, {{"review", ""}}, {"falcon", "scorpion", "star"}, 3.5f,
       {"skins_faris_front_r.png", "skins_faris_back_r.png"}, {0, 2.9f, 12.2f}, true},
      {"--one=lion", {"faris"}, {{"review", ""}, {"one", "lion"}}, {"lion", "lion", "lion"}, 3.5f,
       {"skins_faris_lion_r.png"}, {0, 2.9f, 12.2f}, false},
      {"--review --match", {"faris"}, {{"match", ""}, {"review", ""}}, {"falcon", "scorpion", "star"}, 3.5f,
       {"skins_faris_front_r.png", "skins_faris_back_r.png"}, {0, 21, 15}, false},
      {"--match alone", {"rami"}, {{"match", ""}}, {"", "falcon", "scorpion", "star"}, 3.3f,
       {"skins_rami_front_m.png", "skins_rami_back_m.png"}, {0, 21, 15}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const review::SkinRun run = review::skin_run(c.positional, c.flags);
    const auto looks = review::skin_looks(run, skins);
    EXPECT_EQ(looks, c.looks);
    EXPECT_FLOAT_EQ(review::skin_gap(run), c.gap);
    const auto shots = review::skin_shots(run, int(looks.size()));
    ASSERT_EQ(shots.size(), c.files.size());
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].file, c.files[i]);
      EXPECT_EQ(shots[i].eye, c.eye);
      // One turn per figure, since the caller indexes yaws by look.
      EXPECT_EQ(shots[i].yaws.size(), looks.size());
    }
    EXPECT_EQ(review::skin_labels(run), c.labels);
  }
  // One skin from three sides: three-quarter front, side, back.
  const auto one = review::skin_shots(review::skin_run({"faris"}, {{"one", "lion"}}), 3);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].yaws, (std::vector<float>{0.35f, -1.35f, m::PI_F + 0.4f}));
  // Without --review the single skin gets a closer eye than the 12.2 m in the table.
  EXPECT_EQ(one[0].eye, glm::vec3(0, 2.6f, 9.6f));
  // Four places centred on zero: the first is 1.5 gaps to the left, -1.5 * 3.3.
  EXPECT_FLOAT_EQ(review::row_x(0, 4, 3.3f), -4.95f);
  EXPECT_EQ(review::rarity_word(3), "LEGENDARY");
  EXPECT_EQ(review::rarity_word(9), "LEGENDARY") << "held to the table";
  EXPECT_EQ(review::rarity_col(0), Color::rgb(0x8E8E9A));
}

}  // namespace
}  // namespace qv
