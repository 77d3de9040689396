#include <benchmark/benchmark.h>

#include "core/format.hpp"
#include "core/hash.hpp"
#include "core/rng.hpp"

static void BM_RngRandf(benchmark::State& state) {
  qv::Rng r(1);
  for (auto _ : state) benchmark::DoNotOptimize(r.randf());
}
BENCHMARK(BM_RngRandf);

static void BM_HashRecord(benchmark::State& state) {
  int64_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(qv::hash_record({seed++, std::string_view("names")}));
}
BENCHMARK(BM_HashRecord);

static void BM_Format(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::format("%s got %d gems in %.1f s", "Faris", 12, 3.25));
}
BENCHMARK(BM_Format);
