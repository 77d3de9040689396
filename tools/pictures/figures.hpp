#pragma once
// The one figure renderer behind the portraits, the splash pictures, the skin
// splashes and the monster pictures: a stage per kind of shot, a character
// from the art kit posed and turned on it, shot and cropped.
#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pictures/studio.hpp"
#include "view/art/art.hpp"

namespace qv::pics {

enum class Shot { Portrait, Splash, SkinSplash };

struct FigureSpec {
  StudioSpec studio;
  float yaw_deg = 0;
  int margin = -1;      // crop margin in pixels; -1 keeps the whole view
  bool attack = false;  // frozen in the first attack, else idling
};
const FigureSpec& figure_spec(Shot s);

// Where the pose stops in its clip, as a fraction of the clip's length.
double pose_fraction(std::string_view fighter);

// Where each picture goes, under the asset folder.
std::filesystem::path portrait_file(std::string_view fighter);
std::filesystem::path splash_file(std::string_view fighter);
std::filesystem::path skin_splash_file(std::string_view fighter, std::string_view skin);
std::filesystem::path monster_file(std::string_view id);

// The monsters shown as pictures (banners, intro cards, boss cards): the
// ghoul, the runner, the map boss and the trail chapters' bosses.
std::vector<std::string> monster_ids();

class FigureStudio {
 public:
  explicit FigureStudio(Shot s);
  // The character of `id` (in `skin`) shot and cropped; empty without GL.
  Image render(std::string_view id, std::string_view skin = "");
  // A monster: its look's size scaled back to a fighter's so the big ones
  // fit the frame, and posed in its first attack that keeps its face to the
  // camera (a spin turns its back).
  Image render_monster(std::string_view id);
  const FigureSpec& spec() const { return spec_; }

 private:
  Image shoot(Character& c, std::string_view id, bool monster);
  FigureSpec spec_;
  Studio studio_;
};

// The clip and time a character is posed at for this shot.
struct Pose {
  std::string clip;
  float time = 0;
};
Pose pose_of(const Character& c, std::string_view id, const FigureSpec& spec, bool facing = false);

}  // namespace qv::pics
