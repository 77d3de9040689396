#pragma once
// A squad battle drawn under Mesa with its heads-up layer, for the pictures
// of the intros and the results in build/hud/.
#include <filesystem>
#include <memory>
#include <string>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "view/hud.hpp"
#include "view/match_harness.hpp"

namespace qv::shows_test {

inline std::filesystem::path out(const std::string& name) {
  auto d = std::filesystem::path(QV_BINARY_DIR) / "hud";
  std::filesystem::create_directories(d);
  return d / name;
}

struct Shot {
  MatchHarness h;
  std::shared_ptr<Viewport3D> view;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  int w, hgt;
  Vec2 content;
  Shot(int width, int height, Vec2 content_size) : h(Json{{"quality", 2}}), w(width), hgt(height), content(content_size) {
    view = std::make_shared<Viewport3D>(w, hgt);
    h.mv->hud = hud;
    h.mv->content = content;
  }
  void start() {
    h.start();
    hud->set_size(content);
    view->world = h.mv;
    h.mv->cam->viewport_size = {content.x, content.y};
  }
  bool save(const std::string& name) {
    Renderer::shared().time = h.mv->_clock;
    if (!view->render()) return false;
    auto tex = view->texture();
    Image img = render_canvas(
        w, hgt,
        [&](Canvas& c) {
          c.image(tex, {0, 0, content.x, content.y});
          h.mv->layer->draw(c);
        },
        {Color::black(), false, content});
    return !img.pixels.empty() && files::atomic_write(out(name), encode_png(img));
  }
};

// The two screens of the pictures: the usual window and a wide phone.
struct Screen {
  int w, h;
  Vec2 content;
  const char* tag;
};
inline constexpr Screen SCREENS[] = {{1280, 720, {1280, 720}, "1280"}, {2400, 1080, {1600, 720}, "2400"}};

}  // namespace qv::shows_test
