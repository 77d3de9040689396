#pragma once
// A squad battle drawn under Mesa: the screen's world rendered offscreen, its
// layer drawn over it, saved as a PNG under the build folder. The pictures
// are for eyes; the tests check that each is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_harness.hpp"

namespace qv::render_test {

// The two screens of the pictures: the usual window and a wide phone.
struct Screen {
  int w, h;
  Vec2 content;
  const char* tag;
};
inline constexpr Screen SCREENS[] = {{1280, 720, {1280, 720}, "1280"}, {2400, 1080, {1600, 720}, "2400"}};

inline std::filesystem::path out(std::string_view folder, const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / folder;
  std::filesystem::create_directories(d);
  return d / name;
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    Ui::set_asset_dir(QV_ASSET_DIR);
    T::set_lang("en");
  }
  void TearDown() override { T::set_lang("en"); }
};

// A battle on a w × hgt screen showing `content` units, with `Layer` as the
// screen's heads-up layer.
template <class Layer>
struct Shot {
  MatchHarness h;
  std::shared_ptr<Viewport3D> view;
  std::shared_ptr<Layer> hud = std::make_shared<Layer>();
  int w, hgt;
  Vec2 content;

  Shot(int width, int height, Vec2 content_size, Json settings = Json{{"quality", 2}})
      : h(std::move(settings)), w(width), hgt(height), content(content_size) {
    view = std::make_shared<Viewport3D>(w, hgt);
    h.mv->hud = hud;
    h.mv->content = content;
  }
  void start() {
    h.start();
    if constexpr (requires { hud->set_size(content); }) hud->set_size(content);
    view->world = h.mv;  // the view draws the screen's world
    h.mv->cam->viewport_size = {content.x, content.y};
  }
  // The world with the layer over it; empty when the world can't be drawn.
  Image picture() {
    Renderer::shared().time = h.mv->_clock;
    if (!view->render()) return {};
    auto tex = view->texture();
    return render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          h.mv->layer->draw(c);
        },
        {Color::black(), false, content});
  }
  bool save_to(std::string_view folder, const std::string& name) { return save_image(folder, name, picture()); }
  static bool save_image(std::string_view folder, const std::string& name, const Image& img) {
    return !img.pixels.empty() && files::atomic_write(out(folder, name), encode_png(img));
  }
};

}  // namespace qv::render_test
