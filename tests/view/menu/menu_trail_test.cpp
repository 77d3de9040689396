// The trail page without a screen: starting a run through the trail service
// (one at a time, the daily run on chapter 1, the practice fallback and the
// refusals), the chapters that are still shut and the risk card, the strip of
// held coins and raids, and what closing the page forgets.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/clock.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "net/trail_net.hpp"
#include "tests/view/menu/menu_fixture.hpp"
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

class MenuTrail : public MenuFixture {
 protected:
  void SetUp() override {
    TrailNet::reset();
    start(std::filesystem::path(QV_BINARY_DIR) / "no_assets_here");
    Profile::data["matches"] = 40;  // the trail is open on the home screen
    open_menu(&yard);
    yard.trail.connect([this](Json cfg) { started.push_back(std::move(cfg)); });
  }
  void TearDown() override {
    TrailNet::reset();
    MenuFixture::TearDown();
  }
  // The page open and settled, as the player sees it.
  void open_page() {
    ui->trail._open_trail_page();
    run(1.0);
  }
  // Taps the middle of the first drawn text that reads `s`.
  bool tap_text(std::string_view s) {
    const auto hits = ci.texts(s);
    if (hits.empty()) return false;
    ui->touch(hits.front()->bounds.center());
    frame();
    return true;
  }
  bool drawn(std::string_view s) const { return !ci.texts(s).empty(); }
  static size_t starts(const FakeBackend& fb) {
    size_t n = 0;
    for (const auto& c : fb.calls) n += json_str(c.body, "do") == "trail_start";
    return n;
  }
  std::string toast() const { return ui->_toast ? ui->_toast->text : std::string(); }
  // A trail state that a backend would send: the device's own, changed by `edit`.
  static Json state_with(const std::function<void(Json&)>& edit) {
    Json s = Profile::trail_state(clock::unix_now());
    edit(s);
    return s;
  }
  static Json answer(const Json& result) { return Json{{"_code", 200}, {"ok", true}, {"result", result}}; }
  static Json refusal(std::string_view why) { return Json{{"_code", 200}, {"ok", false}, {"why", why}}; }
  std::vector<Json> started;
};

TEST_F(MenuTrail, AStartAsksTheServiceOnceAndHandsItsRunToTheRoot) {
  FakeBackend fb;
  TrailNet::state = state_with([](Json& s) { s["open"] = 3; });
  ui->nav.trail_ch = 2;
  ui->trail._start_trail(false);
  ASSERT_EQ(fb.waiting(), 1u);
  EXPECT_TRUE(ui->trail.starting);
  // While the answer is out, every other start is ignored.
  ui->trail._start_trail(false);
  ui->trail._start_trail(true);
  ui->trail._start_trail(false, 0);
  EXPECT_EQ(fb.waiting(), 1u);
  EXPECT_EQ(fb.calls.back().body, (Json{{"do", "trail_start"}, {"chapter", 2}, {"daily", false}}));
  ASSERT_TRUE(fb.reply(answer(Json{{"run", "r-7"}, {"captive", "faris"}, {"daily", ""}})));
  EXPECT_FALSE(ui->trail.starting);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(json_str(started[0], "run"), "r-7");
  EXPECT_EQ(json_int(started[0], "chapter"), 2);
  EXPECT_TRUE(toast().empty());

  // A daily run is always chapter 1; a revenge run names its raid.
  struct Case {
    bool daily;
    int revenge;
    Json body;
  };
  for (const Case& c : {Case{true, -1, Json{{"do", "trail_start"}, {"chapter", 1}, {"daily", true}}},
                        Case{false, 2, Json{{"do", "trail_start"}, {"chapter", 3}, {"daily", false}, {"revenge", 2}}}}) {
    ui->nav.trail_ch = 3;
    ui->trail._start_trail(c.daily, c.revenge);
    ASSERT_EQ(fb.waiting(), 1u);
    EXPECT_EQ(fb.calls.back().body, c.body);
    fb.reply(answer(Json{{"run", "r-8"}, {"daily", c.daily ? "swarm" : ""}}));
  }
  EXPECT_EQ(started.size(), 3u);
}

TEST_F(MenuTrail, RefusalsAreToldAndAnUnreachableBackendGivesAPracticeRun) {
  struct Case {
    std::string why;
    const char* toast;
    bool practice;
  };
  const std::vector<Case> cases = {{"tries", "tr_why_tries", false},    {"locked", "tr_why_locked", false},
                                   {"busy", "tr_why_busy", false},      {"no_such_word", "tr_why_offline", false},
                                   {"offline", "tr_net_practice", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    started.clear();
    ui->_toast.reset();
    FakeBackend fb;
    TrailNet::state = state_with([](Json& s) { s["open"] = 2; });
    ui->nav.trail_ch = 2;
    ui->trail._start_trail(true);
    ASSERT_TRUE(fb.reply(refusal(c.why)));
    EXPECT_FALSE(ui->trail.starting);
    EXPECT_EQ(toast(), T::t(c.toast));
    if (!c.practice) {
      EXPECT_TRUE(started.empty());
      continue;
    }
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(json_bool(started[0], "practice"));
    EXPECT_EQ(json_int(started[0], "chapter"), 1) << "the daily run stays on chapter 1";
    EXPECT_EQ(json_str(started[0], "run"), "");
  }
  // A backend that is known but not signed in turns the start into practice at once.
  started.clear();
  ui->_toast.reset();
  FakeBackend fb;
  fb.set_state("connecting");
  ui->nav.trail_ch = 1;
  ui->trail._start_trail(false);
  EXPECT_EQ(toast(), T::t("tr_net_practice"));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_TRUE(json_bool(started[0], "practice"));
}

TEST_F(MenuTrail, OnTheDeviceTheSaveRefusesAShutChapterAndSpentTries) {
  // No backend: the progress is the device's own and the run counts.
  ui->nav.trail_ch = 3;
  ui->trail._start_trail(false);
  EXPECT_EQ(toast(), T::t("tr_why_locked"));
  EXPECT_TRUE(started.empty());
  Profile::trail()["day"] = Profile::trail_day();
  Profile::trail()["day_tries"] = Profile::TRAIL_DAILY_TRIES;
  ui->trail._start_trail(true);
  EXPECT_EQ(toast(), T::t("tr_why_tries"));
  EXPECT_TRUE(started.empty());
  ui->nav.trail_ch = 1;
  ui->trail._start_trail(false);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_FALSE(json_bool(started[0], "practice"));
  EXPECT_FALSE(ui->trail.starting);
}

TEST_F(MenuTrail, TheDailyButtonWaitsForTriesAndForAStartUnderWay) {
  FakeBackend fb;
  TrailNet::state = state_with([](Json& s) { s["tries_left"] = 0; });
  ui->_open("trail");
  run(1.0);
  EXPECT_TRUE(drawn(T::t("tr_why_tries")));
  EXPECT_FALSE(drawn(T::t("tr_day_play")));
  ASSERT_TRUE(tap_text(T::t("tr_why_tries")));
  EXPECT_EQ(starts(fb), 0u) << "no tries: the button can't be pressed";
  TrailNet::state["tries_left"] = 2;
  run(1.1);
  ASSERT_TRUE(tap_text(T::t("tr_day_play")));
  ASSERT_EQ(starts(fb), 1u);
  EXPECT_TRUE(json_bool(fb.calls.back().body, "daily"));
  // While it runs, the set-out button reads "..." and nothing starts again.
  run(0.2);
  EXPECT_TRUE(drawn("..."));
  EXPECT_FALSE(drawn(T::t("tr_go")));
  ASSERT_TRUE(tap_text("..."));
  ASSERT_TRUE(tap_text(T::t("tr_day_play")));
  EXPECT_EQ(starts(fb), 1u);
}

TEST_F(MenuTrail, ShutChaptersCantBeChosenAndAHardOneWarnsFirst) {
  open_page();
  EXPECT_EQ(ui->nav.trail_ch, 1);
  const std::string first = std::string(T::t("map_trail1")), second = std::string(T::t("map_trail2"));
  EXPECT_TRUE(drawn(T::f("tr_ch_locked", first)));
  EXPECT_TRUE(drawn(T::f("tr_ch_locked", second)));
  ASSERT_TRUE(tap_text(T::t("map_trail3")));
  EXPECT_EQ(ui->nav.trail_ch, 1);
  EXPECT_EQ(ui->trail.warn, 0);
  // A fair chapter is chosen without the card.
  ASSERT_TRUE(tap_text(first));
  EXPECT_EQ(ui->trail.warn, 0);

  // Both chapters open; two fighters at level 4 make the second hard, the
  // third (level 7) stays dangerous.
  Profile::trail()["cleared"] = 2;
  const auto owned = Profile::unlocked_ids();
  ASSERT_GE(owned.size(), 2u);
  for (size_t i = 0; i < 2; ++i) Profile::data["fighters"][owned[i]]["level"] = 4;
  ui->_close();
  open_page();
  EXPECT_EQ(ui->nav.trail_ch, 3) << "the page opens on the open chapter";
  struct Case {
    const char* map;
    int chapter;
    const char* title;
    std::string have;
  };
  for (const Case& c : {Case{"map_trail2", 2, "tr_warn_t1", T::f("tr_warn_have", 2)},
                        Case{"map_trail3", 3, "tr_warn_t2", T::f("tr_warn_have", 0)}}) {
    SCOPED_TRACE(c.map);
    ASSERT_TRUE(tap_text(T::t(c.map)));
    EXPECT_EQ(ui->nav.trail_ch, c.chapter);
    EXPECT_EQ(ui->trail.warn, c.chapter);
    frame();
    EXPECT_TRUE(drawn(T::t(c.title)));
    EXPECT_TRUE(drawn(c.have));
    // The veil shuts it only after 0.4 s.
    ui->touch({20, 20});
    EXPECT_EQ(ui->trail.warn, c.chapter);
    run(0.5);
    ui->touch({20, 20});
    EXPECT_EQ(ui->trail.warn, 0);
    EXPECT_EQ(ui->_panel, "trail");
    frame();
  }
  // "Try anyway" keeps the chapter; "Upgrade" goes to the fighters.
  ASSERT_TRUE(tap_text(T::t("map_trail2")));
  run(0.3);
  ASSERT_TRUE(tap_text(T::t("tr_warn_try")));
  EXPECT_EQ(ui->trail.warn, 0);
  EXPECT_EQ(ui->nav.trail_ch, 2);
  ASSERT_TRUE(tap_text(T::t("map_trail2")));
  run(0.3);
  ASSERT_TRUE(tap_text(T::t("tr_warn_up")));
  EXPECT_EQ(ui->trail.warn, 0);
  EXPECT_EQ(ui->_panel, "fighters");
}

// Held coins come only from the backend's raid records (a device alone has
// no raiders): adopted and then offline, the claim waits for the connection
// and the device pays nothing itself, so nothing is paid twice.
TEST_F(MenuTrail, HeldCoinsOfflineWaitForTheConnection) {
  Json& t = Profile::trail();
  EXPECT_EQ(json_int(t, "held_coins"), 0) << "the device's own record holds none";
  t["held"] = 2;
  t["held_coins"] = 80;
  TrailNet::state = Json::object();
  const int64_t coins = json_int(Profile::data, "coins");
  open_page();
  const std::string held = T::f("tr_held", 2, 80);
  ASSERT_TRUE(drawn(held));
  ASSERT_TRUE(tap_text(held));
  EXPECT_EQ(toast(), T::t("tr_held_later"));
  EXPECT_EQ(json_int(Profile::data, "coins"), coins);
  EXPECT_EQ(json_int(Profile::trail(), "held_coins"), 80);
}

TEST_F(MenuTrail, HeldCoinsOfferOnlyTheClaimAndRaidsToggleTheList) {
  FakeBackend fb;
  const Json raids = Json::array({Json{{"by", "Omar"}}, Json{{"by", "Layla"}, {"back", true}}, Json{{"by", ""}}});
  TrailNet::state = state_with([&](Json& s) {
    s["trail"]["raids"] = raids;
    s["trail"]["held"] = 3;
    s["trail"]["held_coins"] = 120;
  });
  fb.responder = [&](const Json& body) {
    if (json_str(body, "do") == "trail_held_claim") {
      Json after = TrailNet::state;
      after["trail"]["held"] = 0;
      after["trail"]["held_coins"] = 0;
      return answer(Json{{"coins", 120}, {"state", after}});
    }
    return answer(TrailNet::state);
  };
  open_page();
  const std::string held = T::f("tr_held", 3, 120);
  EXPECT_TRUE(drawn(held));
  EXPECT_FALSE(drawn(T::f("tr_raids_n", 3)));
  ASSERT_TRUE(tap_text(held));
  EXPECT_FALSE(ui->trail.raids) << "while coins wait the strip only claims them";
  EXPECT_EQ(json_str(fb.calls.back().body, "do"), "trail_held_claim");
  EXPECT_EQ(toast(), T::f("tr_held_got", 120));

  // Then the strip tells the raids and opens their list, newest first.
  run(1.1);
  const std::string count = T::f("tr_raids_n", 3);
  ASSERT_TRUE(drawn(count));
  ASSERT_TRUE(tap_text(count));
  EXPECT_TRUE(ui->trail.raids);
  run(1.1);
  EXPECT_TRUE(drawn(T::t("tr_raids")));
  EXPECT_TRUE(drawn(T::t("tr_raids_back")));
  EXPECT_FALSE(drawn(T::t("tr_day_title")));
  const auto unknown = ci.texts("؟"), back = ci.texts(T::f("tr_raid_back", "Layla")), first = ci.texts("Omar");
  ASSERT_FALSE(unknown.empty());
  ASSERT_FALSE(back.empty());
  ASSERT_FALSE(first.empty());
  EXPECT_LT(unknown.front()->bounds.y, back.front()->bounds.y);
  EXPECT_LT(back.front()->bounds.y, first.front()->bounds.y);
  // The revenge next to Layla's row names her raid by its place in the record.
  fb.responder = nullptr;
  const auto revenge = ci.texts(T::t("tr_revenge"));
  ASSERT_EQ(revenge.size(), 3u);
  ui->touch(revenge[1]->bounds.center());
  ASSERT_EQ(fb.waiting(), 1u);
  EXPECT_EQ(json_int(fb.calls.back().body, "revenge", -1), 1);
  EXPECT_EQ(json_str(fb.calls.back().body, "do"), "trail_start");
  // Back to the daily card.
  fb.reply(refusal("busy"));
  run(0.2);
  ASSERT_TRUE(tap_text(T::t("tr_raids_back")));
  EXPECT_FALSE(ui->trail.raids);
}

TEST_F(MenuTrail, WhatTheRunGaveShowsUntilThePageCloses) {
  struct Case {
    Json given;
    std::string text;
  };
  const std::string from = std::string(T::t("tr_given")) + "  ";
  const std::vector<Case> cases = {
      {Json{{"practice", true}, {"result", Json::object()}}, std::string(T::t("tr_given_practice"))},
      {Json{{"later", true}, {"result", Json::object()}}, std::string(T::t("tr_given_later"))},
      // A failure alone, without the "from your run" of what was given.
      {Json{{"failed", true}, {"result", Json::object()}}, std::string(T::t("tr_given_failed"))},
      {Json{{"coins", 140}, {"chest", 5}, {"piece", 2}, {"opened", 2}},
       from + T::f("tr_given_coins", 140) + "  •  " + std::string(T::t("chest_gold")) + "  •  " +
           T::f("tr_given_piece", T::count(2, "n_piece")) + "  •  " +
           T::f("tr_given_opened", std::string(T::t("map_trail2")))},
      {Json{{"coins", 0}, {"unlocked", "faris"}, {"revenge", true}},
       from + T::f("tr_given_unlocked", T::unit_name("faris")) + "  •  " + std::string(T::t("tr_given_revenge"))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TrailNet::given = c.given;
    open_page();
    EXPECT_TRUE(drawn(c.text));
    EXPECT_EQ(ui->trail.cache.given_failed, json_bool(c.given, "failed")) << "the strip's red";
    ui->_close();
    EXPECT_TRUE(TrailNet::given.empty());
    run(0.5);
    open_page();
    EXPECT_FALSE(drawn(c.text)) << "reopened without the strip";
    ui->_close();
    run(0.5);
  }
  // Closing also shuts the risk card.
  Profile::trail()["cleared"] = 2;
  open_page();
  ui->trail.warn = 3;
  ui->_close();
  EXPECT_EQ(ui->trail.warn, 0);
}

TEST_F(MenuTrail, TheCaptiveShowsItsPiecesOrThatEveryoneIsFree) {
  const std::string id = Profile::trail_captive(1);
  ASSERT_FALSE(id.empty());
  Profile::trail()["pieces"][id] = 1;
  open_page();
  EXPECT_TRUE(drawn(T::f("tr_captive", T::unit_name(id))));
  EXPECT_FALSE(drawn(T::t("tr_all_free")));
  ui->_close();
  run(0.5);
  TrailNet::state = state_with([](Json& s) { s["captives"][0] = ""; });
  ui->_open("trail");
  run(1.0);
  EXPECT_TRUE(drawn(T::t("tr_all_free")));
  EXPECT_FALSE(drawn(T::f("tr_captive", T::unit_name(id))));
}

TEST_F(MenuTrail, ThePassClaimsAStepOnceItsPointsAreReached) {
  Profile::trail()["pass"] = 12;
  EXPECT_TRUE(ui->trail._trail_pass_ready());
  const int64_t coins = json_int(Profile::data, "coins");
  open_page();
  EXPECT_TRUE(drawn("10 / 10"));
  ASSERT_TRUE(tap_text(T::t("news_take")));
  EXPECT_EQ(json_int(Profile::data, "coins"), coins + Profile::TRAIL_PASS[0].n);
  EXPECT_EQ(json_int(Profile::trail(), "pass_claimed"), 1);
  EXPECT_FALSE(ui->trail._trail_pass_ready());
  run(1.1);
  EXPECT_TRUE(drawn("12 / 25"));
  // Not enough points: the button is grey and takes nothing.
  ASSERT_TRUE(tap_text(T::t("news_take")));
  EXPECT_EQ(json_int(Profile::trail(), "pass_claimed"), 1);
  Profile::trail()["pass_claimed"] = int(Profile::TRAIL_PASS.size());
  TrailNet::refresh();
  run(1.1);
  EXPECT_TRUE(drawn(T::t("tr_pass_done")));
  EXPECT_FALSE(ui->trail._trail_pass_ready());
}

}  // namespace
}  // namespace qv
