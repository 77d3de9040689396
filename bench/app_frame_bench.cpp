// Whole frames as a player gets them: the shell in a hidden 1280x720 window,
// the quality set through the settings record the way the settings panel
// sets it, the screen built at that quality, and every frame stepped, drawn
// through the root's own 3D view with the 2D layers over it, and shown.
// Args: screen (0 the lobby, 1 a squad battle ~20 s in), quality. The main
// thread's CPU and every thread's CPU per frame are counters.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/app_run.hpp"
#include "bench/alloc_counter.hpp"
#include "bench/scratch_dir.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "game/profile.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/text/font.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/yard.hpp"

namespace {

using namespace qv;

double cpu_ms(clockid_t which) {
  timespec t{};
  clock_gettime(which, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

void BM_WindowFrame(benchmark::State& state) {
  const bool battle = state.range(0) == 1;
  const int q = int(state.range(1));
  Ui::set_asset_dir(QV_ASSET_DIR);
  Fonts::set_dir(std::filesystem::path(QV_ASSET_DIR) / "fonts");
  files::set_user_dir(bench::scratch_dir());
  Sfx::enabled = Sfx::music_enabled = false;
  Profile::enabled = false;
  Profile::data = Json();
  Transition::enabled = false;
  Menu::hour_test = 12.0f;
  Shell shell;
  if (!shell.open(hidden_window(1280, 720))) {
    state.SkipWithError("no window");
    return;
  }
  AppSeams seams = AppSeams::offline();
  seams.start_audio = [] {};
  shell.start(std::move(seams), {"--notitle", "--en"});
  shell.fixed_dt = 1.0 / 60.0;
  Input in;
  auto frames = [&](int n, bool drawn) {
    shell.drawing = drawn;
    for (int i = 0; i < n; ++i) {
      shell.frame(in);
      shell.end();
    }
    shell.drawing = true;
  };
  frames(5, false);
  // As the settings panel does it; the next screen is built at it.
  Settings::change("quality", q, false);
  MatchView* mv = nullptr;
  if (battle) {
    auto m = std::make_shared<MatchView>();
    m->autoplay = true;
    m->record = false;
    m->battle_seed = 7;
    m->look_seed = 7;
    mv = m.get();
    shell.app->_swap(m);
    for (int i = 0; i < 3000 && !(mv->sim && mv->sim->time >= 20.0); ++i) frames(1, false);
  } else {
    shell.app->_swap(std::make_shared<Menu>());
    frames(30, false);
  }
  Renderer::shared().count_samples = true;
  frames(10, true);  // shaders, uploads and buffers before the timing
  double cpu = 0, all = 0;
  const long allocs0 = g_allocs.load();
  for (auto _ : state) {
    const double c0 = cpu_ms(CLOCK_THREAD_CPUTIME_ID), a0 = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
    frames(1, true);
    glFinish();
    cpu += cpu_ms(CLOCK_THREAD_CPUTIME_ID) - c0;
    all += cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - a0;
  }
  const RenderStats& st = Renderer::shared().stats();
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["thread_cpu_ms"] = cpu / double(state.iterations());
  // The game's own heap allocations a frame (the driver's C allocations are not counted).
  state.counters["allocs"] = double(g_allocs.load() - allocs0) / double(state.iterations());
  // Every thread's: the software rasteriser's workers do most of a frame,
  // and what they spend shows less of a shared machine's load than the wall clock.
  state.counters["process_cpu_ms"] = all / double(state.iterations());
  state.counters["draws"] = st.draws;
  state.counters["shadow_draws"] = st.shadow_draws;
  state.counters["triangles"] = double(st.triangles);
  // The main thread's work grows with the triangles of both passes, not with the draws.
  state.counters["shadow_triangles"] = double(st.shadow_triangles);
  state.counters["shadow_vertices"] = double(st.shadow_vertices);
  // The shading a frame asks for, which a shared machine's load leaves alone.
  state.counters["samples"] = double(st.samples);
  const RenderSettings& rs = shell.app_view()->settings;
  state.SetLabel(std::string(battle ? "squad battle" : "lobby") + ", quality " + std::to_string(q) + ": " +
                 rs.describe());
  Renderer::shared().count_samples = false;
  shell.close();
  Menu::hour_test = -1.0f;
  Transition::enabled = true;
}
// 240 frames, or QV_BENCH_FRAMES to compare with a run of another length.
benchmark::IterationCount frame_count() {
  const char* v = std::getenv("QV_BENCH_FRAMES");
  const long n = v ? std::strtol(v, nullptr, 10) : 0;
  return n > 0 ? benchmark::IterationCount(n) : 240;
}

BENCHMARK(BM_WindowFrame)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    // A set count of frames: the battle moves on each frame, so two binaries
    // compare on the same frames only when they draw as many.
    ->Iterations(frame_count());

}  // namespace
