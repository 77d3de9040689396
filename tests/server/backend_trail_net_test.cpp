// Trail runs and ad tickets on the backend stand-in.
#include "game/profile.hpp"
#include "game/trail_raider.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_obj;
using qv::json_str;

namespace {

// Returns just the answer's body: a success has "ok" and its data under "result", a refusal has
// its reason under "why".
Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

int64_t coins(Stand& st, const std::string& token) {
  return json_int(json_obj(st.rpc(token, "progress", Json{{"quests", 2}}).body, "progress"), "coins");
}

}  // namespace

// Three daily starts use up the day's tries, then the last of those runs is offered for seating,
// first for the wrong player and then twice for its owner.
TEST(BackendTrail, StartsTakeTriesAndSeatsOnceForTheOwner) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Raad");
  auto [other, other_uid] = st.player("Qays");
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "trail_start"}, {"chapter", 3}, {"daily", false}}), "why"), "locked");
  std::string run;
  // The loop leaves the third run's id in `run`, which the seat calls further down use.
  for (int i = 0; i < 3; ++i) {
    Json a = social(st, token, Json{{"do", "trail_start"}, {"chapter", 1}, {"daily", true}});
    ASSERT_TRUE(qv::json_bool(a, "ok")) << i;
    run = json_str(json_obj(a, "result"), "run");
    const Json raider = json_obj(json_obj(a, "result"), "raider");
    // The raider follows from the chapter and the run id alone, so the test can draw it again and
    // compare, here and for the seat.
    EXPECT_EQ(raider, qv::trail_raider::draw(1, qv::trail_raider::seed_of(run)));
    EXPECT_EQ(raider["units"].size(), 5u);
    EXPECT_FALSE(json_str(json_obj(a, "result"), "daily").empty());
  }
  EXPECT_EQ(json_str(social(st, token, Json{{"do", "trail_start"}, {"chapter", 1}, {"daily", true}}), "why"), "tries");
  EXPECT_EQ(json_int(json_obj(social(st, token, Json{{"do", "trail_state"}}), "result"), "tries_left"), 0);

  // A run seated under another player's uid is refused, and the refusal doesn't use up the seat:
  // the owner's call right after it succeeds.
  EXPECT_EQ(json_str(st.server_rpc("trail_seat", Json{{"user", other_uid}, {"run", run}, {"match", "m-1"}}).body, "why"),
            "run");
  Answer seat = st.server_rpc("trail_seat", Json{{"user", uid}, {"run", run}, {"match", "m-1"}});
  ASSERT_TRUE(qv::json_bool(seat.body, "ok"));
  const Json s = json_obj(seat.body, "seat");
  EXPECT_EQ(json_str(s, "run"), run);
  EXPECT_EQ(json_int(s, "chapter"), 1);
  EXPECT_EQ(s["raider"], qv::trail_raider::draw(1, qv::trail_raider::seed_of(run)));
  // The run already has its seat in m-1, so a second match can't take it.
  EXPECT_FALSE(qv::json_bool(st.server_rpc("trail_seat", Json{{"user", uid}, {"run", run}, {"match", "m-2"}}).body, "ok"));
}

// Each case reports one finished run on a fresh stand and checks the coins three ways: in the
// answer, in the player's balance, and again after repeated reports.
TEST(BackendTrail, ARunPaysOnceCappedAndDoubledOnlyByAConfirmedTicket) {
  struct Case {
    const char* what;
    bool doubled;
    int ticket;  // 0 none, 1 a real one, 2 an unknown one
    bool waits;
  } cases[] = {{"single", false, 0, false},
               {"doubled with a confirmed ticket", true, 1, true},
               {"doubled with an unknown ticket", true, 2, false}};
  for (const auto& c : cases) {
    Stand st;
    ASSERT_TRUE(st.start());
    auto [token, uid] = st.player("Layth");
    Json a = social(st, token, Json{{"do", "trail_start"}, {"chapter", 1}, {"daily", false}});
    const std::string run = json_str(json_obj(a, "result"), "run");
    std::string ticket = c.ticket == 2 ? "feedfacefeedface" : "";
    if (c.ticket == 1) {
      ticket = json_str(json_obj(social(st, token, Json{{"do", "ad_ticket"}, {"purpose", "trail_double"}}), "result"),
                        "ticket");
      ASSERT_EQ(ticket.size(), 32u);
    }
    // Read after the start and the ticket, so the difference later is the run's payout alone.
    const int64_t before = coins(st, token);
    // The claimed payout is far above what 12 cleared can earn, so the coins given must equal the
    // cap.
    const Json report{{"cleared", 12}, {"payout", 1000000000}};
    const Json body{{"user", uid}, {"run", run}, {"match", "m-1"}, {"report", report}, {"doubled", c.doubled},
                    {"ad", ticket}};
    // With a real ticket the first report is put off with "ad_wait" and pays nothing. The run
    // stays open, and the same body is paid once the clock has moved on 3.1 seconds.
    if (c.waits) {
      EXPECT_EQ(json_str(st.server_rpc("trail_report", body).body, "why"), "ad_wait") << c.what;
      st.clock_.advance_sec(3.1);
    }
    Answer paid = st.server_rpc("trail_report", body);
    ASSERT_TRUE(qv::json_bool(paid.body, "ok")) << c.what;
    // Asking for double isn't enough: the unknown ticket is still paid, at once, but up to the
    // single cap.
    const bool twice = c.ticket == 1;
    const int64_t cap = qv::Profile::trail_cap(1, 12, twice, false);
    ASSERT_GT(cap, 0);
    if (twice) {
      EXPECT_GT(cap, qv::Profile::trail_cap(1, 12, false, false));
    }
    EXPECT_EQ(json_int(json_obj(paid.body, "given"), "coins"), cap) << c.what;
    EXPECT_EQ(coins(st, token), before + cap) << c.what;
    // Once per run, by either road.
    EXPECT_EQ(st.server_rpc("trail_report", body).body, paid.body) << c.what;
    // The player's own end call gives other figures, 20 cleared and a payout of 5, yet gets the
    // amount already given and adds no coins.
    Json end = social(st, token, Json{{"do", "trail_end"}, {"run", run}, {"cleared", 20}, {"payout", 5}});
    EXPECT_EQ(json_obj(json_obj(end, "result"), "given"), json_obj(paid.body, "given")) << c.what;
    EXPECT_EQ(coins(st, token), before + cap) << c.what;
    // A paid run is not seated any more.
    EXPECT_EQ(json_str(st.server_rpc("trail_seat", Json{{"user", uid}, {"run", run}, {"match", "m-2"}}).body, "why"),
              "paid") << c.what;
  }
}
