// One step of a ten-squad squad battle in its middle game: every squad has
// taken cards, half of them wander, the rest stand and fight the camps.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "core/log.hpp"
#include "sim/sim.hpp"

#include "bench/alloc_counter.hpp"

namespace {

std::unique_ptr<qv::Sim> middle_game() {
  qv::Sim::Options o;
  o.squads = 10;
  auto b = std::make_unique<qv::Sim>(7, -1, o);
  const char* ids[] = {"sayyaf", "rami", "faris", "hakeem", "saqqar", "kashshaf", "naffat"};
  for (const auto& sp : b->squads) {
    qv::Sim::Squad& s = *sp;
    b->choose(s.idx, 0);
    for (int k = 0; k < 6; ++k) b->_add_unit(s, ids[(s.idx + k) % 7]);
    if (s.idx % 2) b->set_move(s.idx, qv::facing_dir(s.idx * 0.7));
  }
  for (int i = 0; i < 60; ++i) b->step(qv::Defs::TICK);
  b->events.clear();
  return b;
}

void BM_SimStep(benchmark::State& st) {
  qv::log::set_sink([](std::string_view) {});
  auto b = middle_game();
  int n = 0;
  long allocs = 0, attacks = 0;
  for (auto _ : st) {
    const long a0 = g_allocs.load(std::memory_order_relaxed);
    const std::size_t p0 = b->projs.size();
    b->step(qv::Defs::TICK);
    allocs += g_allocs.load(std::memory_order_relaxed) - a0;
    attacks += long(b->projs.size() - p0);
    b->events.clear();
    if (++n % 300 == 0) {
      // Keep the battle in its middle game (and its lists at working size).
      st.PauseTiming();
      b = middle_game();
      st.ResumeTiming();
    }
  }
  st.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
  st.counters["attacks"] = benchmark::Counter(double(attacks), benchmark::Counter::kAvgIterations);
  st.counters["fighters"] = 0;
  for (const auto& s : b->squads) st.counters["fighters"] += double(s->units.size());
  qv::log::set_sink({});
}
BENCHMARK(BM_SimStep)->Unit(benchmark::kMicrosecond);

}  // namespace
