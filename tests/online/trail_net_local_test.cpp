// The trail's state on the device and against a scripted session: the local
// state, starts and their refusals, practice runs, bot raiders, the report
// loop with its advert waits, and answers that can't be used.
#include "net/trail_net.hpp"

#include "tests/online/trail_net_fixture.hpp"

using qv::Json;
using qv::TrailNet;

namespace {

// Adds the trail to the device fixture. TrailNet keeps its state in statics, so it is reset on
// both sides of a test, and it waits on the fixture's frame loop, which moves only when a test
// calls pass(). Without scripted() there is no session and runs are settled on the save; with it,
// each call is answered by the test's own function.
class Trail : public devicetest::OnDevice {
 protected:
  void SetUp() override {
    OnDevice::SetUp();
    TrailNet::reset();
    TrailNet::loop = &loop;
  }
  void TearDown() override {
    // Undone in the reverse order of SetUp: TrailNet lets go of the loop and its state before the
    // base drops the backend and the user folder.
    TrailNet::reset();
    TrailNet::loop = nullptr;
    OnDevice::TearDown();
  }
  // Returns what the callback got, which works only when the answer arrives inside the call, as it
  // does without a backend or with a responder. The placeholder is a string, which doesn't count
  // as empty, so a callback that never ran can't pass for a refusal. The lambda refers to a local
  // and must not be called later.
  Json start(int chapter, bool daily, int revenge = -1) {
    Json got = "not answered";
    TrailNet::start(chapter, daily, revenge, [&](const Json& c) { got = c; });
    return got;
  }
};

}  // namespace

TEST_F(Trail, TheLocalStateCountsTheDaysTriesAndTheTimeLeft) {
  Json s = TrailNet::local(devicetest::kNewYear);
  EXPECT_EQ(qv::json_int(s, "day"), qv::Profile::trail_day());
  EXPECT_EQ(qv::json_int(s, "tries_left"), 3);
  EXPECT_EQ(qv::json_int(s, "open"), 1);
  EXPECT_EQ(s["captives"].size(), 3u);
  EXPECT_EQ(qv::json_int(s, "ends_in"), 86400 - 3 * 3600) << "the UTC+3 day began three hours ago";
  // 21 hours less one second after 03:00 is 23:59:59 at UTC+3, one second before the day turns.
  EXPECT_EQ(qv::json_int(TrailNet::local(devicetest::kNewYear + 21 * 3600 - 1), "ends_in"), 1);
}

TEST_F(Trail, WithoutABackendStartsRunOnTheSave) {
  // Uses up the day's three tries. The run id stays empty because no backend gave one, and the
  // raider has the five units of chapter 1.
  for (int i = 0; i < 3; ++i) {
    Json c = start(1, true);
    ASSERT_FALSE(c.empty()) << "try " << i;
    EXPECT_EQ(qv::json_str(c, "daily"), qv::Profile::trail_curse(qv::Profile::trail_day()));
    EXPECT_EQ(qv::json_str(c, "run"), "");
    EXPECT_EQ(c["raider"]["units"].size(), 5u);
  }
  EXPECT_EQ(qv::json_int(TrailNet::state, "tries_left"), 0);
  EXPECT_TRUE(start(1, true).empty());
  EXPECT_EQ(TrailNet::why, "tries");
  // Asked for without the daily flag, so the spent tries play no part and the locked chapter is
  // the reason given.
  EXPECT_TRUE(start(2, false).empty());
  EXPECT_EQ(TrailNet::why, "locked");
  // An ordinary run needs no try, so it starts with none left, and a successful start clears the
  // reason of the refusal before it.
  Json c = start(1, false);
  EXPECT_EQ(TrailNet::why, "");
  EXPECT_EQ(qv::json_str(c, "daily"), "");
  EXPECT_EQ(qv::json_str(c, "captive"), TrailNet::run_captive());
  EXPECT_TRUE(TrailNet::counts()) << "every run counts on the device";
}

TEST_F(Trail, PracticeRunsStayInsideTheOpenChapters) {
  // Chapter 3 is asked for with only the first open, so the request is brought down to 1 and not
  // refused.
  Json p = TrailNet::practice_cfg(3, false);
  EXPECT_EQ(qv::json_int(p, "chapter"), 1);
  EXPECT_TRUE(qv::json_bool(p, "practice"));
  EXPECT_EQ(qv::json_str(p, "run"), "");
  EXPECT_EQ(qv::json_str(p, "daily"), "");
  EXPECT_EQ(qv::json_str(TrailNet::practice_cfg(0, true), "daily"), qv::json_str(TrailNet::state, "curse"));
  // A state answered with a short captive list gives no captive.
  TrailNet::state = Json{{"open", 3}, {"captives", Json::array({"a"})}, {"curse", "fog"}};
  // With three chapters open the 3 now stands, but the list has a single captive and no third
  // entry to read.
  p = TrailNet::practice_cfg(3, false);
  EXPECT_EQ(qv::json_int(p, "chapter"), 3);
  EXPECT_EQ(qv::json_str(p, "captive"), "");
}

TEST_F(Trail, BotRaidersGrowWithTheChapterAndDifferEachCall) {
  struct Case {
    int chapter;
    size_t units;
    int64_t level;
  };
  // Units go 5, 6, 7 and levels 1, 3, 6 over the three chapters. Numbers outside are held to the
  // nearest end, so 9 gives what 3 gives and -1 what 1 gives.
  for (Case k : {Case{1, 5, 1}, Case{2, 6, 3}, Case{3, 7, 6}, Case{9, 7, 6}, Case{-1, 5, 1}}) {
    Json r = TrailNet::bot_raider(k.chapter);
    ASSERT_EQ(r["units"].size(), k.units) << k.chapter;
    EXPECT_EQ(qv::json_int(r, "level"), k.level);
    // Each unit is a pair of a name and a flag, and the flag is set on the first unit alone.
    EXPECT_TRUE(r["units"][0][1].get<bool>());
    for (size_t i = 1; i < k.units; ++i) EXPECT_FALSE(r["units"][i][1].get<bool>());
    EXPECT_FALSE(qv::json_str(r, "name").empty());
  }
  bool differ = false;
  const Json first = TrailNet::bot_raider(3);
  // The raider is drawn anew each time and two draws may match by chance, so up to five more are
  // tried before the test gives up.
  for (int i = 0; i < 5 && !differ; ++i) differ = TrailNet::bot_raider(3) != first;
  EXPECT_TRUE(differ);
}

TEST_F(Trail, ALocalRunIsPaidByTheSaveWithItsCaptive) {
  Json c = start(1, false);
  const int64_t coins = qv::json_int(qv::Profile::data, "coins");
  Json result{{"chapter", 1}, {"cleared", 4}, {"payout", 30}, {"doubled", false}, {"daily", ""}};
  TrailNet::finish(result);
  EXPECT_EQ(TrailNet::given["result"], result);
  // The expected rise is taken from what was given, not from the 30 in the result. The check after
  // it keeps a payment of nothing from passing.
  EXPECT_EQ(qv::json_int(qv::Profile::data, "coins"), coins + qv::json_int(TrailNet::given, "coins"));
  EXPECT_GT(qv::json_int(TrailNet::given, "coins"), 0);
}

TEST_F(Trail, StartsThroughTheBackendAndItsRefusals) {
  Json next;
  // The responder refers to next, so assigning it changes the following answer without a new
  // script.
  auto& b = scripted([&](const Json&) { return next; });
  next = Json{{"_code", 200}, {"ok", false}, {"why", "tries"}};
  EXPECT_TRUE(start(1, true, 2).empty());
  EXPECT_EQ(TrailNet::why, "tries");
  // The whole body is compared: a revenge index of 2 is sent along, while the default of -1 leaves
  // the key out, as the cases below check.
  EXPECT_EQ(b.calls.back().body, (Json{{"do", "trail_start"}, {"chapter", 1}, {"daily", true}, {"revenge", 2}}));
  struct Case {
    Json answer;
    bool bot;  // the raider is the device's own
  };
  const Json raider{{"name", "Rival"}, {"units", Json::array({Json::array({"rami", true})})}, {"level", 4}};
  const Case cases[] = {
      {Json{{"_code", 200}, {"ok", true}, {"result", {{"captive", "faris"}, {"raider", raider}, {"run", "r1"}}}}, false},
      {Json{{"_code", 200}, {"ok", true}, {"result", {{"captive", "faris"}, {"run", "r1"}}}}, true},
      {Json{{"_code", 200}, {"ok", true}, {"result", {{"captive", 5}, {"raider", {{"units", "x"}}}, {"run", 7}}}}, true},
  };
  for (const auto& k : cases) {
    next = k.answer;
    // Without a session chapter 2 is refused as locked. Here the backend's answer decides, and the
    // run starts.
    Json c = start(2, false);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(b.calls.back().body.contains("revenge"), false);
    EXPECT_EQ(qv::json_int(c, "chapter"), 2);
    if (k.bot) {
      // Six units is what bot_raider gives for chapter 2, used when the answer has no raider or
      // one whose units aren't a list.
      EXPECT_EQ(c["raider"]["units"].size(), 6u);
    } else {
      EXPECT_EQ(c["raider"], raider);
    }
  }
  // Garbage in place of a result, or no connection at all.
  for (const Json& a : {Json{{"_code", 200}, {"ok", true}, {"result", "x"}}, Json{{"_code", 500}}, Json("junk")}) {
    next = a;
    EXPECT_TRUE(start(1, false).empty());
    // An answer that can't be used gives the same reason as a lost connection, so a caller has one
    // case to handle.
    EXPECT_EQ(TrailNet::why, "offline");
  }
  b.set_state("offline");
  EXPECT_TRUE(start(1, false).empty());
  // A configured session that is offline refuses the start; it doesn't turn into a run on the save
  // as having no backend does.
  EXPECT_EQ(TrailNet::why, "offline");
  EXPECT_FALSE(TrailNet::counts());
  TrailNet::shown = "on";
  EXPECT_TRUE(TrailNet::counts());
  TrailNet::shown = "off";
  // The session is back, yet "off" still wins, just as "on" won while it was away.
  b.set_state("ready");
  EXPECT_FALSE(TrailNet::counts());
}

TEST_F(Trail, ReadsAreThrottledAndBadStatesKeepTheOldOne) {
  Json next = Json{{"_code", 200}, {"ok", true}, {"result", {{"open", 2}, {"trail", {{"cleared", 1}}}}}};
  scripted([&](const Json&) { return next; });
  TrailNet::refresh();
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 2);
  next = Json{{"_code", 200}, {"ok", true}, {"result", {{"open", 3}}}};
  TrailNet::refresh();
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 2) << "a read within 30 s does nothing";
  // Moves the clock and the loop together by the 30 s the throttle asks for.
  pass(30);
  TrailNet::refresh();
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 3);
  for (const Json& a : {Json{{"_code", 200}, {"result", Json::array()}}, Json{{"_code", 200}, {"result", 3}},
                        Json{{"_code", 200}, {"result", Json::object()}}}) {
    next = a;
    // Forced, because an ordinary read this soon after the last would be skipped and the bad
    // answer never seen.
    TrailNet::refresh(true);
    EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 3);
  }
  EXPECT_EQ(qv::json_obj(TrailNet::trail(), "cleared").size(), 0u);
  EXPECT_EQ(TrailNet::trail(), qv::Profile::trail()) << "a state without a trail record shows the save's";
}

TEST_F(Trail, HeldCoinsAndRelayedPayouts) {
  Json next = Json{{"_code", 200}, {"ok", true}, {"result", {{"coins", 120}, {"state", {{"open", 2}}}}}};
  scripted([&](const Json&) { return next; });
  int64_t coins = -1;
  TrailNet::claim_held([&](int64_t c) { coins = c; });
  EXPECT_EQ(coins, 120);
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 2);
  next = Json{{"_code", 200}, {"ok", true}, {"result", "junk"}};
  TrailNet::claim_held([&](int64_t c) { coins = c; });
  // 0 and not the 120 from before: the callback also runs for an unusable answer.
  EXPECT_EQ(coins, 0);

  next = Json{{"_code", 200}, {"ok", true}, {"result", {{"open", 3}}}};
  const Json result{{"run", "r9"}, {"payout", 10}};
  TrailNet::paid(Json{{"ok", true}, {"given", {{"coins", 10}}}, {"state", {{"open", 1}}}}, result);
  EXPECT_EQ(TrailNet::given, (Json{{"coins", 10}, {"result", result}}));
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 3) << "the read after a payout replaces the relayed state";
  // The refusal decides, even though coins come with it; nothing of them reaches given.
  TrailNet::paid(Json{{"ok", false}, {"why", "run"}, {"given", {{"coins", 10}}}}, result);
  EXPECT_EQ(TrailNet::given, (Json{{"failed", true}, {"result", result}}));
  TrailNet::paid(Json("junk"), result);
  EXPECT_TRUE(qv::json_bool(TrailNet::given, "failed"));
}

TEST_F(Trail, AReportWaitsForItsAdvertButNotForever) {
  std::vector<Json> bodies;
  scripted([&](const Json& body) {
    // Keeps only the reports, so other calls can't disturb the count or the positions checked
    // below.
    if (qv::json_str(body, "do") == "trail_end") bodies.push_back(body);
    return Json{{"_code", 200}, {"ok", false}, {"why", "ad_wait"}};
  });
  const Json result{{"run", "r1"}, {"payout", 50}, {"doubled", true}, {"ad", "t"}};
  bool done = false;
  TrailNet::finish(result, [&] { done = true; });
  // Retries wait on the frame loop, so time has to be passed for them: at most 200 steps of 0.5 s,
  // 100 s in all.
  for (int i = 0; i < 200 && !done; ++i) pass(0.5);
  ASSERT_TRUE(done);
  ASSERT_EQ(bodies.size(), static_cast<size_t>(TrailNet::WAITS_MAX + TrailNet::END_ATTEMPTS));
  for (size_t i = 0; i < bodies.size(); ++i) {
    // The first 8 reports still ask for the doubling. From the ninth on it is dropped, so an
    // advert that is never confirmed can't hold the run's report up for good.
    EXPECT_EQ(qv::json_bool(bodies[i], "doubled"), i < 8) << "body " << i + 1;
    EXPECT_EQ(qv::json_str(bodies[i], "do"), "trail_end");
  }
  // The result kept here is the one handed in, still marked doubled, although the last bodies went
  // out without it.
  EXPECT_EQ(TrailNet::given, (Json{{"failed", true}, {"result", result}}));
  EXPECT_EQ(count_lines("TRAIL trail_end not delivered"), 1u);
}

TEST_F(Trail, AReportIsRetriedAndTheFirst200Settles) {
  int sent = 0;
  std::vector<Json> answers = {Json{{"_code", 0}}, Json{{"_code", 503}},
                               Json{{"_code", 200}, {"ok", false}, {"why", "ad_wait"}},
                               Json{{"_code", 200}, {"ok", true}, {"result", {{"given", {{"coins", 7}}}, {"state", {{"open", 2}}}}}}};
  // The counter picks the answer and stops at index 3, so a call too many would get the last
  // answer again and show up in the count.
  auto& b = scripted([&](const Json&) { return answers[static_cast<size_t>(std::min(sent++, 3))]; });
  bool done = false;
  TrailNet::finish(Json{{"run", "r1"}}, [&] { done = true; });
  // The first answer put the session offline: the attempts wait for it.
  pass(1.5);
  // The scripted session doesn't return by itself; once it is ready the loop below lets the
  // remaining three answers through.
  b.set_state("ready");
  for (int i = 0; i < 40 && !done; ++i) pass(0.5);
  ASSERT_TRUE(done);
  // A failed connection, a 503, an advert wait and the success make four. The new state came
  // inside the last answer, with no read of its own.
  EXPECT_EQ(sent, 4);
  EXPECT_EQ(TrailNet::given, (Json{{"coins", 7}, {"result", Json{{"run", "r1"}}}}));
  EXPECT_EQ(qv::json_int(TrailNet::state, "open"), 2);

  // A 200 without a result ends the report with nothing given.
  answers = {Json{{"_code", 200}, {"ok", false}, {"why", "run"}}};
  // The list now holds one answer and the counter is its index, so it has to start from 0 again,
  // and the report may make only one call.
  sent = 0;
  done = false;
  TrailNet::finish(Json{{"run", "r2"}}, [&] { done = true; });
  // Done without passing time: unlike "ad_wait", this refusal is final and isn't sent again.
  EXPECT_TRUE(done);
  EXPECT_TRUE(TrailNet::given.empty());
}
