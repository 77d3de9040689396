// Pictures of the shop at its start, sliding between sections and at its far
// end, and of the chest odds sheet over it, drawn under Mesa into
// build/menu/4/ in Arabic and English at 1280×720 and 2400×1080 (1600×720 of
// content). The checks are that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuShopRender : public MenuRenderFixture {};

// Five fighters at levels that open ten skins, one just-opened skin on offer,
// the skin of the day, three deals (one bought).
void shop_player() {
  lobby_player();
  for (auto [id, lv] : {std::pair{"sayyaf", 16}, {"rami", 6}, {"tajir", 21}, {"kashshaf", 5}, {"faris", 20}}) {
    Json& f = Profile::data["fighters"][id];
    f["unlocked"] = true;
    f["level"] = lv;
    f["copies"] = 14;
  }
  Profile::data["skin_offers"] = Json{{"rami/ranger", clock::unix_now() + 5 * 3600 + 17 * 60}};
  Profile::data["skin_feature"] = Json{{"date", Profile::today()}, {"key", "tajir/spice"}};
  Profile::data["shop"] = shop_day({{"sayyaf", false}, {"rami", true}, {"faris", false}}, 1);
}

// A new player's day: three deals, no skin open yet.
void new_shelf_player() {
  lobby_player();
  Profile::data["shop"] = shop_day({{"sayyaf", false}, {"rami", false}, {"tajir", false}}, 0);
}

void shoot(const std::string& name, const std::function<void(MenuUi&)>& late, bool odds = false,
           void (*player)() = shop_player) {
  MenuShot shot;
  shot.folder = "4";
  shot.name = name;
  shot.player = player;
  shot.setup = [odds](MenuUi& ui) {
    ui._open("shop");
    if (odds) ui._sheet_open("odds");
  };
  shot.seconds = 1.4;
  shot.slack = 1e-6;
  shot.late = late;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuShopRender, ShelfAtItsStartWhileSlidingAndAtItsEnd) {
  shoot("shop_start", [](MenuUi&) {});
  shoot("shop_sliding", [](MenuUi& ui) {
    ui.shop._shop_gather();
    ui.shop.x = 610;
    ui.shop.press = Vec2{400, 400};  // held: the shelf stays where the finger put it
    ui.shop.dragged = true;
  });
  shoot("shop_end", [](MenuUi& ui) {
    ui.shop._shop_gather();
    ui.shop.x = std::max(0.0f, ui.shop.cache.end - ui.size().x);
  });
}

// A new player's shelf, thrown to its end: on the wide screen it has only a
// little further to go before the skins' info card stands whole.
TEST_F(MenuShopRender, ANewPlayersShelfAtItsEnd) {
  shoot("shop_new_end", [](MenuUi& ui) {
    ui.shop._shop_gather();
    ui.shop.x = std::max(0.0f, ui.shop.cache.end - ui.size().x);
  }, false, new_shelf_player);
}

TEST_F(MenuShopRender, OddsSheet) {
  shoot("odds_sheet", [](MenuUi&) {}, true);
}

}  // namespace
}  // namespace qv
