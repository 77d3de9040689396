// Pictures of the ranking screen (each tab) and the style sheet (each tab)
// drawn under Mesa into build/menu/5/, in Arabic and English at 1280×720 and
// 2400×1080. The pictures are for eyes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using MenuRankRender = MenuRenderFixture;

void fresh() {
  new_player(T::arabic() ? "سارة" : "Sara");
  seasoned_player();
  Social::reset();
  League::clear();
}

void shoot(const std::string& name, const std::function<void(MenuUi&)>& setup) {
  MenuShot shot;
  shot.folder = "5";
  shot.name = name;
  shot.player = fresh;
  shot.setup = setup;
  shot.seconds = 1.0;
  shot.reset_glyphs = true;
  qv::shoot(shot);
}

TEST_F(MenuRankRender, RankingTabs) {
  for (const std::string tab : {"league", "friends", "tribes", "world"}) {
    shoot("rank_" + tab, [tab](MenuUi& ui) {
      League::fake(2, 15);
      League::friends = Json::array();
      const auto& rows = League::rows();
      for (size_t i = 0; i < rows.size(); i += 6) {
        Json r = rows[i];
        r["tier"] = int(i / 6);
        League::friends.push_back(r);
      }
      ui.nav.rank_tab = tab;
      ui._open("rank");
      ui.rank._choose_rank_tab(tab);
    });
  }
}

TEST_F(MenuRankRender, StyleSheetTabs) {
  for (const std::string tab : {"title", "frame", "ko", "trail"}) {
    shoot("style_" + tab, [tab](MenuUi& ui) {
      Profile::style_give("f_gold");
      Profile::style_give("k_fire");
      ui.nav.viewing = Json();
      ui._open("player");
      ui.nav.style_tab = tab;
      ui._sheet_open("style");
    });
  }
}

}  // namespace
}  // namespace qv
