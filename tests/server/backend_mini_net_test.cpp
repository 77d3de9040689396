// The daily minigame board on the backend stand-in.
#include "game/mini_games.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Stand;
using qv::Json;
using qv::json_int;
using qv::json_list;
using qv::json_obj;
using qv::json_str;

namespace {

// Drops the HTTP status: callers judge an answer by its ok, why and result fields alone.
Json social(Stand& st, const std::string& token, Json body) { return st.rpc(token, "social", body).body; }

}  // namespace

TEST(BackendMini, TriesScoresOncePerRunAndTheDaysPrizes) {
  Stand st;
  // The clock moves about 87,500 seconds in all, just over a day, and the same two tokens are used
  // to the end. Set before start, which hands over the config.
  st.cfg.token_life = 3 * 86400;
  ASSERT_TRUE(st.start());
  auto [a, a_id] = st.player("Adel");
  auto [b, b_id] = st.player("Bakr");
  Json s = json_obj(social(st, a, Json{{"do", "mini_state"}}), "result");
  EXPECT_EQ(json_str(s, "game"), qv::MiniGames::today());
  EXPECT_EQ(json_int(s, "tries_left"), 3);

  std::string run;
  // Tries left go 2, 1, 0 and the scores are 100, 200, 300. After the loop run still names the
  // third run, already scored.
  for (int i = 0; i < 3; ++i) {
    Json r = social(st, a, Json{{"do", "mini_start"}});
    ASSERT_TRUE(qv::json_bool(r, "ok")) << i;
    run = json_str(json_obj(r, "result"), "run");
    EXPECT_EQ(json_int(json_obj(r, "result"), "tries_left"), 2 - i);
    st.clock_.advance_sec(48);  // the countdown and the round
    Json sc = social(st, a, Json{{"do", "mini_score"}, {"run", run}, {"score", 100 * (i + 1)}, {"count", 3}});
    EXPECT_TRUE(qv::json_bool(sc, "ok"));
  }
  EXPECT_FALSE(qv::json_bool(social(st, a, Json{{"do", "mini_start"}}), "ok"));
  // One score per run.
  EXPECT_FALSE(qv::json_bool(social(st, a, Json{{"do", "mini_score"}, {"run", run}, {"score", 9999}}), "ok"));
  // An advert's try once its ticket is confirmed.
  const std::string ticket =
      json_str(json_obj(social(st, a, Json{{"do", "ad_ticket"}, {"purpose", "mini_try"}}), "result"), "ticket");
  // Asked at once, the ticket is refused but not used up: the same one is granted 3.1 seconds
  // later.
  EXPECT_EQ(json_str(social(st, a, Json{{"do", "mini_ad"}, {"ticket", ticket}}), "why"), "ad_wait");
  st.clock_.advance_sec(3.1);
  Json granted = social(st, a, Json{{"do", "mini_ad"}, {"ticket", ticket}});
  ASSERT_TRUE(qv::json_bool(granted, "ok"));
  // None were left, so the advert's try makes exactly one.
  EXPECT_EQ(json_int(json_obj(granted, "result"), "tries_left"), 1);
  EXPECT_EQ(json_int(json_obj(granted, "result"), "ads_left"), 2);
  EXPECT_FALSE(qv::json_bool(social(st, a, Json{{"do", "mini_ad"}, {"ticket", ticket}}), "ok"));  // used

  // A run past its 15 minutes takes no score.
  Json late = social(st, b, Json{{"do", "mini_start"}});
  // 901 seconds, one past the limit. Had the late 5000 counted, b would lead the board below.
  st.clock_.advance_sec(15 * 60 + 1);
  EXPECT_FALSE(qv::json_bool(
      social(st, b, Json{{"do", "mini_score"}, {"run", json_str(json_obj(late, "result"), "run")}, {"score", 5000}}), "ok"));
  Json on_time = social(st, b, Json{{"do", "mini_start"}});
  st.clock_.advance_sec(48);
  Json board = json_obj(social(st, b,
                               Json{{"do", "mini_score"},
                                    {"run", json_str(json_obj(on_time, "result"), "run")},
                                    {"score", 200},
                                    {"count", 3}}),
                        "result");
  // Two players, though a scored three runs: an account has one place. It stands at 300, not the
  // sum of 600, so b's 200 comes second.
  EXPECT_EQ(json_int(board, "players"), 2);
  EXPECT_EQ(json_int(board, "me"), 2);
  EXPECT_EQ(json_str(json_list(board, "top")[0], "id"), a_id);
  EXPECT_EQ(json_int(json_list(board, "top")[0], "score"), 300);

  // The next server day pays the board, shown once.
  const int64_t coins_a = json_int(json_obj(st.rpc(a, "progress", Json{{"quests", 2}}).body, "progress"), "coins");
  st.clock_.advance_sec(86400);
  Json next = json_obj(social(st, a, Json{{"do", "mini_state"}}), "result");
  ASSERT_EQ(json_list(next, "paid").size(), 1u);
  // The prize is for the day before, hence day - 1: on day 13 the index is 12 % 12 = 0. The whole
  // object is compared, so an extra field would fail as well.
  EXPECT_EQ(json_list(next, "paid")[0],
            (Json{{"rank", 1}, {"game", qv::MiniGames::ORDER[static_cast<size_t>((json_int(next, "day") - 1) % 12)]},
                  {"coins", 400}, {"cards", 10}}));
  // The advert's try a left unused does not carry over: 3, not 4.
  EXPECT_EQ(json_int(next, "tries_left"), 3);
  // The first mini_state of the day handed the prize over, so asking again finds the list empty.
  EXPECT_TRUE(json_list(json_obj(social(st, a, Json{{"do", "mini_state"}}), "result"), "paid").empty());
  Json pa = json_obj(st.rpc(a, "progress", Json{{"quests", 2}}).body, "progress");
  // At least, not exactly, 400 more, which leaves room for other coins.
  EXPECT_GE(json_int(pa, "coins"), coins_a + 400);
  // b's prize for second place is still waiting after a has seen its own, so being shown is kept
  // per account.
  EXPECT_EQ(json_int(json_list(json_obj(social(st, b, Json{{"do", "mini_state"}}), "result"), "paid")[0], "coins"), 250);
}
