// The squad battle screen: ten bots on "oasis+big" about 90 s in. One 1/60 s
// frame of the screen without GL (steps, bots, events, mirroring, effects,
// camera), a frame that owes 240 steps, both with the heap allocations per
// frame counted, and the whole frame drawn at 1280x720 as the root's view
// fits quality 0 and 2 (the thread's CPU, draw calls and triangles).
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/alloc_counter.hpp"
#include "ui/settings.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_harness.hpp"
#include "view/battle/match_view.hpp"

namespace {

using namespace qv;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Ten bots ~90 s into a battle on the wide oasis.
std::unique_ptr<MatchHarness> battle(int quality) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<MatchHarness>(Json{{"quality", quality}});
  h->mv->autoplay = true;
  h->mv->map_name = "oasis+big";
  h->start();
  h->run_to(90.0);
  return h;
}

void BM_MatchFrame(benchmark::State& state) {
  auto h = battle(2);
  h->run(30);
  const long before = g_allocs.load();
  for (auto _ : state) h->tree.frame(1.0 / 60);
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["actors"] = double(h->mv->_units.size());
  state.counters["effects"] = double(h->mv->_effects.size());
  state.SetLabel("battle at " + std::to_string(int(h->mv->sim->time)) + " s");
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMicrosecond);

// The same frame with battle time held (a hit-stop): the screen's own share.
void BM_MatchFrameHeld(benchmark::State& state) {
  auto h = battle(2);
  h->run(30);
  const long before = g_allocs.load();
  for (auto _ : state) {
    h->mv->_freeze = 1.0;
    h->tree.frame(1.0 / 60);
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
}
BENCHMARK(BM_MatchFrameHeld)->Unit(benchmark::kMicrosecond);

void BM_MatchFrameOwing240Steps(benchmark::State& state) {
  auto h = battle(2);
  long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (h->mv->sim->over) h = battle(2);
    h->mv->_acc = 240 * Defs::TICK;
    const long before = g_allocs.load();
    state.ResumeTiming();
    h->mv->frame(0.0);
    allocs += g_allocs.load() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_MatchFrameOwing240Steps)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MatchFrameDrawn(benchmark::State& state) {
  const int q = int(state.range(0));
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  auto h = battle(q);
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  Settings::fit_view(r.settings, RenderSettings{}, q, false, 720);  // as the root's view of a 1280x720 window
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  for (int i = 0; i < 2; ++i) {  // shaders and uploads before the timing
    r.render(*h->mv, h->mv->cam.get(), out);
    glFinish();
  }
  double cpu = 0.0;
  long render_allocs = 0;
  for (auto _ : state) {
    const double c0 = thread_cpu_ms();
    h->tree.frame(1.0 / 60);
    r.time += 1.0 / 60;
    const long a0 = g_allocs.load();
    r.render(*h->mv, h->mv->cam.get(), out);
    render_allocs += g_allocs.load() - a0;
    glFinish();
    cpu += thread_cpu_ms() - c0;
  }
  state.counters["thread_cpu_ms"] = cpu / double(state.iterations());
  // The scene walk, culling, sorting and batching of a steady frame.
  state.counters["render_allocs_per_frame"] = double(render_allocs) / double(state.iterations());
  state.counters["draws"] = r.stats().draws;
  state.counters["triangles"] = double(r.stats().triangles);
  state.SetLabel("world only, quality " + std::to_string(q) + ": " + r.settings.describe());
}
BENCHMARK(BM_MatchFrameDrawn)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
