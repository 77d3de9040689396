#pragma once
// The battle map render probes (arena_cost, coplanar_dump, flicker_probe,
// ground_shots, shared_shots): the maps they look at, the battle camera they
// look through, and the plain rules each tool's command line and output
// follow, kept apart from GL so tests can read them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "sim/map_data.hpp"

namespace qv {
class Camera3D;
class Node;
}  // namespace qv

namespace qv::pics::probes {

// The battle camera's default pitch (degrees), distance (m) and target height.
constexpr float PITCH = 44.0f, DIST = 30.0f, HEIGHT = 0.6f;
// How far flicker_probe nudges a view, in metres.
constexpr float NUDGE = 0.005f;

// The three squad layouts in their wide form, then the two big layouts.
std::vector<std::string> default_maps();
// A key without its "+big".
std::string short_name(std::string_view key);

// The output folder a tool's first word names, taken off the words and made
// with its parents; nullopt, with a line, when there are none or it can't be made.
std::optional<std::filesystem::path> take_folder(std::vector<std::string>& words, const char* tool);

// The battle camera: the eye at target + (0, d·sin p, d·cos p), looking at the target.
glm::vec3 battle_eye(glm::vec3 target, float pitch_deg, float dist);
void place(Camera3D& cam, glm::vec3 target, float pitch_deg, float dist);

// ---- arena_cost
// The maps measured: the defaults whose short name is named (all without
// names), then each named "arena…" key that is not a default, in order.
std::vector<std::string> cost_maps(const std::vector<std::string>& names);
struct CostGrid {
  Vec2 reach;
  float pitch = PITCH, dist = DIST;
};
CostGrid cost_grid(const MapData& m);
// The 25 targets of a grid, x outer and z inner.
std::vector<Vec2> cost_targets(const CostGrid& g);
struct CostView {
  double draws = 0, objects = 0, triangles = 0, shadow = 0, gpu_ms = 0;
};
std::string cost_heading();
std::string cost_row(std::string_view key, const std::vector<CostView>& views);

// ---- flicker_probe
std::vector<Vec2> flicker_spots(double bound, int n);
struct Nudge {
  const char* name;
  float right, up;
};
constexpr Nudge NUDGES[6] = {{"base", 0, 0}, {"again", 0, 0}, {"r", 1, 0}, {"l", -1, 0}, {"u", 0, 1}, {"d", 0, -1}};

// ---- ground_shots: "key:x:z[:dist[:height]]"; nullopt for a shorter or unreadable one.
struct GroundSpec {
  std::string key;
  float x = 0, z = 0, dist = DIST, height = HEIGHT;
};
std::optional<GroundSpec> parse_ground(std::string_view spec);

// ---- shared_shots
constexpr std::string_view KINDS[] = {"reeds", "quicksand", "fire", "torch", "lit_pillar", "pillar",
                                      "lake",  "tower",     "tent", "plaza", "mine"};
bool is_kind(std::string_view k);
struct Spot {
  std::string kind;
  Vec2 at;
  float dist = 9.0f;
};
// The first spot of each kind on a map, in the order they are found.
std::vector<Spot> spots(const MapData& m);

// ---- coplanar_dump
struct TriDump {
  std::vector<float> data;  // ten floats a triangle: three corners, then the drawing's number
  Json drawings = Json::array();
  int triangles() const { return int(data.size() / 10); }
};
// Every triangle the world under `world` draws once, in world space;
// `model_dir` is where scene files are looked up by name for "src".
TriDump gather(Node& world, const std::filesystem::path& model_dir);
// The triangle file (little-endian floats) and the drawing list; false when either can't be written.
bool write_dump(const TriDump& d, const std::filesystem::path& dir, std::string_view short_key);

}  // namespace qv::pics::probes
