// model_sheet: the trail folder's models standing in a grid on a floor.
//   model_sheet [<prefix>] [--assets=<dir>] [--shotdir=<dir>]
//     only the names that begin with the prefix, every one of them in a grid
//     sized to the sheet; writes
//     <shots>/model_sheet.png, 2000×1300 (the shots folder beside the asset
//     folder, made with its parents), and prints the names shown on one line;
//     exit 1 without GL or when the picture could not be written.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/scene/visual.hpp"
#include "tools/pictures/sheets.hpp"
#include "tools/pictures/studio.hpp"
#include "view/art/art.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace sheets = qv::pics::sheets;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("model_sheet", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);

  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(assets / "trail", ec)) files.push_back(e.path().filename().string());
  const std::string prefix = args.positional().empty() ? "" : args.positional().front();
  const std::vector<std::string> names = sheets::model_names(files, prefix);

  auto view = std::make_shared<Viewport3D>(sheets::MODELS_W, sheets::MODELS_H, "model_sheet");
  view->settings.msaa = 4;
  view->settings.shadows = true;
  view->update = Viewport3D::Update::Disabled;
  Node3D& w = *view->world;
  auto env = std::make_shared<Environment>();
  env->background = Color::rgb(0x5A6078);
  env->ambient = Color::rgb(0xDADCF0);
  env->ambient_energy = 0.7f;
  w.add<WorldEnvironment>(env, "env");
  auto sun = w.add<DirectionalLight>("sun");
  sun->color = Color::white();
  sun->energy = 1.2f;
  sun->rotation = pics::turn({-48, -32, 0});
  sun->shadows = true;
  // The floor, its top at height 0, wide enough for the whole folder.
  Art::box(w, {400.0f, 0.02f, 400.0f}, {0.0f, -0.01f, 0.0f}, Color::rgb(0x767C94));
  // Every model of the folder on its cell, the camera pulled back until all are in.
  std::vector<Aabb> boxes;
  for (const auto& model : sheets::stand_models(w, names)) boxes.push_back(pics::world_box(*model));
  const pics::Shot sc = sheets::model_shot(int(names.size()), boxes);
  auto cam = w.add<Camera3D>("camera");
  cam->fov = sc.fov;
  cam->position = sc.eye;
  cam->look_at(sc.target);
  cam->current = true;

  // Six frames, then the picture of the next one drawn.
  bool drawn = true;
  for (int f = 0; f < 7; ++f) drawn = view->render() && drawn;
  fs::create_directories(shots, ec);
  const fs::path file = shots / "model_sheet.png";
  if (!drawn || !pics::save(file, view->image(false))) {
    std::printf("could not save %s\n", file.string().c_str());
    return 1;
  }
  std::string line;
  for (const std::string& name : names) line += (line.empty() ? "" : " ") + name;
  std::printf("%s\n", line.c_str());
  return 0;
}
