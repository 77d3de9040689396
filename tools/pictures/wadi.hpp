#pragma once
// The flood map's tools (wadi_plan, wadi_shots, wadi_film): the plan record,
// its report, the review views and the film's camera, as plain functions
// over the built map.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/json.hpp"
#include "sim/map_data.hpp"

namespace qv::pics::wadi {

// The map every flood tool works on.
MapData build();

// ---- the plan -------------------------------------------------------------------------

// The plan record, its keys in their fixed order.
Json plan(const MapData& m);
// The plan as written: one blank per level, a closing new line.
std::string plan_text(const MapData& m);
// The reachability report, one string per printed line (the map's paths are
// searched, so it takes the map as it can change its search state).
std::vector<std::string> report(MapData& m);

// ---- the review shots -----------------------------------------------------------------

inline constexpr int SHOT_W = 1280, SHOT_H = 800;
inline constexpr double SHOT_FLOOD_AT = 60.0;  // t0
inline constexpr float SHOT_FOV = 38.0f;

struct View {
  std::string_view name;
  glm::vec3 eye, target;
  double time;  // battle time
  glm::vec3 up() const { return name == "top" ? glm::vec3(0, 0, -1) : glm::vec3(0, 1, 0); }
};
const std::vector<View>& views();
// The views to take, in table order: all of them, or those named (names not
// in the table are left out).
std::vector<View> chosen(const std::vector<std::string>& names);
std::string shot_file(std::string_view name);  // "wadi_<name>.png"

// ---- the film -------------------------------------------------------------------------

inline constexpr double FILM_LENGTH = 17.0, FILM_OPEN = 5.0, FILM_START = 40.0;
inline constexpr double FILM_FLOOD_AT = FILM_START + FILM_OPEN;
inline constexpr float FILM_FOV = 40.0f;
inline constexpr float FILM_DB = -1.0f;

struct Camera {
  glm::vec3 eye, target;
};
// The film's camera at film time t.
Camera film_camera(const MapData& m, double t);
// The sound a flood phase change plays ("" none): the horn on "warn", the
// burst on "open".
std::string_view film_sound(std::string_view phase);

}  // namespace qv::pics::wadi
