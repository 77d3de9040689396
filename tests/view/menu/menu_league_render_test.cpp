// Pictures of the new-league show, the week's result (up, down, stay, away)
// and the streak page, drawn under Mesa into build/menu/5/ in Arabic and
// English at 1280×720 and 2400×1080 (1600×720 of content). The checks are
// that each is drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/streak.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuLeagueRender : public MenuRenderFixture {
 protected:
  void TearDown() override {
    League::clear();
    Streak::faked = false;
    MenuRenderFixture::TearDown();
  }
};

void shoot(const std::string& name, const std::function<void()>& player, const std::function<void(MenuUi&)>& setup,
           double seconds = 1.4) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = name;
  shot.player = [player] {
    lobby_player();
    League::clear();
    Streak::faked = false;
    player();
  };
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuLeagueRender, NewLeagueShow) {
  for (auto [name, trophies] : {std::pair{"league_new_gold", 320}, std::pair{"league_new_diamond", 1040}}) {
    shoot(name, [t = trophies] { Profile::data["trophies"] = t; }, [](MenuUi& ui) { ui._open("league"); });
  }
}

TEST_F(MenuLeagueRender, WeekResultOfEachKind) {
  // Promoted with a first place's prize to claim (and a paid earlier week).
  shoot("week_up", [] {
    League::fake(3, 4, 210, "up", 1);
    Profile::data["league"]["last"]["paid"] = Json{{"got", {{"coins", 150}}}};
  }, [](MenuUi& ui) { ui._open("week"); });
  shoot("week_down", [] { League::fake(1, 4, 210, "down"); }, [](MenuUi& ui) { ui._open("week"); });
  shoot("week_stay", [] { League::fake(2, 4, 210, "stay"); }, [](MenuUi& ui) { ui._open("week"); });
  shoot("week_away", [] {
    League::fake(2, 4, 210, "stay");
    Profile::data["league"]["last"]["played"] = false;
  }, [](MenuUi& ui) { ui._open("week"); });
}

TEST_F(MenuLeagueRender, StreakPage) {
  // A reward due on the seventh day, one guard; a long streak not yet kept today.
  shoot("streak_due", [] { Streak::fake(7, true, 1); }, [](MenuUi& ui) { ui._open("streak"); });
  shoot("streak_long", [] { Streak::fake(120, false, 2); }, [](MenuUi& ui) { ui._open("streak"); });
  shoot("streak_none", [] {
    Streak::fake(0, false, 0);
  }, [](MenuUi& ui) { ui._open("streak"); });
}

}  // namespace
}  // namespace qv
