// The backend judges a daily score by the registry's round table: each game's
// round there is the game's own, and every autoplayed round of a daily try
// stays under the bound of that try's seed and of the round's own count.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/mini_games.hpp"
#include "net/mini_daily.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/minigames.hpp"

namespace qv {
namespace {

static_assert(MiniGames::READY == MiniGame::READY, "the backend's countdown is the frame's");

class Ceilings : public mini_test::Stage {
 protected:
  void SetUp() override {
    Stage::SetUp();
    MiniGameScripts::install();
  }
  void TearDown() override {
    MiniGameScripts::uninstall();
    Stage::TearDown();
  }
};

// The board's state after `used` tries of a day: the frame seeds a daily
// round with that day's try number.
Json board_after(int64_t day, int64_t used) {
  return Json{{"day", day}, {"tries_left", MiniGames::TRIES - used}, {"ads_left", MiniGames::AD_TRIES}};
}

TEST_F(Ceilings, EveryGamesAutoplayedDailyRoundsStayUnderTheirTrysBound) {
  ASSERT_EQ(MiniGames::ROUNDS.size(), MiniGames::ORDER.size());
  struct Try {
    int64_t day, used;
  };
  const Try tries[] = {{20480, 1}, {20733, 3}, {20851, 2}, {21002, 5}};
  for (size_t i = 0; i < MiniGames::ORDER.size(); ++i) {
    const MiniGames::Round& r = MiniGames::ROUNDS[i];
    SCOPED_TRACE(std::string(r.id));
    EXPECT_EQ(r.id, MiniGames::ORDER[i]);
    EXPECT_LE(r.shortest, r.time);
    for (const Try& t : tries) {
      MiniDaily::state = board_after(t.day, t.used);
      const int64_t seed = MiniGames::try_seed(t.day, t.used);
      ASSERT_EQ(MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no()), seed);
      SCOPED_TRACE("seed " + std::to_string(seed));
      auto g = MiniGameScripts::make(r.id);
      ASSERT_NE(g, nullptr);
      g->autoplaying = true;
      g->daily = true;
      open(g);
      EXPECT_EQ(g->round_time, r.time) << "the round's clock as the game sets it";
      int64_t best = 0;
      for (int round = 0; round < 3; ++round) {
        const int sent = count("submit");
        double played = 0;
        while (!g->over) {
          frame();
          played += 1.0 / 60.0;
        }
        best = std::max(best, g->score);
        EXPECT_GE(played, MiniGames::READY + r.shortest - MiniGames::ROUND_SLACK)
            << "no sooner than the backend allows";
        EXPECT_LE(g->score, r.most(seed, g->count)) << "round " << round << ", count " << g->count;
        // The round's end sent its score with the count the bound reads.
        ASSERT_EQ(count("submit"), sent + 1);
        const auto last = std::find_if(heard.rbegin(), heard.rend(), [](const auto& h) { return h.kind == "submit"; });
        EXPECT_EQ(last->props, (Json{{"score", g->score}, {"count", g->count}}));
        MiniDaily::state = board_after(t.day, t.used);
        g->again();
      }
      const int64_t ceiling = r.most(seed, -1);
      EXPECT_GT(best, 0);
      EXPECT_LE(best, ceiling);
      std::printf("%s seed %lld: ceiling %lld best %lld ratio %.2f\n", std::string(r.id).c_str(),
                  static_cast<long long>(seed), static_cast<long long>(ceiling), static_cast<long long>(best),
                  best > 0 ? double(ceiling) / double(best) : 0.0);
      tree.root().remove_child(g.get());
    }
  }
}

}  // namespace
}  // namespace qv
