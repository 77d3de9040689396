// The deera: ten outer grounds beyond a rocky lip with a gate before each, a
// middle ring of five places (oasis, ruins, canyon, market, marsh) and a walled
// fort round the mine.
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/map_build.hpp"

namespace qv::mapb {

namespace {

using K = std::vector<std::string>;
// The market's users index this with a running counter modulo 4, so the counter may run past the
// end. A change in length must change the modulus too.
constexpr std::string_view kCloth[4] = {"#C9452F", "#EDBB3B", "#2F9488", "#3F6FE0"};

// Shorthand for a polar point: distance from the centre of the map first, then a bearing in
// degrees.
Vec2 P(double r, double b) { return MapData::_pol(r, b); }

// One `_thing` whose rot, scale and variant come from draws in that order.
void thing_drawn(MapData& m, Rng& rng, std::string_view kind, Vec2 pos, double solid,
                 double scale0, double scale_span, int variant) {
  // Each draw has a statement of its own because C++ leaves the evaluation order of call arguments
  // open. Written inside the call, rot and scale could trade draws from one compiler to another.
  double rot = 360.0 * rng.randf();
  double scale = scale0 + scale_span * rng.randf();
  MapData::_thing(m, kind, pos, solid, rot, scale, variant);
}

// A point P(draw in [r0, r1], z + draw in [-span, span]).
Vec2 scatter_at(Rng& rng, double r0, double r1, double z, double span) {
  // Radius is drawn before bearing. The spread is even over radius, not over area, so points fall
  // a little denser toward r0.
  double r = rng.randf_range(r0, r1);
  double b = z + rng.randf_range(-span, span);
  return P(r, b);
}

Vec2 jitter(Rng& rng, Vec2 p) {
  double dx = rng.randf_range(-1.5, 1.5);
  double dy = rng.randf_range(-1.5, 1.5);
  return p + Vec2(dx, dy);
}

// z is the bearing of the zone's middle. Table rows start with a radius and an offset added to z,
// so the positions swing round the map with z.
void place_oasis(MapData& m, Rng& rng, double z) {
  // dress_oasis works out this same point for its boats and lilies, so the two must change
  // together.
  Vec2 lake = P(50, z + 9);
  circle(m, lake, 6.5, "lake");
  for (double a : {20.0, 65.0, 110.0, 160.0, 205.0, 250.0, 300.0, 340.0}) {
    // Puts each palm 8.8 to 10.4 from the lake's centre, at least 2.3 beyond its 6.5 radius.
    double d = 8.8 + 1.6 * rng.randf();
    palm(m, rng, lake + dir_deg(a) * d);
  }
  static constexpr double palms[5][2] = {{61, -20}, {40, -24}, {36, 12}, {62, 26}, {45, -8}};
  for (const auto& p : palms) palm(m, rng, P(p[0], z + p[1]));
  static constexpr double rz[4][4] = {
      {58, -12, 4.5, 3.2}, {41, -15, 4.0, 3.0}, {62, 16, 4.0, 3.0}, {39, 26, 3.6, 2.8}};
  for (const auto& q : rz) reeds(m, P(q[0], z + q[1]), q[2], q[3]);
}

void place_ruins(MapData& m, Rng& rng, double z) {
  static constexpr double boxes[6][4] = {{60, -18, 5, 0.55}, {56, -26, 0.55, 4},
                                         {44, 20, 4.5, 0.55}, {50, 27, 0.55, 4},
                                         {62, 14, 3.5, 0.55}, {38, -14, 0.55, 3.2}};
  // Only the position follows z. The size goes in as plain x and y, with the long side on x in
  // some rows and on y in others.
  for (const auto& b : boxes) rect(m, P(b[0], z + b[1]), Vec2(b[2], b[3]), "ruin");
  for (double r : {36.0, 42.0, 48.0, 54.0, 60.0}) {
    for (double side : {-4.2, 4.2}) {
      // The first term walks out along the zone's axis and the second steps 4.2 sideways, its sign
      // choosing the side. That gives two rows of five pillars, 8.4 apart, with the pairs at 42
      // and 54 lit.
      circle(m, P(r, z) + P(side, z + 90), 0.65, "pillar").lit = (r == 42.0 || r == 54.0);
    }
  }
  static constexpr double rubble[4][3] = {{52, -12, 1.3}, {46, 12, 1.2}, {63, -6, 1.1}, {40, 27, 1.2}};
  for (const auto& r : rubble) circle(m, P(r[0], z + r[1]), r[2], "rubble").rot = 360.0 * rng.randf();
  reeds(m, P(57, z + 24), 3.6, 2.8);
}

void place_canyon(MapData& m, Rng& rng, double z) {
  static constexpr double mesas[10][3] = {{60, -22, 3.8}, {53, -25, 2.8}, {45, -18, 3.4},
                                          {62, -8, 3.0},  {50, 9, 4.0},   {41, -8, 2.6},
                                          {58, 18, 3.6},  {47, 23, 3.0},  {38, 26, 2.6},
                                          {64, 28, 2.6}};
  for (const auto& r : mesas) circle(m, P(r[0], z + r[1]), r[2], "rock").mesa = true;
  static constexpr double boulders[4][3] = {
      {55, -12, 1.3}, {44, -4, 1.1}, {52, 12, 1.2}, {36, -12, 1.2}};
  for (const auto& b : boulders) boulder(m, rng, P(b[0], z + b[1]), b[2]);
  quicksand(m, P(57, z + 8), 3.6, 2.8);
}

// Unlike the other places, nearly everything here is offset from the centre mk in plain x and y.
// The market therefore keeps its layout along the map axes and does not turn with z.
void place_souq(MapData& m, Rng& rng, double z) {
  Vec2 mk = P(50, z);
  // One counter runs through the whole function. The eight stalls take 0 to 7, so each cloth is
  // used twice; the awnings take 8 and 9, cloths 0 and 1; the props take 10 to 13, giving barrels,
  // pot, barrels, pot. Adding a stall shifts all that follow.
  int k = 0;
  item(m, "square", mk, 0.0, 7.5);
  for (double row : {-1.0, 1.0}) {
    for (double col : {-1.5, -0.5, 0.5, 1.5}) {
      rect(m, mk + Vec2(7 * col, 11.5 * row), Vec2(2.0, 1.15), "stall").color =
          std::string(kCloth[k++ % 4]);
    }
  }
  static constexpr double houses[4][5] = {{-17, -3, 2.6, 2.0, 2.8},
                                          {17, 3, 2.6, 2.0, 3.0},
                                          {-15, 17.5, 2.4, 1.9, 2.6},
                                          {15, -17.5, 2.4, 1.9, 3.2}};
  for (const auto& h : houses) {
    rect(m, mk + Vec2(h[0], h[1]), Vec2(h[2], h[3]), "house").height = h[4];
  }
  for (double x : {-10.5, 10.5}) {
    MapZone& a = reeds(m, mk + Vec2(x, 0.0), 2.2, 3.4);
    a.awning = true;
    a.color = std::string(kCloth[k++ % 4]);
  }
  static constexpr double props[4][2] = {{-6, 6.5}, {6.5, -6}, {-20, 9}, {20, -9}};
  for (const auto& p : props) pot_like(m, rng, (k++ % 2 == 0) ? "barrels" : "pot", mk + Vec2(p[0], p[1]));
}

// Only the boulders are given rng, so editing the quicksand or reeds leaves the sequence of draws
// as it was.
void place_marsh(MapData& m, Rng& rng, double z) {
  static constexpr double qz[5][4] = {{60, -19, 5.2, 3.6}, {46, -23, 4.4, 3.2}, {53, -8, 4.6, 3.2},
                                      {61, 21, 4.6, 3.4},  {43, 22, 4.4, 3.2}};
  for (const auto& q : qz) quicksand(m, P(q[0], z + q[1]), q[2], q[3]);
  reeds(m, P(38, z + 5), 3.6, 2.6);
  reeds(m, P(64, z - 6), 3.6, 2.6);
  static constexpr double boulders[3][3] = {{40, -12, 1.1}, {63, 31, 1.2}, {36, -28, 1.1}};
  for (const auto& b : boulders) boulder(m, rng, P(b[0], z + b[1]), b[2]);
}

// ---- dress -------------------------------------------------------------------

void dress_oasis(MapData& m, Rng& rng, double z) {
  Vec2 lake = P(50, z + 9);
  MapData::_thing(m, "boat", lake + Vec2(1.6, 0.8), 0, 35, 1, 1);
  MapData::_thing(m, "boat", lake + Vec2(-6.4, 3.4), 0.9, -50, 0.9, 0);
  for (Vec2 q : {Vec2(-2.6, -2.2), Vec2(2.8, -3.0), Vec2(-1.0, 3.4)}) MapData::_thing(m, "lily", lake + q);
  MapData::_thing(m, "well", P(52, z - 17), 1.4, z, 1, 0);
  for (int k = 0; k < 16; ++k) {
    Vec2 at = scatter_at(rng, 34, 66, z, 31);
    // A flower within 10 of the lake's centre is dropped, not drawn again. Its two draws are still
    // spent, so later pieces do not depend on the outcome, and fewer than 16 flowers may appear.
    if (at.distance_to(lake) > 10.0) MapData::_thing(m, "flowers", at, 0, 0, 1, k);
  }
  for (int k = 0; k < 34; ++k) {
    // A span of 33 stays inside the 36 degrees a middle zone has on either side of z.
    Vec2 at = scatter_at(rng, 33, 67, z, 33);
    thing_drawn(m, rng, "tuft", at, 0, 0.8, 0.6, k);
  }
  for (int k = 0; k < 9; ++k) {
    Vec2 at = scatter_at(rng, 34, 66, z, 32);
    thing_drawn(m, rng, "bush", at, 0, 0.9, 0.5, k % 3);
  }
}

void dress_ruins(MapData& m, Rng& rng, double z) {
  item(m, "plaza", P(48, z), 0.0, 9.0);
  for (auto [r, v] : {std::pair{64.0, 0}, std::pair{34.0, 1}}) {
    Vec2 c = P(r, z);
    // The arch has solid 0, and the two circles below stand in for its feet. Their offset of 2.86
    // is 2.2 times the scale of 1.3, so a new scale needs a new offset.
    MapData::_thing(m, "arch", c, 0, -z, 1.3, v);
    circle(m, c + P(-2.86, z + 90), 0.6, "solid");
    circle(m, c + P(2.86, z + 90), 0.6, "solid");
  }
  MapData::_thing(m, "statue", P(47, z - 22), 1.3, 200, 1.15, 0);
  MapData::_thing(m, "statue", P(57, z + 9), 1.3, 120, 1, 1);
  static constexpr double cols[3][3] = {{41, 14, 30}, {58, -11, 110}, {36, -24, 70}};
  for (const auto& c : cols) MapData::_thing(m, "column_down", P(c[0], z + c[1]), 1.2, c[2], 1, 0);
  static constexpr double torches[4][2] = {{48, -11.5}, {48, 11.5}, {39.5, 6.5}, {56.5, -6.5}};
  for (const auto& t : torches) torch(m, P(t[0], z + t[1]));
  for (int k = 0; k < 8; ++k) {
    Vec2 at = scatter_at(rng, 34, 66, z, 32);
    // Variants 3 to 5; the oasis uses 0 to 2 of the same kind.
    thing_drawn(m, rng, "bush", at, 0, 0.8, 0.4, 3 + k % 3);
  }
}

void dress_canyon(MapData& m, Rng& rng, double z) {
  Vec2 s = P(62.5, z);
  MapData::_thing(m, "rock_arch", s, 0, -z, 1, 0);
  // Centres 11.2 apart with a radius of 2 each leave 7.2 to pass through under the arch.
  circle(m, s + P(-5.6, z + 90), 2.0, "solid");
  circle(m, s + P(5.6, z + 90), 2.0, "solid");
  static constexpr double hoodoos[3][3] = {{66, 20, 1.0}, {33, 9, 0.85}, {66, -29, 1.1}};
  for (const auto& h : hoodoos) {
    double rot = 360.0 * rng.randf();
    // The third column is the scale and also sizes the solid: 0.85 gives 1.02.
    MapData::_thing(m, "hoodoo", P(h[0], z + h[1]), 1.2 * h[2], rot, h[2], 0);
  }
  MapData::_thing(m, "bones", P(55, z - 14), 1.5, 40, 1, 0);
  MapData::_thing(m, "bones", P(40, z + 15), 1.3, 250, 0.8, 0);
  static constexpr double crystals[6][2] = {{57, -18.5}, {44, 6.5}, {63, 11},
                                            {36, -21},   {52, 29},  {46, -9}};
  for (const auto& c : crystals) {
    // Three draws per crystal, in the order rot, scale, variant. Keep them as separate statements
    // so the order stays fixed.
    double rot = 360.0 * rng.randf();
    double scale = 0.9 + 0.4 * rng.randf();
    int v = whole_mod(rng, 3);
    MapData::_thing(m, "crystal", P(c[0], z + c[1]), 0.6, rot, scale, v);
  }
  MapData::_thing(m, "banner", P(66, z - 15), 0, 180 - z, 1, 1);
  MapData::_thing(m, "banner", P(66, z + 14), 0, 180 - z, 1, 0);
}

void dress_souq(MapData& m, Rng& rng, double z) {
  Vec2 mk = P(50, z);
  // This counter is separate from the one in place_souq and only numbers variants: carpets take 0
  // to 9, carts 10 to 13.
  int k = 0;
  MapData::_thing(m, "fountain", mk, 2.0, 0, 1, 0);
  static constexpr double carpets[10][3] = {{-4.6, 4.6, 45}, {4.6, -4.6, 45}, {-7, -8, 0},
                                            {0, -8, 0},      {7, -8, 0},      {-7, 8, 0},
                                            {0, 8, 0},       {7, 8, 0},       {-17, -7.5, 90},
                                            {17, 7.5, 90}};
  for (const auto& c : carpets) MapData::_thing(m, "carpet", mk + Vec2(c[0], c[1]), 0, c[2], 1, k++);
  static constexpr double lanterns[4][4] = {
      {-14.5, 0, 90, 15}, {14.5, 0, 90, 15}, {0, -15.5, 0, 22}, {0, 15.5, 0, 22}};
  // The last column goes in as the scale, so a string of lanterns is given 15 or 22 where other
  // pieces have about 1.
  for (const auto& l : lanterns) MapData::_thing(m, "lanterns", mk + Vec2(l[0], l[1]), 0, l[2], l[3], 0);
  static constexpr double carts[4][2] = {{-22, -11}, {22, 11}, {5, 21}, {-6, -21}};
  for (const auto& c : carts) {
    double rot = 360.0 * rng.randf();
    MapData::_thing(m, "cart", mk + Vec2(c[0], c[1]), 1.2, rot, 1, k++);
  }
  circle(m, mk + Vec2(-23.0, 12.0), 1.9, "tent").rot = 60.0;
  circle(m, mk + Vec2(23.0, -12.0), 1.9, "tent").rot = -120.0;
  static constexpr double torches[4][2] = {{-10, -13.5}, {10, 13.5}, {-19.5, 4}, {19.5, -4}};
  for (const auto& t : torches) torch(m, mk + Vec2(t[0], t[1]));
}

void dress_marsh(MapData& m, Rng& rng, double z) {
  Vec2 w = P(52, z + 11);
  MapData::_thing(m, "wreck", w, 2.4, 25, 1, 0);
  // Unit vector along the wreck, using the same 25 degrees as its rot. Circles of 1.7 at -3.4 and
  // 3.6 overlap the middle solid of 2.4, so the hull blocks from about -5.1 to 5.3 without a gap.
  // Change the angle in all three places.
  Vec2 along(m::sin(m::deg_to_rad(25.0)), m::cos(m::deg_to_rad(25.0)));
  for (double t : {-3.4, 3.6}) circle(m, w + along * t, 1.7, "solid");
  MapData::_thing(m, "planks", P(45, z + 14), 0, 20, 6, 0);
  static constexpr double trees[10][2] = {{64, -29}, {57, -3.5}, {49, -15}, {40, -8}, {36, 12},
                                          {45, 6},   {60, 9},    {65, 14},  {53, 29}, {38, -25}};
  for (const auto& t : trees) thing_drawn(m, rng, "dead_tree", P(t[0], z + t[1]), 0.35, 0.9, 0.5, 0);
  static constexpr double pools[5][3] = {
      {57, -28, 2.2}, {41, -16, 1.8}, {47, 28, 2.0}, {63, 4, 1.6}, {36, 20, 1.6}};
  for (const auto& p : pools) MapData::_thing(m, "pool", P(p[0], z + p[1]), 0, 0, p[2], 0);
  for (int k = 0; k < 10; ++k) {
    Vec2 at = scatter_at(rng, 34, 66, z, 32);
    thing_drawn(m, rng, "salt", at, 0, 0.8, 0.6, 0);
  }
}

}  // namespace

// Lays the ground plan from the centre outward: fort, then rock walls and planting for each outer
// ground, then the middle places. All of it draws from one rng, so adding, removing or moving a
// draw changes everything placed after it for the same seed.
void _deera(MapData& m, Rng& rng) {
  m.big = true;
  m.half = MapData::DEERA_HALF;
  m.bound = MapData::DEERA_HALF - 2.5;
  m.match_time = MapData::DEERA_TIME;

  item(m, "plaza", Vec2(0.0, 0.0), 0.0, 11.0);
  circle(m, Vec2(0.0, 0.0), 2.5, "mine");
  for (Vec2 p : MapData::_ring(8.8, 6, 30)) circle(m, p, 0.65, "pillar").lit = true;
  for (Vec2 p : MapData::_ring(29, 10, 18)) circle(m, p, 1.9, "tower");
  for (Vec2 p : MapData::_ring(29, 10, 0)) torch(m, p);

  for (int i = 0; i < 10; ++i) {
    double base = 36.0 * i;
    // base is the middle of outer ground i and a is the border with the next one, half of 36
    // degrees further on.
    double a = 18.0 + base;
    // Runs a wall of rocks outward along the border. Steps of 4 against radii of at least 2.7 make
    // neighbours overlap even with the shaken bearing.
    for (double r = 72.0;; r += 4.0) {
      Vec2 c = P(r, a + rng.randf_range(-0.6, 0.6));
      // The test is on x and y, not on r, because the map is square: a slanting wall runs further
      // out than one along an axis. The last pass spends its bearing draw but no radius draw.
      if (std::max(m::abs(c.x), m::abs(c.y)) > 123.0) break;
      circle(m, c, rng.randf_range(2.7, 3.3), "rock");
    }
    const double first = MapData::DEERA_GATE + 2.4;
    // The lip runs from one gate to the next, held back 2.4 degrees at both ends. The extra 0.01
    // keeps a rock that should land exactly on the end from being lost to rounding.
    const double last = 36.0 - MapData::DEERA_GATE - 2.4 + 0.01;
    for (int j = 0; first + 3.2 * j <= last; ++j) {
      // Steps of 3.2 degrees at radius 70 are about 3.9 apart, less than two radii of 2.6, so the
      // lip has no gaps between its rocks.
      double b = base + first + 3.2 * j;
      Vec2 c = P(70.0 + rng.randf_range(-0.5, 0.5), b);
      circle(m, c, rng.randf_range(2.6, 3.1), "rock");
    }
    palm(m, rng, P(73, base - 7.5));
    palm(m, rng, P(73, base + 7.5));
    palm(m, rng, P(114, base - 13));
    palm(m, rng, P(113, base + 12));
    boulder(m, rng, P(100, base - 14), 1.3);
    boulder(m, rng, P(88, base + 13), 1.2);
  }

  // Zone zi sits at 72 * zi: oasis 0, ruins 72, canyon 144, market 216, marsh 288. The switch in
  // _deera_dress must keep the same order, or a place gets another's dressing.
  for (int zi = 0; zi < 5; ++zi) {
    double z = 72.0 * zi;
    switch (zi) {
      case 0: place_oasis(m, rng, z); break;
      case 1: place_ruins(m, rng, z); break;
      case 2: place_canyon(m, rng, z); break;
      case 3: place_souq(m, rng, z); break;
      default: place_marsh(m, rng, z); break;
    }
  }
}

void _deera_dress(MapData& m, Rng& rng) {
  for (int i = 0; i < 10; ++i) {
    double a = 18.0 + 36.0 * i;
    for (double side : {-1.0, 1.0}) {
      double wb = a + 6.6 * side;
      MapData::_thing(m, "stonewall", P(29, wb), 0, -wb, 4.6);
      // Solids for the wall piece above, on both sides of bearing a. At radius 29 they stand about
      // 1 apart with a radius of 0.95, so they overlap, and some 15 degrees stay open around each
      // multiple of 36.
      for (double t : {4.4, 6.4, 8.4}) circle(m, P(29, a + side * t), 0.95, "solid");
      double bb = a + 10.4 * side;
      MapData::_thing(m, "banner", P(30.6, bb), 0, 180 - bb, 1, i);
    }
  }
  for (int k = 0; k < 5; ++k) MapData::_thing(m, "carpet", P(19, 72.0 * k), 0, -72.0 * k, 1.7, k);
  // Two pairs, 7 degrees either side of bearings 0 and 180, with the variants swapped so that each
  // pair has one of both.
  for (auto [b, v] : {std::pair{-7.0, 0}, std::pair{7.0, 1}, std::pair{173.0, 1}, std::pair{187.0, 0}}) {
    MapData::_thing(m, "statue", P(34, b), 1.3, 180 - b, 1, v);
  }
  for (int i = 0; i < 10; ++i) {
    double s = 36.0 * i;
    circle(m, P(114.5, s - 5), 1.9, "tent").rot = 180 - s;
    circle(m, P(109.5, s - 3.4), 0.8, "fire");
    MapData::_thing(m, "banner", P(107, s + 3.6), 0, 180 - s, 1, i);
    // Draws for cart, barrels and pot are taken one by one just before use, which fixes their
    // place in the stream.
    double cart_rot = 360.0 * rng.randf();
    MapData::_thing(m, "cart", P(99, s + 5.5), 1.2, cart_rot, 1, i);
    MapData::_thing(m, "carpet", P(111, s - 1.2), 0, -s, 1, i);
    MapData::_thing(m, "well", P(108, s - 14), 1.4, -s, 0.9, 0);
    double rb = 360.0 * rng.randf();
    item(m, "barrels", P(112.5, s + 3), rb, 1.0, i % 2);
    double rp = 360.0 * rng.randf();
    item(m, "pot", P(116, s - 1.5), rp, 1.0, i % 2);
    torch(m, P(74.5, s - 5.5));
    torch(m, P(74.5, s + 5.5));
    for (int k = 0; k < 6; ++k) {
      // A span of 15 keeps the tufts within the ground's 18 degrees on either side of s.
      Vec2 at = scatter_at(rng, 76, 116, s, 15);
      thing_drawn(m, rng, "tuft", at, 0, 0.7, 0.5, k);
    }
    for (int k = 0; k < 3; ++k) {
      Vec2 at = scatter_at(rng, 76, 114, s, 14);
      thing_drawn(m, rng, "bush", at, 0, 0.8, 0.4, 3 + k);
    }
  }
  for (int zi = 0; zi < 5; ++zi) {
    double z = 72.0 * zi;
    switch (zi) {
      case 0: dress_oasis(m, rng, z); break;
      case 1: dress_ruins(m, rng, z); break;
      case 2: dress_canyon(m, rng, z); break;
      case 3: dress_souq(m, rng, z); break;
      default: dress_marsh(m, rng, z); break;
    }
  }
}

// Dressing goes in first, so its solids are already in m when clear is asked for each spawn, camp,
// chest and crate. It also spends its draws before the crates are jittered.
void _deera_markers(MapData& m, Rng& rng) {
  _deera_dress(m, rng);
  for (int i = 0; i < 10; ++i) {
    double s = 36.0 * i;
    m.spawns.push_back(m.clear(P(104, s), 2.2));
    // The last column is the number of ghouls, 13 for each outer ground.
    static constexpr double camps[5][3] = {{111, -9, 3}, {111, 9, 2}, {95, -9, 2}, {93, 10, 3}, {81, 0, 3}};
    for (const auto& c : camps) {
      m.camps.push_back({m.clear(P(c[0], s + c[1]), 1.6), K(static_cast<size_t>(c[2]), "ghoul")});
    }
    m.chests.push_back({m.clear(P(94, s), 2.0), 0});
    m.chests.push_back({m.clear(P(80, s + 9), 2.0), 0});
    static constexpr double crates[3][2] = {{114, 0}, {101, 12}, {86, -11}};
    for (const auto& c : crates) {
      // Jitter comes before clear, so the point handed to clear is the shifted one.
      Vec2 at = jitter(rng, P(c[0], s + c[1]));
      m.crates.push_back(m.clear(at, 1.4));
    }
  }
  for (int zi = 0; zi < 5; ++zi) {
    double z = 72.0 * zi;
    // Swaps the brute and warlock camps in every other zone, so the two camps facing each other
    // over a border match: z + 30 of zone 0 and z - 30 of zone 1 both lead with a warlock. Zones 4
    // and 0 are both even, so that border is mixed.
    bool flip = zi % 2 == 0;
    K bgg{"brute", "ghoul", "ghoul"}, wgg{"warlock", "ghoul", "ghoul"};
    m.camps.push_back({m.clear(P(61, z - 30), 1.8), flip ? bgg : wgg});
    m.camps.push_back({m.clear(P(61, z + 30), 1.8), flip ? wgg : bgg});
    m.camps.push_back({m.clear(P(49, z - 13), 1.8), K{"brute", "warlock"}});
    m.camps.push_back({m.clear(P(49, z + 15), 1.8), K{"brute", "ghoul"}});
    m.camps.push_back({m.clear(P(38, z + 2), 1.8), flip ? K{"brute", "warlock"} : K{"warlock", "ghoul"}});
    // The number beside a chest rises inward: 0 in the outer grounds, 1 here, 2 in the fort.
    m.chests.push_back({m.clear(P(57, z - 3), 2.0), 1});
    m.chests.push_back({m.clear(P(42, z - 22), 2.0), 1});
    m.chests.push_back({m.clear(P(42, z + 22), 2.0), 1});
    for (Vec2 c : {P(65, z - 10), P(65, z + 10), P(34, z - 30)}) {
      Vec2 at = jitter(rng, c);
      m.crates.push_back(m.clear(at, 1.4));
    }
  }
  for (Vec2 p : MapData::_ring(18, 4, 45)) m.camps.push_back({m.clear(p, 2.2), {"giant"}});
  for (Vec2 p : MapData::_ring(24, 3, 0)) m.chests.push_back({m.clear(p, 2.0), 2});
  for (Vec2 p : MapData::_ring(14, 4, 0)) m.crates.push_back(m.clear(p, 1.4));
}

}  // namespace qv::mapb
