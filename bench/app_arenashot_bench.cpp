// The arena shot mode's staged scenes, frame by frame, without GL: the
// battle's own frame on the headless screen, and beside it what --final's
// duel and --sandshot's placing add to a frame, with the heap allocations
// per call (both must add none).
#include <benchmark/benchmark.h>

#include <memory>

#include "app/dev/scenes.hpp"
#include "bench/alloc_counter.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"

namespace {

using namespace qv;
namespace sc = dev::scenes;

std::unique_ptr<ArenaHarness> battle(const char* mode, const char* ground) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<ArenaHarness>();
  h->av->mode = mode;
  h->av->hero_id = "rami";
  h->av->arena = ground;
  h->av->twist_ask = "none";
  h->start();
  if (h->run_to_phase("land", 4000)) h->av->land_ready();
  h->run_to_phase("play", 20000);
  for (int i = 0; i < 900 && h->av->diving(); ++i) h->run(1);
  return h;
}

void BM_ArenaBattleFrame(benchmark::State& state) {
  auto h = battle("last", "oasis+big");
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long before = g_allocs.load();
    h->run(1);
    allocs += g_allocs.load() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(std::max(1L, frames)));
}
BENCHMARK(BM_ArenaBattleFrame)->Unit(benchmark::kMicrosecond);

void BM_FinalDuelRule(benchmark::State& state) {
  auto h = battle("last", "oasis+big");
  Brawl& b = *h->av->brawl;
  Brawl::Hero& me = *h->av->my_hero();
  Brawl::Hero* last = sc::nearest(b, me, [](const Brawl::Hero& k) { return k.alive && k.unit; });
  if (!last) {
    state.SkipWithError("no rival");
    return;
  }
  for (auto& k : b.knights)
    if (k.get() != &me && k.get() != last && k->alive) sc::knock_out(b, *k, sc::KO, nullptr, true);
  // Far enough that the shown hero only walks: the duel goes on for every call.
  last->unit->pos = b.open_near(me.unit->pos + Vec2{9.0f, 0.0f});
  long allocs = 0, calls = 0;
  for (auto _ : state) {
    const long before = g_allocs.load();
    sc::final_frame(b, me, *last);
    allocs += g_allocs.load() - before;
    ++calls;
    last->unit->hp = last->unit->max_hp;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(std::max(1L, calls)));
}
BENCHMARK(BM_FinalDuelRule)->Unit(benchmark::kMicrosecond);

void BM_SandShotPlacing(benchmark::State& state) {
  auto h = battle("gems", "arena_dunes");
  Brawl& b = *h->av->brawl;
  b.sand_y = 0.0;
  b.sand_way = 1.0;
  const sc::Sides sides = sc::sides(b, h->av->my_team);
  long allocs = 0, calls = 0;
  for (auto _ : state) {
    const long before = g_allocs.load();
    sc::sand_frame(b, sides);
    allocs += g_allocs.load() - before;
    ++calls;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(std::max(1L, calls)));
  state.counters["placed"] = double(sides.ours.size() + sides.theirs.size());
}
BENCHMARK(BM_SandShotPlacing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
