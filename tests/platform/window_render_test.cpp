// The window's two aspect modes: letterboxed content at its own proportions,
// or content grown along one side to fill the window; in both, platform
// presses arrive in content space.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/window/window.hpp"
#include "tests/platform/test_window.hpp"

namespace qv {
namespace {

void push_press(float fx, float fy, int mx, int my) {
  SDL_Event ev{};
  ev.type = SDL_FINGERDOWN;
  ev.tfinger.fingerId = 5;
  ev.tfinger.x = fx;
  ev.tfinger.y = fy;
  SDL_PushEvent(&ev);
  SDL_Event mb{};
  mb.type = SDL_MOUSEBUTTONDOWN;
  mb.button.button = 1;
  mb.button.x = mx;
  mb.button.y = my;
  SDL_PushEvent(&mb);
}

TEST(WindowFit, ExpandFillsTheWindowAndKeepLetterboxesWithPressesInContentSpace) {
  Window w;
  WindowConfig cfg = test_window(1200, 540);  // 2.22:1
  cfg.auto_content = false;
  ASSERT_TRUE(w.open(cfg)) << w.error() << " (SDL_VIDEODRIVER="
                           << (std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "") << ")";
  ASSERT_EQ(w.drawable_width(), 1200);
  ASSERT_EQ(w.drawable_height(), 540);
  struct Case {
    Window::Aspect aspect;
    Vec2 content;    // what the screens lay out to
    Rect viewport;   // where it lands in the drawable
    Vec2 centre, corner;  // the drawable's centre and the viewport's top left, in content space
  };
  const Case cases[] = {
      {Window::Aspect::Keep, {1280, 720}, {120, 0, 960, 540}, {640, 360}, {0, 0}},
      {Window::Aspect::Expand, {1600, 720}, {0, 0, 1200, 540}, {800, 360}, {0, 0}},
  };
  for (const Case& c : cases) {
    w.set_content_size({1280, 720});
    w.set_aspect(c.aspect);
    EXPECT_EQ(w.aspect(), c.aspect);
    EXPECT_EQ(w.base_content(), Vec2(1280, 720));
    EXPECT_EQ(w.content_size(), c.content);
    const Rect vp = w.viewport();
    EXPECT_FLOAT_EQ(vp.x, c.viewport.x);
    EXPECT_FLOAT_EQ(vp.y, c.viewport.y);
    EXPECT_FLOAT_EQ(vp.w, c.viewport.w);
    EXPECT_FLOAT_EQ(vp.h, c.viewport.h);
    const Vec2 mid = w.to_content({600, 270});
    EXPECT_NEAR(mid.x, c.centre.x, 0.5);
    EXPECT_NEAR(mid.y, c.centre.y, 0.5);
    const Vec2 tl = w.to_content({vp.x, vp.y});
    EXPECT_NEAR(tl.x, c.corner.x, 0.5);
    EXPECT_NEAR(tl.y, c.corner.y, 0.5);

    Input in;
    push_press(0.5f, 0.5f, int(vp.x), 0);
    EXPECT_TRUE(w.poll(in));
    ASSERT_EQ(in.touches().count(5), 1u);
    EXPECT_NEAR(in.touches().at(5).x, c.centre.x, 0.5);
    EXPECT_NEAR(in.touches().at(5).y, c.centre.y, 0.5);
    auto taps = in.taps();
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_NEAR(taps[1].x, 0, 0.5);
    EXPECT_NEAR(taps[1].y, 0, 0.5);
  }
}

TEST(WindowFit, ExpandGrowsTheTallSideOfANarrowWindow) {
  Window w;
  WindowConfig cfg = test_window(900, 900);
  cfg.auto_content = false;
  cfg.content = {1280, 720};
  ASSERT_TRUE(w.open(cfg)) << w.error();
  w.set_aspect(Window::Aspect::Expand);
  EXPECT_EQ(w.content_size(), Vec2(1280, 1280));
  // Resizing keeps the mode and the base.
  w.set_size(1800, 900);
  Input in;
  w.poll(in);
  EXPECT_EQ(w.content_size(), Vec2(1440, 720));
  w.set_aspect(Window::Aspect::Keep);
  EXPECT_EQ(w.content_size(), Vec2(1280, 720));
}

}  // namespace
}  // namespace qv
