// The lobby menu's home frame: the menu's update, its draw with the hit list
// and the GL canvas's batching, at 1280×720 on the offscreen driver with warm
// caches, as the thread's CPU and heap allocations per frame; and the
// menu's draw alone on the recording-free path (the canvas's own geometry).
#include <benchmark/benchmark.h>

#include <ctime>
#include <functional>

#include "bench/alloc_counter.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {
namespace {

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Yard : MenuYardApi {
  size_t walker_count() const override { return 0; }
  YardWalker walker(size_t) const override { return {}; }
  Vec2 to_screen(glm::vec3, bool* behind) const override {
    if (behind) *behind = false;
    return {};
  }
  void update(double) override {}
};

// A seasoned player's home (every tile open, counters, the league widget
// when `league`), a few seconds in so the entrance motions have settled.
void seasoned(bool league) {
  Profile::enabled = false;
  Analytics::enabled = false;
  Profile::data = Profile::defaults();
  Profile::data["tutorial_done"] = true;
  Profile::data["login"]["claimed"] = true;
  Profile::data["name"] = "Sara";
  Profile::data["matches"] = 40;
  Profile::data["trophies"] = 640;
  Profile::data["coins"] = 12480;
  Profile::data["pearls"] = 230;
  if (league) League::fake(2, 4, 210);
  else League::clear();
}

void BM_MenuHomeFrame(benchmark::State& state) {
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(1) ? "ar" : "en");
  seasoned(state.range(0) != 0);
  RenderTarget rt;
  rt.create(1280, 720, false);
  GlCanvas c;
  if (!c.init()) {
    state.SkipWithError("no GL canvas");
    return;
  }
  Yard yard;
  MenuUi ui(&yard);
  ui.transition_busy = [] { return false; };
  ui.enter();
  glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo());
  double menu_ms = 0.0;
  auto frame = [&] {
    const double t0 = thread_cpu_ms();
    ui.update(1.0 / 60);
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    ui.draw(c);
    menu_ms += thread_cpu_ms() - t0;
    c.end();
  };
  for (int i = 0; i < 240; ++i) frame();  // entrance over, glyphs and boxes cached
  glFinish();
  double cpu = 0.0;
  menu_ms = 0.0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    const double t0 = thread_cpu_ms();
    frame();
    cpu += thread_cpu_ms() - t0;
  }
  glFinish();
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["thread_cpu_ms"] = cpu / double(state.iterations());
  // The menu's own part: its update, its drawing into the canvas's batches
  // and the hit list; the rest is the GL canvas handing the batches to GL.
  state.counters["menu_cpu_ms"] = menu_ms / double(state.iterations());
  state.counters["hits"] = double(ui._hits.size());
  state.counters["draw_calls"] = c.draw_calls();
  state.SetLabel(std::string(state.range(0) ? "league on" : "league off") + (state.range(1) ? ", ar" : ", en"));
  League::clear();
}
BENCHMARK(BM_MenuHomeFrame)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

// --- i42-fighters
// The fighters list and the fighter page (Fighter tab) over the home screen,
// a seasoned player's save, warm caches: thread CPU and allocations per frame.
void fighters_frame(benchmark::State& state, const std::function<void(MenuUi&)>& open) {
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Profile::data["fighters"]["sayyaf"]["level"] = 7;
  Profile::data["fighters"]["sayyaf"]["copies"] = 20;
  RenderTarget rt;
  rt.create(1280, 720, false);
  GlCanvas c;
  if (!c.init()) {
    state.SkipWithError("no GL canvas");
    return;
  }
  Yard yard;
  MenuUi ui(&yard);
  ui.transition_busy = [] { return false; };
  ui.enter();
  open(ui);
  glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo());
  double menu_ms = 0.0;
  auto frame = [&] {
    const double t0 = thread_cpu_ms();
    ui.update(1.0 / 60);
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    ui.draw(c);
    menu_ms += thread_cpu_ms() - t0;
    c.end();
  };
  for (int i = 0; i < 240; ++i) frame();
  glFinish();
  double cpu = 0.0;
  menu_ms = 0.0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    const double t0 = thread_cpu_ms();
    frame();
    cpu += thread_cpu_ms() - t0;
  }
  glFinish();
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["thread_cpu_ms"] = cpu / double(state.iterations());
  // The menu's own part (update, drawing into the batches, the hit list);
  // the rest is the GL canvas handing the batches to GL.
  state.counters["menu_cpu_ms"] = menu_ms / double(state.iterations());
  state.counters["hits"] = double(ui._hits.size());
  state.counters["draw_calls"] = c.draw_calls();
  state.SetLabel(state.range(0) ? "ar" : "en");
}

void BM_MenuFightersList(benchmark::State& state) {
  fighters_frame(state, [](MenuUi& ui) { ui._open("fighters"); });
}
BENCHMARK(BM_MenuFightersList)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MenuFighterPage(benchmark::State& state) {
  fighters_frame(state, [](MenuUi& ui) { ui._show_fighter("sayyaf"); });
}
BENCHMARK(BM_MenuFighterPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// --- end i42-fighters

}  // namespace
}  // namespace qv
