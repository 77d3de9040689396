/*
 * Moves a Sim forward in fixed ticks, with a bot for each squad not listed in `people`. Events
 * from a step go to the sink, if one is set, before the next step begins.
 */
#include "sim/battle_driver.hpp"

#include <algorithm>

namespace qv {

BattleDriver::BattleDriver(Sim& sim, int64_t battle_seed, const std::vector<int>& people)
    : BattleDriver(sim, [battle_seed](int idx) { return bot_seed(battle_seed, idx); }, people) {}

BattleDriver::BattleDriver(Sim& sim, const SeedRule& seed_of, const std::vector<int>& people)
    : sim_(&sim) {
  const int n = static_cast<int>(sim.squads.size());
  bots_.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    if (std::find(people.begin(), people.end(), i) != people.end()) continue;
    bots_.emplace_back(sim, i, seed_of(i));
  }
}

void BattleDriver::think() {
  for (auto& b : bots_) b.update(Defs::TICK);
}

void BattleDriver::advance() {
  sim_->step(Defs::TICK);
  ++steps_;
  if (sink_) {
    // By index, re-reading the length: a handler may add events of its own.
    for (size_t i = 0; i < sim_->events.size(); ++i) sink_(sim_->events[i]);
  }
  // Cleared even without a sink, so events never pile up or get delivered twice.
  sim_->events.clear();
}

int BattleDriver::run(int max_steps) {
  int n = 0;
  // Stops early once the sim is over, so the returned count can be below `max_steps`.
  while (n < max_steps && !sim_->over) {
    step();
    ++n;
  }
  return n;
}

BotBrain* BattleDriver::bot(int idx) {
  for (auto& b : bots_) {
    if (b.idx == idx) return &b;
  }
  return nullptr;
}

}  // namespace qv
