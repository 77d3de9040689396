#pragma once
// Knock-out bursts and movement trails: the two cosmetic style kinds that
// move in 3D. Each style is a list of planned bits emitted through Fx all
// at once, only when both layers have room; two bursts add a spray of
// Sparks. `icon` draws a small looping 2D picture of a style. No state.
#include <array>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "core/vec2.hpp"
#include "view/art/fx.hpp"

namespace qv {

class Canvas;
class Sparks;

class KoFx {
 public:
  KoFx() = delete;

  static constexpr std::array<std::string_view, 6> KOS = {"k_sand", "k_gold", "k_cv_lantern",
                                                          "k_st_whirl", "k_nt_stars", "k_fire"};
  static constexpr std::array<std::string_view, 5> TRAILS = {"r_dust", "r_cv_ember", "r_st_sand", "r_nt_star",
                                                             "r_flame"};
  static constexpr float SEEN = 2.0f;
  static constexpr float LOOP = 1.6f;  // the preview loop, seconds

  // One planned bit: the arguments of Fx::bit in order.
  struct Entry {
    bool glows;
    int cell;
    glm::vec3 at, vel;
    float life, from, to;
    Color col;
    Fx::Opt opt;
  };

  static bool is_ko(std::string_view id);
  static bool is_trail(std::string_view id);
  // The trail's tint, or transparent black.
  static Color tint_of(std::string_view id);
  static float still(std::string_view id);

  static void play(Fx* fx, Sparks* sparks, glm::vec3 at, std::string_view id, bool big);
  // `dir`: movement on the map plane (x, y), y mapping to world z.
  static void trail(Fx* fx, glm::vec3 at, glm::vec2 dir, std::string_view id);
  static std::vector<Entry> recipe(std::string_view id, glm::vec3 at, bool big);
  static std::vector<Entry> trail_bits(std::string_view id, glm::vec3 at, glm::vec2 dir);
  // All or nothing; false for an empty list or a lack of room in either layer.
  static bool _make(Fx& fx, const std::vector<Entry>& entries);

  // The style's picture on the caller's canvas: centre `c`, size `s` pixels
  // (about 2s across), time `t` seconds (looping every 1.6 s).
  static void icon(Canvas& ci, Vec2 c, float s, std::string_view id, float t);
  // The per-id seed of the icons: a stable hash of the id mod 997.
  static int seed(std::string_view id);
};

}  // namespace qv
