#pragma once
// The reward icon stage and its models: nine reward icons and four chests,
// each a group of primitives (and prop models) built from a fixed recipe.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "tools/pictures/studio.hpp"

namespace qv::pics {

constexpr std::array<std::string_view, 9> ICONS = {"coin", "coins", "gem", "trophy", "chest", "key", "scroll", "boot", "pearl"};
constexpr std::array<std::string_view, 4> CHESTS = {"wood", "silver", "gold", "royal"};
constexpr int ICON_PX = 320, CHEST_PX = 512;

std::filesystem::path icon_file(std::string_view name);         // ui/icons/<name>.png
std::filesystem::path chest_icon_file(std::string_view kind);   // ui/icons/chest_<kind>.png

// The stage of tools/icons (chests = false) or tools/chest_icons.
StudioSpec icon_stage(bool chests);
// The model of a name; an empty group for a name without a recipe.
std::shared_ptr<Node3D> icon_model(std::string_view name);
std::shared_ptr<Node3D> chest_model(std::string_view kind);

}  // namespace qv::pics
