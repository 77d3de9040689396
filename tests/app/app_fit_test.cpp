// The window fit: which content size and aspect mode a window shape gets.
#include <gtest/gtest.h>

#include "app_fixture.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "ui/settings.hpp"

namespace qv {
namespace {

TEST(AppFit, ContentSizeAndModeByShape) {
  struct Case {
    int w, h;
    App::Fit want;
  };
  const Case cases[] = {
      {1280, 720, App::FIT_BASE},
      {1600, 900, App::FIT_BASE},
      {2400, 1080, App::FIT_BASE},  // 2.22:1 expands (to 1600 × 720 on screen)
      {1280, 960, App::FIT_BASE},   // exactly 4:3
      {2400, 1000, App::FIT_BASE},  // exactly 2.4:1
      {1728, 720, App::FIT_BASE},
      {1279, 960, App::FIT_TALL},
      {1000, 1000, App::FIT_TALL},
      {720, 1280, App::FIT_TALL},
      {2401, 1000, App::FIT_WIDE},
      {2500, 1000, App::FIT_WIDE},
      {1, 1, App::FIT_TALL},
  };
  for (const Case& c : cases) {
    auto fit = App::fit_for(c.w, c.h);
    ASSERT_TRUE(fit.has_value()) << c.w << "x" << c.h;
    EXPECT_EQ(*fit, c.want) << c.w << "x" << c.h;
  }
  for (auto [w, h] : {std::pair{0, 720}, {1280, 0}, {-5, 100}, {0, 0}}) EXPECT_FALSE(App::fit_for(w, h)) << w << "x" << h;
}

TEST(AppFit, AppliedAtStartAndOnEveryResizeOnlyWhereItDiffers) {
  AppFixture f;
  f.window.w = 1000;
  f.window.h = 1000;
  f.save({{"tutorial_done", true}, {"intro_seen", true}});
  f.start({"--notitle"});
  EXPECT_EQ(f.window.c, Vec2(1280, 960));
  EXPECT_FALSE(f.window.ex);

  f.window.resize(2400, 1080);
  EXPECT_EQ(f.window.c, Vec2(1280, 720));
  EXPECT_TRUE(f.window.ex);

  // The same shape again writes nothing.
  const int content_sets = f.window.content_sets, expand_sets = f.window.expand_sets;
  f.window.resize(1920, 1080);
  EXPECT_EQ(f.window.content_sets, content_sets);
  EXPECT_EQ(f.window.expand_sets, expand_sets);

  // A collapsed window keeps what it had.
  f.window.resize(0, 1080);
  EXPECT_EQ(f.window.c, Vec2(1280, 720));
  EXPECT_TRUE(f.window.ex);

  f.window.resize(2500, 1000);
  EXPECT_EQ(f.window.c, Vec2(1728, 720));
  EXPECT_FALSE(f.window.ex);
}

// The render scale follows the window: on a phone browser the 3D view is
// capped by the window's height, fitted at start and again on every resize.
TEST(AppFit, RenderScaleFollowsTheWindowHeight) {
  struct Reset {
    Reset() { Settings::reset_for_tests(); }
    ~Reset() { Settings::reset_for_tests(); }
  } reset;
  AppFixture f;
  f.window.w = 900;
  f.window.h = 1600;
  f.save({{"tutorial_done", true}, {"intro_seen", true}, {"settings", {{"quality", 2}}}});
  RenderSettings rs;  // scale 1, capped to 0.8 on a phone browser
  Settings::view = &rs;
  Settings::tree = &f.tree;
  f.start({"--notitle", "--phoneweb"});
  ASSERT_TRUE(Settings::phone_browser());
  EXPECT_NEAR(rs.render_scale, 0.5f, 1e-6);  // 800 px of 1600

  struct Case {
    int w, h;
    float scale;
  };
  for (const Case c : {Case{1000, 2000, 0.4f}, Case{720, 1280, 0.625f}, Case{1280, 720, 0.8f}, Case{4000, 4000, 0.3f}}) {
    f.window.resize(c.w, c.h);
    EXPECT_NEAR(rs.render_scale, c.scale, 1e-6) << c.w << "x" << c.h;
  }
  // A collapsed window is no new height.
  f.window.resize(1280, 0);
  EXPECT_NEAR(rs.render_scale, 0.3f, 1e-6);
  f.window.resize(900, 1600);
  EXPECT_NEAR(rs.render_scale, 0.5f, 1e-6);
}

}  // namespace
}  // namespace qv
