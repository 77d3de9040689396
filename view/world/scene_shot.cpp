/*
 * Pins the quality in shared settings, fits an off-screen view to it and attaches that view's
 * world to the scene tree. Stepping moves the tree and the shared renderer clock without drawing;
 * picture_with draws the world, then composes its texture with 2D.
 */
#include "view/world/scene_shot.hpp"

#include <algorithm>

#include "platform/gfx3d/renderer.hpp"
#include "platform/window/offscreen.hpp"
#include "ui/settings.hpp"

namespace qv {

SceneShot::SceneShot(int width, int height, int quality, const std::string& view_name) : w_(width), h_(height) {
  quality = std::clamp(quality, 0, 2);
  Settings::forced["quality"] = quality;
  view_ = std::make_shared<Viewport3D>(width, height, view_name);
  // What the root view would draw with at this quality in a window of this height.
  const RenderSettings base = view_->settings;
  Settings::fit_view(view_->settings, base, quality, Settings::phone_browser(), height);
  // 1920x1080 gives 1280x720 here; the max keeps a zero height from dividing by zero.
  content_ = {720.0f * float(width) / float(std::max(1, height)), 720.0f};
  tree_.root().add_child(view_->world);
}

// The forced quality is static state, so it would outlive this object if not erased.
SceneShot::~SceneShot() { Settings::forced.erase("quality"); }

void SceneShot::step(double dt) {
  tree_.frame(dt);
  Renderer::shared().time += dt;
}

bool SceneShot::render_world() { return view_->render(); }

Image SceneShot::picture_with(const std::function<void(Canvas&)>& over) {
  // When the world fails to render, `over` is not called.
  if (!render_world()) return {};
  TexturePtr world = view_->texture();
  OffscreenOptions opt;
  opt.alpha = false;
  opt.content = content_;
  return render_canvas(
      w_, h_,
      [&](Canvas& ci) {
        ci.image(world, {0, 0, content_.x, content_.y});
        over(ci);
      },
      opt);
}

}  // namespace qv
