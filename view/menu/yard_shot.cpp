/*
 * Runs the lobby without a window by putting a Menu into the shot's own world.
 */
#include "view/menu/yard_shot.hpp"

#include <algorithm>

namespace qv {

YardShot::YardShot(int width, int height, int quality) : SceneShot(width, height, quality, "yard_view") {
  menu_ = std::make_shared<Menu>();
  menu_->screen = content_;
  view_->world->add_child(menu_);  // entering the tree builds the lobby
}

void YardShot::run(double seconds, double dt) {
  // The last step is cut to fit: 0.1 s at 0.04 runs 0.04, 0.04, 0.02. The 1e-9 prevents an extra
  // sliver of a step from rounding.
  for (double t = 0; t + 1e-9 < seconds; t += dt) step(std::min(dt, seconds - t));
}

Image YardShot::picture(const std::function<void(Canvas&)>& overlay) {
  return picture_with([&](Canvas& ci) {
    tree_.draw_layers(ci);
    if (overlay) overlay(ci);
  });
}

}  // namespace qv
