// The developer harness: its frame while a mode waits (the cost every frame
// of a developer run pays) and the search of a menu's hit list by size.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/dev/dev.hpp"
#include "bench/alloc_counter.hpp"

namespace {

using namespace qv;

dev::Task waiting(dev::Harness& h) {
  for (;;) co_await h._wait(1e9);
}

void BM_HarnessFrameWhileAModeWaits(benchmark::State& state) {
  dev::Harness h;
  h.run(waiting(h));
  const long before = g_allocs.load();
  for (auto _ : state) h.frame(1.0 / 60.0);
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HarnessFrameWhileAModeWaits);

void BM_FindHitOver400Hits(benchmark::State& state) {
  std::vector<dev::Harness::Rect4> hits;
  for (int i = 0; i < 400; ++i) hits.push_back({float(i % 20) * 60.0f, float(i / 20) * 30.0f, 50.0f + float(i % 7), 24.0f});
  for (auto _ : state) {
    // A size nothing has: the whole list is walked.
    Vec2 v = dev::Harness::_find_hit(hits, {130, 56});
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_FindHitOver400Hits);

}  // namespace
