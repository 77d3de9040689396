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
#include "tools/pictures/probe_view.hpp"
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
  const auto folder = probes::take_folder(kinds, "shared_shots");
  if (!folder) return 1;
  const fs::path& out = *folder;
  fs::path assets;
  if (!pics::start("shared_shots", args, assets)) return 1;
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
    probes::Stage st = probes::stage(m, 960, 600, 4, 40.0f, 0.0f, 300.0f);
    for (const probes::Spot& s : spots) {
      probes::place(*st.cam, MapView::v3(s.at, 0.8f), 38.0f, s.dist);
      const Image img = probes::shoot(st, 4);
      const fs::path file = out / (s.kind + "_" + probes::short_name(key) + ".png");
      if (!pics::save(file, img)) {
        std::printf("could not save %s\n", file.string().c_str());
        return 1;
      }
    }
  }
  return 0;
}
