#pragma once
// The centring check's measure: for each cell, how far the centre of the
// ink inside it lies from the cell's centre, in layout units. A plain
// function of an image and the cells, so it is tested on made pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/geom/types.hpp"
#include "platform/image/image.hpp"

namespace qv::center {

struct Cell {
  Rect rect;         // layout units
  std::string word;
  int px = 0;
};

struct Miss {
  float x = 0, y = 0;  // layout units; huge when the cell has no ink
  float worst() const { return std::max(x, y); }
};

constexpr float LIMIT = 1.5f;
constexpr float NO_INK = 1e9f;

// k: window pixels per layout unit. Ink: red above half.
inline Miss measure(const Image& img, const Cell& c, float k) {
  const int y0 = std::max(0, int(std::floor(c.rect.y * k))), y1 = std::min(img.height, int(std::floor((c.rect.y + c.rect.h) * k)));
  const int x0 = std::max(0, int(std::floor(c.rect.x * k))), x1 = std::min(img.width, int(std::floor((c.rect.x + c.rect.w) * k)));
  int lx = x1, ly = y1, hx = -1, hy = -1;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = img.pixels.data() + size_t(y) * size_t(img.width) * size_t(img.channels);
    for (int x = x0; x < x1; ++x) {
      if (row[size_t(x) * size_t(img.channels)] <= 127) continue;
      lx = std::min(lx, x);
      hx = std::max(hx, x);
      ly = std::min(ly, y);
      hy = std::max(hy, y);
    }
  }
  if (hx < 0) return {NO_INK, NO_INK};
  const float cx = (float(lx) + float(hx + 1)) * 0.5f / k, cy = (float(ly) + float(hy + 1)) * 0.5f / k;
  return {std::fabs(cx - (c.rect.x + c.rect.w * 0.5f)), std::fabs(cy - (c.rect.y + c.rect.h * 0.5f))};
}

// The 48 cells: four sizes, twelve words each, eight columns of 156 and six rows of 86.
inline const std::array<const char*, 12>& words() {
  static const std::array<const char*, 12> w = {"مقاتل", "مستوى 1", "مقفل", "استلم", "12/10", "العب",
                                                "قائد",  "يعثر",    "EN",   "250",   "شراء",  "الصقّار"};
  return w;
}
constexpr std::array<int, 4> SIZES = {17, 24, 30, 44};

inline std::vector<Cell> cells() {
  std::vector<Cell> out;
  int i = 0;
  for (int px : SIZES)
    for (const char* w : words()) {
      out.push_back({Rect{20.0f + float(i % 8) * 156.0f, 20.0f + float(i / 8) * 86.0f, 150.0f, 80.0f}, w, px});
      ++i;
    }
  return out;
}

}  // namespace qv::center
