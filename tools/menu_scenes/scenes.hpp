#pragma once
// The menu's staged pictures: a battle map built as a battle screen builds
// it, fighters posed on it as the battle shows them (squad discs, weapons,
// glows), a camera low over the ground, then a colour grade on the CPU.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "platform/image/image.hpp"

namespace qv::pics {

// Rendered at twice these sizes and brought down with the Lanczos filter.
constexpr int BATTLE_W = 640, BATTLE_H = 400, CHAPTER_W = 768, CHAPTER_H = 432;
constexpr int SUPERSAMPLE = 2, JPG_QUALITY = 90;

struct Figure {
  std::string_view id;
  glm::vec2 at{0.0f};   // plane point
  float face_deg = 0;   // 0 faces +y of the plane, turning toward +x
  int team = -1;        // squad colour index; -1: no disc
  char pose = 'i';      // 'i' idle, 'r' running, 'a' first attack
  float when = 0.35f;   // where in the clip, 0..1
  bool fused = false;
};

// How the finished picture is graded: saturation, brightness, a tint mixed
// in by `tint_k`, and how much the corners fall off.
struct Grade {
  float saturation = 1.08f, brightness = 1.0f, contrast = 1.06f;
  glm::vec3 tint{1.0f};
  float tint_k = 0.0f;
  float vignette = 0.32f;
  float top_dark = 0.0f;  // the top of the picture darkened by this much, fading down to the middle
  int streaks = 0;        // wind-blown sand streaks drawn over it
};

struct Scene {
  std::string file;     // under the asset folder
  std::string map;      // the map key the world is built from
  int width = BATTLE_W, height = BATTLE_H;
  bool jpg = false;
  glm::vec3 eye{0.0f}, target{0.0f};
  float fov = 40;
  std::vector<Figure> figures;
  Grade grade;
  enum class Dress { None, Oasis, GemMine, Storm, Chapter1, Chapter2, Chapter3 } dress = Dress::None;
};

// Every picture the tool makes, in the order it makes them.
const std::vector<Scene>& scenes();

// The world of the scene rendered (at SUPERSAMPLE times its size), brought
// down and graded: RGB, opaque. Empty without GL.
Image render_scene(const Scene& s);
void grade(Image& img, const Grade& g);

// JPEG through an atomic write; false when it could not be written.
bool save_jpg(const std::filesystem::path& path, const Image& img, int quality);

}  // namespace qv::pics
