// The training ground on the squad battle screen, headless: its buttons and
// their layout, copies that fuse, called groups and the crowd limit, clearing
// the field and starting over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "text/text.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"
#include "view/guided/training.hpp"

namespace qv {
namespace {

// Drives the training ground without a window: a match harness started with a training fighter, a
// real HUD attached, and a count of the times the match asks for the menu. Tests press buttons by
// key through the HUD's touch handlers, then read the outcome from the sim, the HUD's feed lines
// or the button labels. The fighter and HUD are set before the match starts, and two frames run
// before a test looks at anything. Each run builds its own match, so nothing but the text language
// carries over between tests.
struct TrainingRun {
  MatchHarness h;
  std::shared_ptr<Hud> hud = std::make_shared<Hud>();
  int menus = 0;

  explicit TrainingRun(std::string fighter = "sayyaf") {
    h.mv->training_id = std::move(fighter);
    h.mv->record = false;
    h.mv->hud = hud;
    h.mv->back_to_menu.connect([this] { ++menus; });
    h.start();
    h.run(2, 1.0 / 30.0);
  }
  // The cast is unchecked and holds only for a match started with a training fighter; the first
  // test confirms the type with dynamic_cast.
  Training& trn() { return *static_cast<Training*>(h.mv->tutorial.get()); }
  Sim& sim() { return *h.mv->sim; }
  Sim::Squad& me() { return *h.mv->me(); }
  std::string add_label() {
    for (const auto& b : trn().buttons())
      if (b.key == "add") return b.label;
    return "";
  }
  // Finds the button in the current layout and touches its centre with one finger, down then up,
  // so tests don't depend on where a row puts it. An unknown key fails the test but lets it run
  // on.
  void tap_button(std::string_view key) {
    for (const auto& b : trn().buttons())
      if (b.key == key) {
        hud->_touch_down(1, b.rect.center());
        hud->_touch_up(1, b.rect.center());
        return;
      }
    ADD_FAILURE() << "no button " << key;
  }
  void stand_ghouls(int n) {
    // Rows of six, a metre apart; integer division picks the row, so ghoul 28 stands at (16, -2).
    for (int i = 0; i < n; ++i) sim()._new_monster("ghoul", Vec2(12.0f + float(i % 6), -6.0f + float(i / 6)));
  }
};

TEST(Training, StartsWithTheFighterAndItsCopiesFuse) {
  TrainingRun r;
  ASSERT_NE(dynamic_cast<Training*>(r.h.mv->tutorial.get()), nullptr);
  EXPECT_FALSE(r.trn().gated);
  for (std::string_view w : {"joy", "reroll", "timer", "power", "spell", "turbo"}) EXPECT_TRUE(r.hud->_has(w)) << w;
  ASSERT_EQ(r.me().units.size(), 1u);
  EXPECT_EQ(r.me().units.front()->def_id, "sayyaf");
  EXPECT_TRUE(r.sim().power_ready(r.me(), 0) || r.me().power_cd <= 0.0);
  // The fighter itself counts as the first copy, so two taps make three; these fuse and the label
  // returns to 0/3.
  EXPECT_NE(r.add_label().find("1/3"), std::string::npos);
  r.tap_button("add");
  EXPECT_NE(r.add_label().find("2/3"), std::string::npos);
  r.tap_button("add");
  EXPECT_NE(r.add_label().find("0/3"), std::string::npos);
  EXPECT_EQ(r.me().stat_fusions, 1);
  // Nine units: the squad is full.
  while (r.me().units.size() < size_t(Training::MAX_UNITS)) r.sim()._add_unit(r.me(), "rami");
  const size_t before = r.me().units.size();
  r.tap_button("add");
  EXPECT_EQ(r.me().units.size(), before);
  ASSERT_FALSE(r.hud->feeds.empty());
  EXPECT_EQ(r.hud->feeds.back().text, T::t("trn_full"));
}

TEST(Training, GroupsRespectTheCrowdLimitAndStayWhereTheyAppear) {
  struct Case {
    int standing;
    bool allowed;
  };
  // A pack is eight ghouls: 28 + 8 lands exactly on MAX_MONSTERS, while 29 + 8 is one over and the
  // whole group is refused.
  for (const Case& c : {Case{29, false}, Case{28, true}}) {
    SCOPED_TRACE(c.standing);
    TrainingRun r;
    r.stand_ghouls(c.standing);
    ASSERT_EQ(r.trn().foes(), c.standing);
    r.tap_button("pack");
    EXPECT_EQ(r.trn().foes(), c.allowed ? Training::MAX_MONSTERS : c.standing);
    if (!c.allowed) {
      ASSERT_FALSE(r.hud->feeds.empty());
      EXPECT_EQ(r.hud->feeds.back().text, T::t("trn_crowded"));
    }
  }
  // Placement: around a centre 8 m off towards (-1, -0.15), 1 + 0.2n out.
  TrainingRun r;
  const Vec2 from = r.me().pos;
  r.tap_button("pack");
  const Vec2 centre = from + Vec2(-1.0f, -0.15f).normalized() * 8.0;
  ASSERT_EQ(r.trn().foes(), 8);
  for (const auto& m : r.sim().monsters) {
    if (!m->alive || m->team != Sim::TEAM_MONSTER) continue;
    EXPECT_EQ(m->def_id, "ghoul");
    // With n = 8 the ring's radius is 1 + 0.2 * 8 = 2.6; the tolerance accepts 1.9 to 3.3.
    EXPECT_NEAR(m->pos.distance_to(centre), 2.6, 0.7);
    // No frame has run since the tap, so home and position can be compared exactly.
    EXPECT_EQ(m->home.x, m->pos.x);
    EXPECT_EQ(m->home.y, m->pos.y);
  }
  TrainingRun b;
  const Vec2 bf = b.me().pos;
  b.tap_button("boss");
  for (const auto& m : b.sim().monsters)
    if (m->alive && m->def_id == "boss") {
      EXPECT_NEAR(m->pos.distance_to(bf), 9.5, 0.7);
    }
  // The loop above checks nothing if no boss stands, so this count catches an empty field.
  EXPECT_EQ(b.trn().foes(), 1);
}

TEST(Training, ClearKillsMonstersWithoutLootAndLeavesCrates) {
  TrainingRun r;
  r.stand_ghouls(5);
  Sim::UnitRef crate = r.sim()._new_monster("crate", Vec2(4.0f, 6.0f));
  ASSERT_TRUE(crate);
  // The crate comes from the same call as the ghouls, so its team is set by hand to keep it out of
  // foes().
  crate->team = Sim::TEAM_CRATE;
  r.sim()._drop("coin", 1, r.me().pos, 3.0, 1.0);
  // Drops the events of the setup, so the deaths counted below come from the clear alone.
  r.sim().events.clear();
  r.tap_button("clear");
  EXPECT_EQ(r.trn().foes(), 0);
  EXPECT_TRUE(crate->alive);
  EXPECT_TRUE(r.sim().pickups.empty());
  int deaths = 0;
  for (const auto& e : r.sim().events)
    if (e.kind() == "die") {
      ++deaths;
      EXPECT_EQ(e.num_i("team"), Sim::TEAM_MONSTER);
      EXPECT_FALSE(e.has("by"));
    }
  EXPECT_EQ(deaths, 5);
  // One second of play, in which any delayed loot would show up.
  r.h.run(30, 1.0 / 30.0);
  EXPECT_TRUE(r.sim().pickups.empty()) << "no loot from a clear";
}

TEST(Training, StartOverLeavesOneUnitAndOnlyItsCoins) {
  TrainingRun r("tajir");
  r.h.run(40, 1.0 / 30.0);  // past the greeting, which shows the coins the fighter came with
  const int join = r.me().coins;
  ASSERT_GT(join, 0);
  EXPECT_TRUE(r.trn()._greeted);
  EXPECT_TRUE(std::any_of(r.hud->feeds.begin(), r.hud->feeds.end(),
                          [&](const Hud::Line& l) { return l.text == T::f("trn_coins", join); }));
  // Changes the squad, spell and coins first, so that the reset has something to undo.
  r.tap_button("add");
  r.tap_button("fire");
  r.tap_button("coins");
  EXPECT_EQ(r.me().spell, "fire");
  r.tap_button("reset");
  ASSERT_EQ(r.me().units.size(), 1u);
  EXPECT_FALSE(r.me().units.front()->fused);
  EXPECT_EQ(r.me().units.front()->def_id, "tajir");
  EXPECT_TRUE(r.me().spell.empty());
  EXPECT_EQ(r.me().coins, join);
  EXPECT_FALSE(r.me().pending);
  // An empty squad gets its fighter back the next frame.
  for (auto& u : r.me().units) u->alive = false;
  r.me().units.clear();
  r.h.run(1, 1.0 / 30.0);
  EXPECT_EQ(r.me().units.size(), 1u);
  // Exit leaves without pay; the clock never runs out meanwhile.
  r.h.run(30 * 70, 1.0 / 30.0);
  EXPECT_FALSE(r.sim().over);
  r.tap_button("exit");
  EXPECT_EQ(r.menus, 1);
  EXPECT_TRUE(r.trn()._closing);
}

TEST(Training, ButtonRowsAreCentredAndReversedInArabic) {
  for (const char* lang : {"en", "ar"}) {
    SCOPED_TRACE(lang);
    T::set_lang(lang);
    TrainingRun r;
    const auto bs = r.trn().buttons();
    ASSERT_EQ(bs.size(), 13u);
    const bool ar = std::string_view(lang) == "ar";
    EXPECT_EQ(bs[0].key, ar ? "exit" : "pack");
    // Six buttons make the first row, from 286 to 994, which centres it on the 1280 width; the
    // other seven start at 272.
    EXPECT_FLOAT_EQ(bs[0].rect.x, 286.0f);
    EXPECT_FLOAT_EQ(bs[0].rect.y, 16.0f);
    EXPECT_EQ(bs[5].key, ar ? "pack" : "exit");
    EXPECT_FLOAT_EQ(bs[5].rect.x + bs[5].rect.w, 1280.0f - 286.0f);
    EXPECT_EQ(bs[6].key, ar ? "reset" : "add");
    EXPECT_FLOAT_EQ(bs[6].rect.y, 74.0f);
    EXPECT_FLOAT_EQ(bs[6].rect.x, (1280.0f - 736.0f) / 2);
    for (size_t i = 1; i < bs.size(); ++i) {
      EXPECT_FLOAT_EQ(bs[i].rect.h, 52.0f);
      // Neighbours are compared only within a row, which skips the step from button 5 to 6.
      if (bs[i].rect.y == bs[i - 1].rect.y) {
        EXPECT_FLOAT_EQ(bs[i].rect.x, bs[i - 1].rect.x + bs[i - 1].rect.w + 8);
      }
    }
  }
  T::set_lang("en");
}

}  // namespace
}  // namespace qv
