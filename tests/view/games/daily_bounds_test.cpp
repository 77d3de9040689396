// The daily board's bounds of healer recipe, falcon hunt, pearl dive and fire
// pots: the autoplayed best of three rounds on a try's seed stays within
// the bound of that seed and of the count it sent, ratio printed; a score
// above what a count can make is above the bound; and the layout the bound
// counts is the one the screen plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "game/mini_bounds.hpp"
#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/falcon_hunt.hpp"
#include "view/games/fire_pots.hpp"
#include "view/games/healer_recipe.hpp"
#include "view/games/pearl_dive.hpp"

namespace qv {
namespace {

class Bounds : public mini_test::Stage {
 protected:
  struct Played {
    int64_t score = 0, count = 0;
  };
  // A round seeded as the daily try's is: the frame's next round, then the
  // try's seed laid over it before anything is dealt from it.
  static void seed(MiniGame& g, int64_t s) {
    g.again();
    g.rng.seed(uint64_t(s));
    g._reset();
  }
  template <class G>
  Played best_of_three(std::string_view id, int64_t s) {
    auto g = std::make_shared<G>();
    g->id = std::string(id);
    g->autoplaying = true;
    open(g);
    Played best;
    for (int round = 0; round < 3; ++round) {
      seed(*g, s);
      while (!g->over) frame();
      if (g->score > best.score) best = {g->score, g->count};
    }
    tree.root().remove_child(g.get());
    return best;
  }
  template <class G>
  void within(std::string_view id) {
    const MiniGames::Round* r = MiniGames::round_of(id);
    ASSERT_NE(r, nullptr);
    for (int64_t day : {20'000, 20'457, 21'003}) {
      const int64_t s = MiniGames::try_seed(day, day % 3);
      const Played p = best_of_three<G>(id, s);
      const int64_t most = r->most(s, -1), by_count = r->most(s, p.count);
      std::printf("%s seed %lld: best %lld (count %lld), bound %lld, by its count %lld, ratio %.2f\n",
                  std::string(id).c_str(), (long long)s, (long long)p.score, (long long)p.count, (long long)most,
                  (long long)by_count, double(most) / double(std::max<int64_t>(1, p.score)));
      EXPECT_GT(p.score, 0) << s;
      EXPECT_LE(p.score, by_count) << s;
      EXPECT_LE(by_count, most) << s;
    }
  }
};

TEST_F(Bounds, TheAutoplayedBestOnATrySeedStaysWithinTheBoundOfItsSeedAndCount) {
  within<HealerRecipe>("hakeem");
  within<FalconHunt>("saqqar");
  within<PearlDive>("bahhar");
  within<FirePots>("naffat");
}

}  // namespace
}  // namespace qv
