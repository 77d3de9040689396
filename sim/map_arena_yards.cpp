// The three team yards with a rule of their own: the ford (deep and shallow
// water), the souq alleys (breakable goods) and the wind dunes (whirlwinds).
#include <string_view>

#include "core/qmath.hpp"
#include "sim/map_arena.hpp"

namespace qv::mapb {

namespace {

// c is the centre and h the half size, so a band from lo to hi is passed as (lo + hi) / 2 and (hi
// - lo) / 2 throughout the ford.
void water(std::vector<WaterBox>& to, Vec2 c, Vec2 h) { to.push_back({c, h}); }

// A decor item for each point: rot 360 x draw, then variant whole draw mod n.
template <size_t N>
void strewn(MapData& m, Rng& rng, std::string_view kind, const std::array<Vec2, N>& at,
            double scale, uint32_t variants) {
  for (Vec2 p : at) {
    // Two statements fix the order of the draws, which inside the item() call would be left open.
    double rot = 360.0 * draw(rng);
    int v = whole_mod(rng, variants);
    item(m, kind, p, rot, scale, v);
  }
}

template <size_t N>
void goods(MapData& m, std::string_view kind, const std::array<Vec2, N>& at) {
  for (Vec2 p : at) m.goods.push_back({p, std::string(kind)});
}
// A braced list cannot supply N to the template above, so such calls need this overload.
void goods(MapData& m, std::string_view kind, std::initializer_list<Vec2> at) {
  for (Vec2 p : at) m.goods.push_back({p, std::string(kind)});
}

}  // namespace

// ---- the ford ---------------------------------------------------------------------

void _ford(MapData& m, Rng& rng) {
  static const ThemeColours ford{"#C9B57E", "#BCA972", "#AE9A64", "#D6C38E", "#6F7C48",
                                 "#BFD6CC", "#E2EEDA", 0.95,      "#FFF0D2", 1.3,
                                 -52.0,     -32.0,     0.0};
  using M = MapData;
  _yard(m, theme_of(ford));
  m.idea = "ford";
  const double ay = m.yard.y + 0.1;  // the water runs just under the end walls
  mine(m);
  // Deep side channels beside the island, each crossed by a short bridge at y = 0.
  const double hx = (M::FORD_X - M::ISLE_X) / 2.0;
  for (double sx : {-1.0, 1.0}) {
    const double cx = sx * (M::FORD_X + M::ISLE_X) / 2.0;
    for (double sy : {-1.0, 1.0}) {
      // Covers y from BRIDGE_W to ISLE_Y, so BRIDGE_W is half the width of the dry strip. The
      // bridge is that gap between the boxes; the planks item only has to match it.
      water(m.deep, Vec2(cx, sy * (M::ISLE_Y + M::BRIDGE_W) / 2.0),
            Vec2(hx, (M::ISLE_Y - M::BRIDGE_W) / 2.0));
    }
    item(m, "planks", Vec2(cx, 0.0), 0.0, M::FORD_X - M::ISLE_X + 1.4, 0);
  }
  // The two fords, the whole river wide.
  for (double sy : {-1.0, 1.0}) {
    water(m.shallows, Vec2(0.0, sy * (M::ISLE_Y + M::FORD_Y) / 2.0),
          Vec2(M::FORD_X, (M::FORD_Y - M::ISLE_Y) / 2.0));
  }
  // Deep water either side of the long bridges, shallows along the end walls.
  for (double sy : {-1.0, 1.0}) {
    // This box stops at SPAN_Y - BRIDGE_W and the next starts at SPAN_Y + BRIDGE_W, which leaves
    // the long bridge dry. Change BRIDGE_W and both bridge kinds change together.
    water(m.deep, Vec2(0.0, sy * (M::FORD_Y + M::SPAN_Y - M::BRIDGE_W) / 2.0),
          Vec2(M::FORD_X, (M::SPAN_Y - M::BRIDGE_W - M::FORD_Y) / 2.0));
    water(m.deep, Vec2(0.0, sy * (M::SPAN_Y + M::BRIDGE_W + M::WALL_FORD) / 2.0),
          Vec2(M::FORD_X, (M::WALL_FORD - M::SPAN_Y - M::BRIDGE_W) / 2.0));
    // Starts where the deep box ends, at WALL_FORD, and runs to ay, leaving no dry line between
    // them.
    water(m.shallows, Vec2(0.0, sy * (M::WALL_FORD + ay) / 2.0),
          Vec2(M::FORD_X, (ay - M::WALL_FORD) / 2.0));
    item(m, "planks", Vec2(0.0, sy * M::SPAN_Y), 0.0, 2.0 * M::FORD_X + 1.4, 0);
  }
  // Land.
  _grass(m, _four(4.0, 5.4), 1.6, 1.5);
  _blocks(m, {Vec2(-15.5, 0.0), Vec2(15.5, 0.0)}, Vec2(0.55, 2.2), "wall");
  _grass(m, _four(12.0, 4.2), 2.2, 2.0);
  _rounds(m, _four(12.6, 9.4), 1.1, "rock");
  _grass(m, _four(13.4, 14.0), 2.6, 1.9);
  _rounds(m, _four(12.2, 15.3), 0.9, "rock");
  _rounds(m, _four(12.2, 20.7), 0.9, "rock");
  _grass(m, _four(14.6, 18.0), 1.8, 1.6);
  _grass(m, _four(12.8, 23.5), 2.4, 1.4);
  _blocks(m, _four(22.0, 3.4), Vec2(2.0, 0.6), "ruin");
  _grass(m, {Vec2(-27.5, 0.0), Vec2(27.5, 0.0)}, 2.0, 2.4);
  _grass(m, _four(22.5, 9.6), 5.0, 2.2);
  _blocks(m, _four(18.0, 12.2), Vec2(1.8, 0.55), "wall");
  _blocks(m, _four(30.5, 11.0), Vec2(0.65, 2.2), "ruin");
  _blocks(m, _four(24.5, 19.5), Vec2(0.55, 2.4), "wall");
  _grass(m, _four(19.0, 21.0), 3.0, 2.0);
  _rounds(m, _four(31.0, 20.0), 1.3, "rock");
  _grass(m, _four(36.0, 22.0), 2.4, 2.0);
  _grass(m, _four(36.0, 14.5), 2.4, 2.2);
  // Water scenery.
  strewn(m, rng, "pebble", _four(2.5, 9.0), 1.1, 5);
  strewn(m, rng, "pebble", _four(6.4, 10.4), 1.1, 5);
  strewn(m, rng, "pebble", _four(4.0, 23.6), 1.1, 5);
  for (Vec2 p : _four(4.0, 14.0)) item(m, "lily", p, 0.0, 0.8, 0);
  for (Vec2 p : _four(6.6, 3.2)) item(m, "lily", p, 0.0, 0.8, 0);
  strewn(m, rng, "tuft", _four(9.6, 5.5), 0.9, 4);
  strewn(m, rng, "tuft", _four(9.6, 13.2), 0.9, 4);
  strewn(m, rng, "tuft", _four(9.6, 21.0), 0.9, 4);
  // The two boats are half a turn apart about the centre: both coordinates change sign and 74
  // degrees becomes 254.
  item(m, "boat", Vec2(-3.0, 14.6), 74.0, 0.9, 1);
  item(m, "boat", Vec2(3.0, -14.6), 254.0, 0.9, 0);
  _outside(m, rng, {"palm", "palm", "rock"});
}

// ---- the souq alleys ----------------------------------------------------------------

namespace {

constexpr std::string_view kAlleyCloth[4] = {"#C9452F", "#2F7FA8", "#E0A42C", "#3F8E5A"};

// Four mirrored boxes from the first-quadrant box [x0, x1] x [y0, y1]. Houses get
// their height; anything else a cloth colour that turns with the quadrant.
void quarter(MapData& m, double x0, double x1, double y0, double y1, std::string_view kind,
             double height, int k = 0) {
  // The box [11.25, 18.75] x [3.75, 8.25] becomes centre (15, 6) and half size (3.75, 2.25).
  Vec2 h((x1 - x0) / 2.0, (y1 - y0) / 2.0);
  for (Vec2 p : _four((x0 + x1) / 2.0, (y0 + y1) / 2.0)) {
    MapRect& r = rect(m, p, h, kind);
    if (kind == "house") {
      r.height = height;
    } else {
      // Adds 1 for negative x and 2 for negative y, so the four copies get four different colours.
      // With k = 1 the index is 1 at (+,+), 2 at (-,+), 3 at (+,-) and 0 at (-,-).
      int i = k + (p.x < 0.0f ? 1 : 0) + (p.y < 0.0f ? 2 : 0);
      r.color = std::string(kAlleyCloth[i % 4]);
    }
  }
}

template <size_t N>
void houses(MapData& m, const std::array<Vec2, N>& at, Vec2 h, double height) {
  for (Vec2 p : at) rect(m, p, h, "house").height = height;
}

void stalls(MapData& m, std::initializer_list<Vec2> at, Vec2 h, std::string_view colour) {
  for (Vec2 p : at) rect(m, p, h, "stall").color = std::string(colour);
}

void awning(MapData& m, Vec2 c, double rx, double ry, std::string_view colour) {
  // Unlike the town's awnings, these leave plain as reeds() set it.
  MapZone& z = reeds(m, c, rx, ry);
  z.awning = true;
  z.color = std::string(colour);
}

}  // namespace

void _alleys(MapData& m, Rng& rng) {
  static const ThemeColours souq{"#D8A56E", "#CD9862", "#BF8955", "#E2B27C", "#7E5134",
                                 "#EFAE78", "#FFDAB8", 0.95,      "#FFC890", 1.3,
                                 -40.0,     62.0,      0.0};
  _yard(m, theme_of(souq));
  m.idea = "souq";
  mine(m);
  // Buildings.
  quarter(m, 11.25, 18.75, 3.75, 8.25, "house", 1.8);
  quarter(m, 21.75, 29.25, 3.75, 8.25, "house", 1.9);
  quarter(m, 11.25, 18.75, 11.25, 15.75, "house", 1.7);
  quarter(m, 21.75, 29.25, 11.25, 15.75, "stall", 0.0, 1);
  houses(m, _two(0.0, 13.5), Vec2(6.75, 2.25), 2.0);
  quarter(m, 4.75, 7.25, 5.1, 6.9, "stall", 0.0, 2);
  stalls(m, {Vec2(-13.5, 0.0), Vec2(13.5, 0.0)}, Vec2(2.25, 0.75), kAlleyCloth[3]);
  stalls(m, {Vec2(-24.0, 0.0), Vec2(24.0, 0.0)}, Vec2(2.25, 0.75), kAlleyCloth[0]);
  houses(m, _two(0.0, 20.25), Vec2(5.25, 1.5), 1.8);
  quarter(m, 9.75, 15.75, 18.75, 21.75, "house", 1.9);
  quarter(m, 24.75, 30.75, 18.75, 21.75, "house", 1.7);
  quarter(m, 33.75, 40.0, 20.25, 25.0, "house", 2.0);
  // Goods across the short cuts: 40 crates and 20 jars.
  goods(m, "crate", _four(7.5, 13.5));
  goods(m, "crate", _four(9.0, 13.5));
  goods(m, "crate", _four(10.5, 13.5));
  goods(m, "jar", _four(9.0, 11.0));
  // Two crates cover the 3 m between the houses ending at 18.75 and those starting at 21.75.
  goods(m, "crate", _four(19.5, 5.25));
  goods(m, "crate", _four(21.0, 5.25));
  goods(m, "jar", _four(20.25, 6.8));
  // The same in y: 9 and 10.5 cover the alley from the house edge at 8.25 to the stall edge at
  // 11.25.
  goods(m, "crate", _four(25.5, 9.0));
  goods(m, "crate", _four(25.5, 10.5));
  goods(m, "jar", _four(27.0, 9.75));
  for (double sy : {-1.0, 1.0}) {
    goods(m, "crate", {Vec2(0.0, 22.5 * sy), Vec2(0.0, 24.0 * sy)});
    goods(m, "jar", {Vec2(-1.6, 23.25 * sy), Vec2(1.6, 23.25 * sy)});
  }
  for (double sx : {-1.0, 1.0}) {
    // Crates close the lane between stall and house, y from 0.75 to 3.75, on one side of each
    // stall only: negative y at the nearer stall, positive y at the farther. Both halves of the
    // yard use the same signs, so the layout mirrors in x but not in y.
    for (double y : {1.5, 3.0}) goods(m, "crate", {Vec2(14.0 * sx, -y), Vec2(22.5 * sx, y)});
    goods(m, "jar", {Vec2(12.5 * sx, -2.25), Vec2(24.0 * sx, 2.25)});
  }
  // Awnings: they hide like reeds and each gets a cache.
  int k = 0;
  // These fill the alley between two buildings exactly: 3.75 either side of x = 15 and 1.5 either
  // side of y = 9.75.
  for (Vec2 p : _four(15.0, 9.75)) awning(m, p, 3.75, 1.5, kAlleyCloth[k++ % 4]);
  // k goes on from 4 to 7, and the + 1 starts this set on colour 1 instead of 0.
  for (Vec2 p : _four(20.25, 17.25)) awning(m, p, 3.0, 1.5, kAlleyCloth[(k++ + 1) % 4]);
  for (Vec2 p : {Vec2(-25.5, 0.0), Vec2(25.5, 0.0)}) awning(m, p, 3.75, 3.0, kAlleyCloth[2]);
  _grass(m, _four(37.0, 11.6), 2.2, 2.0);
  _grass(m, _four(36.6, 17.0), 2.4, 1.6);
  _grass(m, _four(32.25, 23.3), 1.5, 1.4);
  _grass(m, _four(20.25, 23.4), 2.2, 1.4);
  // Floors and cloth.
  item(m, "square", Vec2(0.0f, 0.0f), 0.0, 4.6, 0);
  for (Vec2 p : _four(20.25, 19.8)) item(m, "carpet", p, 90.0, 0.7, whole_mod(rng, 4));
  for (Vec2 p : _four(33.0, 3.0)) item(m, "carpet", p, 90.0, 0.7, whole_mod(rng, 4));
  for (double sx : {-1.0, 1.0}) {
    item(m, "lanterns", Vec2(9.75 * sx, 0.0), 90.0, 7.5, 0);
    item(m, "lanterns", Vec2(20.25 * sx, 0.0), 90.0, 7.5, 0);
  }
  _outside(m, rng, {"rock", "palm"});
}

// ---- the wind dunes -----------------------------------------------------------------

namespace {

// A long dune drawn from its first circle; the second only blocks. The turn
// mirrors with the quadrant so the four copies face alike.
void dune(MapData& m, double x, double y, double r, double turn_deg) {
  for (Vec2 c : _four(x, y)) {
    // Mirroring one axis reverses the turn, mirroring both restores it. A turn of 15 therefore
    // stays 15 where x and y have the same sign and becomes -15 in the other two quadrants.
    bool same = (c.x > 0.0f) == (c.y > 0.0f);
    double t = m::deg_to_rad(same ? turn_deg : -turn_deg);
    // The circles sit 0.7 r either side of c, so with r = 2 the centres are 2.8 apart and the dune
    // is 6.8 long and 4 wide. long_ must use the same 0.7 r, or the drawn dune and the blocking
    // circles would differ.
    Vec2 a = Vec2(m::cos(t), -m::sin(t)) * (0.7 * r);
    MapCircle& head = circle(m, c - a, r, "dune");
    head.rot = m::rad_to_deg(t);
    head.long_ = 0.7 * r;
    circle(m, c + a, r, "dune_part");
  }
}

}  // namespace

void _dunes(MapData& m, Rng& rng) {
  static const ThemeColours dunes{"#E6B877", "#DCAA68", "#CF9B5A", "#EEC688", "#B07A42",
                                  "#F0C98E", "#FFE4C0", 0.85,      "#FFE0B0", 1.25,
                                  -38.0,     -24.0,     0.0};
  using M = MapData;
  _yard(m, theme_of(dunes));
  m.idea = "winds";
  mine(m);
  // The centre wall with openings at the mine and on the side lanes.
  const double g0 = M::DUNE_GAP[0], g1 = M::DUNE_GAP[1], ay = m.yard.y;
  // Openings remain where no rect is placed: |y| below DUNE_WALL at the mine, and from g0 to g1 on
  // each side lane. The values must ascend from DUNE_WALL through g0 and g1 to ay, or a half
  // length turns negative.
  for (double sy : {-1.0, 1.0}) {
    rect(m, Vec2(0.0, sy * (M::DUNE_WALL + g0) / 2.0), Vec2(0.5, (g0 - M::DUNE_WALL) / 2.0),
         "wall");
    // The extra 0.05 lengthens the piece at both ends, so it reaches slightly past the yard edge
    // and leaves no slit there.
    rect(m, Vec2(0.0, sy * (g1 + ay) / 2.0), Vec2(0.5, (ay - g1) / 2.0 + 0.05), "wall");
  }
  for (Vec2 p : _four(3.6, 10.0)) m.whirls.push_back(p);
  for (Vec2 p : _four(26.0, 17.0)) m.whirls.push_back(p);
  dune(m, 11.5, 6.0, 2.0, 15.0);
  dune(m, 21.0, 11.0, 2.4, 0.0);
  dune(m, 31.5, 13.0, 2.2, 80.0);
  dune(m, 14.0, 23.0, 2.2, 5.0);
  dune(m, 26.0, 23.4, 1.8, 0.0);
  for (Vec2 p : _four(19.5, 3.4)) boulder(m, rng, p, 1.2);
  for (Vec2 p : _four(21.0, 18.2)) boulder(m, rng, p, 1.2);
  for (Vec2 p : _four(33.5, 20.5)) boulder(m, rng, p, 1.2);
  _blocks(m, _four(28.0, 5.6), Vec2(2.0, 0.55), "ruin");
  // Four groups of four give 16 zones, all with the same flags and height set after reeds()
  // returns.
  for (const auto& at : {_four(36.0, 14.5), _four(14.5, 16.0), _four(30.0, 1.6), _four(8.0, 11.5)}) {
    for (Vec2 p : at) {
      MapZone& z = reeds(m, p, 2.6, 1.8);
      z.plain = true;
      z.tall = 1.75;
      z.dry = true;
    }
  }
  strewn(m, rng, "dry_grass", _four(12.0, 4.0), 1.1, 5);
  strewn(m, rng, "dry_grass", _four(24.0, 13.5), 1.1, 5);
  strewn(m, rng, "dry_grass", _four(18.0, 23.5), 1.1, 5);
  strewn(m, rng, "pebble", _four(7.4, 7.6), 1.2, 5);
  strewn(m, rng, "pebble", _four(31.0, 18.0), 1.2, 5);
  // As with the boats in the ford, the second item is the first turned by 180 degrees about the
  // centre.
  item(m, "bones", Vec2(-11.5, -16.6), 30.0, 0.55, 0);
  item(m, "bones", Vec2(11.5, 16.6), 210.0, 0.55, 0);
  _outside(m, rng, {"dune", "rock"});
}

}  // namespace qv::mapb
