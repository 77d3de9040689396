// Whole battles of arena bots on every mode and yard: they end by rule, the
// battle's generators never move for a bot, the events fit the vocabulary and
// the final state is pinned.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "sim/brawl_bot.hpp"
#include "tests/sim/brawl_fixture.hpp"

using namespace brawl_fx;
using qv::Brawl;
using qv::BrawlBot;
using qv::BrawlBots;
using qv::BrawlDriver;

namespace {

// One recorded battle: the setup to play and the signature and step count it has to end with.
// Aggregate rows fill the members in this order, and the printf in the battle test writes a row in
// the same order, so the two have to change together.
struct Golden {
  const char* mode;
  const char* map;
  bool duo;
  uint64_t sig;
  int steps;
};

const Golden GOLDENS[] = {
#include "tests/sim/brawl_bot_goldens.inc"
};

// A snapshot of the battle's three generators. The defaulted comparison covers each member, so a
// draw from any one of them makes two snapshots differ.
struct Gens {
  uint64_t rng, luck, die;
  bool operator==(const Gens&) const = default;
};
Gens gens(const Brawl& b) { return {b.rng.state(), b.luck.state(), b.die.state()}; }

}  // namespace

TEST(BrawlBotBattle, EveryYardEndsByRuleWithoutTouchingTheBattlesGenerators) {
  for (const Golden& g : GOLDENS) {
    SCOPED_TRACE(std::string(g.mode) + " " + g.map + (g.duo ? " duo" : ""));
    Brawl b(2027, -1, {}, opts(g.mode, g.map, g.duo));
    qv::BrawlScript(2027 * 3 + 1).land(b);
    BrawlBots bots(b);
    int moved = 0;
    for (size_t i = 0; i < b.knights.size(); ++i) {
      const Gens before = gens(b);
      const int k = b.knights[i]->idx;
      // The last argument climbs by 0.04 a seat, from 0.3 for the first to 0.9 for a sixteenth, so
      // one battle mixes different values. A snapshot on either side of the call catches a
      // creation that draws from the battle.
      bots.add(k, BrawlBot::seat_seed(2027, k), 0.3 + 0.04 * double(i));
      moved += gens(b) == before ? 0 : 1;
    }
    if (b.last_mode()) {
      for (auto& k : b.knights) EXPECT_FALSE(k->oath.empty()) << k->idx;
    }
    BrawlDriver::Actor think = bots.actor();
    // The bots' actor is wrapped rather than handed over, so each round of thinking lies between
    // two snapshots too.
    BrawlDriver drive(b, [&](Brawl& x) {
      const Gens before = gens(x);
      think(x);
      moved += gens(x) == before ? 0 : 1;
    });
    int misfits = 0;
    drive.on_event([&](const Brawl::Event& e) { misfits += Brawl::event_fits(e) ? 0 : 1; });
    // The bound is 9000 steps, 300 s at 30 steps a second. It lies beyond both time limits below,
    // so a battle that overruns its rule fails a check instead of being cut off unseen.
    const int steps = drive.run(300 * 30);
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(misfits, 0);
    ASSERT_TRUE(b.over);
    if (b.last_mode()) {
      EXPECT_LT(b.time, 240.0);
      EXPECT_GE(b.winner, 0);
    } else {
      EXPECT_LE(b.time, 255.0 + 1e-6);
    }
    // A mismatch prints the actual result as a ready row for GOLDENS, and the loop goes on to the
    // next yard.
    if (b.signature() != g.sig || steps != g.steps)
      std::printf("    {\"%s\", \"%s\", %s, 0x%016" PRIx64 "ULL, %d},\n", g.mode, g.map,
                  g.duo ? "true" : "false", b.signature(), steps);
    EXPECT_EQ(b.signature(), g.sig);
    EXPECT_EQ(steps, g.steps);
  }
}

// The owners' cadence: every bot every step in gems; in last mode a bot on the
// steps where count + index is even, with twice the step.
TEST(BrawlBotBattle, Cadence) {
  struct Row {
    const char* mode;
    int64_t step;
    int idx;
    bool thinks;
    double dt;
  };
  const Row rows[] = {{"gems", 0, 0, true, TICK},      {"gems", 1, 0, true, TICK},
                      {"gems", 1, 3, true, TICK},      {"last", 0, 0, true, 2 * TICK},
                      {"last", 0, 1, false, 0.0},      {"last", 1, 1, true, 2 * TICK},
                      {"last", 7, 4, false, 0.0},      {"last", 7, 5, true, 2 * TICK}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.mode) + " step " + std::to_string(r.step) + " hero " +
                 std::to_string(r.idx));
    Brawl b(5, -1, {}, opts(r.mode));
    park(b);
    bring(b, r.idx, clear_spot(b));
    BrawlBots bots(b);
    BrawlBot& bot = bots.add(r.idx, 9, 0.7);
    // With the timers far from running out, the fall of _fire_t shows the time the bot was given:
    // 2 * TICK off 50 when it thinks in last mode, nothing when it sits out. Step 7 with index 4
    // sums to 11, odd, so it stays at 50.
    bot._post_t = 100.0;
    bot._side_t = 100.0;
    bot._fire_t = 50.0;
    bots.think(r.step);
    EXPECT_NEAR(bot._fire_t, 50.0 - r.dt, 1e-12);
  }
}

TEST(BrawlBotBattle, ServerSeedsWrapUnsigned) {
  EXPECT_EQ(BrawlBot::seat_seed(10, 3), 313u);
  EXPECT_EQ(BrawlBot::stand_in_seed(10, 3), 773u);
  const int64_t big = INT64_MAX;
  EXPECT_EQ(BrawlBot::seat_seed(big, 1), uint64_t(big) * 31u + 1u);
  EXPECT_EQ(BrawlBot::stand_in_seed(-1, 0), uint64_t(0) - 77u);
}

// The creation draws: _fire_t first, then the oath's whole number.
TEST(BrawlBotBattle, CreationDrawsFireTimeThenOath) {
  Brawl b(11, -1, {}, opts("last"));
  Brawl::Hero& h = *b.heroes[4];
  ASSERT_FALSE(h.offers.empty());
  // A twin generator on the bot's seed replays the expected draws in order. Equal states at the
  // end show that the bot made no further draw.
  qv::Rng r(77);
  const double fire = 0.4 + 0.6 * r.randf();
  const std::string oath = h.offers[r.randi() % uint32_t(h.offers.size())];
  b.events.clear();
  BrawlBot bot(b, 4, 77, 0.7);
  EXPECT_DOUBLE_EQ(bot._fire_t, fire);
  EXPECT_EQ(bot._lane, 0);
  EXPECT_EQ(h.oath, oath);
  EXPECT_EQ(count(b, "oath"), 1);
  EXPECT_EQ(bot.rng.state(), r.state());
  // Gems: no oath, one draw; the lane by index.
  Brawl g(11, -1, {}, opts("gems"));
  BrawlBot gb(g, 2, 77, 0.7);
  EXPECT_EQ(gb._lane, 1);
  qv::Rng r2(77);
  r2.randf();
  EXPECT_EQ(gb.rng.state(), r2.state());
}
