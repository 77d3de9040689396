// wadi_shots: review shots of the flood map through one flood.
//   wadi_shots [<view> ...] [--assets=<dir>] [--shotdir=<dir>]
//     each view of the table (or those named) as wadi_<view>.png, 1280×800,
//     into the shots folder beside the asset folder (made with its parents);
//     exit 1 without GL or when a picture could not be written.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/log.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/studio.hpp"
#include "tools/pictures/wadi.hpp"
#include "view/world/map_view.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace wadi = qv::pics::wadi;

namespace {

// The two sluices, still: the winches do not turn.
struct Sluice {
  std::string kind = "sluice";
  Vec2 pos;
  double progress = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("wadi_shots", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);
  fs::create_directories(shots, ec);

  auto view = std::make_shared<Viewport3D>(wadi::SHOT_W, wadi::SHOT_H, "wadi_shots");
  view->settings.msaa = 4;
  view->update = Viewport3D::Update::Disabled;
  auto world = std::make_shared<MapView>();
  view->world->add_child(world);
  MapData m = wadi::build();
  m.flood_at = wadi::SHOT_FLOOD_AT;
  world->build(m);
  if (world->map) world->map->flood_at = wadi::SHOT_FLOOD_AT;
  auto cam = view->world->add<Camera3D>("eye");
  cam->fov = wadi::SHOT_FOV;
  cam->far = 900;
  cam->current = true;
  const std::vector<Sluice> sluices = {{"sluice", MapData::WINCHES[0], 0.0}, {"sluice", MapData::WINCHES[1], 0.0}};

  for (const wadi::View& v : wadi::chosen(args.positional())) {
    cam->position = v.eye;
    cam->look_at(v.target, v.up());
    world->update_wadi(v.time, 0.3, sluices, std::nullopt);
    // Six frames, then the picture of the last one drawn.
    bool drawn = true;
    for (int f = 0; f < 6; ++f) drawn = view->render() && drawn;
    const fs::path file = shots / wadi::shot_file(v.name);
    if (!drawn || !pics::save(file, view->image(false))) {
      std::printf("could not save %s\n", file.string().c_str());
      return 1;
    }
  }
  return 0;
}
