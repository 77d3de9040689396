// The daily board's bounds of healer recipe, falcon hunt, pearl dive and fire
// pots: the autoplayed best of three rounds on a try's seed stays within
// the bound of that seed and of the count it sent, ratio printed; a score
// above what a count can make is above the bound; and the layout the bound
// counts is the one the screen plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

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
  Played flawless(std::string_view id, int64_t s, void (*play)(G&)) {
    auto g = std::make_shared<G>();
    g->id = std::string(id);
    open(g);
    seed(*g, s);
    while (!g->over) {
      play(*g);
      frame();
    }
    const Played p{g->score, g->count};
    tree.root().remove_child(g.get());
    return p;
  }
  // `loose`, when given, is how far over the autoplayed best its count's
  // bound may stand.
  template <class G>
  void within(std::string_view id, double loose = 0) {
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
      if (loose > 0) {
        EXPECT_LE(double(by_count), loose * double(p.score)) << s;
      }
    }
  }
};

// Players past any thumb: each acts the moment the rules let it, with no
// flight or swim between; their rounds are a flawless player's at least,
// and the bound holds them too.
struct Flawless {
  static void hakeem(HealerRecipe& g) {
    while (g.phase == HealerRecipe::TURN && g.running()) g.put_in(g.recipe[size_t(g.done)]);
  }
  static void saqqar(FalconHunt& g) {
    for (size_t i = 0; i < g.birds.size();) {
      const FalconHunt::Bird& b = g.birds[i];
      if (std::fabs(b.pos.x) > FalconHunt::SKY_X || !g.running()) {
        ++i;
        continue;
      }
      const glm::vec2 at = FalconHunt::shown(b);
      g._strike_at({at.x, at.y, FalconHunt::PLANE_Z});
      i = 0;
    }
  }
  // The diver at the best grown oyster, or at the surface with a full bag or
  // his breath spent, from one frame to the next; the white and pink ones left
  // for the end, so the oysters that grow are black.
  static void bahhar(PearlDive& g) {
    const bool ending = g.t_left < 4;
    const PearlDive::Oyster* pick = nullptr;
    for (const PearlDive::Oyster& o : g.oysters) {
      if (o.t <= PearlDive::GROW + 1e-3) continue;
      if (!ending && PearlDive::PEARLS[size_t(o.kind)].points < 20) continue;
      if (!pick || PearlDive::PEARLS[size_t(o.kind)].points > PearlDive::PEARLS[size_t(pick->kind)].points) pick = &o;
    }
    const bool up = int(g.bag.size()) >= PearlDive::BAG || g.breath < 0.5 || g.t_left < 0.3;
    const Vec2 to = up ? Vec2{g.pos.x, PearlDive::TOP} : pick ? g.spots[size_t(pick->spot)].at : g.pos;
    g.pos = to;
    g.vel = {};
    g.held = true;
    g.aim = to;
    g.jellies.erase(std::remove_if(g.jellies.begin(), g.jellies.end(),
                                   [](PearlDive::Jelly& j) {
                                     j.node->free();
                                     return true;
                                   }),
                    g.jellies.end());
  }
  static void naffat(FirePots& g) {
    while (!g.foes.empty() && g.running()) {
      g._break(g.foes.front().pos);
    }
  }
};

TEST_F(Bounds, APlayerPastAnyThumbStaysWithinTheBoundOfItsSeedAndCount) {
  struct Case {
    std::string_view id;
    std::function<Played(int64_t)> play;
    // How far over such a round its count's bound may stand: what such a
    // player leaves (a flock struck apart, packs burst one by one) and no more.
    double loose;
  };
  const Case cases[] = {
      {"hakeem", [this](int64_t s) { return flawless<HealerRecipe>("hakeem", s, Flawless::hakeem); }, 1.2},
      {"saqqar", [this](int64_t s) { return flawless<FalconHunt>("saqqar", s, Flawless::saqqar); }, 2.0},
      {"bahhar", [this](int64_t s) { return flawless<PearlDive>("bahhar", s, Flawless::bahhar); }, 2.0},
      {"naffat", [this](int64_t s) { return flawless<FirePots>("naffat", s, Flawless::naffat); }, 2.0},
  };
  for (const Case& c : cases)
    for (int64_t day : {20'000, 20'457, 21'003}) {
      const int64_t s = MiniGames::try_seed(day, 1);
      const Played p = c.play(s);
      const MiniGames::Round* r = MiniGames::round_of(c.id);
      std::printf("%s seed %lld: flawless %lld (count %lld), bound %lld, by its count %lld, ratio %.2f\n",
                  std::string(c.id).c_str(), (long long)s, (long long)p.score, (long long)p.count,
                  (long long)r->most(s, -1), (long long)r->most(s, p.count),
                  double(r->most(s, -1)) / double(std::max<int64_t>(1, p.score)));
      EXPECT_LE(p.score, r->most(s, p.count)) << c.id << " " << s;
      EXPECT_LE(double(r->most(s, p.count)), c.loose * double(p.score)) << c.id << " " << s;
    }
}

TEST_F(Bounds, TheAutoplayedBestOnATrySeedStaysWithinTheBoundOfItsSeedAndCount) {
  within<HealerRecipe>("hakeem");
  within<FalconHunt>("saqqar");
  // Its autoplay fills a bag of four of any pearl: within 2.5 of the count's bound.
  within<PearlDive>("bahhar", 2.5);
  within<FirePots>("naffat");
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// A count bounds the score further: nothing for no count, no more than a few
// of the round's best actions for a small one, and the whole round's bound
// once the count is more than the round can hold.
TEST(DailyBoundCounts, ACountBoundsTheScoreNoMoreThanItsActionsCanMake) {
  struct Case {
    std::string_view id;
    int64_t count;
    int64_t most;  // the most that count can make (below 0: a tenth of the round's bound at most)
  };
  const Case cases[] = {
      {"hakeem", 0, 0}, {"hakeem", 1, 60},  {"hakeem", 3, 520},  // 60 + 2 x 80 + 3 x 100
      {"saqqar", 0, 0}, {"saqqar", 1, 210},                      // a golden bird's 50 + 10, less the start
      {"bahhar", 0, 0}, {"bahhar", 1, 120},                      // one pearl, its gold at the top combo
      {"naffat", 0, 0}, {"naffat", 1, -1},
  };
  for (const Case& c : cases)
    for (int64_t day : {20'000, 21'003}) {
      const int64_t s = MiniGames::try_seed(day, 2);
      SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.count) + " " + std::to_string(s));
      const MiniGames::Round* r = MiniGames::round_of(c.id);
      ASSERT_NE(r, nullptr);
      const int64_t all = r->most(s, -1);
      if (c.most >= 0) {
        EXPECT_LE(r->most(s, c.count), c.most);
      } else {
        EXPECT_LE(r->most(s, c.count), all / 10);
      }
      EXPECT_EQ(r->most(s, 100'000), all) << "a count beyond the round is the round's bound";
      int64_t last = 0;
      for (int64_t n = 0; n <= 120; n += 7) {
        EXPECT_GE(r->most(s, n), last) << n;
        last = r->most(s, n);
      }
    }
}

}  // namespace
}  // namespace qv
