// map_overview: the battle maps from straight above.
//   map_overview [--assets=<dir>] [--shots=<dir>]
//     each layout's thumbnail (1000 px resized to 384, 1 m beyond the edges)
//     into <assets>/ui/maps/<layout>.png and, when the shots folder exists
//     (default: beside the asset folder), an overview with markers
//     (4 m beyond the edges) as map_<layout>.png there.
//   map_overview --minimap [--key=<key>] [--assets=<dir>]
//     the minimaps (exactly the map's square, 512 px) into
//     <assets>/ui/minimap/<key, "+" as "_">.png, a line for each.
//   map_overview --mapart [--key=<map>] [--assets=<dir>]
//     the painted art of every map an intro or the custom room names, a low
//     view from the south under the sky (1280×720), into
//     <assets>/ui/mapart/<map>.png, a line for each.
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "core/log.hpp"
#include "tools/pictures/maps.hpp"
#include "tools/pictures/studio.hpp"

using namespace qv;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("map_overview", args, assets)) return 1;
  std::error_code ec;
  if (args.has("minimap")) {
    std::vector<std::string> keys = pics::minimap_keys();
    // An empty key would name no file: it leaves the list as it is.
    if (std::string k = args.get("key"); !k.empty()) keys = {k};
    fs::create_directories(assets / "ui" / "minimap", ec);
    for (const auto& key : keys) {
      pics::MapShot shot(key, pics::MINIMAP_PX, 4);
      pics::save(assets / pics::minimap_file(key), shot.shoot(0.0));
      std::printf("minimap %s: %.0f m across\n", key.c_str(), 2.0 * shot.half());
    }
    return 0;
  }
  if (args.has("mapart")) {
    std::vector<std::string> maps = pics::mapart_maps();
    if (std::string k = args.get("key"); !k.empty()) maps = {k};
    fs::create_directories(assets / "ui" / "mapart", ec);
    for (const auto& map : maps) {
      const auto t0 = std::chrono::steady_clock::now();
      pics::MapArt art(map, pics::MAPART_W, pics::MAPART_H, 4);
      if (!pics::save(assets / pics::mapart_file(map), art.shoot())) return 1;
      const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("map art %s: %.1f s\n", map.c_str(), s);
    }
    return 0;
  }
  const fs::path shots = args.get("shots", (fs::absolute(assets, ec).parent_path() / "shots").string());
  for (const auto& layout : pics::thumbnail_layouts()) {
    pics::MapShot shot(layout, pics::THUMB_RENDER_PX, 0);
    Image big = shot.shoot(1.0);
    fs::create_directories(assets / "ui" / "maps", ec);
    pics::save(assets / pics::thumbnail_file(layout), pics::resize_lanczos(big, pics::THUMB_PX, pics::THUMB_PX));
    if (!fs::is_directory(shots, ec)) continue;
    shot.add_markers();
    pics::save(shots / pics::overview_file(layout), shot.shoot(4.0));
  }
  return 0;
}
