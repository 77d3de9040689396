// The quests panel, the trophy road and the season road without a screen:
// which page opens, the progress line's fill and the avatar, the card states,
// the arrows and tabs (mirrored in Arabic), the claims and their feedback,
// the season road's growing length, swapped items, the ended season's cheer
// and the ribbon on the home road tile.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/season_rules.hpp"
#include "game/skin_rules.hpp"
#include "game/style_rules.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using RS = MenuRoads::State;

// The fixture for the panel tests below: it opens the home menu on a clean save. A test then
// writes the save through Profile::data, season() or quests(), opens a panel, and reads the draw
// list in ci, the touch rectangles in ui->_hits and the panel's own fields.
class RoadsTest : public MenuFixture {
 protected:
  // The save is emptied of chests and of the last match before the menu opens, so that the first
  // frames already see that state.
  void SetUp() override {
    start(QV_ASSET_DIR);
    Profile::data["chests"] = Json::array();
    Profile::last = Json::object();
    open_menu();
    run(1.2);  // the home's entrance is over
  }
  void TearDown() override {
    // coach_test belongs to the class and not to the menu object, so a value left at true would
    // reach the next test.
    MenuUi::coach_test = false;
    MenuFixture::TearDown();
  }
  // Runs a second of frames after opening, so the draws and hits that a test reads come from the
  // settled panel and not from its entrance.
  void open(std::string_view panel) {
    ui->_open(panel);
    run(1.0);
  }
  // The one frame after the touch redraws the panel, so texts, hits and card states read next
  // already show what the tap changed.
  void tap(Vec2 p) {
    ui->touch(p);
    frame();
  }
  bool drew(std::string_view text) const { return !ci.texts(text).empty(); }
  // The avatar disc on the line: the only disc of its size on the panel.
  int avatar_discs() const {
    int n = 0;
    // Told apart by radius alone: a circle within 0.01 of 22 counts. Another disc of that size on
    // a panel would upset the tests that expect 0 or 1.
    for (const DrawItem* it : ci.of(DrawItem::Kind::Circle))
      if (std::abs(it->radius - 22) < 0.01f) ++n;
    return n;
  }
  bool hit_at(Vec2 p) const {
    // Walks from the last rectangle added to the first, so the topmost one under the point
    // decides. A control under a wider body is therefore not found, and a point with no rectangle
    // at all gives false.
    for (size_t i = ui->_hits.size(); i-- > 0;)
      if (ui->_hits[i].rect.contains(p)) return ui->_hits[i].rect.w < 1000;  // not the panel's own body
    return false;
  }
  // Puts the record in the running month with the given points and number of claimed steps. As
  // steps are claimed in order, `claimed` is also the index of the next step to claim.
  static void season(int64_t pts, int64_t claimed) {
    Json& s = Profile::season();
    s["id"] = Profile::season_month();
    s["pts"] = pts;
    s["claimed"] = claimed;
  }
  // Replaces today's list with these rows, none claimed and the bonus not taken. Progress is
  // stored as given, so a caller makes a quest claimable by passing its full goal.
  static void quests(std::initializer_list<std::pair<const char*, int>> rows) {
    Json list = Json::array();
    for (const auto& [id, progress] : rows) list.push_back(Json{{"id", id}, {"progress", progress}, {"claimed", false}});
    Profile::data["quests"] = Json{{"date", Profile::today()}, {"list", list}, {"bonus", false}};
  }
};

// The fill is measured in card widths from the page's start, so card k has its node at k + 0.5.
// Between two marks it is linear: 20 lies halfway from 10 to 30, hence 0.5 + 10/20 = 1.0. The
// result is held between 0 and 6: a count of 0 works out at -0.5 and gives 0, and 300 stands at
// 6.5 and gives 6.
TEST(RoadNumbers, FillFollowsTheMarks) {
  using M = MenuRoads::Mark;
  // The first page of a road from 0: marks at -0.5 (0), then the steps.
  const M first[] = {{-0.5f, 0}, {0.5f, 10}, {1.5f, 30}, {2.5f, 60}, {3.5f, 100}, {4.5f, 150}, {5.5f, 220}, {6.5f, 300}};
  struct Case {
    int64_t have;
    float u;
  };
  for (const Case c : {Case{0, 0}, Case{5, 0}, Case{10, 0.5f}, Case{20, 1.0f}, Case{30, 1.5f}, Case{220, 5.5f},
                       Case{260, 6.0f}, Case{300, 6.0f}, Case{5000, 6.0f}}) {
    EXPECT_NEAR(MenuRoads::_road_fill(c.have, first, 8), c.u, 1e-4) << c.have;
  }
  // Below the first mark nothing fills; past the last the fill stays at it.
  const M later[] = {{-0.5f, 400}, {0.5f, 500}, {1.5f, 600}};
  EXPECT_EQ(MenuRoads::_road_fill(300, later, 3), 0);
  EXPECT_NEAR(MenuRoads::_road_fill(900, later, 3), 1.5f, 1e-4);
  // Two marks at one count: the first pair that holds it wins, and a span
  // of nothing counts as one.
  const M same[] = {{-0.5f, 0}, {0.5f, 10}, {1.5f, 10}, {2.5f, 20}};
  EXPECT_NEAR(MenuRoads::_road_fill(10, same, 4), 0.5f, 1e-4);
  // 15 falls in the third pair, from 10 to 20, which starts at 1.5: 1.5 + 5/10 = 2.0.
  EXPECT_NEAR(MenuRoads::_road_fill(15, same, 4), 2.0f, 1e-4);
}

// The length stays ahead of the claims, so there is a next step to show: 35 claimed still fits in
// 36, while 36 claimed uses all six pages and the road becomes 42 long. The first page is the next
// step's index divided by six, so 29 opens page 4 and 31 opens page 5.
TEST(RoadNumbers, SeasonRoadGrowsBySixPastItsThirty) {
  struct Case {
    int claimed, length, page;
  };
  for (const Case c : {Case{0, 36, 0}, Case{29, 36, 4}, Case{31, 36, 5}, Case{35, 36, 5}, Case{36, 42, 6},
                       Case{41, 42, 6}, Case{42, 48, 7}}) {
    const int n = MenuRoads::_season_length(c.claimed);
    EXPECT_EQ(n, c.length) << c.claimed;
    EXPECT_EQ(MenuRoads::_road_first_page(std::min(c.claimed, n - 1), n), c.page) << c.claimed;
  }
}

// The page follows the claims and not the trophies. With 5 claimed the next index is 5, still page
// 0; with 6 it is the first card of page 1. With all 40 claimed there is no next step, and the
// last page opens with its four remaining cards, 36 to 39.
TEST_F(RoadsTest, TrophyRoadOpensOnThePageOfTheNextClaim) {
  const auto& road = Profile::ROAD;
  struct Case {
    int claimed;
    int64_t trophies;
    int page, shown;
  };
  for (const Case c : {Case{0, 0, 0, 6}, Case{5, 220, 0, 6}, Case{6, 300, 1, 6}, Case{23, 1500, 3, 6},
                       Case{40, 4000, 6, 4}}) {
    SCOPED_TRACE(c.claimed);
    Profile::data["road_claimed"] = c.claimed;
    Profile::data["trophies"] = c.trophies;
    open("road");
    EXPECT_EQ(ui->roads.page, c.page);
    EXPECT_EQ(ui->roads.trophy.shown, c.shown);
    // A card's i is the step's index in the whole road, so the first card of page 3 holds 18.
    EXPECT_EQ(ui->roads.trophy.cards[0].i, c.page * 6);
    EXPECT_TRUE(drew(std::to_string(road[size_t(c.page * 6)].at)));
    ui->_close();
    run(0.3);
  }
}

// With no trophies even the first step is Locked: being next in order is not enough for Next, the
// trophies must be there too. What is left for a step is then its whole count.
TEST_F(RoadsTest, NewPlayerSeesNoFillNoAvatarAndEveryStepToGo) {
  open("road");
  EXPECT_EQ(ui->roads.page, 0);
  EXPECT_EQ(ui->roads.trophy.u, 0);
  EXPECT_EQ(avatar_discs(), 0);
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(ui->roads.trophy.cards[size_t(k)].state, RS::Locked);
    EXPECT_TRUE(drew(T::f("road_left", Profile::ROAD[size_t(k)].at))) << k;
  }
  EXPECT_FALSE(drew(T::t("claim")));
}

TEST_F(RoadsTest, FillAndAvatarAlongThePage) {
  const auto& road = Profile::ROAD;
  struct Case {
    int claimed;
    int64_t trophies;
    float u;
    bool avatar;
  };
  // Whole-number division may round the middle down, so the expected fill below is worked out from
  // mid itself and not taken as 3.0.
  const int64_t mid = (road[2].at + road[3].at) / 2;
  // The cases leave the first page open by claiming nothing, however many trophies there are. A
  // fill of 6.0 means the player stands beyond this page, and the disc is left out; on the last
  // page nothing lies beyond, so the line stops at the fourth node, 3.5, and keeps the disc.
  for (const Case c : {// at each step of the first page the fill stands at its node
                       Case{0, road[0].at, 0.5f, true}, Case{0, road[3].at, 3.5f, true}, Case{0, road[5].at, 5.5f, true},
                       Case{0, mid, 2.5f + float(mid - road[2].at) / float(road[3].at - road[2].at), true},
                       // past the next page's first step: the whole line, no disc
                       Case{0, road[6].at, 6.0f, false}, Case{0, road[9].at, 6.0f, false},
                       // the last page of four steps, all done, with trophies to spare
                       Case{40, road[39].at + 500, 3.5f, true}}) {
    SCOPED_TRACE(std::to_string(c.claimed) + " / " + std::to_string(c.trophies));
    Profile::data["road_claimed"] = c.claimed;
    Profile::data["trophies"] = c.trophies;
    open("road");
    EXPECT_NEAR(ui->roads.trophy.u, c.u, 1e-3);
    EXPECT_EQ(avatar_discs(), c.avatar ? 1 : 0);
    ui->_close();
    run(0.3);
  }
}

TEST_F(RoadsTest, CardStatesAndTheirFeet) {
  const auto& road = Profile::ROAD;
  Profile::data["road_claimed"] = 2;
  Profile::data["trophies"] = road[4].at;
  open("road");
  const auto& cards = ui->roads.trophy.cards;
  // Two claimed give Done for cards 0 and 1, and card 2 is the Next to claim. The trophies also
  // cover cards 3 and 4, but these must wait for their turn, so they are Reached; card 5 lies
  // beyond the trophies.
  const RS want[] = {RS::Done, RS::Done, RS::Next, RS::Reached, RS::Reached, RS::Locked};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(cards[size_t(k)].state, want[k]) << k;
  EXPECT_EQ(ci.texts(T::t("claimed")).size(), 2u);
  EXPECT_EQ(ci.texts(T::t("road_reached")).size(), 2u);
  EXPECT_TRUE(drew(T::f("road_left", road[5].at - road[4].at)));
  // Only the next card is pressable, and it is the panel's coach point.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(hit_at(ui->roads._road_foot(k).center()), k == 2) << k;
  ASSERT_TRUE(ui->_coach_at.has_value());
  // The coach point is the button's centre moved by (40, 14), so it is compared with the same
  // offset.
  EXPECT_EQ(*ui->_coach_at, ui->roads._road_foot(2).center() + Vec2(40, 14));
}

TEST_F(RoadsTest, ClaimingARoadStep) {
  const auto& road = Profile::ROAD;
  int coins_at = -1, chest_at = -1;
  // Looks up the first coin step and the first chest step in the table, so the test does not
  // depend on where they stand. Both must exist, or the asserts stop it before an index of -1 is
  // used.
  for (int i = 0; i < int(road.size()) && (coins_at < 0 || chest_at < 0); ++i) {
    if (road[size_t(i)].kind == "coins" && coins_at < 0) coins_at = i;
    if (road[size_t(i)].kind == "chest" && chest_at < 0) chest_at = i;
  }
  ASSERT_GE(coins_at, 0);
  ASSERT_GE(chest_at, 0);
  // Coins: the save first, then the burst, the flying coins and the toast.
  Profile::data["road_claimed"] = coins_at;
  Profile::data["trophies"] = road[size_t(coins_at)].at;
  const int64_t coins = json_int(Profile::data, "coins");
  open("road");
  // The panel opens on the page of the next claim, so the step's card on that page is the
  // remainder by six.
  const int k = coins_at % 6;
  const size_t fx = ui->_fx.items.size();
  tap(ui->roads._road_foot(k).center());
  EXPECT_EQ(json_int(Profile::data, "road_claimed"), coins_at + 1);
  EXPECT_EQ(json_int(Profile::data, "coins"), coins + road[size_t(coins_at)].n);
  ASSERT_TRUE(ui->_toast.has_value());
  EXPECT_EQ(ui->_toast->text, "+" + std::to_string(road[size_t(coins_at)].n));
  EXPECT_GE(ui->_fx.items.size(), fx + 30);
  EXPECT_TRUE(ui->_bumps.count("r" + std::to_string(coins_at) + "_done"));
  EXPECT_EQ(ui->_panel, "road");
  // The next frame shows the landing stamp where the button was.
  EXPECT_EQ(ui->roads.trophy.cards[size_t(k)].state, RS::Done);
  // A chest opens at once.
  Profile::data["road_claimed"] = chest_at;
  // The panel still shows the earlier claim here, so it is closed and opened again to choose its
  // page from the changed save.
  Profile::data["trophies"] = road[size_t(chest_at)].at;
  ui->_close();
  run(0.3);
  open("road");
  tap(ui->roads._road_foot(chest_at % 6).center());
  EXPECT_EQ(ui->_panel, "chest");
  // A step's n depends on its kind: an amount of coins above, a number of cards for a chest.
  EXPECT_EQ(int(ui->chest.cards.size()), road[size_t(chest_at)].n);
  // A claim the save no longer allows does nothing.
  Profile::data["road_claimed"] = 0;
  Profile::data["trophies"] = road[0].at;
  ui->_close();
  run(0.3);
  open("road");
  // The trophies go after the panel was opened, while the step was claimable. The claim is then
  // called directly, so it is the claim's own check of the save that is tried and not the
  // button's.
  Profile::data["trophies"] = 0;
  // A full copy of the save, so a change to any field by the refused claim shows. The toast is
  // cleared too, since the coin claim above set one.
  const Json before = Profile::data;
  ui->_toast.reset();
  ui->roads._road_claim(0);
  EXPECT_EQ(Profile::data, before);
  EXPECT_FALSE(ui->_toast.has_value());
}

// Eight claimed steps open page 1, which has pages on both sides, so both arrows can be tried. The
// positions are compared by order, with the expected result turned round by `ar`.
TEST_F(RoadsTest, ArrowsDotsAndCardsMirrorInArabic) {
  Profile::data["road_claimed"] = 8;
  Profile::data["trophies"] = Profile::ROAD[8].at;
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    const bool ar = T::arabic();
    open("road");
    ASSERT_EQ(ui->roads.page, 1);
    // Both rectangles are taken once on page 1 and used again for the taps on later pages, which
    // relies on the arrows keeping their places.
    const Rect next = ui->roads._road_arrow(1), prev = ui->roads._road_arrow(-1);
    EXPECT_EQ(next.x < prev.x, ar) << "the next page's arrow stands on the left in Arabic";
    EXPECT_EQ(ui->roads._road_card(0).x > ui->roads._road_card(5).x, ar);
    // The fill grows from the start side: its far end is the content's edge.
    const Rect area = ui->roads._road_area();
    const float start = ar ? area.right() : area.x;
    EXPECT_FLOAT_EQ(ui->roads._road_slot_x(0), start);
    // The gold page dot: second from the start side.
    float gold_x = -1;
    int dots = 0;
    for (const DrawItem* it : ci.of(DrawItem::Kind::Circle))
      if (std::abs(it->bounds.center().y - (area.bottom() + 6)) < 0.5f && std::abs(it->radius - 6) < 0.01f)
        gold_x = it->bounds.center().x, ++dots;
    ASSERT_EQ(dots, 1);
    // With seven pages the second dot lies in the half nearer the start: left of the centre in
    // English, right of it in Arabic.
    EXPECT_EQ(gold_x > area.center().x, ar);
    tap(next.center());
    EXPECT_EQ(ui->roads.page, 2);
    // The tap sets the panel's time to 0.16 and its one frame adds 0.05, so 0.21 is expected. A
    // full restart would give 0.05.
    EXPECT_NEAR(ui->_panel_t, 0.16f + 0.05f, 1e-4) << "the entrance restarts part-way";
    run(0.5);
    tap(prev.center());
    tap(prev.center());
    EXPECT_EQ(ui->roads.page, 0);
    frame();
    EXPECT_FALSE(hit_at(ui->roads._road_arrow(-1).center())) << "no page before the first";
    ui->_close();
    run(0.3);
  }
}

TEST_F(RoadsTest, TabsAndTheirChoiceOnOpening) {
  const auto& road = Profile::ROAD;
  auto tabs_shown = [&] { return drew(T::t("ssn_tab")) && drew(T::t("ssn_tab_road")); };
  // The season closed in guided play: no tabs, the trophy road.
  MenuUi::coach_test = true;
  // With guided play on, two matches played keep the season closed and three open it. The
  // remembered season tab and the waiting points must both be overruled here.
  ui->played_test = 2;
  season(500, 0);
  ui->roads.tab = "season";
  open("road");
  EXPECT_EQ(ui->roads.tab, "trophy");
  EXPECT_FALSE(tabs_shown());
  ui->_close();
  run(0.3);
  ui->played_test = 3;
  struct Case {
    bool road_waits, season_waits;
    const char* was;
    const char* tab;
  };
  // A waiting trophy claim wins, even when the season has one too. If only the season has a claim,
  // its tab opens, and with none waiting the tab used last stays.
  for (const Case c : {Case{true, true, "season", "trophy"}, Case{false, true, "trophy", "season"},
                       Case{false, false, "season", "season"}, Case{false, false, "trophy", "trophy"}}) {
    SCOPED_TRACE(std::string(c.was) + (c.road_waits ? " road" : "") + (c.season_waits ? " season" : ""));
    Profile::data["road_claimed"] = 0;
    Profile::data["trophies"] = c.road_waits ? road[0].at : 0;
    season(c.season_waits ? 500 : 0, 0);
    ui->roads.tab = c.was;
    open("road");
    EXPECT_EQ(ui->roads.tab, c.tab);
    EXPECT_TRUE(tabs_shown());
    ui->_close();
    run(0.3);
  }
  // The other tab's dot; switching keeps each road's page, reopening picks again.
  Profile::data["road_claimed"] = 0;
  Profile::data["trophies"] = road[0].at;
  // Thirteen claimed and just enough points for step 13 leave one season claim waiting. Its page
  // is 13 / 6 = 2, which is expected after the switch below.
  season(SeasonRules::step(13).at, 13);
  open("road");
  ASSERT_EQ(ui->roads.tab, "trophy");
  const Rect st = ui->roads._road_tab_rect(true);
  // Finds the waiting mark by its radius of 13 and by a centre within 20 of the tab's rectangle,
  // since it may sit on the tab's corner.
  auto dot_on = [&](const Rect& tab) {
    for (const DrawItem* it : ci.of(DrawItem::Kind::Circle))
      if (std::abs(it->radius - 13) < 0.01f && tab.grown(20).contains(it->bounds.center())) return true;
    return false;
  };
  EXPECT_TRUE(dot_on(st));
  // A page that the save would not choose, so that finding 3 again after two switches proves it
  // was kept. Opening the panel anew brings it back to 0.
  ui->roads.page = 3;
  tap(st.center());
  EXPECT_EQ(ui->roads.tab, "season");
  EXPECT_NEAR(ui->_panel_t, 0.16f + 0.05f, 1e-4);
  EXPECT_EQ(ui->roads.season_page, 2);
  EXPECT_TRUE(dot_on(ui->roads._road_tab_rect(false)));
  ui->roads.season_page = 0;
  tap(ui->roads._road_tab_rect(false).center());
  EXPECT_EQ(ui->roads.page, 3);
  tap(st.center());
  EXPECT_EQ(ui->roads.season_page, 0);
  ui->_close();
  run(0.3);
  open("road");
  EXPECT_EQ(ui->roads.page, 0);
  // Arabic: the tabs swap places.
  T::set_lang("ar");
  EXPECT_LT(ui->roads._road_tab_rect(true).x, ui->roads._road_tab_rect(false).x);
}

TEST_F(RoadsTest, SeasonRoadLengthAndPageFollowTheClaims) {
  struct Case {
    int claimed, n, page;
  };
  for (const Case c : {Case{31, 36, 5}, Case{36, 42, 6}}) {
    SCOPED_TRACE(c.claimed);
    // The points match the next step exactly, so its card is Next. For 31 claimed it is card 31 -
    // 30 = 1 of page 5; for 36 it is card 0 of page 6.
    season(SeasonRules::step(c.claimed).at, c.claimed);
    ui->roads.tab = "season";
    open("road");
    ASSERT_EQ(ui->roads.tab, "season");
    EXPECT_EQ(ui->roads.season.n, c.n);
    EXPECT_EQ(ui->roads.season.pages, c.n / 6);
    EXPECT_EQ(ui->roads.season_page, c.page);
    EXPECT_EQ(ui->roads.season.cards[0].i, c.page * 6);
    EXPECT_EQ(ui->roads.season.cards[size_t(c.claimed - c.page * 6)].state, RS::Next);
    EXPECT_TRUE(drew(T::t("ssn_road")));
    ui->_close();
    run(0.3);
  }
}

TEST_F(RoadsTest, ASwappedItemPaysCoinsAndAFreshOneShowsThePrize) {
  const std::string month = Profile::season_month();
  // Step 2 (index 1) holds the item of slot 0.
  ASSERT_EQ(SeasonRules::step(1).kind, "item");
  const std::string item(SeasonRules::item_at(month, SeasonRules::step(1).slot));
  ASSERT_FALSE(item.empty());
  // The item is given before the panel opens, so the step's prize is already owned when its card
  // is built and is swapped for coins.
  ASSERT_TRUE(Profile::style_give(item));
  season(SeasonRules::step(1).at, 1);
  ui->roads.tab = "season";
  open("road");
  const MenuRoads::Card& card = ui->roads.season.cards[1];
  EXPECT_TRUE(card.swapped);
  EXPECT_TRUE(drew(T::t("ssn_owned_short")));
  EXPECT_TRUE(drew("+" + std::to_string(SeasonRules::OWNED_COINS)));
  const int64_t coins = json_int(Profile::data, "coins");
  const size_t fx = ui->_fx.items.size();
  tap(ui->roads._road_foot(1).center());
  EXPECT_EQ(json_int(Profile::data, "coins"), coins + SeasonRules::OWNED_COINS);
  ASSERT_TRUE(ui->_toast.has_value());
  EXPECT_EQ(ui->_toast->text, T::f("ssn_owned", T::count(SeasonRules::OWNED_COINS, "n_coin")));
  EXPECT_FALSE(ui->_sprize.on);
  int flyers = 0;
  // Counts only the effects added since fx was taken; at least one must be a flying one.
  for (size_t i = fx; i < ui->_fx.items.size(); ++i) flyers += ui->_fx.items[i].fly;
  EXPECT_GT(flyers, 0);
  // Once claimed it shows as a plain item.
  run(0.2);
  EXPECT_FALSE(ui->roads.season.cards[1].swapped);
  EXPECT_FALSE(drew(T::t("ssn_owned_short")));
  // An item not yet owned: the prize show, no coins.
  const int next = SeasonRules::step(4).kind == "item" ? 4 : -1;
  // Stops here if step 4 holds no item, as the lines below rely on its slot.
  ASSERT_EQ(next, 4);
  const std::string fresh(SeasonRules::item_at(month, SeasonRules::step(4).slot));
  ASSERT_FALSE(Profile::style_owned(fresh));
  // The panel stays open on page 0 while the save moves to step 4, and the short run lets the
  // cards be built again before the tap.
  season(SeasonRules::step(4).at, 4);
  run(0.1);
  EXPECT_FALSE(ui->roads.season.cards[4].swapped);
  const int64_t before = json_int(Profile::data, "coins");
  tap(ui->roads._road_foot(4).center());
  EXPECT_TRUE(ui->_sprize.on);
  EXPECT_EQ(ui->_sprize.id, fresh);
  EXPECT_EQ(json_int(Profile::data, "coins"), before);
  EXPECT_TRUE(Profile::style_owned(fresh));
}

TEST_F(RoadsTest, AnEndedSeasonIsCheeredOnce) {
  struct Case {
    int64_t steps;
    const char* theme;
    const char* shown;
  };
  for (const Case c : {Case{3, "storm", "storm"}, Case{2, "", "caravan"}, Case{0, "nights", nullptr}}) {
    SCOPED_TRACE(c.theme);
    // Builds a different month for each case, such as 2020-04 for three steps, so the seen mark of
    // one case cannot silence the next.
    const std::string id = std::string("2020-0") + std::to_string(c.steps + 1);
    Profile::season()["last"] = Json{{"id", id}, {"theme", c.theme}, {"steps", c.steps}};
    // Starts from the trophy tab, so that the cheer's change to the season tab can be seen.
    ui->roads.tab = "trophy";
    ui->_cheer.reset();
    // Opens without running frames, unlike open(), so the cheer is read just as opening set it. An
    // empty theme is shown under the caravan's name, and a season with no steps gets neither a
    // cheer nor a seen mark.
    ui->_open("road");
    if (!c.shown) {
      EXPECT_FALSE(ui->_cheer.has_value());
      EXPECT_FALSE(Profile::tip_seen("ssn_last_" + id));
    } else {
      ASSERT_TRUE(ui->_cheer.has_value());
      EXPECT_EQ(ui->_cheer->text, T::f("ssn_last", std::string(T::t(std::string("ssn_th_") + c.shown))));
      EXPECT_EQ(ui->_cheer->face, json_str(Profile::data, "avatar"));
      EXPECT_EQ(ui->roads.tab, "season");
      EXPECT_TRUE(Profile::tip_seen("ssn_last_" + id));
    }
    ui->_close();
    ui->_cheer.reset();
    ui->_open("road");
    EXPECT_FALSE(ui->_cheer.has_value()) << "once per ended season";
    ui->_close();
  }
}

TEST_F(RoadsTest, QuestClaimsAndTheBonusChest) {
  // Two quests stand at their goal and the third at 3 of 15, so the first two can be claimed while
  // the bonus has to wait for the third.
  quests({{"play", 2}, {"chests", 10}, {"powers", 3}});
  open("quests");
  const Vec2 bonus = ui->quests._quest_bonus_btn().center();
  EXPECT_FALSE(hit_at(bonus));
  EXPECT_FALSE(hit_at(ui->quests._quest_btn(2).center())) << "a quest short of its goal";
  ASSERT_TRUE(ui->_coach_at.has_value());
  EXPECT_EQ(*ui->_coach_at, ui->quests._quest_btn(0).center() + Vec2(40, 14));
  EXPECT_TRUE(drew("2/2"));
  EXPECT_TRUE(drew("3/15"));
  // One figure serves both claims in the loop, which holds as long as the two quests pay the same
  // coins.
  const int coins = Profile::quest_row("play")->coins;
  for (int i = 0; i < 2; ++i) {
    const int64_t c0 = json_int(Profile::data, "coins"), p0 = json_int(Profile::data, "pearls");
    tap(ui->quests._quest_btn(i).center());
    EXPECT_EQ(json_int(Profile::data, "coins"), c0 + coins);
    EXPECT_EQ(json_int(Profile::data, "pearls"), p0 + SkinRules::EARN_QUEST);
    ASSERT_TRUE(ui->_toast.has_value());
    EXPECT_EQ(ui->_toast->text, "+" + std::to_string(coins) + "   +4 " + std::string(T::t("pearls")));
    EXPECT_TRUE(ui->_bumps.count("q" + std::to_string(i) + "_done"));
    EXPECT_FALSE(hit_at(bonus)) << i;
  }
  // The coach point moves to the first row still open; the bonus waits for it.
  ASSERT_TRUE(ui->_coach_at.has_value());
  EXPECT_EQ(*ui->_coach_at, ui->quests._quest_btn(2).center() + Vec2(40, 14));
  // Brings the last quest to its goal in the save itself; the short run then redraws the row, and
  // its button can answer the tap.
  Profile::data["quests"]["list"][2]["progress"] = 15;
  run(0.1);
  tap(ui->quests._quest_btn(2).center());
  EXPECT_TRUE(Profile::quests_all_claimed());
  ASSERT_TRUE(hit_at(bonus));
  // Read after the third quest's claim, so the difference below is the bonus's pearls alone.
  const int64_t p0 = json_int(Profile::data, "pearls");
  tap(bonus);
  EXPECT_EQ(ui->_panel, "chest");
  EXPECT_EQ(ui->chest.cards.size(), size_t(Profile::QUEST_BONUS_CARDS));
  EXPECT_EQ(json_int(Profile::data, "pearls"), p0 + SkinRules::EARN_QUEST_BONUS);
  EXPECT_TRUE(json_bool(Profile::data["quests"], "bonus"));
}

TEST_F(RoadsTest, QuestRowsKeepTheirEndInArabic) {
  quests({{"play", 2}, {"chests", 0}, {"powers", 0}});
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    open("quests");
    const Rect row = ui->quests._quest_row(0), b = ui->quests._quest_btn(0);
    // The button does not mirror: it ends 18 before the row's right edge in both languages. Only
    // the text changes its alignment.
    EXPECT_FLOAT_EQ(b.right(), row.right() - 18) << lang;
    const auto line = ci.texts(Profile::quest_text(Profile::data["quests"]["list"][0]));
    ASSERT_EQ(line.size(), 1u) << lang;
    // Aligned right in Arabic, left in English, within the room before the reward.
    if (T::arabic()) EXPECT_NEAR(line[0]->bounds.right(), row.right() - 324, 3);
    else EXPECT_NEAR(line[0]->bounds.x, row.x + 20, 3);
    ui->_close();
    run(0.3);
  }
}

// Outside guided play the ribbon shows from the first match on; in guided play it needs three
// matches, so 2 hides it and 3 shows it.
TEST_F(RoadsTest, RibbonOnTheHomeRoadTile) {
  const SeasonRules::Theme* th = Profile::season_theme();
  ASSERT_NE(th, nullptr);
  const std::string text = std::string(T::t("ssn_th_" + std::string(th->id))) + "  •  " + MenuRoads::_season_left_text();
  struct Case {
    bool guided;
    int played;
    bool shown;
  };
  for (const Case c : {Case{false, 0, true}, Case{true, 3, true}, Case{true, 2, false}, Case{true, 0, false}}) {
    SCOPED_TRACE(std::to_string(c.guided) + " " + std::to_string(c.played));
    MenuUi::coach_test = c.guided;
    ui->played_test = c.played;
    // Clears the ribbon's stored time, so the next frame works from this case's values and not
    // from those of the case before.
    ui->roads.ribbon.at = -1;
    frame();
    EXPECT_EQ(drew(text), c.shown);
  }
}

// Whole days are shown down to exactly one day. One second less, 86399 s, gives 23 hours and 59
// minutes with the spare 59 seconds dropped. Under an hour it is minutes and seconds, so 65 s
// reads 1:05.
TEST(SeasonLeft, WholeDaysThenTheClock) {
  T::set_lang("en");
  // This test has no fixture, so it loads a default save itself and empties it again at the end,
  // leaving nothing for the tests after it.
  Profile::data = Profile::defaults();
  struct Case {
    int64_t now;  // Unix seconds, UTC and no zone offset
    std::string text;
  };
  const int64_t feb = 1769904000;  // 2026-02-01 00:00 UTC
  for (const Case& c : {Case{1767225600, T::count(31, "n_day")}, Case{feb - 86400, T::count(1, "n_day")},
                        Case{feb - 86399, T::f("time_hm", 23, 59)}, Case{feb - 7200, T::f("time_hm", 2, 0)},
                        Case{feb - 65, "1:05"}}) {
    clock::FakeClock fake(c.now);
    EXPECT_EQ(MenuRoads::_season_left_text(), c.text) << c.now;
  }
  Profile::data = Json();
}

}  // namespace
}  // namespace qv
