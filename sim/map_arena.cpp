// Arena grounds: the yard frame and its helpers, the ember ground, the mine
// yard, the moonlit ruins and the cover measure.
#include "sim/map_arena.hpp"

#include <algorithm>

#include "core/qmath.hpp"

namespace qv {

// Walks the centres of half-unit cells over the yard and returns the fraction that count as cover.
// A yard.x of 2 gives x from -1.75 to 1.75, eight columns; the ninth, 2.25, ends the loop.
double MapData::cover_share() {
  const double ax = yard.x, ay = yard.y;
  int64_t samples = 0, covered = 0;
  // Whole-number steps, so the sample points never drift.
  for (int i = 0;; ++i) {
    double x = -ax + 0.25 + 0.5 * i;
    if (x >= ax) break;
    for (int j = 0;; ++j) {
      double y = -ay + 0.25 + 0.5 * j;
      if (y >= ay) break;
      Vec2 p(x, y);
      ++samples;
      // One condition joined by "or", so a point that is both blocked and in reeds still counts
      // once and the share cannot pass 1.
      if (blocked(p, 0.0) || zone_at(p) == "reeds" || in_deep(p, 0.0)) ++covered;
    }
  }
  // A yard of zero size takes no samples; the floor of 1 then gives 0 instead of dividing by zero.
  return double(covered) / double(std::max<int64_t>(1, samples));
}

namespace mapb {

// A zero coordinate makes the points coincide in pairs and would stack pieces, so the builders
// write pieces on an axis as explicit lists.
std::array<Vec2, 4> _four(double x, double y) {
  return {Vec2(x, y), Vec2(-x, y), Vec2(x, -y), Vec2(-x, -y)};
}

std::array<Vec2, 2> _two(double x, double y) { return {Vec2(x, y), Vec2(-x, -y)}; }

// Only sets fields: unlike _yard it leaves `yard` and `stage` alone and places no walls.
void _big_ground(MapData& m, double half, const ThemeColours& theme) {
  m.big = true;
  m.half = half;
  m.bound = half - 2.5;
  m.match_time = MapData::BIG_TIME;
  m.theme = theme_of(theme);
}

// Reads `yard`, so that must be set first. Each wall is centred 0.6 outside the edge with half
// thickness 0.6, which puts its inner face on the edge: for ax = 10 a side wall covers x from 10
// to 11.2. The extra 1.2 on the long walls closes the corners.
void yard_walls(MapData& m) {
  const double ax = m.yard.x, ay = m.yard.y;
  rect(m, Vec2(0.0, -ay - 0.6), Vec2(ax + 1.2, 0.6), "wall").tall = true;
  rect(m, Vec2(0.0, ay + 0.6), Vec2(ax + 1.2, 0.6), "wall").tall = true;
  rect(m, Vec2(-ax - 0.6, 0.0), Vec2(0.6, ay + 0.6), "wall").tall = true;
  rect(m, Vec2(ax + 0.6, 0.0), Vec2(0.6, ay + 0.6), "wall").tall = true;
}

void _yard(MapData& m, const Json& theme) {
  // The size is looked up by m.name, which must be set before this call; a name without an entry
  // keeps the yard it already had.
  for (const auto& [k, v] : MapData::YARDS) {
    if (k == m.name) m.yard = v;
  }
  const double ax = m.yard.x, ay = m.yard.y;
  // Corner and full size, not centre and half size: the stage reaches 1 beyond the yard on every
  // side.
  m.stage = {{Vec2(-ax - 1.0, -ay - 1.0), Vec2(2.0 * ax + 2.0, 2.0 * ay + 2.0)}};
  m.theme = theme;
  yard_walls(m);
}

void mine(MapData& m) { circle(m, Vec2(0.0f, 0.0f), 2.5, "mine"); }

void _grass(MapData& m, std::initializer_list<Vec2> at, double rx, double ry) {
  for (Vec2 p : at) {
    MapZone& z = reeds(m, p, rx, ry);
    z.plain = true;
    z.tall = 1.75;
  }
}

void _blocks(MapData& m, std::initializer_list<Vec2> at, Vec2 h, std::string_view kind) {
  for (Vec2 p : at) rect(m, p, h, kind);
}

void _rounds(MapData& m, std::initializer_list<Vec2> at, double r, std::string_view kind,
             bool lit) {
  // The flag is written for false too, replacing whatever circle() left there.
  for (Vec2 p : at) circle(m, p, r, kind).lit = lit;
}

// Random draws are taken in a fixed order, so adding, removing or moving one changes the pieces
// that follow for the same generator state.
void _outside(MapData& m, Rng& rng, std::initializer_list<std::string_view> kinds) {
  const double ax = m.yard.x, ay = m.yard.y;
  const size_t nk = kinds.size();
  for (int k = 0; k < 30; ++k) {
    double a = m::TAU * k / 30.0 + 0.12 * draw(rng);
    double u1 = draw(rng), u2 = draw(rng);
    double ca = m::cos(a), sa = m::sin(a);
    double jx = ca * (ax + 5.5 + 2.5 * u1), jy = sa * (ay + 5.5 + 2.5 * u2);
    double px = ca * (ax + 5.5), py = sa * (ay + 5.5);
    // How much the jitter lengthens the radius of an ellipse around the yard. Only this difference
    // is kept and added to the box distance below; at angle 0 it is simply 2.5 * u1.
    double extra = m::sqrt(jx * jx + jy * jy) - m::sqrt(px * px + py * py);
    // Where the ray leaves the box just outside the walls, then the jitter.
    double t = std::min((ax + 4.5) / std::max(m::abs(ca), 0.01),
                        (ay + 4.5) / std::max(m::abs(sa), 0.01)) +
               extra;
    Vec2 c(ca * t, sa * t);
    // Comes before the modulo by nk, which would otherwise divide by zero. The three draws above
    // are still taken for an empty list.
    if (nk == 0) continue;
    std::string_view kind = *(kinds.begin() + static_cast<size_t>(k) % nk);
    if (kind == "palm") {
      palm(m, rng, c);
    } else if (kind == "rock") {
      circle(m, c, 1.7 + 1.3 * draw(rng), "rock");
    } else if (kind == "dune") {
      // Dunes sit 12% farther out than the other kinds and are turned to the ray's angle. A kind
      // matching no branch places nothing.
      item(m, "dune", c * 1.12, m::rad_to_deg(a), 4.0 + 2.5 * draw(rng), 0);
    }
  }
}

// ---- the ember ground ---------------------------------------------------------

void _ember(MapData& m, Rng& rng) {
  static const ThemeColours ember{"#B8603E", "#A8523A", "#984832", "#C46C44", "#5A2A22",
                                  "#3A1420", "#FFC8A8", 0.95,      "#FF9A5A", 1.25,
                                  -36.0,     55.0,      0.0};
  // The size comes from constants rather than from m.name, so the frame is built here without
  // _yard. This ground has grass at the origin and no mine.
  m.yard = Vec2(MapData::FFA_X, MapData::FFA_Y);
  const double ax = m.yard.x, ay = m.yard.y;
  m.stage = {{Vec2(-ax - 1.0, -ay - 1.0), Vec2(2.0 * ax + 2.0, 2.0 * ay + 2.0)}};
  m.theme = theme_of(ember);
  yard_walls(m);
  _grass(m, {Vec2(0.0, 0.0)}, 3.0, 2.4);
  // Pieces on the x axis belong to this outer loop and those in the four quadrants to the inner
  // one; moving an axis piece inward would place it twice.
  for (double sx : {-1.0, 1.0}) {
    _rounds(m, {Vec2(5.4 * sx, 0.0)}, 0.9, "pillar", true);
    _blocks(m, {Vec2(17.0 * sx, 0.0)}, Vec2(0.55, 2.4), "wall");
    _grass(m, {Vec2(11.5 * sx, 0.0)}, 2.3, 2.6);
    for (double sy : {-1.0, 1.0}) {
      _blocks(m, {Vec2(9.0 * sx, 6.2 * sy)}, Vec2(2.4, 0.65), "ruin");
      _blocks(m, {Vec2(18.5 * sx, 9.5 * sy)}, Vec2(0.65, 2.2), "ruin");
      _rounds(m, {Vec2(4.6 * sx, 11.2 * sy)}, 1.25, "rock");
      _grass(m, {Vec2(12.5 * sx, 12.6 * sy)}, 3.2, 1.9);
      _grass(m, {Vec2(21.5 * sx, 4.6 * sy)}, 2.0, 2.4);
    }
  }
  for (double sy : {-1.0, 1.0}) {
    _rounds(m, {Vec2(0.0, 5.6 * sy)}, 0.9, "pillar", true);
    _blocks(m, {Vec2(0.0, 10.2 * sy)}, Vec2(2.4, 0.55), "wall");
  }
  // Rocks on an ellipse around the walls.
  for (int k = 0; k < 26; ++k) {
    double a = m::TAU * k / 26.0 + 0.12 * draw(rng);
    // The 26 and 17 are fixed numbers, not read from `yard`, so a change of yard size must be
    // repeated here. x and y are separate statements, which keeps their draws in order.
    double x = m::cos(a) * (26.0 + 5.5 + 2.5 * draw(rng));
    double y = m::sin(a) * (17.0 + 5.5 + 2.5 * draw(rng));
    circle(m, Vec2(x, y), 1.7 + 1.3 * draw(rng), "rock");
  }
}

// ---- the mine yard --------------------------------------------------------------

void _reed_yard(MapData& m, Rng& rng) {
  static const ThemeColours sunny{"#E7C489", "#DDB677", "#D2A868", "#EBCB95", "#B98B52",
                                  "#F2C58A", "#FFE6C4", 0.95,      "#FFD9A0", 1.35,
                                  -46.0,     38.0,      0.0};
  // Everything inside the walls is placed at fixed coordinates; the generator is used only by
  // _outside at the end, so it varies just the outer ring.
  _yard(m, theme_of(sunny));
  mine(m);
  _blocks(m, {Vec2(-7.5, 0.0), Vec2(7.5, 0.0)}, Vec2(0.55, 2.4), "wall");
  _grass(m, _four(12.5, 4.2), 3.0, 2.1);
  _blocks(m, _four(21.0, 4.6), Vec2(2.3, 0.65), "ruin");
  _rounds(m, _four(29.0, 3.6), 0.9, "pillar", true);
  _grass(m, {Vec2(-26.5, 0.0), Vec2(26.5, 0.0)}, 2.2, 2.4);
  _grass(m, _four(17.5, 10.5), 7.0, 2.5);
  _blocks(m, _four(5.0, 10.0), Vec2(2.6, 0.55), "wall");
  _blocks(m, _four(31.0, 10.5), Vec2(0.65, 2.4), "ruin");
  _rounds(m, _four(11.5, 6.8), 1.2, "rock");
  _grass(m, _four(35.0, 14.5), 3.2, 2.6);
  const double lane = MapData::LANE_Y + 1.0;
  _grass(m, {Vec2(0.0, -lane), Vec2(0.0, lane)}, 7.5, 3.2);
  _blocks(m, _four(10.5, 18.5), Vec2(0.55, 3.0), "wall");
  _grass(m, _four(21.5, 19.5), 4.2, 3.0);
  _blocks(m, _four(16.5, 14.0), Vec2(2.0, 0.65), "ruin");
  _blocks(m, _four(27.0, 17.0), Vec2(0.65, 2.0), "ruin");
  _rounds(m, _four(32.5, 20.0), 1.3, "rock");
  _rounds(m, _four(5.0, 20.5), 1.1, "rock");
  _grass(m, _four(36.5, 21.5), 2.6, 2.2);
  // Kinds repeat in list order, so naming palm twice gives 20 palms and 10 rocks out of 30.
  _outside(m, rng, {"palm", "palm", "rock"});
}

// ---- the moonlit ruins ----------------------------------------------------------

void _moon_ruins(MapData& m, Rng& rng) {
  static const ThemeColours moon{"#34466F", "#3F5484", "#2B3B60", "#3A4C7A", "#1B2542",
                                 "#141A33", "#A9B6EA", 0.95,      "#E2EAFF", 1.05,
                                 -58.0,     28.0,      0.0,       true};
  _yard(m, theme_of(moon));
  mine(m);
  _blocks(m, _four(7.0, 6.0), Vec2(2.4, 0.65), "ruin");
  // Joins the block above into an L: this one covers y from 2.65 to 5.35, where the other begins,
  // and both end at x = 9.4. Move them together.
  _blocks(m, _four(8.75, 4.0), Vec2(0.65, 1.35), "ruin");
  _rounds(m, _four(13.5, 2.6), 0.9, "pillar", true);
  _blocks(m, {Vec2(-19.5, 0.0), Vec2(19.5, 0.0)}, Vec2(0.65, 2.6), "ruin");
  _grass(m, _four(24.0, 5.2), 2.8, 2.6);
  _blocks(m, _four(30.5, 4.4), Vec2(2.0, 0.65), "ruin");
  _grass(m, {Vec2(-31.0, 0.0), Vec2(31.0, 0.0)}, 2.0, 2.6);
  _grass(m, _four(13.5, 6.6), 2.4, 1.8);
  // Starts a broken line at y = 11 made of pillars and ruin blocks. The openings between
  // neighbours are 3.7 wide up to x = 20, for example from 4.4 to 8.1, so widening a piece narrows
  // a passage.
  _rounds(m, _four(9.0, 11.0), 0.9, "pillar");
  _rounds(m, _four(20.0, 11.0), 0.9, "pillar");
  _blocks(m, _four(3.5, 11.0), Vec2(0.9, 0.65), "ruin");
  _blocks(m, _four(14.5, 11.0), Vec2(0.9, 0.65), "ruin");
  _blocks(m, _four(27.5, 11.0), Vec2(2.4, 0.65), "ruin");
  _grass(m, {Vec2(0.0, -8.6), Vec2(0.0, 8.6)}, 3.4, 1.5);
  _grass(m, _four(19.5, 15.6), 3.2, 1.7);
  // Four ruined rooms: a back wall and two side walls each.
  for (double sx : {-1.0, 1.0}) {
    for (double sy : {-1.0, 1.0}) {
      _blocks(m, {Vec2(16.0 * sx, 20.6 * sy)}, Vec2(4.0, 0.65), "ruin");
      // Side walls end flush with the back wall: 3.35 + 0.65 equals its half width of 4, and both
      // meet at y = 19.95. The open side faces the middle of the map.
      _blocks(m, {Vec2(16.0 * sx - 3.35, 18.6 * sy), Vec2(16.0 * sx + 3.35, 18.6 * sy)},
              Vec2(0.65, 1.35), "ruin");
    }
  }
  const double lane = MapData::LANE_Y;
  _blocks(m, {Vec2(0.0, -lane), Vec2(0.0, lane)}, Vec2(3.6, 0.65), "ruin");
  _grass(m, {Vec2(0.0, -21.2), Vec2(0.0, 21.2)}, 6.5, 1.9);
  _rounds(m, _four(25.5, 17.0), 1.4, "rock");
  _rounds(m, _four(33.0, 20.5), 1.2, "rock");
  _grass(m, _four(34.5, 14.5), 3.0, 2.4);
  _grass(m, _four(27.5, 21.2), 3.4, 1.9);
  _rounds(m, _four(35.5, 9.0), 1.0, "rock");
  _outside(m, rng, {"rock"});
}

}  // namespace mapb

}  // namespace qv
