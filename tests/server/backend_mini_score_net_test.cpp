// What the backend stand-in takes as a daily minigame score: no more than a
// round of the day's game on the try's layout can make with the count sent,
// no sooner than such a round can end, and for the day its run began on.
#include <algorithm>
#include <functional>
#include <set>

#include "game/mini_games.hpp"
#include "server/backend/mini_board.hpp"
#include "server/backend/procs.hpp"
#include "server/backend/store.hpp"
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

// The most a round of the day's n-th try can score with that count (below 0:
// none sent). The first try of a day is the first, the next the second.
int64_t most_of(const MiniGames::Round& r, int64_t try_no, int64_t count = -1) {
  return r.most(MiniGames::try_seed(MiniGames::day_number(), try_no), count);
}
int64_t ceiling_of(const MiniGames::Round& r) { return most_of(r, 1); }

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
      {"the bought first place", 99999999, full_round(r), "score"},
      {"the bought first place at once", 99999999, 0, "early"},
      {"below nothing", -5, full_round(r), "score"},
      {"not a number", "900", full_round(r), "score"},
      {"past the signed range (read unsigned)", Json(uint64_t{9223372036854775813u}), full_round(r), "score"},
      {"the unsigned top", Json(UINT64_MAX), full_round(r), "score"},
      {"a fraction", 12.5, full_round(r), "score"},
      {"a fair score sent at once", 300, 0, "early"},
      {"a fair score just before the soonest end", 300, soonest - 1, "early"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [token, uid] = st.player("Player" + std::to_string(++n));
    const std::string run = start_run(st, token);
    st.clock_.advance_sec(double(c.wait));
    Answer a = st.rpc(token, "social", Json{{"do", "mini_score"}, {"run", run}, {"score", c.score}});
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

// A score that can be refused without a round's bound never works one out,
// and a bound worked out once serves every later score of its try and count.
TEST(BackendMiniScore, CheapRefusalsWorkOutNoBoundAndABoundIsWorkedOutOnce) {
  Stand st;
  st.cfg.token_life = 20 * 86400;
  ASSERT_TRUE(st.start());
  const MiniGames::Round& r = today_round();
  const auto worked = [&] { return st.server->service().state().mini_bounds_worked; };
  auto [owner, owner_id] = st.player("Owner");
  struct Case {
    const char* name;
    std::function<std::string(const std::string& token)> run;  // made before the wait
    int64_t wait;
    const char* why;
  };
  const Case cases[] = {
      {"an unknown run", [](const std::string&) { return std::string("no-such-run"); }, full_round(r), "run"},
      {"another's run", [&](const std::string&) { return start_run(st, owner); }, full_round(r), "run"},
      {"a run older than its life", [&](const std::string& t) { return start_run(st, t); },
       qv::backend::mini_board::RUN_LIFE + 1, "run"},
      {"a score sent at once", [&](const std::string& t) { return start_run(st, t); }, 0, "early"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [token, uid] = st.player("Player" + std::to_string(++n));
    const std::string run = c.run(token);
    st.clock_.advance_sec(double(c.wait));
    const int64_t before = worked();
    Json a = social(st, token, Json{{"do", "mini_score"}, {"run", run}, {"score", 99999999}, {"count", 3}});
    EXPECT_EQ(json_str(a, "why"), c.why);
    EXPECT_EQ(worked(), before) << "no bound worked out";
    st.clock_.advance_sec(86400);
  }
  // A run already scored is refused as cheaply.
  auto [token, uid] = st.player("Scored");
  const std::string run = start_run(st, token);
  st.clock_.advance_sec(double(full_round(today_round())));
  const Json fair{{"do", "mini_score"}, {"run", run}, {"score", 0}};
  EXPECT_TRUE(json_bool(social(st, token, fair), "ok"));
  const int64_t once = worked();
  EXPECT_EQ(json_str(social(st, token, fair), "why"), "run");
  EXPECT_EQ(worked(), once);
  // Another player's first try with the same count is judged by the bound kept.
  auto [next, next_id] = st.player("Next");
  const std::string second = start_run(st, next);
  st.clock_.advance_sec(double(full_round(today_round())));
  Json b = social(st, next, Json{{"do", "mini_score"}, {"run", second}, {"score", 0}});
  EXPECT_TRUE(json_bool(b, "ok"));
  EXPECT_EQ(worked(), once);
}

TEST(BackendMiniScore, EveryGamesBoundOfTheTrysSeedAndCountIsTakenAndOneAboveItIsNot) {
  Stand st;
  st.cfg.token_life = 20 * 86400;
  ASSERT_TRUE(st.start());
  auto [bare, bare_id] = st.player("Dalia");
  auto [told, told_id] = st.player("Hala");
  std::set<std::string> seen;
  for (int day = 0; day < 12; ++day) {
    const MiniGames::Round& r = today_round();
    SCOPED_TRACE(r.id);
    seen.insert(std::string(r.id));
    // A count a fair round can give: the most of both tries' bounds with it is a score.
    int64_t count = 20;
    while (count > 1 && (most_of(r, 1, count) < 0 || most_of(r, 2, count) < 0)) count /= 2;
    // The count is the game's own tally (hits, deals, metres run): enough of it to score.
    while (count < 4096 && most_of(r, 2, count) == 0) count *= 2;
    struct Player {
      const std::string& token;
      Json count;  // null: none sent, judged by the seed alone
      int64_t bound_count;
    };
    for (const Player& p : {Player{bare, nullptr, -1}, Player{told, count, count}}) {
      SCOPED_TRACE(p.count.dump());
      // The first try is refused one above its bound, the second taken at its own.
      const std::string over = start_run(st, p.token);
      const std::string fair = start_run(st, p.token);
      st.clock_.advance_sec(double(full_round(r)));
      const int64_t above = most_of(r, 1, p.bound_count) + 1, at = most_of(r, 2, p.bound_count);
      ASSERT_GT(at, 0);
      Json body{{"do", "mini_score"}, {"run", over}, {"score", above}};
      if (!p.count.is_null()) body["count"] = p.count;
      Json no = social(st, p.token, body);
      EXPECT_EQ(json_str(no, "why"), "score") << above;
      body["run"] = fair;
      body["score"] = at;
      Json yes = social(st, p.token, body);
      EXPECT_TRUE(json_bool(yes, "ok")) << at;
      EXPECT_EQ(json_int(json_obj(yes, "result"), "best"), at);
    }
    st.clock_.advance_sec(86400);
  }
  EXPECT_EQ(seen.size(), 12u);
}

TEST(BackendMiniScore, TheCountSentBoundsTheScoreAndARunWithoutItsTryTakesTheDaysLoosest) {
  Stand st;
  st.cfg.token_life = 20 * 86400;
  ASSERT_TRUE(st.start());
  // A day of each game whose count bounds its score.
  int n = 0;
  for (int day = 0; day < 12; ++day, st.clock_.advance_sec(86400)) {
    const MiniGames::Round& r = today_round();
    const std::string id(r.id);
    if (id != "rami" && id != "tabbal" && id != "haddad" && id != "faris") continue;
    SCOPED_TRACE(id);
    struct Case {
      const char* name;
      Json count;
      int64_t score;
      const char* why;
    };
    const int64_t ceiling = ceiling_of(r);
    const Case cases[] = {
        {"what five hits can make", 5, most_of(r, 1, 5), ""},
        {"one above what five can make", 5, most_of(r, 1, 5) + 1, "score"},
        {"the ceiling with five", 5, ceiling, "score"},
        {"a count no round can give", 100000, 10, "score"},
        {"a count that is not a number: by the seed alone", "5", ceiling, ""},
        {"a count below nothing: by the seed alone", -3, ceiling, ""},
    };
    ASSERT_LT(most_of(r, 1, 5), ceiling);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      auto [token, uid] = st.player("Player" + std::to_string(++n));
      const std::string run = start_run(st, token);
      st.clock_.advance_sec(double(full_round(r)));
      Json a = social(st, token, Json{{"do", "mini_score"}, {"run", run}, {"score", c.score}, {"count", c.count}});
      EXPECT_EQ(json_bool(a, "ok"), std::string(c.why).empty());
      EXPECT_EQ(json_str(a, "why"), c.why);
    }
    // A run stored before runs kept their try: judged by the loosest of the day's tries.
    int64_t loosest = 0;
    for (int64_t t = 0; t <= MiniGames::TRIES + MiniGames::AD_TRIES; ++t) loosest = std::max(loosest, most_of(r, t));
    for (const int64_t score : {loosest + 1, loosest}) {
      auto [token, uid] = st.player("Player" + std::to_string(++n));
      const std::string run = start_run(st, token);
      qv::backend::Stmt* q = st.server->service().db().q("UPDATE mini_runs SET try=NULL WHERE id=?");
      ASSERT_TRUE(q && q->bind(run).run());
      st.clock_.advance_sec(double(full_round(r)));
      Json a = social(st, token, Json{{"do", "mini_score"}, {"run", run}, {"score", score}});
      EXPECT_EQ(json_bool(a, "ok"), score == loosest) << score;
    }
  }
  EXPECT_EQ(n, 4 * 8);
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

  const int64_t score = std::min<int64_t>(120, r.most(MiniGames::try_seed(day, 1), 3));
  Json taken = social(st, late, Json{{"do", "mini_score"}, {"run", run}, {"score", score}, {"count", 3}});
  EXPECT_TRUE(json_bool(taken, "ok")) << json_str(taken, "why");
  const Json board = json_obj(taken, "result");
  EXPECT_EQ(json_int(board, "day"), day + 1);
  EXPECT_EQ(json_str(board, "game"), MiniGames::today()) << "today's game beside today's tries";
  EXPECT_EQ(json_int(board, "tries_left"), 3) << "the new day's tries are whole";
  // It names the board it shows, so a client keeps it apart from today's.
  EXPECT_EQ(json_int(board, "board_day"), day);
  EXPECT_EQ(json_str(board, "board_game"), game);
  EXPECT_NE(json_str(board, "board_game"), json_str(board, "game"));
  // The answer shows the board the score went on, not the new day's empty one.
  EXPECT_EQ(json_int(board, "best"), score);
  EXPECT_EQ(json_int(board, "me"), 1);
  EXPECT_EQ(json_int(board, "players"), 1);
  ASSERT_EQ(json_list(board, "top").size(), 1u);
  EXPECT_EQ(json_int(json_list(board, "top")[0], "score"), score);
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
