#pragma once
// Maps built once per layout key (seed 1) and shared by every test of the
// folder: several tests read the same maps, and a build is not free.
#include <string>
#include <string_view>

#include "core/vec2.hpp"
#include "sim/map_data.hpp"

namespace qv::test {

const MapData& built(const std::string& key);
// How many circles or decor pieces of a kind the map holds.
int circles_of(const MapData& m, std::string_view kind);
int decor_of(const MapData& m, std::string_view kind);

}  // namespace qv::test
