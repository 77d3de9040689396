// ground_shots: one battle-camera shot per spot given, 1280×720.
//   ground_shots <out folder> <key:x:z[:dist[:height]]> ... [--plain] [--assets=<dir>]
//     cam_<k>.png for the k-th spot (counting every spot given); --plain
//     leaves the props' marks off the ground. A spot with fewer than three
//     fields, or one that does not read, gets a line and is skipped. The
//     folder is made with its parents; exit 1 when a shot can't be written.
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
  std::vector<std::string> words = args.positional();
  const auto folder = probes::take_folder(words, "ground_shots");
  if (!folder) return 1;
  const fs::path& out = *folder;
  fs::path assets;
  if (!pics::start("ground_shots", args, assets)) return 1;
  MapView::PHONE = true;
  MapView::PROPS_GROUND = !args.has("plain");
  for (size_t k = 0; k < words.size(); ++k) {
    const auto spec = probes::parse_ground(words[k]);
    if (!spec) {
      std::printf("ground_shots: skipped \"%s\" (want key:x:z[:dist[:height]])\n", words[k].c_str());
      continue;
    }
    probes::Stage st = probes::stage(MapData::build(1, spec->key), 1280, 720, 4, 30.0f, 1.0f, 200.0f);
    probes::place(*st.cam, {spec->x, spec->height, spec->z}, probes::PITCH, spec->dist);
    const Image img = probes::shoot(st, 8);
    const fs::path file = out / ("cam_" + std::to_string(k) + ".png");
    if (!pics::save(file, img)) {
      std::printf("could not save %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
