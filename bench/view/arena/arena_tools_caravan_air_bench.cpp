// The arena world's tools, caravan and air without GL on "arena_caravan": the
// per-frame work of the smoke clouds, fire patches, snares, camels, flock,
// sand streaks and ambient loops with three clouds, three fires and six
// snares alive and the flock flying, with the heap allocations per frame;
// and the caravan's builder at battle start with warm caches.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/world/map_view.hpp"

namespace {

using namespace qv;

struct Field {
  std::unique_ptr<ArenaHarness> h;
  Field() {
    Ui::set_asset_dir(QV_ASSET_DIR);
    h = std::make_unique<ArenaHarness>(Json{{"quality", 2}});
    h->av->mode = "last";
    h->av->hero_id = "rami";
    h->av->arena = "arena_caravan";
    h->av->twist_ask = "none";
    h->start();
    if (h->run_to_phase("land", 4000)) h->av->land_ready();
    h->run_to_phase("play", 20000);
    for (int i = 0; i < 900 && h->av->diving(); ++i) h->run(1);
    ArenaView& av = *h->av;
    const Vec2 me = av.my_hero()->unit->pos;
    av.cam_target = MapView::v3(me, 0.6f);
    // Long-lived, so the frame keeps them all.
    for (int i = 0; i < 3; ++i) {
      av._smoke(me + Vec2(-6.0f + 6.0f * float(i), -4.0f), Brawl::SMOKE_R, 1e9);
      av._fire_ground(me + Vec2(-6.0f + 6.0f * float(i), 4.0f), 2.0, 1e9);
    }
    for (int i = 0; i < 6; ++i) av._snare_node(880000 + i, me + Vec2(float(i) - 3.0f, 1.0f), i % 2 ? av.player : -1);
    av._birds_life(0.0);
    av._birds_in = 0.0;
    av.brawl->dark = 0.0;
    av._birds_life(ArenaHarness::DT);
  }
  void frame() {
    ArenaView& av = *h->av;
    const double dt = ArenaHarness::DT;
    av._clock += dt;
    av._amb_tick(dt);
    av._birds_life(dt);
    av._wisps(dt);
    av._tool_look(dt);
    av._caravan_look(dt);
    // The flock's flight is kept going so every frame moves it.
    if (!av._flock->visible) {
      av._birds_in = 0.0;
      av._birds_life(dt);
    }
  }
};

void BM_ToolsCaravanAirFrame(benchmark::State& state) {
  Field f;
  for (int i = 0; i < 120; ++i) f.frame();  // pools grown, caches warm
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    const long before = g_allocs.load();
    f.frame();
    allocs += g_allocs.load() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = benchmark::Counter(double(allocs) / double(std::max(1L, frames)));
  state.counters["clouds"] = double(f.h->av->_clouds_shown.size());
  state.counters["fires"] = double(f.h->av->_fires_shown.size());
  state.counters["camels"] = double(f.h->av->_camels_shown.size());
}
BENCHMARK(BM_ToolsCaravanAirFrame)->Unit(benchmark::kMicrosecond);

void BM_CaravanBuilder(benchmark::State& state) {
  Field f;
  f.h->av->_build_caravan();  // warm the model caches
  for (auto _ : state) f.h->av->_build_caravan();
  state.counters["camels"] = double(f.h->av->_camels_shown.size());
}
BENCHMARK(BM_CaravanBuilder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
