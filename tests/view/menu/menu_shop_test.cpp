// The shop without a screen: taps and drags on the shelf, its spring at both
// ends, the footer's glides and tabs, the sections' contents, the deals timer,
// the odds sheet's rows, the refresh card's rising cost, which price buttons
// take a tap, and the chest that opens as soon as it is bought.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "platform/input/input.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

using K = InputEvent::Kind;

class MenuShop : public MenuFixture {
 protected:
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::data["chests"] = Json::array();
    Profile::last = Json::object();
    Profile::data["coins"] = 5000;
    // Three fighters opening six skins, three deals.
    for (auto [id, lv] : {std::pair{"sayyaf", 16}, {"rami", 6}, {"tajir", 21}}) {
      Json& f = Profile::data["fighters"][id];
      f["unlocked"] = true;
      f["level"] = lv;
    }
    Profile::data["skin_offers"] = Json::object();
    Profile::data["skin_feature"] = Json{{"date", ""}, {"key", ""}};
    Profile::data["shop"] = shop_day({{"sayyaf", false}, {"rami", false}, {"tajir", false}}, 0);
    open_menu();
  }
  void shop() {
    ui->_open("shop");
    run(0.6);
  }
  void press(Vec2 at, float dx = 0) {
    ui->event(ev(K::TouchDown, at));
    if (dx != 0) ui->event(ev(K::TouchMove, at + Vec2{dx, 0.0f}));
    ui->event(ev(K::TouchUp, at + Vec2{dx, 0.0f}));
  }
  // The footer's tabs, from the left.
  std::vector<Rect> tabs() const {
    std::vector<Rect> out;
    for (const auto& h : ui->_hits)
      if (h.rect.y >= ui->size().y - qv::MenuShop::STORE_FOOT && h.rect.h == 50) out.push_back(h.rect);
    std::sort(out.begin(), out.end(), [](const Rect& a, const Rect& b) { return a.x < b.x; });
    return out;
  }
  // A card's price button, at the foot of the card.
  Vec2 button_of(float shelf_x, float w) const {
    const Rect r = ui->shop._st_rect(shelf_x, w);
    return {r.center().x, r.bottom() - 40};
  }
  Vec2 chest_button() const { return button_of(ui->shop.cache.chest_x, 250); }
  Vec2 deal_button(int i) const { return button_of(ui->shop.cache.deals[size_t(i)].x, 214); }
  Vec2 odds_plate() const {
    const Rect r = ui->shop._st_rect(ui->shop.cache.chest_x, 250);
    return {r.center().x, r.bottom() - 186};
  }
  Vec2 refresh_card() const { return ui->shop._st_rect(ui->shop.cache.refresh_x, 150).center(); }
  int64_t coins() const { return json_int(Profile::data, "coins"); }
};

TEST_F(MenuShop, APressThatMovesLittleTapsAndOneThatMovesMoreDrags) {
  struct Case {
    float moved;
    bool tap;
  };
  for (const Case c : {Case{14, true}, Case{15, false}, Case{-14, true}, Case{-15, false}}) {
    SCOPED_TRACE(c.moved);
    shop();
    ui->shop.x = 30;
    frame();
    // The back button closes the shop when the press is a tap.
    press({52, 43}, c.moved);
    EXPECT_EQ(ui->_panel.empty(), c.tap);
    EXPECT_FLOAT_EQ(ui->shop.x, c.tap ? 30 : 30 - c.moved);
  }
}

TEST_F(MenuShop, ReleasedPastEitherEndTheShelfSpringsBack) {
  shop();
  ASSERT_GT(ui->shop.len, 100);
  const float len = ui->shop.len;
  for (float past : {-55.0f, len + 55}) {
    SCOPED_TRACE(past);
    ui->shop.x = past;
    ui->shop.v = past < 0 ? -800.0f : 800.0f;
    frame();
    EXPECT_EQ(ui->shop.v, 0) << "the spring stops the throw";
    run(1.5);
    EXPECT_NEAR(ui->shop.x, past < 0 ? 0 : len, 0.5f);
  }
}

TEST_F(MenuShop, DragTowardTheFarEndInEitherLanguage) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    shop();
    ui->shop.x = 100;
    ui->shop.v = 0;
    frame();
    // Toward the far end: leftward in English, rightward in Arabic.
    const float dx = T::arabic() ? 120 : -120;
    ui->event(ev(K::TouchDown, 640.0f, 400.0f));
    ui->event(ev(K::TouchMove, 640 + dx, 400.0f));
    EXPECT_FLOAT_EQ(ui->shop.x, 220);
    ui->event(ev(K::TouchUp, 640 + dx, 400.0f));
    EXPECT_GT(ui->shop.v, 0) << "the throw keeps going that way";
  }
  T::set_lang("en");
}

TEST_F(MenuShop, AFooterTapGlidesToTheSectionOrAsFarAsTheShelfGoes) {
  struct Case {
    bool many_skins;
    int tab;  // from the left, in English
  };
  for (const Case c : {Case{true, 1}, Case{true, 0}, Case{false, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.many_skins << " " << c.tab);
    SetUp();
    // Six open skins run the shelf far past the section; one leaves it short.
    if (!c.many_skins)
      for (const char* id : {"sayyaf", "tajir"}) Profile::data["fighters"][id]["level"] = 1;
    shop();
    ui->shop.x = c.tab == 0 ? ui->shop.len : 0;
    frame();
    const std::vector<Rect> t = tabs();
    ASSERT_EQ(t.size(), 2u);
    press(t[size_t(c.tab)].center());
    run(2.0);
    const float mark = ui->shop.marks[size_t(c.tab)].second;
    EXPECT_EQ(ui->shop.to, -1) << "the glide has ended";
    EXPECT_NEAR(ui->shop.x, std::clamp(mark - 44, 0.0f, ui->shop.len), 2.0f);
    if (!c.many_skins) {
      EXPECT_LT(ui->shop.len, mark - 44) << "this case is the clamped one";
    }
  }
}

TEST_F(MenuShop, TheSpecialSectionAndItsFooterTab) {
  const int64_t now = clock::unix_now();
  struct Case {
    Json offers;
    std::string featured;
    size_t special, tabs;
  };
  const std::string today = Profile::today();
  for (const Case& c : {Case{Json::object(), "", 0, 2},
                        Case{Json{{"rami/ranger", now + 3600}}, "", 1, 3},
                        Case{Json{{"rami/ranger", now - 10}}, "", 0, 2},   // the offer is over
                        Case{Json{{"tajir/sky", now + 3600}}, "tajir/spice", 2, 3},
                        Case{Json{{"rami/viper", now + 3600}}, "", 0, 2}}) {  // not open yet
    SCOPED_TRACE(c.offers.dump() + " " + c.featured);
    SetUp();
    Profile::data["skin_offers"] = c.offers;
    Profile::data["skin_feature"] = Json{{"date", today}, {"key", c.featured}};
    shop();
    EXPECT_EQ(ui->shop.cache.special.size(), c.special);
    EXPECT_EQ(tabs().size(), c.tabs);
    EXPECT_EQ(ui->shop.marks.front().first, c.special ? "st_special" : "daily_deals");
  }
}

TEST_F(MenuShop, ASkinNewAndOfTheDayIsShownOnceAtTheLargerCut) {
  // Half a minute over two hours: a second that passes before the shop reads
  // the clock still shows "2h 0m".
  Profile::data["skin_offers"] = Json{{"rami/ranger", clock::unix_now() + 2 * 3600 + 30}};
  Profile::data["skin_feature"] = Json{{"date", Profile::today()}, {"key", "rami/ranger"}};
  shop();
  const auto& c = ui->shop.cache;
  ASSERT_EQ(c.special.size(), 1u);
  EXPECT_EQ(c.special[0].tag, "st_unlocked");
  EXPECT_EQ(c.special[0].price, "225");
  EXPECT_EQ(c.special[0].note.rfind("-25%", 0), 0u) << c.special[0].note;
  EXPECT_NE(c.special[0].note.find("2h 0m"), std::string::npos) << "the offer's time runs beside it";
  for (const auto& k : c.skins) EXPECT_FALSE(k.fighter == "rami" && k.skin == "ranger");
  // The card leads to the fighter's skins tab with that skin picked.
  press(ui->shop._st_rect(c.special[0].x, c.special[0].w).center());
  EXPECT_EQ(ui->_panel, "fighter");
  EXPECT_EQ(ui->_fighter_id, "rami");
  EXPECT_EQ(ui->nav.fighter_tab, 1);
  EXPECT_EQ(ui->nav.skin_pick, "ranger");
}

TEST_F(MenuShop, WithNoSkinToBuyTheSkinsSectionIsTheInfoCard) {
  for (bool owned : {true, false}) {
    SCOPED_TRACE(owned);
    SetUp();
    if (owned) {
      Profile::data["skins"] = Json{{"sayyaf", {{"own", {"falcon", "scorpion"}}, {"on", ""}}},
                                    {"rami", {{"own", {"ranger"}}, {"on", ""}}},
                                    {"tajir", {{"own", {"spice", "mogul", "sky"}}, {"on", ""}}}};
    } else {
      for (auto& [id, f] : Profile::data["fighters"].items()) f["level"] = 1;
    }
    shop();
    ASSERT_TRUE(ui->shop.cache.skins.empty());
    ASSERT_GE(ui->shop.cache.info_x, 0);
    ui->shop.x = ui->shop.len;
    frame();
    press(ui->shop._st_rect(ui->shop.cache.info_x, 420).center());
    EXPECT_EQ(ui->_panel, "fighters");
  }
}

// A new player's shelf (three deals, the skins' info card) is only a little
// wider than a 1600 screen and narrower than 1728: it moves just far enough
// to bring its last card whole into view, 40 px from the far edge, and no
// further; where it all fits it stands still.
TEST_F(MenuShop, ThrownToTheFarEndTheShelfStopsWithItsLastCardWhole) {
  for (const char* lang : {"en", "ar"})
    for (float w : {1280.0f, 1600.0f, 1728.0f}) {
      SCOPED_TRACE(std::string(lang) + " " + std::to_string(int(w)));
      SetUp();
      T::set_lang(lang);
      for (auto& [id, f] : Profile::data["fighters"].items()) f["level"] = 1;
      ui->set_size({w, 720.0f});
      shop();
      ASSERT_GE(ui->shop.cache.info_x, 0);
      // A long fling toward the far end, then time to settle.
      const float dx = T::arabic() ? 600.0f : -600.0f;
      ui->event(ev(K::TouchDown, w / 2, 400.0f));
      ui->event(ev(K::TouchMove, w / 2 + dx / 2, 400.0f));
      ui->event(ev(K::TouchMove, w / 2 + dx, 400.0f));
      ui->event(ev(K::TouchUp, w / 2 + dx, 400.0f));
      run(3.0);
      const Rect last = ui->shop._st_rect(ui->shop.cache.info_x, 420);
      const float far_gap = T::arabic() ? last.x : w - last.right();
      if (ui->shop.len > 0) {
        EXPECT_NEAR(ui->shop.x, ui->shop.len, 0.5f);
        EXPECT_NEAR(far_gap, 40.0f, 0.5f);
      } else {
        EXPECT_EQ(ui->shop.x, 0.0f) << "a shelf that fits does not move";
        EXPECT_GE(far_gap, 40.0f);
      }
    }
  T::set_lang("en");
}

TEST_F(MenuShop, DealsRenewAtMidnightOfTheServerDayOrTheLocalOne) {
  constexpr int64_t midnight_utc = 1798761600;  // 2027-01-01 00:00 UTC
  struct Case {
    bool backend;
    int64_t at, tz;
    int64_t left;
  };
  for (const Case c : {Case{true, midnight_utc, 0, 75600},           // 03:00 at UTC+3
                       Case{true, midnight_utc + 75600, 0, 86400},   // just turned
                       Case{true, midnight_utc + 75599, 5 * 3600, 1},
                       Case{false, midnight_utc, 0, 86400},
                       Case{false, midnight_utc + 3600, 0, 82800},
                       Case{false, midnight_utc + 3600, -2 * 3600, 3600},  // 23:00 the evening before
                       Case{false, midnight_utc, 5 * 3600 + 1800, 66600}}) {
    SCOPED_TRACE(::testing::Message() << c.backend << " " << c.at << " " << c.tz);
    clock::FakeClock fake(c.at, 0, c.tz);
    std::unique_ptr<FakeBackend> fb;
    if (c.backend) {
      fb = std::make_unique<FakeBackend>();
      fb->set_state("offline");
    }
    ASSERT_EQ(Profile::server_owned(), c.backend);
    EXPECT_EQ(qv::MenuShop::_deals_left(), c.left);
  }
}

TEST_F(MenuShop, TheOddsSheetListsEachChestsPrizesAndChances) {
  shop();
  press(odds_plate());
  ASSERT_EQ(ui->_sheet, "odds");
  run(0.4);
  for (const char* kind : {"chest_wood", "chest_silver", "chest_gold", "chest_royal"})
    EXPECT_FALSE(ci.texts(T::t(kind)).empty()) << kind;
  for (const char* n : {"3", "4", "5", "8"}) EXPECT_EQ(ci.texts(n).size(), 1u) << n;
  EXPECT_EQ(ci.texts("55%").size(), 4u);
  EXPECT_EQ(ci.texts("45%").size(), 4u);
  ui->key(key::Escape);
  EXPECT_TRUE(ui->_sheet.empty());
  EXPECT_EQ(ui->_panel, "shop");
}

TEST_F(MenuShop, RefreshCostsRiseAndTheCardRestsWhileTheShopWaits) {
  Profile::data["coins"] = 100000;
  shop();
  ui->shop.x = ui->shop.cache.refresh_x - 400;
  frame();
  for (int paid : {50, 100, 200, 400, 800, 800}) {
    const int64_t before = coins();
    press(refresh_card());
    frame();
    EXPECT_EQ(before - coins(), paid);
  }
  {
    FakeBackend fb;
    fb.set_state("offline");
    press(refresh_card());
    EXPECT_TRUE(json_bool(json_obj(Profile::data, "shop"), "waiting"));
    frame();
    const int64_t before = coins();
    ui->_toast.reset();
    press(refresh_card());
    press(deal_button(2));
    EXPECT_EQ(coins(), before) << "neither the card nor a price button takes a tap";
    EXPECT_FALSE(ui->_toast);
  }
  // Short of coins: the tap says what it costs.
  Profile::data["shop"]["waiting"] = false;
  Profile::data["coins"] = 10;
  frame();
  press(refresh_card());
  ASSERT_TRUE(ui->_toast);
  EXPECT_EQ(ui->_toast->text, T::f("need_coins", 800));
}

TEST_F(MenuShop, OnlyAnAffordablePriceButtonTakesATap) {
  Profile::data["coins"] = 130;  // the common fighter's deal (120), not the chest (400)
  shop();
  press(chest_button());
  EXPECT_EQ(coins(), 130);
  EXPECT_EQ(ui->_panel, "shop");
  press(deal_button(0));
  EXPECT_EQ(coins(), 10);
  EXPECT_TRUE(json_bool(Profile::data["shop"]["deals"][0], "bought"));
  ASSERT_TRUE(ui->_toast);
  EXPECT_EQ(ui->_toast->text, "+8 " + std::string(T::unit_name("sayyaf")));
  frame();
  Profile::data["coins"] = 5000;
  frame();
  press(deal_button(0));
  EXPECT_EQ(coins(), 5000) << "a bought deal shows its pill and takes no tap";
}

TEST_F(MenuShop, TheBoughtChestOpensAtOnceAndCanBeBoughtAgainAfterARefresh) {
  auto sold = [] { return json_bool(json_obj(Profile::data, "shop"), "chest_bought"); };
  shop();
  press(chest_button());
  EXPECT_TRUE(sold());
  EXPECT_EQ(ui->_panel, "chest");
  ui->_open("shop");
  run(0.3);
  int64_t before = coins();
  press(chest_button());
  EXPECT_EQ(coins(), before) << "sold";
  EXPECT_EQ(ui->_panel, "shop");
  press(refresh_card());
  EXPECT_EQ(coins(), before - 50);
  EXPECT_FALSE(sold());
  frame();
  press(chest_button());
  EXPECT_TRUE(sold());
  EXPECT_EQ(ui->_panel, "chest");
}

TEST_F(MenuShop, TheShelfKeepsItsPlaceWhenTheShopOpensAgain) {
  shop();
  ui->shop.x = 333;
  frame();
  ui->_close();
  run(0.5);
  ui->_open("shop");
  run(0.5);
  EXPECT_FLOAT_EQ(ui->shop.x, 333);
}

}  // namespace
}  // namespace qv
