// lineup: the twelve fighters and five squad monsters in one row.
//   lineup [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/lineup.png (2400×760) and lineup_heroes.png (1500×700, the
//     last five fighters whole),
//     the shots folder beside the asset folder, made with its parents; exit 1
//     without GL or when a picture could not be written.
#include <cstdio>
#include <filesystem>
#include <vector>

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
  if (!pics::start("lineup", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);
  review::StageSpec s;
  s.width = 2400;
  s.height = 760;
  s.background = Color::rgb(0xEDBE6C);
  s.ambient = Color::rgb(0xCBCDE8);
  s.ambient_energy = 0.62f;
  s.sun = Color::rgb(0xFFEBC8);
  s.sun_energy = 1.25f;
  s.sun_rot = {-50, -38, 0};
  s.floor = 80;
  s.floor_col = s.background;
  s.fov = 24;
  s.eye = {0.6f, 6.5f, 32};
  s.target = {0.6f, 1.9f, 0};
  review::Stage stage(s);
  std::vector<Character> row;
  std::vector<float> scales;
  for (const std::string& id : review::lineup_units()) {
    row.push_back(stage.add(id, {0, 0, 0}, 0.0f));
    scales.push_back(row.back().node ? row.back().node->scale.x : 1.0f);
  }
  const std::vector<float> xs = review::lineup_x(scales);
  for (size_t i = 0; i < row.size(); ++i)
    if (row[i].node) row[i].node->position = {xs[i], 0.0f, 0.0f};
  fs::create_directories(shots, ec);
  const fs::path wide = shots / "lineup.png";
  if (!pics::save(wide, stage.shoot(6))) {
    std::printf("could not save %s\n", wide.string().c_str());
    return 1;
  }
  // The close shot: the last five fighters alone, the camera pulled back
  // until the whole of each is inside.
  std::vector<Aabb> heroes;
  for (size_t i = 0; i < row.size(); ++i) {
    const bool close = int(i) >= review::LINEUP_CLOSE_FIRST &&
                       int(i) < review::LINEUP_CLOSE_FIRST + review::LINEUP_CLOSE_COUNT;
    if (!row[i].node) continue;
    row[i].node->visible = close;
    if (close) heroes.push_back(pics::world_box(*row[i].node));
  }
  const pics::Shot shot = review::lineup_close_shot(heroes);
  stage.resize(shot.width, shot.height);
  stage.camera(shot.fov, shot.eye, shot.target);
  const fs::path close = shots / "lineup_heroes.png";
  if (!pics::save(close, stage.shoot(4))) {
    std::printf("could not save %s\n", close.string().c_str());
    return 1;
  }
  return 0;
}
