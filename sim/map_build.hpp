#pragma once
// Internal to the map builder: the per-layout builders (one file each) and the
// small placement helpers they share. Not for callers outside sim/map_*.cpp.
//
// Every builder draws from the build's generator in the order of its steps;
// one record's draws follow the order of its fields.
#include <string_view>

#include "core/rng.hpp"
#include "sim/map_data.hpp"

namespace qv::mapb {

// ---- placement helpers ----------------------------------------------------
inline double draw(Rng& rng) { return rng.randf(); }
inline double draw_in(Rng& rng, double lo, double hi) { return rng.randf_range(lo, hi); }
inline int whole_mod(Rng& rng, uint32_t n) { return static_cast<int>(rng.randi() % n); }
// (cos a, sin a) for a in degrees, measured from +x toward +y.
Vec2 dir_deg(double deg);

MapCircle& circle(MapData& m, Vec2 c, double r, std::string_view kind);
MapRect& rect(MapData& m, Vec2 c, Vec2 h, std::string_view kind);
MapZone& reeds(MapData& m, Vec2 c, double rx, double ry);
MapZone& quicksand(MapData& m, Vec2 c, double rx, double ry);
DecorItem& item(MapData& m, std::string_view kind, Vec2 pos, double rot = 0.0, double scale = 1.0,
                int variant = 0);
// A palm: radius 0.45, variant whole draw mod 6, then rot 360 x draw.
MapCircle& palm(MapData& m, Rng& rng, Vec2 c);
// A boulder: variant whole draw mod 6, then rot 360 x draw.
MapCircle& boulder(MapData& m, Rng& rng, Vec2 c, double r);
// A torch decor item (no draws).
void torch(MapData& m, Vec2 pos);
// A pot or barrels item: rot 360 x draw, then variant whole draw mod 2.
void pot_like(MapData& m, Rng& rng, std::string_view kind, Vec2 pos);

// Colours and light of a ground, for every layout; theme_of writes its
// record, keys in the order the view documents them.
struct ThemeColours {
  const char* sand_a;
  const char* sand_b;
  const char* sand_c;
  const char* sand_d;
  const char* sand_out;
  const char* sky;
  const char* ambient;
  double ambient_energy;
  const char* sun;
  double sun_energy;
  double rot_x, rot_y, rot_z;
  bool night = false;
};
Json theme_of(const ThemeColours& t);

// ---- layouts ----------------------------------------------------------------
void _oasis(MapData& m, Rng& rng);
// The oasis village (houses, tower, walls), shared by the film ground.
void _village(MapData& m);
void _ruins(MapData& m, Rng& rng);
void _souq(MapData& m, Rng& rng);
void _souq_markers(MapData& m, Rng& rng);
void _deera(MapData& m, Rng& rng);
void _deera_dress(MapData& m, Rng& rng);
void _deera_markers(MapData& m, Rng& rng);
void _grow(MapData& m, double k);
void _big_markers(MapData& m, Rng& rng);
void _training(MapData& m, Rng& rng);
void _trail(MapData& m, Rng& rng, int chapter);
void _film(MapData& m, Rng& rng);
void _wadi(MapData& m, Rng& rng);
void _wadi_markers(MapData& m, Rng& rng);
void _wadi_bridge(MapData& m, Vec2 at);

// The standard squad markers (oasis, ruins, film ground).
void standard_markers(MapData& m, Rng& rng);

// Arena layouts live in sim/map_arena*.cpp (their helpers in sim/map_arena.hpp);
// MapData::build's table of layout keys names them all.

}  // namespace qv::mapb
