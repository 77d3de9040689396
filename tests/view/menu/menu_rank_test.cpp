// The ranking screen without a screen: which league rows fit and the lines
// between them, the tabs, the board's own row and scrolling, a row tap to a
// player's card and the ways back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Checks the ranking screen in two ways: the functions that choose and measure league rows are
// called directly with plain numbers, and the rest is driven through a menu on a recording canvas.
// A test fakes a league or leaves it cleared, opens a tab, runs frames, then reads the cache, the
// drawn texts and the navigation fields. League and social data are static, so they are cleared
// around each test.
class MenuRank : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    T::set_lang("en");
    Social::reset();
    League::clear();
    open_menu();
    ui->enter();
  }
  void TearDown() override {
    League::clear();
    Social::reset();
    MenuFixture::TearDown();
  }
  // Opening the panel may change the tab, since "league" falls back to "world" without a league.
  // The tab is therefore read back from `nav` for the second call, which keeps that fallback.
  void show(std::string_view tab) {
    ui->nav.rank_tab = std::string(tab);
    ui->_open("rank");
    ui->rank._choose_rank_tab(ui->nav.rank_tab);
    run(0.6);
  }
  bool drawn(std::string_view s) const { return !ci.texts(s).empty(); }
};

TEST(MenuRankFit, LeagueRowsFitWithTheirLines) {
  // count × 44, plus 26 per promotion, demotion or skip line
  struct H {
    std::vector<int> idx;
    int up, cut;
    float h;
  };
  // `up` and `cut` are the first rows below their lines. Rows 0, 1, 2, 6, 7 with `up` 7 take 5 ×
  // 44 = 220, plus 26 for the skip from 2 to 6 and 26 for the promotion line between 6 and 7: 272.
  // A `cut` of -1 adds no demotion line.
  for (const H& c : {H{{0, 1, 2}, 7, 25, 132}, H{{0, 1, 2, 6, 7}, 7, 25, 5 * 44 + 26 + 26},
                     H{{24, 25}, 7, 25, 88 + 26}, H{{6, 7}, 7, -1, 88 + 26}, H{{28, 29}, 0, -1, 88}}) {
    // The `qv::` is needed: inside this namespace plain MenuRank is the fixture above, not the
    // screen's class.
    EXPECT_FLOAT_EQ(qv::MenuRank::_table_height(c.idx, c.up, c.cut, 44, 26), c.h) << c.idx.size() << " rows";
  }
  struct F {
    int n, me, up, cut;
    float area;
    std::vector<int> must;
  };
  // In the first case the eight required rows take 352, plus two skips and the promotion line at
  // 26 each: 430 of 514. With an area of 200 only the player's own row is required, so the leaders
  // may give way.
  for (const F& c : {F{30, 14, 7, 25, 514, {0, 1, 2, 13, 14, 15, 6, 7}}, F{30, 0, 7, 25, 514, {0, 1, 2}},
                     F{30, 29, 7, -1, 514, {0, 1, 2, 28, 29}}, F{30, 14, 7, 25, 200, {14}},
                     F{20, 5, 6, 15, 514, {0, 1, 2, 4, 5, 6}}}) {
    const std::vector<int> got = qv::MenuRank::_league_fit(c.n, c.me, c.up, c.cut, c.area);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    // The groups of rows can overlap: with the player at 0, the leaders and the player's
    // neighbours share rows.
    EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size()) << "no row twice";
    EXPECT_LE(qv::MenuRank::_table_height(got, c.up, c.cut, 44, 26), c.area) << "never more rows than fit";
    for (int m : c.must) EXPECT_NE(std::find(got.begin(), got.end(), m), got.end()) << "row " << m << " of me " << c.me;
    EXPECT_TRUE(std::all_of(got.begin(), got.end(), [&](int i) { return i >= 0 && i < c.n; }));
  }
}

TEST(MenuRankFit, RankTexts) {
  EXPECT_EQ(qv::MenuRank::_rank_text(0), "—");
  EXPECT_EQ(qv::MenuRank::_rank_text(-3), "—");
  EXPECT_EQ(qv::MenuRank::_rank_text(99), "") << "a medal";
  // Thousands are parted by a no-break space, so the number can't wrap in the middle.
  EXPECT_EQ(qv::MenuRank::_rank_text(48000), "#48\u00A0000");
}

TEST_F(MenuRank, TheLeagueTableDrawsItsLines) {
  League::fake(2, 15);
  show("league");
  EXPECT_EQ(ui->_panel, "rank");
  EXPECT_TRUE(drawn(ui->rank.cache.up_line)) << ui->rank.cache.up_line;
  EXPECT_TRUE(drawn(ui->rank.cache.down_line)) << ui->rank.cache.down_line;
  EXPECT_TRUE(drawn("· · ·"));
  EXPECT_TRUE(drawn(Profile::display_name()));
  // The player last in the lowest league: no demotion line.
  League::fake(0, 30);
  show("league");
  EXPECT_TRUE(ui->rank.cache.down_line.empty());
  EXPECT_TRUE(drawn(Profile::display_name()));
  EXPECT_TRUE(ci.texts(T::t("lgw_down_line")).empty());
}

TEST_F(MenuRank, TabsFollowTheLeague) {
  // Without the league the league tab falls back to the world board.
  ui->nav.rank_tab = "league";
  ui->_open("rank");
  EXPECT_EQ(ui->nav.rank_tab, "world");
  show("league");
  // Either outcome is accepted: the notice that the league is off, or the world board in its
  // place.
  EXPECT_TRUE(drawn(T::t("lgw_off")) || ui->nav.rank_tab == "world");
  League::fake(3, 9);
  ui->nav.rank_tab = "league";
  ui->_open("rank");
  EXPECT_EQ(ui->nav.rank_tab, "league");
  struct Case {
    std::string_view tab, kind;
  };
  for (const Case c : {Case{"tribes", "tribes"}, Case{"world", "players"}, Case{"friends", "players"}}) {
    // Both fields are set to leftover values first, so the checks show that choosing a tab resets
    // the scroll, while `_lg_at` goes negative for friends alone.
    ui->_scroll = -100;
    ui->_lg_at = 5;
    ui->rank._choose_rank_tab(c.tab);
    EXPECT_EQ(ui->rank.board, c.kind) << c.tab;
    EXPECT_EQ(ui->_scroll, 0) << c.tab;
    EXPECT_EQ(ui->_lg_at < 0, c.tab == "friends") << c.tab;
  }
}

TEST_F(MenuRank, FriendsWithOnlyThePlayer) {
  League::fake(1, 4);
  // The row carries the name "x", so finding the profile's display name shows that the player's
  // row isn't drawn from the list's name.
  League::friends = Json::array({Json{{"place", 4}, {"id", "me"}, {"name", "x"}, {"pts", 90}, {"me", true}, {"tier", 1}}});
  show("friends");
  EXPECT_TRUE(drawn(T::t("lgw_no_friends")));
  EXPECT_TRUE(drawn(Profile::display_name()));
}

TEST_F(MenuRank, WorldBoardScrollsKeepsTheOwnRowAndOpensCards) {
  show("world");
  const auto& rows = ui->rank.cache.rows;
  ASSERT_GT(rows.size(), 12u) << "the offline board";
  EXPECT_TRUE(drawn(rows[0].name));
  EXPECT_TRUE(drawn(ui->rank.cache.own.name)) << "the own row in the foot";
  // Rows are 54 px high, so this moves exactly five off the top and row 5 becomes the first one
  // shown.
  ui->_scroll = -54 * 5;
  run(0.2);
  EXPECT_FALSE(drawn(rows[0].name));
  EXPECT_TRUE(drawn(rows[5].name));
  EXPECT_TRUE(drawn(ui->rank.cache.own.name));
  // A tap on the first shown row opens that player's card, and closing it comes back.
  size_t first = 5;
  ASSERT_FALSE(rows[first].me);
  // `rows` refers into the menu's cache, so the name is copied before the tap changes the panel.
  const std::string name = rows[first].name;
  // 24 px below the list's top at 168 is inside the first visible row, which is row 5 after the
  // scroll.
  ui->touch({640, 168 + 24});
  EXPECT_EQ(ui->_panel, "player");
  EXPECT_EQ(ui->nav.view_back, "rank");
  EXPECT_EQ(json_str(ui->nav.viewing, "name"), name);
  ui->_close();
  EXPECT_EQ(ui->_panel, "rank");
}

TEST_F(MenuRank, WaysBack) {
  League::fake(2, 10);
  // From the home widget: closing goes home.
  ui->nav.rank_tab = "world";
  ui->nav.rank_back = false;
  ui->_open("rank");
  ui->_close();
  EXPECT_EQ(ui->_panel, "");
  // From the Majlis: back to it.
  ui->_open("social");
  ui->social._choose_social_tab("rank");
  EXPECT_EQ(ui->_panel, "rank");
  // The tab was left on "world" above, yet coming from the Majlis with a league running lands on
  // "league".
  EXPECT_EQ(ui->nav.rank_tab, "league");
  ui->_close();
  EXPECT_EQ(ui->_panel, "social");
  // Must be cleared after use, or a ranking opened later from home would close into the Majlis.
  EXPECT_FALSE(ui->nav.rank_back);
}

}  // namespace
}  // namespace qv
