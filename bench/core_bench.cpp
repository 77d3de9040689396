/*
 * Times single calls of the core helpers, each benchmark passing its results to DoNotOptimize so
 * the calls can't be dropped as unused.
 */
#include <benchmark/benchmark.h>

#include "core/args.hpp"
#include "core/format.hpp"
#include "core/hash.hpp"
#include "core/rng.hpp"

static void BM_RngRandf(benchmark::State& state) {
  qv::Rng r(1);
  for (auto _ : state) benchmark::DoNotOptimize(r.randf());
}
BENCHMARK(BM_RngRandf);

// The seed grows by one per iteration, so each hash gets a new record and not one repeated input.
static void BM_HashRecord(benchmark::State& state) {
  int64_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(qv::hash_record({seed++, std::string_view("names")}));
}
BENCHMARK(BM_HashRecord);

static void BM_Format(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(qv::format("%s got %d gems in %.1f s", "Faris", 12, 3.25));
}
BENCHMARK(BM_Format);

// One iteration parses all six texts, so the reported time covers six calls, not one.
static void BM_ParseInt(benchmark::State& state) {
  const char* texts[] = {"12345", "-42", "+7", "9223372036854775807", "+-5", "12x"};
  int64_t v = 0;
  for (auto _ : state)
    for (const char* t : texts) benchmark::DoNotOptimize(qv::parse_int(t, v));
}
BENCHMARK(BM_ParseInt);

static void BM_ParseReal(benchmark::State& state) {
  const char* texts[] = {"2.5", "-0.125", "1e3", "33.333333", " 1", "0x10"};
  double v = 0;
  for (auto _ : state)
    for (const char* t : texts) benchmark::DoNotOptimize(qv::parse_real(t, v));
}
BENCHMARK(BM_ParseReal);
