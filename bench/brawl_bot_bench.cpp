// Arena bot costs: one step of a whole 16-bot "last" battle on "oasis+big"
// (bots included, averaged over whole battles), one bot think, one path
// search of the kind the bots ask for, and whole bot battles on every mode
// and yard (creation not counted; it is measured by bench_brawl). The
// battles' counters split their time into bot thinks and rule steps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/brawl_bot.hpp"

#include "bench/alloc_counter.hpp"
#include "tests/sim/brawl_fixture.hpp"

namespace {

using qv::Brawl;
using qv::BrawlBotBattle;
using Clock = std::chrono::steady_clock;

using brawl_fx::Yard;
const std::vector<Yard> YARDS = brawl_fx::every_yard();

double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

Brawl::Options opts(const Yard& y) {
  Brawl::Options o;
  o.mode = y.mode;
  o.map = y.map;
  o.duo = y.duo;
  return o;
}

std::unique_ptr<BrawlBotBattle> battle(const Yard& y, int64_t seed) {
  return std::make_unique<BrawlBotBattle>(seed, opts(y));
}

// One driver step (bots, then the rules) of a 16-bot last battle, battle after battle.
void BM_BrawlBotLastStep(benchmark::State& state) {
  const Yard y{"last", "oasis+big", false};
  int64_t seed = 1;
  auto bb = battle(y, seed);
  int64_t steps = 0;
  for (auto _ : state) {
    if (bb->battle.over) {
      state.PauseTiming();
      bb = battle(y, ++seed);
      state.ResumeTiming();
    }
    bb->drive.step();
    ++steps;
  }
  state.counters["battles"] = double(seed);
  state.counters["steps"] = double(steps);
}
BENCHMARK(BM_BrawlBotLastStep)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

// One bot think in a running last battle, 40 s in (the battle steps between
// thinks, untimed, so every think meets a fresh situation).
void BM_BrawlBotUpdate(benchmark::State& state) {
  const Yard y{"last", "oasis+big", false};
  int64_t seed = 1;
  auto bb = battle(y, seed);
  auto fresh = [&] {
    bb = battle(y, ++seed);
    bb->drive.run(40 * 30);
  };
  fresh();
  size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (bb->battle.over) fresh();
    if (next == bb->bots.bots().size()) {
      next = 0;
      bb->battle.step(qv::Defs::TICK);
      bb->battle.events.clear();
    }
    qv::BrawlBot& bot = bb->bots.bots()[next++];
    state.ResumeTiming();
    bot.update(2.0 * qv::Defs::TICK);
  }
}
BENCHMARK(BM_BrawlBotUpdate)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

// A path search from where a bot stands to the goal it steers for.
void BM_BrawlBotPath(benchmark::State& state) {
  const Yard& y = YARDS[state.range(0)];
  auto bb = battle(y, 1);
  bb->drive.run(40 * 30);
  std::vector<std::pair<qv::Vec2, qv::Vec2>> trips;
  for (auto& bot : bb->bots.bots())
    if (bot.me().unit && qv::BrawlBot::is_set(bot.goal)) trips.emplace_back(bot.pos(), bot.goal);
  std::vector<qv::Vec2> out;
  size_t i = 0;
  for (auto _ : state) {
    if (trips.empty()) break;
    const auto& t = trips[i++ % trips.size()];
    bb->battle.map.path(t.first, t.second, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::string(y.map));
}
BENCHMARK(BM_BrawlBotPath)->Arg(5)->Arg(9)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

// A whole bot battle; counters: battle seconds, the share of bot thinks,
// path searches a battle, allocations a think pass and matches one core carries (battle length / CPU time).
void BM_BrawlBotBattle(benchmark::State& state) {
  const Yard& y = YARDS[state.range(0)];
  int64_t seed = 1;
  double length = 0.0, think = 0.0, all = 0.0, paths = 0.0;
  long allocs = 0, passes = 0;
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto bb = battle(y, seed++);
    qv::BrawlBots& bots = bb->bots;
    Brawl& b = bb->battle;
    double t_think = 0.0;
    int64_t k = 0;
    qv::BrawlDriver drive(b, [&](Brawl&) {
      const auto t0 = Clock::now();
      const long a0 = g_allocs.load();
      bots.think(k++);
      allocs += g_allocs.load() - a0;
      ++passes;
      t_think += std::chrono::duration<double>(Clock::now() - t0).count();
    });
    state.ResumeTiming();
    const auto t0 = Clock::now();
    drive.run(300 * 30);
    const double whole = std::chrono::duration<double>(Clock::now() - t0).count();
    state.PauseTiming();
    length += b.time;
    think += t_think;
    all += whole;
    for (auto& bot : bots.bots()) paths += bot.paths;
    ++n;
    bb.reset();
    state.ResumeTiming();
  }
  state.SetLabel(std::string(y.mode) + " " + y.map + (y.duo ? " duo" : ""));
  state.counters["length_s"] = length / std::max(1, n);
  state.counters["think_share"] = all > 0.0 ? think / all : 0.0;
  state.counters["paths"] = paths / std::max(1, n);
  state.counters["think_allocs"] = double(allocs) / double(std::max(1L, passes));
  state.counters["matches_per_core"] = all > 0.0 ? length / all : 0.0;
}
BENCHMARK(BM_BrawlBotBattle)->DenseRange(0, 12)->ComputeStatistics("min", least)->Unit(benchmark::kMillisecond);

}  // namespace
