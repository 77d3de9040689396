// The daily bounds of sword trial, market deals, dune run and tent pegging
// against the games themselves: three autoplayed rounds on a try's seed stay
// within the bound of that seed and of their own count, the bound is near
// them where the autoplay plays as a flawless player would, and a forged
// count, a share of the best round's, cannot make that round's score.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/dune_run.hpp"
#include "view/games/market_deals.hpp"
#include "view/games/sword_trial.hpp"
#include "view/games/tent_pegging.hpp"

namespace qv {
namespace {

class FlawlessRounds : public mini_test::Stage {
 protected:
  // The daily try `try_no` of `day`, as the client seeds it.
  void on_try(int64_t day, int64_t try_no) {
    MiniDaily::state = Json{{"day", day}, {"tries_left", MiniGames::TRIES - try_no}, {"ads_left", MiniGames::AD_TRIES}};
    MiniSeams::now().submit = nullptr;
  }
};

struct Game {
  const char* id;
  std::function<std::shared_ptr<MiniGame>()> make;
  // The most the bound may be over the best of three autoplayed rounds,
  // without and with their count; 0 where the autoplay is far from flawless
  // (sword trial's short strokes, the market's slow turns), which its own
  // tests measure against a flawless play.
  double near, near_count;
  bool seeded;  // the seed lays what the round can score
  // A forger sends the best round's score with 1 / forged of its count: a
  // quarter, or an eighth for sword trial, whose one long stroke pays each
  // further cut more than the last, so that a quarter of them could.
  int forged;
};

const Game kGames[] = {
    {"sayyaf", [] { return std::make_shared<SwordTrial>(); }, 0, 0, false, 8},
    {"tajir", [] { return std::make_shared<MarketDeals>(); }, 0, 1.5, false, 4},
    {"kashshaf", [] { return std::make_shared<DuneRun>(); }, 1.6, 1.5, true, 4},
    {"rammah", [] { return std::make_shared<TentPegging>(); }, 1.8, 1.6, true, 4},
};

TEST_F(FlawlessRounds, ThreeAutoplayedRoundsOfATryStayWithinItsBoundAndAForgedShareOfTheirCountCannotScoreThem) {
  for (const Game& game : kGames) {
    const MiniGames::Round* r = MiniGames::round_of(game.id);
    ASSERT_NE(r, nullptr);
    std::vector<int64_t> bounds;
    for (auto [day, try_no] : {std::pair<int64_t, int64_t>{20457, 0}, {20457, 2}, {20890, 1}}) {
      SCOPED_TRACE(std::string(game.id) + " day " + std::to_string(day) + " try " + std::to_string(try_no));
      on_try(day, try_no);
      const int64_t seed = MiniGames::try_seed(day, try_no);
      auto g = game.make();
      g->id = game.id;
      g->daily = true;
      g->autoplaying = true;
      open(g);
      g->fx_rng.seed(7);  // the autoplay's own generator: the same rounds every run
      int64_t best = 0, best_count = 0;
      for (int round = 0; round < 3; ++round) {
        while (!g->over) frame();
        EXPECT_LE(g->score, r->most(seed, g->count)) << "count " << g->count;
        if (g->score > best) best = g->score, best_count = g->count;
        g->again();
      }
      const int64_t most = r->most(seed, -1);
      bounds.push_back(most);
      EXPECT_GT(best, 0);
      EXPECT_LE(best, most);
      if (game.near > 0) {
        EXPECT_LE(double(most), game.near * double(best));
      }
      if (game.near_count > 0) {
        EXPECT_LE(double(r->most(seed, best_count)), game.near_count * double(best));
      }
      EXPECT_LT(r->most(seed, best_count / game.forged), best) << "a forged count of " << best_count / game.forged;
      EXPECT_EQ(r->most(seed, 0), 0);
      std::printf("%-8s seed %lld: best %lld (count %lld), bound %lld, with its count %lld: %.2f, %.2f\n", game.id,
                  (long long)seed, (long long)best, (long long)best_count, (long long)most,
                  (long long)r->most(seed, best_count), double(most) / double(best),
                  double(r->most(seed, best_count)) / double(best));
      g->free();
      frame();
    }
    if (game.seeded) {
      EXPECT_NE(*std::min_element(bounds.begin(), bounds.end()), *std::max_element(bounds.begin(), bounds.end()))
          << "the bound follows the seed's layout";
    }
  }
}

}  // namespace
}  // namespace qv
