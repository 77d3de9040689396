// film_export: seventeen built characters, each with its skeleton, meshes,
// the gear on its bones and every animation, as one .glb.
//   film_export [--assets=<dir>] [--out=<folder>]
//     into <folder> (default: "film" in the user data folder), made with its
//     parents; one line a unit, "<id> <code> anims <n>" (code 0 when
//     written); exit 1 when any code is not 0.
#include <cstdio>
#include <filesystem>

#include "core/args.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "platform/text/font.hpp"
#include "tools/pictures/film_export.hpp"
#include "ui/ui.hpp"

using namespace qv;
namespace film = qv::pics::film;

int main(int argc, char** argv) {
  log::to_stderr();
  const Args args = Args::parse(argc, argv);
  const std::filesystem::path assets = args.get("assets", "assets");
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");
  // The user folder only when no --out names the place: asking makes it.
  const std::string out = args.get("out");
  const std::filesystem::path dir = film::out_dir(out, out.empty() ? files::user_dir() : std::filesystem::path());
  int failed = 0;
  for (const std::string& id : film::units()) {
    const film::Result r = film::export_unit(id, dir);
    if (r.code != 0) ++failed;
    std::printf("%s\n", film::line(id, r).c_str());
  }
  return failed ? 1 : 0;
}
