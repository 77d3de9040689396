// Shield wall: blocks by the shield's timing, the planned volleys and their
// draw order, and the same volleys for a try opened fresh or by again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "game/mini/faris.hpp"
#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/shield_wall.hpp"

namespace qv {
namespace {

struct Seen {
  double at;
  int side, kind, archer;
  double speed;
  bool operator==(const Seen&) const = default;
};

class Shield : public mini_test::Stage {
 protected:
  std::shared_ptr<ShieldWall> game(bool is_daily = false) {
    auto g = std::make_shared<ShieldWall>();
    g->id = "faris";
    g->daily = is_daily;
    return open(g);
  }
  void to_play(ShieldWall& g) {
    while (g.ready_t > 0) frame();
  }
  // Every arrow the round planned, by arrival, over a whole round.
  std::vector<Seen> volleys(ShieldWall& g) {
    std::map<double, Seen> seen;
    to_play(g);
    while (!g.over) {
      frame();
      for (const auto& p : g.plan) seen[p.at] = {p.at, p.side, p.kind, p.archer, p.speed};
    }
    std::vector<Seen> out;
    for (auto& [at, s] : seen) out.push_back(s);
    return out;
  }
  bool take_a_try() {
    bool ok = false;
    MiniDaily::start([&](bool r) { ok = r; });
    return ok;
  }
};

TEST_F(Shield, TheShieldBlocksByHowLongBeforeTheArrowItWentUp) {
  struct Case {
    double lead;
    int64_t score;
    bool hit;
  };
  for (const Case& c : {Case{0.1, 20, false}, Case{0.3, 10, false}, Case{0.6, 0, true}}) {
    SCOPED_TRACE(c.lead);
    auto g = game();
    to_play(*g);
    g->volleys.next_at = 1e9;  // no volleys of its own
    ShieldWall::Planned p;
    p.side = 1;
    p.archer = 1;
    p.speed = 11.0;
    g->_loose(p);
    ASSERT_EQ(g->arrows.size(), 1u);
    const double dur = g->arrows[0].dur;
    while (g->arrows[0].t < dur - c.lead - 1e-9) frame();
    g->_raise(1);
    const double left = g->t_left;
    while (!g->arrows.empty()) frame();
    EXPECT_EQ(g->score, c.score);
    EXPECT_EQ(g->count, c.hit ? 0 : 1);
    if (c.hit) {
      EXPECT_NEAR(g->t_left, left - c.lead - 2.0, 0.05);
    }
    g->free();
  }
}

TEST_F(Shield, AnUnblockedArrowCostsTwoSecondsAndCanEndTheRound) {
  auto g = game();
  to_play(*g);
  g->volleys.next_at = 1e9;
  g->t_left = 1.5;
  ShieldWall::Planned p;
  p.side = -1;
  p.archer = 0;
  p.speed = 12.0;
  g->_raise(1);  // the wrong side
  g->_loose(p);
  while (!g->over) frame();
  EXPECT_EQ(g->combo, 0);
  EXPECT_DOUBLE_EQ(g->t_left, 0);
  EXPECT_EQ(count("play", "bust"), 1);
}

TEST_F(Shield, VolleysKeepTheirRulesAndTheirDrawOrder) {
  ASSERT_TRUE(take_a_try());
  auto g = game(true);
  g->autoplaying = true;  // a longer round: fewer hits take time off
  const std::vector<Seen> v = volleys(*g);
  ASSERT_GT(v.size(), 30u);
  for (size_t i = 1; i < v.size(); ++i) {
    if (v[i].side != v[i - 1].side) {
      EXPECT_GE(v[i].at - v[i - 1].at, 0.42 - 1e-9) << i;
    }
  }
  for (const Seen& s : v) {
    if (s.at <= 9) {
      EXPECT_EQ(s.kind, 0) << s.at;
    }
    if (s.archer >= 2) {
      EXPECT_GE(s.at, 19.5) << s.at;
    }
    EXPECT_EQ(s.side, s.archer % 2 == 0 ? -1 : 1);
  }
  EXPECT_TRUE(std::any_of(v.begin(), v.end(), [](const Seen& s) { return s.archer >= 2; }));
  // A twin of the seed drawing in the stated order meets the same volleys
  // and ends in the same state: no draw more, none less.
  Rng twin(uint64_t(MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no())));
  std::vector<Seen> expect;
  double next = 2.0, last_at = -9;
  int last_side = 0;
  // (as many as the round planned: an early end plans no more)
  while (expect.size() < v.size() && next < g->round_time - 0.3) {
    Seen s{};
    s.side = twin.randf() < 0.5 ? -1 : 1;
    double t = next;
    if (s.side != last_side && t - last_at < 0.42) t = last_at + 0.42;
    std::vector<int> pool = {0, 0, 0};
    if (t > 9) pool.push_back(1);
    if (t > 16) pool.push_back(2);
    if (t > 28) pool.push_back(1);
    s.kind = pool[twin.randi() % pool.size()];
    std::vector<int> ready;
    for (int i = 0; i < 4; ++i)
      if ((i % 2 == 0 ? -1 : 1) == s.side && (i < 2 ? 0.0 : 18.0) <= t - 1.5) ready.push_back(i);
    s.archer = ready[twin.randi() % ready.size()];
    s.at = t;
    last_side = s.side;
    last_at = t;
    double gap = (1.3 + (0.62 - 1.3) * std::clamp(t / 40.0, 0.0, 1.0)) * twin.randf_range(0.85, 1.15);
    if (t > 12 && twin.randf() < 0.25) gap = twin.randf_range(0.18, 0.26);
    next = t + gap;
    const auto& k = ShieldWall::ARROWS[size_t(s.kind)];
    s.speed = twin.randf_range(k.lo, k.hi);
    expect.push_back(s);
  }
  EXPECT_EQ(v, expect);
  EXPECT_EQ(g->rng.state(), twin.state());
}

TEST_F(Shield, ATryMeetsTheSameVolleysOpenedFreshOrByAgain) {
  ASSERT_TRUE(take_a_try());
  auto first = game(true);
  volleys(*first);
  ASSERT_TRUE(take_a_try());
  first->again();
  const std::vector<Seen> by_again = volleys(*first);
  first->free();
  auto fresh = game(true);
  EXPECT_EQ(volleys(*fresh), by_again);
}

// Every arrow parried a moment before it lands scores exactly the backend's
// bound of the try's seed, and that of the round's count: the bound is a
// flawless round's.
TEST_F(Shield, AFlawlessDailyRoundScoresItsSeedsBound) {
  const MiniGames::Round* r = MiniGames::round_of("faris");
  ASSERT_NE(r, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(take_a_try());
    const int64_t seed = MiniGames::try_seed(MiniDaily::day(), MiniDaily::try_no());
    auto g = game(true);
    to_play(*g);
    while (!g->over) {
      frame();
      for (ShieldWall::Arrow& a : g->arrows) {
        if (a.done || a.dur - a.t > 0.1) continue;
        a.done = true;
        g->_raise(a.side);
      }
    }
    EXPECT_EQ(g->score, r->most(seed, -1));
    EXPECT_EQ(g->score, r->most(seed, g->count));
    EXPECT_EQ(g->count, int64_t(mini::faris::Deal::round(uint64_t(seed), r->time).size()));
    EXPECT_LT(r->most(seed, g->count + 1), 0) << "no count beyond the volleys the seed plans";
    g->free();
  }
}

TEST_F(Shield, AnAutoplayedRoundBlocksMostArrows) {
  auto g = game();
  g->autoplaying = true;
  const std::vector<Seen> v = volleys(*g);
  const int64_t score = g->score, blocks = g->count;
  const double left = g->t_left;
  run(2.0);
  EXPECT_TRUE(g->arrows.empty()) << "arrows in flight at the end still land";
  EXPECT_EQ(g->score, score) << "and score nothing";
  EXPECT_EQ(g->count, blocks);
  EXPECT_DOUBLE_EQ(g->t_left, left);
  EXPECT_GT(g->count, int64_t(v.size() / 2));
  std::printf("shield wall autoplayed: score %lld, blocks %lld of %zu arrows\n", (long long)g->score,
              (long long)g->count, v.size());
}

}  // namespace
}  // namespace qv
