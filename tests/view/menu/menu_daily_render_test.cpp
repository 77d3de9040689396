// Pictures of today's minigame panel, drawn under Mesa into build/menu/4/ in
// Arabic and English at 1280×720 and 2400×1080 (1600×720 of content): a
// fresh day with a full board, out of tries with the small table, the test
// advert card, and a paid card. The checks are that each is drawn; the
// pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/screen_kinds.hpp"

namespace qv {
namespace {

class MenuDailyRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    MiniDaily::reset();
    ScreenKinds::remove("minigame");
    MenuRenderFixture::TearDown();
  }
};

// A board of ten around the player, who stands at `me` (the own row when 1 to 10).
Json board(int me) {
  static const char* const names[] = {"Layla", "Omar", "Yousef", "Hind", "Khalid", "Mariam", "Tariq", "Salma",
                                      "Faisal", "Noura"};
  static const char* const faces[] = {"rami", "tajir", "faris", "hakeem", "saqqar", "bahhar", "naffat", "haddad",
                                      "tabbal", "rammah"};
  Json top = Json::array();
  for (int i = 0; i < 10; ++i) {
    const bool own = i + 1 == me;
    top.push_back(Json{{"id", own ? "me" : "u" + std::to_string(i)},
                       {"name", own ? std::string(T::arabic() ? "سارة" : "Sara") : std::string(names[i])},
                       {"face", faces[i]},
                       {"score", 2480 - 170 * i},
                       {"rank", i + 1}});
  }
  return top;
}

void shoot(const std::string& name, const std::function<void()>& daily, const std::function<void(MenuUi&)>& after,
           double seconds = 1.2) {
  MenuShot shot;
  shot.folder = "4";
  shot.name = name;
  shot.player = [] {
    lobby_player();
  };
  shot.setup = [daily, after](MenuUi& ui) {
    MiniDaily::reset();
    daily();
    ui._open("daily");
    after(ui);
  };
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuDailyRender, FreshDay) {
  // PLAY as it looks once the minigame screen is there.
  ScreenKinds::add("minigame", [](const Json&) { return std::shared_ptr<Node>(); });
  shoot("daily_fresh", [] {
    MiniDaily::state = Json{{"game", "sayyaf"}, {"tries_left", 3}, {"ads_left", 3}, {"top", board(4)},
                            {"mine", "me"}, {"me", 4}, {"best", 1970}, {"players", 64}};
  }, [](MenuUi&) {});
}

TEST_F(MenuDailyRender, OutOfTries) {
  shoot("daily_out", [] {
    MiniDaily::state = Json{{"game", "rami"}, {"tries_left", 0}, {"ads_left", 0}, {"top", board(0)},
                            {"mine", "me"}, {"me", 14}, {"best", 610}, {"players", 21}};
  }, [](MenuUi&) {});
}

TEST_F(MenuDailyRender, TestAdvertCard) {
  shoot("daily_ad", [] {
    MiniDaily::state = Json{{"game", "tajir"}, {"tries_left", 0}, {"ads_left", 3}, {"top", Json::array()},
                            {"me", 0}, {"best", 0}, {"players", 3}};
  }, [](MenuUi& ui) { ui.daily._daily_ad(); }, 1.6);
}

TEST_F(MenuDailyRender, PaidCard) {
  shoot("daily_paid", [] {
    MiniDaily::state = Json{{"game", "faris"}, {"tries_left", 3}, {"ads_left", 3}, {"top", board(2)},
                            {"mine", "me"}, {"me", 2}, {"best", 2310}, {"players", 40}};
    MiniDaily::paid = Json::array({Json{{"rank", 2}, {"game", "rami"}, {"coins", 1000}, {"cards", 20}},
                                   Json{{"rank", 40}, {"game", "tajir"}, {"coins", 50}, {"cards", 0}}});
  }, [](MenuUi&) {});
}

}  // namespace
}  // namespace qv
