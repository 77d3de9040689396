// Healer recipe: recipes that never hold three equal bowls in a row and
// their draws, the rest, show and turn with their step times, taps by
// distance, spoilt and completed brews, the five notes made at set-up and
// the ring they play on, and an autoplayed round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "core/qmath.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/art/art.hpp"
#include "view/games/healer_recipe.hpp"

namespace qv {
namespace {

// Tests set phases, timers and recipes by hand and step the game themselves. Expected recipes come
// from a copy of the game's generator run through twin_deal, so contents and number of draws are
// checked together.
class Healer : public mini_test::Stage {
 protected:
  std::shared_ptr<HealerRecipe> game() {
    auto g = std::make_shared<HealerRecipe>();
    g->id = "hakeem";
    return open(g);
  }
  // Runs the countdown out first, because a press or a phase set during it would not be tested as
  // play.
  void to_play(HealerRecipe& g) {
    while (g.ready_t > 0) frame();
  }
  void to_turn(HealerRecipe& g) {
    while (g.phase != HealerRecipe::TURN) frame();
  }
  // What a recipe of n bowls takes from a generator, the redraws included.
  static std::vector<int> twin_deal(Rng& r, int n, std::vector<int> into = {}) {
    // The target length is taken before the loop because into grows inside it: three bowls with n
    // = 1 give an end of 4, one bowl appended.
    const size_t end = into.size() + size_t(n);
    while (into.size() < end) {
      int p = int(r.randi() % 5);
      // The two bowls before position k decide a redraw, also when they were handed in through
      // into. The k >= 2 test comes first so that k - 2 cannot wrap below zero. Each redraw takes
      // one more number, so a recipe of n bowls costs at least n draws.
      const size_t k = into.size();
      while (k >= 2 && p == into[k - 1] && p == into[k - 2]) p = int(r.randi() % 5);
      into.push_back(p);
    }
    return into;
  }
};

TEST_F(Healer, RecipesNeverHoldThreeEqualBowlsInARowAndTakeTheirRedrawsFromTheStream) {
  auto g = game();
  g->rng.seed(99);
  int pairs = 0;
  for (int d = 0; d < 10000; ++d) {
    // Copied before the deal, so both generators start from the same state. Lengths run from 3 to
    // 8.
    Rng twin = g->rng;
    g->deal(3 + d % 6);
    ASSERT_EQ(g->recipe, twin_deal(twin, 3 + d % 6));
    // Equal recipes are not enough: one draw too many would show only here, and would shift every
    // later recipe.
    ASSERT_EQ(g->rng.state(), twin.state());
    // Two extensions put new bowls behind the dealt ones, so the rule is also tested across the
    // join.
    g->extend();
    g->extend();
    for (size_t i = 2; i < g->recipe.size(); ++i)
      ASSERT_FALSE(g->recipe[i] == g->recipe[i - 1] && g->recipe[i] == g->recipe[i - 2]) << d;
    for (size_t i = 1; i < g->recipe.size(); ++i) pairs += g->recipe[i] == g->recipe[i - 1];
  }
  EXPECT_GT(pairs, 0) << "two in a row are allowed";
  // Pinned for a seed: the first recipe and two extensions.
  g->rng.seed(20270101);
  g->deal(3);
  g->extend();
  g->extend();
  std::string s;
  for (int b : g->recipe) s += std::to_string(b);
  EXPECT_EQ(s, "23134");
}

TEST_F(Healer, TheRecipeIsShownStepByStepAfterTheRestAndThenItIsThePlayersTurn) {
  struct Case {
    int len;
    double step;
  };
  // The step is 0.5 s for three bowls and 0.04 s less for each further one, down to 0.3 s: five
  // bowls give 0.5 - 2 x 0.04 = 0.42, and from eight on it stays at 0.3.
  for (const Case& c : {Case{3, 0.5}, Case{4, 0.46}, Case{5, 0.42}, Case{7, 0.34}, Case{8, 0.3}, Case{10, 0.3}}) {
    SCOPED_TRACE(c.len);
    auto g = game();
    to_play(*g);
    g->deal(c.len);
    // Phase and timer are set by hand so that the rest starts at exactly 0.6 s, which is 36 frames
    // of 1/60 s.
    g->phase = HealerRecipe::REST_PHASE;
    g->phase_t = 0.6;
    const double dt = 1.0 / 60;
    int frames = 0;
    while (g->phase == HealerRecipe::REST_PHASE) {
      g->_play(dt);
      ++frames;
    }
    EXPECT_EQ(frames, 36);
    EXPECT_EQ(g->_lit_count, 0) << "the rest ends without lighting";
    g->_play(dt);
    EXPECT_EQ(g->_lit_count, 1) << "the first bowl lights in the next frame";
    // The bowl is lit to 1 and already fades in the same frame, at 2.6 per second, which leaves
    // about 0.957.
    EXPECT_FLOAT_EQ(g->lit[size_t(g->recipe[0])], 1.0f - 2.6f / 60);
    EXPECT_NEAR(g->step_time(), c.step, 1e-12);
    EXPECT_NEAR(g->phase_t, c.step + 0.1, 1e-12);
    // Every next step a step time and the gap later, then the turn.
    double t = 0;
    while (g->phase == HealerRecipe::SHOW) {
      // Millisecond steps keep the rounding of the step ends small enough for the 2e-3 tolerance
      // below.
      g->_play(1e-3);
      t += 1e-3;
    }
    EXPECT_EQ(g->_lit_count, c.len);
    // The first bowl is already lit at t = 0 and the last one keeps its full interval too, so
    // three bowls take 3 x 0.6 = 1.8 s.
    EXPECT_NEAR(t, c.len * (c.step + 0.1), 2e-3);
    EXPECT_EQ(g->done, 0);
    g->free();
  }
}

TEST_F(Healer, TapsCountOnlyInTheTurnOnABowlWithinItsReach) {
  auto g = game();
  to_play(*g);
  const Vec2 first = g->bowl_at(g->recipe[0]);
  g->press(first);
  EXPECT_EQ(g->_lit_count, 0) << "a tap in the rest does nothing";
  while (g->phase != HealerRecipe::SHOW) frame();
  frame();
  // The show itself raises _lit_count, so the tap is measured against the count just before it.
  const int shown = g->_lit_count;
  g->press(first);
  EXPECT_EQ(g->_lit_count, shown) << "nor in the show";
  to_turn(*g);
  struct Case {
    Vec2 off;
    bool counts;
  };
  // The reach is a circle with its edge included: 62 px counts and 62.01 does not. On the
  // diagonal, 44 and 44 make 62.2 px and miss, while 40 and 40 make 56.6 px and hit. Neighbouring
  // bowls are 180 px apart, so no offset lands on another one.
  for (const Case& c : {Case{{62.0f, 0.0f}, true}, Case{{0.0f, -62.0f}, true}, Case{{62.01f, 0.0f}, false},
                        Case{{44.0f, 44.0f}, false}, Case{{40.0f, 40.0f}, true}}) {
    SCOPED_TRACE(std::to_string(c.off.x) + "," + std::to_string(c.off.y));
    const int done = g->done, lit = g->_lit_count;
    // Aims at the bowl that is due, which moves on with every tap that counts.
    g->press(g->bowl_at(g->recipe[size_t(g->done)]) + c.off);
    EXPECT_EQ(g->_lit_count - lit, c.counts ? 1 : 0);
    EXPECT_EQ(g->done - done, c.counts ? 1 : 0);
    // The tap that completes the recipe ends the turn, after which no case could count.
    if (g->phase != HealerRecipe::TURN) break;
  }
  // The bowls sit in a shallow arc, 180 px apart, the middle 26 px higher.
  EXPECT_EQ(g->bowl_at(0), Vec2(280.0f, 628.0f));
  // The drop grows with the square of the distance from the middle: one bowl out is 26 / 4 = 6.5
  // px lower, two out the full 26.
  EXPECT_EQ(g->bowl_at(1), Vec2(460.0f, 608.5f));
  EXPECT_EQ(g->bowl_at(2), Vec2(640.0f, 602.0f));
  EXPECT_EQ(g->bowl_at(4), Vec2(1000.0f, 628.0f));
}

TEST_F(Healer, AWrongBowlSpoilsTheBrewAndDealsAShorterRecipeFromTheSameStream) {
  struct Case {
    int len, next;
  };
  // A spoilt brew costs one bowl, but no recipe goes below three.
  for (const Case& c : {Case{3, 3}, Case{4, 3}, Case{7, 6}}) {
    SCOPED_TRACE(c.len);
    auto g = game();
    to_play(*g);
    g->deal(c.len);
    g->phase = HealerRecipe::TURN;
    g->done = 1;
    g->combo = 3;
    // Always differs from the bowl that is due and stays within 0 to 4: after bowl 4 comes bowl 0.
    const int wrong = (g->recipe[1] + 1) % 5;
    Rng twin = g->rng;
    heard.clear();
    g->press(g->bowl_at(wrong));
    // The shorter recipe is drawn anew in full, not cut from the old one.
    EXPECT_EQ(g->recipe, twin_deal(twin, c.next));
    EXPECT_EQ(g->phase, HealerRecipe::REST_PHASE);
    EXPECT_DOUBLE_EQ(g->phase_t, 1.1);
    EXPECT_EQ(g->combo, 0);
    EXPECT_EQ(g->potion, HealerRecipe::MURKY);
    EXPECT_EQ(count("play", "bust"), 1);
    g->free();
  }
}

TEST_F(Healer, ACompletedRemedyScoresByLengthAndComesBackOneBowlLonger) {
  struct Case {
    int len, combo;
    int64_t points;
    bool big;
  };
  // Points are 20 per bowl times the combo after this remedy: eight bowls at combo 4 give 160 x 5
  // = 800. The flag marks recipes of six bowls or more.
  for (const Case& c : {Case{3, 0, 60, false}, Case{5, 0, 100, false}, Case{5, 1, 200, false},
                        Case{6, 0, 120, true}, Case{8, 4, 800, true}}) {
    SCOPED_TRACE(std::to_string(c.len) + " combo " + std::to_string(c.combo));
    auto g = game();
    to_play(*g);
    g->deal(c.len);
    // A copy, because the last press extends g->recipe and the taps must follow the old one.
    const std::vector<int> before = g->recipe;
    g->phase = HealerRecipe::TURN;
    g->done = 0;
    g->combo = c.combo;
    g->combo_t = 10;
    g->potion = HealerRecipe::POT;
    g->press(g->bowl_at(before[0]));
    // Checked after the first bowl only, since each further one blends into the result.
    EXPECT_EQ(g->potion, HealerRecipe::POT.blend(HealerRecipe::BOWLS[size_t(before[0])].col, 0.55f));
    for (int i = 1; i < c.len; ++i) g->press(g->bowl_at(before[size_t(i)]));
    EXPECT_EQ(g->score, c.points);
    EXPECT_EQ(g->count, 1);
    ASSERT_FALSE(g->hud->_pops.empty());
    // The frame makes the pop big from combo 3 on, whatever the flag.
    EXPECT_EQ(g->hud->_pops.back().big, c.big || c.combo + 1 >= 3);
    // Asserted before the comparison below, which reads before.size() bowls from the new recipe.
    ASSERT_EQ(g->recipe.size(), before.size() + 1);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), g->recipe.begin()));
    EXPECT_EQ(g->phase, HealerRecipe::REST_PHASE);
    EXPECT_DOUBLE_EQ(g->phase_t, 0.6);
    g->free();
  }
}

TEST_F(Healer, TheFiveNotesAreMadeAtSetUpAndRingOnSixPlayersInTurn) {
  auto g = game();
  // FNV-1a over the samples: the formula's exact output on this build's libm.
  const uint64_t sums[5] = {0x0b237e7d6824fe83ULL, 0xf715b5a9558ca461ULL, 0xfeecab4eeb738fc7ULL,
                            0xfd742f0a7e997bcaULL, 0xe57605c9bddef6d3ULL};
  for (size_t i = 0; i < HealerRecipe::BOWLS.size(); ++i) {
    SCOPED_TRACE(HealerRecipe::BOWLS[i].name);
    const auto& s = g->samples[i];
    // 0.9 s at 22050 samples a second.
    ASSERT_EQ(s.size(), 19845u);
    int peak = 0;
    uint64_t sum = 1469598103934665603ULL;
    for (int16_t v : s) {
      peak = std::max(peak, std::abs(int(v)));
      // Through uint16_t a negative sample enters as 16 bits; widened directly, its sign would
      // fill the upper bits of the sum.
      sum = (sum ^ uint16_t(v)) * 1099511628211ULL;
    }
    // The three partials add up to at most 1.65, halved to 0.825, and 0.825 x 32767 is just over
    // 27032.
    EXPECT_LE(peak, 27032);
    EXPECT_GT(peak, 20000);
    // Sample for sample the formula as written, truncated toward zero.
    const double f = HealerRecipe::BOWLS[i].hz;
    int off = 0;
    for (int k = 0; k < int(s.size()); ++k) {
      const double t = double(k) / 22050;
      const double env = std::min(1.0, t / 0.004) * std::exp(-4.2 * t);
      const double v = (std::sin(m::TAU * f * t) + 0.45 * std::sin(m::TAU * 2 * f * t) * std::exp(-3 * t) +
                        0.2 * std::sin(m::TAU * 3 * f * t) * std::exp(-6 * t)) *
                       env * 0.5;
      // Mismatches are counted, so a wrong formula gives one failure with its extent instead of
      // thousands.
      off += s[size_t(k)] != int16_t(std::clamp(v, -1.0, 1.0) * 32767);
    }
    EXPECT_EQ(off, 0);
    EXPECT_EQ(sum, sums[i]) << std::hex << sum;
    ASSERT_TRUE(g->notes[i]);
  }
  ASSERT_TRUE(g->players);
  EXPECT_EQ(g->players->size(), 6);
  // Seven lights on six players: the seventh goes to player 0 again, which leaves player 1 next.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(g->players->next(), k % 6);
    g->light(k % 5);
  }
  EXPECT_EQ(g->players->next(), 1) << "the seventh took the oldest's player";
  g->detach();
  EXPECT_EQ(g->players, nullptr) << "the players go when the game leaves the tree";
}

TEST_F(Healer, ThePotionHasAMaterialOfItsOwn) {
  auto g = game();
  ASSERT_TRUE(g->potion_mat);
  // Compares the materials themselves, not their colours: the potion's is recoloured in place, so
  // a shared one would change with the brew.
  EXPECT_NE(g->potion_mat, Art::flat(HealerRecipe::POT, 0.4f));
  g->potion = HealerRecipe::MURKY;
  // The new colour reaches the material in a frame, not when potion is set.
  frame();
  EXPECT_EQ(g->potion_mat->albedo, HealerRecipe::MURKY);
  EXPECT_EQ(Art::flat(HealerRecipe::POT, 0.4f)->albedo, HealerRecipe::POT);
}

TEST_F(Healer, AnAutoplayedRoundScoresAndLeavesTheLayoutGeneratorToTheRecipes) {
  auto g = game();
  g->autoplaying = true;
  // Every recipe the round deals, replayed on a twin from the first.
  Rng twin = g->rng;
  std::vector<int> expect = g->recipe;
  size_t len = g->recipe.size();
  int64_t remedies = 0;
  while (!g->over) {
    frame();
    // A completed remedy keeps its bowls and draws one more; any other change is a spoilt brew,
    // replaced whole. This relies on at most one new recipe per frame.
    if (g->recipe.size() == len + 1 && g->count > remedies) {
      expect = twin_deal(twin, 1, expect);
    } else if (g->recipe != expect) {
      expect = twin_deal(twin, int(g->recipe.size()));
    }
    remedies = g->count;
    len = g->recipe.size();
    ASSERT_EQ(g->recipe, expect);
  }
  // Any draw by the autoplay or the effects from this generator would part the two states.
  EXPECT_EQ(g->rng.state(), twin.state());
  EXPECT_GT(g->score, 0);
  EXPECT_GT(g->count, 0);
  std::printf("healer recipe autoplay: score %lld, remedies %lld, last length %zu\n", (long long)g->score,
              (long long)g->count, g->recipe.size());
}

}  // namespace
}  // namespace qv
