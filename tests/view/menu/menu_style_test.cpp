// The style sheet without a screen: what the None card and the preview say,
// how a locked season item is earned, wearing, New badges and the grid's scroll.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/profile.hpp"
#include "game/style_rules.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuStyle : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    T::set_lang("en");
    open_menu();
    ui->enter();
    ui->nav.viewing = Json();
    ui->_open("player");
  }
  void TearDown() override {
    Profile::today_override.clear();
    MenuFixture::TearDown();
  }
  void sheet(std::string_view tab = "title") {
    ui->nav.style_tab = "title";
    ui->nav.style_look.clear();
    ui->_scroll = 0;
    ui->_sheet_open("style");
    if (tab != "title") ui->style._choose_style_tab(tab);
    run(0.5);
  }
  size_t count(std::string_view s) const { return ci.texts(s).size(); }
};

TEST_F(MenuStyle, NoTitleWornShowsTheNoneCardInUse) {
  ASSERT_EQ(Profile::style_on("title"), "");
  sheet();
  EXPECT_EQ(ui->_sheet, "style");
  EXPECT_EQ(count(T::t("sty_worn")), 1u);
  EXPECT_GE(count(Profile::display_name()), 1u);
  // Back closes the sheet and leaves the card.
  ui->_close();
  EXPECT_EQ(ui->_sheet, "");
  EXPECT_EQ(ui->_panel, "player");
}

TEST_F(MenuStyle, ALockedSeasonItemTellsWhenItsSeasonComes) {
  Profile::today_override = "2027-03-10";
  const std::string month = qv::MenuStyle::_style_month();
  const std::string_view now_theme = StyleRules::theme_of_month(month);
  for (const auto& it : StyleRules::order("title")) {
    if (it.earn != "season" || it.theme == "any" || Profile::style_owned(it.id)) continue;
    const std::string how = ui->style._style_how(it.id);
    const int m = StyleRules::months_until(month, it.theme);
    if (it.theme == now_theme) {
      EXPECT_EQ(m, 0);
      EXPECT_EQ(how, T::f("sty_season_now", T::t("ssn_th_" + std::string(it.theme))));
    } else {
      EXPECT_EQ(how, T::f("sty_season_back", T::count(m, "n_month"))) << it.id;
    }
  }
  sheet();
  ui->nav.style_look = "t_cv_guard";
  run(0.1);
  EXPECT_GE(count(ui->style._style_how("t_cv_guard")), 1u) << "the preview's line";
  EXPECT_EQ(ui->style._style_how("f_palm"), T::t("sty_season_any"));
  EXPECT_EQ(ui->style._style_how("f_week"), T::t("sty_how_league"));
  EXPECT_EQ(ui->style._style_how("t_field"), T::f("sty_how_matches", 100));
}

TEST_F(MenuStyle, WearingAFrameAndRefusals) {
  ASSERT_TRUE(Profile::style_give("f_gold"));
  sheet("frame");
  ui->nav.style_look = "f_gold";
  run(0.1);
  // The owned card's Use button: press every hit until the frame is worn.
  const auto hits = ui->_hits;
  for (const auto& h : hits) {
    if (Profile::style_on("frame") == "f_gold") break;
    if (h.rect.w == 140 && h.rect.h == 38) h.action();
  }
  EXPECT_EQ(Profile::style_on("frame"), "f_gold");
  EXPECT_EQ(ui->nav.style_look, "") << "the preview returns to the worn item";
  // Not owned, or of another kind: refused, nothing changes.
  EXPECT_FALSE(Profile::wear_style("frame", "f_crown"));
  EXPECT_FALSE(Profile::wear_style("title", "f_gold"));
  EXPECT_EQ(Profile::style_on("frame"), "f_gold");
}

TEST_F(MenuStyle, NewItemsAreBadgedOnceAndMarkedSeen) {
  ui->style.marked = "frame";
  ASSERT_TRUE(Profile::style_give("t_rain"));
  const std::vector<std::string> unseen = Profile::style_unseen();
  ASSERT_NE(std::find(unseen.begin(), unseen.end(), "t_rain"), unseen.end());
  sheet();
  EXPECT_EQ(count(T::t("sty_new")), 1u);
  EXPECT_TRUE(Profile::style_unseen().empty());
  // Reopening on the same kind keeps the badge of that showing.
  ui->_close();
  sheet();
  EXPECT_EQ(count(T::t("sty_new")), 1u);
  // Another kind and back: a new showing with nothing new.
  ui->style._choose_style_tab("frame");
  run(0.1);
  ui->style._choose_style_tab("title");
  run(0.1);
  EXPECT_EQ(count(T::t("sty_new")), 0u);
}

// What the sheet writes is gathered once and kept, yet a change of the save,
// the preview or the language shows in the very next frame.
TEST_F(MenuStyle, TheSheetFollowsChangesAtOnce) {
  sheet("frame");
  const auto uses = [&] { return count(T::t("sty_wear")); };
  const size_t before = uses();
  ASSERT_TRUE(Profile::style_give("f_gold"));
  frame();
  EXPECT_EQ(uses(), before + 1) << "a newly owned frame gets its Use button";
  ASSERT_TRUE(Profile::wear_style("frame", "f_gold"));
  frame();
  EXPECT_EQ(uses(), before + 1) << "the worn frame says In use, the None card is offered";
  EXPECT_EQ(count(T::t("sty_worn")), 1u);
  EXPECT_EQ(count(T::t("sty_f_gold")), 2u) << "its card and the preview";
  ui->nav.style_look = "f_crown";
  frame();
  EXPECT_EQ(count(T::t("sty_f_crown")), 2u) << "the previewed item's name";
  EXPECT_EQ(count(ui->style._style_how("f_crown")), 2u) << "and how it is earned, on its card and in the preview";
  T::set_lang("ar");
  frame();
  EXPECT_EQ(count(T::t("sty_worn")), 1u) << "in Arabic";
  EXPECT_EQ(count(T::t("sty_f_crown")), 2u);
  T::set_lang("en");
}

TEST_F(MenuStyle, TheFramesGridScrolls) {
  sheet("frame");
  // No frame worn: "None" on its card and in the preview.
  EXPECT_EQ(count(T::t("sty_none")), 2u);
  ui->_scroll = -152;
  run(0.1);
  EXPECT_EQ(count(T::t("sty_none")), 1u) << "the None card's row scrolled away";
  ui->_scroll = -5000;
  run(0.1);
  EXPECT_GE(ui->_scroll, -152.0f) << "clamped to the last row";
}

}  // namespace
}  // namespace qv
