// The rules seam runs an account's record and puts the process back as it
// was: a game sharing the process keeps its save, session and generator.
#include <gtest/gtest.h>

#include "core/clock.hpp"
#include "game/analytics.hpp"
#include "game/backend_rules.hpp"
#include "game/fake_backend.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"

using qv::Json;

TEST(BackendRulesSeam, RunsOnTheRecordAndRestoresTheProcess) {
  // Noon UTC on 2027-01-03, which is 15:00 on the server's clock and well away from the turn of
  // the day.
  qv::clock::FakeClock clock(1798977600);
  qv::FakeBackend session;  // the process's own signed-in session
  qv::Profile::enabled = false;
  qv::Profile::reset();
  // Each piece of process state gets a value that stands out, so anything that leaks into the
  // record or is not put back shows up below.
  qv::Profile::data["coins"] = 777;
  qv::Profile::data["settings"] = Json{{"lang", "en"}};
  qv::Profile::rng.seed(99);
  const uint64_t rng_before = qv::Profile::rng.state();
  // The override must not reach the account either: the quests below carry the clock's date and
  // not this one.
  qv::Profile::today_override = "2001-01-01";
  const bool analytics = qv::Analytics::enabled;

  Json record = Json::object();
  uint64_t state = 5;
  // Starts as true, so the check below also fails if the body never ran.
  bool saw_session = true;
  std::string why;
  qv::backend_rules::run(record, state, [&] {
    saw_session = qv::Backend::me != nullptr;
    qv::backend_rules::deal();
    why = qv::backend_rules::apply_move(Json{{"do", "claim_login"}});
  });
  EXPECT_FALSE(saw_session);
  EXPECT_EQ(why, "");
  // Dealt on the server day (UTC+3) and paid into the account's record.
  EXPECT_EQ(qv::json_str(qv::json_obj(record, "quests"), "date"), "2027-01-03");
  // Exactly the first login's pay: the account starts from its own empty record and not from the
  // 777 coins of the process.
  EXPECT_EQ(qv::json_int(record, "coins"), qv::Profile::LOGIN[0].n);
  EXPECT_NE(state, 5u);
  EXPECT_FALSE(record.contains("settings"));
  // The process is as it was.
  EXPECT_EQ(qv::Backend::me, &session);
  EXPECT_EQ(qv::json_int(qv::Profile::data, "coins"), 777);
  EXPECT_EQ(qv::Profile::data["settings"], (Json{{"lang", "en"}}));
  EXPECT_EQ(qv::Profile::rng.state(), rng_before);
  EXPECT_EQ(qv::Profile::today_override, "2001-01-01");
  EXPECT_EQ(qv::Analytics::enabled, analytics);
  EXPECT_TRUE(session.moves.empty());  // nothing was told to the process's session
  // The override is shared by the whole process, so it is cleared for the tests that run after
  // this one.
  qv::Profile::today_override.clear();
}

TEST(BackendRulesSeam, ProgressCarriesOnlyTheServerSections) {
  Json record = qv::Profile::defaults();
  record["settings"] = Json::object();
  record["social"] = Json::object();
  record["begun"] = true;
  const Json p = qv::backend_rules::progress_of(record);
  for (const char* k : {"v", "audio", "intro_seen", "tips", "settings", "social"}) EXPECT_FALSE(p.contains(k)) << k;
  EXPECT_TRUE(qv::json_bool(p, "begun"));
  // Of the defaults, four are dropped: v, audio, intro_seen and tips. The settings and social
  // added above go too, and "begun" adds one.
  EXPECT_EQ(p.size(), qv::Profile::defaults().size() - 4 + 1);
}

TEST(MiniGamesRegistry, DaysSeedsAndPrizes) {
  qv::clock::FakeClock clock(1798923600 - 1);  // 2027-01-02 20:59:59 UTC
  // Day and game are read before the clock moves, so the checks can compare both sides of the turn
  // at 21:00 UTC.
  const int64_t day = qv::MiniGames::day_number();
  const std::string game = qv::MiniGames::today();
  clock.advance_sec(1);
  EXPECT_EQ(qv::MiniGames::day_number(), day + 1);
  EXPECT_EQ(qv::MiniGames::today(), qv::MiniGames::ORDER[static_cast<size_t>((day + 1) % 12)]);
  EXPECT_EQ(game, qv::MiniGames::ORDER[static_cast<size_t>(day % 12)]);
  // Each day has sixteen seeds for tries 0 to 15, and a try outside that range is pulled to the
  // nearest end. Day d thus ends at 16d + 15 and the next begins at 16d + 16, so two days never
  // share a seed.
  EXPECT_EQ(qv::MiniGames::try_seed(day, 1), 16 * day + 1);
  EXPECT_EQ(qv::MiniGames::try_seed(day, 16), qv::MiniGames::try_seed(day, 15));
  EXPECT_EQ(qv::MiniGames::try_seed(day, -3), qv::MiniGames::try_seed(day, 0));
  EXPECT_EQ(qv::MiniGames::rewards(29).size(), 3u);
  EXPECT_EQ(qv::MiniGames::rewards(30).size(), 4u);
  struct Case {
    int64_t players, place;
    int coins, cards;
  } cases[] = {{30, 1, 1500, 30}, {30, 4, 300, 8}, {30, 10, 300, 8}, {30, 11, 0, 0},
               {29, 1, 400, 10},  {29, 3, 150, 4}, {29, 4, 0, 0},    {5, 0, 0, 0}};
  // Thirty players open the larger table. Place 4 pays 300 coins among thirty and nothing among
  // twenty-nine, place 10 is the last one paid, and place 0, no place at all, pays nothing.
  for (const auto& c : cases) {
    const auto p = qv::MiniGames::prize(c.players, c.place);
    EXPECT_EQ(p.coins, c.coins) << c.players << " " << c.place;
    EXPECT_EQ(p.cards, c.cards) << c.players << " " << c.place;
  }
}
