// Tent pegging: a thrust judged by when the lance reaches its target, the
// cooldown, gold rings, and one track for a seed at any frame rate.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/mini/rammah.hpp"
#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/tent_pegging.hpp"

namespace qv {
namespace {

class Pegging : public mini_test::Stage {
 protected:
  std::shared_ptr<TentPegging> game(bool is_daily = true) {
    auto g = std::make_shared<TentPegging>();
    g->id = "rammah";
    g->daily = is_daily;
    return open(g);
  }
  void to_play(TentPegging& g) {
    while (g.ready_t > 0) frame();
  }
  // Rides until the first target of a height is `lead` seconds from the lance.
  TentPegging::Target* ride_to(TentPegging& g, bool high, double lead) {
    for (int guard = 0; guard < 100000; ++guard) {
      for (auto& t : g.targets)
        if (!t.done && t.high == high && g.when(t) <= lead + 1e-9) return &t;
      frame(1.0 / 600.0);
    }
    return nullptr;
  }
  // The targets a whole round places, ridden at one frame rate.
  std::vector<std::pair<TentPegging::Kind, double>> track_at(TentPegging& g, double fps) {
    to_play(g);
    while (!g.over) frame(1.0 / fps);
    return g.placed;
  }
};

TEST_F(Pegging, AThrustIsJudgedByWhenTheLanceReachesThePeg) {
  struct Case {
    double lead;
    int64_t score;
    bool lifted;
  };
  for (const Case& c : {Case{0.2, 0, false}, Case{0.1, 10, false}, Case{0.03, 20, true}}) {
    SCOPED_TRACE(c.lead);
    auto g = game(false);
    to_play(*g);
    TentPegging::Target* t = ride_to(*g, false, c.lead);
    ASSERT_NE(t, nullptr);
    g->_thrust(false);
    EXPECT_TRUE(t->done);
    EXPECT_EQ(g->score, c.score);
    EXPECT_EQ(g->count, c.score > 0 ? 1 : 0);
    const bool lifted = std::any_of(g->hud->_pops.begin(), g->hud->_pops.end(), [](const auto& p) {
      return p.text.rfind(std::string(T::t("mg_lifted")), 0) == 0;
    });
    EXPECT_EQ(lifted, c.lifted);
    if (c.score > 0) {
      EXPECT_EQ(g->tossed.size(), 1u);
    }
    g->free();
  }
}

TEST_F(Pegging, TheCooldownIgnoresAThrustAndTheWrongHeightTakesNothing) {
  auto g = game(false);
  to_play(*g);
  TentPegging::Target* t = ride_to(*g, false, 0.03);
  ASSERT_NE(t, nullptr);
  g->good(1, {0, 0});
  g->_thrust(true);  // high: the peg stays, and it is a miss
  EXPECT_FALSE(t->done);
  EXPECT_EQ(g->combo, 0);
  g->good(1, {0, 0});
  heard.clear();
  g->_thrust(false);  // within the cooldown: nothing at all
  EXPECT_FALSE(t->done);
  EXPECT_EQ(g->combo, 1);
  EXPECT_EQ(count("play", "whoosh"), 0);
}

TEST_F(Pegging, AGoldRingStruckPerfectlyAddsTwoSeconds) {
  auto g = game(false);
  to_play(*g);
  g->_target(TentPegging::GOLD, g->x + TentPegging::REACH + 0.02 * g->speed);
  const double left = g->t_left;
  g->_thrust(true);
  EXPECT_EQ(g->score, 80);
  EXPECT_DOUBLE_EQ(g->t_left, left + 2);
  EXPECT_TRUE(std::any_of(g->hud->_pops.begin(), g->hud->_pops.end(), [](const auto& p) { return p.text == "+2 s"; }));
}

TEST_F(Pegging, OneSeedGivesOneTrackAtAnyFrameRateAndAfterAgain) {
  bool ok = false;
  MiniDaily::start([&](bool r) { ok = r; });
  ASSERT_TRUE(ok);
  auto a = game();
  const auto at30 = track_at(*a, 30);
  ASSERT_GT(at30.size(), 20u);
  EXPECT_DOUBLE_EQ(at30.front().second, 22.0);
  int gold = 0;
  for (const auto& [kind, x] : at30) {
    if (kind == TentPegging::GOLD) {
      ++gold;
      EXPECT_GT(x, 90.0);
    }
  }
  EXPECT_LE(gold, 2);
  a->free();
  for (double fps : {60.0, 144.0}) {
    auto g = game();
    const auto t = track_at(*g, fps);
    const size_t n = std::min(t.size(), at30.size());
    EXPECT_GT(n, 20u);
    EXPECT_TRUE(std::equal(t.begin(), t.begin() + std::ptrdiff_t(n), at30.begin())) << fps;
    g->free();
  }
  // Again on the same try (a developer's replay) lays the same track out from the start.
  auto g = game();
  track_at(*g, 60);
  const glm::vec3 first_home = g->_home.front();
  g->again();
  EXPECT_EQ(g->scenery.front()->position, first_home);
  EXPECT_DOUBLE_EQ(g->x, 0);
  const auto again = track_at(*g, 60);
  const size_t n = std::min(again.size(), at30.size());
  EXPECT_TRUE(std::equal(again.begin(), again.begin() + std::ptrdiff_t(n), at30.begin()));
}

// The backend sets a try's track with the game's own placings: the targets a
// daily round rides past, in order, are theirs.
TEST_F(Pegging, ADailyRoundRidesTheTrackThePlacingsSetFromTheTrysSeed) {
  bool ok = false;
  MiniDaily::start([&](bool r) { ok = r; });
  ASSERT_TRUE(ok);
  auto g = game();
  g->autoplaying = true;
  const int64_t seed = MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no());
  const auto ridden = track_at(*g, 60);
  Rng rng{uint64_t(seed)};
  double next_x = mini::rammah::Rules::FIRST;
  int gold_left = mini::rammah::Rules::GOLDS;
  std::vector<std::pair<TentPegging::Kind, double>> set;
  while (set.size() < ridden.size()) {
    const mini::rammah::Deal::Placing p = mini::rammah::Deal::place(rng, next_x, gold_left);
    for (int i = 0; i < p.targets; ++i)
      set.push_back({TentPegging::Kind(p.target[size_t(i)].kind), p.target[size_t(i)].x});
  }
  EXPECT_GT(ridden.size(), 30u);
  EXPECT_EQ(ridden, set);
}

// A lancer who strikes every target as the lance reaches it rides a try
// flawlessly: the bound of its seed admits that ride and lies near it.
TEST_F(Pegging, AFlawlessRideOfATryStaysWithinTheBoundOfItsSeedAndNearIt) {
  const MiniGames::Round* r = MiniGames::round_of("rammah");
  bool ok = false;
  MiniDaily::start([&](bool r) { ok = r; });
  ASSERT_TRUE(ok);
  auto g = game();
  const int64_t seed = MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no());
  to_play(*g);
  int64_t struck = 0;
  while (!g->over) {
    frame();
    for (auto& t : g->targets) {
      if (t.done) continue;
      if (g->running() && g->when(t) <= 0.008 && g->cool <= 0) {
        g->_thrust(t.high);
        ++struck;
      }
      break;
    }
  }
  std::printf("tent pegging flawless: %lld in %lld strikes of %lld, bound %lld (%.2f)\n", (long long)g->score,
              (long long)g->count, (long long)struck, (long long)r->most(seed, -1),
              double(r->most(seed, -1)) / double(g->score));
  EXPECT_EQ(g->count, struck);
  EXPECT_LE(g->score, r->most(seed, g->count));
  EXPECT_LE(double(r->most(seed, -1)), 1.1 * double(g->score));
}

TEST_F(Pegging, AnAutoplayedRoundTakesMostTargets) {
  auto g = game(false);
  g->autoplaying = true;
  to_play(*g);
  while (!g->over) frame();
  EXPECT_GT(g->count, 20);
  std::printf("tent pegging autoplayed: score %lld, pegs and rings %lld of %zu\n", (long long)g->score,
              (long long)g->count, g->placed.size());
}

TEST_F(Pegging, EveryTargetPassedUntouchedIsMissedOnceAndNoneOutsideTheRound) {
  auto g = game(false);
  run(2.0);  // the countdown: the lancer stands, nothing is judged
  EXPECT_DOUBLE_EQ(g->x, 0);
  to_play(*g);
  size_t misses = 0;
  while (g->x < 120) {
    frame();
    for (const auto& p : g->hud->_pops)
      if (p.age <= 1.0f / 60.0f + 1e-5f && p.text == T::t("mg_miss")) ++misses;  // popped this frame
  }
  // Passed by a metre's margin: every one of them was missed, and at most the
  // one target inside the margin (targets stand metres apart) besides.
  size_t passed = 0;
  for (const auto& [kind, at] : g->placed) passed += at + 1.0 < g->x + TentPegging::REACH - TentPegging::GOOD * g->speed;
  EXPECT_LE(passed, misses);
  EXPECT_LE(misses, passed + 1);
  g->finish();
  const size_t pops = g->hud->_pops.size();
  run(1.0);
  EXPECT_LE(g->hud->_pops.size(), pops) << "no miss after the round";
}

}  // namespace
}  // namespace qv
