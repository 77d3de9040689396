// Pictures of the quests panel, the trophy road (first, middle and last
// page), the season road with a swapped item and the home road tile with the
// season ribbon, drawn under Mesa into build/menu/3/ in Arabic and English at
// 1280×720 and 2400×1080 (1600×720 of content). The checks are that each is
// drawn; the pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/profile.hpp"
#include "game/season_rules.hpp"
#include "game/style_rules.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuRoadsRender = MenuRenderFixture;

// A seasoned player whose save `adjust` then changes.
void shoot(const std::string& name, const std::function<void()>& adjust, const std::function<void(MenuUi&)>& setup,
           double seconds = 1.2) {
  MenuShot shot;
  shot.folder = "3";
  shot.name = name;
  shot.player = [adjust] {
    lobby_player();
    if (adjust) adjust();
  };
  shot.setup = setup;
  shot.seconds = seconds;
  shot.slack = 1e-6;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

void season(int64_t pts, int64_t claimed) {
  Json& s = Profile::season();
  s["id"] = Profile::season_month();
  s["pts"] = pts;
  s["claimed"] = claimed;
}

TEST_F(MenuRoadsRender, Quests) {
  shoot("quests", [] {
    Json list = Json::array();
    list.push_back(Json{{"id", "play"}, {"progress", 2}, {"claimed", true}});
    list.push_back(Json{{"id", "chests"}, {"progress", 10}, {"claimed", false}});
    list.push_back(Json{{"id", "stay"}, {"progress", 95}, {"claimed", false}});
    Profile::data["quests"] = Json{{"date", Profile::today()}, {"list", list}, {"bonus", false}};
  }, [](MenuUi& ui) { ui._open("quests"); });
}

TEST_F(MenuRoadsRender, TrophyRoadFirstMiddleAndLastPage) {
  const auto& road = Profile::ROAD;
  struct Page {
    const char* name;
    int claimed;
    int64_t trophies;
  };
  for (const Page p : {Page{"road_first", 2, road[3].at + (road[4].at - road[3].at) / 2},
                       Page{"road_middle", 20, road[22].at + 40}, Page{"road_last", 40, road[39].at + 260}}) {
    shoot(p.name, [p] {
      Profile::data["road_claimed"] = p.claimed;
      Profile::data["trophies"] = p.trophies;
      season(0, 0);
    }, [](MenuUi& ui) { ui._open("road"); });
  }
}

TEST_F(MenuRoadsRender, SeasonRoadWithASwappedItem) {
  shoot("season_swapped", [] {
    const std::string month = Profile::season_month();
    // Steps 2 and 5 hold items: the first already owned, the second not.
    Profile::style_give(SeasonRules::item_at(month, SeasonRules::step(1).slot));
    Profile::data["road_claimed"] = 40;
    Profile::data["trophies"] = Profile::ROAD[39].at + 10;
    season(SeasonRules::step(1).at + 12, 1);
  }, [](MenuUi& ui) { ui._open("road"); });
}

TEST_F(MenuRoadsRender, SeasonRoadsLastItemsAndChestSteps) {
  shoot("season_end", [] {
    Profile::data["road_claimed"] = 40;
    season(SeasonRules::step(26).at + 5, 25);
  }, [](MenuUi& ui) { ui._open("road"); });
}

TEST_F(MenuRoadsRender, HomeRoadTileWithTheRibbon) {
  shoot("home_ribbon", [] { Profile::data["road_claimed"] = 22; }, [](MenuUi&) {}, 2.0);
}

}  // namespace
}  // namespace qv
