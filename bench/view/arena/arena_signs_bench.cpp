// The heads-up layer's versus plate (16 cards of a last-knight intro, and
// six of a gems intro), the minimap of a last-knight battle with its storm,
// drop and tunnels, and the gems yard map, each alone on the GL canvas at
// 1280x720, with the layer's CPU and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/canvas_frames.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace {

using namespace qv;

struct Battle {
  std::unique_ptr<ArenaHarness> h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  Battle(const char* mode, const char* ground, bool play) {
    Ui::set_asset_dir(QV_ASSET_DIR);
    h = std::make_unique<ArenaHarness>(Json{{"quality", 2}});
    h->av->ahud = hud;
    h->av->mode = mode;
    h->av->hero_id = "rami";
    h->av->arena = ground;
    h->av->twist_ask = "none";
    h->start();
    if (!play) {
      h->run_to_phase("intro", 4000);
      h->av->brawl->twist = "night";
      h->av->phase_t = 1.5;
      return;
    }
    if (h->run_to_phase("land", 4000)) h->av->land_ready();
    h->run_to_phase("play", 20000);
    for (int i = 0; i < 600 && h->av->diving(); ++i) h->run(1);
    h->run(120);
  }
  Brawl& b() { return *h->av->brawl; }
};

template <class Paint>
void frames_of(benchmark::State& state, Battle& bt, Paint&& paint) {
  bench_kit::CanvasFrames frames;
  if (!frames.open(state)) return;
  frames.run(state, [&](Canvas& c) {
    bt.hud->update(1.0 / 60);
    paint(c);
  });
}

void BM_ArenaVersusLast(benchmark::State& state) {
  Battle bt("last", "oasis+big", false);
  frames_of(state, bt, [&](Canvas& c) { bt.hud->_draw_versus(c, bt.b()); });
}
BENCHMARK(BM_ArenaVersusLast)->Unit(benchmark::kMillisecond);

void BM_ArenaVersusGems(benchmark::State& state) {
  Battle bt("gems", "arena_ford", false);
  frames_of(state, bt, [&](Canvas& c) { bt.hud->_draw_versus(c, bt.b()); });
}
BENCHMARK(BM_ArenaVersusGems)->Unit(benchmark::kMillisecond);

void BM_ArenaMinimap(benchmark::State& state) {
  Battle bt("last", "arena_town", true);
  bt.b().storm_half = bt.b().map.half * 0.6;
  bt.hud->drop(bt.b().storm_c, 5.0);
  frames_of(state, bt, [&](Canvas& c) { bt.hud->_draw_minimap(c, bt.b(), bt.h->av->my_hero()); });
}
BENCHMARK(BM_ArenaMinimap)->Unit(benchmark::kMillisecond);

void BM_ArenaYardMap(benchmark::State& state) {
  Battle bt("gems", "arena_souq", true);
  frames_of(state, bt, [&](Canvas& c) { bt.hud->_draw_yard_map(c, bt.b(), bt.h->av->my_hero()); });
}
BENCHMARK(BM_ArenaYardMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
