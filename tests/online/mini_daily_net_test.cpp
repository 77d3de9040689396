// The daily board against the backend stand-in: tries dealt there, a refused
// start keeping its run, a score settled from the save, an advert try once
// its ticket is confirmed.
#include <algorithm>

#include "game/mini_games.hpp"
#include "net/mini_daily.hpp"
#include "tests/online/backend_session_fixture.hpp"

using qv::Json;
using qv::MiniDaily;

namespace {

// MiniDaily holds its state and a pointer to the frame loop in statics. The pointer is set once
// the session fixture is up and cleared before that fixture goes, so it never outlasts the loop.
class BoardLive : public sessiontest::Session {
 protected:
  void SetUp() override {
    Session::SetUp();
    MiniDaily::reset();
    MiniDaily::loop = &frames;
  }
  void TearDown() override {
    MiniDaily::reset();
    MiniDaily::loop = nullptr;
    Session::TearDown();
  }
  // Asks for a try and runs frames until the answer is in. got stays -1 while waiting, then holds
  // 0 for a refusal or 1 for a try.
  bool start() {
    int got = -1;
    MiniDaily::start([&](bool ok) { got = ok; });
    EXPECT_TRUE(until([&] { return got != -1; }));
    return got == 1;
  }
};

}  // namespace

TEST_F(BoardLive, TriesScoresAndAdvertTriesGoThroughTheBackend) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  ASSERT_TRUE(MiniDaily::live());
  bool read = false;
  MiniDaily::refresh([&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  EXPECT_EQ(MiniDaily::tries_left(), 3);
  EXPECT_EQ(MiniDaily::game(), qv::MiniGames::today());

  std::string run;
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(start()) << i;
    // Each start must bring a run id of its own, since a score is later sent under the id held in
    // the state.
    EXPECT_NE(qv::json_str(MiniDaily::state, "run"), run);
    run = qv::json_str(MiniDaily::state, "run");
  }
  EXPECT_EQ(MiniDaily::try_no(), 3);

  stand->clock_.advance_sec(48);  // the round is played
  bool sent = false;
  MiniDaily::submit(321, 9, [&] { sent = true; });
  // Checked before any frame has run: submit puts the score in the save first, and the entry goes
  // only once an answer has settled it.
  EXPECT_TRUE(qv::Profile::data.contains("mini_pending"));
  ASSERT_TRUE(until([&] { return sent; }));
  EXPECT_FALSE(qv::Profile::data.contains("mini_pending"));
  EXPECT_EQ(qv::json_int(MiniDaily::state, "best"), 321);
  EXPECT_EQ(qv::json_int(MiniDaily::state, "me"), 1);

  // A fourth start is refused, yet the state still names the third run, so a refusal doesn't wipe
  // the id of the round last played.
  EXPECT_FALSE(start());
  EXPECT_EQ(qv::json_str(MiniDaily::state, "run"), run);
  EXPECT_EQ(MiniDaily::tries_left(), 0);

  Json ticket;
  // The ticket comes from the backend first and is then quoted in the advert request, which ties
  // the extra try to that one advert.
  node().social(Json{{"do", "ad_ticket"}, {"purpose", "mini_try"}}, [&](const Json& a) { ticket = a; });
  ASSERT_TRUE(until([&] { return !ticket.is_null(); }));
  int got = -1;
  MiniDaily::ad(qv::json_str(qv::json_obj(ticket, "result"), "ticket"), [&](bool ok) { got = ok; });
  ASSERT_TRUE(drive([&] { return got != -1; }));
  EXPECT_EQ(got, 1);
  // One advert gives one try and uses up one of the three advert tries, leaving two. The start
  // after it is number 4, so the count goes on past the three free tries.
  EXPECT_EQ(MiniDaily::tries_left(), 1);
  EXPECT_EQ(MiniDaily::ads_left(), 2);
  EXPECT_TRUE(start());
  EXPECT_EQ(MiniDaily::try_no(), 4);
}

TEST_F(BoardLive, AScoreTheBackendCannotStoreWaitsInTheSaveUntilItIsTooOld) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  ASSERT_TRUE(start());
  // The board can't be written: every score answers 500.
  ASSERT_TRUE(stand->server->service().db().exec(
      "CREATE TRIGGER no_scores BEFORE INSERT ON mini_scores BEGIN SELECT RAISE(FAIL, 'full'); END"));
  stand->clock_.advance_sec(48);  // the round is played
  // Read after the clock has moved and just before submit, so it matches the time from which the
  // score's age is counted.
  const int64_t played = qv::clock::unix_now();
  bool sent = false;
  MiniDaily::submit(55, 2, [&] { sent = true; });
  ASSERT_TRUE(drive([&] { return sent; }));
  ASSERT_TRUE(qv::Profile::data.contains("mini_pending"));
  // Giving up on the sends does not give up the score: the entry stays, with its value, for a
  // later attempt.
  EXPECT_EQ(qv::json_int(qv::Profile::data["mini_pending"], "score"), 55);
  EXPECT_EQ(count_lines("MINI score not taken after 8 sends"), 1u);
  // Eight sends have seven gaps between them, and 7 x 4 s = 28 s.
  EXPECT_GE(qv::clock::unix_now() - played, 28) << "seven waits of 4 s";

  stand->clock_.set_unix(played + 841);
  bool read = false;
  // A plain refresh is enough to clear out a score that is too old; neither submit nor flush is
  // called here.
  MiniDaily::refresh([&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  EXPECT_FALSE(qv::Profile::data.contains("mini_pending")) << "dropped 841 s after its game";
}

// A round begun half a minute before the board closes (2027-01-03 20:59:30
// UTC) and scored after it: the answer shows that day's board beside today's
// tries, and today's state keeps today's board.
class LateScore : public BoardLive {
 protected:
  // Midnight UTC plus 75570 s. The day changes at 21:00 UTC, which is midnight at UTC+3, so 30 s
  // are left.
  static constexpr int64_t kBeforeClose = 1798934400 + 20 * 3600 + 59 * 60 + 30;
  void SetUp() override {
    BoardLive::SetUp();
    // The clock is set before the backend is served and the player signs in, so the session and
    // its first board belong to the closing day.
    stand->clock_.set_unix(kBeforeClose);
    serve();
    name("Sara");
    ASSERT_TRUE(ready());
    // Noted before the clock moves on; after that, day_number gives the new day.
    yesterday = qv::MiniGames::day_number();
    ASSERT_TRUE(start());
    const qv::MiniGames::Round* r = qv::MiniGames::round_of(qv::MiniGames::today());
    ASSERT_NE(r, nullptr);
    // Held to what the round allows for the seed of try 1 and a count of 3, the same count both
    // tests send, so the score fits the round it is sent for.
    score = std::min<int64_t>(120, r->most(qv::MiniGames::try_seed(yesterday, 1), 3));
    run = qv::json_str(MiniDaily::state, "run");
    stand->clock_.advance_sec(qv::MiniGames::READY + r->time + 1);  // the round is played
    // Makes sure the round really ran past the close; without that, both tests would compare a day
    // with itself.
    ASSERT_EQ(qv::MiniGames::day_number(), yesterday + 1);
  }
  // The board of the closed day as the backend keeps it.
  int64_t kept_best() {
    auto* q = stand->server->service().db().q("SELECT best FROM mini_scores WHERE day=?");
    // -1 stands for no stored row, which keeps a missing score apart from a score of 0.
    return q && q->bind(yesterday).step() ? q->col_int(0) : -1;
  }
  int64_t yesterday = 0, score = 0;
  std::string run;
};

TEST_F(LateScore, TodaysStateReadBeforeTheAnswerIsLeftWhole) {
  bool read = false;
  // Today's board is read first, so the late answer meets a state that is already on the new day.
  MiniDaily::refresh([&] { read = true; });
  ASSERT_TRUE(until([&] { return read; }));
  ASSERT_EQ(MiniDaily::day(), yesterday + 1);
  // A copy, not a reference: it has to stay as it was while flush handles the answer.
  const Json today = MiniDaily::state;
  // The score of the round before the close, still waiting in the save.
  qv::Profile::data["mini_pending"] = Json{{"run", run}, {"score", score}, {"count", 3}, {"t", qv::clock::unix_now()}};
  bool sent = false;
  MiniDaily::flush([&] { sent = true; });
  ASSERT_TRUE(until([&] { return sent; }));
  EXPECT_FALSE(qv::Profile::data.contains("mini_pending"));
  EXPECT_EQ(kept_best(), score) << "taken for its own day";
  // The whole state is compared, so not one field of the closed day's board may slip in with the
  // answer.
  EXPECT_EQ(MiniDaily::state, today);
}

TEST_F(LateScore, YesterdaysStateBecomesTodaysWithoutYesterdaysBoard) {
  // No refresh has run, so the state is still on the closed day when the answer arrives and that
  // answer alone must move it on.
  ASSERT_EQ(MiniDaily::day(), yesterday);
  bool sent = false;
  MiniDaily::submit(score, 3, [&] { sent = true; });
  ASSERT_TRUE(until([&] { return sent; }));
  EXPECT_EQ(kept_best(), score) << "taken for its own day";
  EXPECT_EQ(MiniDaily::day(), yesterday + 1);
  EXPECT_EQ(MiniDaily::game(), qv::MiniGames::today());
  // The try used before the close doesn't count today: all three are there and the try number is
  // back to 0.
  EXPECT_EQ(MiniDaily::tries_left(), 3);
  EXPECT_EQ(MiniDaily::try_no(), 0);
  // The score just stored belongs to the closed day, so today's best, place, player count and top
  // list must all be empty.
  EXPECT_EQ(qv::json_int(MiniDaily::state, "best"), 0) << "nothing scored today";
  EXPECT_EQ(qv::json_int(MiniDaily::state, "me"), 0);
  EXPECT_EQ(qv::json_int(MiniDaily::state, "players"), 0);
  EXPECT_TRUE(qv::json_list(MiniDaily::state, "top").empty());
}
