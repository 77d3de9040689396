#pragma once
#include <string>

#include "tools/soundgen/dsp.hpp"

namespace qv::snd {
// One effect variant (1-based), or the loop when variant is 0.
Mono make_effect(const std::string& name, int variant, Rng& r);
bool has_effect(const std::string& name);
}  // namespace qv::snd
