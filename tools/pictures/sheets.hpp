#pragma once
// The review sheets' layouts (icon_sheet), as plain functions.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/vec2.hpp"
#include "platform/geom/types.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/node.hpp"
#include "tools/pictures/framing.hpp"

namespace qv::pics::sheets {

inline constexpr int ICONS_W = 1340, ICONS_H = 660;
// Two rows of six power discs, a column of spell discs at the right, one
// trait disc a fighter along the bottom.
inline Vec2 power_centre(int i) { return {100.0 + 196.0 * (i % 6), 110.0 + 215.0 * (i / 6)}; }
inline Vec2 spell_centre(int i) { return {1260.0, 70.0 + 125.0 * i}; }
inline Vec2 trait_centre(int i) { return {70.0 + 107.0 * i, 560.0}; }
inline Color power_fill(int i) { return i % 2 == 0 ? Color::rgb(0xFF8A2A) : Color::rgb(0xB45CF0); }

// ---- model_sheet -----------------------------------------------------------------------

inline constexpr int MODELS_W = 2000, MODELS_H = 1300;
// The ".glb" names that begin with `prefix`, sorted.
std::vector<std::string> model_names(std::vector<std::string> files, std::string_view prefix);
// Columns of the grid for n models: about as many more than rows as the
// sheet is wider than it is tall seen from the sheet's camera.
int model_cols(int n);
struct Placed {
  glm::vec3 pos;
  float scale = 1.0f;
};
// A row lies DEEP × the cell's width behind the one before.
inline constexpr float DEEP = 1.27f;
// Model i of n on the floor grid of square-ish cells `cell` metres wide,
// lifted by its name.
Placed place(std::string_view name, int i, int n, float cell);
// The cell's width: the widest model's footprint with a little room.
float model_cell(const std::vector<Aabb>& boxes);
// The camera's line: lower for one row, steeper for more; pulled back by
// `fit` until every model's box is inside the sheet.
Shot model_shot(int n, const std::vector<Aabb>& boxes);
// The models named, each turned and placed on its cell, under `world`;
// one node per name (a name whose file is missing leaves an empty node).
std::vector<std::shared_ptr<Node3D>> stand_models(Node3D& world, const std::vector<std::string>& names);

// ---- mine_options ----------------------------------------------------------------------

inline constexpr int MINE_W = 640, MINE_H = 620;
inline constexpr const char* MINE_STYLES[] = {"mine", "geode", "vault"};
// The pictures side by side, whole, in the first one's pixel format; empty
// when any is missing or of another size or format.
Image join(const std::vector<Image>& pics);

}  // namespace qv::pics::sheets
