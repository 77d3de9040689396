#pragma once
// The character review stage (boss_view, lineup): an opaque off-screen view
// with one background and ambient colour, a sun that casts shadows, a floor
// and a camera; characters in their idle pose 0.3 s in. The rows the tools
// stand their characters in are plain functions.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/framing.hpp"
#include "view/art/art.hpp"

namespace qv::pics::review {

struct StageSpec {
  int width = 1600, height = 900;
  Color background, ambient;
  float ambient_energy = 0.7f;
  ToneMap tonemap = ToneMap::Linear;
  Color sun;
  float sun_energy = 1.2f;
  glm::vec3 sun_rot{0.0f};
  float floor = 80.0f;  // the square's side in metres
  Color floor_col;
  float fov = 30.0f;
  glm::vec3 eye{0.0f}, target{0.0f};
  // Glow (off when intensity is 0) and a back light that casts no shadow.
  float glow_intensity = 0.0f, glow_bloom = 0.0f, glow_threshold = 1.0f;
  std::optional<Color> back;
  float back_energy = 0.0f;
  glm::vec3 back_rot{0.0f};
};

class Stage {
 public:
  explicit Stage(const StageSpec& spec);
  // A character of the look table at x on the floor, turned `yaw` rad about
  // y, in its idle pose 0.3 s in.
  Character add(const std::string& id, glm::vec3 at, float yaw, const std::string& skin = "");
  void camera(float fov, glm::vec3 eye, glm::vec3 target);
  void resize(int width, int height);
  Node3D& world() { return *view_->world; }
  // `frames` frames, then the next one drawn; empty without GL.
  Image shoot(int frames);

 private:
  std::shared_ptr<Viewport3D> view_;
  Camera3D* cam_ = nullptr;
  std::vector<std::shared_ptr<AnimationPlayer>> anims_;
};

// ---- boss_view ----------------------------------------------------------------------
// The units named, else "boss", "boss_fire", "boss_fire".
std::vector<std::string> boss_units(const std::vector<std::string>& args);
// Unit i of n, 7.2 m apart about the origin.
float boss_x(int i, int n);
// 0.35 rad, or 0.85 π (its back) for a last unit that repeats the one before.
float boss_yaw(const std::vector<std::string>& ids, int i);

// ---- skin_view -----------------------------------------------------------------------
struct SkinRun {
  std::string fighter = "sayyaf";
  bool review = false, match = false;
  std::string one;  // --one=<skin>
};
SkinRun skin_run(const std::vector<std::string>& positional, const std::vector<std::pair<std::string, std::string>>& flags);
// The looks in order ("" the default look).
std::vector<std::string> skin_looks(const SkinRun& r, const std::vector<std::string>& skins);
float skin_gap(const SkinRun& r);
float row_x(int i, int n, float gap);
struct SkinShot {
  std::string view;          // "front", "back" or the skin of --one=
  std::vector<float> yaws;   // per look, left to right
  float fov;
  glm::vec3 eye, target;
  std::string file;          // "skins_<fighter>_<view><suffix>.png"
};
std::vector<SkinShot> skin_shots(const SkinRun& r, int looks);
inline constexpr int SKIN_W = 1920, SKIN_H = 1000;
// The shot's camera along its own line, pulled back until every figure's
// box, every disc and, with labels, the room for the two lines under each
// disc are inside the picture.
Shot skin_fit(const SkinShot& shot, const std::vector<Aabb>& figures, const std::vector<glm::vec3>& discs, bool labels);
// The label's plate under a disc standing at `at`, in picture pixels.
inline constexpr float SKIN_LABEL_W = 300, SKIN_LABEL_H = 84;
PixelBox skin_label_box(const Shot& shot, glm::vec3 at);
bool skin_labels(const SkinRun& r);
// Rarity 0..3: the disc's colour and the word under the name.
Color rarity_col(int rarity);
std::string_view rarity_word(int rarity);

// ---- lineup -------------------------------------------------------------------------
const std::vector<std::string>& lineup_units();
// Where each stands by the scales of their nodes: a cursor from -17.5 moves
// 0.9 + 0.75 s to a unit and 0.75 s past it.
std::vector<float> lineup_x(const std::vector<float>& scales);
// The close shot's heroes: the last five fighters of the row, indices
// [first, first + count) of lineup_units().
inline constexpr int LINEUP_CLOSE_FIRST = 7, LINEUP_CLOSE_COUNT = 5;
inline constexpr int LINEUP_CLOSE_W = 1500, LINEUP_CLOSE_H = 700;
// The close camera's line, pulled back until every box given is inside.
Shot lineup_close_shot(const std::vector<Aabb>& heroes);

}  // namespace qv::pics::review
