// The league shows and the streak page without a screen: the week's kind and
// stage colour, the frame's offer of an ended week, the empty week, the claim
// with its prize show and chest, what closing marks seen, the crest's crown,
// the milestone days and the streak's states, guards and claim.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>

#include "core/clock.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/streak.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuLeague : public MenuFixture {
 protected:
  void SetUp() override {
    League::clear();
    Streak::faked = false;
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::data["chests"] = Json::array();
    Profile::last = Json::object();
    open_menu();
  }
  void TearDown() override {
    League::clear();
    Streak::faked = false;
    MenuFixture::TearDown();
  }
  // An ended week of the given fields, as the league record keeps it.
  static void ended_week(Json week) {
    week["week"] = 7;
    Json& lg = Profile::data["league"];
    if (!lg.is_object()) lg = Json::object();
    lg["last"] = std::move(week);
  }
  bool drawn(std::string_view text) const { return !ci.texts(text).empty(); }
  // Drawn whole or wrapped over lines.
  bool shown(std::string_view text) const {
    std::string all;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Text)) all += it->text + " ";
    return all.find(text) != std::string::npos;
  }
  int circles_of(Color c) const {
    int n = 0;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Circle)) n += it->color == c;
    return n;
  }
};

TEST_F(MenuLeague, WeekKindsAndTheirStageColour) {
  struct Case {
    Json week;
    const char* kind;
    const char* league;  // of the stage
  };
  const Case cases[] = {
      {{{"from", 1}, {"to", 2}, {"played", true}}, "up", "gold"},
      {{{"from", 2}, {"to", 1}, {"played", true}}, "down", "silver"},
      {{{"from", 2}, {"to", 2}, {"played", true}}, "stay", "gold"},
      {{{"from", 2}, {"to", 2}, {"played", false}}, "away", "gold"},
      {{{"from", 3}}, "away", "platinum"},                       // no "to": the league kept
      {{{"from", 9}, {"to", 12}, {"played", true}}, "stay", "champion"},  // both clamped to the top
      {{{"from", -4}, {"to", 1}, {"played", true}}, "up", "silver"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::MenuLeague::_week_kind(c.week), c.kind) << c.week.dump();
    const Color col = league_col(c.league);
    EXPECT_EQ(qv::MenuLeague::_week_colour(c.week), std::string_view(c.kind) == "up" ? col : col.darkened(0.35f))
        << c.week.dump();
  }
}

TEST_F(MenuLeague, WeekShowsItsTitleAndButtonByKind) {
  struct Case {
    Json week;
    const char* title;
    const char* button;
  };
  const Case cases[] = {
      {{{"from", 1}, {"to", 2}, {"played", true}, {"place", 3}, {"pts", 212}}, "lgw_up_t", "lg_ok"},
      {{{"from", 2}, {"to", 1}, {"played", true}, {"place", 28}, {"pts", 20}}, "lgw_down_t", "lgw_ok"},
      {{{"from", 2}, {"to", 2}, {"played", true}, {"place", 12}, {"pts", 140}}, "lgw_stay_t", "lgw_ok"},
      {{{"from", 2}, {"to", 2}, {"played", false}}, "lgw_away_t", "lgw_ok"},
  };
  for (const Case& c : cases) {
    SetUp();
    ended_week(c.week);
    ui->_open("week");
    run(0.8);
    EXPECT_TRUE(drawn(T::t(c.title))) << c.title;
    EXPECT_TRUE(drawn(T::t(c.button))) << c.title;
    if (json_bool(c.week, "played")) {
      EXPECT_TRUE(drawn(T::f("lgw_result", json_int(c.week, "place"), 30, T::count(json_int(c.week, "pts"), "n_point"))));
    } else {
      EXPECT_TRUE(drawn(T::t("lgw_away")));
    }
    // The button closes the page, and the week is seen.
    ui->touch(ui->league._week_btn_rect().center());
    EXPECT_EQ(ui->_panel, "");
    EXPECT_TRUE(League::ended().empty()) << c.title;
  }
}

TEST_F(MenuLeague, AnEmptyWeekClosesAtOnce) {
  ui->_open("week");
  frame();
  EXPECT_EQ(ui->_panel, "");
  // A week already seen reads as empty too.
  ended_week({{"from", 2}, {"to", 2}, {"played", true}});
  League::mark_seen();
  ui->_open("week");
  frame();
  EXPECT_EQ(ui->_panel, "");
}

TEST_F(MenuLeague, ClaimPaysThenShowsTheFrameThenOpensTheChest) {
  League::fake(2, 4, 210, "up", 1);  // first place of silver: coins, a 4-card chest and the week's frame
  ui->_open("week");
  run(0.8);
  EXPECT_TRUE(drawn(T::t("lgw_claim")));
  EXPECT_TRUE(drawn("+220"));
  EXPECT_TRUE(drawn(T::t("chest_silver")));
  EXPECT_TRUE(drawn(T::f("lgw_frame_item", T::t("sty_f_week"))));
  ui->touch(ui->league._week_btn_rect().center());
  EXPECT_TRUE(ui->_sprize.on);
  EXPECT_EQ(ui->_sprize.id, "f_week");
  EXPECT_EQ(ui->_panel, "chest");
  EXPECT_EQ(ui->chest.cards.size(), 4u);
  EXPECT_TRUE(json_bool(ui->league.ended, "claimed"));
  EXPECT_EQ(json_int(json_obj(json_obj(json_obj(Profile::data, "league"), "last"), "got"), "coins"), 220);
  EXPECT_FALSE(League::claimable());

  // The frame already owned: no show, and the hundred coins instead.
  SetUp();
  League::fake(2, 4, 210, "up", 1);
  ASSERT_TRUE(Profile::style_give("f_week"));
  const int64_t before = json_int(Profile::data, "coins");
  Profile::data["chests"] = Json::array();
  ui->_open("week");
  run(0.8);
  ui->touch(ui->league._week_btn_rect().center());
  EXPECT_FALSE(ui->_sprize.on);
  EXPECT_EQ(ui->_panel, "chest");
  const int64_t chest_coins = [&] {
    int64_t n = 0;
    for (const auto& card : ui->chest.cards)
      if (json_str(card, "kind") == "coins") n += json_int(card, "n");
    return n;
  }();
  EXPECT_EQ(json_int(Profile::data, "coins"), before + 220 + 100 + chest_coins);
}

TEST_F(MenuLeague, ClosingMarksTheWeekSeenOnlyWithNothingToClaim) {
  // An unclaimed prize keeps the week pending.
  League::fake(2, 4, 210, "up", 1);
  ui->_open("week");
  run(0.5);
  ui->key(key::Escape);
  EXPECT_EQ(ui->_panel, "");
  EXPECT_TRUE(League::claimable());
  EXPECT_FALSE(League::ended().empty());
  // A week without a prize is seen once closed.
  SetUp();
  League::fake(2, 4, 210, "stay");
  ASSERT_FALSE(League::ended().empty());
  ui->_open("week");
  run(0.5);
  ui->touch({8, 8});  // the backdrop
  EXPECT_EQ(ui->_panel, "");
  EXPECT_TRUE(League::ended().empty());
}

TEST_F(MenuLeague, TheFrameOffersAnEndedWeekUnlessItWasSatOut) {
  struct Case {
    const char* what;
    Json week;
    bool shown;
  };
  const Case cases[] = {
      {"sat out", {{"from", 2}, {"to", 2}, {"played", false}}, false},
      {"sat out, no \"to\"", {{"from", 2}, {"played", false}}, false},
      {"sat out, an earlier prize paid", {{"from", 2}, {"to", 2}, {"played", false}, {"paid", {{"got", {{"coins", 150}}}}}},
       true},
      {"dropped", {{"from", 2}, {"to", 1}, {"played", false}}, true},
      {"played", {{"from", 2}, {"to", 2}, {"played", true}, {"place", 9}, {"pts", 180}}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    League::fake(2);
    ended_week(c.week);
    ui->enter();
    run(1.6);
    EXPECT_EQ(ui->_panel == "week", c.shown) << c.what;
    EXPECT_EQ(League::ended().empty(), !c.shown) << c.what;
    if (c.week.contains("paid")) {
      EXPECT_TRUE(shown(T::f("lgw_paid", T::count(150, "n_coin")))) << c.what;
    }
    // Offered once a visit.
    ui->_close();
    run(1.0);
    EXPECT_EQ(ui->_panel, "") << c.what;
  }
}

TEST_F(MenuLeague, NewLeagueShowNamesTheLeagueAndCrownsTheTopThree) {
  Profile::data["trophies"] = 650;  // platinum
  ui->enter();
  run(1.6);
  ASSERT_EQ(ui->_panel, "league");
  EXPECT_TRUE(drawn(T::t("lg_platinum")));
  EXPECT_TRUE(drawn(T::f("lg_reached", 600)));
  EXPECT_TRUE(drawn("1500"));  // the ladder's last start
  ui->touch(ui->league._league_ok_rect().center());
  EXPECT_EQ(ui->_panel, "");
  // The crown's three jewels from platinum on.
  for (const auto& lg : Profile::LEAGUES) {
    ci.clear();
    ui->league._crest(ci, {640, 360}, 100, lg.id);
    EXPECT_EQ(circles_of(qv::MenuLeague::CROWN_JEWEL), lg.at >= 600 ? 3 : 0) << lg.id;
  }
}

TEST_F(MenuLeague, StreakDaysAroundTheNextMilestone) {
  using D = std::array<int, 6>;
  const std::pair<int, D> cases[] = {
      {3, {3, 7, 14, 30, 50, 100}},     {100, {3, 7, 14, 30, 50, 100}},  {150, {100, 150, 200, 250, 300, 350}},
      {200, {100, 150, 200, 250, 300, 350}}, {300, {200, 250, 300, 350, 400, 450}},
      {1050, {950, 1000, 1050, 1100, 1150, 1200}},
  };
  for (const auto& [next, days] : cases) EXPECT_EQ(qv::MenuLeague::_streak_days(next), days) << next;
  // As the page shows them for a streak of 120 and of 260.
  for (auto [n, next, first, last] : {std::tuple{120, 150, "100", "350"}, std::tuple{260, 300, "200", "450"}}) {
    SetUp();
    Streak::fake(n, true, 0);
    ui->_open("streak");
    run(0.6);
    EXPECT_TRUE(drawn(first)) << n;
    EXPECT_TRUE(drawn(last)) << n;
    EXPECT_TRUE(drawn(T::f("sk_next", T::count(next, "n_day"), T::count(next - n, "n_day")))) << n;
  }
}

TEST_F(MenuLeague, StreakStatesAndGuards) {
  struct Case {
    int n;
    bool kept;
    int guards;
  };
  for (const Case c : {Case{0, false, 0}, Case{5, false, 1}, Case{9, true, 2}}) {
    SetUp();
    Streak::fake(c.n, c.kept, c.guards);
    // Made after the streak: the time left reads the clock.
    const std::string state = c.n == 0 ? std::string(T::t("sk_none"))
                              : c.kept ? std::string(T::t("sk_kept"))
                                       : T::f("sk_risk", MenuUi::_span(Streak::day_left()));
    ui->_open("streak");
    run(0.6);
    EXPECT_TRUE(shown(state)) << c.n;
    EXPECT_TRUE(drawn(std::to_string(c.n))) << c.n;
    // Token k is lit while k < the guards held.
    EXPECT_EQ(circles_of(qv::MenuLeague::GUARD_TEAL), c.guards) << c.n;
  }
  // A missed day that a guard will cover says so.
  SetUp();
  Streak::fake(6, false, 2);
  Profile::data["days"]["day"] = Streak::today() - 2;
  ASSERT_EQ(Streak::guards_to_spend(), 1);
  ui->_open("streak");
  run(0.6);
  EXPECT_TRUE(shown(T::t("sk_spend")));
  EXPECT_EQ(circles_of(qv::MenuLeague::GUARD_TEAL), 1);
}

// The page keeps what it wrote, but the time left runs on, and a new day
// reads the record again: yesterday's unkept day now takes a guard.
TEST_F(MenuLeague, StreakPageFollowsTheClock) {
  clock::FakeClock fake;
  Streak::fake(5, true, 1);
  Profile::data["days"]["day"] = Streak::today() - 1;  // at risk today
  ui->_open("streak");
  run(0.6);
  ASSERT_TRUE(shown(T::f("sk_risk", MenuUi::_span(Streak::day_left()))));
  fake.advance_sec(2 * 3600);
  run(1.1);
  EXPECT_TRUE(shown(T::f("sk_risk", MenuUi::_span(Streak::day_left())))) << "two hours on";
  fake.advance_sec(double(Streak::day_left() + 60));
  ASSERT_EQ(Streak::guards_to_spend(), 1);
  run(0.1);
  EXPECT_TRUE(shown(T::t("sk_spend"))) << "at once on the new day";
}

TEST_F(MenuLeague, StreakClaimPaysAndOpensTheChest) {
  Streak::fake(7, true, 1);  // the seven-day reward: coins and a chest
  const int64_t before = json_int(Profile::data, "coins");
  ui->_open("streak");
  run(0.6);
  ASSERT_TRUE(drawn(T::t("claim")));
  ui->touch(ui->league._streak_claim_rect().center());
  EXPECT_FALSE(Streak::claimable());
  EXPECT_EQ(ui->_panel, "chest");
  int64_t chest_coins = 0;
  for (const auto& card : ui->chest.cards)
    if (json_str(card, "kind") == "coins") chest_coins += json_int(card, "n");
  EXPECT_EQ(json_int(Profile::data, "coins"), before + 200 + chest_coins);
  // Coins alone keep the page open; nothing due shows no button.
  SetUp();
  Streak::fake(3, true, 0);
  ui->_open("streak");
  run(0.6);
  ui->touch(ui->league._streak_claim_rect().center());
  EXPECT_EQ(ui->_panel, "streak");
  EXPECT_FALSE(Streak::claimable());
  run(1.2);
  EXPECT_FALSE(drawn(T::t("claim")));
}

}  // namespace
}  // namespace qv
