#pragma once
// The 3D film played off-screen, frame by frame: its own scene tree and
// frame loop, the world drawn into an off-screen view and the overlay
// painted over it. The film generator, the render tests and the benchmark
// all take their pictures through this one path.
#include <memory>

#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "view/cutscene.hpp"

namespace qv {

class CutsceneShot {
 public:
  // A picture of width x height; the overlay's content space keeps a height
  // of 720 and the picture's proportions. Quality 0..2 as in the settings.
  CutsceneShot(int width, int height, int quality = 0);
  ~CutsceneShot();

  // Steps the film at `step` seconds a frame until its clock reaches `time`.
  void run_to(double time, double step = 1.0 / 30.0);
  void step(double dt);
  // Draws the current frame; empty without GL.
  Image picture();
  // The world alone (benchmarks).
  bool render_world();

  Cutscene& film() { return *film_; }
  Viewport3D& view() { return *view_; }
  Vec2 content() const { return content_; }

 private:
  FrameLoop loop_;
  SceneTree tree_{&loop_};
  std::shared_ptr<Viewport3D> view_;
  std::shared_ptr<Cutscene> film_;
  Vec2 content_;
  int w_, h_;
};

}  // namespace qv
