// The opening film: set-up of its world and 21 characters, our thread's
// work per frame (the film's step with its animations, and the overlay's
// painting), a whole drawn frame under the GL driver at two qualities and
// sizes, and decoding one 1280x720 Theora frame of the recorded film.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/film/cutscene_film.hpp"
#include "view/film/cutscene_shot.hpp"
#include "platform/video/video.hpp"

namespace {

using namespace qv;
namespace fs = std::filesystem;

void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Ui::set_asset_dir(QV_ASSET_DIR);
  FilmSound::hooks() = {[](std::string_view, float) {}, [](std::string_view) {}, [](std::string_view) {},
                        [](std::string_view) {}};
}

// The film's world and its 21 characters: the first set-up of the process
// (model files read, caches filled), then with the caches warm.
void BM_FilmSetUp(benchmark::State& state, int) {
  quiet();
  for (auto _ : state) {
    Cutscene c;
    c.setup();
    benchmark::DoNotOptimize(c.horde.size());
  }
}
BENCHMARK_CAPTURE(BM_FilmSetUp, cold, 0)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FilmSetUp, warm, 1)->Unit(benchmark::kMillisecond);

// The film's step at 30 fps across the whole film (wrapping round).
void BM_FilmStep(benchmark::State& state) {
  quiet();
  auto shot = std::make_unique<CutsceneShot>(1280, 720, 0);
  for (auto _ : state) {
    if (shot->film().done) {
      state.PauseTiming();
      shot = std::make_unique<CutsceneShot>(1280, 720, 0);
      state.ResumeTiming();
    }
    shot->step(1.0 / 30.0);
  }
}
BENCHMARK(BM_FilmStep)->Unit(benchmark::kMicrosecond);

// The overlay of the title shot (the busiest) on the recording canvas.
void BM_FilmOverlay(benchmark::State& state) {
  quiet();
  CutsceneShot shot(1280, 720, 0);
  shot.run_to(23.6);
  RecordingCanvas rc({1280.0f, 720.0f});
  for (auto _ : state) {
    rc.clear();
    shot.film().ui->draw(rc);
    benchmark::DoNotOptimize(rc.items().size());
  }
}
BENCHMARK(BM_FilmOverlay)->Unit(benchmark::kMicrosecond);

// One drawn frame of the horde shot at dusk: world and overlay, read back.
void BM_FilmFrame(benchmark::State& state) {
  quiet();
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int w = int(state.range(0)), h = int(state.range(1)), q = int(state.range(2));
  CutsceneShot shot(w, h, q);
  shot.run_to(12.6);
  double cpu = 0;
  for (auto _ : state) {
    shot.render_world();
    cpu += Renderer::shared().stats().cpu_ms;
  }
  const RenderStats& st = Renderer::shared().stats();
  state.counters["render_cpu_ms"] = cpu / double(state.iterations());
  state.counters["draws"] = st.draws;
  state.counters["shadow_draws"] = st.shadow_draws;
  state.counters["triangles"] = double(st.triangles);
}
BENCHMARK(BM_FilmFrame)
    ->Args({1280, 720, 0})
    ->Args({1280, 720, 2})
    ->Args({2400, 1080, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One 1280x720 frame of the recorded film decoded and converted to RGBA.
void BM_TheoraFrame1280(benchmark::State& state) {
  quiet();
  static const fs::path clip = fs::path(QV_ASSET_DIR).parent_path() / "film" / "bench_1280.ogv";
  if (!fs::exists(clip)) {
    if (!ensure_gl_context()) {
      state.SkipWithError("no GL context to record the clip");
      return;
    }
    CutsceneShot shot(1280, 720, 0);
    shot.run_to(9.8);
    TheoraWriter wr;
    wr.open(clip, 1280, 720, 30, 48);
    for (int i = 0; i < 60; ++i) {
      shot.step(1.0 / 30.0);
      wr.add(shot.picture());
    }
    wr.finish();
  }
  auto d = open_theora(clip);
  double t = 0;
  for (auto _ : state) {
    if (d->ended()) {
      state.PauseTiming();
      d = open_theora(clip);
      t = 0;
      state.ResumeTiming();
    }
    d->advance(t);
    t += 1.0 / 30.0;
    benchmark::DoNotOptimize(d->frame().pixels.data());
  }
}
BENCHMARK(BM_TheoraFrame1280)->Unit(benchmark::kMillisecond);

}  // namespace
