/*
 * Runs the film in a private scene tree and turns its current moment into an image. The
 * constructor forces the quality setting first, then reads the view's options and adds the film;
 * the destructor lifts that process-wide override. Stepping moves the tree and the renderer's
 * shared clock together, and a picture draws the world before the overlay that covers it.
 */
#include "view/cutscene_shot.hpp"

#include <algorithm>

#include "platform/gfx3d/renderer.hpp"
#include "platform/window/offscreen.hpp"
#include "ui/settings.hpp"
#include "view/map_view.hpp"

namespace qv {

CutsceneShot::CutsceneShot(int width, int height, int quality) : w_(width), h_(height) {
  quality = std::clamp(quality, 0, 2);
  Settings::forced["quality"] = quality;
  view_ = std::make_shared<Viewport3D>(width, height, "film_view");
  view_->settings.msaa = quality == 0 ? 0 : 4;
  view_->settings.shadows = Settings::shadows();
  view_->settings.glow = Settings::glow();
  view_->settings.shadow_splits = quality >= 2 ? 2 : 1;
  content_ = {720.0f * float(width) / float(std::max(1, height)), 720.0f};
  tree_.root().add_child(view_->world);
  film_ = std::make_shared<Cutscene>();
  film_->screen = content_;
  view_->world->add_child(film_);  // entering the tree sets the film up
}

CutsceneShot::~CutsceneShot() { Settings::forced.erase("quality"); }

void CutsceneShot::step(double dt) {
  tree_.frame(dt);
  Renderer::shared().time += dt;
}

// The last step is cut short to land on the time: 0.05 at 1/30 takes 0.0333, then 0.0167. The 1e-9
// slack stops rounding from adding a tiny extra frame. dt must be above zero.
void CutsceneShot::run_to(double time, double dt) {
  while (film_->t + 1e-9 < time && !film_->done) step(std::min(dt, time - film_->t));
}

bool CutsceneShot::render_world() { return view_->render(); }

Image CutsceneShot::picture() {
  if (!render_world()) return {};
  TexturePtr world = view_->texture();
  OffscreenOptions opt;
  opt.alpha = false;
  opt.content = content_;
  return render_canvas(
      w_, h_,
      [&](Canvas& ci) {
        ci.image(world, {0, 0, content_.x, content_.y});
        if (film_->ui) film_->ui->draw(ci);
      },
      opt);
}

}  // namespace qv
