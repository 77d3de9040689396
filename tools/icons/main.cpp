// icons: the reward icons, each model alone on the icon stage, 320 px with a
// transparent background, into <assets>/ui/icons/<name>.png. Names given as
// words replace the list; a name without a recipe gives a clear picture.
//   icons [--assets=<dir>] [name ...]
#include <filesystem>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "tools/pictures/icons.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  std::vector<std::string> names = args.positional();
  if (names.empty()) names.assign(pics::ICONS.begin(), pics::ICONS.end());
  std::filesystem::path assets;
  if (!pics::start("icons", args, assets)) return 1;
  pics::Studio studio(pics::icon_stage(false));
  for (const auto& n : names) {
    auto model = pics::icon_model(n);
    studio.world().add_child(model);
    pics::save(assets / pics::icon_file(n), studio.shoot());
    model->free();
  }
  return 0;
}
