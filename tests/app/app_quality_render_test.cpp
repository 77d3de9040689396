// The quality setting reaches what the game draws with: the root's own 3D
// view takes the fitted render scale, multisampling, shadows and glow at
// start and on every change. Pictures of the lobby and of a battle at each
// quality go to build/quality/.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_run.hpp"
#include "core/files.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "platform/os/device.hpp"
#include "platform/text/font.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/yard.hpp"

namespace qv {
namespace {

struct Expect {
  int quality;
  float scale;
  int msaa;
  bool shadows;
  int shadow_size, shadow_splits;
  bool glow;
  bool specular;
  int point_lights;
};
// What a desktop window's view draws with: scale 1, 4x and two 2048 splits
// configured.
constexpr Expect EXPECT_AT[] = {{0, 0.62f, 0, false, 2048, 2, false, false, 2},
                                {1, 0.8f, 4, true, 1024, 1, false, true, 4},
                                {2, 1.0f, 4, true, 2048, 2, true, true, 8}};

void expect_view(const Shell& shell, const Expect& e) {
  SCOPED_TRACE(e.quality);
  ASSERT_NE(shell.app_view(), nullptr);
  const RenderSettings& rs = shell.app_view()->settings;
  EXPECT_NEAR(rs.render_scale, e.scale, 1e-5);
  EXPECT_EQ(rs.msaa, e.msaa);
  EXPECT_EQ(rs.shadows, e.shadows);
  if (e.shadows) {
    EXPECT_EQ(rs.shadow_size, e.shadow_size);
    EXPECT_EQ(rs.shadow_splits, e.shadow_splits);
  }
  EXPECT_EQ(rs.glow, e.glow);
  EXPECT_EQ(rs.specular, e.specular);
  EXPECT_EQ(rs.point_lights, e.point_lights);
}

class AppQuality : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("qv_app_quality_" + std::to_string(Rng::unseeded().randi()));
    std::filesystem::create_directories(dir_);
    files::set_user_dir(dir_);
    Ui::set_asset_dir(QV_ASSET_DIR);
    Fonts::set_dir(std::filesystem::path(QV_ASSET_DIR) / "fonts");
    Device::set(std::make_unique<FakeDevice>());
    Settings::reset_for_tests();
    Sfx::enabled = Sfx::music_enabled = false;
    Profile::enabled = true;
    Profile::data = Json();
    Profile::load_data();
    returning_player();  // no prompt or daily reward over the courtyard
    Profile::data = Json();
  }
  void TearDown() override {
    Settings::reset_for_tests();
    T::lang_locked = false;
    T::set_lang("ar");
    Device::set(nullptr);
    files::set_user_dir({});
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  void frames(Shell& shell, int n) {
    Input in;
    for (int i = 0; i < n; ++i) {
      shell.frame(in);
      shell.end();
    }
  }
  // Steps undrawn until `done` (at most n frames).
  template <class F>
  bool until(Shell& shell, F done, int n) {
    shell.drawing = false;
    for (int i = 0; i < n && !done(); ++i) frames(shell, 1);
    shell.drawing = true;
    return done();
  }
  std::filesystem::path dir_;
};

TEST_F(AppQuality, TheRootViewFollowsTheSettingAtStartAndOnEveryChange) {
  Shell shell;
  WindowConfig cfg = hidden_window(1280, 720);
  cfg.high_dpi = false;
  ASSERT_TRUE(shell.open(cfg)) << shell.win.error();
  AppSeams seams = AppSeams::offline();
  seams.start_audio = [] {};
  shell.start(std::move(seams), {"--notitle", "--en"});
  shell.fixed_dt = 1.0 / 30.0;
  // The save's default quality is fitted at start.
  expect_view(shell, EXPECT_AT[2]);
  ASSERT_TRUE(until(shell, [&] { return !Transition::busy && shell.app->_lobby(); }, 240));
  for (int q : {0, 1, 2, 0, 2, 1}) {
    Settings::change("quality", q, false);
    expect_view(shell, EXPECT_AT[q]);
    frames(shell, 1);  // a frame drawn at it changes nothing back
    expect_view(shell, EXPECT_AT[q]);
  }
  // A resized window keeps the fitted values.
  Settings::change("quality", 0, false);
  shell.win.set_size(1000, 1000);
  frames(shell, 2);
  expect_view(shell, EXPECT_AT[0]);
  shell.close();
}

TEST_F(AppQuality, PicturesOfTheLobbyAndABattleAtEachQuality) {
  const std::filesystem::path out = std::filesystem::path(QV_BINARY_DIR) / "quality";
  std::filesystem::create_directories(out);
  Shell shell;
  WindowConfig cfg = hidden_window(1280, 720);
  cfg.high_dpi = false;
  ASSERT_TRUE(shell.open(cfg)) << shell.win.error();
  AppSeams seams = AppSeams::offline();
  seams.start_audio = [] {};
  Transition::enabled = false;
  shell.start(std::move(seams), {"--notitle", "--en"});
  shell.fixed_dt = 1.0 / 30.0;
  Menu::hour_test = 12.0f;
  ASSERT_TRUE(until(shell, [&] { return !Transition::busy && shell.app->_lobby(); }, 240));
  for (const Expect& e : EXPECT_AT) {
    SCOPED_TRACE(e.quality);
    // Each screen is built at the quality, as a player's next screen is.
    Settings::change("quality", e.quality, false);
    shell.app->_swap(std::make_shared<Menu>());
    ASSERT_TRUE(until(shell, [&] { return shell.app->_lobby() != nullptr; }, 60));
    frames(shell, 30);
    expect_view(shell, e);
    const std::string q = std::to_string(e.quality);
    EXPECT_TRUE(shell.win.save_screenshot(out / ("lobby_q" + q + ".png")));

    auto mv = std::make_shared<MatchView>();
    mv->autoplay = true;
    mv->record = false;
    mv->battle_seed = 7;  // the same battle at each quality
    mv->look_seed = 7;
    shell.app->_swap(mv);
    ASSERT_TRUE(until(shell, [&] { return mv->sim && mv->sim->time >= 20.0; }, 1200));
    frames(shell, 2);
    expect_view(shell, e);
    EXPECT_TRUE(shell.win.save_screenshot(out / ("battle_q" + q + ".png")));
  }
  Menu::hour_test = -1.0f;
  Transition::enabled = true;
  shell.close();
}

}  // namespace
}  // namespace qv
