/*
 * Plays a decoded video as a full-screen layer. Entering the tree opens the decoder, process()
 * moves the film's clock and has the decoder follow it, and each new frame goes into the texture
 * that draw() paints. A decoder that is absent or at its end, the time cap and a press on the
 * button all end the film through skip(), which also drops the decoder.
 */
#include "view/film/intro_video.hpp"

#include <algorithm>
#include <filesystem>

#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/title.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"
#include "view/film/cutscene.hpp"

namespace qv {

IntroVideo::IntroVideo() : Layer2D(ORDER, "intro_video") {
  takes_presses = true;
  open = [] { return open_theora(Art::file(path(T::lang()))); };
}

IntroVideo::~IntroVideo() = default;

std::string IntroVideo::path(std::string_view lang) {
  return "assets/film/intro_" + std::string(lang == "en" ? "en" : "ar") + ".ogv";
}

bool IntroVideo::available() {
  std::error_code ec;
  return std::filesystem::is_regular_file(Art::file(path(T::lang())), ec);
}

Rect IntroVideo::box(Vec2 s) {
  float w = s.x, h = s.x * 9.0f / 16.0f;
  // Too tall for the screen, so the height decides: 2000 x 900 would need 1125, and becomes 1600 x
  // 900 with 200 left at each side.
  if (h > s.y) {
    h = s.y;
    w = s.y * 16.0f / 9.0f;
  }
  return {(s.x - w) * 0.5f, (s.y - h) * 0.5f, w, h};
}

void IntroVideo::entered_tree() {
  Layer2D::entered_tree();
  // Entering the tree a second time keeps the decoder and the place in the film.
  if (opened_) return;
  opened_ = true;
  FilmSound::do_music("");
  if (open) player_ = open();
}

void IntroVideo::process(double dt) {
  if (done) return;
  if (!player_ || player_->ended()) {
    skip();
    return;
  }
  if (!started_) {
    // The clock holds at zero while a title card is still among the root's direct children.
    if (tree())
      for (Node* n : tree()->root().children())
        if (dynamic_cast<TitleCard*>(n) && !n->is_freed()) return;
    started_ = true;
    dt = 0.0;  // the film's clock starts with this frame
  }
  if (dt > 0.0) t += dt;
  if (player_->advance(t)) upload();
  // Has to stay last: skip() resets player_, so nothing after it may use the decoder.
  if (player_->ended() || t >= CAP) skip();
}

void IntroVideo::upload() {
  const Image& img = player_->frame();
  if (img.empty()) return;
  // A frame of the same size refills the texture in place; only a change of size makes a new one.
  if (tex_ && tex_->on_gpu() && tex_->width() == img.width && tex_->height() == img.height) {
    tex_->update(0, 0, img.width, img.height, img.pixels.data());
    return;
  }
  if (!tex_ || tex_->width() != img.width || tex_->height() != img.height) tex_ = Texture::from_image(img);
}

void IntroVideo::draw(Canvas& ci) {
  const Vec2 s = ci.size();
  screen = s;
  ci.fill_rect({0, 0, s.x, s.y}, Color::black());
  Rect b = box(s);
  if (tex_ && tex_->valid()) {
    // The picture fitted inside the box, keeping its proportions.
    float pw = float(tex_->width()), ph = float(tex_->height());
    float k = std::min(b.w / pw, b.h / ph);
    Rect r{b.center().x - pw * k * 0.5f, b.center().y - ph * k * 0.5f, pw * k, ph * k};
    ci.image(tex_, r);
  }
  if (!started_ || done || t < SKIP_AFTER) return;
  float a = 0.85f * float(std::clamp((t - SKIP_AFTER) / 0.4, 0.0, 1.0));
  // The same button as the 3D film's, so the clip looks like the game.
  CutsceneUi::skip_button(ci, skip_rect(s.x), a, T::t("tut_skip"), 22);
}

void IntroVideo::press(Vec2 p) {
  if (done || !started_ || t < SKIP_AFTER) return;
  if (skip_rect(screen.x).grown(16.0f).contains(p)) skip();
}

void IntroVideo::on_skip() {
  player_.reset();
}

}  // namespace qv
