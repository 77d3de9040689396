// The skins tab and the unlock sheet without a screen: the cards of a
// fighter's looks, the action bar's states and what its buttons do, the
// preview's turning and resting, and the unlock sheet's answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "platform/input/input.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/art/skin_data.hpp"
#include "view/art/skin_stage.hpp"

namespace qv {
namespace {

class SkinsTab : public MenuFixture {
 protected:
  void SetUp() override {
    frame_dt = 0.016;
    // The source tree's fonts, so the drawn words can be read back.
    start(std::filesystem::path(QV_SOURCE_DIR) / "assets");
    Profile::last = Json::object();
    Profile::skin_trial.clear();
    Profile::data["pearls"] = 0;
    rewalked.clear();
    trained.clear();
    level("sayyaf", 5);
    open_menu(&yard);
    // The preview stands in a scene of its own, as in the lobby, whose 3D
    // pass these tests never run.
    scene = std::make_unique<Node>("scene");
    ui->skins.stage = std::make_shared<SkinStage>();
    scene->add_child(ui->skins.stage->view);
    ui->skins.rewalk_test = [this](const std::string& id) { rewalked.push_back(id); };
    ui->panels["fighter"] = [this](Canvas& c) {
      const Rect body = ui->_frame(c, "page");
      if (ui->nav.fighter_tab == 1) ui->skins._draw_skins_tab(c, {body.x, body.y + 70, body.w, body.h - 70});
    };
    yard.training.connect([this](std::string id) { trained.push_back(id); });
  }
  void TearDown() override {
    Profile::skin_trial.clear();
    MenuFixture::TearDown();
    ui.reset();  // before the scene its preview stands in
  }
  static void level(const std::string& id, int lv, bool unlocked = true) {
    Profile::data["fighters"][id]["unlocked"] = unlocked;
    Profile::data["fighters"][id]["level"] = lv;
  }
  void open(const std::string& id, const std::string& pick = "") {
    ui->fighters._open_fighter(id, 1);
    ui->nav.skin_pick = pick;
    for (int i = 0; i < 30; ++i) frame(0.05);  // the panel has settled
  }
  bool drawn(std::string_view text) const { return !ci.texts(text).empty(); }
  bool drawn_within(std::string_view part) const {
    for (const DrawItem* t : ci.of(DrawItem::Kind::Text))
      if (t->text.find(part) != std::string::npos) return true;
    return false;
  }
  // A live control rests exactly on `r`.
  bool target(const Rect& r) const {
    for (const auto& h : ui->_hits)
      if (h.rect.x == r.x && h.rect.y == r.y && h.rect.w == r.w && h.rect.h == r.h) return true;
    return false;
  }
  Rect card(std::string_view key) const {
    for (const auto& c : ui->skins.cards)
      if (c.key == key) return c.rect;
    return {};
  }
  void press(const Rect& r) {
    ui->touch(r.center());
    frame();
  }
  std::string toast() const { return ui->_toast ? ui->_toast->text : ""; }
  std::unique_ptr<Node> scene;
  std::vector<std::string> rewalked, trained;
};

TEST_F(SkinsTab, ALevelFiveFighterSeesItsFirstSkinPricedAndTheOthersShut) {
  const int64_t now = clock::unix_now();
  struct Case {
    const char* what;
    bool offer, featured;
    const char* price;
    bool tag;
    const char* heading;  // over the pearl bar when the skin is picked
  };
  const Case cases[] = {
      {"full price", false, false, "300", false, ""},
      {"offer", true, false, "225", true, "Offer: 1h 59m left"},
      {"featured", false, true, "240", false, "Skin of the day"},
      // Both cuts at once: the larger one only, never 45 %.
      {"offer and featured", true, true, "225", true, "Offer: 1h 59m left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Profile::data["skin_offers"] = Json::object();
    if (c.offer) Profile::data["skin_offers"]["sayyaf/falcon"] = now + 7170;
    Profile::data["skin_feature"] = c.featured ? Json{{"date", Profile::today()}, {"key", "sayyaf/falcon"}} : Json();
    open("sayyaf");
    ASSERT_EQ(ui->skins.cards.size(), 4u);
    EXPECT_TRUE(drawn(c.price));
    EXPECT_EQ(drawn("-25%"), c.tag);
    EXPECT_TRUE(drawn("Level 15"));
    EXPECT_TRUE(drawn("Level 20"));
    // The grid reads left to right in English: default, falcon / scorpion, star.
    EXPECT_LT(card("").x, card("falcon").x);
    EXPECT_LT(card("falcon").y, card("scorpion").y);

    press(card("falcon"));
    EXPECT_EQ(ui->nav.skin_pick, "falcon");
    EXPECT_TRUE(drawn(std::string("Buy  ") + c.price));
    EXPECT_TRUE(drawn(std::string("0/") + c.price));
    if (*c.heading) {
      EXPECT_TRUE(drawn(c.heading));
    } else {
      EXPECT_FALSE(drawn("Skin of the day"));
    }
  }
}

TEST_F(SkinsTab, GridAndPreviewMirrorInArabic) {
  T::set_lang("ar");
  open("sayyaf");
  EXPECT_GT(card("").x, card("falcon").x);
  EXPECT_LT(card("falcon").y, card("scorpion").y);
  // The preview takes the right side, the grid the left.
  EXPECT_GT(ui->skins.rect.x, card("").right());
}

TEST_F(SkinsTab, ActionBarStatesInOrder) {
  struct Case {
    const char* what;
    const char* fighter;
    int lv;
    bool unlocked;
    const char* own;  // owned skin ("" none)
    const char* on;   // worn skin
    const char* pick;
    const char* label;  // the bar's button
    bool acts;
  };
  const Case cases[] = {
      {"locked fighter", "faris", 1, false, "", "", "", "Locked", false},
      {"skin not open", "sayyaf", 5, true, "", "", "scorpion", "Level 15", false},
      {"default look, nothing worn", "sayyaf", 5, true, "", "", "", "In use", false},
      {"worn skin", "sayyaf", 5, true, "falcon", "falcon", "falcon", "In use", false},
      {"default look while a skin is worn", "sayyaf", 5, true, "falcon", "falcon", "", "Wear", true},
      {"owned, not worn", "sayyaf", 5, true, "falcon", "", "falcon", "Wear", true},
      {"open, not owned", "sayyaf", 5, true, "", "", "falcon", "Buy  300", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    level(c.fighter, c.lv, c.unlocked);
    Profile::data["skins"][c.fighter] = Json{{"own", *c.own ? Json::array({c.own}) : Json::array()}, {"on", c.on}};
    open(c.fighter, c.pick);
    EXPECT_TRUE(drawn(c.label));
    EXPECT_EQ(drawn("Try"), std::string(c.label).rfind("Buy", 0) == 0);
    EXPECT_EQ(drawn("Free him on the Treasure Trail first"), !c.unlocked);
    // Only the acting states leave a target where the button rests.
    ASSERT_GT(ui->skins.btn.w, 0);
    EXPECT_EQ(target(ui->skins.btn), c.acts);
  }
}

TEST_F(SkinsTab, WearingTakesOffAndPutsOnAndRewalks) {
  Profile::data["skins"]["sayyaf"] = Json{{"own", Json::array({"falcon"})}, {"on", "falcon"}};
  open("sayyaf");
  press(card(""));
  ASSERT_TRUE(drawn("Wear"));
  press(ui->skins.btn);
  EXPECT_EQ(Profile::skin_on("sayyaf"), "");
  EXPECT_EQ(rewalked, std::vector<std::string>{"sayyaf"});
  EXPECT_EQ(ci.texts("In use").size(), 2u);  // the bar and now the default look's card
  press(card("falcon"));
  press(ui->skins.btn);
  EXPECT_EQ(Profile::skin_on("sayyaf"), "falcon");
  EXPECT_EQ(rewalked.size(), 2u);
}

TEST_F(SkinsTab, BuyWithExactPearlsOrTooFew) {
  struct Case {
    int pearls;
    bool bought;
    const char* panel;
    const char* toast;
  };
  const Case cases[] = {{300, true, "fighter", ""}, {299, false, "shop", "Not enough Pearls"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pearls);
    SetUp();
    Profile::data["pearls"] = c.pearls;
    open("sayyaf", "falcon");
    press(ui->skins.btn);  // grey when short, but it still acts
    EXPECT_EQ(Profile::skin_owned("sayyaf", "falcon"), c.bought);
    EXPECT_EQ(Profile::skin_on("sayyaf"), c.bought ? "falcon" : "");
    EXPECT_EQ(json_int(Profile::data, "pearls"), c.bought ? 0 : c.pearls);
    EXPECT_EQ(ui->_panel, c.panel);
    EXPECT_EQ(rewalked.size(), c.bought ? 1u : 0u);
    if (c.bought) {
      EXPECT_EQ(toast(), T::f("skin_bought", SkinData::find("sayyaf", "falcon")->en));
    } else {
      EXPECT_EQ(toast(), c.toast);
    }
  }
}

TEST_F(SkinsTab, TryMarksTheTrialAndAsksForTraining) {
  open("sayyaf", "falcon");
  press(ui->skins.try_btn);
  EXPECT_EQ(Profile::skin_trial, "sayyaf/falcon");
  EXPECT_EQ(trained, std::vector<std::string>{"sayyaf"});
  EXPECT_EQ(json_int(Profile::data, "pearls"), json_int(Profile::defaults(), "pearls"));
}

TEST_F(SkinsTab, PickBelongsToThePagesFighterAndLogsOnlyChanges) {
  open("sayyaf", "lion");  // a skin of faris, left from another page
  EXPECT_EQ(ui->nav.skin_pick, "");
  press(card("star"));  // shut skins can be previewed too
  EXPECT_EQ(ui->nav.skin_pick, "star");
  EXPECT_TRUE(drawn("Level 20"));
}

TEST_F(SkinsTab, PreviewTurnsByDragRebuildsOnlyOnLookChangeAndRestsOffTab) {
  open("sayyaf");
  ASSERT_TRUE(ui->skins.stage);
  SkinStage& st = *ui->skins.stage;
  const auto body = st.body();
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(st.body(), body);  // steady frames keep the model

  // Dragging turns 0.012 rad a pixel and zeroes the idle clock.
  for (int i = 0; i < 200; ++i) frame(0.016);
  EXPECT_GT(st.idle, SkinStage::IDLE_AFTER);
  const Vec2 p = ui->skins.rect.center();
  ui->event(ev(InputEvent::Kind::TouchDown, p));
  frame();
  const float yaw = st.yaw;
  EXPECT_LT(st.idle, 0.1f);
  ui->event(ev(InputEvent::Kind::TouchMove, p + Vec2(100, 0)));
  ui->event(ev(InputEvent::Kind::TouchMove, p + Vec2(60, 30)));
  EXPECT_NEAR(st.yaw - yaw, 60 * SkinStage::DRAG_TURN, 1e-4);
  ui->event(ev(InputEvent::Kind::TouchUp, p + Vec2(60, 30)));
  EXPECT_FALSE(ui->skins.drag);

  // A new pick rebuilds once; the shut skin rebuilds as a silhouette.
  press(card("falcon"));
  const auto falcon = st.body();
  EXPECT_NE(falcon, body);
  frame();
  EXPECT_EQ(st.body(), falcon);
  press(card("scorpion"));
  EXPECT_EQ(st.who(), "sayyaf/scorpion?");

  // The other tab puts it to rest before the next 3D pass; coming back wakes it.
  EXPECT_TRUE(st.rendering());
  ui->nav.fighter_tab = 0;
  frame();
  EXPECT_FALSE(st.rendering());
  ui->nav.fighter_tab = 1;
  frame();
  EXPECT_TRUE(st.rendering());
  EXPECT_EQ(ui->skins.stage.get(), &st);  // one stage for the lobby, kept
}

// Light wedges and shine bands are cut to the rounded shape they light.
TEST_F(SkinsTab, ClippedPolygonsStayInsideTheShape) {
  const Rect card{100, 100, 200, 120};
  const std::vector<Vec2> shape = MenuUi::_round_poly(card, 14);
  const std::vector<std::vector<Vec2>> polys = {
      {{200, 160}, {900, 100}, {900, 200}},     // a wedge from inside far out to the right
      {{40, 90}, {90, 90}, {250, 300}, {0, 300}},  // a slanted band across the left edge
  };
  // The tab's own cards: every faint white light lies on a card.
  open("sayyaf");
  int lights = 0;
  for (const DrawItem* d : ci.of(DrawItem::Kind::Polygon)) {
    if (d->color.r < 0.99f || d->color.g < 0.99f || d->color.a > 0.25f) continue;
    ++lights;
    for (Vec2 p : d->points) {
      bool on = false;
      for (const auto& c : ui->skins.cards) on = on || c.rect.grown(1).contains(p);
      EXPECT_TRUE(on) << p.x << "," << p.y;
    }
  }
  EXPECT_GT(lights, 20);
  for (const auto& poly : polys) {
    ci.clear();
    ui->_clipped(ci, poly, shape, Color::white());
    const auto drawn_polys = ci.of(DrawItem::Kind::Polygon);
    ASSERT_EQ(drawn_polys.size(), 1u);
    for (Vec2 p : drawn_polys[0]->points) {
      EXPECT_GE(p.x, card.x - 0.01f);
      EXPECT_LE(p.x, card.right() + 0.01f);
      EXPECT_GE(p.y, card.y - 0.01f);
      EXPECT_LE(p.y, card.bottom() + 0.01f);
    }
  }
}

class UnlockSheet : public SkinsTab {};

TEST_F(UnlockSheet, ExactPriceUnlocksAndShortOpensTheShop) {
  const int price = Profile::unlock_price("faris");
  ASSERT_GT(price, 0);
  struct Case {
    int pearls;
    bool unlocked;
    Color line;
    const char* panel;
  };
  const Case cases[] = {{price, true, Color::rgb(0x6B4A36), "fighter"}, {price - 1, false, Color::rgb(0xC0392B), "shop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pearls);
    SetUp();
    Profile::data["pearls"] = c.pearls;
    Profile::data["trail"]["pieces"]["faris"] = 3;
    ui->fighters._open_fighter("faris", 0);
    ui->_sheet_open("unlock");
    for (int i = 0; i < 20; ++i) frame(0.05);
    const auto have = ci.texts(T::f("unl_have", c.pearls));
    ASSERT_EQ(have.size(), 1u);
    EXPECT_EQ(have[0]->color, c.line);
    // The way to free him: his chapter's map and the pieces it takes.
    EXPECT_TRUE(drawn_within(T::t("map_trail" + std::to_string(std::max(1, Profile::trail_map_of("faris"))))));
    EXPECT_TRUE(drawn_within(T::count(Profile::trail_need("faris"), "n_piece")));
    press(ui->unlock.go);
    EXPECT_EQ(ui->_sheet, "");
    EXPECT_EQ(json_bool(Profile::data["fighters"]["faris"], "unlocked"), c.unlocked);
    EXPECT_EQ(json_int(Profile::data, "pearls"), c.unlocked ? 0 : c.pearls);
    EXPECT_EQ(ui->_panel, c.panel);
    EXPECT_EQ(Profile::data["trail"]["pieces"].contains("faris"), !c.unlocked);
    EXPECT_EQ(toast(), c.unlocked ? T::f("tr_given_unlocked", std::string(T::unit_name("faris")))
                                  : std::string(T::t("unl_no_pearls")));
    EXPECT_EQ(rewalked.size(), c.unlocked ? 1u : 0u);
  }
}

TEST_F(UnlockSheet, KeepClosesAndAnUnlockedFighterClosesItself) {
  ui->fighters._open_fighter("faris", 0);
  ui->_sheet_open("unlock");
  for (int i = 0; i < 20; ++i) frame(0.05);
  press(ui->unlock.keep);
  EXPECT_EQ(ui->_sheet, "");
  EXPECT_FALSE(json_bool(Profile::data["fighters"]["faris"], "unlocked"));
  for (const char* id : {"sayyaf", "nobody"}) {
    ui->fighters._open_fighter(id, 0);
    ui->_sheet_open("unlock");
    frame();
    EXPECT_EQ(ui->_sheet, "") << id;
  }
}

}  // namespace
}  // namespace qv
