// Ten-bot oasis battles: one tick (every bot's update, then the step), one
// bot's update, and a whole 180 s battle. The local screen must catch up 240
// ticks in a 16 ms frame (about 66 us a tick), and a whole battle should stay
// well under a third of a second of one core.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "sim/battle_driver.hpp"

namespace {

using qv::Defs;
using qv::Sim;

struct Battle {
  explicit Battle(int64_t seed) : sim(std::make_unique<Sim>(seed, -1)), driver(*sim, seed) {}
  void tick() { driver.step(); }
  std::unique_ptr<Sim> sim;
  qv::BattleDriver driver;
};

void BM_BotBattleTick(benchmark::State& state) {
  int64_t seed = 1;
  auto battle = std::make_unique<Battle>(seed);
  for (auto _ : state) {
    if (battle->sim->over) {
      state.PauseTiming();
      battle = std::make_unique<Battle>(++seed);
      state.ResumeTiming();
    }
    battle->tick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BotBattleTick);

// Every bot's update of a running battle, timed alone and shared out per bot.
void BM_BotUpdate(benchmark::State& state) {
  int64_t seed = 1;
  auto battle = std::make_unique<Battle>(seed);
  for (auto _ : state) {
    if (battle->sim->over) battle = std::make_unique<Battle>(++seed);
    const auto t0 = std::chrono::steady_clock::now();
    for (auto& b : battle->driver.bots()) b.update(Defs::TICK);
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count() /
                           static_cast<double>(battle->driver.bots().size()));
    battle->sim->step(Defs::TICK);
    battle->sim->events.clear();
  }
}
BENCHMARK(BM_BotUpdate)->UseManualTime();

// A whole battle, bots included, to its end (180 s or one squad left).
void BM_BotWholeMatch(benchmark::State& state) {
  int64_t seed = 100;
  int64_t ticks = 0;
  for (auto _ : state) {
    Battle battle(seed++);
    for (int t = 0; t < 9000 && !battle.sim->over; ++t) {
      battle.tick();
      ++ticks;
    }
    benchmark::DoNotOptimize(battle.sim->results.data());
  }
  state.counters["ticks"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BotWholeMatch)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
