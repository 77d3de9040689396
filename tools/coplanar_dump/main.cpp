// coplanar_dump: every triangle of each battle map's 3D world, in world
// space, as plain floats with the list of drawings they come from, for
// finding overlapping coplanar surfaces outside the game. Draws nothing.
//   coplanar_dump <out folder> [<map key> ...] [--parts] [--assets=<dir>]
//     keys used as given (a wide map needs its "+big"); none: the five
//     defaults. --parts leaves the static meshes unwelded, one drawing each.
//     <short name>.tri: ten little-endian floats a triangle (three corners,
//     then the drawing's number); <short name>.json: the drawings.
//     The folder is made with its parents; exit 1 when it or a file can't be.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/scene/node.hpp"
#include "tools/pictures/probes.hpp"
#include "tools/pictures/studio.hpp"
#include "view/world/map_view.hpp"

using namespace qv;
namespace probes = qv::pics::probes;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  std::vector<std::string> keys = args.positional();
  const auto folder = probes::take_folder(keys, "coplanar_dump");
  if (!folder) return 1;
  const fs::path& out = *folder;
  fs::path assets;
  if (!pics::start("coplanar_dump", args, assets)) return 1;
  MapView::WELD = !args.has("parts");
  if (keys.empty()) keys = probes::default_maps();
  const fs::path models = assets / "map";
  for (const std::string& key : keys) {
    auto root = std::make_shared<Node3D>("root");
    auto world = std::make_shared<MapView>();
    root->add_child(world);
    world->build(MapData::build(1, key));
    const probes::TriDump d = probes::gather(*world, models);
    const std::string name = probes::short_name(key);
    if (!probes::write_dump(d, out, name)) {
      std::printf("could not write %s\n", (out / (name + ".tri")).string().c_str());
      return 1;
    }
    std::printf("%s: %d triangles from %d drawings\n", key.c_str(), d.triangles(), int(d.drawings.size()));
  }
  return 0;
}
