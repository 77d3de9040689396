// Pictures of the skins tab in each state of its action bar and of the unlock
// sheet, drawn under Mesa into build/menu/2/ in Arabic and English at
// 1280×720 and 2400×1080 (1600×720 of content), with the turning preview
// rendered for real. Also: the preview renders only while its tab is drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/clock.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/art/skin_data.hpp"
#include "view/art/skin_stage.hpp"

namespace qv {
namespace {

using Yard = StandInYard;

using SkinsRender = MenuRenderFixture;

void player() {
  new_player(T::arabic() ? "سارة" : "Sara");
  Profile::data["pearls"] = 180;
  Profile::data["fighters"]["sayyaf"]["level"] = 15;
  Profile::last = Json::object();
}

// A stand-in for the fighter page around the tab: its frame and tab row.
void page(MenuUi& ui, Canvas& ci) {
  const Rect body = ui._frame(ci, T::unit_name(ui._fighter_id));
  const bool ar = T::arabic();
  const float tw = 210;
  for (int t = 0; t < 2; ++t) {
    const float x = ar ? body.right() - tw * float(t + 1) - 10 * float(t) : body.x + (tw + 10) * float(t);
    ui._tab(ci, {x, body.y, tw, 56}, T::t(t == 0 ? "tab_fighter" : "tab_skins"), ui.nav.fighter_tab == t, [] {});
  }
  if (ui.nav.fighter_tab == 1) ui.skins._draw_skins_tab(ci, {body.x, body.y + 70, body.w, body.h - 70});
}

void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup,
           const std::function<void(MenuUi&)>& late = {}) {
  MenuShot shot;
  shot.folder = "2";
  shot.name = name;
  shot.player = player;
  shot.yard = [] { return std::make_unique<StandInYard>(); };
  shot.made = [](MenuUi& ui) { ui.skins.rewalk_test = [](const std::string&) {}; };
  shot.setup = [&setup](MenuUi& ui) {
    ui.panels["fighter"] = [&ui](Canvas& ci) { page(ui, ci); };
    setup(ui);
  };
  shot.seconds = 1.5;
  shot.late = [&late](MenuUi& ui) {
    RecordingCanvas warm(ui.size());
    ui.draw(warm);  // the preview is made and rendered on first use
    if (late) late(ui);
  };
  shot.ground = false;
  qv::shoot(shot);
}

void skins(MenuUi& ui, const std::string& id, const std::string& pick) {
  ui.fighters._open_fighter(id, 1);
  ui.nav.skin_pick = pick;
}

TEST_F(SkinsRender, EachStateOfTheActionBar) {
  // A locked fighter: the note and the grey Locked button.
  shoot("skins_locked", [](MenuUi& ui) { skins(ui, "faris", ""); });
  // A skin its level has not opened yet, as a silhouette under a padlock.
  shoot("skins_level", [](MenuUi& ui) { skins(ui, "sayyaf", "star"); });
  // The default look worn: In use; left alone long enough, the turning hint.
  shoot("skins_in_use", [](MenuUi& ui) { skins(ui, "sayyaf", ""); },
        [](MenuUi& ui) { ui.skins.idle = ui.skins.stage->idle = 3.0f; });
  // The default look while a skin is worn: Wear.
  shoot("skins_wear", [](MenuUi& ui) {
    Profile::data["skins"]["sayyaf"] = Json{{"own", Json::array({"falcon"})}, {"on", "falcon"}};
    skins(ui, "sayyaf", "");
  });
  // An open skin under its offer, too few pearls: a grey Buy, Try and the bar.
  shoot("skins_buy_offer", [](MenuUi& ui) {
    Profile::data["skin_offers"]["sayyaf/scorpion"] = clock::unix_now() + 40 * 3600;
    skins(ui, "sayyaf", "scorpion");
  });
  // Today's featured skin with pearls enough: a green Buy.
  shoot("skins_buy_day", [](MenuUi& ui) {
    Profile::data["pearls"] = 1200;
    Profile::data["skin_feature"] = Json{{"date", Profile::today()}, {"key", "sayyaf/falcon"}};
    skins(ui, "sayyaf", "falcon");
  });
}

TEST_F(SkinsRender, UnlockSheet) {
  for (int pearls : {900, 120}) {
    shoot(pearls >= 900 ? "unlock_sheet" : "unlock_sheet_short", [pearls](MenuUi& ui) {
      Profile::data["pearls"] = pearls;
      ui.fighters._open_fighter("faris", 0);
      ui._sheet_open("unlock");
    });
  }
}

// Every skin of the table has its built splash picture, and the menu finds it.
TEST_F(SkinsRender, EverySkinHasItsSplashPicture) {
  Yard yard;
  MenuUi ui(&yard);
  int n = 0;
  for (const auto& f : SkinData::SKINS())
    for (const auto& s : f.skins) {
      TexturePtr t = ui._skin_tex(f.id, s.id);
      ASSERT_TRUE(t) << f.id << "_" << s.id;
      EXPECT_LE(std::max(t->width(), t->height()), 1500) << f.id << "_" << s.id;
      EXPECT_EQ(ui._skin_tex(f.id, s.id), t);  // remembered
      ++n;
    }
  EXPECT_EQ(n, 36);
  EXPECT_FALSE(ui._skin_tex("sayyaf", "nothing"));
}

TEST_F(SkinsRender, PreviewRendersOnlyWhileItsTabIsDrawn) {
  T::set_lang("en");
  player();
  Yard yard;
  MenuUi ui(&yard);
  ui.transition_busy = [] { return false; };
  ui.panels["fighter"] = [&ui](Canvas& ci) { page(ui, ci); };
  ui.enter();
  skins(ui, "sayyaf", "");
  // The lobby's scene stands in: its 3D pass runs between the update and the draw.
  Node scene("scene");
  RecordingCanvas ci;
  auto step = [&] {
    ui.update(0.016);
    Viewport3D::render_all(scene);
    ci.clear();
    ui.draw(ci);
  };
  step();
  ASSERT_TRUE(ui.skins.stage);
  scene.add_child(ui.skins.stage->view);
  step();  // from now on the scene's pass draws it, one frame behind the menu
  const uint64_t first = ui.skins.stage->view->render_count();
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(ui.skins.stage->view->render_count(), first + 3);
  ui.nav.fighter_tab = 0;
  for (int i = 0; i < 3; ++i) step();
  EXPECT_EQ(ui.skins.stage->view->render_count(), first + 3);
  ui.nav.fighter_tab = 1;
  step();
  step();
  EXPECT_EQ(ui.skins.stage->view->render_count(), first + 4);
  scene.remove_child(ui.skins.stage->view.get());
}

}  // namespace
}  // namespace qv
