// Pictures of the settings panel's four tabs, the delete sheet counting down
// and ready, and the chat rules sheet, drawn under Mesa into build/menu/4/ in
// Arabic and English at 1280×720 and 2400×1080 (1600×720 of content). The
// checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/contact.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ads.hpp"
#include "ui/settings.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuSettingsRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    Contact::unread = 0;
    Ads::privacy_test = false;
    Social::reset();
    MenuRenderFixture::TearDown();
  }
};

void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup, double seconds = 1.2,
           const std::function<void(MenuUi&)>& late = {}) {
  MenuShot shot;
  shot.folder = "4";
  shot.name = name;
  shot.player = [] {
    lobby_player();
    Settings::change("lang", std::string(T::lang()), false);
    Settings::change("music", 0.35, false);
    Settings::change("sfx", 1.0, false);
    Settings::change("voice", 0.0, false);
    Social::reset();
  };
  shot.setup = setup;
  shot.late = late;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

void open_tab(MenuUi& ui, int tab) {
  ui._open("settings");
  ui.nav.set_tab = tab;
}

TEST_F(MenuSettingsRender, EachTab) {
  shoot("settings_sound", [](MenuUi& ui) {
    Contact::unread = 1;  // the contact tab's dot
    open_tab(ui, 0);
  });
  shoot("settings_play", [](MenuUi& ui) {
    Settings::change("lefty", true, false);
    open_tab(ui, 1);
  });
  shoot("settings_account", [](MenuUi& ui) {
    Ads::privacy_test = true;
    open_tab(ui, 2);
  });
  shoot("settings_contact", [](MenuUi& ui) { open_tab(ui, 3); });
}

TEST_F(MenuSettingsRender, DeleteAndRulesSheets) {
  shoot("delete_locked", [](MenuUi& ui) { open_tab(ui, 2); }, 1.2, [](MenuUi& ui) {
    ui._sheet_open("delete");
    ui._sheet_t = 0.6f;
  });
  shoot("delete_live", [](MenuUi& ui) { open_tab(ui, 2); }, 1.2, [](MenuUi& ui) {
    ui._sheet_open("delete");
    ui._sheet_t = 3.4f;
  });
  shoot("rules_sheet", [](MenuUi& ui) {
    Profile::data["chat_ok"] = false;
    ui._open("social");
  }, 1.2, [](MenuUi& ui) {
    ui._sheet_open("rules");
    ui._sheet_t = 0.6f;
  });
}

}  // namespace
}  // namespace qv
