#pragma once
// The 3D film played off-screen, frame by frame: its own scene tree and
// frame loop, the world drawn into an off-screen view and the overlay
// painted over it. The film generator, the render tests and the benchmark
// all take their pictures through this one path.
#include <memory>

#include "view/film/cutscene.hpp"
#include "view/world/scene_shot.hpp"

namespace qv {

class CutsceneShot : public SceneShot {
 public:
  // A picture of width x height; the overlay's content space keeps a height
  // of 720 and the picture's proportions. Quality 0..2 as in the settings.
  CutsceneShot(int width, int height, int quality = 0);

  // Steps the film at `step` seconds a frame until its clock reaches `time`.
  void run_to(double time, double step = 1.0 / 30.0);
  // Draws the current frame; empty without GL.
  Image picture();

  Cutscene& film() { return *film_; }

 private:
  std::shared_ptr<Cutscene> film_;
};

}  // namespace qv
