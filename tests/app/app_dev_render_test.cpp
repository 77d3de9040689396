// The harness's touches enter where a device's do: a layout point becomes
// window pixels, goes into SDL's event queue and comes back through the
// window's own mapping as the same point, at three window shapes.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "app/app_run.hpp"
#include "platform/input/input.hpp"

#include <vector>

namespace qv {
namespace {

// The frame's touches and keys (the window's own events left out).
std::vector<InputEvent> pressed(Window& win) {
  Input in;
  win.poll(in);
  std::vector<InputEvent> out;
  for (const InputEvent& e : in.events())
    if (e.kind == InputEvent::Kind::TouchDown || e.kind == InputEvent::Kind::TouchUp ||
        e.kind == InputEvent::Kind::TouchMove || e.kind == InputEvent::Kind::KeyDown)
      out.push_back(e);
  return out;
}

TEST(DevTouch, ALayoutPointComesBackThroughTheWindowAtEachShape) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1280, 720}, Case{2400, 1080}, Case{1000, 1000}}) {
    Shell shell;
    WindowConfig cfg = hidden_window(c.w, c.h);
    cfg.high_dpi = false;
    ASSERT_TRUE(shell.open(cfg)) << shell.win.error();
    // The fit the root makes: base content, grown or letterboxed.
    const std::optional<App::Fit> fit = App::fit_for(c.w, c.h);
    ASSERT_TRUE(fit);
    shell.win.set_content_size({float(fit->w), float(fit->h)});
    shell.win.set_aspect(fit->expand ? Window::Aspect::Expand : Window::Aspect::Keep);
    dev::Harness h;
    h.io = dev::window_io(shell);
    const Vec2 content = shell.win.content_size();
    for (const Vec2 p : {Vec2{640, 360}, Vec2{12, 700}, Vec2{content.x - 30.0f, 40.0f}}) {
      h._tap(p);
      h._drag(2, p);
      const std::vector<InputEvent> got = pressed(shell.win);
      ASSERT_EQ(got.size(), 3u) << c.w << "x" << c.h;
      EXPECT_EQ(got[0].kind, InputEvent::Kind::TouchDown);
      EXPECT_EQ(got[1].kind, InputEvent::Kind::TouchUp);
      EXPECT_EQ(got[2].kind, InputEvent::Kind::TouchMove);
      EXPECT_EQ(got[2].id, 2);
      EXPECT_EQ(got[2].delta, (Vec2{0, 0})) << "a drag's motion stays zero";
      for (const InputEvent& e : got) {
        EXPECT_NEAR(e.pos.x, p.x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(e.pos.y, p.y, 0.01) << c.w << "x" << c.h;
      }
    }
    // Keys by their physical place.
    h._key(4 /* SDL_SCANCODE_A */);
    const std::vector<InputEvent> keys = pressed(shell.win);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(keys[0].scan, 4);
    shell.close();
  }
}

}  // namespace
}  // namespace qv
