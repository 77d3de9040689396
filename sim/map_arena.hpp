#pragma once
// Internal to the arena builders (sim/map_arena*.cpp): the yard frame, the
// mirrored placement helpers and the per-ground builders.
//
// Mirrored lists: four(x, y) is (x, y), (-x, y), (x, -y), (-x, -y) and two(x, y)
// is (x, y), (-x, -y), so both teams get the same ground.
#include <array>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "sim/map_build.hpp"

namespace qv::mapb {

std::array<Vec2, 4> _four(double x, double y);
std::array<Vec2, 2> _two(double x, double y);

// Frame of the two big grounds (town, caravan): a square of half size `half`,
// bounds 2.5 m inside, the long match and the ground's theme.
void _big_ground(MapData& m, double half, const ThemeColours& theme);

// Yard frame of a key of YARDS: size, stage, theme and the four tall walls.
void _yard(MapData& m, const Json& theme);
// The four tall walls around the current `yard`.
void yard_walls(MapData& m);
// The gem mine at the origin.
void mine(MapData& m);

void _grass(MapData& m, std::initializer_list<Vec2> at, double rx, double ry);
template <size_t N>
void _grass(MapData& m, const std::array<Vec2, N>& at, double rx, double ry);
void _blocks(MapData& m, std::initializer_list<Vec2> at, Vec2 h, std::string_view kind);
template <size_t N>
void _blocks(MapData& m, const std::array<Vec2, N>& at, Vec2 h, std::string_view kind);
void _rounds(MapData& m, std::initializer_list<Vec2> at, double r, std::string_view kind,
             bool lit = false);
template <size_t N>
void _rounds(MapData& m, const std::array<Vec2, N>& at, double r, std::string_view kind,
             bool lit = false);
// Ring of 30 pieces outside the yard walls; kinds "palm", "rock" or "dune".
void _outside(MapData& m, Rng& rng, std::initializer_list<std::string_view> kinds);

// Grounds.
void _ember(MapData& m, Rng& rng);
void _reed_yard(MapData& m, Rng& rng);
void _moon_ruins(MapData& m, Rng& rng);
void _ford(MapData& m, Rng& rng);
void _alleys(MapData& m, Rng& rng);
void _dunes(MapData& m, Rng& rng);

// The town.
void _town(MapData& m, Rng& rng);
void _town_block(MapData& m, Rng& rng, double x0, double x1, double y0, double y1, int depth);
// gap: where a 3 m passage opens along the row, if it has one.
void _town_row(MapData& m, Rng& rng, double x0, double x1, double y0, double y1, bool along_x,
               std::optional<double> gap, bool trim_a, bool trim_b, bool setback = true);
void _town_court(MapData& m, Rng& rng, double x0, double x1, double y0, double y1);
void _town_markers(MapData& m, Rng& rng);
Vec2 _town_room(MapData& m, Vec2 p);

// The caravan.
Vec2 _road_shape(int k);
void _caravan(MapData& m, Rng& rng);
void _caravan_markers(MapData& m, Rng& rng);

// ---- template bodies --------------------------------------------------------
template <size_t N>
void _grass(MapData& m, const std::array<Vec2, N>& at, double rx, double ry) {
  for (Vec2 p : at) _grass(m, {p}, rx, ry);
}
template <size_t N>
void _blocks(MapData& m, const std::array<Vec2, N>& at, Vec2 h, std::string_view kind) {
  for (Vec2 p : at) _blocks(m, {p}, h, kind);
}
template <size_t N>
void _rounds(MapData& m, const std::array<Vec2, N>& at, double r, std::string_view kind,
             bool lit) {
  for (Vec2 p : at) _rounds(m, {p}, r, kind, lit);
}

}  // namespace qv::mapb
