// The player card without a screen: the twelve numbers, the favourite, the
// last matches, what another player's card offers once loaded, blocking,
// the rename wait, the way back, the report and the blocked sheet.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/contact.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Drives the lobby menu on a recording canvas and checks the player card by its cached values, the
// texts it draws and the toasts it raises. A test puts data into the profile or into
// `nav.viewing`, runs frames so the card is rebuilt and drawn, then reads `ui->player.cache` or
// looks for a text in `ci`. Blocks and contact calls live in static state shared between tests, so
// both are cleared before the menu opens and again at the end.
class MenuPlayer : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Social::reset();
    Contact::reset();
    open_menu();
    ui->enter();
  }
  void TearDown() override {
    Social::reset();
    Contact::reset();
    MenuFixture::TearDown();
  }
  // A null `viewing` stands for the player's own card. Setting `cache.at` to -1 makes the card
  // reread the profile; without it a second call in the same test could still show the numbers
  // from before the change.
  void own_card() {
    ui->nav.viewing = Json();
    ui->_open("player");
    ui->player.cache.at = -1;
    run(0.5);
  }
  // Another player's card as the facade would give it.
  void other_card(const Json& d, bool loading = false) {
    ui->_open("social");
    ui->_open("player");
    // Filled in by hand, so the test decides what has arrived. "d" is the profile the card reads,
    // and "u7" is the id that blocking stores.
    ui->nav.viewing = Json{{"id", "u7"}, {"name", "Rami"}, {"d", d}, {"mine", false}, {"style", Json::object()}};
    if (loading) ui->nav.viewing["loading"] = true;
    ui->player.cache.at = -1;
    run(0.5);
  }
  // Looks only at what has been drawn, so after a change of state a frame must run before this can
  // see it.
  bool drawn(std::string_view s) const { return !ci.texts(s).empty(); }
};

TEST_F(MenuPlayer, TheTwelveNumbersReadAsPlayersExpect) {
  struct Case {
    int64_t matches, wins, best;
    std::string rate, best_text;
  };
  // The rate is rounded to the nearest whole: 7 of 40 is 17.5, shown as 18%, and 1 of 3 shows 33%.
  // With no matches it reads 0% and nothing is divided by zero; a best place of 0 means none yet
  // and shows a dash.
  for (const Case& c : {Case{0, 0, 0, "0%", "-"}, Case{40, 7, 3, "18%", "3"}, Case{3, 1, 1, "33%", "1"}}) {
    Profile::data["matches"] = c.matches;
    Profile::data["wins"] = c.wins;
    Profile::data["best"] = c.best;
    Profile::data["stats"]["best_streak"] = 4;
    own_card();
    const auto& s = ui->player.cache.stats;
    EXPECT_EQ(s[0], std::to_string(c.matches));
    EXPECT_EQ(s[2], c.rate) << c.matches << " matches, " << c.wins << " wins";
    EXPECT_EQ(s[4], c.best_text);
    EXPECT_EQ(s[7], "x4");
    EXPECT_TRUE(drawn(c.rate));
  }
}

TEST_F(MenuPlayer, TheFavouriteIsTheMostPickedAndTheFirstOnATie) {
  struct Case {
    Json picks;
    std::string fav;
  };
  // The last two cases hold the same counts in opposite order and expect different winners. This
  // needs a Json that keeps insertion order: with sorted keys "rami" would win both.
  const Case cases[] = {{Json::object(), ""},
                        {Json{{"sayyaf", 5}, {"rami", 9}}, "rami"},
                        {Json{{"rami", 6}, {"sayyaf", 6}}, "rami"},
                        {Json{{"sayyaf", 6}, {"rami", 6}}, "sayyaf"}};
  for (const Case& c : cases) {
    Profile::data["picks"] = c.picks;
    own_card();
    EXPECT_EQ(ui->player.cache.fav, c.fav) << c.picks.dump();
  }
  Profile::data["picks"] = Json::object();
  own_card();
  EXPECT_TRUE(drawn(T::t("no_matches")));
}

TEST_F(MenuPlayer, RecentMatchesShowTheNewestEightWithGemsForTheGemBattle) {
  Json h = Json::array();
  const int ranks[] = {1, 3, 7, 9, 2, 1, 4, 5, 6, 10};
  // Index 0 is the newest match. Ten go in and eight come out, so the last two, places 6 and 10,
  // are dropped.
  for (int r : ranks) h.push_back(Json{{"rank", r}, {"trophies", r <= 3 ? 12 : -4}, {"mode", "squad"}});
  h[1]["mode"] = "gems";
  h[3]["mode"] = "gems";
  h[2]["mode"] = "last";
  Json d = Profile::defaults();
  d["history"] = h;
  other_card(d);
  const auto& rc = ui->player.cache.recent;
  ASSERT_EQ(rc.size(), 8u);
  struct Want {
    size_t i;
    Color fill;
    bool gem, dot;
    std::string change;
  };
  // A gem battle keeps one fill whatever the place: 3rd and 9th look alike. The dot marks a mode
  // other than squad, so the "last" match has a dot but no gem. Gains carry a plus sign, as in
  // +12.
  for (const Want& w : {Want{0, MenuUi::GOLD, false, false, "+12"}, Want{1, Color::rgb(0xC8554A), true, true, "+12"},
                        Want{2, Color::rgb(0xB98A5E), false, true, "-4"}, Want{3, Color::rgb(0xC8554A), true, true, "-4"},
                        Want{4, Color::rgb(0x8FA9C4), false, false, "+12"}}) {
    EXPECT_EQ(rc[w.i].fill, w.fill) << w.i;
    EXPECT_EQ(rc[w.i].gem, w.gem) << w.i;
    EXPECT_EQ(rc[w.i].mode_dot, w.dot) << w.i;
    EXPECT_EQ(rc[w.i].change, w.change) << w.i;
  }
  // The only 3rd place in the list was a gem battle, so a "3" on the canvas could only come from
  // its chip showing the place.
  EXPECT_FALSE(drawn("3")) << "a gem battle chip shows a gem, not its place";
}

TEST_F(MenuPlayer, ReportAndBlockWaitForTheCardAndBlockingFlips) {
  other_card(Profile::defaults(), true);
  EXPECT_FALSE(drawn(T::t("rep_btn")));
  EXPECT_FALSE(drawn(T::t("blk_btn")));
  other_card(Profile::defaults());
  EXPECT_TRUE(drawn(T::t("rep_btn")));
  EXPECT_TRUE(drawn(T::t("blk_btn")));
  ui->player._toggle_block();
  ASSERT_TRUE(Social::is_blocked("u7"));
  EXPECT_EQ(ui->_toast->text, T::f("blk_done", "Rami"));
  // The toast is set at once by the toggle, but the button's new label needs another frame.
  frame();
  EXPECT_TRUE(drawn(T::t("blk_undo")));
  ui->player._toggle_block();
  EXPECT_FALSE(Social::is_blocked("u7"));
  EXPECT_EQ(ui->_toast->text, T::f("blk_undone", "Rami"));
  frame();
  EXPECT_TRUE(drawn(T::t("blk_btn")));
  // The own card has no report or block, only the account switch.
  own_card();
  EXPECT_FALSE(drawn(T::t("rep_btn")));
  EXPECT_TRUE(drawn(T::t("acc_btn")));
}

TEST_F(MenuPlayer, AReportTurnsBackToTheCardWithItsOutcome) {
  other_card(Profile::defaults());
  ui->nav.card_view = "report";
  frame();
  EXPECT_TRUE(drawn(T::f("rep_title", "Rami")));
  for (const char* k : {"rep_name", "rep_chat", "rep_cheat", "rep_other"}) EXPECT_TRUE(drawn(T::t(k))) << k;
  // While a contact call runs the reasons can't be pressed.
  Contact::busy = true;
  frame();
  // The reason's position comes from the frame just drawn, so the tap lands on it and only `busy`
  // can keep the report view open.
  const DrawItem* reason = ci.texts(T::t("rep_chat")).back();
  ui->touch(reason->bounds.center());
  EXPECT_EQ(ui->nav.card_view, "report");
  Contact::busy = false;
  struct Case {
    bool fake;
    std::string_view toast;
  };
  // Sending leaves the report view whether it fails or succeeds, so the view is set again for each
  // case. Only the toast tells the outcomes apart.
  for (const Case& c : {Case{false, "rep_fail"}, Case{true, "rep_done"}}) {
    Contact::fake = c.fake;
    ui->nav.card_view = "report";
    ui->player._send_report("chat");
    EXPECT_EQ(ui->nav.card_view, "card");
    ASSERT_TRUE(ui->_toast);
    EXPECT_EQ(ui->_toast->text, T::t(c.toast));
  }
}

// A report answered after the lobby was rebuilt: the old menu is gone, so
// the answer is dropped (the sanitizer build sees any touch of it).
TEST_F(MenuPlayer, AReportAnsweredAfterTheMenuIsGoneIsDropped) {
  FakeBackend backend;
  backend.set_user("me-1");
  other_card(Profile::defaults());
  Contact::fake = false;
  // What opening the card asked for is answered first.
  while (backend.reply_ok(Json::object())) {
  }
  ASSERT_FALSE(Contact::busy);
  ui->player._send_report("chat");
  ASSERT_EQ(backend.waiting(), 1u);
  // Replaces the menu while the report is still waiting; `ui` is a new menu from here on.
  open_menu();
  ui->enter();
  EXPECT_TRUE(backend.reply_ok(Json::object()));
  // The busy flag must clear even though the menu that asked is gone, or the new menu's report
  // reasons could not be pressed.
  EXPECT_FALSE(Contact::busy);
  EXPECT_FALSE(ui->_toast.has_value());
}

TEST_F(MenuPlayer, RightAfterARenameTheNamePlateSaysHowLongToWait) {
  // One hour into the 90 days leaves 89 days and 23 hours, which is rounded up to 90.
  Profile::data["name_at"] = clock::unix_now() - 3600;
  own_card();
  ASSERT_EQ(ui->player.cache.wait_days, 90) << "a part of a day counts whole";
  const Rect p = ui->_panel_rect();
  // The plate sits under the portrait in the start column.
  ui->touch({p.x + 24 + 150, p.y + 86 + 196 + 27});
  ASSERT_TRUE(ui->_toast);
  EXPECT_EQ(ui->_toast->text, T::f("rename_wait", T::count(90, "n_day")));
  EXPECT_FALSE(ui->_name_edit.visible);
  // 91 days is past the wait, so the same tap now opens the name editor. The cache is marked stale
  // and a frame drawn first, because the card still holds the old wait.
  Profile::data["name_at"] = clock::unix_now() - 91 * 86400;
  ui->player.cache.at = -1;
  frame();
  ui->touch({p.x + 24 + 150, p.y + 86 + 196 + 27});
  EXPECT_TRUE(ui->_name_edit.visible);
}

TEST_F(MenuPlayer, ACardGoesBackWhereItWasOpenedFrom) {
  struct Case {
    std::string_view from, back;
  };
  // The last case opens the own card from home, so closing it must leave no panel at all.
  for (const Case& c : {Case{"rank", "rank"}, Case{"social", "social"}, Case{"", ""}}) {
    if (!c.from.empty()) ui->_open(c.from);
    if (c.from.empty()) own_card();
    else ui->player._view_player("u9", "Huda", "sayyaf", 300);
    ASSERT_EQ(ui->_panel, "player");
    ui->_close();
    EXPECT_EQ(ui->_panel, c.back) << "opened from " << c.from;
    EXPECT_TRUE(ui->nav.viewing.is_null() || ui->nav.viewing.empty());
    // Closes the panel the card went back to, so the next case starts from home.
    if (!ui->_panel.empty()) ui->_close();
    run(0.3);
  }
  // The own card right after another's shows the player, not the other.
  ui->player._view_player("u9", "Huda", "sayyaf", 300);
  // This frame fills the cache with the other player. Unlike in own_card(), `cache.at` is not
  // reset afterwards, so opening the own card has to drop those values by itself.
  frame();
  ui->_close();
  ui->_open("player");
  frame();
  EXPECT_TRUE(ui->player.cache.own);
  EXPECT_EQ(ui->player.cache.name, Profile::display_name());
}

TEST_F(MenuPlayer, TheBlockedSheetListsFiveAndCountsTheRest) {
  ui->_open("settings");
  ui->_sheet_open("blocked");
  frame();
  EXPECT_TRUE(drawn(T::t("blk_none")));
  const char* names[] = {"A1", "B2", "C3", "D4", "E5", "F6", "G7"};
  for (const char* n : names) Social::block(n, Json{{"n", n}});
  // The list was drawn empty a moment ago and shares the card's cache, so it must be marked stale
  // to show the new blocks.
  ui->player.cache.at = -1;
  frame();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(drawn(names[i]), i < 5) << names[i];
  EXPECT_TRUE(drawn(T::f("blk_more", 2)));
  // Unblocking from the sheet takes the row away.
  const DrawItem* first = ci.texts("A1").front();
  // The tap lands on the name's row, 520 px right of where the name starts, where the row's
  // unblock button is.
  ui->touch({first->bounds.x + 520, first->bounds.center().y});
  EXPECT_FALSE(Social::is_blocked("A1"));
  frame();
  // Six are left, so F6 moves up into the fifth row and one remains uncounted by name. The cache
  // isn't reset here: unblocking must refresh the list itself.
  EXPECT_TRUE(drawn("F6"));
  EXPECT_TRUE(drawn(T::f("blk_more", 1)));
}

}  // namespace
}  // namespace qv
