#pragma once
#include <string>
#include <vector>

#include "platform/gfx3d/rig_builder.hpp"

namespace artgen {
// Adds every clip the game plays to a rig (all rigs share the bone names).
void add_clips(qv::RigBuilder& rig);
// Their names, in the order they are written.
std::vector<std::string> clip_names();
}  // namespace artgen
