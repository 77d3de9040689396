// Pictures of the player card drawn under Mesa into build/menu/5/, in Arabic
// and English at 1280×720 and 2400×1080 (1600×720 of content): the own card,
// another player's, the report overlay and the blocked players sheet. The
// checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuPlayerRender = MenuRenderFixture;

// A seasoned player with a record worth showing.
void card_player() {
  new_player(T::arabic() ? "سارة" : "Sara");
  seasoned_player();
  Profile::data["chests"] = Json::array();
  Profile::data["wins"] = 9;
  Profile::data["best"] = 1;
  Profile::data["peak"] = 702;
  Profile::data["stats"] = Json{{"top3", 14},   {"busts", 31},  {"monsters", 960},   {"gems", 1140},
                                {"fusions", 55}, {"chests", 230}, {"powers", 380}, {"best_streak", 4},
                                {"seconds", 7260}};
  Profile::data["picks"] = Json{{"sayyaf", 22}, {"rami", 9}};
  Json h = Json::array();
  const int ranks[] = {1, 4, 2, 9, 3, 6, 1, 12, 5};
  const char* modes[] = {"squad", "gems", "squad", "last", "gems", "squad", "squad", "squad", "squad"};
  for (int i = 0; i < 9; ++i)
    h.push_back(Json{{"rank", ranks[i]}, {"mode", modes[i]}, {"trophies", ranks[i] <= 3 ? 14 - 3 * ranks[i] : -6}});
  Profile::data["history"] = h;
  Social::reset();
  Social::events.clear();
}

void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup, double seconds = 1.2) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = name;
  shot.player = card_player;
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

void view_other(MenuUi& ui) {
  ui._open("social");
  ui.player._view_player("Rashid", T::arabic() ? "راشد" : "Rashid", "rami", 780);
}

TEST_F(MenuPlayerRender, OwnCardAnothersTheReportAndTheBlockedSheet) {
  shoot("card_own", [](MenuUi& ui) { ui._open("player"); });
  shoot("card_other", view_other);
  shoot("card_report", [](MenuUi& ui) {
    view_other(ui);
    ui.nav.card_view = "report";
  });
  shoot("blocked_sheet", [](MenuUi& ui) {
    const char* ar[] = {"ناصر", "ريم", "خالد", "منى", "سعيد", "جود", "أمل"};
    const char* en[] = {"Nasser", "Reem", "Khalid", "Mona", "Saeed", "Joud", "Amal"};
    for (int i = 0; i < 7; ++i) Social::block(en[i], Json{{"n", T::arabic() ? ar[i] : en[i]}});
    ui._open("settings");
    ui._sheet_open("blocked");
  });
}

}  // namespace
}  // namespace qv
