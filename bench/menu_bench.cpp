// The lobby menu's home frame: the menu's update, its draw with the hit list
// and the GL canvas's batching, at 1280×720 on the offscreen driver with warm
// caches, as the thread's CPU and heap allocations per frame; and the
// menu's draw alone on the recording-free path (the canvas's own geometry).
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/alloc_counter.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/style_rules.hpp"  // --- i42-chest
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

// --- i42-chest
// One frame of a menu in a steady state that `hold` restores before each
// frame (outside the measure), through the GL canvas at 1280×720.
template <class Hold>
void menu_steady(benchmark::State& state, MenuUi& ui, Hold hold) {
  RenderTarget rt;
  rt.create(1280, 720, false);
  GlCanvas c;
  if (!c.init()) {
    state.SkipWithError("no GL canvas");
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo());
  double menu_ms = 0.0;
  auto frame = [&] {
    hold();
    const double t0 = thread_cpu_ms();
    ui.update(1.0 / 60);
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    ui.draw(c);
    menu_ms += thread_cpu_ms() - t0;
    c.end();
  };
  for (int i = 0; i < 120; ++i) frame();  // glyphs and boxes cached
  glFinish();
  menu_ms = 0.0;
  const long before = g_allocs.load();
  for (auto _ : state) frame();
  glFinish();
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["menu_cpu_ms"] = menu_ms / double(state.iterations());
  state.counters["draw_calls"] = c.draw_calls();
}

// A royal chest after its landing with four cards turned and 70 particles
// in the air.
void BM_MenuChestShow(benchmark::State& state) {
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang(state.range(0) ? "ar" : "en");
  seasoned(false);
  Json chest = Json::array();
  for (int i = 0; i < 8; ++i) chest.push_back(Json{{"kind", i % 2 ? "copies" : "coins"}, {"id", "sayyaf"}, {"n", 5}});
  Profile::data["chests"] = Json::array({chest});
  Yard yard;
  MenuUi ui(&yard);
  ui.transition_busy = [] { return false; };
  ui.enter();
  ui._next_chest();
  menu_steady(state, ui, [&] {
    ui._chest_t = 1.2f;
    ui._chest_landed = true;
    ui._shown = 4;
    ui._card_t = 1.0f;
    ui._shake = 9;
    ui._flash = 0;
    if (ui._fx.items.size() < 70)
      ui._fx.burst({640, 300}, int(70 - ui._fx.items.size()), {MenuUi::GOLD, Color::white()}, 900, 18);
  });
  state.counters["particles"] = double(ui._fx.items.size());
  state.SetLabel(state.range(0) ? "ar" : "en");
}
BENCHMARK(BM_MenuChestShow)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Each reward show held after its boom: 0 reveal, 1 perk, 2 level-up, 3 prize.
void BM_MenuRewardShow(benchmark::State& state) {
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Ui::set_asset_dir(QV_ASSET_DIR);
  T::set_lang("en");
  seasoned(false);
  Profile::data["fighters"]["sayyaf"]["level"] = 3;
  std::string item;
  for (const auto& it : StyleRules::order("frame"))
    if (!StyleRules::is_given(it.id)) item = std::string(it.id);
  Profile::style_give(item);
  Yard yard;
  MenuUi ui(&yard);
  ui.transition_busy = [] { return false; };
  ui.enter();
  const int show = int(state.range(0));
  MenuUi::Show* s = nullptr;
  float age = 0;
  if (show == 0) ui._reveal_fighter("sayyaf"), s = &ui._reveal, age = 2.2f;
  if (show == 1) ui._show_perk("sayyaf", 2), s = &ui._perk_show, age = 2.6f;
  if (show == 2) ui._level_up("sayyaf", 2), s = &ui._levelup, age = 1.6f;
  if (show == 3) ui._show_prize(item), s = &ui._sprize, age = 1.0f;
  menu_steady(state, ui, [&] {
    s->age = age;
    ui._fx.clear();
    ui._flash = 0;
  });
  static constexpr const char* NAMES[] = {"reveal", "perk", "level-up", "prize"};
  state.SetLabel(NAMES[show]);
}
BENCHMARK(BM_MenuRewardShow)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
// --- end i42-chest

}  // namespace
}  // namespace qv
