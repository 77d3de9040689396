// The arena session's cost: a last-battle tick with its snapshot round, one
// viewer's snapshot, two last battles of sixteen players each stepped
// together, the replica's apply and update, and the traffic of whole gems,
// last and duo battles.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "bench/session_bench_kit.hpp"
#include "net/net_brawl.hpp"
#include "server/server_brawl.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

using bench_kit::run_to;
using Quiet = bench_kit::HearCheck;

std::unique_ptr<ServerBrawl> make(const char* battle, int humans, int64_t seed = 17,
                                  std::vector<std::vector<uint8_t>>* keep = nullptr) {
  return bench_kit::make_session<ServerBrawl>(humans, Json{{"battle", battle}, {"delay", 0.5}}, seed, keep);
}

// A 16-knight last battle: the tick that sends its round of 16 snapshots.
void BM_LastTickWithRound(benchmark::State& st) {
  auto m = make("last", 16);
  run_to(*m, 30.0);
  Quiet q;
  for (auto _ : st) {
    st.PauseTiming();
    if (m->done()) m = make("last", 16), run_to(*m, 30.0);
    if (m->tick % m->snap_every != m->snap_every - 1) m->update(Defs::TICK);
    st.ResumeTiming();
    m->update(Defs::TICK);
  }
}
BENCHMARK(BM_LastTickWithRound)->Unit(benchmark::kMicrosecond);

// One viewer's snapshot in a last battle, two ticks after its previous one.
void BM_EncodeForLast(benchmark::State& st) {
  auto fresh = [] {
    auto m = make("last", 16);
    m->leave(0, false);  // seat 0 is read by the benchmark, not by the round
    run_to(*m, 30.0);
    return m;
  };
  auto m = fresh();
  Quiet q;
  long allocs = 0, n = 0;
  int64_t bytes = 0;
  for (auto _ : st) {
    st.PauseTiming();
    if (m->done()) m = fresh();
    m->update(Defs::TICK);
    m->update(Defs::TICK);
    if (m->tick % m->snap_every != 0) m->update(Defs::TICK);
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
BENCHMARK(BM_EncodeForLast)->Unit(benchmark::kMicrosecond);

// Two last battles of sixteen players each (32 seats), one tick of both.
void BM_ThirtyTwoPlayersTick(benchmark::State& st) {
  auto a = make("last", 16, 17), b = make("last", 16, 18);
  run_to(*a, 30.0);
  run_to(*b, 30.0);
  Quiet q;
  for (auto _ : st) {
    st.PauseTiming();
    if (a->done()) a = make("last", 16, 17), run_to(*a, 30.0);
    if (b->done()) b = make("last", 16, 18), run_to(*b, 30.0);
    st.ResumeTiming();
    a->update(Defs::TICK);
    b->update(Defs::TICK);
  }
}
BENCHMARK(BM_ThirtyTwoPlayersTick)->Unit(benchmark::kMicrosecond);

// The snapshots one seat of a last battle received, with its start record.
struct Recorded {
  Json start;
  std::vector<std::vector<uint8_t>> snaps;
};
const Recorded& recorded() {
  static const Recorded r = [] {
    std::vector<std::vector<uint8_t>> got;
    auto m = make("last", 4, 17, &got);
    run_to(*m, 90.0);
    Recorded out;
    for (auto& g : got) {
      if (g[0] == NetProto::S_START && out.start.is_null()) out.start = NetProto::json_of(g);
      if (g[0] == NetProto::S_BSNAP) out.snaps.push_back(std::move(g));
    }
    return out;
  }();
  return r;
}

// A typical mid-battle last snapshot applied to the replica.
void BM_ReplicaApplyLast(benchmark::State& st) {
  const Recorded& rec = recorded();
  const std::size_t mid = rec.snaps.size() / 3;
  std::unique_ptr<NetBrawl> r;
  std::size_t at = rec.snaps.size();
  int64_t bytes = 0, n = 0;
  for (auto _ : st) {
    st.PauseTiming();
    if (at >= rec.snaps.size()) {
      r = NetBrawl::from_start(rec.start, [](std::span<const uint8_t>) {});
      for (std::size_t i = 0; i < mid; ++i) r->apply(rec.snaps[i]);
      at = mid;
    }
    r->update(2.0 / 30.0);
    bytes += int64_t(rec.snaps[at].size());
    ++n;
    st.ResumeTiming();
    r->apply(rec.snaps[at++]);
  }
  st.counters["bytes_per_snap"] = double(bytes) / double(std::max<int64_t>(1, n));
}
BENCHMARK(BM_ReplicaApplyLast)->Unit(benchmark::kMicrosecond);

// One frame of the replica in the middle of a last battle.
void BM_ReplicaUpdateLast(benchmark::State& st) {
  const Recorded& rec = recorded();
  auto r = NetBrawl::from_start(rec.start, [](std::span<const uint8_t>) {});
  for (std::size_t i = 0; i < rec.snaps.size() / 2; ++i) r->apply(rec.snaps[i]);
  r->set_move(r->you, Vec2{1, 0});
  int k = 0;
  for (auto _ : st) {
    r->update(1.0 / 60.0);
    if (++k % 4 == 0) {
      st.PauseTiming();
      r->apply(rec.snaps[rec.snaps.size() / 2 + std::size_t(k / 4) % 8]);
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_ReplicaUpdateLast)->Unit(benchmark::kMicrosecond);

// Whole battles: their cost per battle second and their traffic.
void BM_WholeBattle(benchmark::State& st) {
  const char* battle = st.range(0) == 0 ? "gems" : st.range(0) == 1 ? "last" : "duo";
  Json sum;
  for (auto _ : st) {
    auto m = make(battle, st.range(0) == 0 ? 3 : 4, 17 + st.iterations());
    Quiet q;
    while (!m->done()) m->update(Defs::TICK);
    sum = m->summary();
  }
  st.SetLabel(battle);
  st.counters["down_B_per_s_per_player"] = sum["down_B_per_s_per_player"].get<double>();
  st.counters["max_snapshot_B"] = sum["max_snapshot_B"].get<double>();
  st.counters["avg_snapshot_B"] = sum["avg_snapshot_B"].get<double>();
  st.counters["cpu_ms_per_game_s"] = sum["cpu_ms_per_game_s"].get<double>();
  st.counters["game_s"] = sum["game_s"].get<double>();
}
BENCHMARK(BM_WholeBattle)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace qv
