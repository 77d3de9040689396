// menu_scenes: the pictures the menu shows of the battles and of the trail.
//   menu_scenes [--assets=<dir>] [--review=<dir>] [names...]
//     the battle picker's pictures into <assets>/ui/battle/<kind>.png
//     (squad, gems, last) and the trail page's chapter maps into
//     <assets>/trail/map1.jpg .. map3.jpg; with names (a file's stem, such
//     as "squad" or "map2") only those. With --review, a PNG copy of each
//     into that folder as well. A line for each picture written.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/log.hpp"
#include "tools/menu_scenes/scenes.hpp"
#include "tools/pictures/studio.hpp"

using namespace qv;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  fs::path assets;
  if (!pics::start("menu_scenes", args, assets)) return 1;
  const std::string review = args.get("review");
  int failed = 0;
  for (const pics::Scene& s : pics::scenes()) {
    const fs::path rel = s.file;
    if (!args.positional().empty()) {
      bool named = false;
      for (const auto& n : args.positional()) named |= n == rel.stem().string();
      if (!named) continue;
    }
    Image img = pics::render_scene(s);
    std::error_code ec;
    fs::create_directories((assets / rel).parent_path(), ec);
    const bool ok = s.jpg ? pics::save_jpg(assets / rel, img, pics::JPG_QUALITY) : pics::save(assets / rel, img);
    if (!ok) {
      std::fprintf(stderr, "menu_scenes: %s not written\n", rel.string().c_str());
      ++failed;
      continue;
    }
    std::printf("%s %dx%d\n", rel.string().c_str(), img.width, img.height);
    if (!review.empty()) {
      // PNG whatever the picture's own format, for any image viewer.
      fs::create_directories(review, ec);
      pics::save(fs::path(review) / (rel.parent_path().filename().string() + "_" + rel.stem().string() + ".png"),
                 img);
    }
  }
  return failed ? 1 : 0;
}
