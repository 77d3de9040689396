// The battle driver: bots for the squads no person leads, seeded by the match
// server's rule or the caller's; a step is every bot, then the battle, then its
// events handed over in order and cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/battle_driver.hpp"

namespace qv {
namespace {

// What a bot draws from its seed at creation, to tell seeds apart.
std::string drawn(const BotBrain& b) {
  return b.style + " " + std::to_string(b.boldness) + " " + std::to_string(b._think);
}

TEST(BattleDriver, SeedsBotsByTheRuleAndLeavesPeopleAlone) {
  struct Case {
    const char* name;
    std::vector<int> people;
    bool own_rule;
  };
  const Case cases[] = {
      {"all bots, server rule", {}, false},
      {"two people, server rule", {0, 3}, false},
      {"one person, caller's rule", {9}, true},
  };
  for (const Case& c : cases) {
    Sim sim(17, -1);
    const auto rule = [](int i) { return int64_t{700} + 13 * i; };
    BattleDriver d = c.own_rule ? BattleDriver(sim, rule, c.people) : BattleDriver(sim, 17, c.people);
    EXPECT_EQ(d.bots().size(), sim.squads.size() - c.people.size()) << c.name;
    for (int i = 0; i < static_cast<int>(sim.squads.size()); ++i) {
      const bool person = std::find(c.people.begin(), c.people.end(), i) != c.people.end();
      const BotBrain* b = d.bot(i);
      ASSERT_EQ(b == nullptr, person) << c.name << " squad " << i;
      if (person) continue;
      const BotBrain expect(sim, i, c.own_rule ? rule(i) : 17 * 31 + i);
      EXPECT_EQ(drawn(*b), drawn(expect)) << c.name << " squad " << i;
    }
  }
}

// The same battle written out by hand: bots in squad order, then the step.
uint64_t by_hand(int64_t seed, int steps, std::vector<std::string>& kinds) {
  Sim sim(seed, -1);
  std::vector<BotBrain> bots;
  for (int i = 0; i < static_cast<int>(sim.squads.size()); ++i) bots.emplace_back(sim, i, seed * 31 + i);
  for (int t = 0; t < steps; ++t) {
    for (auto& b : bots) b.update(Defs::TICK);
    sim.step(Defs::TICK);
    for (const auto& e : sim.events) kinds.emplace_back(e.kind());
    sim.events.clear();
  }
  return sim.signature();
}

TEST(BattleDriver, StepsBotsThenTheBattleAndHandsOverEachEventOnce) {
  std::vector<std::string> expect;
  const uint64_t signature = by_hand(23, 900, expect);

  Sim sim(23, -1);
  BattleDriver d(sim, 23);
  std::vector<std::string> got;
  d.on_event([&](const Sim::Event& e) { got.emplace_back(e.kind()); });
  for (int t = 0; t < 900; ++t) {
    d.step();
    ASSERT_TRUE(sim.events.empty()) << "step " << t;
  }
  EXPECT_EQ(d.steps(), 900);
  EXPECT_EQ(sim.signature(), signature);
  EXPECT_EQ(got, expect);
  EXPECT_FALSE(got.empty());
}

TEST(BattleDriver, RunStopsWhenTheBattleIsOver) {
  Sim sim(31, -1);
  BattleDriver d(sim, 31);
  EXPECT_EQ(d.run(30), 30);
  EXPECT_FALSE(sim.over);
  const int n = d.run(100000);
  EXPECT_TRUE(sim.over);
  EXPECT_EQ(d.steps(), 30 + n);
  EXPECT_EQ(d.run(100), 0);
}

}  // namespace
}  // namespace qv
