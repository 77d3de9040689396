// The daily board on the device and against a scripted session: counted
// tries and advert tries, a new day, the pending score and its sends, kept
// run ids, the count-down, payouts and the made-up board.
#include "net/mini_daily.hpp"

#include "game/mini_games.hpp"
#include "tests/online/trail_net_fixture.hpp"

using qv::Json;
using qv::MiniDaily;

namespace {

// Runs MiniDaily on the fixture's own clock and loop. Its statics are cleared on both sides of
// each test, and the loop pointer is dropped before the base teardown.
class Board : public devicetest::OnDevice {
 protected:
  void SetUp() override {
    OnDevice::SetUp();
    MiniDaily::reset();
    MiniDaily::loop = &loop;
  }
  void TearDown() override {
    MiniDaily::reset();
    MiniDaily::loop = nullptr;
    OnDevice::TearDown();
  }
  // Here the answer must come before start returns. A callback that hasn't run leaves -1 and fails
  // the check.
  bool start() {
    int got = -1;
    MiniDaily::start([&](bool ok) { got = ok; });
    EXPECT_NE(got, -1);
    return got == 1;
  }
  // Steps time by half a second, up to 50 s in all, because a ticket that isn't confirmed yet is
  // asked about again after a wait. The empty ticket serves the tests without a backend.
  bool ad(const std::string& ticket = "") {
    int got = -1;
    MiniDaily::ad(ticket, [&](bool ok) { got = ok; });
    for (int i = 0; i < 100 && got == -1; ++i) pass(0.5);
    return got == 1;
  }
  // A plain answer's content, with single fields replaced or added: passing tries_left 0 changes
  // that field and keeps the other four.
  static Json board(Json extra = Json::object()) {
    Json r{{"game", "rami"}, {"tries_left", 2}, {"ads_left", 3}, {"run", "run-a"}, {"ends_in", 3600}};
    for (auto& [k, v] : extra.items()) r[k] = v;
    return r;
  }
};

}  // namespace

TEST_F(Board, WithoutABackendTheSaveCountsTriesAndAdvertTries) {
  EXPECT_EQ(MiniDaily::tries_left(), 3) << "full tries before anything is read";
  EXPECT_EQ(MiniDaily::game(), qv::MiniGames::today());
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(start()) << i;
  EXPECT_FALSE(start());
  EXPECT_EQ(MiniDaily::try_no(), 3);
  // Granted only now that the three tries are used up. It adds a single try, and a second advert
  // is turned down until that one is spent.
  EXPECT_TRUE(ad());
  EXPECT_EQ(MiniDaily::tries_left(), 1);
  EXPECT_FALSE(ad()) << "no advert try while a try is left";
  EXPECT_TRUE(start());
  EXPECT_EQ(MiniDaily::try_no(), 4);
  EXPECT_TRUE(ad());
  EXPECT_TRUE(start());
  EXPECT_TRUE(ad());
  EXPECT_TRUE(start());
  EXPECT_EQ(MiniDaily::ads_left(), 0);
  EXPECT_FALSE(ad()) << "three advert tries a day";
  // Three free tries and three advert tries make six starts; the seventh is refused.
  EXPECT_FALSE(start());
  MiniDaily::submit(40, 3);
  MiniDaily::submit(25, 2);
  // The lower second score leaves the best at 40.
  EXPECT_EQ(qv::json_int(MiniDaily::state, "best"), 40);

  // The next UTC+3 day: a fresh record on first use.
  clock.set_unix(devicetest::kNewYear + 21 * 3600);
  // No refresh is needed first: the start itself notices the new day, opens a record with three
  // tries and takes one, leaving two.
  EXPECT_TRUE(start());
  EXPECT_EQ(MiniDaily::tries_left(), 2);
  EXPECT_EQ(MiniDaily::ads_left(), 3);
  EXPECT_EQ(qv::json_int(MiniDaily::state, "best"), 0);
  EXPECT_EQ(qv::json_int(qv::Profile::data["mini_day"], "day"), qv::MiniGames::day_number());
}

TEST_F(Board, TheMadeUpBoardPutsThePlayerFourth) {
  MiniDaily::fake_board = true;
  MiniDaily::submit(500, 1);
  const Json& top = MiniDaily::state["top"];
  ASSERT_EQ(top.size(), 10u);
  EXPECT_EQ(qv::json_int(MiniDaily::state, "me"), 4);
  // The player's row is found by id, at index 3 for place 4, so the "me" and "mine" fields must
  // agree with the list.
  EXPECT_EQ(qv::json_str(top[3], "id"), qv::json_str(MiniDaily::state, "mine"));
  EXPECT_EQ(qv::json_int(top[3], "score"), 500);
  for (size_t i = 1; i < top.size(); ++i) {
    // Equal scores next to each other are allowed, while the ranks still count up by one.
    EXPECT_LE(qv::json_int(top[i], "score"), qv::json_int(top[i - 1], "score"));
    EXPECT_EQ(qv::json_int(top[i], "rank"), static_cast<int64_t>(i) + 1);
  }
}

TEST_F(Board, AnswersReplaceTheStateButARefusalKeepsTheRun) {
  Json next;
  auto& b = scripted([&](const Json&) { return next; });
  next = Json{{"_code", 200}, {"ok", true}, {"result", board()}};
  EXPECT_TRUE(start());
  // This refusal brings an empty run id and no tries left. The try count is taken over, the empty
  // run id is not.
  next = Json{{"_code", 200}, {"ok", false}, {"why", "tries"}, {"result", board({{"tries_left", 0}, {"run", ""}})}};
  EXPECT_FALSE(start());
  EXPECT_EQ(qv::json_str(MiniDaily::state, "run"), "run-a");
  EXPECT_EQ(MiniDaily::tries_left(), 0);
  // A result that is no object, a request that got no status and an answer that is a bare number:
  // none holds a state to take over.
  for (const Json& bad : {Json{{"_code", 200}, {"ok", true}, {"result", "x"}}, Json{{"_code", 0}}, Json(7)}) {
    next = bad;
    EXPECT_FALSE(start());
    EXPECT_EQ(qv::json_str(MiniDaily::state, "game"), "rami") << "a state-less answer changes nothing";
  }
  EXPECT_FALSE(MiniDaily::busy);
  // Puts the session back to ready after the bad answers, so the reads below reach the script.
  b.set_state("ready");

  // The count-down runs from the answer's own time.
  next = Json{{"_code", 200}, {"ok", true}, {"result", board()}};
  MiniDaily::refresh();
  pass(90);
  // 3600 - 90 = 3510, worked out on the device without asking again.
  EXPECT_EQ(MiniDaily::ends_in(), 3510);
  pass(4000, 10);
  // Far past the end the count stops at 0 and doesn't go negative.
  EXPECT_EQ(MiniDaily::ends_in(), 0);
  // A state set straight in (a developer board) counts from when it is read.
  MiniDaily::state = board({{"ends_in", 7200}});
  // This first reading also fixes the moment the count starts from, which is why 60 s later it
  // gives 7200 - 60 = 7140.
  EXPECT_EQ(MiniDaily::ends_in(), 7200);
  pass(60);
  EXPECT_EQ(MiniDaily::ends_in(), 7140);

  // Payouts of past boards move out of the state.
  const Json row{{"rank", 2}, {"game", "rami"}, {"coins", 1000}, {"cards", 20}};
  next = Json{{"_code", 200}, {"ok", true}, {"result", board({{"paid", Json::array({row, "junk"})}, {"players", 31}})}};
  MiniDaily::refresh();
  // Only the object row is kept; "junk" is dropped.
  EXPECT_EQ(MiniDaily::paid, Json::array({row}));
  EXPECT_FALSE(MiniDaily::state.contains("paid"));
  EXPECT_EQ(MiniDaily::rewards().size(), 4u);
}

TEST_F(Board, APendingScoreIsKeptThroughFailedSendsUntilItIsTooOld) {
  int sends = 0;
  auto& b = scripted([&](const Json& body) {
    // Counts score sends alone, so other requests of the session don't disturb the total.
    if (qv::json_str(body, "do") == "mini_score") ++sends;
    return Json{{"_code", 500}};
  });
  MiniDaily::state = board();
  bool done = false;
  MiniDaily::submit(77, 5, [&] { done = true; });
  ASSERT_TRUE(qv::Profile::data.contains("mini_pending"));
  // The run id comes from the state at the time of submit, and "t" is the clock's time then, which
  // later decides whether the score is too old.
  EXPECT_EQ(qv::Profile::data["mini_pending"],
            (Json{{"run", "run-a"}, {"score", 77}, {"count", 5}, {"t", devicetest::kNewYear}}));
  EXPECT_TRUE(MiniDaily::flushing());
  // Allows up to 50 s, more than the waits between the eight sends take.
  for (int i = 0; i < 100 && !done; ++i) pass(0.5);
  ASSERT_TRUE(done);
  EXPECT_EQ(sends, 8);
  // The time stays in the save: the body sent has the run, score and count but no "t".
  EXPECT_EQ(calls_of("mini_score")[0], R"({"do":"mini_score","run":"run-a","score":77,"count":5})");
  EXPECT_TRUE(qv::Profile::data.contains("mini_pending")) << "kept for a later flush";

  clock.set_unix(devicetest::kNewYear + 841);
  // The age is looked at before sending, so the entry is dropped without a ninth send.
  MiniDaily::flush();
  EXPECT_EQ(sends, 8) << "too old to send";
  EXPECT_FALSE(qv::Profile::data.contains("mini_pending"));

  // Any 200 settles a score, whatever "ok" says.
  b.responder = [&](const Json&) {
    ++sends;
    return Json{{"_code", 200}, {"ok", false}, {"why", "run"}, {"result", board({{"best", 0}})}};
  };
  MiniDaily::submit(3, 1);
  // A refusal is an answer as well: the entry is cleared at once and no further send is planned,
  // unlike after the 500s above.
  EXPECT_FALSE(qv::Profile::data.contains("mini_pending"));
  EXPECT_FALSE(MiniDaily::flushing());
}

TEST_F(Board, AnAdvertTryWaitsForItsConfirmationUpToEightAsks) {
  int asks = 0;
  // The script reads both counters by reference, so the second half can reuse it with new values.
  int confirm_at = 3;
  scripted([&](const Json& body) {
    EXPECT_EQ(qv::json_str(body, "ticket"), "tk");
    ++asks;
    // "ad_wait" is the one reason here that leads to another ask. Asks 1 and 2 get it and the
    // third gets the try.
    if (asks < confirm_at) return Json{{"_code", 200}, {"ok", false}, {"why", "ad_wait"}, {"result", board()}};
    return Json{{"_code", 200}, {"ok", true}, {"result", board({{"tries_left", 1}, {"ads_left", 2}})}};
  });
  EXPECT_TRUE(ad("tk"));
  EXPECT_EQ(asks, 3);
  EXPECT_EQ(MiniDaily::ads_left(), 2);
  asks = 0;
  // Out of reach, so each ask is told to wait. After eight of them the request reports failure and
  // frees the busy flag.
  confirm_at = 100;
  EXPECT_FALSE(ad("tk"));
  EXPECT_EQ(asks, 8);
  EXPECT_FALSE(MiniDaily::busy);
}
