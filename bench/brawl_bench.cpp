// Arena battle costs: creation on every yard (beside the yard's own build),
// the full sight table of a fresh last battle, single steps, scripted last
// battles mid-match and the landing choices.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "sim/brawl_driver.hpp"

#include "bench/alloc_counter.hpp"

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

// Target choice over a last battle's heroes (16 knights and every NPC).
void BM_BrawlNearestEnemy(benchmark::State& state) {
  qv::Brawl b(1, -1, {}, opts(YARDS[5]));
  const qv::Brawl::Hero& h = *b.heroes[0];
  for (size_t i = 1; i < qv::Brawl::LAST; ++i)
    b.heroes[i]->unit->pos = h.unit->pos + qv::Vec2(double(i % 5) - 2.0, double(i / 5) + 1.0);
  for (auto _ : state) benchmark::DoNotOptimize(b.nearest_enemy(h, 12.0));
  state.counters["heroes"] = double(b.heroes.size());
}
BENCHMARK(BM_BrawlNearestEnemy)->ComputeStatistics("min", least)->Unit(benchmark::kNanosecond);

// Twenty straight shots in flight among a last battle's heroes, one step.
void BM_BrawlShotsFly(benchmark::State& state) {
  qv::Brawl b(1, -1, {}, opts(YARDS[5]));
  std::vector<qv::Brawl::Shot> made;
  for (int i = 0; i < 20; ++i) {
    qv::Brawl::Hero& h = *b.heroes[size_t(i % qv::Brawl::LAST)];
    qv::Brawl::Move row = qv::Brawl::kit_of("rami").attack;
    row.range = 1e6;  // never runs out
    row.dmg = 0.0;
    auto s = b._shot(h, row, qv::facing_dir(i * 0.3), 1.0);
    s->team = -3;  // a side of its own: every hero is touched
    made.push_back(*s);
  }
  // Pausing the timer costs about as much as the step itself, so the step is
  // timed by hand and the reset left out.
  for (auto _ : state) {
    for (size_t i = 0; i < made.size(); ++i) *b.shots[i] = made[i];
    const auto t0 = std::chrono::steady_clock::now();
    b._fly(qv::Defs::TICK);
    benchmark::DoNotOptimize(b.shots.data());
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
}
BENCHMARK(BM_BrawlShotsFly)
    ->UseManualTime()
    ->ComputeStatistics("min", least)
    ->Unit(benchmark::kMicrosecond);

// The timer's pause and resume alone, to tell their cost from a step's.
void BM_PauseCost(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PauseCost)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

// A six-knight gems fight on "arena": every knight asks an attack and a super
// whenever allowed; ammo and charge are refilled and the clock kept mid-match.
void BM_BrawlGemsFight(benchmark::State& state) {
  qv::Brawl::Options o;
  o.mode = "gems";
  o.map = "arena";
  qv::Brawl b(3, -1, {}, o);
  const qv::Vec2 c = b.map.centre;
  for (size_t i = 0; i < b.knights.size(); ++i)
    b.knights[i]->unit->pos = c + qv::Vec2(i < 3 ? -1.5 : 1.5, double(i % 3) * 1.5 - 1.5);
  long allocs = 0, steps = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < b.knights.size(); ++i) {
      qv::Brawl::Hero& h = *b.knights[i];
      if (!h.alive) b._stand(h);
      h.ammo = 3.0;
      h.lock = 0.0;
      h.power = 1.0;
      h.unit->hp = h.unit->max_hp;
      b.fire(int(i), {});
      b.use_super(int(i), {});
    }
    b.time = 60.0;
    b.over = false;
    b.events.clear();
    b.pickups.clear();
    const long before = g_allocs.load();
    b.step(qv::Defs::TICK);
    allocs += g_allocs.load() - before;
    ++steps;
  }
  state.counters["allocs/step"] = double(allocs) / double(std::max(1L, steps));
}
BENCHMARK(BM_BrawlGemsFight)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

// A full last battle of sixteen knights fighting mid-match.
void BM_BrawlLastFight(benchmark::State& state) {
  qv::Brawl b(1, -1, {}, opts(YARDS[5]));
  const qv::Vec2 c = b.knights[0]->unit->pos;
  for (size_t i = 0; i < b.knights.size(); ++i)
    b.knights[i]->unit->pos = c + qv::Vec2(double(i % 4) * 2.0, double(i / 4) * 2.0);
  long allocs = 0, steps = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < b.knights.size(); ++i) {
      qv::Brawl::Hero& h = *b.knights[i];
      if (!h.alive) {
        b._stand(h);
        h.place = 0;
      }
      h.ammo = 3.0;
      h.lock = 0.0;
      h.unit->hp = h.unit->max_hp;
      b.fire(int(i), {});
    }
    b.over = false;
    b.events.clear();
    b.pickups.clear();
    const long before = g_allocs.load();
    b.step(qv::Defs::TICK);
    allocs += g_allocs.load() - before;
    ++steps;
  }
  state.counters["allocs/step"] = double(allocs) / double(std::max(1L, steps));
}
BENCHMARK(BM_BrawlLastFight)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

// One step of a 16-knight last battle of scripted players, from `at` seconds
// of battle time on; the battle is set up again (untimed) every 10 s of play
// or when it ends, so every measured step lies in [at, at + 10).
const char* const LAST_YARDS[] = {"oasis+big", "wadi", "arena_town", "arena_caravan"};

struct Scripted {
  std::unique_ptr<qv::Brawl> b;
  std::unique_ptr<qv::BrawlScript> script;
  int64_t seed = 1;

  void setup(const char* key, double at) {
    qv::Brawl::Options o;
    o.mode = "last";
    o.map = key;
    b = std::make_unique<qv::Brawl>(seed, -1, std::vector<std::string>{}, o);
    script = std::make_unique<qv::BrawlScript>(seed * 7 + 3);
    ++seed;
    script->land(*b);
    while (b->time < at - 1e-9 && !b->over) step();
  }
  void step() {
    script->act(*b);
    b->step(qv::Defs::TICK);
    b->events.clear();
  }
};

void BM_BrawlScriptedStep(benchmark::State& state) {
  const char* key = LAST_YARDS[state.range(0)];
  const double at = double(state.range(1));
  Scripted run;
  run.setup(key, at);
  long allocs = 0, steps = 0;
  for (auto _ : state) {
    if (run.b->over || run.b->time >= at + 10.0) {
      state.PauseTiming();
      run.setup(key, at);
      state.ResumeTiming();
    }
    const long before = g_allocs.load();
    run.step();
    allocs += g_allocs.load() - before;
    ++steps;
  }
  state.counters["allocs/step"] = double(allocs) / double(std::max(1L, steps));
  state.SetLabel(std::string(key) + " at " + std::to_string(int(at)) + " s");
}
BENCHMARK(BM_BrawlScriptedStep)
    ->ArgsProduct({{0, 1, 2, 3}, {40, 120}})
    ->ComputeStatistics("min", least)
    ->Unit(benchmark::kMicrosecond);

// The sixteen landing choices of a battle on "oasis+big" (pairs land close
// in duo; here every knight chooses).
void BM_BrawlLanding(benchmark::State& state) {
  qv::Brawl::Options o;
  o.mode = "last";
  o.map = "oasis+big";
  qv::Brawl b(1, -1, {}, o);
  std::vector<qv::Vec2> taken;
  taken.reserve(16);
  for (auto _ : state) {
    taken.clear();
    for (int i = 0; i < qv::Brawl::LAST; ++i) taken.push_back(b.landing_spot(taken));
    benchmark::DoNotOptimize(taken.data());
  }
}
BENCHMARK(BM_BrawlLanding)->ComputeStatistics("min", least)->Unit(benchmark::kMicrosecond);

}  // namespace
