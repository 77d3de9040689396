#include "view/menu/yard_shot.hpp"

#include <algorithm>

#include "platform/gfx3d/renderer.hpp"
#include "platform/window/offscreen.hpp"
#include "ui/settings.hpp"

namespace qv {

YardShot::YardShot(int width, int height, int quality) : w_(width), h_(height) {
  quality = std::clamp(quality, 0, 2);
  Settings::forced["quality"] = quality;
  view_ = std::make_shared<Viewport3D>(width, height, "yard_view");
  view_->settings.msaa = quality == 0 ? 0 : 4;
  view_->settings.shadows = Settings::shadows();
  view_->settings.glow = Settings::glow();
  view_->settings.shadow_splits = quality >= 2 ? 2 : 1;
  content_ = {720.0f * float(width) / float(std::max(1, height)), 720.0f};
  tree_.root().add_child(view_->world);
  menu_ = std::make_shared<Menu>();
  menu_->screen = content_;
  view_->world->add_child(menu_);  // entering the tree builds the lobby
}

YardShot::~YardShot() { Settings::forced.erase("quality"); }

void YardShot::step(double dt) {
  tree_.frame(dt);
  Renderer::shared().time += dt;
}

void YardShot::run(double seconds, double dt) {
  for (double t = 0; t + 1e-9 < seconds; t += dt) step(std::min(dt, seconds - t));
}

bool YardShot::render_world() { return view_->render(); }

Image YardShot::picture(const std::function<void(Canvas&)>& overlay) {
  if (!render_world()) return {};
  TexturePtr world = view_->texture();
  OffscreenOptions opt;
  opt.alpha = false;
  opt.content = content_;
  return render_canvas(
      w_, h_,
      [&](Canvas& ci) {
        ci.image(world, {0, 0, content_.x, content_.y});
        tree_.draw_layers(ci);
        if (overlay) overlay(ci);
      },
      opt);
}

}  // namespace qv
