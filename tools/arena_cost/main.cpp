// arena_cost: what each battle map costs to draw, from a 5 × 5 grid of
// battle-camera views: draws, objects, triangles, the shadow pass's share
// and GPU time, one table row a map.
//   arena_cost [<short map name> ...] [--assets=<dir>]
//     only the default maps named (all five without names); a name starting
//     "arena" that is not a default is measured too, after them.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/probes.hpp"
#include "tools/pictures/studio.hpp"
#include "view/world/map_view.hpp"

using namespace qv;
namespace probes = qv::pics::probes;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  std::filesystem::path assets;
  if (!pics::start("arena_cost", args, assets)) return 1;
  MapView::PHONE = true;
  std::printf("%s\n", probes::cost_heading().c_str());
  for (const std::string& key : probes::cost_maps(args.positional())) {
    auto view = std::make_shared<Viewport3D>(1560, 720, "arena_cost");
    view->update = Viewport3D::Update::Disabled;
    view->settings.gpu_timing = true;
    MapData m = MapData::build(1, key);
    // A flood map waits for its first flood, the dam lake full.
    if (!m.flow.empty()) m.flood_at = 1000.0;
    auto world = std::make_shared<MapView>();
    view->world->add_child(world);
    world->build(m);
    if (world->map && !m.flow.empty()) world->map->flood_at = 1000.0;
    auto cam = view->world->add<Camera3D>("eye");
    cam->fov = 30.0f;
    cam->far = 400.0f;
    cam->current = true;
    const probes::CostGrid grid = probes::cost_grid(m);
    std::vector<probes::CostView> views;
    for (Vec2 t : probes::cost_targets(grid)) {
      probes::place(*cam, MapView::v3(t, probes::HEIGHT), grid.pitch, grid.dist);
      for (int f = 0; f < 4; ++f) view->render();
      const RenderStats& s = Renderer::shared().stats();
      views.push_back({double(s.draws + s.shadow_draws), double(s.objects + s.shadow_objects),
                       double(s.triangles + s.shadow_triangles), double(s.shadow_triangles),
                       s.gpu_ms < 0 ? 0.0 : s.gpu_ms});
    }
    std::printf("%s\n", probes::cost_row(key, views).c_str());
    std::fflush(stdout);
  }
  return 0;
}
