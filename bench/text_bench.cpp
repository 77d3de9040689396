/*
 * Times WordFilter::mask on two large texts and one short chat line. The large texts are built
 * before timing starts, and their benchmarks also report bytes per second, so the two can be
 * compared by throughput.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "core/rng.hpp"
#include "text/wordfilter.hpp"

namespace {

// 32 KB of one-letter words: the worst case of spelled-out runs.
std::string single_letters() {
  // The fixed seed gives the same letters on every run, which keeps results comparable.
  qv::Rng rng(7);
  std::string s;
  while (s.size() < 32 * 1024) {
    s += static_cast<char>('a' + rng.randi_range(0, 25));
    s += ' ';
  }
  return s;
}

// 32 KB of everyday chat in both scripts.
std::string ordinary_words() {
  const std::string line = "good game everyone see you next round مرحبا يا أصدقاء لعبة رائعة ";
  std::string s;
  while (s.size() < 32 * 1024) s += line;
  return s;
}

void BM_MaskSingleLetters(benchmark::State& state) {
  const std::string text = single_letters();
  // One untimed call first, so any setup mask does on first use is not charged to the measured
  // passes.
  qv::WordFilter::mask("warm up");
  for (auto _ : state) benchmark::DoNotOptimize(qv::WordFilter::mask(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MaskSingleLetters)->Unit(benchmark::kMillisecond);

void BM_MaskOrdinaryWords(benchmark::State& state) {
  const std::string text = ordinary_words();
  qv::WordFilter::mask("warm up");
  for (auto _ : state) benchmark::DoNotOptimize(qv::WordFilter::mask(text));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_MaskOrdinaryWords)->Unit(benchmark::kMillisecond);

void BM_MaskChatLine(benchmark::State& state) {
  const std::string text = "gg w p everyone, see you in the next round!";
  for (auto _ : state) benchmark::DoNotOptimize(qv::WordFilter::mask(text));
}
BENCHMARK(BM_MaskChatLine);

}  // namespace
