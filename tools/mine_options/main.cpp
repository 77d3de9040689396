// mine_options: the three styles of the gem mine's centrepiece, each on a
// disc of sand beside sayyaf, and the three side by side.
//   mine_options [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/mine_<style>.png (640×620) for mine, geode and vault,
//     then mine_options.png (1920×620); the shots folder beside the asset
//     folder, made with its parents; exit 1 without GL or when a picture
//     could not be written.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/log.hpp"
#include "core/rng.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/sheets.hpp"
#include "tools/pictures/studio.hpp"
#include "view/art/art.hpp"
#include "view/art/mine_art.hpp"
#include "view/world/map_view.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace sheets = qv::pics::sheets;

namespace {

// One style's picture: ten frames, then the next one drawn.
Image shoot(const std::string& style) {
  auto view = std::make_shared<Viewport3D>(sheets::MINE_W, sheets::MINE_H, "mine_options");
  view->settings.msaa = 4;
  view->update = Viewport3D::Update::Disabled;
  auto world = std::make_shared<MapView>();
  view->world->add_child(world);
  world->_light();
  world->_ground();
  world->_disc({0.0, 0.0}, 6.5f, 6.5f, 0.015f, Color::rgb(0xE3D2B0), 48);
  world->_disc({0.0, 0.0}, 5.6f, 5.6f, 0.025f, Color::rgb(0xD8C39A), 48);
  Rng rng(5);
  const MineArt::Record mine = MineArt::build(style, rng);
  if (mine.node) world->add_child(mine.node);
  const Character fighter = Art::character("sayyaf");
  if (fighter.node) {
    fighter.node->position = {3.4f, 0.0f, 1.6f};
    fighter.node->rotation = glm::angleAxis(-0.6f, glm::vec3(0, 1, 0));
    world->add_child(fighter.node);
  }
  if (fighter.anim) fighter.anim->play_from_start("Idle");
  auto cam = view->world->add<Camera3D>("camera");
  cam->fov = 34.0f;
  cam->position = {0.6f, 11.0f, 12.5f};
  cam->look_at({0.4f, 1.3f, 0.0f});
  cam->current = true;
  for (int f = 0; f < 11; ++f) {
    if (fighter.anim) fighter.anim->advance(1.0f / 60.0f);
    if (!view->render()) return {};
  }
  return view->image(false);
}

}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("mine_options", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = args.get("shotdir", (fs::absolute(assets, ec).parent_path() / "shots").string());
  fs::create_directories(shots, ec);
  std::vector<Image> kept;
  for (const char* style : sheets::MINE_STYLES) {
    kept.push_back(shoot(style));
    const fs::path file = shots / ("mine_" + std::string(style) + ".png");
    if (!pics::save(file, kept.back())) {
      std::printf("could not save %s\n", file.string().c_str());
      return 1;
    }
  }
  const fs::path sheet = shots / "mine_options.png";
  if (!pics::save(sheet, sheets::join(kept))) {
    std::printf("could not save %s\n", sheet.string().c_str());
    return 1;
  }
  return 0;
}
