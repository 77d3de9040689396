#pragma once
// The map render probes' stage: one built map's world in an off-screen view
// of a fixed size, with a current camera, redrawn only when asked.
#include <memory>

#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "sim/map_data.hpp"
#include "view/world/map_view.hpp"

namespace qv::pics::probes {

struct Stage {
  std::shared_ptr<Viewport3D> view;
  std::shared_ptr<MapView> world;
  Camera3D* cam = nullptr;
};

// The map's world under a camera of this vertical field of view and range.
inline Stage stage(const MapData& m, int w, int h, int msaa, float fov, float near, float far) {
  Stage s;
  s.view = std::make_shared<Viewport3D>(w, h, "probe");
  s.view->update = Viewport3D::Update::Disabled;
  s.view->settings.msaa = msaa;
  s.world = std::make_shared<MapView>();
  s.view->world->add_child(s.world);
  s.world->build(m);
  s.cam = s.view->world->add<Camera3D>("eye").get();
  s.cam->fov = fov;
  if (near > 0) s.cam->near = near;
  s.cam->far = far;
  s.cam->current = true;
  return s;
}

// `frames` drawings, then the picture of the last: empty when one failed.
inline Image shoot(Stage& s, int frames) {
  bool drawn = true;
  for (int f = 0; f < frames; ++f) drawn = s.view->render() && drawn;
  return drawn ? s.view->image(false) : Image{};
}

}  // namespace qv::pics::probes
