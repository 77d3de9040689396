// chest_icons: the four chests, tinted, lids open by kind, with their hoards,
// 512 px with a transparent background, into <assets>/ui/icons/chest_<kind>.png.
// Takes no words.
//   chest_icons [--assets=<dir>]
#include <filesystem>

#include "core/log.hpp"
#include "tools/pictures/icons.hpp"

using namespace qv;

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  std::filesystem::path assets;
  if (!pics::start("chest_icons", args, assets)) return 1;
  pics::Studio studio(pics::icon_stage(true));
  for (auto kind : pics::CHESTS) {
    auto model = pics::chest_model(kind);
    studio.world().add_child(model);
    pics::save(assets / pics::chest_icon_file(kind), studio.shoot());
    model->free();
  }
  return 0;
}
