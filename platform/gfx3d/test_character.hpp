#pragma once
// A small rigged test character built in code: bones "root", "hips",
// "chest", "head", "upperarm.l/.r", "lowerarm.l/.r", "handslot.l/.r",
// "leg.l/.r"; skinned meshes "Body", "Head" and "Arms" with materials
// "Cloth", "Skin" and "Glow" (the eyes); a rigid "Sword" held by
// "handslot.r"; animations "Idle" and "Running_A" (loops) and "Wave".
// Faces +Z, stands on y = 0, about 2.05 m tall. The character art builds
// on the same builder (RigBuilder: bones, skinned parts, rigid items).
#include <filesystem>

#include "platform/gfx3d/gltf_writer.hpp"
#include "platform/gfx3d/rig_builder.hpp"

namespace qv {

GltfWriter build_test_character();
bool write_test_character(const std::filesystem::path& path);

// A keyed rotation track about one axis: angles (radians) at times.
AnimTrack rotation_track(const std::string& bone, glm::vec3 axis, const std::vector<float>& times,
                         const std::vector<float>& angles, const BonePose& rest);

}  // namespace qv
