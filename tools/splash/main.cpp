// splash: each fighter of the unit table frozen in its first attack, cropped
// to the figure and 6 px, into <assets>/splash/<id>.png; then the monsters
// the battle banners and cards show, made alike at a fighter's size, into
// <assets>/ui/monsters/<id>.png.
//   splash [--assets=<dir>]
#include <filesystem>

#include "core/log.hpp"
#include "sim/defs.hpp"
#include "tools/pictures/figures.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  std::filesystem::path assets;
  if (!pics::start("splash", args, assets)) return 1;
  std::error_code ec;
  std::filesystem::create_directories(assets / "splash", ec);
  std::filesystem::create_directories(assets / "ui" / "monsters", ec);
  pics::FigureStudio studio(pics::Shot::Splash);
  for (const auto& u : Defs::UNITS) pics::save(assets / pics::splash_file(u.id), studio.render(u.id));
  for (const auto& id : pics::monster_ids()) pics::save(assets / pics::monster_file(id), studio.render_monster(id));
  return 0;
}
