// The review sheets' layouts: the model sheet's filter, grid and lifts on a
// fixture list of names, and the icon sheet's disc places.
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

TEST(ModelSheet, NamesSortedAndTheGridAsWideAsTheSheet) {
  const auto names = sheets::model_names(fixture(10, "pick_"), "pick_");
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), "pick_0.glb") << "sorted by name";
  // No prefix takes every model, a prefix that matches none takes nothing.
  EXPECT_EQ(sheets::model_names(fixture(10, "pick_"), "").size(), 12u);
  EXPECT_TRUE(sheets::model_names(fixture(10, "pick_"), "nothing_").empty());
  // Columns by count: one row for a few, about 3 columns to 2 rows for many.
  const std::pair<int, int> cols[] = {{0, 1}, {1, 1}, {3, 3}, {4, 3}, {10, 4}, {222, 19}};
  for (const auto& [n, c] : cols) EXPECT_EQ(sheets::model_cols(n), c) << n;
  // The grid is centred on the origin whatever the cell.
  const sheets::Placed first = sheets::place("a.glb", 0, 4, 2.0f), last = sheets::place("a.glb", 3, 4, 2.0f);
  EXPECT_FLOAT_EQ(first.pos.x, -2.0f);
  EXPECT_FLOAT_EQ(first.pos.z, -0.5f * 2.0f * sheets::DEEP);
  EXPECT_FLOAT_EQ(last.pos.x, -2.0f);
  EXPECT_FLOAT_EQ(last.pos.z, 0.5f * 2.0f * sheets::DEEP) << "the fourth of three columns starts row two";
  // The cell follows most models' footprint, not the one giant.
  std::vector<Aabb> boxes(8);
  for (int i = 0; i < 8; ++i) {
    const float r = i == 5 ? 10.0f : 0.5f;
    boxes[size_t(i)].add({-r, 0, -r});
    boxes[size_t(i)].add({r, 1, r});
  }
  EXPECT_LT(sheets::model_cell(boxes), 2.0f);
  EXPECT_FLOAT_EQ(sheets::model_cell({}), 4.4f);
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
    const sheets::Placed p = sheets::place(c.name, 0, 1, 4.4f);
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
