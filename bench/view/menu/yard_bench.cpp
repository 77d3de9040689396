// The lobby courtyard: entering the lobby (the courtyard, its lights and
// eight fighters built and the first frame drawn) cold and with the models
// cached, the courtyard's own update per frame, and a whole drawn frame under
// the GL driver at two qualities and sizes, day and night.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "bench/alloc_counter.hpp"
#include "ui/settings.hpp"
#include "game/profile.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "ui/ui.hpp"
#include "view/art/art_caches.hpp"
#include "view/menu/yard_shot.hpp"

namespace {

using namespace qv;

void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Ui::set_asset_dir(QV_ASSET_DIR);
  Profile::enabled = false;
}

// Entering the lobby up to its first drawn frame: with every model read
// again from disk (the first visit of a run), then with the caches warm.
void BM_YardEnter(benchmark::State& state, bool cold) {
  quiet();
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Menu::hour_test = 20.0f;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      art_caches() = ArtCaches{};
      state.ResumeTiming();
    }
    YardShot shot(1280, 720, 0);
    shot.render_world();
    glFinish();
  }
  Menu::hour_test = -1.0f;
}
BENCHMARK_CAPTURE(BM_YardEnter, cold, true)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_YardEnter, cached, false)->Unit(benchmark::kMillisecond)->UseRealTime();

// The courtyard's frame at 60 fps: flicker, the chat, eight walkers.
void BM_YardUpdate(benchmark::State& state) {
  quiet();
  Menu::hour_test = 20.0f;
  auto m = std::make_shared<Menu>();
  m->setup();
  for (int i = 0; i < 600; ++i) m->update(1.0 / 60.0);  // walking by now
  long allocs = 0;
  for (auto _ : state) {
    long before = g_allocs.load();
    m->update(1.0 / 60.0);
    allocs += g_allocs.load() - before;
  }
  state.counters["allocs"] = double(allocs) / double(state.iterations());
  Menu::hour_test = -1.0f;
}
BENCHMARK(BM_YardUpdate)->Unit(benchmark::kMicrosecond);

// One drawn frame of the courtyard (world only, finished on the GPU) with
// the settings the root's view fits for a quality: width, height, quality, hour.
void BM_YardFrame(benchmark::State& state) {
  quiet();
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int w = int(state.range(0)), h = int(state.range(1)), q = int(state.range(2));
  Menu::hour_test = float(state.range(3));
  YardShot shot(w, h, q);
  shot.run(1.0);
  for (int i = 0; i < 2; ++i) {  // shaders, uploads and buffers before the timing
    shot.render_world();
    glFinish();
  }
  double cpu = 0;
  long render_allocs = 0;
  for (auto _ : state) {
    shot.step(1.0 / 60.0);
    const long a0 = g_allocs.load();
    shot.render_world();
    render_allocs += g_allocs.load() - a0;
    glFinish();
    cpu += Renderer::shared().stats().cpu_ms;
  }
  state.counters["render_allocs_per_frame"] = double(render_allocs) / double(state.iterations());
  const RenderStats& st = Renderer::shared().stats();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["render_cpu_ms"] = cpu / double(state.iterations());
  state.counters["draws"] = st.draws;
  state.counters["triangles"] = double(st.triangles);
  state.SetLabel("world only, quality " + std::to_string(q) + ": " + shot.view().settings.describe());
  Menu::hour_test = -1.0f;
}
BENCHMARK(BM_YardFrame)
    ->Args({1280, 720, 0, 12})
    ->Args({1280, 720, 0, 20})
    ->Args({1280, 720, 2, 12})
    ->Args({1280, 720, 2, 20})
    ->Args({2400, 1080, 2, 20})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
