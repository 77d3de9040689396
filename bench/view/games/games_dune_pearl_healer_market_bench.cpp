// Dune run, pearl dive, healer recipe and market deals: one 1/60 s frame of
// each game's own work at its busiest with the autoplay (autoplay, _play and
// draw_play on a recording canvas, with its heap allocations), the healer's
// five notes, each game's set-up cold and warm, and its world under GL.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/alloc_counter.hpp"
#include "game/profile.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/loop/loop.hpp"
#include "platform/window/window.hpp"
#include "bench/view/games/mini_bench.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/games/dune_run.hpp"
#include "view/games/healer_recipe.hpp"
#include "view/games/market_deals.hpp"
#include "view/games/pearl_dive.hpp"

namespace qv {
namespace {

using mini_bench::quiet;
using mini_bench::Stage;

const char* const kNames[] = {"dune_run", "pearl_dive", "healer_recipe", "market_deals"};

std::shared_ptr<MiniGame> make(int which) {
  std::shared_ptr<MiniGame> g;
  switch (which) {
    case 0: g = std::make_shared<DuneRun>(); g->id = "kashshaf"; break;
    case 1: g = std::make_shared<PearlDive>(); g->id = "bahhar"; break;
    case 2: g = std::make_shared<HealerRecipe>(); g->id = "hakeem"; break;
    default: g = std::make_shared<MarketDeals>(); g->id = "tajir"; break;
  }
  return g;
}

// A game autoplayed late into its round and filled to its busiest: ten
// obstacles and thirty gems laid ahead; nine oysters and six jellyfish; six
// notes ringing over a long recipe; a 20-card carpet.
std::shared_ptr<MiniGame> busy(Stage& s, int which) {
  auto g = make(which);
  g->autoplaying = true;
  s.tree.root().add_child(g);
  while (g->ready_t > 0) s.tree.frame(1.0 / 60.0);
  while (g->round_time - g->t_left < 30 && !g->over) s.tree.frame(1.0 / 60.0);
  g->t_left = std::max(g->t_left, 12.0);
  if (auto* d = dynamic_cast<DuneRun*>(g.get())) {
    while (d->obstacles.size() < 10 || d->gems.size() < 30) d->place();
  } else if (auto* p = dynamic_cast<PearlDive*>(g.get())) {
    while (p->oysters.size() < 9) p->grow();
    while (p->jellies.size() < 6) p->spawn_jelly();
    p->t_left = p->round_time - 48.5;  // the cap at six
  } else if (auto* h = dynamic_cast<HealerRecipe*>(g.get())) {
    h->deal(8);
    for (int i = 0; i < 6; ++i) h->light(i % 5);
  } else if (auto* m = dynamic_cast<MarketDeals*>(g.get())) {
    m->board = 2;
    m->deal();
  }
  return g;
}

void BM_GameWork(benchmark::State& state) {
  quiet();
  const int which = int(state.range(0));
  state.SetLabel(kNames[which]);
  Stage s;
  auto g = busy(s, which);
  RecordingCanvas rc({1280.0f, 720.0f});
  const double dt = 1.0 / 60.0;
  auto work = [&] {
    g->autoplay(dt);
    g->_play(dt);
    rc.clear();
    g->draw_play(rc);
  };
  for (int i = 0; i < 30; ++i) work();
  long own = 0, frames_allocating = 0;
  for (auto _ : state) {
    const long a0 = g_allocs.load();
    g->autoplay(dt);
    g->_play(dt);
    own += g_allocs.load() - a0;
    frames_allocating += g_allocs.load() != a0;
    rc.clear();
    g->draw_play(rc);
    benchmark::DoNotOptimize(rc.items().size());
  }
  // The recording canvas copies what it is handed; the game's own steps are counted apart.
  state.counters["step_allocs_per_frame"] = double(own) / double(state.iterations());
  state.counters["allocating_frames"] = double(frames_allocating) / double(state.iterations());
  state.counters["score"] = double(g->score);
}
// 300 frames: five seconds of play from the busiest point.
BENCHMARK(BM_GameWork)->DenseRange(0, 3)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_HealerNotes(benchmark::State& state) {
  for (auto _ : state)
    for (const auto& b : HealerRecipe::BOWLS) benchmark::DoNotOptimize(HealerRecipe::note(b.hz).data());
}
BENCHMARK(BM_HealerNotes)->Unit(benchmark::kMillisecond);

void BM_Setup(benchmark::State& state) { mini_bench::setup(state, kNames, make); }
BENCHMARK(BM_Setup)->ArgsProduct({{0, 1, 2, 3}, {0}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Setup)->ArgsProduct({{0, 1, 2, 3}, {1}})->Unit(benchmark::kMillisecond);

void BM_World(benchmark::State& state) { mini_bench::world(state, kNames, busy); }
BENCHMARK(BM_World)
    ->ArgsProduct({{0, 1, 2, 3}, {1280}, {720}, {0, 2}})
    ->ArgsProduct({{0, 1, 2, 3}, {2400}, {1080}, {2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qv
