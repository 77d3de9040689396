// The move queue against the stand-in: a queue that outlives the process and
// goes out in batches by mid, adoption held back while moves wait or a match
// is not yet counted, refused names, a struggling backend and the analytics
// upload.
#include <regex>

#include "tests/online/backend_session_fixture.hpp"

using qv::Json;
using qv::LiveBackend;
using sessiontest::Session;

namespace {

// Ordering by rowid gives the order in which the moves were stored, and a mid stored twice would
// show twice. A failed query gives an empty list.
std::vector<std::string> stored_mids(backendtest::Stand& s, const std::string& uid) {
  std::vector<std::string> out;
  auto* q = s.server->service().db().q("SELECT mid FROM moves WHERE uid=? ORDER BY rowid");
  if (!q) return out;
  q->bind(uid);
  while (q->step()) out.push_back(q->col_text(0));
  return out;
}

}  // namespace

// 41 is one more than a batch holds, so the queue needs two batches. That leaves a moment when the
// first is answered and one move still waits.
TEST_F(Session, FortyOneOfflineMovesOutliveARestartAndGoOutOnceInOrder) {
  // Offline: the backend is known but nobody answers.
  serve();
  const std::string live_base = stand->base();
  stand->server.reset();
  name("Sara");
  node();
  ASSERT_TRUE(until([] { return LiveBackend::account_state == "offline"; }));
  for (int i = 0; i < 41; ++i) node().act(Json{{"do", "seen_tip"}, {"key", "tip" + std::to_string(i)}});
  ASSERT_EQ(LiveBackend::moves.size(), 41u);
  std::vector<std::string> mids;
  for (const auto& m : LiveBackend::moves) {
    // Each move has its mid of 16 hex digits from the time it is queued. The list is kept to
    // compare with what the backend stores after the restart.
    ASSERT_TRUE(std::regex_match(qv::json_str(m, "mid"), std::regex("[0-9a-f]{16}")));
    mids.push_back(qv::json_str(m, "mid"));
  }

  // The process ends; a new one reads the queue back from its file.
  drop_node();
  // The queue and the account state are static and outlive the node. Clearing them by hand plays
  // the end of the process, so the 41 moves can then come only from the file.
  LiveBackend::moves.clear();
  LiveBackend::account_state = "off";
  ASSERT_TRUE(stand->start());
  qv::Backend::url = stand->base();
  qv::Profile::data["coins"] = 123456;  // the device's copy until the backend's is adopted
  node();
  // No frame has run yet, so the file has been read by the time node() returns.
  ASSERT_EQ(LiveBackend::moves.size(), 41u);
  // The first batch takes 40 of the 41. Progress that came with it must not replace the device's
  // copy yet, since it would lack the last move.
  ASSERT_TRUE(until([] { return LiveBackend::moves.size() == 1; }));
  EXPECT_EQ(qv::json_int(qv::Profile::data, "coins"), 123456) << "adopted while a move waits";
  ASSERT_TRUE(until([this] { return LiveBackend::moves.empty() && !node().busy(); }));
  EXPECT_NE(qv::json_int(qv::Profile::data, "coins"), 123456);
  // Comparing the whole lists shows at once that no move was lost, none was stored twice and the
  // order held across both batches.
  EXPECT_EQ(stored_mids(*stand, LiveBackend::user), mids);
  // The emptied queue must reach the file as well, or the next start would read moves back that
  // are already stored.
  EXPECT_EQ(qv::json_parse(qv::files::read_text(dir / "moves.json").value_or("x")), Json::array());
  (void)live_base;
}

TEST_F(Session, ARefusedNameIsTakenNoteAndTheMoveDropped) {
  serve();
  // Another account holds the name before the rename is sent, which is what makes the backend
  // refuse it.
  stand->player("Huda");
  name("Sara");
  ASSERT_TRUE(ready());
  node().act(Json{{"do", "rename"}, {"name", "Huda"}});
  ASSERT_TRUE(until([this] { return LiveBackend::moves.empty() && !node().busy(); }));
  // A refusal is a final answer: the move leaves the queue as an accepted one does, and the name
  // is kept for the player to be told.
  EXPECT_EQ(LiveBackend::name_taken, "Huda");
  EXPECT_EQ(count_lines("MOVE rename refused: taken"), 1u);
}

TEST_F(Session, ExpectMatchHoldsUntilCountedOrTheWaitEnds) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  const std::string uid = LiveBackend::user;
  // Writes the count straight into the backend's record, so the session can learn of it only by
  // polling.
  auto set_matches = [&](int n) {
    Json r = stand->record(uid);
    r["matches"] = n;
    stand->set_record(uid, r);
  };
  set_matches(4);
  // 99 is neither of the counts the backend will give, so any adoption shows.
  qv::Profile::data["matches"] = 99;
  LiveBackend::expect_match(5);
  frame(0.1);  // the first poll goes out at once
  ASSERT_TRUE(until([this] { return !node().busy(); }));
  EXPECT_EQ(qv::json_int(node().held(), "matches"), 4);
  EXPECT_EQ(qv::json_int(qv::Profile::data, "matches"), 99) << "a short count is held, not adopted";
  frame(1.0);
  EXPECT_FALSE(node().busy()) << "polls are 1.5 s apart";
  set_matches(5);
  // 1.0 + 0.6 = 1.6 s since the first poll, so the second is due and finds the count of 5.
  frame(0.6);
  ASSERT_TRUE(until([this] { return !node().busy(); }));
  EXPECT_EQ(node().expected(), 0);
  EXPECT_EQ(qv::json_int(qv::Profile::data, "matches"), 5);

  // A count that never comes: the last held progress after 25 s.
  qv::Profile::data["matches"] = 99;
  // The backend's record stays at 5, so every poll falls one short of the 6 awaited.
  LiveBackend::expect_match(6);
  double t = 0;
  // The limit of 30 ends the loop even if the wait never does. Each poll is answered before time
  // moves on, so t counts only the session's own waiting.
  while (node().expected() > 0 && t < 30) {
    frame(0.5);
    t += 0.5;
    ASSERT_TRUE(until([this] { return !node().busy(); }));
    // t grows in halves, so 24.5 is the last value checked; the step to 25.0 may already adopt.
    if (t < 24.9) {
      EXPECT_EQ(qv::json_int(qv::Profile::data, "matches"), 99) << t;
    }
  }
  EXPECT_NEAR(t, 25.0, 0.51);
  // When the wait ends, the held progress with its 5 matches is adopted although 6 was never
  // reached.
  EXPECT_EQ(qv::json_int(qv::Profile::data, "matches"), 5);
}

TEST_F(Session, ABatchAnswered500IsKeptWithGrowingWaits) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  // Every stored move now fails to store: the stand-in answers 500.
  ASSERT_TRUE(stand->server->service().db().exec(
      "CREATE TRIGGER no_moves BEFORE INSERT ON moves BEGIN SELECT RAISE(ABORT, 'full'); END;"));
  node().act(Json{{"do", "seen_tip"}, {"key", "x"}});
  std::vector<double> at;
  double t = 0;
  // Five refusals give four gaps, 2 + 4 + 8 + 16 = 30 s together, well inside the limit of 60.
  while (at.size() < 5 && t < 60) {
    // A log line that appears during this step dates the refusal to t. The clock stands still
    // while a call is out, so the gaps hold only the waits.
    const size_t before = count_lines("moves not taken (500)");
    frame(0.25);
    ASSERT_TRUE(until([this] { return node().calls_in_flight() == 0; }));
    if (count_lines("moves not taken (500)") > before) at.push_back(t);
    t += 0.25;
  }
  ASSERT_EQ(at.size(), 5u);
  EXPECT_EQ(LiveBackend::moves.size(), 1u) << "a struggling backend never costs a move";
  const double waits[] = {2, 4, 8, 16};
  // The tolerance of 0.3 covers one step of 0.25.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_NEAR(at[i] - at[i - 1], waits[i - 1], 0.3) << i;
  // An answer of 500 is still an answer, so the account does not go offline over it.
  EXPECT_EQ(LiveBackend::account_state, "ready");
}

TEST_F(Session, AnalyticsRowsGoUpAndComeBackOnFailure) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  for (int i = 0; i < 3; ++i) qv::Analytics::send(Json{{"e", "row"}, {"i", i}});
  frame(5);
  EXPECT_EQ(qv::Analytics::waiting.size(), 3u) << "three rows wait for the 20 s mark";
  // 5 + 15 = 20 s, when even a few rows are sent.
  frame(15);
  ASSERT_TRUE(qv::Analytics::waiting.empty());
  ASSERT_TRUE(stand->pump([this] { return node().calls_in_flight() == 0; }));
  auto* q = stand->server->service().db().q("SELECT COUNT(*) FROM events");
  ASSERT_TRUE(q && q->step());
  EXPECT_EQ(q->col_int(0), 3);

  // A failed upload puts its rows back in front, oldest first.
  ASSERT_TRUE(stand->server->service().db().exec(
      "CREATE TRIGGER no_events BEFORE INSERT ON events BEGIN SELECT RAISE(ABORT, 'full'); END;"));
  for (int i = 0; i < 40; ++i) qv::Analytics::send(Json{{"e", "row"}, {"i", i}});
  frame(0.1);  // forty rows: due at once
  // Rows leave the waiting list as the upload starts, not when it is answered, so a failure has to
  // put them back.
  EXPECT_TRUE(qv::Analytics::waiting.empty());
  // No frame runs here, so the returned rows cannot be sent again before they are counted.
  ASSERT_TRUE(stand->pump([] { return qv::Analytics::waiting.size() == 40; }));
  EXPECT_EQ(qv::json_int(qv::Analytics::waiting.front(), "i"), 0);
  EXPECT_EQ(qv::json_int(qv::Analytics::waiting.back(), "i"), 39);
}

TEST_F(Session, ABatchRefusedThreeTimesIsDroppedAndTheBackendsProgressRead) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  // The account's record vanishes under a valid session: "act" answers 404.
  auto* q = stand->server->service().db().q("DELETE FROM accounts WHERE id=?");
  ASSERT_TRUE(q && q->bind(LiveBackend::user).run());
  node().act(Json{{"do", "seen_tip"}, {"key", "a"}});
  node().act(Json{{"do", "claim_road"}});
  std::vector<double> at;
  double t = 0;
  // Both moves travel in one batch. It is refused at the start, after 2 s and after 4 s more, and
  // the third refusal empties the queue and ends the loop.
  while (!LiveBackend::moves.empty() && t < 30) {
    const size_t before = count_lines("moves not taken (404)");
    frame(0.25);
    ASSERT_TRUE(until([this] { return node().calls_in_flight() == 0; }));
    if (count_lines("moves not taken (404)") > before) at.push_back(t);
    t += 0.25;
  }
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1] - at[0], 2.0, 0.3);
  EXPECT_NEAR(at[2] - at[1], 4.0, 0.3);
  // The batch is dropped as a whole, but each move gets a log line of its own.
  EXPECT_EQ(count_lines("MOVE seen_tip dropped"), 1u);
  EXPECT_EQ(count_lines("MOVE claim_road dropped"), 1u);
  EXPECT_FALSE(node().busy());
  EXPECT_EQ(LiveBackend::account_state, "ready");
}
