// Squad battle: one seed and one sequence of actions give one battle.
#include <gtest/gtest.h>

#include "core/hash.hpp"
#include "sim/sim.hpp"

namespace qv {
namespace {

struct Outcome {
  uint64_t events = 0;
  uint64_t state = 0;
  std::size_t count = 0;
};

// Drives every squad like a clumsy player: picks cards after a while, wanders,
// stops, bursts with turbo. The driver's choices come from its own generator.
Outcome play(int64_t seed, int ticks, int tweak_at = -1) {
  Sim::Options o;
  o.squads = 10;
  Sim b(seed, 0, o);
  Rng driver(99);
  Hasher h;
  Outcome out;
  for (int t = 0; t < ticks; ++t) {
    for (const auto& sp : b.squads) {
      Sim::Squad& s = *sp;
      if (s.pending && driver.randf() < 0.05) b.choose(s.idx, int(driver.randi() % 3));
      if (t % 20 == 0) {
        const double a = driver.randf_range(0.0, 6.283);
        const bool still = driver.randf() < 0.4;
        b.set_move(s.idx, still ? Vec2() : facing_dir(a), driver.randf() < 0.2);
      }
    }
    if (t == tweak_at) b.set_move(3, Vec2(0.3f, 0.9f));
    b.step(Defs::TICK);
    for (const auto& e : b.events) h.add(e.to_json().dump());
    out.count += b.events.size();
    b.events.clear();
  }
  out.events = h.value();
  out.state = b.signature();
  return out;
}

TEST(SimDeterminism, SameSeedSameActionsSameBattle) {
  const Outcome a = play(1234, 900), b = play(1234, 900);
  EXPECT_GT(a.count, 50u);
  EXPECT_EQ(a.events, b.events);
  EXPECT_EQ(a.state, b.state);
  const Outcome c = play(1235, 900);
  EXPECT_NE(a.state, c.state);
  const Outcome d = play(1234, 900, 400);
  EXPECT_NE(a.state, d.state);
}

}  // namespace
}  // namespace qv
