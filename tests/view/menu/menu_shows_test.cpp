// The reward shows without a screen: when a tap ends each, the press order,
// their booms, the level-up's chain into the perk show or the skins tab,
// the level-up's numbers, the perk show's teaser and the prize's Use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/art/skin_data.hpp"

namespace qv {
namespace {

// Drives the shows through the ui and canvas ci inherited from the menu fixture. Time passes only
// through run and frame, so each age a test names is exact to within a frame.
class MenuShows : public MenuFixture {
 protected:
  // Tests with a table of cases call this again before each case, so that no show, particle or
  // profile change leaks from one case into the next. Whatever a case needs in the profile has to
  // be set after it.
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::skin_opened.clear();
    open_menu();
  }
  void TearDown() override {
    // The opened skin is static state that outlives the fixture; left set, it could send another
    // test's level-up on to the skins tab.
    Profile::skin_opened.clear();
    MenuFixture::TearDown();
  }
  // Changes the profile only and starts no show. The level is written after the unlock, so the
  // fighter ends at exactly the level asked for.
  void set_level(const std::string& id, int level) {
    Profile::unlock(id);
    Profile::data["fighters"][id]["level"] = level;
  }
  bool drawn(std::string_view s) const { return !ci.texts(s).empty(); }
};

// An item of the kind that the player does not own by default.
std::string style_item(std::string_view kind) {
  // Takes the first item in the kind's order that is not given to everyone, and an empty string
  // when all of them are.
  for (const auto& it : StyleRules::order(kind))
    if (!StyleRules::is_given(it.id)) return std::string(it.id);
  return "";
}

// Each show is tapped just before and just after the age at which it starts to listen: the reveal
// ignores a tap at 2.4 s and leaves on one at 2.6 s.
TEST_F(MenuShows, EachShowTakesATapOnlyFromItsTimeAndThenFades) {
  struct Case {
    const char* show;
    double tap_at;
    bool leaves;
    double fade;
  };
  for (const Case c : {Case{"reveal", 2.4, false, 0.25}, Case{"reveal", 2.6, true, 0.25},
                       Case{"perk", 2.5, false, 0.25}, Case{"perk", 2.7, true, 0.25},
                       Case{"levelup", 1.05, false, 0.2}, Case{"levelup", 1.2, true, 0.2},
                       Case{"prize", 0.8, false, 0.25}, Case{"prize", 1.0, true, 0.25}}) {
    SetUp();
    const std::string show = c.show;
    MenuUi::Show* s = nullptr;
    if (show == "reveal") ui->shows._reveal_fighter("sayyaf"), s = &ui->_reveal;
    if (show == "perk") ui->shows._show_perk("sayyaf", 1), s = &ui->_perk_show;
    if (show == "levelup") set_level("sayyaf", 2), ui->shows._level_up("sayyaf", 1), s = &ui->_levelup;
    if (show == "prize") ui->shows._show_prize(style_item("title")), s = &ui->_sprize;
    run(c.tap_at);
    ui->touch({10, 10});
    EXPECT_EQ(s->leaving, c.leaves) << show << " at " << c.tap_at;
    // A refused tap starts no fade, so there is nothing more to time.
    if (!c.leaves) continue;
    // The two runs bracket the end of the fade: for 0.25 s, the show is still on at 0.20 s after
    // the tap and gone by 0.30 s.
    run(c.fade - 0.05);
    EXPECT_TRUE(s->on) << show << ": the backdrop still fades";
    run(0.1);
    EXPECT_FALSE(s->on) << show;
  }
}

TEST_F(MenuShows, TheFirstShowOnScreenTakesThePressActingOrNot) {
  Profile::data["chests"] = Json::array({Json::array({Json{{"kind", "coins"}, {"id", ""}, {"n", 5}}})});
  ui->chest._next_chest();
  ui->shows._show_prize(style_item("title"));
  // Brings the prize past its own tap time, so that a press leaking through the reveal would make
  // it leave and fail the test.
  run(1.0);
  ui->shows._reveal_fighter("sayyaf");  // young: it takes the press without acting
  frame();
  ui->touch({640, 360});
  EXPECT_FALSE(ui->_reveal.leaving);
  EXPECT_FALSE(ui->_sprize.leaving) << "the prize beneath never saw it";
  EXPECT_EQ(ui->chest.shown, 0) << "nor did the chest";
  run(2.6);
  ui->touch({640, 360});
  EXPECT_TRUE(ui->_reveal.leaving);
  EXPECT_FALSE(ui->_sprize.leaving);
  // Longer than the 0.25 s fade: the reveal must be off the screen before the prize can get the
  // next press.
  run(0.3);
  ui->touch({640, 360});
  EXPECT_TRUE(ui->_sprize.leaving) << "then the prize";
  EXPECT_EQ(ui->chest.shown, 0);
  run(0.3);
  ui->touch({640, 360});
  EXPECT_EQ(ui->chest.shown, 1) << "then the chest";
}

// Steps 60 frames of 0.05 s and counts those in which the number of particles grows. The boom
// belongs to the first frame whose age reaches its time: for the level-up's 0.42 s that is the
// ninth, at 0.45 s. The 3 s covered end before the level-up leaves by itself at 3.4 s.
TEST_F(MenuShows, EachBoomFiresOnceAtItsTime) {
  struct Case {
    const char* show;
    float at;
    float flash;
    size_t particles;  // bursts and confetti
  };
  for (const Case c : {Case{"reveal", 1.2f, 1.0f, 60 + 40 + 110}, Case{"perk", 1.2f, 1.0f, 70 + 40 + 120},
                       Case{"levelup", 0.42f, 0.7f, 46}}) {
    SetUp();
    const std::string show = c.show;
    MenuUi::Show* s = nullptr;
    if (show == "reveal") ui->shows._reveal_fighter("sayyaf"), s = &ui->_reveal;
    if (show == "perk") ui->shows._show_perk("sayyaf", 0), s = &ui->_perk_show;
    if (show == "levelup") set_level("sayyaf", 2), ui->shows._level_up("sayyaf", 1), s = &ui->_levelup;
    int booms = 0;
    for (int i = 0; i < 60; ++i) {
      const size_t before = ui->_fx.items.size();
      frame(0.05);
      const size_t after = ui->_fx.items.size();
      if (after > before) {
        ++booms;
        EXPECT_GE(s->age, c.at) << show;
        EXPECT_LT(s->age, c.at + 0.05f) << show;
        EXPECT_FLOAT_EQ(ui->_flash, c.flash) << show;
        EXPECT_EQ(after - before, c.particles) << show;
      }
    }
    EXPECT_EQ(booms, 1) << show;
  }
  // The prize has its boom as it starts, and marks the item seen.
  SetUp();
  const std::string item = style_item("frame");
  ui->shows._show_prize(item);
  // No frame has run yet, so the flash and all 180 particles must come from the call itself.
  EXPECT_FLOAT_EQ(ui->_flash, 0.8f);
  EXPECT_EQ(ui->_fx.items.size(), size_t(60 + 30 + 90));
  const auto unseen = Profile::style_unseen();
  EXPECT_EQ(std::find(unseen.begin(), unseen.end(), item), unseen.end());
}

TEST_F(MenuShows, TheVoiceLinesComeAtTheirAges) {
  ui->shows._reveal_fighter("sayyaf");
  run(2.75);
  EXPECT_FALSE(ui->shows.reveal.spoke);
  run(0.1);
  EXPECT_TRUE(ui->shows.reveal.spoke);
  EXPECT_LT(ui->_voice_t, 0.1f);
  ui->shows._show_perk("sayyaf", 0);
  run(1.7);
  EXPECT_FALSE(ui->shows.perk.spoke);
  run(0.1);
  EXPECT_TRUE(ui->shows.perk.spoke);
}

// Crossing level 3, 15 or 20 opens perk row 0, 4 or 6. A new perk goes before a new skin: level 15
// brings both and leads to the perk show, while level 5 brings only the skin and leads to the
// skins tab. Level 7 brings neither, and nothing follows.
TEST_F(MenuShows, TheLevelUpLeavesByItselfAndChainsOn) {
  const std::string id = "sayyaf";
  const std::string first_skin = SkinData::SKINS().front().skins.front().id;
  // first_skin is read from the table's first fighter, so that fighter has to be the one levelled
  // up here.
  ASSERT_EQ(SkinData::SKINS().front().id, id);
  struct Case {
    int was, now;
    std::string skin;
    int perk;          // the perk show's row; -1 none
    bool skins_tab;
  };
  for (const Case& c : {Case{2, 3, "", 0, false}, Case{4, 5, first_skin, -1, true}, Case{14, 15, first_skin, 4, false},
                        Case{6, 7, "", -1, false}, Case{19, 20, "", 6, false}}) {
    SetUp();
    set_level(id, c.now);
    // Set after SetUp, which clears it, and before _level_up, which takes it and leaves it empty.
    Profile::skin_opened = c.skin;
    ui->shows._level_up(id, c.was);
    EXPECT_TRUE(Profile::skin_opened.empty()) << "taken into the show";
    run(3.35);
    EXPECT_FALSE(ui->_levelup.leaving);
    run(0.1);
    EXPECT_TRUE(ui->_levelup.on);
    EXPECT_TRUE(ui->_levelup.leaving) << "left alone, it leaves at 3.4 s";
    // At about 3.55 s the show is still fading, and the next one must wait until it is gone, at
    // about 3.6 s.
    run(0.1);
    EXPECT_FALSE(ui->_perk_show.on);
    EXPECT_NE(ui->_panel, "fighter");
    run(0.1);
    EXPECT_FALSE(ui->_levelup.on) << c.now;
    EXPECT_EQ(ui->_perk_show.on, c.perk >= 0) << c.now;
    if (c.perk >= 0) {
      EXPECT_EQ(ui->shows.perk.idx, c.perk) << c.now;
    }
    EXPECT_EQ(ui->_panel == "fighter", c.skins_tab) << c.now;
    if (c.skins_tab) {
      EXPECT_EQ(ui->nav.fighter_tab, 1);
      EXPECT_EQ(ui->_fighter_id, id);
      EXPECT_EQ(ui->nav.skin_pick, first_skin);
      const SkinData::Skin* s = SkinData::find(id, first_skin);
      ASSERT_TRUE(s);
      EXPECT_EQ(ui->_toast ? ui->_toast->text : "", T::f("skin_unlocked", s->en));
    }
  }
}

TEST_F(MenuShows, TheLevelUpCountsHealthFromTheOldLevelToTheNew) {
  const std::string id = "sayyaf";
  const UnitDef* u = Defs::UNITS.find(id);
  ASSERT_TRUE(u);
  set_level(id, 3);
  ui->shows._level_up(id, 2);
  // The health as the show should print it: base health times the level's multiplier, rounded to a
  // whole number.
  auto value = [&](int level) { return std::to_string(std::llround(u->hp * Defs::hp_mult(id, level))); };
  // If both levels rounded to the same number, the checks below could not tell the old one from
  // the new.
  ASSERT_NE(value(2), value(3));
  run(0.3);
  EXPECT_TRUE(drawn(value(2)));
  EXPECT_FALSE(drawn(T::t("perk_new"))) << "the perk row slides in from 0.5 s";
  run(1.4);
  EXPECT_TRUE(drawn(value(3)));
  EXPECT_FALSE(drawn(value(2)));
  EXPECT_TRUE(drawn(T::t("perk_new")));
  EXPECT_TRUE(drawn(std::string(T::t("level_up"))));
}

// Rows count from 0, so 6 is the last of seven and has no next to tease. Row 2 teases row 3, which
// opens at level 12.
TEST_F(MenuShows, ThePerkShowTeasesTheNextRowOrSaysAllAreOpen) {
  const std::string id = "sayyaf";
  const auto rows = Defs::perks_of(id);
  ASSERT_EQ(rows.size(), 7u);
  ui->shows._show_perk(id, 6);
  run(2.5);
  EXPECT_TRUE(drawn(std::string(T::t("perk_all_open"))));
  // Started over the first perk show without a tap: its text must replace the earlier one.
  ui->shows._show_perk(id, 2);
  run(2.5);
  EXPECT_TRUE(drawn(T::f("perk_upcoming", 12, std::string(rows[3].tag_en))));
  EXPECT_FALSE(drawn(std::string(T::t("perk_all_open"))));
}

// The cases are a tap on Use too early, one in time, one beside the button, which closes the show
// without wearing the item, and one with the item already worn, which stays worn.
TEST_F(MenuShows, ThePrizesUseWearsAnOwnedItemOnlyFromItsTapTime) {
  const std::string item = style_item("title");
  ASSERT_FALSE(item.empty());
  struct Case {
    double at;
    bool worn_before, on_use;
    bool leaves, worn_after;
  };
  for (const Case c : {Case{0.7, false, true, false, false}, Case{1.0, false, true, true, true},
                       Case{1.0, false, false, true, false}, Case{1.0, true, true, true, true}}) {
    SetUp();
    Profile::style_give(item);
    if (c.worn_before) {
      ASSERT_TRUE(Profile::wear_style("title", item));
    }
    ui->shows._show_prize(item);
    run(c.at);
    const Rect use = ui->_sprize.use;
    EXPECT_EQ(use.w > 0, !c.worn_before) << "no Use for an item already worn";
    // With no Use button to aim at, the tap goes to the corner even when the case asks for the
    // button.
    const Vec2 at = c.on_use && use.w > 0 ? use.center() : Vec2{20, 20};
    ui->touch(at);
    EXPECT_EQ(ui->_sprize.leaving, c.leaves) << c.at;
    EXPECT_EQ(Profile::style_on("title") == item, c.worn_after) << c.at;
  }
}

}  // namespace
}  // namespace qv
