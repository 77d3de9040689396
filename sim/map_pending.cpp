// Layouts still to come stand on the oasis for now.
#include "sim/map_build.hpp"

namespace qv::mapb {

// Forwards each layout to _oasis and each marker function to standard_markers with the caller's
// rng, so the draws match a direct call; _grow leaves the map as it is, and _trail ignores its
// chapter.
void _ruins(MapData& m, Rng& rng) { _oasis(m, rng); }
void _souq(MapData& m, Rng& rng) { _oasis(m, rng); }
void _souq_markers(MapData& m, Rng& rng) { standard_markers(m, rng); }
void _deera(MapData& m, Rng& rng) { _oasis(m, rng); }
void _deera_markers(MapData& m, Rng& rng) { standard_markers(m, rng); }
void _grow(MapData&, double) {}
void _big_markers(MapData& m, Rng& rng) { standard_markers(m, rng); }
void _training(MapData& m, Rng& rng) { _oasis(m, rng); }
void _trail(MapData& m, Rng& rng, int) { _oasis(m, rng); }
void _film(MapData& m, Rng& rng) { _oasis(m, rng); }
void _wadi(MapData& m, Rng& rng) { _oasis(m, rng); }
void _wadi_markers(MapData& m, Rng& rng) { standard_markers(m, rng); }

}  // namespace qv::mapb
