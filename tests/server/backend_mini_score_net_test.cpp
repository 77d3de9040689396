// What the backend stand-in takes as a daily minigame score: no more than a
// round of the day's game can make, no sooner than such a round can end, and
// for the day its run began on.
#include <set>

#include "game/mini_games.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;
using qv::json_bool;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;
using qv::MiniGames;

namespace {

Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

std::string start_run(Stand& st, const std::string& token) {
  Json r = social(st, token, Json{{"do", "mini_start"}});
  EXPECT_TRUE(json_bool(r, "ok"));
  return json_str(json_obj(r, "result"), "run");
}

const MiniGames::Round& today_round() {
  const MiniGames::Round* r = MiniGames::round_of(MiniGames::today());
  EXPECT_NE(r, nullptr);
  return *r;
}

// The most a round of today's first try can score.
int64_t ceiling_of(const MiniGames::Round& r) {
  return r.most(MiniGames::try_seed(MiniGames::day_number(), 0), -1);
}

// Seconds from the try's start until the round of the game can have ended.
int64_t full_round(const MiniGames::Round& r) { return int64_t(MiniGames::READY + r.time) + 1; }

}  // namespace

TEST(BackendMiniScore, ScoresBeyondTheRoundOrBeforeItsEndAreRefusedForGood) {
  Stand st;
  st.cfg.token_life = 20 * 86400;
  ASSERT_TRUE(st.start());
  const MiniGames::Round& r = today_round();
  const int64_t soonest = int64_t(MiniGames::READY + r.shortest - MiniGames::ROUND_SLACK);
  struct Case {
    const char* name;
    Json score;
    int64_t wait;
    const char* why;  // "" when taken
  };
  const Case cases[] = {
      {"the ceiling after a whole round", ceiling_of(r), full_round(r), ""},
      {"the ceiling at the soonest end", ceiling_of(r), soonest + 1, ""},
      {"one above the ceiling", ceiling_of(r) + 1, full_round(r), "score"},
      {"twice the ceiling", 2 * ceiling_of(r), full_round(r), "score"},
      {"the bought first place", 99999999, 0, "score"},
      {"below nothing", -5, full_round(r), "score"},
      {"not a number", "900", full_round(r), "score"},
      {"a fair score sent at once", 300, 0, "early"},
      {"a fair score just before the soonest end", 300, soonest - 1, "early"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [token, uid] = st.player("Player" + std::to_string(++n));
    const std::string run = start_run(st, token);
    st.clock_.advance_sec(double(c.wait));
    Answer a = st.rpc(token, "social", Json{{"do", "mini_score"}, {"run", run}, {"score", c.score}, {"count", 4}});
    EXPECT_EQ(a.status, 200) << "settled: the client stops sending it";
    const bool taken = std::string(c.why).empty();
    EXPECT_EQ(json_bool(a.body, "ok"), taken);
    EXPECT_EQ(json_str(a.body, "why"), c.why);
    const Json board = json_obj(a.body, "result");
    EXPECT_EQ(json_int(board, "me"), taken ? 1 : 0) << "only a taken score is on the board";
    if (!taken) {
      // The run is used up: a fair score for it later is not taken either.
      st.clock_.advance_sec(double(full_round(r)));
      Json again = social(st, token, Json{{"do", "mini_score"}, {"run", run}, {"score", 10}, {"count", 1}});
      EXPECT_FALSE(json_bool(again, "ok"));
      EXPECT_EQ(json_str(again, "why"), "run");
      EXPECT_EQ(json_int(json_obj(again, "result"), "tries_left"), 2) << "the try stays spent";
    }
    // Each case on its own board: the next day's.
    st.clock_.advance_sec(86400);
  }
}

TEST(BackendMiniScore, EveryGamesCeilingIsTakenAndTwiceItIsNot) {
  Stand st;
  st.cfg.token_life = 20 * 86400;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Dalia");
  std::set<std::string> seen;
  for (int day = 0; day < 12; ++day) {
    const MiniGames::Round& r = today_round();
    SCOPED_TRACE(r.id);
    seen.insert(std::string(r.id));
    const std::string over = start_run(st, token);
    const std::string fair = start_run(st, token);
    st.clock_.advance_sec(double(full_round(r)));
    Json no = social(st, token, Json{{"do", "mini_score"}, {"run", over}, {"score", 2 * ceiling_of(r)}, {"count", 1}});
    EXPECT_EQ(json_str(no, "why"), "score");
    Json yes = social(st, token, Json{{"do", "mini_score"}, {"run", fair}, {"score", ceiling_of(r)}, {"count", 1}});
    EXPECT_TRUE(json_bool(yes, "ok"));
    EXPECT_EQ(json_int(json_obj(yes, "result"), "best"), ceiling_of(r));
    st.clock_.advance_sec(86400);
  }
  EXPECT_EQ(seen.size(), 12u);
}

// 2027-01-03 20:59:30 UTC: half a minute before the board closes at 00:00 UTC+3.
TEST(BackendMiniScore, ARoundBegunBeforeTheCloseCountsForItsDay) {
  constexpr int64_t kBeforeClose = 1798934400 + 20 * 3600 + 59 * 60 + 30;
  Stand st(kBeforeClose);
  ASSERT_TRUE(st.start());
  auto [late, late_id] = st.player("Late");
  auto [lost, lost_id] = st.player("Lost");
  const int64_t day = MiniGames::day_number();
  const MiniGames::Round& r = today_round();
  const std::string game(r.id);
  const std::string run = start_run(st, late);
  const std::string stale = start_run(st, lost);
  st.clock_.advance_sec(double(full_round(r)));
  ASSERT_EQ(MiniGames::day_number(), day + 1) << "the board has closed";

  Json taken = social(st, late, Json{{"do", "mini_score"}, {"run", run}, {"score", 120}, {"count", 3}});
  EXPECT_TRUE(json_bool(taken, "ok")) << json_str(taken, "why");
  EXPECT_EQ(json_int(json_obj(taken, "result"), "day"), day + 1);
  EXPECT_EQ(json_int(json_obj(taken, "result"), "tries_left"), 3) << "the new day's tries are whole";
  // A run older than its 15 minutes takes nothing, whichever day.
  st.clock_.advance_sec(double(15 * 60));
  EXPECT_EQ(json_str(social(st, lost, Json{{"do", "mini_score"}, {"run", stale}, {"score", 90}}), "why"), "run");

  // Paid once no run of the day can score any more: the late round took first place.
  Json paid = json_list(json_obj(social(st, late, Json{{"do", "mini_state"}}), "result"), "paid");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(paid[0], (Json{{"rank", 1}, {"game", game}, {"coins", 400}, {"cards", 10}}));
  EXPECT_TRUE(json_list(json_obj(social(st, lost, Json{{"do", "mini_state"}}), "result"), "paid").empty());
}

TEST(BackendMiniScore, AClosedDayIsNotPaidWhileItsRunsStillLive) {
  constexpr int64_t kBeforeClose = 1798934400 + 20 * 3600 + 59 * 60 + 30;
  Stand st(kBeforeClose);
  ASSERT_TRUE(st.start());
  auto [early, early_id] = st.player("Early");
  auto [late, late_id] = st.player("Late");
  const MiniGames::Round& r = today_round();
  const std::string first = start_run(st, early);
  const std::string second = start_run(st, late);
  st.clock_.advance_sec(double(full_round(r)));
  EXPECT_TRUE(json_bool(social(st, early, Json{{"do", "mini_score"}, {"run", first}, {"score", 50}}), "ok"));
  // Another call after the close must not pay the day before the late run is in.
  social(st, early, Json{{"do", "mini_state"}});
  st.clock_.advance_sec(60);
  EXPECT_TRUE(json_bool(social(st, late, Json{{"do", "mini_score"}, {"run", second}, {"score", 80}}), "ok"));
  st.clock_.advance_sec(double(15 * 60));
  Json paid = json_list(json_obj(social(st, late, Json{{"do", "mini_state"}}), "result"), "paid");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_EQ(json_int(paid[0], "rank"), 1);
  EXPECT_EQ(json_int(json_list(json_obj(social(st, early, Json{{"do", "mini_state"}}), "result"), "paid")[0], "rank"),
            2);
}
