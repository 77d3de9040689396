// The fighters list and the fighter page without a screen: the numbers the
// page writes (trait chip, stats, power chips, perk road place and badges,
// level gains), the list's cards and upgrade button, the page's tabs,
// arrows, training button, perk steps, upgrade strip and locked strip.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "sim/defs.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/art/relic_disc.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// The layout at 1280×720: the panel's content rectangle and, on the page,
// the content below the tabs.
constexpr Rect kContent{104, 102, 1072, 580};
// Checks the fighters screens in two ways. The FighterNumbers tests call the static helpers that
// make chips, stats and gains, and compare them with literals or with values worked out from Defs.
// The FightersTest cases open the real menu, press computed points and read the profile, the open
// panel and the recorded texts. Those points come from a copy of the layout's sizes, so a moved
// control needs its numbers changed here too. State is set first, then `settle` draws it, and only
// then is it tapped.
constexpr float kCardW = (1072 - 60) / 6.0f, kCardH = (580 - 12) / 2.0f;

// Six columns with five gaps of 12 make a card about 168.7 wide, and two rows make it 284 high.
// Arabic fills from the right: card 2 is centred at x 549.7 in English and at 730.3 in Arabic, at
// y 244 in both.
Vec2 card_centre(int i, bool ar) {
  const int col = i % 6, row = i / 6;
  const float x = ar ? kContent.right() - kCardW - col * (kCardW + 12) : kContent.x + col * (kCardW + 12);
  return {x + kCardW / 2, kContent.y + row * (kCardH + 12) + kCardH / 2};
}
Vec2 card_button(int i, bool ar) {
  const Vec2 c = card_centre(i, ar);
  // The offsets add up to 112 below the card's centre, which is 30 above its lower edge; for the
  // first row that is y 356.
  return {c.x, c.y + kCardH / 2 - 84 + 34 + 20};
}

class FightersTest : public MenuFixture {
 protected:
  // Some tests call this again inside a loop to start each case from a new player, so it must stay
  // repeatable.
  void SetUp() override {
    start(QV_ASSET_DIR);
    Profile::last = Json::object();
    TrailNet::state = Json::object();
    open_menu(&yard);
    yard.training.connect([this](std::string id) { trained.push_back(id); });
  }
  void TearDown() override {
    // A static flag that the captive strip test turns on; left on, it would change which features
    // are open in later tests.
    MenuUi::coach_test = false;
    TrailNet::state = Json::object();
    MenuFixture::TearDown();
  }
  void settle() {
    for (int k = 0; k < 30; ++k) frame();
  }
  // Draws one frame after the touch, so the next lookup sees its effect. Tests that must not draw
  // afterwards call ui->touch themselves.
  void tap(Vec2 p) {
    ui->touch(p);
    frame();
  }
  Json& fighter(std::string_view id) { return Profile::data["fighters"][std::string(id)]; }
  bool drew(std::string_view text) const { return !ci.texts(text).empty(); }
  Color colour_of(std::string_view text) const {
    const auto t = ci.texts(text);
    // A text that was not drawn gives the clear colour, so a comparison with a real colour fails
    // instead of reading an empty list.
    return t.empty() ? Color::clear() : t.front()->color;
  }
  // The page's stage and info column for the current language.
  Rect stage() const {
    // The tabs take 46 at the top, the strip 96 at the bottom, and a gap of 12 lies above the
    // strip. The stage therefore runs from y 148 to 574 and the strip starts at 586.
    const float y = kContent.y + 46, h = kContent.h - 46 - 96 - 12;
    return T::arabic() ? Rect{kContent.right() - 400, y, 400, h} : Rect{kContent.x, y, 400, h};
  }
  // Sides are those of the screen and don't swap with the language; only the stage they hang on
  // moves. In English the arrows lie at x 147 and 461, both at y 532.
  Vec2 arrow(int side) const {  // 0 left, 1 right
    const Rect s = stage();
    const Rect speak{s.center().x - 125, s.bottom() - 68, 250, 52};
    return side == 0 ? Vec2{speak.x - 32, speak.center().y} : Vec2{speak.right() + 32, speak.center().y};
  }
  Rect strip() const { return {kContent.x, kContent.bottom() - 96, kContent.w, 96}; }
  std::vector<std::string> trained;
};

TEST(FighterNumbers, TraitChipFollowsOpenPerks) {
  T::set_lang("en");
  struct Case {
    const char* id;
    int lv;
    const char* chip;
  };
  // Levels 19 and 20 stand on either side of the perk that raises the reduction from 20% to 25%. A
  // fighter without a trait gives an empty chip.
  for (const Case& c : {Case{"faris", 1, "20% less damage taken"}, Case{"faris", 19, "20% less damage taken"},
                        Case{"faris", 20, "25% less damage taken"}, Case{"sayyaf", 1, ""}}) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.lv));
    EXPECT_EQ(MenuFighterPage::_trait_chip(c.id, c.lv), c.chip);
  }
  // Every chip is filled in: no format left over for any fighter at any level.
  const std::regex spec("%[-+.0-9]*[dfs]");
  for (const auto& id : Profile::unit_ids())
    for (int lv : {1, 20}) {
      const std::string chip = MenuFighterPage::_trait_chip(id, lv);
      EXPECT_FALSE(std::regex_search(chip, spec)) << id << " " << chip;
    }
}

TEST(FighterNumbers, StatsStrip) {
  struct Case {
    const char* lang;
    const char* id;
    int lv;
    std::array<std::string, 4> stats;
  };
  const auto sayyaf = Defs::UNITS.find("sayyaf");
  ASSERT_NE(sayyaf, nullptr);
  // Level 20 values are worked out from Defs, so a change of balance there doesn't break the case.
  const std::string hp20 = std::to_string(std::lround(sayyaf->hp * Defs::hp_mult("sayyaf", 20)));
  const std::string dmg20 = std::to_string(std::lround(sayyaf->dmg * Defs::dmg_mult("sayyaf", 20)));
  for (const Case& c : {Case{"en", "sayyaf", 1, {std::to_string(std::lround(sayyaf->hp)),
                                                 std::to_string(std::lround(sayyaf->dmg)), "1.3/s", "Melee"}},
                        Case{"en", "sayyaf", 20, {hp20, dmg20, "", "Melee"}},
                        Case{"en", "rami", 1, {"", "", "", "5.6"}}, Case{"ar", "sayyaf", 1, {"", "", "1.3/ث", "قتال قريب"}}}) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.id + " " + std::to_string(c.lv));
    T::set_lang(c.lang);
    const auto got = MenuFighterPage::_hero_stats(c.id, c.lv);
    for (size_t k = 0; k < 4; ++k)
      if (!c.stats[k].empty()) {
        EXPECT_EQ(got[k], c.stats[k]) << k;
      }
  }
  // The language is shared by all tests, and the last case leaves it at Arabic.
  T::set_lang("en");
}

TEST(FighterNumbers, PowerChipsInOrder) {
  T::set_lang("en");
  for (const auto& id : Profile::unit_ids()) {
    const auto chips = MenuFighterPage::_power_chips(id, 1);
    ASSERT_FALSE(chips.empty()) << id;
    // The cooldown always leads the chips, rounded to whole seconds.
    EXPECT_EQ(chips.front().first, T::f("pw_cd", std::lround(Defs::power_of(id, 1).cd))) << id;
    const std::regex spec("%[-+.0-9]*[dfs]");
    for (const auto& [text, col] : chips) {
      EXPECT_FALSE(std::regex_search(text, spec)) << id << " " << text;
      // A whole duration drops its ".0".
      if (text.starts_with("Lasts")) {
        EXPECT_EQ(text.find(".0s"), std::string::npos) << id << " " << text;
      }
    }
  }
  auto has = [](std::string_view id, std::string_view t) {
    const auto chips = MenuFighterPage::_power_chips(id, 1);
    return std::any_of(chips.begin(), chips.end(), [&](const auto& c) { return c.first == t; });
  };
  EXPECT_TRUE(has("tajir", "Half price"));  // the trader's discount
  EXPECT_TRUE(has("rammah", "Lasts 4s"));   // the spear wall's 4.0 s
  EXPECT_TRUE(MenuFighterPage::_power_chips("nobody", 1).empty());
}

TEST(FighterNumbers, PerkRoadPlaceAndBadges) {
  struct Here {
    int lv;
    float at;
  };
  // The place is counted in steps, with 0 at level 3 and 1 at level 6, so level 4 is a third of
  // the way. The last gap is shorter: level 19 is halfway between steps 5 and 6. Below level 3
  // each level moves the marker by 0.21, and level 0 is held at the place of level 1.
  for (const Here& h : {Here{1, -0.42f}, Here{2, -0.21f}, Here{3, 0}, Here{4, 1.0f / 3}, Here{5, 2.0f / 3}, Here{6, 1},
                        Here{19, 5.5f}, Here{20, 6}, Here{0, -0.42f}}) {
    EXPECT_NEAR(MenuPerks::_perk_here(h.lv), h.at, 1e-5) << h.lv;
  }
  // Seconds in Arabic: the seconds letter after the number, which is
  // isolated left to right so its sign stays on its left.
  EXPECT_EQ(MenuPerks::_perk_num("-1s", true), "\u2066-1\u2069 ث");
  EXPECT_EQ(MenuPerks::_perk_num("-1s", false), "-1s");
  EXPECT_EQ(MenuPerks::_perk_num("+15%", true), "+15%");
  EXPECT_EQ(MenuPerks::_perk_num("-0.5s", true), "\u2066-0.5\u2069 ث");
}

TEST(FighterNumbers, LevelGainsMatchTheMultipliers) {
  for (const auto& id : Profile::unit_ids()) {
    const UnitDef* d = Defs::UNITS.find(id);
    // 19 is the highest level that can be asked for, as the gain looks at lv + 1 and levels end at
    // 20.
    for (int lv : {1, 10, 19}) {
      const auto g = MenuPerks::_level_gains(id, lv);
      // The difference is rounded once, not taken between two rounded values. Going from 10.4 to
      // 12.6 would give 2 this way, but 3 as 13 minus 10.
      EXPECT_EQ(g[0], std::lround(d->hp * (Defs::hp_mult(id, lv + 1) - Defs::hp_mult(id, lv)))) << id << lv;
      EXPECT_EQ(g[1], std::lround(d->dmg * (Defs::dmg_mult(id, lv + 1) - Defs::dmg_mult(id, lv)))) << id << lv;
      EXPECT_GT(g[0], 0) << id << lv;
    }
  }
}

TEST(FighterNumbers, RelicLookTable) {
  EXPECT_EQ(relic_look("might").colour, Color::rgb(0xFF6A3A));
  EXPECT_EQ(relic_look("armor").icon, "power_guard");
  const RelicLook odd = relic_look("nothing");
  EXPECT_EQ(odd.colour, Ui::GOLD);
  EXPECT_TRUE(odd.icon.empty());
  RecordingCanvas c;
  // An unknown relic still gets its two discs, in the fallback gold and without an icon. The outer
  // one reaches 3 beyond the radius of 17, hence a width of 40.
  relic_disc(c, "nothing", {50, 50}, 17, 0.5f);
  const auto discs = c.of(DrawItem::Kind::Circle);
  ASSERT_EQ(discs.size(), 2u);
  EXPECT_NEAR(discs[0]->bounds.w, 2 * 20, 0.5f);
  EXPECT_NEAR(discs[1]->color.a, 0.5f, 1e-5);
}

TEST_F(FightersTest, NewPlayersListShowsTrailPillsAndGreyButtons) {
  ui->_open("fighters");
  settle();
  int pills = 0;
  for (const auto& id : Profile::unit_ids())
    if (!json_bool(fighter(id), "unlocked")) {
      ++pills;
      EXPECT_TRUE(drew(T::f("card_trail", 0, Profile::trail_need(id)))) << id;
    }
  EXPECT_EQ(pills, 8);
  EXPECT_FALSE(ci.texts("0/5").empty());
  EXPECT_FALSE(ci.texts("50").empty());
  // A grey button falls through to its card: the page opens.
  tap(card_button(0, false));
  EXPECT_EQ(ui->_panel, "fighter");
  EXPECT_EQ(ui->_fighter_id, "sayyaf");
  EXPECT_EQ(json_int(fighter("sayyaf"), "level"), 1);
}

TEST_F(FightersTest, UpgradeFromTheListNeedsBothCopiesAndCoins) {
  struct Case {
    const char* lang;
    int coins;
    bool upgrades;
  };
  for (const Case& c : {Case{"en", 49, false}, Case{"en", 50, true}, Case{"ar", 50, true}}) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.coins));
    // A new player for each case; otherwise the level and bump left by a successful upgrade would
    // carry into the next one.
    SetUp();
    T::set_lang(c.lang);
    fighter("rami")["copies"] = 5;
    Profile::data["coins"] = c.coins;
    ui->_open("fighters");
    settle();
    tap(card_button(2, T::arabic()));  // rami, third in table order
    EXPECT_EQ(json_int(fighter("rami"), "level"), c.upgrades ? 2 : 1);
    // With one coin too few the press goes to the card beneath and opens the page. A successful
    // upgrade stays on the list and bumps the card.
    EXPECT_EQ(ui->_panel, c.upgrades ? "fighters" : "fighter");
    EXPECT_EQ(ui->_bumps.count("f_rami"), c.upgrades ? 1u : 0u);
    if (c.upgrades) {
      EXPECT_EQ(json_int(Profile::data, "coins"), c.coins - 50);
    }
  }
}

TEST_F(FightersTest, ARefusedUpgradeDoesNothing) {
  fighter("rami")["copies"] = 5;
  Profile::data["coins"] = 50;
  ui->_open("fighters");
  settle();
  Profile::data["coins"] = 10;  // spent elsewhere between the draw and the tap
  // The button was drawn while 50 coins were there, so it is still live for this touch. The
  // upgrade itself has to notice the shortage, and the press must not fall through to the card as
  // it does on a grey button.
  ui->touch(card_button(2, false));
  EXPECT_EQ(json_int(fighter("rami"), "level"), 1);
  EXPECT_EQ(ui->_bumps.count("f_rami"), 0u);
  EXPECT_EQ(ui->_panel, "fighters");
}

TEST_F(FightersTest, MaxLevelCardHasNoButton) {
  fighter("sayyaf")["level"] = 20;
  // More copies and coins than an upgrade could need, so the level is the one thing that can hold
  // it back.
  fighter("sayyaf")["copies"] = 5000;
  Profile::data["coins"] = 100000;
  ui->_open("fighters");
  settle();
  EXPECT_TRUE(drew("Max level"));
  tap(card_button(0, false));
  EXPECT_EQ(ui->_panel, "fighter");
  EXPECT_EQ(json_int(fighter("sayyaf"), "level"), 20);
}

TEST_F(FightersTest, ArrowsWrapInBothLanguages) {
  struct Case {
    const char* lang;
    const char* from;
    int side;
    const char* to;
  };
  // The right arrow goes to the next fighter in both languages and the left one back. Naffat is
  // last and sayyaf first, so these cases cross the ends of the list.
  for (const Case& c : {Case{"en", "naffat", 1, "sayyaf"}, Case{"en", "sayyaf", 0, "naffat"},
                        Case{"ar", "naffat", 1, "sayyaf"}, Case{"ar", "sayyaf", 0, "naffat"},
                        Case{"ar", "sayyaf", 1, "faris"}}) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.from + " " + std::to_string(c.side));
    T::set_lang(c.lang);
    ui->fighters._show_fighter(c.from);
    ui->nav.fighter_tab = 0;
    // A bubble is opened on purpose, to see that changing fighters closes it.
    ui->fighter_page.info = "power";
    settle();
    tap(arrow(c.side));
    EXPECT_EQ(ui->_fighter_id, c.to);
    EXPECT_EQ(ui->fighter_page.info, "");
    EXPECT_EQ(ui->nav.fighter_tab, 0);
    EXPECT_EQ(ui->_bumps.count(std::string("f_") + c.to), 1u);
  }
}

TEST_F(FightersTest, TabsAreReversedInArabic) {
  // The tab centres lie 111 either side of the middle, at x 529 and 751, and at y 118.
  const float tab_y = kContent.y - 6 + 22, left = kContent.center().x - 6 - 105, right = kContent.center().x + 6 + 105;
  struct Case {
    const char* lang;
    float x;
    int tab;
  };
  for (const Case& c : {Case{"en", right, 1}, Case{"en", left, 0}, Case{"ar", left, 1}, Case{"ar", right, 0}}) {
    SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.x));
    T::set_lang(c.lang);
    ui->fighters._show_fighter("sayyaf");
    // Starts on the other tab, so a press that misses can't pass.
    ui->nav.fighter_tab = 1 - c.tab;
    settle();
    tap({c.x, tab_y});
    EXPECT_EQ(ui->nav.fighter_tab, c.tab);
  }
}

TEST_F(FightersTest, TrainingButtonOnlyForUnlockedFighters) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    trained.clear();
    const Rect s = stage();
    // The button sits at the stage's leading edge: x 165 in English, mirrored to the right side in
    // Arabic, at y 459.
    const Vec2 at{T::arabic() ? s.right() - 61 : s.x + 61, s.bottom() - 142 + 27};
    ui->fighters._show_fighter("faris");  // locked for a new player
    settle();
    tap(at);
    EXPECT_TRUE(trained.empty());
    ui->fighters._show_fighter("sayyaf");
    settle();
    tap(at);
    EXPECT_EQ(trained, std::vector<std::string>{"sayyaf"});
  }
}

TEST_F(FightersTest, SignatureRowsLightAtTenAndTwenty) {
  const Color lit = MenuUi::GOLD, dim = Color::rgb(0xB8A890);
  struct Case {
    int lv;
    Color ten, twenty;
  };
  for (const Case& c : {Case{9, dim, dim}, Case{10, lit, dim}, Case{20, lit, lit}}) {
    SCOPED_TRACE(c.lv);
    fighter("sayyaf")["level"] = c.lv;
    ui->fighters._show_fighter("sayyaf");
    settle();
    EXPECT_EQ(colour_of("Level 10"), c.ten);
    // The first text drawn is used, since the same words may appear more than once on the page.
    const auto twenties = ci.texts("Level 20");
    ASSERT_FALSE(twenties.empty());
    EXPECT_EQ(twenties.front()->color, c.twenty);
  }
}

TEST_F(FightersTest, PerkStepsOpenAndCloseTheirBubble) {
  fighter("sayyaf")["level"] = 4;
  ui->fighters._show_fighter("sayyaf");
  settle();
  EXPECT_FALSE(Profile::tip_seen("perk_tap"));
  // The road's steps, in English left to right across the perk card.
  const float info_x = kContent.x + 418, info_w = kContent.w - 418;
  const float rows_bottom = kContent.y + 46 + 16 + 116 + 12 + 66;
  const float tw = (info_w - 24) / 7;
  // Steps count from zero, so perk2 is the third, at level 9. The card's inner width of 630 gives
  // 90 a step, which puts its centre at x 759 and y 380.
  const Vec2 step2{info_x + 12 + tw * 2.5f, rows_bottom + 12 + 10};
  // Level 4: the second step is the next one (amber), the first open (green).
  EXPECT_EQ(colour_of("Level 3"), Color::rgb(0x2E8B4E));
  EXPECT_EQ(colour_of("Level 6"), Color::rgb(0xB26A00));
  tap(step2);
  EXPECT_EQ(ui->fighter_page.info, "perk2");
  EXPECT_TRUE(Profile::tip_seen("perk_tap"));
  const auto rows = Defs::perks_of("sayyaf");
  EXPECT_TRUE(drew("Level 9 · " + std::string(rows[2].tag_en)));
  // A second tap on the same step closes the bubble; it works as a toggle.
  tap(step2);
  EXPECT_EQ(ui->fighter_page.info, "");
}

TEST_F(FightersTest, StripTellsWhatIsMissing) {
  fighter("sayyaf")["level"] = 2;
  fighter("sayyaf")["copies"] = 10;
  // Going from level 2 to 3 takes 8 copies and 80 coins. With 10 copies and 40 coins the copies
  // suffice, so the strip names just the 40 missing coins.
  Profile::data["coins"] = 40;
  ui->fighters._show_fighter("sayyaf");
  settle();
  EXPECT_TRUE(drew("40 more coins needed"));
  EXPECT_TRUE(drew("Cards  10/8"));
  const Rect s = strip();
  tap({s.right() - 15 - 107, s.center().y});  // the grey button
  EXPECT_EQ(json_int(fighter("sayyaf"), "level"), 2);
  EXPECT_EQ(json_int(Profile::data, "coins"), 40);
  // Enough of both: the green button upgrades and the page stays.
  Profile::data["coins"] = 80;
  settle();
  EXPECT_FALSE(drew("40 more coins needed"));
  tap({s.right() - 15 - 107, s.center().y});
  EXPECT_EQ(json_int(fighter("sayyaf"), "level"), 3);
  EXPECT_EQ(ui->_panel, "fighter");
}

TEST_F(FightersTest, LockedCaptiveStrip) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    SetUp();
    T::set_lang(lang);
    MenuUi::coach_test = true;  // features open by matches played, as in ordinary play
    ui->played_test = 0;
    Profile::trail()["pieces"]["saqqar"] = 3;
    TrailNet::state = Json::object();
    ui->fighters._show_fighter("saqqar");
    settle();
    EXPECT_TRUE(drew(T::f("unlock_trail", T::t("map_trail2"))));
    EXPECT_TRUE(drew(T::f("unlock_pieces", 3, 6)));
    // The unlock button at the trailing end, the trail button beside it toward the middle.
    const Rect s = strip();
    const bool ar = T::arabic();
    const Vec2 unlock_btn{ar ? s.x + 140 : s.right() - 140, s.center().y};
    const Vec2 trail_btn{ar ? s.x + 372 : s.right() - 372, s.center().y};
    // The trail is still shut for a new player: the button does nothing.
    tap(trail_btn);
    EXPECT_EQ(ui->_panel, "fighter");
    ui->touch(unlock_btn);  // the sheet's drawer comes with the skins tab
    EXPECT_EQ(ui->_sheet, "unlock");
    ui->_sheet.clear();
    // Forty matches played open the trail, so the button that did nothing before now works.
    ui->played_test = 40;
    settle();
    tap(trail_btn);
    EXPECT_EQ(ui->_panel, "trail");
    EXPECT_EQ(ui->nav.trail_ch, 1);  // the captive's chapter is still shut
    // The page opens on the captive's chapter, no further than the trail is open.
    struct Case {
      const char* id;
      int cleared, chapter;
    };
    // The chapter is the smaller of the captive's own and the one after those cleared. Haddad with
    // one cleared is held at 2 and reaches 3 with two cleared, while rammah stays at 1 however far
    // the trail is open.
    for (const Case& c : {Case{"saqqar", 1, 2}, Case{"haddad", 1, 2}, Case{"haddad", 2, 3}, Case{"rammah", 2, 1}}) {
      SCOPED_TRACE(std::string(c.id) + " cleared " + std::to_string(c.cleared));
      Profile::trail()["cleared"] = c.cleared;
      TrailNet::state = Json::object();
      // Set to 0, which no case expects, so the press itself must choose the chapter.
      ui->nav.trail_ch = 0;
      ui->fighters._show_fighter(c.id);
      settle();
      tap(trail_btn);
      EXPECT_EQ(ui->_panel, "trail");
      EXPECT_EQ(ui->nav.trail_ch, c.chapter);
    }
  }
}

}  // namespace
}  // namespace qv
