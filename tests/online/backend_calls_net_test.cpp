// Calls beside the queue: an ordered social call after the moves before it,
// putting away on desktop and on a hidden web page, the day check and the
// ping.
#include "tests/online/backend_session_fixture.hpp"

using qv::Json;
using qv::LiveBackend;
using sessiontest::Session;

namespace {

// A query that fails to prepare or yields no row counts as 0, so a caller expecting stored moves
// fails its check instead of crashing.
size_t stored_moves(backendtest::Stand& s) {
  auto* q = s.server->service().db().q("SELECT COUNT(*) FROM moves");
  return q && q->step() ? static_cast<size_t>(q->col_int(0)) : 0;
}

}  // namespace

// Two moves are queued first, then one ordered and one plain call. The ordered one must find both
// moves already stored when it goes out, while the plain one does not wait for them.
TEST_F(Session, AnOrderedSocialCallWaitsForTheMovesBeforeIt) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  node().act(Json{{"do", "seen_tip"}, {"key", "a"}});
  node().act(Json{{"do", "seen_tip"}, {"key", "b"}});
  // No count in this test can reach 99, so the last check also fails if the sampling in the loop
  // never ran.
  size_t moves_when_sent = 99;
  bool ordered_done = false, plain_done = false;
  node().social(Json{{"do", "news"}}, true, [&](const Json& a) {
    EXPECT_EQ(qv::json_int(a, "_code"), 200);
    ordered_done = true;
  });
  EXPECT_EQ(node().calls_in_flight(), 0u) << "nothing goes out before the frame";
  node().social(Json{{"do", "news"}}, false, [&](const Json&) { plain_done = true; });
  EXPECT_EQ(node().calls_in_flight(), 1u) << "a plain call goes at once";
  ASSERT_TRUE(until([&] {
    // Sampled on each round while the queue is empty and the ordered answer is still to come. The
    // last sample stands, and it must show both moves stored.
    if (!ordered_done && node().busy() && LiveBackend::moves.empty()) moves_when_sent = stored_moves(*stand);
    return ordered_done && plain_done;
  }));
  EXPECT_EQ(moves_when_sent, 2u);
}

TEST_F(Session, PuttingAwayOnDesktopSendsRowsAndABatchAtOnce) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  qv::Analytics::send(Json{{"e", "row"}});
  node().act(Json{{"do", "seen_tip"}, {"key", "a"}});
  node().put_away();
  // One call carries the analytics row and one the move. No frame runs after put_away(), so both
  // must have started inside it.
  EXPECT_EQ(node().calls_in_flight(), 2u);
  EXPECT_TRUE(node().busy());
  // Only the network runs here, so the queue empties through the answer to the batch already sent
  // and not through a later frame.
  ASSERT_TRUE(stand->pump([this] { return node().calls_in_flight() == 0; }));
  EXPECT_TRUE(LiveBackend::moves.empty());
  EXPECT_TRUE(qv::Analytics::waiting.empty());
}

// Quitting: the moves go out and the game waits for the answer, never past
// the bound (a backend that is slow keeps them queued for the next start).
TEST_F(Session, ClosingWaitsForTheMovesUpToItsBound) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  node().act(Json{{"do", "seen_tip"}, {"key", "a"}});
  // With a bound of 0 the call starts but cannot be answered in time. The move stays queued until
  // the backend has confirmed it.
  EXPECT_FALSE(node().put_away_before_closing(0)) << "no time given: still out";
  EXPECT_FALSE(LiveBackend::moves.empty());
  EXPECT_TRUE(node().put_away_before_closing(30000));
  EXPECT_EQ(node().calls_in_flight(), 0u);
  EXPECT_TRUE(LiveBackend::moves.empty());
  // The move was put away twice and must still be stored as one row.
  EXPECT_EQ(stored_moves(*stand), 1u);
}

TEST_F(Session, AHiddenWebPageHandsTheFirstFortyMovesToThePage) {
  serve();
  name("Sara");
  qv::FakePageHooks page;
  // node() would build a backend without page hooks. Filling the fixture's member first makes the
  // later node() and ready() calls use this one.
  backend = std::make_shared<LiveBackend>(stand->loop, &page);
  tree.root().add_child(backend);
  ASSERT_TRUE(ready());
  // 45 is five more than a batch holds, and no frame runs in between, so all of them are still
  // waiting when the page is hidden.
  for (int i = 0; i < 45; ++i) node().act(Json{{"do", "seen_tip"}, {"key", std::to_string(i)}});
  node().put_away();
  EXPECT_TRUE(page.sent.empty()) << "a visible page sends nothing";
  page.is_hidden = true;
  node().put_away();
  ASSERT_EQ(page.sent.size(), 1u);
  EXPECT_EQ(page.sent[0].url, stand->base() + "/v2/rpc/act?unwrap");
  EXPECT_EQ(page.sent[0].token, LiveBackend::session());
  Json body = qv::json_parse(page.sent[0].body);
  ASSERT_EQ(body["moves"].size(), 40u);
  EXPECT_EQ(body["moves"][0], LiveBackend::moves[0]);
  // No answer comes back to the queue from the page's request, so the 40 handed over stay beside
  // the 5 that were not.
  EXPECT_EQ(LiveBackend::moves.size(), 45u) << "the moves stay queued";
  EXPECT_EQ(node().calls_in_flight(), 0u);

  // Too big for the page's keep-alive request: nothing.
  LiveBackend::moves.clear();
  // The keys alone make 40 x 1600 = 64,000 characters, and the mids and field names of forty moves
  // come on top.
  for (int i = 0; i < 40; ++i) node().act(Json{{"do", "seen_tip"}, {"key", std::string(1600, 'k')}});
  node().put_away();
  EXPECT_EQ(page.sent.size(), 1u);
  page.is_hidden = false;
  // Once the game runs again the moves go out in batches.
  ASSERT_TRUE(until([this] { return LiveBackend::moves.empty() && !node().busy(); }));
}

TEST_F(Session, TheDayCheckFetchesANewDaysContentAtMostOnceAMinute) {
  serve();
  name("Sara");
  ASSERT_TRUE(ready());
  const std::string today = qv::json_str(qv::json_obj(qv::Profile::data, "quests"), "date");
  EXPECT_EQ(today, qv::Profile::server_day());
  qv::Profile::data["quests"]["date"] = "2000-01-01";
  // ready() ran only frames of no time, so the minute is counted from here: 59 s is too early and
  // one second more makes 60.
  frame(59);
  EXPECT_FALSE(node().busy());
  frame(1);
  EXPECT_TRUE(node().busy());
  ASSERT_TRUE(until([this] { return !node().busy(); }));
  EXPECT_EQ(qv::json_str(qv::json_obj(qv::Profile::data, "quests"), "date"), today);
  // The date is stale again, but only 30 s have passed since the last check, so no second fetch
  // may start.
  qv::Profile::data["quests"]["date"] = "2000-01-01";
  frame(30);
  EXPECT_FALSE(node().busy());
}

TEST_F(Session, PingEveryMinuteWithFocusAndAtOnceWhenItReturns) {
  qv::Analytics::enabled = true;
  node();
  auto pings = [] {
    size_t n = 0;
    // The comparison adds 1 for a ping and 0 for any other row.
    for (const auto& r : qv::Analytics::waiting) n += qv::json_str(r, "e") == "ping";
    return n;
  };
  frame(59);
  EXPECT_EQ(pings(), 0u);
  frame(1);
  EXPECT_EQ(pings(), 1u);
  node().focused = false;
  // A minute passes without focus and no ping is made. The frame of no time after focus returns
  // must then make one at once, without waiting for a new minute.
  frame(90);
  EXPECT_EQ(pings(), 1u);
  node().focused = true;
  frame(0);
  EXPECT_EQ(pings(), 2u);
  qv::Analytics::enabled = false;
  qv::Analytics::close();
}
