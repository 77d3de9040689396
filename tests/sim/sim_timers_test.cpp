// The battle's clock and countdowns: a timer of T seconds runs out after
// exactly round(30 T) steps, with no rounding crumb that costs a step (0.5 s
// less fifteen steps of 1/30 s is still just above 0).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/sim.hpp"
#include "tests/sim/sim2_scene.hpp"

namespace qv {
namespace {

using namespace scene;

// Steps between the hits the storm team lands on `u`, over `hits` hits.
std::vector<int> storm_hit_gaps(Sim& b, const Sim::Unit& u, int hits, std::vector<double>* dmg) {
  std::vector<int> gaps;
  int last = -1;
  for (int t = 0; t < 2000 && static_cast<int>(gaps.size()) < hits; ++t) {
    b.step(Defs::TICK);
    for (const auto* e : all(b, "hit")) {
      if (e->num_i("id") != u.id || e->num_i("by") != Sim::TEAM_STORM) continue;
      if (last >= 0) gaps.push_back(t - last);
      if (dmg) dmg->push_back(e->num("dmg"));
      last = t;
    }
    b.events.clear();
  }
  return gaps;
}

TEST(SimClock, StormAndFloodStrikeEveryFifteenSteps) {
  {
    Sim b(2, 0, opts(2, "oasis"));
    clear(b);
    Sim::Unit& u = add(b, 0, "sayyaf");
    u.max_hp = u.hp = 1e9;  // lives through every strike
    b.time = 80.0;          // the square holds at its middle size
    place(b, 0, b.map.clear(Vec2(-40.0, -40.0), 1.0));
    std::vector<double> dmg;
    const std::vector<int> gaps = storm_hit_gaps(b, u, 10, &dmg);
    EXPECT_EQ(gaps, std::vector<int>(10, 15));
    // 7 % a second: half of it every half second, doubled after 5 s outside.
    ASSERT_EQ(dmg.size(), 11u);
    EXPECT_NEAR(dmg[0], u.max_hp * Defs::STORM_DPS * 0.5, 1e-3);
    EXPECT_NEAR(dmg[10], 2.0 * dmg[0], 1e-3);
  }
  {
    Sim b(6, 0, opts(2, "wadi"));
    clear(b);
    while (b.map.flood_clock(b.time) < 0.0) b.step(Defs::TICK);
    b.events.clear();
    Sim::Unit& u = add(b, 0, "sayyaf");
    u.max_hp = u.hp = 1e9;
    place(b, 0, b.map.flow.front().a);
    EXPECT_EQ(storm_hit_gaps(b, u, 4, nullptr), std::vector<int>(4, 15));
  }
}

// Steps until `done` holds after a step, at most `most`.
int steps_until(Sim& b, const std::function<bool()>& done, int most = 20000) {
  for (int t = 1; t <= most; ++t) {
    b.step(Defs::TICK);
    b.events.clear();
    if (done()) return t;
  }
  return -1;
}

TEST(SimClock, TimersRunOutAfterRoundThirtyTimesTheirSeconds) {
  struct Case {
    std::string what;
    int steps;
    std::function<std::function<bool()>(Sim&)> arm;  // sets the timer, gives its test
  };
  const std::vector<Case> cases = {
      {"7 s card offer closes", 210,
       [](Sim& b) {
         Sim::Offer o;
         o.options = {"sayyaf", "rami", "faris"};
         sq(b, 0).pending = o;
         return std::function<bool()>([&b] { return !sq(b, 0).pending.has_value(); });
       }},
      {"first power slot of 8 s", 240,
       [](Sim& b) {
         add(b, 0, "sayyaf");
         sq(b, 0).power_cd = 8.0;
         return std::function<bool()>([&b] { return b.power_ready(sq(b, 0), 0); });
       }},
      {"second power slot of 11.5 s", 345,
       [](Sim& b) {
         add(b, 0, "sayyaf");
         add(b, 0, "rami");
         sq(b, 0).power_cd2 = 11.5;
         return std::function<bool()>([&b] { return sq(b, 0).power_cd2 <= 0.0; });
       }},
      {"a fighter frozen for 1 s", 30,
       [](Sim& b) {
         Sim::Unit& u = add(b, 0, "sayyaf");
         u.frozen = 1.0;
         return std::function<bool()>([&u] { return u.frozen <= 0.0; });
       }},
  };
  for (const Case& c : cases) {
    Sim b(3, 0, opts());
    clear(b);
    const std::function<bool()> done = c.arm(b);
    EXPECT_EQ(steps_until(b, done), c.steps) << c.what;
  }
}

// Summed steps drift off the clock: 300 of them come to 9.999999999999975 s.
TEST(SimClock, ABattleEndsOnTheStepItsLengthGives) {
  Sim b(4, -1, opts(2, "oasis"));
  clear(b);
  b.match_time = 10.0;  // the storm closes at once: keep both squads in its middle
  for (int i = 0; i < 2; ++i) {
    Sim::Unit& u = add(b, i, i == 0 ? "sayyaf" : "rami");
    u.max_hp = u.hp = 1e12;
    place(b, i, b.map.centre + Vec2(6.0 * i - 3.0, 0.0));
  }
  int steps = 0;
  while (!b.over && steps < 1000) {
    b.step(Defs::TICK);
    b.events.clear();
    ++steps;
  }
  EXPECT_EQ(steps, 300);
  EXPECT_EQ(b.time, 10.0);
}

TEST(SimClock, CountdownsSnapTheCrumbAndCountUpsAllowIt) {
  double t = 0.5;
  for (int i = 0; i < 14; ++i) t = Sim::count_down(t, Defs::TICK);
  EXPECT_GT(t, 0.0);
  EXPECT_EQ(Sim::count_down(t, Defs::TICK), 0.0);
  EXPECT_EQ(Sim::count_down(0.01, Defs::TICK), 0.0);  // never below zero
  double held = 0.0;
  for (int i = 0; i < 9; ++i) held += Defs::TICK;
  EXPECT_FALSE(Sim::past(held, 0.3));
  EXPECT_TRUE(Sim::reached(held, 0.3));
  EXPECT_TRUE(Sim::past(held + Defs::TICK, 0.3));
}

}  // namespace
}  // namespace qv
