// The ruins: a night map cut by a river from west to east, crossed at two
// bridges and through the central plaza; ruin walls and pillars to the north,
// a camp of tents and fires to the south.
#include "sim/map_build.hpp"

namespace qv::mapb {

// Fixed tables give the layout, close to mirrored left to right. rng is drawn here for the turn of
// the rubble and handed on to palm, boulder and pot_like, so moving these blocks past one another
// can change what a given seed yields.
void _ruins(MapData& m, Rng& rng) {
  m.theme = theme_of({"#34466F", "#3F5484", "#2B3B60", "#3A4C7A", "#1B2542", "#141A33", "#A9B6EA",
                      0.9, "#E2EAFF", 1.0, -58.0, 28.0, 0.0, true});

  static constexpr double river[4][2] = {{-36, 9}, {-16, 5}, {16, 5}, {36, 9}};
  // The second vector is a half size. The four pieces cover x -45 to -27, -21 to -11, 11 to 21 and
  // 27 to 45, which leaves gaps of 6 for the bridges at -24 and 24 and one of 22 for the plaza. A
  // bridge and its gap have to move together.
  for (const auto& r : river) rect(m, Vec2(r[0], 0.0), Vec2(r[1], 2.5), "river");
  item(m, "bridge", Vec2(-24.0, 0.0));
  item(m, "bridge", Vec2(24.0, 0.0));
  item(m, "plaza", Vec2(0.0, 0.0), 0.0, 10.5);
  circle(m, Vec2(0.0, 0.0), 2.5, "mine");
  for (Vec2 p : MapData::_ring(8.6, 6, 30)) circle(m, p, 0.65, "pillar").lit = true;
  static constexpr double ruins[10][4] = {
      {-25, -35.5, 5, 0.55}, {-29.5, -30.5, 0.55, 4.5}, {-23, -24, 3, 0.55}, {25, -35.5, 5, 0.55},
      {29.5, -30.5, 0.55, 4.5}, {23, -24, 3, 0.55},     {-12, -36.5, 0.55, 3}, {12, -36.5, 0.55, 3},
      {-36, -19, 3, 0.55},   {36, -19, 3, 0.55}};
  // Long thin boxes, 1.1 thick. The first spans x -30 to -20 and the second runs south from its
  // west end, y -35 to -26, so the two meet in a corner.
  for (const auto& r : ruins) rect(m, Vec2(r[0], r[1]), Vec2(r[2], r[3]), "ruin");
  for (double y : {-32.0, -26.0, -20.0, -14.0}) {
    // Two of the four rows are lit. The exact compare works because y comes from the same
    // literals.
    for (double x : {-4.5, 4.5}) circle(m, Vec2(x, y), 0.65, "pillar").lit = (y == -26.0 || y == -14.0);
  }
  static constexpr double rubble[4][3] = {
      {-17, -26, 1.3}, {17, -25.5, 1.3}, {-21, -13, 1.1}, {21, -12.5, 1.2}};
  for (const auto& r : rubble) circle(m, Vec2(r[0], r[1]), r[2], "rubble").rot = 360.0 * rng.randf();
  static constexpr double tents[8][3] = {{-21, 18, 20}, {-12, 27, -30}, {12, 27, 30},
                                         {21, 18, -20}, {-8, 36, 150},  {8, 36, -150},
                                         {-33, 27, 60}, {33, 27, -60}};
  for (const auto& t : tents) circle(m, Vec2(t[0], t[1]), 1.9, "tent").rot = t[2];
  for (Vec2 p : {Vec2(-15.5f, 21.5f), Vec2(15.5f, 21.5f), Vec2(0.0f, 27.0f)}) circle(m, p, 0.8, "fire");
  static constexpr double palms[8][2] = {{-7, 15},     {7, 15},    {-25, 39},  {25, 39},
                                         {-39.5, 18},  {39.5, 18}, {-37, -37}, {37, -37}};
  for (const auto& p : palms) palm(m, rng, Vec2(p[0], p[1]));
  static constexpr double boulders[8][3] = {{-9, -11, 1.1},  {9, -11, 1.1},  {-9, 10, 1.0},
                                            {9, 10, 1.0},    {-35, -25, 1.4}, {35, -25, 1.4},
                                            {-33, 21, 1.3},  {33, 21, 1.3}};
  for (const auto& b : boulders) boulder(m, rng, Vec2(b[0], b[1]), b[2]);
  static constexpr double rz[8][4] = {{-34, -6.5, 4, 2.4}, {-15, -6, 3.4, 2.2}, {15, -6, 3.4, 2.2},
                                      {34, -6.5, 4, 2.4},  {-34, 6.5, 4, 2.4},  {-15, 6, 3.4, 2.2},
                                      {15, 6, 3.4, 2.2},   {34, 6.5, 4, 2.4}};
  for (const auto& z : rz) reeds(m, Vec2(z[0], z[1]), z[2], z[3]);
  for (Vec2 c : {Vec2(-15.0f, -17.0f), Vec2(15.0f, -17.0f), Vec2(-23.0f, 29.0f), Vec2(23.0f, 29.0f)}) {
    quicksand(m, c, 4.5, 3.2);
  }
  for (Vec2 p : {Vec2(-18.0f, 16.0f), Vec2(18.0f, 16.0f), Vec2(-3.0f, 31.0f), Vec2(3.5f, 30.0f)}) {
    pot_like(m, rng, "barrels", p);
  }
  static constexpr double torches[14][2] = {
      {-27.6, -4}, {-20.4, -4}, {-27.6, 4},   {-20.4, 4}, {20.4, -4},  {27.6, -4},  {20.4, 4},
      {27.6, 4},   {-19, -35.5}, {19, -35.5}, {-27, -24}, {27, -24},   {-12, -32.5}, {12, -32.5}};
  // The first eight stand 3.6 to either side of a bridge centre and 4 from the river axis, so on
  // the banks. The last six stand 1 past the end of a ruin wall, as at x -19 beside the wall that
  // ends at -20.
  for (const auto& t : torches) torch(m, Vec2(t[0], t[1]));
}

}  // namespace qv::mapb
