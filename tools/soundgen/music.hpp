#pragma once
#include <string>

#include "tools/soundgen/dsp.hpp"

namespace qv::snd {
// A music track, an ambience ("amb_...") or a chant stem ("chant_...") as one
// seamless loop; empty for an unknown name.
Stereo make_music(const std::string& name, uint64_t seed);
// Length of every chant stem (one tempo, one bar grid).
double chant_seconds();
}  // namespace qv::snd
