#pragma once
// The flood map's film: its clock, camera and sounds over a built map world,
// without the window (the tool shows it; tests step it).
#include <functional>
#include <string_view>

#include "tools/pictures/wadi.hpp"
#include "view/world/map_view.hpp"

namespace qv::pics::wadi {

class Film {
 public:
  // `world` shows the wadi with its flood due at FILM_FLOOD_AT.
  explicit Film(MapView& world) : world_(world) {}
  // Where a phase's sound goes (the tool's is Sfx::play).
  std::function<void(std::string_view name, float db)> play;
  // One frame of dt seconds: the clock, the camera, the flood and its sound.
  // False once the film has run its length.
  bool step(double dt);
  double t() const { return t_; }
  const Camera& camera() const { return cam_; }

 private:
  MapView& world_;
  double t_ = 0.0;
  Camera cam_;
};

}  // namespace qv::pics::wadi
