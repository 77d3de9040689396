#pragma once
// The lobby drawn off-screen, frame by frame: its own scene tree and frame
// loop, the courtyard drawn into an off-screen view and the 2D layers over
// it. The render tests and the benchmark take their pictures through here.
#include <functional>
#include <memory>

#include "view/menu/yard.hpp"
#include "view/world/scene_shot.hpp"

namespace qv {

class Canvas;

class YardShot : public SceneShot {
 public:
  // A picture of width x height; the menu's content space keeps a height of
  // 720 and the picture's proportions. Quality 0..2 as in the settings.
  YardShot(int width, int height, int quality = 0);

  // Steps the lobby at `dt` a frame for `seconds`.
  void run(double seconds, double dt = 1.0 / 30.0);
  // Draws the current frame (world, the tree's 2D layers, then `overlay`); empty without GL.
  Image picture(const std::function<void(Canvas&)>& overlay = {});

  Menu& menu() { return *menu_; }

 private:
  std::shared_ptr<Menu> menu_;
};

}  // namespace qv
