// boss_view: the bosses, or any units of the look table named, in a row.
//   boss_view [<unit> ...] [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/boss_view.png, 1600×900 (the shots folder beside the
//     asset folder, made with its parents); exit 1 without GL or when it
//     could not be written.
#include <cstdio>
#include <filesystem>

#include "core/log.hpp"
#include "tools/pictures/review.hpp"
#include "tools/pictures/studio.hpp"

using namespace qv;
namespace fs = std::filesystem;
namespace review = qv::pics::review;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("boss_view", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);
  review::StageSpec s;
  s.width = 1600;
  s.height = 900;
  s.background = Color::rgb(0x7A3A2A);
  s.ambient = Color::rgb(0xFFC8A8);
  s.ambient_energy = 0.7f;
  s.sun = Color::rgb(0xFFEBC8);
  s.sun_energy = 1.2f;
  s.sun_rot = {-45, -30, 0};
  s.floor = 80;
  s.floor_col = Color::rgb(0xA8523A);
  s.fov = 30;
  s.eye = {0, 6.5f, 22};
  s.target = {0, 3.2f, 0};
  review::Stage stage(s);
  const std::vector<std::string> ids = review::boss_units(args.positional());
  for (int i = 0; i < int(ids.size()); ++i)
    stage.add(ids[size_t(i)], {review::boss_x(i, int(ids.size())), 0, 0}, review::boss_yaw(ids, i));
  fs::create_directories(shots, ec);
  const fs::path file = shots / "boss_view.png";
  if (!pics::save(file, stage.shoot(6))) {
    std::printf("could not save %s\n", file.string().c_str());
    return 1;
  }
  return 0;
}
