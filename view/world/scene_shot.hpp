#pragma once
// A 3D scene drawn off-screen, frame by frame: its own scene tree and frame
// loop, the world drawn into an off-screen view at a quality of the settings,
// and 2D painted over it. The film's and the lobby's shots build on it.
#include <functional>
#include <memory>
#include <string>

#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"

namespace qv {

class Canvas;

class SceneShot {
 public:
  // A picture of width x height; the 2D content space keeps a height of 720
  // and the picture's proportions. Quality 0..2 as in the settings.
  SceneShot(int width, int height, int quality, const std::string& view_name);
  ~SceneShot();
  SceneShot(const SceneShot&) = delete;
  SceneShot& operator=(const SceneShot&) = delete;

  // One frame of dt seconds, the renderer's clock moving with it.
  void step(double dt);
  // The world alone (benchmarks).
  bool render_world();

  Viewport3D& view() { return *view_; }
  Vec2 content() const { return content_; }

 protected:
  // The world, then `over` painted in content space; empty without GL.
  Image picture_with(const std::function<void(Canvas&)>& over);

  FrameLoop loop_;
  SceneTree tree_{&loop_};
  std::shared_ptr<Viewport3D> view_;
  Vec2 content_;
  int w_, h_;
};

}  // namespace qv
