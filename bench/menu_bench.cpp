// The lobby menu's home frame: the menu's update, its draw with the hit list
// and the GL canvas's batching, at 1280×720 on the offscreen driver with warm
// caches, as the thread's CPU and heap allocations per frame; and the
// menu's draw alone on the recording-free path (the canvas's own geometry).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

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
#include "view/skin_stage.hpp"  // --- i42-skins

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

// --- i42-skins
// The fighter page's skins tab on a level-15 fighter with a skin to buy: the
// menu's update and draw through the GL canvas (menu_cpu_ms), with the
// preview's 3D pass run outside the menu as the lobby's scene does it.
void BM_MenuSkinsTab(benchmark::State& state) {
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Profile::data["fighters"]["sayyaf"]["level"] = 15;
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
  ui.panels["fighter"] = [&ui](Canvas& ci) {
    const Rect body = ui._frame(ci, "sayyaf");
    ui._draw_skins_tab(ci, {body.x, body.y + 70, body.w, body.h - 70});
  };
  ui._open_fighter("sayyaf", 1);
  ui._skin_pick = "scorpion";
  Node scene("scene");
  double menu_ms = 0.0;
  long menu_allocs = 0;
  auto frame = [&] {
    const double t0 = thread_cpu_ms();
    long a0 = g_allocs.load();
    ui.update(1.0 / 60);
    menu_ms += thread_cpu_ms() - t0;
    menu_allocs += g_allocs.load() - a0;
    Viewport3D::render_all(scene);
    glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo());
    const double t1 = thread_cpu_ms();
    a0 = g_allocs.load();
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    ui.draw(c);
    menu_ms += thread_cpu_ms() - t1;
    menu_allocs += g_allocs.load() - a0;
    c.end();
  };
  frame();
  if (ui.stage) scene.add_child(ui.stage->view);
  for (int i = 0; i < 120; ++i) frame();
  glFinish();
  menu_ms = 0.0;
  menu_allocs = 0;
  const long before = g_allocs.load();
  for (auto _ : state) frame();
  glFinish();
  // The whole frame's (with the preview's 3D pass) and the menu's own part.
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["menu_allocs_per_frame"] = double(menu_allocs) / double(state.iterations());
  state.counters["menu_cpu_ms"] = menu_ms / double(state.iterations());
  state.counters["hits"] = double(ui._hits.size());
  state.SetLabel(state.range(0) ? "ar" : "en");
  if (ui.stage) scene.remove_child(ui.stage->view.get());
}
BENCHMARK(BM_MenuSkinsTab)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A look change: the preview's model rebuilt for another skin and drawn once.
void BM_MenuSkinLookChange(benchmark::State& state) {
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Ui::set_asset_dir(QV_ASSET_DIR);
  seasoned(false);
  SkinStage st;
  const char* looks[] = {"falcon", "scorpion", "star", ""};
  int i = 0;
  st.show_skin("sayyaf", "star");
  st.view->render();
  double rebuild_ms = 0.0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    st.show_skin("sayyaf", looks[i++ % 4]);
    st.tick(1.0f / 60);
    rebuild_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    st.view->render();
  }
  glFinish();
  // The model's rebuild alone; the time per iteration adds its first picture.
  state.counters["rebuild_ms"] = rebuild_ms / double(state.iterations());
}
BENCHMARK(BM_MenuSkinLookChange)->Unit(benchmark::kMillisecond);
// --- end i42-skins

}  // namespace
}  // namespace qv
