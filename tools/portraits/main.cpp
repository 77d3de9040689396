// portraits: one 384 px portrait of each fighter of the unit table, idling,
// on a transparent background, into <assets>/portraits/<id>.png.
//   portraits [--assets=<dir>]
#include <filesystem>

#include "core/log.hpp"
#include "sim/defs.hpp"
#include "tools/pictures/figures.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  std::filesystem::path assets;
  if (!pics::start("portraits", args, assets)) return 1;
  std::error_code ec;
  std::filesystem::create_directories(assets / "portraits", ec);
  pics::FigureStudio studio(pics::Shot::Portrait);
  for (const auto& u : Defs::UNITS) pics::save(assets / pics::portrait_file(u.id), studio.render(u.id));
  return 0;
}
