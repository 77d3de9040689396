// The oasis: a village to the north, a lake to the west, a rock field to the
// east, a market to the south and the gem mine in the middle.
#include "sim/map_build.hpp"

namespace qv::mapb {

// The walled village to the north: four houses, the tower and the walls. No draws.
void _village(MapData& m) {
  // Centre, half extents and height. The first house spans x from -11.7 to -5.3 and y from -35.4
  // to -30.6.
  struct Box {
    double x, y, hx, hy, height;
  };
  static constexpr Box houses[4] = {{-8.5, -33, 3.2, 2.4, 3.3},
                                    {8.5, -33, 3.2, 2.4, 3.0},
                                    {-7, -25, 2.6, 2.0, 2.6},
                                    {7, -25, 2.6, 2.0, 2.8}};
  for (const auto& b : houses) rect(m, Vec2(b.x, b.y), Vec2(b.hx, b.hy), "house").height = b.height;
  // The two northern houses end at x = -5.3 and 5.3, which leaves 3.4 free on either side of the
  // tower.
  circle(m, Vec2(0.0, -30.5), 1.9, "tower");
  // Centre, then half extents. The two southern pieces cover x from -15 to -8 and from 8 to 15, so
  // the village is open between them over a width of 16.
  static constexpr double walls[4][4] = {
      {-15, -30, 0.35, 7}, {15, -30, 0.35, 7}, {-11.5, -21.5, 3.5, 0.35}, {11.5, -21.5, 3.5, 0.35}};
  for (const auto& w : walls) rect(m, Vec2(w[0], w[1]), Vec2(w[2], w[3]), "wall");
}

// _ruins, _souq, _deera and _wadi forward here, so a change to this layout changes them too. The
// calls that take rng must keep their order, or the same seed gives another map.
void _oasis(MapData& m, Rng& rng) {
  _village(m);
  const Vec2 lake(-26.0, 0.0);
  circle(m, lake, 6.8, "lake");
  static constexpr double rocks[7][3] = {{23.5, -9.5, 3.6}, {29.5, -12, 2.8}, {27, 5, 4.0},
                                         {33, 6.5, 2.6},    {21, 13.5, 2.8},  {34.5, -7.5, 2.3},
                                         {28.5, -3.5, 1.6}};
  for (const auto& r : rocks) circle(m, Vec2(r[0], r[1]), r[2], "rock");
  static constexpr std::string_view cloth[4] = {"#C9452F", "#EDBB3B", "#2F9488", "#3F6FE0"};
  static constexpr double rows[2] = {22.5, 29};
  static constexpr double cols[4] = {-10.5, -3.5, 3.5, 10.5};
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Row and column together pick the cloth, so neighbours along a row and across the rows
      // differ.
      rect(m, Vec2(cols[j], rows[i]), Vec2(2.0, 1.15), "stall").color =
          std::string(cloth[(i + j) % 4]);
    }
  }
  circle(m, Vec2(0.0, 0.0), 2.5, "mine");
  for (double a : {200.0, 230.0, 262.0, 300.0, 335.0, 20.0, 150.0}) {
    // The lake's radius is 6.8, so palms stand at least 2.4 beyond its edge. One value is drawn
    // for each angle, in list order.
    double dist = 9.2 + 1.6 * rng.randf();
    palm(m, rng, lake + dir_deg(a) * dist);
  }
  static constexpr double palms[10][2] = {{-18, -36}, {18.5, -36.5}, {-37, -25}, {37, -23},
                                          {-36.5, 27}, {36, 25},     {-15, 38},  {15, 39},
                                          {8, -18.5},  {-3.5, 17.5}};
  for (const auto& p : palms) palm(m, rng, Vec2(p[0], p[1]));
  static constexpr double boulders[10][3] = {{-21, -25, 1.5}, {21, -27, 1.3}, {-32, -14, 1.2},
                                             {-31, 15, 1.4},  {-12, 27, 1.2}, {18, 31, 1.4},
                                             {-7, -9, 1.0},   {8, 10, 1.0},   {32, 17, 1.3},
                                             {-15, 9, 1.1}};
  for (const auto& b : boulders) boulder(m, rng, Vec2(b[0], b[1]), b[2]);
  // Centre, then the radii along x and y. The first four zones lie round the mine, one on each
  // side.
  static constexpr double rz[8][4] = {{0, -15, 5, 2.5},  {-12, 0, 2.5, 5}, {12, 1.5, 2.5, 5},
                                      {0, 15, 5, 2.5},   {-23, -18, 4, 3}, {25, 25, 4, 3},
                                      {-25, 23, 4, 3},   {27, -25, 4, 3}};
  for (const auto& z : rz) reeds(m, Vec2(z[0], z[1]), z[2], z[3]);
  static constexpr double qz[4][4] = {
      {-16, -15, 5, 3.5}, {16, -18, 4.5, 3}, {15, 21, 5, 3.5}, {-18, 17, 4.5, 3.5}};
  for (const auto& z : qz) quicksand(m, Vec2(z[0], z[1]), z[2], z[3]);
}

}  // namespace qv::mapb
