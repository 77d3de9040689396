// The centring check's measure on made pictures: a block of ink placed a
// known distance off its cell's centre, at one and at several window pixels
// per layout unit.
#include <gtest/gtest.h>

#include "tools/center_check/center_measure.hpp"

namespace qv {
namespace {

// A black picture of the cell area scaled by k, with a white block of ink
// w x h layout units whose centre sits (dx, dy) layout units off the cell's.
Image made(const center::Cell& c, float k, float w, float h, float dx, float dy) {
  Image img(int((c.rect.x + c.rect.w) * k) + 8, int((c.rect.y + c.rect.h) * k) + 8, 4);
  const float cx = (c.rect.x + c.rect.w / 2 + dx) * k, cy = (c.rect.y + c.rect.h / 2 + dy) * k;
  const int x0 = int(std::lround(cx - w * k / 2)), y0 = int(std::lround(cy - h * k / 2));
  for (int y = y0; y < y0 + int(std::lround(h * k)); ++y)
    for (int x = x0; x < x0 + int(std::lround(w * k)); ++x) {
      uint8_t* p = img.pixels.data() + (size_t(y) * size_t(img.width) + size_t(x)) * 4;
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  return img;
}

TEST(CenterMeasure, MissesAreJudgedInLayoutUnits) {
  const center::Cell cell{Rect{20, 20, 150, 80}, "EN", 24};
  struct Case {
    const char* what;
    float k, dx, dy;
    bool pass;
  };
  const Case cases[] = {
      {"1.5 off passes", 2, 1.5f, 0, true},
      {"1.6 off fails", 5, 1.6f, 0, false},
      {"1.6 off in y fails", 5, 0, -1.6f, false},
      {"centred", 1, 0, 0, true},
      {"twice the pixels, 1.5 layout units", 2, 0, 1.5f, true},
      {"twice the pixels, 2 layout units", 2, 2, 0, false},
  };
  for (const Case& c : cases) {
    const center::Miss m = center::measure(made(cell, c.k, 40, 20, c.dx, c.dy), cell, c.k);
    EXPECT_NEAR(m.x, std::fabs(c.dx), 1e-4) << c.what;
    EXPECT_NEAR(m.y, std::fabs(c.dy), 1e-4) << c.what;
    EXPECT_EQ(m.worst() <= center::LIMIT, c.pass) << c.what;
  }
}

TEST(CenterMeasure, AnEmptyCellFailsAndTheGridHasFortyEightCells) {
  const center::Cell cell{Rect{20, 20, 150, 80}, "EN", 24};
  const Image dark(200, 120, 4);
  EXPECT_GT(center::measure(dark, cell, 1).worst(), center::LIMIT);
  const std::vector<center::Cell> cells = center::cells();
  ASSERT_EQ(cells.size(), 48u);
  EXPECT_EQ(cells[0].px, 17);
  EXPECT_EQ(cells[47].px, 44);
  EXPECT_EQ(cells[47].rect.x, 20 + 7 * 156);
  EXPECT_EQ(cells[47].rect.y, 20 + 5 * 86);
  EXPECT_EQ(cells[12].word, "مقاتل");
}

}  // namespace
}  // namespace qv
