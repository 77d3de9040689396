// shared_shots: one close shot of each kind of shared map feature (reeds,
// quicksand, fires, torches, pillars, lakes, towers, tents, plazas, the gem
// mine) on each default map.
//   shared_shots <out folder> [<kind> ...] [--assets=<dir>]
//     <kind>_<short name>.png, 960×600, only the kinds named (all without);
//     a map with none of the kinds asked is not built. The folder is made
//     with its parents; exit 1 when a shot can't be written.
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
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  std::vector<std::string> kinds = args.positional();
  if (kinds.empty()) {
    std::fprintf(stderr, "shared_shots: give the output folder\n");
    return 1;
  }
  const fs::path out = kinds.front();
  kinds.erase(kinds.begin());
  fs::path assets;
  if (!pics::start("shared_shots", args, assets)) return 1;
  std::error_code ec;
  fs::create_directories(out, ec);
  MapView::PHONE = true;
  auto asked = [&](const std::string& k) {
    return kinds.empty() || std::find(kinds.begin(), kinds.end(), k) != kinds.end();
  };
  for (const std::string& key : probes::default_maps()) {
    const MapData m = MapData::build(1, key);
    std::vector<probes::Spot> spots;
    for (probes::Spot& s : probes::spots(m))
      if (asked(s.kind)) spots.push_back(std::move(s));
    if (spots.empty()) continue;
    auto view = std::make_shared<Viewport3D>(960, 600, "shared_shots");
    view->update = Viewport3D::Update::Disabled;
    view->settings.msaa = 4;
    auto world = std::make_shared<MapView>();
    view->world->add_child(world);
    world->build(m);
    auto cam = view->world->add<Camera3D>("eye");
    cam->fov = 40.0f;
    cam->far = 300.0f;
    cam->current = true;
    for (const probes::Spot& s : spots) {
      probes::place(*cam, MapView::v3(s.at, 0.8f), 38.0f, s.dist);
      bool drawn = true;
      for (int f = 0; f < 4; ++f) drawn = view->render() && drawn;
      const fs::path file = out / (s.kind + "_" + probes::short_name(key) + ".png");
      if (!drawn || !pics::save(file, view->image(false))) {
        std::printf("could not save %s\n", file.string().c_str());
        return 1;
      }
    }
  }
  return 0;
}
