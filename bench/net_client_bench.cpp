// The squad replica on the client: applying a mid-battle snapshot and the
// per-frame update over a full field, with heap allocations counted.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "tests/net/net_snap_fixture.hpp"

namespace {

using qv::testing::SquadSnap;

constexpr int UNITS = 150;

// 150 units: eight fighters in each of ten squads and 70 monsters.
SquadSnap field(float shift, bool whole) {
  SquadSnap s;
  s.flags = whole ? 8 : 0;
  s.time = 60.0;
  for (int i = 0; i < 10; ++i) s.squads[size_t(i)].pos = qv::Vec2(10.0f * float(i) - 45.0f, 5.0f);
  for (int id = 1; id <= UNITS; ++id) {
    SquadSnap::Unit u;
    u.id = id;
    const bool fighter = id <= 80;
    u.team = fighter ? (id - 1) / 8 : -1;
    u.def = fighter ? "sayyaf" : "ghoul";
    u.pos = qv::Vec2(float(id % 30) * 3.0f - 45.0f + shift, float(id / 30) * 4.0f - 10.0f);
    u.face = (id * 7) & 255;
    u.hp = 200;
    u.flags = qv::NetProto::F_MOVING;
    s.units.push_back(u);
  }
  for (int p = 1; p <= 12; ++p) s.picks.push_back({p, whole, "coin", qv::Vec2(float(p), 2.0f + shift), 0});
  return s;
}

// A delta as a mid-battle round sends it: 40 units moved and hurt, a few
// pickups moved, three shots in flight and two events.
std::vector<uint8_t> delta(float shift, int hp) {
  SquadSnap s = field(shift, false);
  std::vector<SquadSnap::Unit> moved;
  for (size_t i = 0; i < s.units.size() && moved.size() < 40; i += 3) {
    SquadSnap::Unit u = s.units[i];
    u.mask = qv::NetProto::U_POS | qv::NetProto::U_FACE | qv::NetProto::U_HP;
    u.hp = hp;
    moved.push_back(u);
  }
  s.units = moved;
  s.picks.resize(4);
  for (int k = 0; k < 3; ++k) s.shots.push_back({k + 1, "arrow", qv::Vec2(float(k) + shift, 0.0f), qv::Vec2(5.0f, 5.0f)});
  qv::BattleEvent hit("hit");
  hit.set("id", 3).set("dmg", 12.5);
  s.events = {hit, hit};
  return s.bytes();
}

std::unique_ptr<qv::NetSim> replica() {
  auto sim = std::make_unique<qv::NetSim>(qv::Json{{"snap", 2}, {"tick", 30}}, [](std::span<const uint8_t>) {});
  sim->apply(field(0.0f, true).bytes());
  sim->events.clear();
  sim->removed.clear();
  return sim;
}

void BM_ApplyMidBattle(benchmark::State& st) {
  auto sim = replica();
  const std::vector<uint8_t> a = delta(0.5f, 150), b = delta(0.0f, 120);
  for (int i = 0; i < 8; ++i) {  // settle the lists' capacities
    sim->apply(i % 2 ? a : b);
    sim->events.clear();
  }
  long allocs = 0, n = 0;
  for (auto _ : st) {
    const long a0 = g_allocs.load(std::memory_order_relaxed);
    sim->apply((n++ % 2) ? a : b);
    allocs += g_allocs.load(std::memory_order_relaxed) - a0;
    sim->events.clear();  // the screen empties them every frame
  }
  st.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
  st.counters["units"] = double(sim->units_by_id.size());
}
BENCHMARK(BM_ApplyMidBattle);

void BM_Update150Predicting(benchmark::State& st) {
  auto sim = replica();
  sim->apply(field(0.3f, false).bytes());
  long allocs = 0;
  int frame = 0;
  for (auto _ : st) {
    const long a0 = g_allocs.load(std::memory_order_relaxed);
    sim->set_move(0, qv::Vec2((frame++ / 30) % 2 ? 1.0f : -1.0f, 0.2f));
    sim->update(1.0 / 60.0);
    allocs += g_allocs.load(std::memory_order_relaxed) - a0;
  }
  st.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
  st.counters["predicting"] = sim->predicting() ? 1.0 : 0.0;
}
BENCHMARK(BM_Update150Predicting);

}  // namespace

BENCHMARK_MAIN();
