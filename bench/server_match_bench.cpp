// The squad match session's snapshot encoding and its whole cost per game
// second, on the match bench's defaults (3 humans, tick 30, snap 2, aoi 36).
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "bench/session_bench_kit.hpp"
#include "server/server_match.hpp"

namespace qv {
namespace {

using bench_kit::run_to;
using Quiet = bench_kit::HearCheck;

std::unique_ptr<ServerMatch> make(int humans, const Json& settings, int64_t seed = 17) {
  return bench_kit::make_session<ServerMatch>(humans, settings, seed);
}

// One mid-battle viewer: the frame and head are the round's, the rest this
// viewer's; the match moves two ticks between snapshots (not timed).
void BM_EncodeForMidBattle(benchmark::State& st) {
  auto m = make(3, Json{{"delay", 0}, {"map", "oasis"}});
  run_to(*m, 60.0);
  Quiet q;
  long allocs = 0, n = 0;
  int64_t bytes = 0;
  for (auto _ : st) {
    st.PauseTiming();
    if (m->done()) m = make(3, Json{{"delay", 0}, {"map", "oasis"}}), run_to(*m, 60.0);
    m->update(Defs::TICK);
    m->update(Defs::TICK);
    m->_pack_frame();
    m->_pack_shared();
    const long a0 = g_allocs.load();
    st.ResumeTiming();
    auto v = m->encode_for(*m->players[0]);
    benchmark::DoNotOptimize(v.data());
    st.PauseTiming();
    allocs += g_allocs.load() - a0;
    bytes += int64_t(v.size());
    ++n;
    st.ResumeTiming();
  }
  st.counters["allocs_per_snap"] = double(allocs) / double(std::max(1L, n));
  st.counters["bytes_per_snap"] = double(bytes) / double(std::max(1L, n));
}
BENCHMARK(BM_EncodeForMidBattle)->Unit(benchmark::kMicrosecond);

// A whole snapshot round for 10 viewers: frame, head and ten snapshots.
void BM_RoundOfTenViewers(benchmark::State& st) {
  auto m = make(10, Json{{"delay", 0}, {"map", "oasis"}});
  run_to(*m, 60.0);
  Quiet q;
  long allocs = 0, n = 0;
  for (auto _ : st) {
    st.PauseTiming();
    if (m->done()) m = make(10, Json{{"delay", 0}, {"map", "oasis"}}), run_to(*m, 60.0);
    m->update(Defs::TICK);
    m->update(Defs::TICK);
    const long a0 = g_allocs.load();
    st.ResumeTiming();
    m->_pack_frame();
    m->_pack_shared();
    for (auto& p : m->players) benchmark::DoNotOptimize(m->encode_for(*p).data());
    st.PauseTiming();
    allocs += g_allocs.load() - a0;
    ++n;
    st.ResumeTiming();
  }
  st.counters["allocs_per_round"] = double(allocs) / double(std::max(1L, n));
}
BENCHMARK(BM_RoundOfTenViewers)->Unit(benchmark::kMicrosecond);

// Whole matches: the session's own cost and traffic figures.
void BM_WholeMatch(benchmark::State& st) {
  Json sum;
  int64_t fixed = 0;
  for (auto _ : st) {
    auto m = make(3, Json{{"map", "oasis"}}, 17 + st.iterations());
    {
      // The fixed part: head, own block and empty lists, before any unit.
      auto blank = make(1, Json{{"map", "oasis"}});
      blank->sim->monsters.clear();
      blank->sim->pickups.clear();
      blank->sim->projs.clear();
      blank->events.clear();
      blank->_pack_frame();
      blank->_pack_shared();
      fixed = int64_t(blank->encode_for(*blank->players[0]).size());
    }
    Quiet q;
    ServerMatch::enc_bytes().clear();
    Sim::prof_on = true;
    while (!m->done()) m->update(Defs::TICK);
    Sim::prof_on = false;
    sum = m->summary();
  }
  // Where the bytes go, as shares of all snapshot bytes.
  double all = 0.0;
  for (const auto& [k, v] : ServerMatch::enc_bytes()) all += v;
  for (const auto& [k, v] : ServerMatch::enc_bytes()) st.counters["share " + k] = v / std::max(1.0, all);
  for (const char* k : {"cpu_ms_per_game_s", "sim_ms_per_s", "bots_ms_per_s", "net_ms_per_s", "max_tick_ms",
                        "down_B_per_s_per_player", "avg_snapshot_B", "max_snapshot_B", "next_id"})
    st.counters[k] = sum.value(k, 0.0);
  st.counters["fixed_B"] = double(fixed);
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace qv
