// The root in a real (hidden) window: the title card over a returning
// player's lobby at three window shapes and in both languages, with the fit
// laid out to the screens. Pictures go to build/app/.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_run.hpp"
#include "core/files.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "platform/os/device.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/sfx.hpp"
#include "ui/title.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_layer.hpp"
#include "view/menu/yard.hpp"

namespace qv {
namespace {

TEST(AppRender, TitleCardOverTheLobbyAtEachWindowShape) {
  struct Case {
    int w, h;
    Vec2 content;  // what the lobby lays out to
  };
  const Case cases[] = {{1280, 720, {1280, 720}}, {2400, 1080, {1600, 720}}, {1000, 1000, {1280, 960}}};
  const std::filesystem::path out = std::filesystem::path(QV_BINARY_DIR) / "app";
  std::filesystem::create_directories(out);
  Ui::set_asset_dir(QV_ASSET_DIR);
  Fonts::set_dir(std::filesystem::path(QV_ASSET_DIR) / "fonts");
  for (const char* lang : {"en", "ar"}) {
    for (const Case& c : cases) {
      const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                        ("qv_app_render_" + std::to_string(Rng::unseeded().randi()));
      std::filesystem::create_directories(dir);
      files::set_user_dir(dir);
      Device::set(std::make_unique<FakeDevice>());
      Sfx::enabled = Sfx::music_enabled = false;
      Profile::enabled = true;
      Profile::data = Json();
      Profile::load_data();
      Profile::data["tutorial_done"] = true;
      Profile::data["intro_seen"] = true;
      Profile::data["trophies"] = 164;
      Profile::data["coins"] = 1240;
      Profile::data["name"] = "ليلى";
      ASSERT_TRUE(Profile::save());
      Profile::data = Json();
      {
        Shell shell;
        WindowConfig cfg = hidden_window(c.w, c.h);
        cfg.high_dpi = false;
        ASSERT_TRUE(shell.open(cfg)) << shell.win.error();
        AppSeams seams = AppSeams::offline();
        seams.start_audio = [] {};
        shell.start(std::move(seams), {std::string("--") + lang});
        Input in;
        shell.drawing = false;
        // Until the iris has opened on the lobby and the card has mostly faded.
        auto* card = dynamic_cast<TitleCard*>(shell.app->find("title_card", false));
        ASSERT_NE(card, nullptr);
        const double faded = TitleCard::HOLD + TitleCard::FADE * 0.8;
        for (int i = 0; i < 90 && (Transition::busy || !shell.app->_lobby() || card->age() < faded); ++i) {
          shell.frame(in);
          shell.end();
          shell.dt = 1.0 / 30.0;
        }
        ASSERT_NE(shell.app->_lobby(), nullptr) << c.w << "x" << c.h;
        ASSERT_NE(shell.app->find("title_card", false), nullptr) << "the card fades after the iris opened";
        shell.drawing = true;
        shell.frame(in);  // the view's first draw warms it up
        shell.end();
        shell.frame(in);
        EXPECT_EQ(shell.win.content_size(), c.content) << c.w << "x" << c.h;
        auto* menu = dynamic_cast<Menu*>(shell.app->_screen.get());
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(menu->screen, c.content);
        const std::filesystem::path png =
            out / ("title_lobby_" + std::to_string(c.w) + "x" + std::to_string(c.h) + "_" + lang + ".png");
        Image shot = shell.win.screenshot();
        EXPECT_TRUE(shell.win.save_screenshot(png));
        shell.end();
        // The content area: all of an expanded window, the box of a letterboxed one.
        EXPECT_EQ(shot.width, int(shell.win.viewport().w));
        EXPECT_EQ(shot.height, int(shell.win.viewport().h));
        EXPECT_EQ(shot.width == c.w && shot.height == c.h, c.content.x * c.h == c.content.y * c.w);
        shell.close();
      }
      T::lang_locked = false;
      Device::set(nullptr);
      files::set_user_dir({});
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    }
  }
  T::set_lang("ar");
}

}  // namespace
}  // namespace qv
