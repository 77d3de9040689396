// The online trail probe's bookkeeping of one frame on a fake screen: the
// last record, the gap and download samples and the moment rules, fed a run
// that walks through its states with a new snapshot every other frame. It
// should stay within a few microseconds and allocate nothing but the growth
// of its sample lists (allocs/frame near 0).
#include <benchmark/benchmark.h>

#include <array>
#include <string_view>
#include <vector>

#include "app/dev/netprobes.hpp"
#include "bench/alloc_counter.hpp"

namespace {

using namespace qv;

void BM_TrailProbeFrame(benchmark::State& state) {
  struct Step {
    int stage;
    std::string_view st, mode;
  };
  // States the moment rules look at, each held for a stretch of frames.
  constexpr std::array<Step, 6> RUN = {{{2, "fight", ""},
                                        {3, "boon", ""},
                                        {4, "fight", "survive"},
                                        {5, "camp", ""},
                                        {7, "fight", ""},
                                        {8, "end", ""}}};
  const std::vector<double> choices = {0.08, 0.11, 0.09, 0.12, 0.10};
  const Json paid = Json::object();
  dev::TrailBook book;
  dev::TrailFrame f;
  f.choices = choices;
  f.paid = &paid;
  f.predicts = f.steering = f.alive = true;
  f.outcome = "";
  f.kb_in_s = 2.4;
  int64_t n = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    const Step& s = RUN[size_t(n / 90) % RUN.size()];
    f.stage = s.stage;
    f.state = s.st;
    f.mode_word = s.mode;
    f.state_t = double(n % 90) / 30.0;
    f.snaps = n / 2;
    f.last_err = 0.05 * double(n % 7);
    f.t = double(n) / 30.0;
    f.seconds = f.t;
    f.rtt_ms = 80.0 + double(n % 5);
    std::string_view key = book.frame(f);
    benchmark::DoNotOptimize(key);
    ++n;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["gap samples"] = double(book.gaps().size());
}
BENCHMARK(BM_TrailProbeFrame);

}  // namespace
