// Today's minigame in a real (hidden) window, as a player reaches it: the
// lobby's daily PLAY takes a try and opens the game; a round played with the
// mouse and with fingers pushed into SDL's own event queue (so the window's
// translation and the shell's routing are part of it, touch-made mouse
// events included); Again takes the next try; Back returns to the daily
// page. A picture of the game in the window goes to build/app/.
#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_run.hpp"
#include "core/files.hpp"
#include "core/rng.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "platform/os/device.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/games/minigames.hpp"
#include "view/menu/menu_layer.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"

namespace qv {
namespace {

void push_mouse(Uint32 type, Vec2 at) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = int(at.x);
  e.button.y = int(at.y);
  e.button.which = 0;
  SDL_PushEvent(&e);
}

void push_finger(Uint32 type, Vec2 at, SDL_FingerID id) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = at.x / 1280.0f;
  e.tfinger.y = at.y / 720.0f;
  SDL_PushEvent(&e);
  // What SDL makes of a touch for programs that only read the mouse.
  SDL_Event m{};
  m.type = type == SDL_FINGERDOWN ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.x = int(at.x);
  m.button.y = int(at.y);
  m.button.which = SDL_TOUCH_MOUSEID;
  SDL_PushEvent(&m);
}

TEST(AppGames, DailyPlayARoundByMouseAndFingerAgainAndBack) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  Fonts::set_dir(std::filesystem::path(QV_ASSET_DIR) / "fonts");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qv_app_games_" + std::to_string(Rng::unseeded().randi()));
  std::filesystem::create_directories(dir);
  files::set_user_dir(dir);
  Device::set(std::make_unique<FakeDevice>());
  Sfx::enabled = Sfx::music_enabled = false;
  Profile::enabled = true;
  Profile::data = Json();
  Profile::load_data();
  Profile::data["tutorial_done"] = true;
  Profile::data["intro_seen"] = true;
  Profile::data["matches"] = 12;
  ASSERT_TRUE(Profile::save());
  Profile::data = Json();
  MiniDaily::reset();
  MiniGameScripts::install();
  {
    Shell shell;
    WindowConfig cfg = hidden_window(1280, 720);
    cfg.high_dpi = false;
    ASSERT_TRUE(shell.open(cfg)) << shell.win.error();
    AppSeams seams = AppSeams::offline();
    seams.start_audio = [] {};
    shell.start(std::move(seams), {"--en", "--notitle"});
    Input in;
    shell.drawing = false;
    auto step = [&](int n = 1) {
      for (int i = 0; i < n; ++i) {
        shell.frame(in);
        shell.end();
        shell.dt = 1.0 / 30.0;
      }
    };
    for (int i = 0; i < 120 && (Transition::busy || !shell.app->_lobby()); ++i) step();
    ASSERT_NE(shell.app->_lobby(), nullptr);
    MenuUi* ui = shell.app->_lobby_ui();
    ASSERT_NE(ui, nullptr);
    ui->_open("daily");
    step(10);
    const std::string game = MiniDaily::game();
    ASSERT_TRUE(MiniGames::has_script(game)) << game;
    ui->daily._daily_play();
    MiniGame* g = nullptr;
    for (int i = 0; i < 120 && !g; ++i) {
      step();
      if (!Transition::busy) g = dynamic_cast<MiniGame*>(shell.app->_screen.get());
    }
    ASSERT_NE(g, nullptr) << "PLAY opened " << game;
    // The buttons are where the layer last drew them: draw every frame from here.
    shell.drawing = true;
    EXPECT_EQ(g->id, game);
    EXPECT_TRUE(g->daily);
    EXPECT_EQ(MiniDaily::try_no(), 1);
    EXPECT_EQ(g->hud->size, (Vec2{1280, 720}));
    while (g->ready_t > 0) step();
    step();
    ASSERT_TRUE(g->running());

    // By mouse, then by a finger whose made-up mouse twin is dropped.
    push_mouse(SDL_MOUSEBUTTONDOWN, {400, 500});
    step();
    EXPECT_FALSE(g->by_touch);
    EXPECT_TRUE(g->hud->_down);
    push_mouse(SDL_MOUSEBUTTONUP, {400, 500});
    step();
    EXPECT_FALSE(g->hud->_down);
    push_finger(SDL_FINGERDOWN, {900, 300}, 4);
    step();
    EXPECT_TRUE(g->by_touch) << "the finger is taken, its mouse twin is not";
    EXPECT_TRUE(g->hud->_down);
    push_finger(SDL_FINGERUP, {900, 300}, 4);
    step();
    EXPECT_FALSE(g->hud->_down);
    step(2);
    std::filesystem::create_directories(std::filesystem::path(QV_BINARY_DIR) / "app");
    EXPECT_TRUE(shell.win.save_screenshot(std::filesystem::path(QV_BINARY_DIR) / "app" / "minigame_window.png"));

    // The round ends; Again once the panel has shown, by mouse.
    g->t_left = 0.01;
    step();
    ASSERT_TRUE(g->over);
    step(30);
    const Vec2 again = g->hud->_again.center();
    ASSERT_FALSE(g->hud->_again.empty());
    push_mouse(SDL_MOUSEBUTTONDOWN, again);
    push_mouse(SDL_MOUSEBUTTONUP, again);
    step();
    EXPECT_FALSE(g->over);
    EXPECT_EQ(MiniDaily::try_no(), 2);
    while (g->ready_t > 0) step();
    step();
    g->t_left = 0.01;
    step(31);
    ASSERT_TRUE(g->over);
    // Back, by a finger.
    const Vec2 back = g->hud->_back.center();
    push_finger(SDL_FINGERDOWN, back, 5);
    push_finger(SDL_FINGERUP, back, 5);
    for (int i = 0; i < 120 && (Transition::busy || !shell.app->_lobby()); ++i) step();
    ASSERT_NE(shell.app->_lobby(), nullptr);
    ASSERT_NE(shell.app->_lobby_ui(), nullptr);
    EXPECT_EQ(shell.app->_lobby_ui()->_panel, "daily");
    shell.close();
  }
  MiniGameScripts::uninstall();
  MiniDaily::reset();
  T::lang_locked = false;
  Device::set(nullptr);
  files::set_user_dir({});
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  T::set_lang("ar");
}

}  // namespace
}  // namespace qv
