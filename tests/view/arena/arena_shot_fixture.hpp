#pragma once
// The arena heads-up layer's pictures: a headless arena battle under an
// off-screen view at a render test's screen size, played into its phases,
// and the frame saved as build/arena_hud/<scene>_<lang>_<w>x<h>.png.
#include <memory>
#include <string>

#include "core/files.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/image/image.hpp"
#include "text/text.hpp"
#include "tests/view/battle/match_render_fixture.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv::arena_shot {

// The frame of a battle under `view` with its layer over it, saved as
// build/arena_hud/<scene>_<lang>_<w>x<h>.png; false when nothing came.
inline bool save_frame(ArenaHarness& h, ArenaHud& hud, Viewport3D& view, const render_test::Screen& scr,
                       const std::string& scene) {
  hud.update(0.0);
  Renderer::shared().time = h.av->_clock;
  if (!view.render()) return false;
  auto tex = view.texture();
  const Image img = render_canvas(
      scr.w, scr.h,
      [&](Canvas& c) {
        c.image(tex, {0, 0, scr.content.x, scr.content.y});
        h.av->layer->draw(c);
      },
      {Color::black(), false, scr.content});
  const std::string name =
      scene + "_" + std::string(T::lang()) + "_" + std::to_string(scr.w) + "x" + std::to_string(scr.h) + ".png";
  return !img.pixels.empty() && files::atomic_write(render_test::out("arena_hud", name), encode_png(img));
}

struct Shot {
  ArenaHarness h{Json{{"quality", 2}}};
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  std::shared_ptr<Viewport3D> view;
  const render_test::Screen& scr;

  Shot(const render_test::Screen& s, const char* mode, const char* ground) : scr(s) {
    h.av->ahud = hud;
    h.av->content = s.content;
    h.av->mode = mode;
    h.av->hero_id = "rami";
    h.av->arena = ground;
    h.av->twist_ask = "none";
    view = std::make_shared<Viewport3D>(s.w, s.h);
    h.start();
    view->world = h.av;
    h.av->cam->viewport_size = {s.content.x, s.content.y};
  }
  // Into play, past the fall of a last-knight battle and "Go!".
  bool to_play() { return h.run_into_play(70); }
  Brawl& b() { return *h.av->brawl; }
  Brawl::Hero& me() { return *h.av->my_hero(); }
  // A living knight of another side.
  Brawl::Hero* foe() {
    for (const auto& x : b().knights)
      if (x->idx != h.av->player && x->alive && x->idx != h.av->mate()) return x.get();
    return nullptr;
  }
  bool save(const std::string& scene) { return save_frame(h, *hud, *view, scr, scene); }
};

}  // namespace qv::arena_shot
