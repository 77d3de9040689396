/*
 * Opens a window and plays one battle in it, as a tutorial, a guided match or a local battle,
 * until the player leaves or a given number of frames has passed. The mode only sets fields on the
 * `MatchView`, which must happen before it joins the scene tree. Each frame then passes size and
 * input on, advances the tree, renders the 3D world to a texture and draws the 2D layer over it.
 * The result is 1 if the window can't open, else 0.
 */
#include "view/tutorial_play.hpp"

#include <memory>

#include "core/log.hpp"
#include "game/profile.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/input/input.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"
#include "view/hud.hpp"
#include "view/match_view.hpp"

namespace qv {

int play_guided(WindowPlay mode, const std::filesystem::path& assets, int frames, const std::filesystem::path& shot,
                const std::string& map) {
  const bool tutorial = mode == WindowPlay::Tutorial;
  Window win;
  WindowConfig cfg;
  cfg.title = tutorial ? "Qorvane: tutorial" : mode == WindowPlay::Guided ? "Qorvane: guided match" : "Qorvane";
  if (!win.open(cfg)) {
    log::line("APP", "no window for the guided play: " + win.error());
    return 1;
  }
  Ui::set_asset_dir(assets);
  Fonts::set_dir(assets / "fonts");
  FrameLoop loop;
  SceneTree tree{&loop};
  auto mv = std::make_shared<MatchView>();
  if (tutorial) {
    mv->is_tutorial = true;
    mv->record = Profile::enabled;
  } else if (mode == WindowPlay::Guided) {
    mv->guided = true;
    mv->intro = true;
    mv->map_name = "oasis";
    mv->mod = "";
    mv->squads = 6;
  } else {
    // A local battle against bots, recorded like any other.
    mv->intro = true;
    mv->map_name = map;
    mv->record = Profile::enabled;
  }
  bool leave = false;
  // Both signals only set a flag, so the loop still finishes the current frame before it stops.
  mv->back_to_menu.connect([&leave] { leave = true; });
  mv->play_again.connect([&leave] { leave = true; });
  tree.root().add_child(mv);
  auto hud = std::dynamic_pointer_cast<Hud>(mv->hud);
  Vec2 content = win.content_size();
  auto view = std::make_shared<Viewport3D>(int(content.x), int(content.y), "guided_view");
  view->world = mv;
  int n = 0;
  Input input;
  win.run(input, [&](double dt) {
    const Vec2 now = win.content_size();
    // The viewport's size is fixed when it is made, so a resized window gets a new one, which must
    // be given the world again.
    if (now.x != content.x || now.y != content.y) {
      content = now;
      view = std::make_shared<Viewport3D>(int(content.x), int(content.y), "guided_view");
      view->world = mv;
    }
    mv->content = content;
    if (mv->cam) mv->cam->viewport_size = {content.x, content.y};
    if (hud) {
      hud->set_size(content);
      hud->input(input);
    }
    tree.frame(dt);
    Renderer::shared().time = mv->_clock;
    view->render();
    win.bind_viewport();
    GlCanvas& c = win.canvas();
    if (TexturePtr t = view->texture()) c.image(t, {0, 0, content.x, content.y});
    if (mv->layer) mv->layer->draw(c);
    // `n` counts only when a limit is set; with `frames` at 0 the loop runs until the player
    // leaves.
    const bool last = frames > 0 && ++n >= frames;
    if (last && !shot.empty()) win.save_screenshot(shot);
    return !leave && !last;
  });
  tree.root().remove_child(mv.get());
  return 0;
}

}  // namespace qv
