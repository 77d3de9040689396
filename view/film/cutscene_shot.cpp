#include "view/film/cutscene_shot.hpp"

#include <algorithm>

namespace qv {

CutsceneShot::CutsceneShot(int width, int height, int quality) : SceneShot(width, height, quality, "film_view") {
  // The film is encoded once for every device: full scale and full shadow
  // maps whatever quality its shadows and glow follow.
  view_->settings.render_scale = 1.0f;
  view_->settings.shadow_size = RenderSettings{}.shadow_size;
  film_ = std::make_shared<Cutscene>();
  film_->screen = content_;
  view_->world->add_child(film_);  // entering the tree sets the film up
}

void CutsceneShot::run_to(double time, double dt) {
  while (film_->t + 1e-9 < time && !film_->done) step(std::min(dt, time - film_->t));
}

Image CutsceneShot::picture() {
  return picture_with([&](Canvas& ci) {
    if (film_->ui) film_->ui->draw(ci);
  });
}

}  // namespace qv
