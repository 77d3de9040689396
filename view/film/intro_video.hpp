#pragma once
// The opening film as a video: the packaged Ogg Theora file of the current
// language played full screen in a centred 16:9 box on black, once the title
// card has gone, with a skip button after the first second and a 60 s cap. A file that is
// missing, cut short or damaged ends the film at once (one "VIDEO" line).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/scene/node.hpp"
#include "platform/video/video.hpp"
#include "view/film/cutscene_film.hpp"

namespace qv {

class IntroVideo : public Layer2D, public Film {
 public:
  // The packaged video of a language ("ar", "en"): each carries its own
  // language's captions, burnt into the picture.
  static std::string path(std::string_view lang);
  static constexpr double CAP = 60.0;
  static constexpr double SKIP_AFTER = 1.0;
  static constexpr int ORDER = 10;

  IntroVideo();
  ~IntroVideo() override;

  // The packaged video of the current language exists.
  static bool available();
  // Makes the decoder when the film enters the tree (tests give their own).
  std::function<std::unique_ptr<VideoDecoder>()> open;

  bool started() const { return started_; }
  VideoDecoder* player() const { return player_.get(); }
  const TexturePtr& picture() const { return tex_; }
  static Rect skip_rect(float w) { return {w - 190.0f, 22.0f, 160.0f, 52.0f}; }
  // The 16:9 box centred on a screen.
  static Rect box(Vec2 screen);
  Vec2 screen{1280.0f, 720.0f};

  void process(double dt) override;
  void draw(Canvas& ci) override;
  void press(Vec2 p) override;

 protected:
  void entered_tree() override;

 private:
  void on_skip() override;
  void upload();
  std::unique_ptr<VideoDecoder> player_;
  TexturePtr tex_;
  bool started_ = false;
  bool opened_ = false;
};

}  // namespace qv
