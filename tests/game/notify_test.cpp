// The reminder plan: the planner's cases, one reminder a local day for any
// state and minute, refresh against a scripted service, the permission ask
// and the dry run.
#include <set>

#include "tests/game/profile2_fixture.hpp"

#include "core/rng.hpp"
#include "game/fake_backend.hpp"
#include "game/league.hpp"
#include "game/notify.hpp"
#include "game/streak.hpp"

namespace profile2 {
namespace {

using qv::FakeNotifyService;
using qv::Notify;

// Adds the cleanup of the planner's static hooks, forced state and last plan, and of the faked
// streak and league, so that no test inherits another's service or developer state.
class Reminders : public Economy {
 protected:
  void TearDown() override {
    Notify::drop_service();
    Notify::factory = nullptr;
    Notify::notify_on = nullptr;
    Notify::forced.reset();
    Notify::last_plan.clear();
    qv::League::clear();
    qv::Streak::faked = false;
    Economy::TearDown();
  }
  // Installs a scripted service and returns it.
  FakeNotifyService* fake_service(bool granted) {
    auto s = std::make_unique<FakeNotifyService>();
    s->granted = granted;
    FakeNotifyService* raw = s.get();
    // A unique_ptr captured directly would make the lambda move-only; the shared holder keeps it
    // copyable. The factory can hand the service out once, and a second call would return null.
    auto holder = std::make_shared<std::unique_ptr<FakeNotifyService>>(std::move(s));
    Notify::factory = [holder]() -> std::unique_ptr<qv::NotifyService> { return std::move(*holder); };
    // Drops a service Notify may already hold, so that its next use goes to the new factory. The
    // raw pointer is valid only while the service lives, so don't use it after another drop.
    Notify::drop_service();
    return raw;
  }
};

// 2026-01-12, a Monday, 14:00 UTC: 17:00 at UTC+3.
constexpr int64_t kMonday = 1768226400;

// Builds a streak in the shape the planner reads. day_end is midnight at UTC+3 as unix time, hence
// the 3 hours taken off: for kMonday it is 21:00 UTC, 7 hours ahead.
Json streak_at(int64_t now, int n, bool kept) {
  const int64_t day = qv::Streak::day_of(now);
  return Json{{"n", n}, {"alive", true}, {"kept", kept}, {"day", day}, {"day_end", (day + 1) * kDay - 3 * 3600}};
}

std::vector<std::string> keys(const std::vector<Json>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r["key"].get<std::string>());
  return out;
}

// Regular reminders come at the minute the game was left, moved into the span from 10:00 to 21:00
// (600 to 1260).
TEST(NotifyPlan, RegularRemindersMoveIntoTheDay) {
  struct Case {
    int minute, at;
  } cases[] = {{23 * 60, 21 * 60}, {7 * 60, 10 * 60}, {15 * 60 + 20, 15 * 60 + 20}, {0, 600}, {1439, 1260}};
  for (const auto& c : cases) {
    const auto rows = Notify::plan(c.minute);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(keys(rows), (std::vector<std::string>{"daily", "squad", "trail", "last"}));
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(rows[i]["id"], static_cast<int>(i) + 1);
      // Leaving at 23:00 shifts the time by (1260 - 1380) * 60 = -7200 seconds, so the first
      // reminder, one day on, comes after 86400 - 7200 = 79200 seconds.
      EXPECT_EQ(rows[i]["delay"], int64_t{Notify::DAYS[i]} * kDay + (c.at - c.minute) * 60) << c.minute;
      EXPECT_EQ(rows[i]["args"], Json::array());
    }
  }
  EXPECT_EQ(keys(Notify::plan(600, Json{{"tribe", true}}))[2], "tribe");
}

// The evening slot is 20:00. A streak not yet kept today adds a fifth reminder tonight; one kept
// today turns tomorrow's "daily" into "streak_keep" and adds none. The slot needs 45 minutes'
// notice, so 19:15 still gets it and 19:16 doesn't. A streak of 1, a broken one or a missing "now"
// leaves the four regular rows.
TEST(NotifyPlan, EveningAndStreakCases) {
  const int64_t at17 = kMonday;
  struct Case {
    const char* what;
    int minute;
    Json state;
    std::vector<std::string> keys;
  } cases[] = {
      {"streak of 5 not kept", 1020, {{"now", at17}, {"streak", streak_at(at17, 5, false)}},
       {"streak_save", "daily", "squad", "trail", "last"}},
      {"the same kept today", 1020, {{"now", at17}, {"streak", streak_at(at17, 5, true)}},
       {"streak_keep", "squad", "trail", "last"}},
      {"19:16", 1156, {{"now", at17 + 136 * 60}, {"streak", streak_at(at17, 5, false)}},
       {"daily", "squad", "trail", "last"}},
      {"19:15", 1155, {{"now", at17 + 135 * 60}, {"streak", streak_at(at17, 5, false)}},
       {"streak_save", "daily", "squad", "trail", "last"}},
      {"streak of 1", 1020, {{"now", at17}, {"streak", streak_at(at17, 1, false)}},
       {"daily", "squad", "trail", "last"}},
      {"no now", 1020, {{"streak", streak_at(at17, 5, true)}}, {"daily", "squad", "trail", "last"}},
      {"streak already broken", 1020, {{"now", at17}, {"streak", {{"n", 5}, {"alive", false}}}},
       {"daily", "squad", "trail", "last"}},
  };
  for (const auto& c : cases) {
    const auto rows = Notify::plan(c.minute, c.state);
    EXPECT_EQ(keys(rows), c.keys) << c.what;
  }
  const auto save = Notify::plan(1020, cases[0].state);
  EXPECT_EQ(save[0]["id"], Notify::TONIGHT);
  EXPECT_EQ(save[0]["delay"], 3 * 3600);
  EXPECT_EQ(save[0]["args"], Json::array({5}));
  const auto keep = Notify::plan(1020, cases[1].state);
  // This one takes the place of "daily" and so keeps id 1. From 17:00 to 20:00 tomorrow is 24 + 3
  // hours.
  EXPECT_EQ(keep[0]["id"], 1);
  EXPECT_EQ(keep[0]["delay"], kDay + 3 * 3600);
  EXPECT_EQ(keep[0]["args"], Json::array({5}));
}

TEST(NotifyPlan, LeagueEveningCases) {
  // The week ends 4 hours after 20:00 of the Saturday (at UTC+3).
  const int64_t end = qv::League::week_start(qv::League::week_of(kMonday) + 1);
  // This is Saturday 17:00 at UTC+3, which has to agree with the minute 1020 given to plan()
  // below: 20:00 is then 3 hours away.
  const int64_t now = end - 7 * 3600;
  // Each state also holds an unkept streak of 5, so "streak_save" in the first row shows that the
  // league reminder was passed over.
  auto state = [&](int place, int target, int gap, int64_t ends) {
    return Json{{"now", now},
                {"streak", streak_at(now, 5, false)},
                {"league", {{"ends", ends}, {"place", place}, {"target", target}, {"gap", gap}}}};
  };
  // The args of "league_close" are hours, place, gap and target; "league_hold", for a target equal
  // to the own place, takes hours and place. Hours count from 20:00 and round up, so a week ending
  // one second after 20:00 gives 1. A gap of 120 still earns the reminder and 400 doesn't.
  struct Case {
    Json state;
    std::string key;
    Json args;
  } cases[] = {
      {state(9, 7, 34, end), "league_close", Json::array({4, 9, 34, 7})},
      {state(2, 2, 0, end), "league_hold", Json::array({4, 2})},
      {state(9, 7, 120, end), "league_close", Json::array({4, 9, 120, 7})},
      {state(9, 7, 400, end), "streak_save", Json::array({5})},
      {state(9, 7, 34, end + 2 * 3600 + 1), "streak_save", Json::array({5})},  // more than 6 hours
      {state(9, 7, 34, end + 2 * 3600), "league_close", Json::array({6, 9, 34, 7})},
      {state(9, 7, 34, end - 4 * 3600 + 1), "league_close", Json::array({1, 9, 34, 7})},
      {state(9, 7, 34, end - 4 * 3600), "streak_save", Json::array({5})},  // already over by 20:00
      {state(0, 7, 34, end), "streak_save", Json::array({5})},
  };
  for (const auto& c : cases) {
    const auto rows = Notify::plan(1020, c.state);
    // Four regular rows and one for the evening: the league reminder replaces the streak's instead
    // of joining it.
    ASSERT_EQ(rows.size(), 5u) << c.state.dump();
    EXPECT_EQ(rows[0]["key"], c.key) << c.state.dump();
    EXPECT_EQ(rows[0]["args"], c.args) << c.state.dump();
  }
}

// Every state the planner can meet, left at any minute: no two reminders on
// one local day and every delay above 0.
TEST(NotifyPlan, NeverTwoRemindersOnOneLocalDay) {
  qv::Rng rng(77);
  for (int round = 0; round < 20000; ++round) {
    // The range runs past both ends of the day because plan() has to clamp the minute. The check
    // below clamps it the same way to find the local day.
    const int minute = static_cast<int>(rng.randi_range(-30, 1470));
    const int64_t now = rng.randf() < 0.1 ? 0 : kMonday + rng.randi_range(-3 * kDay, 3 * kDay);
    Json st{{"now", now}, {"tribe", rng.randf() < 0.5}};
    if (rng.randf() < 0.8) {
      // The streak's day may be one before or after today, so stale records are planned too.
      const int64_t day = qv::Streak::day_of(now) + rng.randi_range(-1, 1);
      st["streak"] = Json{{"n", rng.randi_range(0, 9)},
                          {"alive", rng.randf() < 0.8},
                          {"kept", rng.randf() < 0.5},
                          {"day", day},
                          {"day_end", (day + 1) * kDay - 3 * 3600}};
    }
    if (rng.randf() < 0.6) {
      st["league"] = Json{{"ends", now + rng.randi_range(-kDay, 2 * kDay)},
                          {"place", rng.randi_range(0, 30)},
                          {"target", rng.randi_range(1, 7)},
                          {"gap", rng.randi_range(-5, 200)}};
    }
    const auto rows = Notify::plan(minute, st);
    const int m = std::clamp(minute, 0, 1439);
    std::set<int64_t> days, ids;
    for (const auto& r : rows) {
      const int64_t delay = r["delay"].get<int64_t>();
      ASSERT_GT(delay, 0) << st.dump() << " at " << minute;
      // Counts local days from the midnight before leaving. At 17:00 a delay of 3 hours gives
      // 72000 / 86400 = 0, tonight, and 27 hours give 158400 / 86400 = 1, tomorrow. insert()
      // reports false for a day already taken.
      ASSERT_TRUE(days.insert((m * 60 + delay) / kDay).second) << st.dump() << " at " << minute;
      ASSERT_TRUE(ids.insert(r["id"].get<int64_t>()).second);
    }
    ASSERT_GE(rows.size(), 4u);
  }
}

TEST_F(Reminders, WordsInBothLanguages) {
  qv::T::set_lang("en");
  // The args fill the text as hours, place, gap and target. The number also picks the word form,
  // so a streak of 1 reads "1 day".
  auto w = Notify::words("league_close", Json::array({4, 9, 34, 7}));
  EXPECT_EQ(w[1], "The league ends in 4 hours. You're in place 9, 34 points from place 7.");
  w = Notify::words("streak_save", Json::array({1}));
  EXPECT_EQ(w[1], "You've fought 1 day in a row. One battle today keeps it going.");
  qv::T::set_lang("ar");
  w = Notify::words("league_hold", Json::array({4, 2}));
  EXPECT_EQ(w[1], "ينتهي الدوري بعد 4 ساعات وأنت في المركز 2. حافظ عليه!");
  EXPECT_FALSE(Notify::words("daily")[0].empty());
}

TEST_F(Reminders, RefreshSchedulesThePlanOnlyWhenOnAndPermitted) {
  clock.set_offset(3 * 3600);
  FakeNotifyService* s = fake_service(true);
  Notify::refresh();
  EXPECT_EQ(s->setups, 1);
  // All five ids are cancelled although four get scheduled, so an evening reminder left from an
  // earlier plan goes too.
  EXPECT_EQ(s->cancelled, (std::vector<int>{1, 2, 3, 4, 5}));
  ASSERT_EQ(s->scheduled.size(), Notify::last_plan.size());
  ASSERT_EQ(s->scheduled.size(), 4u);  // no streak or league without a backend
  EXPECT_EQ(s->scheduled[0].id, 1);
  EXPECT_EQ(s->scheduled[0].channel, "reminders");
  EXPECT_EQ(s->scheduled[0].icon, "ic_talvek_notify");
  EXPECT_EQ(s->scheduled[0].title, std::string(qv::T::t("nt_daily_t")));
  EXPECT_EQ(s->scheduled[0].delay, kDay);  // left at 15:00 local: same time tomorrow
  ASSERT_EQ(s->channels.size(), 1u);
  EXPECT_EQ(s->channels[0].substr(0, 10), "reminders|");

  s->scheduled.clear();
  s->cancelled.clear();
  // Switched off, refresh still cancels but leaves the plan empty. A hook that isn't set counts as
  // on.
  Notify::notify_on = [] { return false; };
  Notify::refresh();
  EXPECT_TRUE(Notify::last_plan.empty());
  EXPECT_EQ(s->cancelled, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(s->scheduled.empty());

  Notify::notify_on = nullptr;
  s->granted = false;  // refused: cancels, plans, schedules nothing
  Notify::refresh();
  EXPECT_EQ(Notify::last_plan.size(), 4u);
  EXPECT_TRUE(s->scheduled.empty());
}

TEST_F(Reminders, StateNowTakesTheLiveStreakAndLeague) {
  qv::FakeBackend backend;
  qv::Streak::fake(6, false);
  qv::League::fake(2, 9, 180);
  Profile::data["tribe"] = "t1";
  const Json st = Notify::state_now();
  EXPECT_EQ(st["tribe"], true);
  EXPECT_EQ(st["now"], kNoon);
  EXPECT_EQ(st["streak"]["n"], 6);
  EXPECT_EQ(st["streak"]["kept"], false);
  EXPECT_EQ(st["streak"]["day_end"], kNoon + qv::Streak::day_left());
  EXPECT_EQ(st["league"]["place"], 9);
  // Tier 2 promotes seven places, so from place 9 the goal is the last of them.
  EXPECT_EQ(st["league"]["target"], 7);
  EXPECT_EQ(st["league"]["gap"], qv::League::to_place(7));
  qv::League::fake(2, 5, 180);
  EXPECT_EQ(Notify::state_now()["league"]["target"], 3);  // promoted already: reach a prize
  qv::League::fake(2, 2, 180);
  EXPECT_EQ(Notify::state_now()["league"]["target"], 2);  // hold
  EXPECT_EQ(Notify::state_now()["league"]["gap"], 0);
  qv::League::fake(5, 6, 180);
  EXPECT_EQ(Notify::state_now()["league"]["target"], 3);  // top tier: reach place 3
}

TEST_F(Reminders, AskOnceFromTheSecondLoginDay) {
  FakeNotifyService* s = fake_service(false);
  s->answer = true;
  Notify::maybe_ask(1);
  EXPECT_EQ(s->requests, 0);
  EXPECT_FALSE(Profile::tip_seen("notify_asked"));
  // Neither the first day nor the switched-off setting uses up the single ask: the later call for
  // day 2 still makes the request.
  Notify::notify_on = [] { return false; };
  Notify::maybe_ask(2);
  EXPECT_EQ(s->requests, 0);
  Notify::notify_on = nullptr;
  Notify::maybe_ask(2);
  EXPECT_EQ(s->requests, 1);
  EXPECT_TRUE(Profile::tip_seen("notify_asked"));
  EXPECT_FALSE(event("notify_asked").is_null());
  EXPECT_FALSE(event("notify_allowed").is_null());
  EXPECT_EQ(s->scheduled.size(), 4u);  // granted: the plan is refreshed
  Notify::maybe_ask(3);
  EXPECT_EQ(s->requests, 1);

  // Notify puts this callback on the service; calling it plays the part of a reminder with id 3
  // being opened.
  s->on_opened(3);
  EXPECT_EQ(event("notify_opened")["id"], 3);
}

TEST_F(Reminders, AskWithoutServiceOnlyRefreshes) {
  EXPECT_FALSE(Notify::available());
  EXPECT_FALSE(Notify::allowed());
  // Without a service the ask still counts as done, but no event is logged since no request went
  // out. The plan is made even though there is nothing to schedule it on.
  Notify::ask();
  EXPECT_TRUE(Profile::tip_seen("notify_asked"));
  EXPECT_TRUE(event("notify_asked").is_null());
  EXPECT_EQ(Notify::last_plan.size(), 4u);
}

TEST_F(Reminders, RefusedPermissionIsLogged) {
  FakeNotifyService* s = fake_service(false);
  s->answer = false;
  Notify::ask();
  EXPECT_FALSE(event("notify_refused").is_null());
  EXPECT_TRUE(s->scheduled.empty());
}

TEST_F(Reminders, DryRunPassesAndLeavesTheSaveAlone) {
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  // A value of its own lets the comparison below notice if the dry run overwrites the league and
  // fails to put it back.
  Profile::data["league"]["pts"] = 77;
  const Json league = Profile::data["league"], days = Profile::data["days"];
  EXPECT_TRUE(Notify::dry_run());
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "NOTIFY DRY RUN PASSED");
  // Counting the passed cases also catches one that was skipped without printing FAIL.
  int oks = 0;
  for (const auto& l : lines) {
    EXPECT_EQ(l.find("FAIL"), std::string::npos) << l;
    if (l.rfind("notifytest: ok ", 0) == 0) ++oks;
  }
  EXPECT_EQ(oks, 11);
  EXPECT_EQ(Profile::data["league"], league);
  EXPECT_EQ(Profile::data["days"], days);
  EXPECT_FALSE(qv::League::faked);
  EXPECT_FALSE(qv::Streak::faked);
  EXPECT_FALSE(Notify::forced.has_value());
}

}  // namespace
}  // namespace profile2
