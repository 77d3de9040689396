// The chest panel and the login reward without a screen: what a chest grants
// before it is shown, when taps count, the landing, the card row, waiting
// chests while the backend signs in or is away, and the claim.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/analytics.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "text/text.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

// Drives the chest panel and the login reward through simulated frames and touches, then reads the
// results from the menu's public state, the profile and the recorded canvas. Chests are put
// straight into the profile's queue, or left pending through a fake backend, and the panel takes
// them from there when the next chest is called for. Timing carries most of the checks: taps are
// placed just before and just after a limit, so changing a duration in the menu means changing the
// waits here. Loops call `SetUp` again for each case, because profile, panel and clocks are shared
// between the steps of a test.
Json coins(int n) { return Json{{"kind", "coins"}, {"id", ""}, {"n", n}}; }
// The number of cards also decides the kind of chest, so 3, 4, 5 and 8 are the useful sizes. Every
// card pays `each`, which makes the grant easy to predict: `chest_of(3, 25)` is worth 75 coins.
Json chest_of(int cards, int each = 10) {
  Json c = Json::array();
  for (int i = 0; i < cards; ++i) c.push_back(coins(each));
  return c;
}

class MenuChest : public MenuFixture {
 protected:
  // Also called from inside the tests' loops. The queue is emptied before the menu opens, so a
  // chest on screen is one that the test queued itself.
  void SetUp() override {
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::data["chests"] = Json::array();
    open_menu();
  }
  // Queues cards already dealt, which can be granted at once. `Profile::queue_chest` is used
  // instead where the chest has to wait for the backend.
  void queue(const Json& chest) { Profile::data["chests"].push_back(chest); }
  void tap() { ui->touch({640, 360}); }
  int64_t coins_now() const { return json_int(Profile::data, "coins"); }
  // Looks at what was recorded on the canvas, so run a frame after changing state and before
  // asking.
  bool drawn(std::string_view key) const { return !ci.texts(T::t(key)).empty(); }
};

TEST_F(MenuChest, AChestIsGrantedAndSavedWhenItComesOnScreen) {
  const int64_t before = coins_now();
  queue(chest_of(3, 25));
  ui->chest._next_chest();
  EXPECT_EQ(ui->_panel, "chest");
  EXPECT_EQ(ui->chest.cards.size(), 3u);
  EXPECT_EQ(coins_now(), before + 75) << "granted before the first card turns";
  EXPECT_TRUE(json_list(Profile::data, "chests").empty());
  // With nothing queued an open chest panel closes, and nothing else opens.
  ui->chest._next_chest();
  EXPECT_EQ(ui->_panel, "");
  ui->chest._next_chest();
  EXPECT_EQ(ui->_panel, "");
}

TEST_F(MenuChest, TapsWaitForTheChestToSettleAndForTheLastCard) {
  // Each size is tapped on both sides of its limit: wood and silver refuse at 0.45 s and accept at
  // 0.55 s, gold and royal refuse at 0.8 s and accept at 0.9 s.
  struct Case {
    int cards;
    double first_tap;
    int shown;
  };
  // wood 3, silver 4, gold 5, royal 8
  for (const Case c : {Case{3, 0.45, 0}, Case{3, 0.55, 1}, Case{4, 0.45, 0}, Case{4, 0.55, 1}, Case{5, 0.8, 0},
                       Case{5, 0.9, 1}, Case{8, 0.8, 0}, Case{8, 0.9, 1}}) {
    SetUp();
    queue(chest_of(c.cards));
    ui->chest._next_chest();
    run(c.first_tap);
    tap();
    EXPECT_EQ(ui->chest.shown, c.shown) << c.cards << " cards tapped at " << c.first_tap;
  }
  // Two taps less than 0.3 s apart turn one card; the third, later, another.
  SetUp();
  queue(chest_of(3));
  ui->chest._next_chest();
  run(0.6);
  tap();
  run(0.2);
  tap();
  EXPECT_EQ(ui->chest.shown, 1);
  // The third tap comes 0.2 + 0.15 = 0.35 s after the first. It counts although it is just 0.15 s
  // after the second, so a refused tap must not restart the 0.3 s wait.
  run(0.15);
  tap();
  EXPECT_EQ(ui->chest.shown, 2);
}

TEST_F(MenuChest, GoldAndRoyalLandOnceAtTheFirstFrameFromHalfASecond) {
  struct Case {
    int cards;
    float flash;
    size_t particles;
  };
  for (const Case c : {Case{5, 0.55f, 40}, Case{8, 0.9f, 70 + 60}}) {
    SetUp();
    queue(chest_of(c.cards));
    ui->chest._next_chest();
    size_t before = 0;
    int landings = 0;
    for (int i = 0; i < 40; ++i) {
      // Taken anew before every frame, so the difference below is what the landing frame itself
      // added and not what earlier frames left.
      before = ui->_fx.items.size();
      const bool was = ui->chest.landed;
      frame(0.05);
      // Catches the change from not landed to landed. Forty frames of 0.05 s cover two seconds,
      // long enough for a second landing to show up in the count.
      if (ui->chest.landed && !was) {
        ++landings;
        // With steps of 0.05 s these bounds admit one frame, the one whose clock reads 0.55. The
        // small tolerance absorbs the rounding of the added steps.
        EXPECT_GE(ui->chest.t, 0.55f - 1e-4f);
        EXPECT_LT(ui->chest.t, 0.6f);
        EXPECT_FLOAT_EQ(ui->_flash, c.flash);
        EXPECT_EQ(ui->_fx.items.size() - before, c.particles);
      }
    }
    EXPECT_EQ(landings, 1) << c.cards;
  }
  // A wooden chest has no landing.
  SetUp();
  queue(chest_of(3));
  ui->chest._next_chest();
  run(1.0);
  EXPECT_FALSE(ui->chest.landed);
  EXPECT_FLOAT_EQ(ui->_flash, 0);
}

TEST_F(MenuChest, TheHaloAndTheNewFighterGlowAreSoftAndLieUnderEveryCard) {
  // A golden chest whose third card unlocks a fighter.
  Json c = chest_of(5);
  c[2] = Json{{"kind", "unlock"}, {"id", Profile::unit_ids().back()}, {"n", 1}};
  queue(c);
  ui->chest._next_chest();
  run(1.0);
  for (int i = 0; i < 5; ++i) {
    tap();
    // Turning the unlock card starts a reveal that would take the following taps, so it is dropped
    // by hand. The 0.5 s between taps keeps clear of the 0.3 s limit.
    if (ui->_reveal.on) ui->_reveal = MenuUi::Show{};
    run(0.5);
  }
  ASSERT_EQ(ui->chest.shown, 5);
  frame();
  // From the panel's backdrop on.
  size_t from = 0;
  // Keeps the last match, so items drawn before the panel's backdrop, such as the lobby's own, are
  // left out of the checks below.
  for (size_t i = 0; i < ci.items().size(); ++i)
    if (ci.items()[i].kind == DrawItem::Kind::Rect && ci.items()[i].bounds.w >= 1280 &&
        std::abs(ci.items()[i].color.r - 0.08f) < 1e-3f)
      from = i;
  ASSERT_GT(from, 0u);
  // Starts past the end, so a glow met before any card passes. Once a card has been seen, a later
  // glow has the higher index and fails.
  size_t first_card = ci.items().size(), glows = 0;
  for (size_t i = from; i < ci.items().size(); ++i) {
    const DrawItem& it = ci.items()[i];
    if ((it.kind == DrawItem::Kind::NinePatch || it.kind == DrawItem::Kind::RoundBox) && it.bounds.y > 360) {
      first_card = std::min(first_card, i);
    }
    // No hard-edged disc as wide as a halo.
    if (it.kind == DrawItem::Kind::Circle) {
      EXPECT_LT(it.radius, 150.0f) << "item " << i;
    }
    // The glows' shaded pieces fade to clear at their rim.
    if (it.kind == DrawItem::Kind::Polygon && it.colors.size() == 4 && it.colors[1].a == 0 && it.colors[0].a > 0) {
      ++glows;
      EXPECT_LT(i, first_card) << "a glow drawn over a card";
    }
  }
  // Two glows of at least 40 shaded pieces each, so losing either one brings the count below 80.
  EXPECT_GE(glows, 2u * 40u) << "the halo and the new fighter's glow";
}

TEST_F(MenuChest, CardSlotsShareTheWidthLeftToRightInBothLanguages) {
  struct Case {
    float width;
    int n;
    float slot;
  };
  for (const char* lang : {"en", "ar"}) {
    T::set_lang(lang);
    // The widths fit a 60 margin and gaps of 16, capped at 170. Eight cards on 1280 give (1280 -
    // 60 - 7 × 16) / 8 = 138.5; three would give 396 and are held to 170.
    for (const Case c : {Case{1280, 8, 138.5f}, Case{1280, 3, 170}, Case{800, 8, 78.5f}, Case{1600, 1, 170}}) {
      ui->set_size({c.width, 720.0f});
      float row_left = 1e9f, row_right = -1e9f;
      for (int i = 0; i < c.n; ++i) {
        const Rect r = ui->chest._card_slot(i, c.n);
        EXPECT_FLOAT_EQ(r.w, c.slot) << c.n << " at " << c.width;
        EXPECT_FLOAT_EQ(r.h, 250);
        // The gap is measured from the previous card's right edge, so it also proves that the
        // order does not turn round in Arabic.
        if (i > 0) {
          EXPECT_FLOAT_EQ(r.x - ui->chest._card_slot(i - 1, c.n).right(), 16) << lang;
        }
        row_left = std::min(row_left, r.x);
        row_right = std::max(row_right, r.right());
      }
      // Three cards take 3 × 170 + 2 × 16 = 542, which leaves 369 on either side of 1280.
      EXPECT_NEAR(row_left, c.width - row_right, 1e-3) << "the row is centred";
    }
  }
}

TEST_F(MenuChest, AWaitingChestWaitsWhileSigningInAndGivesUpOffline) {
  for (const char* state : {"signing_in", "offline"}) {
    SetUp();
    FakeBackend fb;
    fb.set_state(state);
    ASSERT_TRUE(Profile::server_owned());
    Profile::queue_chest(3);
    ASSERT_TRUE(Profile::chest_pending());
    ui->chest._next_chest();
    EXPECT_EQ(ui->_panel, "chest");
    EXPECT_TRUE(ui->_chest_waiting);
    EXPECT_EQ(ui->chest.cards.size(), 3u) << "the kind comes from the placeholders";
    run(1.1);
    const bool reachable = std::string(state) == "signing_in";
    EXPECT_EQ(drawn("chest_wait"), reachable) << state;
    EXPECT_EQ(drawn("chest_later"), !reachable) << state;
    // At 1.1 s the chest has long settled, so a card that stays shut is held by the waiting and
    // not by the early-tap rule.
    tap();
    EXPECT_EQ(ui->chest.shown, 0);
    if (reachable) {
      EXPECT_EQ(ui->_panel, "chest");
      EXPECT_TRUE(ui->_chest_waiting);
    } else {
      EXPECT_EQ(ui->_panel, "");
      EXPECT_EQ(ui->_toast ? ui->_toast->text : "", T::t("chest_later"));
      ASSERT_EQ(json_list(Profile::data, "chests").size(), 1u) << "kept for later";
      ui->chest._next_chest();
      EXPECT_EQ(ui->_panel, "chest") << "shown again by the next call";
      EXPECT_TRUE(ui->_chest_waiting);
    }
  }
}

TEST_F(MenuChest, AWaitingChestIsFilledWithoutRestartingItsClocks) {
  FakeBackend fb;
  fb.set_state("signing_in");
  Profile::queue_chest(5);
  ui->chest._next_chest();
  run(0.7);
  ASSERT_TRUE(ui->_chest_waiting);
  const bool landed = ui->chest.landed;
  EXPECT_TRUE(landed) << "a golden chest's drop is the one to come";
  const int64_t before = coins_now();
  // Replaces the placeholders in their own place in the queue, as a deal from the backend would.
  // The next frame has to notice it without another call to `_next_chest`.
  Profile::data["chests"][0] = chest_of(5, 20);  // the backend dealt it
  frame(0.05);
  EXPECT_FALSE(ui->_chest_waiting);
  EXPECT_EQ(ui->chest.cards.size(), 5u);
  EXPECT_EQ(coins_now(), before + 100);
  EXPECT_GT(ui->chest.t, 0.7f) << "no second drop";
  EXPECT_TRUE(ui->chest.landed);
  EXPECT_TRUE(json_list(Profile::data, "chests").empty());
  // The clock stands at 0.7 + 0.05 + 0.15 = 0.9 s. Had the filling restarted it, it would read
  // about 0.15 s and the tap would be refused.
  run(0.15);  // past the golden chest's 0.85 s
  tap();
  EXPECT_EQ(ui->chest.shown, 1);
}

TEST_F(MenuChest, AnUnlockCardsRevealTakesTheTapsUntilItEnds) {
  const std::string id = Profile::unit_ids().back();
  queue(Json::array({Json{{"kind", "unlock"}, {"id", id}, {"n", 1}}, coins(10)}));
  ui->chest._next_chest();
  run(0.6);
  tap();
  ASSERT_EQ(ui->chest.shown, 1);
  EXPECT_TRUE(ui->_reveal.on);
  EXPECT_EQ(ui->_reveal.id, id);
  // The taps fall at 0.5 to 3.0 s of the reveal, so the loop covers the refused ones as well as
  // the one that ends it.
  for (int i = 0; i < 6; ++i) {
    run(0.5);
    tap();  // the reveal leaves on a tap after 2.5 s
  }
  EXPECT_EQ(ui->chest.shown, 1) << "the chest beneath saw none of these";
  run(0.3);
  EXPECT_FALSE(ui->_reveal.on);
  tap();
  EXPECT_EQ(ui->chest.shown, 2);
}

TEST_F(MenuChest, TheTapAfterTheLastCardBringsTheNextChestThenCloses) {
  queue(chest_of(3));
  queue(chest_of(5));
  ui->chest._next_chest();
  for (int i = 0; i < 3; ++i) {
    run(0.6);
    tap();
  }
  ASSERT_EQ(ui->chest.shown, 3);
  run(0.4);
  tap();
  EXPECT_EQ(ui->_panel, "chest");
  EXPECT_EQ(ui->chest.cards.size(), 5u);
  EXPECT_EQ(ui->chest.shown, 0);
  EXPECT_LT(ui->chest.t, 0.01f) << "its own drop";
  // The wait is longer than for the wooden chest because the first tap on a golden one has to come
  // after 0.85 s.
  for (int i = 0; i < 5; ++i) {
    run(0.9);
    tap();
  }
  run(0.4);
  tap();
  EXPECT_EQ(ui->_panel, "");
}

// ---- the login reward

class MenuLogin : public MenuChest {
 protected:
  // The panel is brought up by `enter` from the unclaimed day, not opened directly, so the
  // automatic opening is tested too.
  void open_day(int day) {
    Profile::data["login"] = Json{{"day", day}, {"claimed", false}};
    ui->enter();
    ASSERT_EQ(ui->_panel, "login");
  }
  void claim() { ui->touch({640, 546}); }
};

TEST_F(MenuLogin, ClaimIsLiveAfterAThirdOfASecondAndTheDayPays) {
  const int64_t coins = coins_now(), pearls = json_int(Profile::data, "pearls");
  open_day(1);
  run(0.2);
  claim();
  EXPECT_EQ(coins_now(), coins);
  // 0.2 + 0.15 = 0.35 s, just past the third of a second before which the claim is ignored.
  run(0.15);
  claim();
  EXPECT_EQ(coins_now(), coins + 100);
  EXPECT_EQ(json_int(Profile::data, "pearls"), pearls + 3);
  // `_login_done` is -1 with no claim under way and 0 at the claim. The panel still stands 0.8 s
  // later and has closed by 0.9 s.
  EXPECT_FLOAT_EQ(ui->_login_done, 0);
  run(0.8);
  EXPECT_EQ(ui->_panel, "login") << "still turning the tile";
  run(0.1);
  EXPECT_EQ(ui->_panel, "");
  EXPECT_FLOAT_EQ(ui->_login_done, -1);
}

TEST_F(MenuLogin, DayThreeOpensTheWoodenChestAtOnce) {
  for (bool backend : {false, true}) {
    SetUp();
    std::unique_ptr<FakeBackend> fb;
    // Created after `SetUp` and before the day opens, and kept alive for the whole round, so the
    // claim is made while the backend owns the progress.
    if (backend) fb = std::make_unique<FakeBackend>();
    open_day(3);
    run(0.4);
    EXPECT_FALSE(ci.texts(T::t("chest_wood")).empty());
    EXPECT_FALSE(ci.texts(T::count(3, "n_prize")).empty());
    claim();
    run(0.9);
    EXPECT_EQ(ui->_panel, "chest") << backend;
    EXPECT_EQ(ui->chest.cards.size(), 3u);
    EXPECT_EQ(ui->_chest_waiting, backend) << "waiting while the backend owns the progress";
  }
}

TEST_F(MenuLogin, ARefusedClaimClosesAndRunsTheQueue) {
  open_day(4);
  run(0.4);
  Profile::data["login"]["claimed"] = true;  // claimed elsewhere meanwhile
  queue(chest_of(3));
  const int64_t coins = coins_now();
  // No frames are run after this touch: a refused claim moves to the next chest at once, without
  // the tile's turn.
  claim();
  EXPECT_EQ(ui->_panel, "chest");
  EXPECT_EQ(coins_now(), coins + 30) << "only the chest's coins";
  EXPECT_FLOAT_EQ(ui->_login_done, -1);
}

TEST_F(MenuLogin, DaysRunRightToLeftInArabic) {
  for (const char* lang : {"en", "ar"}) {
    SetUp();
    T::set_lang(lang);
    open_day(1);
    run(0.6);
    const auto two = ci.texts(T::f("day", 2)), six = ci.texts(T::f("day", 6));
    // Exactly one label per day is required, since the comparison below reads just the first
    // match.
    ASSERT_EQ(two.size(), 1u) << lang;
    ASSERT_EQ(six.size(), 1u) << lang;
    const bool ar = std::string(lang) == "ar";
    EXPECT_EQ(two[0]->pen.x < six[0]->pen.x, !ar) << lang;
  }
}

}  // namespace
}  // namespace qv
