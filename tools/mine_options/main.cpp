// mine_options: the three styles of the gem mine's centrepiece, each on a
// disc of sand beside sayyaf, and the three side by side.
//   mine_options [--assets=<dir>] [--shotdir=<dir>]
//     writes <shots>/mine_<style>.png (640×620) for mine, geode and vault,
//     then mine_options.png (1920×620); the shots folder beside the asset
//     folder, made with its parents; exit 1 without GL or when a picture
//     could not be written.
#include <cstdio>
#include <filesystem>

#include "core/log.hpp"
#include "tools/pictures/mines.hpp"
#include "tools/pictures/studio.hpp"

using namespace qv;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("mine_options", args, assets)) return 1;
  std::error_code ec;
  const fs::path shots = pics::shots_dir(args, assets);
  fs::create_directories(shots, ec);
  fs::path failed;
  if (!pics::sheets::write_mines(shots, &failed)) {
    std::printf("could not save %s\n", failed.string().c_str());
    return 1;
  }
  return 0;
}
