// Market deals: the shuffle's draws and a pinned deck, where the carpet sits,
// which taps turn a card, what a pair costs or pays, the carpets that follow
// and an autoplayed round that leaves the layout generator to the deals.
#include <gtest/gtest.h>

#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/market_deals.hpp"

namespace qv {
namespace {

class Market : public mini_test::Stage {
 protected:
  std::shared_ptr<MarketDeals> game(Vec2 size = {1280, 720}) {
    auto g = std::make_shared<MarketDeals>();
    g->id = "tajir";
    return open(g, size);
  }
  void to_play(MarketDeals& g) {
    while (g.ready_t > 0) frame();
  }
  // Two face-down cards of the carpet with different goods, and the twin of the first.
  static std::array<int, 3> pick(const MarketDeals& g) {
    const int a = 0;
    int b = -1, twin = -1;
    for (int i = 1; i < int(g.tiles.size()); ++i) {
      if (g.tiles[size_t(i)].good == g.tiles[0].good) twin = i;
      else if (b < 0) b = i;
    }
    return {a, b, twin};
  }
  void tap(MarketDeals& g, int i) { g.press(g.tiles[size_t(i)].rect.center()); }
};

TEST_F(Market, EachCarpetShufflesTheFirstGoodsTwiceWithOneDrawPerPosition) {
  auto g = game();
  to_play(*g);
  for (int board : {0, 1, 2, 3}) {
    SCOPED_TRACE(board);
    g->board = board;
    Rng twin = g->rng;
    g->deal();
    const int n = board == 0 ? 12 : board == 1 ? 16 : 20;
    ASSERT_EQ(int(g->tiles.size()), n);
    std::vector<int> deck;
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < n / 2; ++i) deck.push_back(i);
    for (int i = 0; i < n; ++i) std::swap(deck[size_t(i)], deck[size_t(twin.randi_range(i, n - 1))]);
    EXPECT_EQ(g->rng.state(), twin.state()) << "exactly n draws, the last position included";
    for (int i = 0; i < n; ++i) EXPECT_EQ(g->tiles[size_t(i)].good, deck[size_t(i)]) << i;
  }
}

TEST_F(Market, ASeedDealsTheSameFirstCarpetEveryTime) {
  auto g = game();
  g->rng.seed(20270101);
  g->board = 0;
  g->deal();
  std::string faces;
  for (const auto& c : g->tiles) faces += std::to_string(c.good);
  EXPECT_EQ(faces, "135445130022");
}

TEST_F(Market, TheBlockOfCardsKeepsItsPlaceAboutTheContentsCentre) {
  struct Case {
    Vec2 content;
    int board;
    Vec2 corner;
  };
  for (const Case& c : {Case{{1280, 720}, 0, {591, 208}}, Case{{1280, 720}, 1, {591, 139}},
                        Case{{1280, 720}, 2, {522, 139}}, Case{{1600, 720}, 0, {751, 208}},
                        Case{{1600, 720}, 1, {751, 139}}, Case{{1600, 720}, 2, {682, 139}}}) {
    SCOPED_TRACE(std::to_string(int(c.content.x)) + " board " + std::to_string(c.board));
    auto g = game(c.content);
    g->board = c.board;
    g->deal();
    EXPECT_FLOAT_EQ(g->card_size(), 124);
    EXPECT_FLOAT_EQ(g->tiles[0].rect.x, c.corner.x);
    EXPECT_FLOAT_EQ(g->tiles[0].rect.y, c.corner.y);
    // Row by row from the top left, 14 px apart.
    EXPECT_FLOAT_EQ(g->tiles[1].rect.x, c.corner.x + 138);
    EXPECT_FLOAT_EQ(g->tiles[size_t(g->size.cols)].rect.y, c.corner.y + 138);
    g->free();
  }
}

TEST_F(Market, TapsTurnOnlyFaceDownDealtCardsAndNothingWhileACarpetIsPending) {
  auto g = game();
  // During the countdown the cards deal in; a card still growing in is not turned.
  g->tiles[0].in = 0.1f;
  tap(*g, 0);
  EXPECT_FALSE(g->tiles[0].up);
  to_play(*g);
  const auto [a, b, twin] = pick(*g);
  tap(*g, a);
  ASSERT_TRUE(g->tiles[size_t(a)].up);
  tap(*g, a);  // face up: nothing
  EXPECT_EQ(g->open.size(), 1u);
  tap(*g, twin);
  ASSERT_TRUE(g->tiles[size_t(a)].matched);
  tap(*g, twin);  // matched: nothing
  EXPECT_TRUE(g->open.empty());
  g->press({5, 5});  // off the carpet
  EXPECT_TRUE(g->open.empty());
  g->deal_t = 0.5;
  tap(*g, b);
  EXPECT_FALSE(g->tiles[size_t(b)].up) << "taps wait for the next carpet";
}

TEST_F(Market, AWrongPairIsAMissOnlyWhenEitherCardWasSeenAndAThirdTapTurnsItBack) {
  struct Case {
    bool seen_first, seen_second, miss;
  };
  for (const Case& c : {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}}) {
    SCOPED_TRACE(std::to_string(c.seen_first) + std::to_string(c.seen_second));
    auto g = game();
    to_play(*g);
    const auto [a, b, twin] = pick(*g);
    g->tiles[size_t(a)].seen = c.seen_first;
    g->tiles[size_t(b)].seen = c.seen_second;
    g->combo = 2;
    tap(*g, a);
    tap(*g, b);
    EXPECT_DOUBLE_EQ(g->settle_t, MarketDeals::SETTLE);
    EXPECT_EQ(g->combo, c.miss ? 0 : 2);
    g->hud->step(0);
    bool popped = false;
    for (const auto& p : g->hud->_pops) popped |= p.text == T::t("mg_slip");
    EXPECT_EQ(popped, c.miss);
    // The third tap turns the pair back at once and turns the new card.
    tap(*g, twin);
    EXPECT_FALSE(g->tiles[size_t(a)].up);
    EXPECT_FALSE(g->tiles[size_t(b)].up);
    EXPECT_TRUE(g->tiles[size_t(twin)].up);
    EXPECT_EQ(g->open, std::vector<int>{twin});
    EXPECT_EQ(g->settle_t, 0);
    g->free();
  }
  // Left alone, a wrong pair turns back after 0.75 s.
  auto g = game();
  to_play(*g);
  const auto [a, b, twin] = pick(*g);
  tap(*g, a);
  tap(*g, b);
  run(0.7);
  EXPECT_TRUE(g->tiles[size_t(a)].up);
  run(0.1);
  EXPECT_FALSE(g->tiles[size_t(a)].up);
  EXPECT_TRUE(g->open.empty());
}

TEST_F(Market, DealsScoreWithTheComboAndAClearedCarpetAddsSecondsAndDealsALargerOne) {
  auto g = game();
  to_play(*g);
  // Clear each carpet pair by pair, good by good.
  for (int board = 0; board < 4; ++board) {
    SCOPED_TRACE(board);
    const size_t n = board == 0 ? 12 : board == 1 ? 16 : 20;
    ASSERT_EQ(g->tiles.size(), n);
    while (g->ready_t > 0 || g->tiles.back().in > 0) frame();
    const double clock = g->t_left;
    for (int good = 0; good < int(n / 2); ++good) {
      std::vector<int> two;
      for (int i = 0; i < int(n); ++i)
        if (g->tiles[size_t(i)].good == good) two.push_back(i);
      const int64_t before = g->score;
      const int combo = g->combo;
      tap(*g, two[0]);
      tap(*g, two[1]);
      EXPECT_EQ(g->score - before, 20 * std::min(5, combo + 1));
    }
    EXPECT_DOUBLE_EQ(g->t_left, clock + MarketDeals::CLEAR_TIME);
    EXPECT_EQ(g->board, board + 1);
    EXPECT_DOUBLE_EQ(g->deal_t, 0.9);
    run(0.85);
    EXPECT_EQ(g->tiles.size(), n) << "the old carpet waits 0.9 s";
    run(0.1);
  }
  EXPECT_EQ(g->count, 6 + 8 + 10 + 10);
  EXPECT_EQ(count("play", "reward"), 4);
}

TEST_F(Market, AnAutoplayedRoundScoresAndLeavesTheLayoutGeneratorToTheDeals) {
  auto g = game();
  g->autoplaying = true;
  Rng twin = g->rng;  // after the first carpet
  while (!g->over) frame();
  const int dealt = g->board - (g->deal_t > 0 ? 1 : 0);  // a carpet may still be pending
  for (int k = 1; k <= dealt; ++k) {
    const int n = k == 1 ? 16 : 20;
    for (int i = 0; i < n; ++i) twin.randi_range(i, n - 1);
  }
  EXPECT_EQ(g->rng.state(), twin.state());
  EXPECT_GT(g->score, 0);
  EXPECT_GT(g->count, 0);
  std::printf("market deals autoplay: score %lld, deals %lld, carpets cleared %d\n", (long long)g->score,
              (long long)g->count, g->board);
}

// A player who knows every carpet turns a card every third of a second,
// always the open card's twin: the flawless play the daily bound counts.
TEST_F(Market, AFlawlessPlayerAtThreeTurnsASecondMakesTheBoundAndHalfHisDealsCannot) {
  const MiniGames::Round* r = MiniGames::round_of("tajir");
  auto g = game();
  to_play(*g);
  double wait = 0;
  while (!g->over) {
    frame(1.0 / 60);
    wait -= 1.0 / 60;
    if (g->over || wait > 1e-9) continue;
    int pick = -1;
    for (size_t i = 0; i < g->tiles.size() && pick < 0; ++i) {
      const MarketDeals::Card& c = g->tiles[i];
      const bool twin = g->open.empty() || c.good == g->tiles[size_t(g->open[0])].good;
      if (!c.up && !c.matched && c.in <= 0 && twin) pick = int(i);
    }
    if (pick < 0) continue;
    tap(*g, pick);
    wait = 1.0 / 3;
  }
  const int64_t most = r->most(0, g->count);
  std::printf("market deals flawless: score %lld, deals %lld, carpets %d, bound %lld (%.2f)\n", (long long)g->score,
              (long long)g->count, g->board, (long long)most, double(most) / double(g->score));
  EXPECT_GT(g->board, 10);
  EXPECT_LE(g->score, most);
  EXPECT_LE(g->score, r->most(0, -1));
  EXPECT_LT(r->most(0, g->count / 2), g->score);
}

}  // namespace
}  // namespace qv
