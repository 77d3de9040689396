// Arena battle costs: creation on every yard (beside the yard's own build),
// the full sight table of a fresh last battle and one step.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "sim/brawl.hpp"

namespace {

struct Yard {
  const char* mode;
  const char* key;
};
const Yard YARDS[] = {{"gems", "arena"},          {"gems", "arena2"},    {"gems", "arena_ford"},
                      {"gems", "arena_souq"},     {"gems", "arena_dunes"}, {"last", "oasis+big"},
                      {"last", "wadi"},           {"last", "arena_town"}, {"last", "arena_caravan"}};

// Under a busy machine the least of several runs is the fairest figure.
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

qv::Brawl::Options opts(const Yard& y) {
  qv::Brawl::Options o;
  o.mode = y.mode;
  o.map = y.key;
  return o;
}

void BM_YardBuild(benchmark::State& state) {
  const Yard& y = YARDS[state.range(0)];
  for (auto _ : state) {
    qv::MapData m = qv::MapData::build(1, y.key);
    benchmark::DoNotOptimize(m.circles.data());
  }
  state.SetLabel(y.key);
}
BENCHMARK(BM_YardBuild)->DenseRange(0, 8)->ComputeStatistics("min", least)->Unit(benchmark::kMillisecond);

void BM_BrawlCreate(benchmark::State& state) {
  const Yard& y = YARDS[state.range(0)];
  int64_t seed = 1;
  for (auto _ : state) {
    qv::Brawl b(seed++, -1, {}, opts(y));
    benchmark::DoNotOptimize(b.heroes.data());
  }
  state.SetLabel(std::string(y.mode) + " " + y.key);
}
BENCHMARK(BM_BrawlCreate)->DenseRange(0, 8)->ComputeStatistics("min", least)->Unit(benchmark::kMillisecond);

// Every knight asks about every hero, as the server's fog of war does.
void BM_BrawlSightTable(benchmark::State& state) {
  qv::Brawl b(1, -1, {}, opts(YARDS[5]));
  b.sight = qv::Brawl::NIGHT_SIGHT;
  for (size_t i = 0; i < b.heroes.size(); i += 3) b.heroes[i]->in_bush = true;
  const int n = int(b.heroes.size());
  for (auto _ : state) {
    int seen = 0;
    for (int k = 0; k < qv::Brawl::LAST; ++k)
      for (int h = 0; h < n; ++h) seen += b.sees(k, h);
    benchmark::DoNotOptimize(seen);
  }
  state.counters["heroes"] = n;
}
BENCHMARK(BM_BrawlSightTable)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

void BM_BrawlStep(benchmark::State& state) {
  qv::Brawl b(1, -1, {}, opts(YARDS[5]));
  for (auto _ : state) {
    b.step(qv::Defs::TICK);
    benchmark::DoNotOptimize(b.time);
  }
}
BENCHMARK(BM_BrawlStep)->Unit(benchmark::kMicrosecond);

}  // namespace
