// The backend judges a daily score by the registry's round table: each game's
// round there is the game's own, and the best of its autoplayed rounds stays
// under the ceiling the backend refuses above.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/mini_games.hpp"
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

TEST_F(Ceilings, EveryGamesAutoplayedBestRoundStaysUnderItsCeiling) {
  ASSERT_EQ(MiniGames::ROUNDS.size(), MiniGames::ORDER.size());
  for (size_t i = 0; i < MiniGames::ORDER.size(); ++i) {
    const MiniGames::Round& r = MiniGames::ROUNDS[i];
    SCOPED_TRACE(std::string(r.id));
    EXPECT_EQ(r.id, MiniGames::ORDER[i]);
    EXPECT_LE(r.shortest, r.time);
    auto g = MiniGameScripts::make(r.id);
    ASSERT_NE(g, nullptr);
    g->autoplaying = true;
    open(g);
    EXPECT_EQ(g->round_time, r.time) << "the round's clock as the game sets it";
    int64_t best = 0;
    double longest = 0;
    for (int round = 0; round < 3; ++round) {
      double played = 0;
      while (!g->over) {
        frame();
        played += 1.0 / 60.0;
      }
      best = std::max(best, g->score);
      longest = std::max(longest, played);
      EXPECT_GE(played, MiniGames::READY + r.shortest - MiniGames::ROUND_SLACK) << "no sooner than the backend allows";
      g->again();
    }
    EXPECT_GT(best, 0);
    EXPECT_LE(best, r.most(0, -1));
    std::printf("%s: best autoplayed %lld of ceiling %lld, longest round %.1f s\n", std::string(r.id).c_str(),
                static_cast<long long>(best), static_cast<long long>(r.most(0, -1)), longest);
    tree.root().remove_child(g.get());
  }
}

}  // namespace
}  // namespace qv
