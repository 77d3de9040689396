// Hot iron: strikes scored by heat with strict thresholds, the nearest spot
// strictly within reach, the cap and the set (not carried) spawn timer, the
// thirteen candidates of every spot, cooling as a miss, and the frozen forge
// after the round.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/mini/haddad.hpp"
#include "game/mini_games.hpp"
#include "tests/view/games/minigame_fixture.hpp"
#include "view/games/hot_iron.hpp"

namespace qv {
namespace {

class Forge : public mini_test::Stage {
 protected:
  std::shared_ptr<HotIron> game() {
    auto g = std::make_shared<HotIron>();
    g->id = "haddad";
    return open(g);
  }
  void to_play(HotIron& g) {
    while (g.ready_t > 0) frame();
  }
  // Places a spot without _spawn, so neither the generator nor _spawned moves. The reference holds
  // only until spots changes again.
  static HotIron::Spot& put(HotIron& g, double at, double heat = 1.0, double life = 1.5) {
    HotIron::Spot s;
    // Takes the game's own counter, so a placed spot never shares an id with a spawned one.
    s.id = g._next_id++;
    s.at = at;
    s.heat = heat;
    s.life = life;
    g.spots.push_back(s);
    return g.spots.back();
  }
  // Draws taken from `before` to reach `after` (up to a bound).
  static int draws_between(Rng before, const Rng& after) {
    for (int n = 0; n < 200; ++n) {
      if (before.state() == after.state()) return n;
      before.randi();
    }
    return -1;
  }
};

TEST_F(Forge, AStrikeScoresByTheHeatAboveEachThresholdStrictly) {
  struct Case {
    double heat;
    int64_t score;
    bool white;
  };
  // A heat exactly on a threshold belongs to the lower band: 0.75 scores 20, 0.5 scores 10 and
  // 0.25 scores 5. The lowest band has no floor above zero, so 0.05 still scores.
  for (const Case& c : {Case{1.0, 30, true}, Case{0.76, 30, true}, Case{0.75, 20, false}, Case{0.51, 20, false},
                        Case{0.5, 10, false}, Case{0.25, 5, false}, Case{0.05, 5, false}}) {
    SCOPED_TRACE(c.heat);
    auto g = game();
    to_play(*g);
    // Spots the game lit by itself would compete for the press.
    g->spots.clear();
    HotIron::Spot& s = put(*g, 0.5, c.heat);
    // Worked out before the press, which removes the spot and leaves s dangling.
    const Vec2 p = g->spot_point(s);
    heard.clear();
    g->press(p);
    EXPECT_TRUE(g->spots.empty());
    EXPECT_EQ(g->score, c.score);
    EXPECT_EQ(g->count, 1);
    EXPECT_EQ(g->combo, 1);
    ASSERT_FALSE(g->hud->_pops.empty());
    const auto& pop = g->hud->_pops.back();
    EXPECT_EQ(pop.big, c.white);
    EXPECT_EQ(pop.text.find("White hot!") != std::string::npos, c.white) << pop.text;
    EXPECT_EQ(pop.at.y, p.y - 56);
    EXPECT_EQ(count("play", "hit"), 1);
    g->free();
  }
  // A white-hot strike at combo 5 adds 150.
  auto g = game();
  to_play(*g);
  g->spots.clear();
  // The strike raises the combo before it scores: 4 becomes 5, and 30 x 5 = 150.
  g->combo = 4;
  g->combo_t = 1;
  g->press(g->spot_point(put(*g, 0.5, 0.9)));
  EXPECT_EQ(g->score, 150);
}

TEST_F(Forge, APressTakesTheNearestSpotStrictlyWithinReachAndTheOlderOnATie) {
  auto g = game();
  to_play(*g);
  g->spots.clear();
  // Keeps the id and not the reference, since the next put may move the spots.
  const uint64_t older = put(*g, 0.3).id;
  put(*g, 0.3);  // the same point: a tie
  const uint64_t far = put(*g, 0.7).id;
  const Vec2 p = g->spot_point(g->spots[0]);
  // Both spots at 0.3 are equally far from this point, so only their order can decide.
  g->press(p + Vec2(0.0f, 5.0f));
  ASSERT_EQ(g->spots.size(), 2u);
  for (const auto& s : g->spots) EXPECT_NE(s.id, older);
  // Nearer to the right spot than the remaining left one: the right one goes.
  const Vec2 q = g->spot_point(g->spots[1]);
  g->press(q - Vec2(20.0f, 0.0f));
  ASSERT_EQ(g->spots.size(), 1u);
  EXPECT_NE(g->spots[0].id, far);
  EXPECT_EQ(g->count, 2);
}

TEST_F(Forge, APressAtReachOrOnNoSpotIsColdIronWithATickAndStillSwings) {
  struct Case {
    float off;
    bool live;  // a spot is on the blade
    bool hit;
  };
  // The reach ends just short of 62 px: 61.9 strikes, exactly 62 does not.
  for (const Case& c : {Case{61.9f, true, true}, Case{62.0f, true, false}, Case{80.0f, true, false},
                        Case{0.0f, false, false}}) {
    SCOPED_TRACE(c.off);
    auto g = game();
    to_play(*g);
    g->spots.clear();
    if (c.live) put(*g, 0.5);
    g->combo = 3;
    g->combo_t = 2;
    const int blows = g->blows;
    heard.clear();
    // A default Spot supplies the aim point, so the case without a spot has one too. The offsets
    // are true distances only while its place equals the 0.5 put above.
    const Vec2 at = g->spot_point({}) + Vec2(0.0f, c.off);
    g->press(at);
    EXPECT_EQ(g->blows, blows + 1) << "every press swings";
    EXPECT_EQ(g->count, c.hit ? 1 : 0);
    // A strike carries the combo from 3 to 4, cold iron drops it to 0.
    EXPECT_EQ(g->combo, c.hit ? 4 : 0);
    EXPECT_EQ(count("play", "tick"), c.hit ? 0 : 1);
    if (!c.hit) {
      ASSERT_FALSE(g->hud->_pops.empty());
      EXPECT_EQ(g->hud->_pops.back().text, "Cold iron!");
      // The pop rises from where the press fell, as there is no struck spot to place it by.
      EXPECT_EQ(g->hud->_pops.back().at, at - Vec2(0.0f, 50.0f));
      EXPECT_EQ(g->score, 0);
    }
    g->free();
  }
}

TEST_F(Forge, TheCapGrowsFromTwoToFourWithHalvesRoundedUp) {
  struct Case {
    double played;
    int cap;
  };
  auto g = game();
  // The cap follows 2 + 2 x progress, rounded: a quarter of 45 s is 11.25 s and gives 2.5, so 3;
  // three quarters is 33.75 s and gives 3.5, so 4. The values just below each stay at the lower
  // cap.
  for (const Case& c : {Case{0, 2}, Case{11.24, 2}, Case{11.25, 3}, Case{33.74, 3}, Case{33.75, 4}, Case{45, 4}}) {
    SCOPED_TRACE(c.played);
    // Progress is read from the time left, so setting that is enough and no frames need to run.
    g->t_left = g->round_time - c.played;
    EXPECT_EQ(HotIron::cap(g->progress()), c.cap);
  }
}

TEST_F(Forge, EverySpotDrawsFourteenAndTheThirteenthCandidateIsTakenUntestedInACrowd) {
  auto g = game();
  to_play(*g);
  g->spots.clear();
  // An empty blade: the first candidate.
  Rng twin = g->rng;
  g->_spawn(0.0);
  // One draw for the timer and thirteen for the candidates. All thirteen are drawn even when the
  // first is taken, so the cost of a spot does not depend on what is on the blade.
  EXPECT_EQ(draws_between(twin, g->rng), 14);
  // The twin still stands before the spawn, and the timer's factor is the first draw. At the start
  // of a round the wait is therefore 0.68 to 1.02 s.
  const double factor = twin.randf_range(0.8, 1.2);
  EXPECT_DOUBLE_EQ(g->spawn_t, 0.85 * factor);
  const double first = twin.randf_range(HotIron::LO, HotIron::HI);
  ASSERT_EQ(g->spots.size(), 1u);
  EXPECT_DOUBLE_EQ(g->spots[0].at, first);
  EXPECT_DOUBLE_EQ(g->spots[0].life, 1.7);
  // A crowded blade: nothing keeps clear, so the thirteenth, whatever it is.
  g->spots.clear();
  // Spots at every tenth of the blade leave no candidate enough room.
  for (double a = 0.0; a <= 1.0; a += 0.1) put(*g, a);
  twin = g->rng;
  g->_spawn(1.0);
  // Skips the timer's draw to reach the candidates.
  twin.randf();
  double cand = 0;
  // Each pass overwrites cand, so the thirteenth is what remains.
  for (int i = 0; i < 13; ++i) cand = twin.randf_range(HotIron::LO, HotIron::HI);
  EXPECT_DOUBLE_EQ(g->spots.back().at, cand);
  // A spot lives 1.7 s at the start of the round and 1.0 s at its end.
  EXPECT_DOUBLE_EQ(g->spots.back().life, 1.0);
  EXPECT_EQ(twin.state(), g->rng.state());
}

TEST_F(Forge, WithTheCapFullTheTimerRunsBelowZeroAndTheCheckComesBeforeCooling) {
  auto g = game();
  to_play(*g);
  g->spots.clear();
  put(*g, 0.2);
  put(*g, 0.8, 0.01, 1.0);  // cools within the next frame
  // The spawn is already overdue, so only the cap of two can hold it back.
  g->spawn_t = -0.2;
  const uint64_t spawned = g->_spawned;
  frame();
  // Had cooling come first, the freed place would have been filled in this same frame.
  EXPECT_EQ(g->_spawned, spawned) << "the cap was full at the spawn check";
  EXPECT_EQ(g->spots.size(), 1u) << "the cooled spot is gone";
  // The timer is not held at zero while it waits.
  EXPECT_LT(g->spawn_t, -0.2);
  EXPECT_EQ(g->hud->_pops.back().text, "It cooled!");
  EXPECT_EQ(g->combo, 0);
  frame();
  EXPECT_EQ(g->_spawned, spawned + 1) << "one frame after the cooling";
  // This early in the round the shortest wait is about 0.85 x 0.8 = 0.68 s, so 0.5 leaves a
  // margin.
  EXPECT_GT(g->spawn_t, 0.5) << "set afresh, not added to";
  // A strike frees room for the next frame's check.
  g->spawn_t = -1;
  const size_t live = g->spots.size();
  g->press(g->spot_point(g->spots[0]));
  ASSERT_EQ(g->spots.size(), live - 1);
  frame();
  EXPECT_EQ(g->_spawned, spawned + 2);
}

TEST_F(Forge, TheAutoplayDrawsOnlyCosmeticNumbersAndAFixedSeedLaysOutTheSameAfterAgain) {
  // Replays twelve spawns from one seed and records each place and wait. Places depend on the live
  // spots as well as on the draws, so the blade must be empty before each call.
  auto layout = [this](HotIron& g) {
    std::vector<double> ats;
    g.rng.seed(77);
    for (int i = 0; i < 12; ++i) {
      // Dropping the oldest keeps at most three spots on the blade, so candidates are tested
      // against neighbours without a crowd.
      if (g.spots.size() >= 3) g.spots.erase(g.spots.begin());
      g._spawn(0.5);
      ats.push_back(g.spots.back().at);
      ats.push_back(g.spawn_t);
    }
    return ats;
  };
  auto a = game();
  to_play(*a);
  a->spots.clear();
  const auto fresh = layout(*a);
  a->finish();
  a->again();
  EXPECT_TRUE(a->spots.empty());
  EXPECT_DOUBLE_EQ(a->spawn_t, 0.5);
  // Anything the first round left behind that affects placement or waits would show as a
  // difference here.
  EXPECT_EQ(layout(*a), fresh);
  // The autoplay never moves the layout generator.
  a->spots.clear();
  to_play(*a);
  put(*a, 0.3);
  put(*a, 0.6);
  // Read after the countdown and the placing, so only the autoplay lies between the two states.
  const uint64_t st = a->rng.state();
  // The autoplay's own generator, fixed: now and then it lets both spots go.
  a->fx_rng.seed(5);
  // Calls the autoplay directly instead of running frames: no spawn can draw from the layout
  // generator meanwhile.
  for (int i = 0; i < 90; ++i) a->autoplay(1.0 / 60);
  EXPECT_EQ(a->rng.state(), st);
  EXPECT_GT(a->count, 0);
}

TEST_F(Forge, AfterTheRoundSpotsFreezeWhileTheForgeFlickersInEveryState) {
  auto g = game();
  std::vector<float> energies;
  for (int i = 0; i < 5; ++i) {
    frame();
    energies.push_back(g->forge_light->energy);
  }
  EXPECT_NE(energies.front(), energies.back()) << "the countdown flickers";
  to_play(*g);
  g->spots.clear();
  put(*g, 0.5, 0.6);
  g->finish();
  // Taken right after the finish; the light must move on from it while heat and spawns stand
  // still.
  const float e = g->forge_light->energy;
  const uint64_t spawned = g->_spawned;
  run(0.5);
  ASSERT_EQ(g->spots.size(), 1u);
  EXPECT_DOUBLE_EQ(g->spots[0].heat, 0.6);
  EXPECT_EQ(g->_spawned, spawned);
  EXPECT_NE(g->forge_light->energy, e);
}

TEST_F(Forge, SpotsAreDrawnWithThreeHalosACoreAndARingByTheHeatRamp) {
  // Compares with a tolerance and leaves alpha out.
  auto same = [](Color a, Color b) {
    return std::fabs(a.r - b.r) < 1e-5f && std::fabs(a.g - b.g) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f;
  };
  // Heat outside 0 to 1 takes the colour of the nearer end, as with 1.4 below.
  EXPECT_TRUE(same(HotIron::ramp(-0.2), Color::rgb(0x5A2A20)));
  EXPECT_TRUE(same(HotIron::ramp(0.5), Color::rgb(0xFF8A20)));
  EXPECT_TRUE(same(HotIron::ramp(1.4), Color::rgb(0xFFF6D0)));
  // Halfway between the stops at 0.75 and 1. Green tells, going from 208 to 246 with 227 in the
  // middle; red is 255 at both stops.
  const Color mid = HotIron::ramp(0.875);
  EXPECT_NEAR(mid.g, (Color::rgb(0xFFD040).g + Color::rgb(0xFFF6D0).g) / 2, 1e-5);
  auto g = game();
  to_play(*g);
  g->spots.clear();
  put(*g, 0.25, 1.0);
  put(*g, 0.75, 0.5);
  draw(*g);
  const auto circles = ci.of(DrawItem::Kind::Circle);
  int halos = 0;
  for (const DrawItem* c : circles) halos += std::fabs(c->color.a - 0.22f) < 1e-4f;
  // A lower bound, because other circles of the forge may have the same alpha.
  EXPECT_GE(halos, 2);
  int rings = 0;
  // Width and alpha together pick the rings out from other arcs.
  for (const DrawItem* a : ci.of(DrawItem::Kind::Arc)) rings += a->width == 4 && std::fabs(a->color.a - 0.75f) < 1e-4f;
  EXPECT_EQ(rings, 2);
}

TEST_F(Forge, AMissingSwingClipIsToldOnceAndStrikesStillScore) {
  auto g = game();
  to_play(*g);
  g->spots.clear();
  g->fighter.anim.reset();
  lines.clear();
  for (int i = 0; i < 4; ++i) g->press(g->spot_point(put(*g, 0.5)));
  EXPECT_EQ(g->count, 4);
  int told = 0;
  // rfind from position 0 matches only at the start of the line, so MODEL further in does not
  // count.
  for (const auto& l : lines) told += l.rfind("MODEL", 0) == 0;
  // Four strikes but two lines: a swing already reported stays quiet.
  EXPECT_EQ(told, 2) << "once for each of the two swings";
}

// Every spot struck the frame it lights scores what the backend's bound of
// the try's seed allows with the round's count, and all but the last spot or
// so of the bound by the seed alone (a frame's step lights spots a little
// later than the soonest): the bound is sound and no looser than play.
TEST_F(Forge, AFlawlessDailyRoundScoresItsSeedsBound) {
  const MiniGames::Round* r = MiniGames::round_of("haddad");
  ASSERT_NE(r, nullptr);
  for (const int64_t used : {1, 2}) {
    SCOPED_TRACE(used);
    // The tries left must agree with used, so that the game opens on the same seed that try_seed
    // gives here. It is set before open for that reason.
    MiniDaily::state = Json{{"day", 20480}, {"tries_left", MiniGames::TRIES - used}, {"ads_left", MiniGames::AD_TRIES}};
    const int64_t seed = MiniGames::try_seed(20480, used);
    // Built by hand instead of through game(), because daily has to be set before the game opens.
    auto g = std::make_shared<HotIron>();
    g->id = "haddad";
    g->daily = true;
    open(g);
    to_play(*g);
    while (!g->over) {
      frame();
      while (!g->over && !g->spots.empty()) g->press(g->spot_point(g->spots.front()));
    }
    // With the real count given, the bound is met exactly: every strike was white hot and the
    // combo never broke.
    EXPECT_EQ(g->score, r->most(seed, g->count));
    const int64_t spots = int64_t(mini::haddad::Deal::soonest(uint64_t(seed), r->time).size());
    EXPECT_LE(g->count, spots);
    EXPECT_GE(g->count, spots - 1);
    EXPECT_LE(g->score, r->most(seed, -1));
    // The slack is two white-hot strikes at the highest combo.
    EXPECT_GE(g->score, r->most(seed, -1) - 2 * 30 * MiniGames::COMBO_MAX);
    // A negative bound marks a count the seed cannot produce.
    EXPECT_LT(r->most(seed, spots + 1), 0) << "no count beyond the spots the seed lights";
    g->free();
  }
}

TEST_F(Forge, AnAutoplayedRoundStrikesSpots) {
  auto g = game();
  g->autoplaying = true;
  to_play(*g);
  while (!g->over) frame();
  // Low floors only, as the autoplay lets some spots go; the printed line gives the actual result.
  EXPECT_GT(g->count, 20);
  EXPECT_GT(g->score, 0);
  std::printf("hot iron autoplayed: score %lld, strikes %lld\n", (long long)g->score, (long long)g->count);
}

}  // namespace
}  // namespace qv
