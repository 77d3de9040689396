// chest_icons: the four chests, tinted, lids open by kind, with their hoards,
// 512 px with a transparent background, into <assets>/ui/icons/chest_<kind>.png.
// Takes no words.
//   chest_icons [--assets=<dir>]
#include <algorithm>
#include <filesystem>

#include "core/log.hpp"
#include "tools/pictures/icons.hpp"

using namespace qv;

namespace {
constexpr int CHEST_MARGIN = 24;  // clear pixels round the chest, at the shot's size
}  // namespace

int main(int argc, char** argv) {
  log::to_stderr();
  Args args = Args::parse(argc, argv);
  std::filesystem::path assets;
  if (!pics::start("chest_icons", args, assets)) return 1;
  // Shot at twice the size, then framed close on what was drawn: each chest
  // and its hoard fill the picture, so a chest drawn at a size shows at it.
  pics::StudioSpec spec = pics::icon_stage(true);
  spec.width = spec.height = 2 * pics::CHEST_PX;
  pics::Studio studio(spec);
  for (auto kind : pics::CHESTS) {
    auto model = pics::chest_model(kind);
    studio.world().add_child(model);
    const Image shot = studio.shoot();
    model->free();
    const pics::Box b = pics::alpha_box(shot, 0);
    const int side = std::min(spec.width, std::max(b.w, b.h) + 2 * CHEST_MARGIN);
    pics::Box sq{b.x + b.w / 2 - side / 2, b.y + b.h / 2 - side / 2, side, side};
    sq.x = std::clamp(sq.x, 0, spec.width - side);
    sq.y = std::clamp(sq.y, 0, spec.height - side);
    pics::save(assets / pics::chest_icon_file(kind),
               pics::resize_lanczos(pics::crop(shot, sq), pics::CHEST_PX, pics::CHEST_PX));
  }
  return 0;
}
