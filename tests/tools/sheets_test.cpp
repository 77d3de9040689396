// The review sheets' layouts: the model sheet's filter, grid, lifts and
// camera on a fixture list of names, and the icon sheet's disc places.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pictures/sheets.hpp"

namespace qv {
namespace {

namespace sheets = pics::sheets;

std::vector<std::string> fixture(int n, const std::string& prefix) {
  std::vector<std::string> v = {"notes.txt", "other_a.glb", "zz_last.glb"};
  for (int i = n; i-- > 0;) v.push_back(prefix + std::to_string(i) + ".glb");
  return v;
}

TEST(ModelSheet, NineNamesMakeOneRowSeenClose) {
  const auto names = sheets::model_names(fixture(9, "king_"), "king_");
  ASSERT_EQ(names.size(), 9u);
  EXPECT_EQ(names.front(), "king_0.glb") << "sorted by name";
  EXPECT_EQ(names.back(), "king_8.glb");
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(sheets::place(names[size_t(i)], i, 9).pos.z, -8.0f);
  EXPECT_FLOAT_EQ(sheets::place(names[0], 0, 9).pos.x, -17.6f);
  EXPECT_FLOAT_EQ(sheets::place(names[4], 4, 9).pos.x, 0.0f);
  const auto cam = sheets::model_camera(9);
  EXPECT_FLOAT_EQ(cam.fov, 40.0f);
  EXPECT_EQ(cam.eye, glm::vec3(0, 9, 4));
}

TEST(ModelSheet, TenNamesPutTheTenthInASecondRowSeenFar) {
  const auto names = sheets::model_names(fixture(10, "pick_"), "pick_");
  ASSERT_EQ(names.size(), 10u);
  const sheets::Placed tenth = sheets::place(names[9], 9, 10);
  EXPECT_FLOAT_EQ(tenth.pos.z, -8.0f + 5.6f) << "5.6 m nearer the camera";
  EXPECT_FLOAT_EQ(tenth.pos.x, -17.6f);
  const auto cam = sheets::model_camera(10);
  EXPECT_FLOAT_EQ(cam.fov, 34.0f);
  EXPECT_EQ(cam.eye, glm::vec3(0, 30, 26));
  // No prefix takes every model, a prefix that matches none takes nothing.
  EXPECT_EQ(sheets::model_names(fixture(10, "pick_"), "").size(), 12u);
  EXPECT_TRUE(sheets::model_names(fixture(10, "pick_"), "nothing_").empty());
  EXPECT_EQ(sheets::model_camera(0).fov, 40.0f);
}

TEST(ModelSheet, LiftsByName) {
  struct Case {
    const char* name;
    float y, scale;
  };
  const Case cases[] = {
      {"pick_x_crown.glb", 0.5f, 1.6f},  // the gear height wins, the pick-up's scale stays
      {"pick_gem.glb", 1.0f, 1.6f},      {"fall_rock.glb", 1.0f, 1.6f},
      {"king_cape.glb", 2.6f, 1.0f},     {"guard_pauldron.glb", 0.5f, 1.0f},
      {"dog_collar.glb", 0.5f, 1.0f},    {"cage.glb", 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    const sheets::Placed p = sheets::place(c.name, 0, 1);
    EXPECT_FLOAT_EQ(p.pos.y, c.y) << c.name;
    EXPECT_FLOAT_EQ(p.scale, c.scale) << c.name;
  }
}

TEST(IconSheet, DiscsInTheirRowsAndColumns) {
  EXPECT_EQ(sheets::power_centre(0), (Vec2{100.0, 110.0}));
  EXPECT_EQ(sheets::power_centre(5), (Vec2{1080.0, 110.0}));
  EXPECT_EQ(sheets::power_centre(6), (Vec2{100.0, 325.0})) << "the second row of six";
  EXPECT_EQ(sheets::spell_centre(3), (Vec2{1260.0, 445.0}));
  EXPECT_EQ(sheets::trait_centre(11), (Vec2{1247.0, 560.0}));
  EXPECT_NE(sheets::power_fill(0), sheets::power_fill(1));
  EXPECT_EQ(sheets::power_fill(0), sheets::power_fill(2));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(MineSheet, ThePicturesSideBySideWhole) {
  std::vector<Image> pics;
  for (uint8_t k = 0; k < 3; ++k) {
    Image p(4, 3, 3);
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint8_t(k * 50 + i);
    pics.push_back(p);
  }
  const Image sheet = pics::sheets::join(pics);
  ASSERT_EQ(sheet.width, 12);
  ASSERT_EQ(sheet.height, 3);
  ASSERT_EQ(sheet.channels, 3);
  // The middle third is the second picture, byte for byte.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(sheet.at(x + 4, y)[c], pics[1].at(x, y)[c]);
  EXPECT_EQ(sheet.at(11, 2)[2], pics[2].at(3, 2)[2]);
  // A missing or odd-sized picture makes no sheet.
  pics[2] = Image(5, 3, 3);
  EXPECT_TRUE(pics::sheets::join(pics).empty());
  EXPECT_TRUE(pics::sheets::join({}).empty());
}

}  // namespace
}  // namespace qv
