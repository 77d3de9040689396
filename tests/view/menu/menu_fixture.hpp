#pragma once
// Shared pieces of the menu tests: a courtyard stand-in, the players they
// start from, a fixture that opens the menu over a recording canvas, and the
// picture helper of the render tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/input/input.hpp"
#include "platform/window/window.hpp"
#include "view/menu/menu_ui.hpp"
#include "tests/view/menu/stand_in_yard_fixture.hpp"
#include "view/menu/menu_yard_api.hpp"

namespace qv {

// A pointer event at `p`.
inline InputEvent ev(InputEvent::Kind k, Vec2 p) {
  InputEvent e;
  e.kind = k;
  e.pos = p;
  return e;
}
inline InputEvent ev(InputEvent::Kind k, float x, float y) { return ev(k, Vec2{x, y}); }

// Today's shop record: these fighters' deals (bought or not), no chest
// bought, `refreshes` used.
inline Json shop_day(std::initializer_list<std::pair<const char*, bool>> deals, int refreshes) {
  Json list = Json::array();
  for (const auto& [id, bought] : deals) list.push_back(Json{{"id", id}, {"bought", bought}});
  return Json{{"date", Profile::today()}, {"deals", list}, {"chest_bought", false}, {"refreshes", refreshes}};
}

// English, the given asset folder, and no saving or analytics.
void quiet_menu_world(const std::filesystem::path& assets);
// Undoes quiet_menu_world and drops the save.
void restore_menu_world();
// A fresh save past the tutorial with today's login claimed.
void new_player(std::string_view name);
// Forty matches on: trophies, coins and pearls, the league show already seen.
void seasoned_player();
// The pictures' player: Sara (سارة in Arabic), seasoned, with no chest queued
// and no battle result waiting to be shown, so the lobby is at rest.
void lobby_player();

// The menu tests' wall clock: Thursday 2026-01-15 at noon UTC, so the shop's
// deals, the daily offers, the login days and the week's board are the same
// on every run.
constexpr int64_t kMenuNoon = 1768478400;

// The menu over a recording canvas. A test's SetUp calls start(), adjusts
// the save, then open_menu(); its TearDown calls MenuFixture::TearDown().
class MenuFixture : public ::testing::Test {
 protected:
  void start(const std::filesystem::path& assets, std::string_view name = "Nadia");
  void open_menu(MenuYardApi* yard = nullptr);
  void TearDown() override { restore_menu_world(); }
  void frame() { frame(frame_dt); }
  void frame(double dt) {
    ui->update(dt);
    ci.clear();
    ui->draw(ci);
  }
  void run(double seconds, double dt = 0.05) {
    for (double t = 0; t < seconds - 1e-6; t += dt) frame(dt);
  }
  double frame_dt = 0.05;  // a bare frame()'s step
  clock::FakeClock wall{kMenuNoon};
  StandInYard yard;        // outlives the menu that may look at it
  std::unique_ptr<MenuUi> ui;
  RecordingCanvas ci;
};

// The render tests' fixture: a GL context, the built assets, no saving.
class MenuRenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ensure_gl_context()) << "render tests need Mesa and SDL's offscreen driver";
    quiet_menu_world(QV_ASSET_DIR);
  }
  void TearDown() override { restore_menu_world(); }
  clock::FakeClock wall{kMenuNoon};
};

// One picture of the menu in Arabic and English at 1280×720 and 2400×1080
// (1600×720 of content), written to build/menu/<folder>/<name>_<lang>_<w>x<h>.png.
struct MenuShot {
  std::string folder;
  std::string name;
  std::function<void()> player;                        // the save, made per picture
  std::function<std::unique_ptr<MenuYardApi>()> yard;  // none: the menu has no courtyard
  std::function<void(MenuUi&)> made;                   // right after the menu is made
  std::function<void(MenuUi&)> setup;                  // after enter()
  double seconds = 2.0;                                // of 0.05 s steps after setup
  double slack = 0;                                    // taken off `seconds` in the step loop
  std::function<void(MenuUi&)> late;                   // after the steps
  bool reset_glyphs = false;                           // an empty glyph atlas for each picture
  bool ground = true;                                  // the sandy band under the sky
  // Run on each picture's frame drawn again into a recording canvas: the
  // place checks that go with the picture.
  std::function<void(MenuUi&, const RecordingCanvas&)> check;
};
void shoot(const MenuShot& shot);

}  // namespace qv
