// Small grounds: the training clearing (also the tutorial's), the trail
// arenas by chapter and the opening film's set.
#include "core/qmath.hpp"
#include "sim/map_build.hpp"

namespace qv::mapb {

namespace {
// Fills a MapData with fixed scenery and a few jittered rings of rocks and palms. The layouts
// append to the lists already in the map and place no spawns, chests or camps. Random values are
// drawn in call order, so adding or moving a draw shifts the ones after it and changes the map a
// seed gives.
constexpr std::string_view kCloth[4] = {"#C9452F", "#EDBB3B", "#2F9488", "#3F6FE0"};

}  // namespace

void _training(MapData& m, Rng& rng) {
  // Corner, then size: the square is centred on the origin and runs from -15 to 15 on both axes.
  m.stage.push_back({Vec2(-15.0f, -15.0f), Vec2(30.0f, 30.0f)});
  for (int k = 0; k < 14; ++k) {
    // The slots are about 0.45 rad apart, more than the 0.2 rad jitter factor, so neighbours keep
    // their order round the ring.
    double a = m::TAU * k / 14.0 + 0.2 * rng.randf();
    double r = 19.0 + 3.0 * rng.randf();
    Vec2 c(m::cos(a) * r, m::sin(a) * r);
    // k = 0, 3, 6, 9 and 12 give five rocks; the other nine slots get palms.
    if (k % 3 == 0) {
      circle(m, c, 1.6 + 1.2 * rng.randf(), "rock");
    } else {
      palm(m, rng, c);
    }
  }
}

void _trail(MapData& m, Rng& rng, int chapter) {
  m.stage.push_back({Vec2(-19.0f, -15.0f), Vec2(38.0f, 30.0f)});
  // Chapter 1 matches neither branch and keeps the theme the map came with.
  if (chapter == 2) {
    m.theme = theme_of({"#34466F", "#3F5484", "#2B3B60", "#3A4C7A", "#1B2542", "#141A33", "#A9B6EA",
                        0.9, "#E2EAFF", 1.0, -58.0, 28.0, 0.0, true});
  } else if (chapter >= 3) {
    m.theme = theme_of({"#B8603E", "#A8523A", "#984832", "#C46C44", "#5A2A22", "#3A1420", "#FFC8A8",
                        0.9, "#FF9A5A", 1.25, -30.0, 60.0, 0.0});
  }
  // Centre and half extents: this wall covers y from -15.2 to -14.0. With the side walls' inner
  // faces at x = -18 and 18, the four enclose a floor of 36 by 28 and overlap at the corners.
  rect(m, Vec2(0.0, -14.6), Vec2(19.0, 0.6), "wall");
  rect(m, Vec2(0.0, 14.6), Vec2(19.0, 0.6), "wall");
  rect(m, Vec2(-18.6, 0.0), Vec2(0.6, 15.0), "wall");
  rect(m, Vec2(18.6, 0.0), Vec2(0.6, 15.0), "wall");
  for (int k = 0; k < 22; ++k) {
    double a = m::TAU * k / 22.0 + 0.15 * rng.randf();
    Vec2 c(23.0 * m::cos(a), 19.0 * m::sin(a));
    // In chapter 1 even slots are rocks and odd ones palms, eleven of each. From chapter 2 on all
    // 22 are rocks.
    if (k % 2 == 0 || chapter >= 2) {
      circle(m, c, 1.8 + 1.4 * rng.randf(), "rock");
    } else {
      palm(m, rng, c);
    }
  }
}

void _film(MapData& m, Rng& rng) {
  static constexpr float stage[6][4] = {{7, -7, 36, 16.5},  {-18, -9, 16, 18}, {-17, 1.5, 46, 13.5},
                                        {-15, 16.5, 30, 5}, {-15, 23.7, 30, 4.2}, {-24, 30, 26, 14}};
  for (const auto& s : stage) m.stage.push_back({Vec2(s[0], s[1]), Vec2(s[2], s[3])});
  _village(m);
  const Vec2 lake(-27.0, 0.0);
  circle(m, lake, 6.8, "lake");
  // The angles run from 65 to 295 degrees, which leaves the side around 0 degrees free of palms.
  for (double a : {65.0, 100.0, 140.0, 180.0, 220.0, 260.0, 295.0}) {
    double d = 9.2 + 1.4 * rng.randf();
    palm(m, rng, lake + dir_deg(a) * d);
  }
  static constexpr double rocks[11][3] = {{16, -11, 3.2},   {23, -10.5, 3.4}, {30, -11, 3.0},
                                          {37, -10.5, 3.4}, {19.5, -16, 2.6}, {33, -17, 2.8},
                                          {18, 13.5, 3.0},  {25, 14, 3.4},    {32, 13.5, 3.0},
                                          {38.5, 13, 3.2},  {29, 19.5, 2.6}};
  for (const auto& r : rocks) circle(m, Vec2(r[0], r[1]), r[2], "rock");
  for (int row = 0; row < 2; ++row) {
    for (int col = 0; col < 4; ++col) {
      // Adding the row shifts the colours by one: row 0 takes cloths 0, 1, 2, 3 and row 1 takes 1,
      // 2, 3, 0, so stalls facing each other differ.
      rect(m, Vec2(-10.5 + 7.0 * col, 22.5 + 6.5 * row), Vec2(2.0, 1.15), "stall").color =
          std::string(kCloth[(row + col) % 4]);
    }
  }
  circle(m, Vec2(0.0, 0.0), 2.5, "mine");
  static constexpr double palms[8][2] = {{-33, -30}, {31, -31}, {-36, 27}, {34, 31},
                                         {19, -24},  {-9, -21}, {20, 26},  {-30, 14}};
  for (const auto& p : palms) palm(m, rng, Vec2(p[0], p[1]));
  static constexpr double boulders[6][3] = {{-21, -25, 1.5}, {24, -27, 1.3}, {-30, 22, 1.4},
                                            {-6, -12.5, 1.0}, {8, -14, 1.1},  {36, 24, 1.3}};
  for (const auto& b : boulders) boulder(m, rng, Vec2(b[0], b[1]), b[2]);
  static constexpr double rz[4][4] = {{-22, -15, 4, 3}, {4, -19, 5, 2.5}, {-24, 21, 4, 3}, {27, 27, 4, 3}};
  for (const auto& z : rz) reeds(m, Vec2(z[0], z[1]), z[2], z[3]);
  quicksand(m, Vec2(-16.0, -28.0), 4.5, 3.2);
  quicksand(m, Vec2(28.0, -24.0), 4.5, 3.0);
  static constexpr double pots[4][2] = {{-12, -29}, {11.5, -28.5}, {-4, -21.5}, {4, -22}};
  for (const auto& p : pots) pot_like(m, rng, "pot", Vec2(p[0], p[1]));
  static constexpr double barrels[3][2] = {{-16, 26}, {16.5, 26.5}, {0.5, 33.5}};
  for (const auto& p : barrels) pot_like(m, rng, "barrels", Vec2(p[0], p[1]));
}

}  // namespace qv::mapb
