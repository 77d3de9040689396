// Pictures of the fighters list and the fighter page drawn under Mesa into
// build/menu/2/, in Arabic and English at 1280×720 and 2400×1080 (1600×720
// of content). The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "platform/image/image.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Sets up a player, opens the fighters list or the fighter page, and hands the scene to the shared
// picture code. Each picture is described by closures: `fresh` builds the profile, and the setup
// opens the screen and may adjust it. Profile and TrailNet are shared between pictures, so `fresh`
// rebuilds what it needs for each one, and the trail state is emptied again at teardown.
class FightersRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    MenuRenderFixture::TearDown();
    TrailNet::state = Json::object();
  }
};

void fresh(bool seasoned) {
  new_player(T::arabic() ? "سارة" : "Sara");
  Profile::data["league_seen"] = Profile::league_reached();
  TrailNet::state = Json::object();
  if (!seasoned) return;
  // Runs before the roster so that the roster's values win for its seven fighters. Each triple is
  // unlocked, level, copies: rami is unlocked at level 7 with 60 copies.
  seasoned_player();
  // Levels and copies across the list: a top fighter, upgradable ones, short ones.
  const std::pair<const char*, std::array<int, 3>> roster[] = {
      {"sayyaf", {1, 20, 0}}, {"rami", {1, 7, 60}},   {"tajir", {1, 4, 10}}, {"kashshaf", {1, 12, 40}},
      {"faris", {1, 10, 3}},  {"hakeem", {1, 2, 5}},  {"rammah", {1, 5, 30}}};
  for (const auto& [id, v] : roster) {
    Json& f = Profile::data["fighters"][id];
    f["unlocked"] = v[0] == 1;
    f["level"] = v[1];
    f["copies"] = v[2];
  }
  // Part of the pieces for two captives, which gives the locked page some progress to show.
  Profile::trail()["pieces"]["saqqar"] = 3;
  Profile::trail()["pieces"]["naffat"] = 5;
}

void shoot(const std::string& name, bool seasoned, const std::function<void(MenuUi&)>& setup, double seconds = 2.0) {
  MenuShot shot;
  shot.folder = "2";
  shot.name = name;
  shot.player = [seasoned] { fresh(seasoned); };
  shot.yard = [] { return std::make_unique<StandInYard>(); };
  shot.setup = setup;
  shot.seconds = seconds;
  // Qualified because the unqualified name would find this file's own helper first.
  qv::shoot(shot);
}

TEST_F(FightersRender, FightersList) {
  shoot("fighters_new", false, [](MenuUi& ui) { ui._open("fighters"); });
  shoot("fighters_seasoned", true, [](MenuUi& ui) { ui._open("fighters"); });
}

TEST_F(FightersRender, FighterPage) {
  shoot("fighter_locked", true, [](MenuUi& ui) { ui.fighters._show_fighter("saqqar"); });
  shoot("fighter_level4", true, [](MenuUi& ui) {
    Profile::data["fighters"]["tajir"]["level"] = 4;
    ui.fighters._show_fighter("tajir");
  });
  shoot("fighter_level20", true, [](MenuUi& ui) {
    Profile::mark_tip("perk_tap");
    ui.fighters._show_fighter("sayyaf");
  });
  shoot("fighter_power_info", true, [](MenuUi& ui) {
    ui.fighters._show_fighter("rami");
    // Writing `info` opens the bubble directly, in place of a tap on the chip or step.
    ui.fighter_page.info = "power";
  });
  shoot("perk_bubble", true, [](MenuUi& ui) {
    ui.fighters._show_fighter("kashshaf");
    ui.fighter_page.info = "perk3";
  });
}

}  // namespace
}  // namespace qv
