// The arena's hazard and sky looks without GL on ArenaHarness: one frame of
// them on "arena_town" under the twist "winds" (14 whirlwinds, the tunnel
// mouths, springs, the storm, the sky at dusk with the veil's inputs) and on
// "wadi" (the flood, its winches and soaked knights), with the heap
// allocations of frames that make no node counted; the four builders at a
// battle start on three grounds; and under Mesa at 1280x720 the frame drawn
// with and without the night veil (the difference is the veil's cost), at
// night, in a haboob and with funnels in view.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/window/offscreen.hpp"
#include "platform/window/window.hpp"
#include "sim/brawl_bot.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/art/unit_view.hpp"

namespace {

using namespace qv;

constexpr double DT = 1.0 / 60.0;

std::unique_ptr<ArenaHarness> battle(const char* mode, const char* ground, const char* twist, double at) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<ArenaHarness>(Json{{"quality", 2}});
  h->av->mode = mode;
  h->av->hero_id = "rami";
  h->av->arena = ground;
  h->av->twist_ask = twist;
  h->start();
  if (std::string_view(mode) != "gems") {
    h->run_to_phase("land", 20000);
    h->av->land_ready();
  }
  h->run_to_phase("play", 20000);
  h->run_to(at);
  h->av->_abots.reset();
  return h;
}

// The looks of one frame, in the mirror's order, the battle held still.
void looks(ArenaView& av, double dt) {
  av._clock += dt;
  av._storm_life(dt);
  av._springs_look(dt);
  if (av.brawl->flood) av._flood_look(dt);
  av._sync_sky(dt);
  if (av.brawl->sand) av._sand_look(dt);
  av._mouths_look(dt);
  av._winds_look(dt);
  for (const auto& hp : av.brawl->heroes) {
    auto it = av._views.find(hp->idx);
    if (it == av._views.end() || !hp->alive || !hp->unit) continue;
    av._spring_show(*hp, *it->second, dt);
    if (av.brawl->idea == "ford")
      av._wade(*hp, *it->second, true, dt);
    else if (av.brawl->flood)
      av._soak(*hp, *it->second, true, dt);
  }
}

void looks_bench(benchmark::State& state, const char* ground, const char* twist) {
  auto h = battle("last", ground, twist, 40.0);
  ArenaView& av = *h->av;
  av.brawl->dark = 0.6;  // the veil drawn, the torch lit
  if (auto* me = av.my_hero()) {
    me->soaked = av.brawl->flood;
    av.cam_target = MapView::v3(me->unit->pos, 0.6f);
  }
  // Winds in view: the camera over the first.
  if (!av.brawl->winds.empty()) av.cam_target = MapView::v3(av.brawl->winds[0], 0.6f);
  looks(av, DT);  // first-frame nodes (the winch rings), made once
  long allocs = 0;
  for (auto _ : state) {
    av._bolt_in = 1e9;  // a strike makes sparks and a sound; the frame of this figure makes none
    const long before = g_allocs.load();
    looks(av, DT);
    allocs += g_allocs.load() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["winds"] = double(av._winds_shown.size());
  state.counters["mouths"] = double(av._mouths_shown.size());
  state.counters["springs"] = double(av._springs_shown.size());
  state.SetLabel(std::string(ground) + (std::string_view(twist) == "none" ? "" : std::string(", ") + twist));
}

void BM_HazardLooksTownWinds(benchmark::State& state) { looks_bench(state, "arena_town", "winds"); }
BENCHMARK(BM_HazardLooksTownWinds)->Unit(benchmark::kMicrosecond);

void BM_HazardLooksWadi(benchmark::State& state) { looks_bench(state, "wadi", "none"); }
BENCHMARK(BM_HazardLooksWadi)->Unit(benchmark::kMicrosecond);

// The four builders of a battle start, caches warm (a first call outside the loop).
void builders(benchmark::State& state, const char* mode, const char* ground, const char* twist) {
  auto h = battle(mode, ground, twist, 1.0);
  ArenaView& av = *h->av;
  for (auto _ : state) {
    av._build_springs();
    av._build_winds();
    av._build_sand();
    av._build_mouths();
  }
  state.counters["nodes"] = double(av._springs_shown.size() + av._winds_shown.size() + av._mouths_shown.size() +
                                   (av._sand_node ? 1 : 0));
  state.SetLabel(ground);
}

void BM_HazardBuildersTown(benchmark::State& state) { builders(state, "last", "arena_town", "winds"); }
BENCHMARK(BM_HazardBuildersTown)->Unit(benchmark::kMillisecond);
void BM_HazardBuildersDunes(benchmark::State& state) { builders(state, "gems", "arena_dunes", "none"); }
BENCHMARK(BM_HazardBuildersDunes)->Unit(benchmark::kMillisecond);
void BM_HazardBuildersWadi(benchmark::State& state) { builders(state, "last", "wadi", "none"); }
BENCHMARK(BM_HazardBuildersWadi)->Unit(benchmark::kMillisecond);

// Under Mesa at 1280x720: the world's frame alone (draws, triangles), and
// the canvas pass over it read back without and with the veil; the read-back
// costs the same either way, so the last two differ by the veil's cost.
enum Scene { NIGHT = 0, HABOOB = 1, FUNNELS = 2 };
enum Pass { WORLD = 0, CANVAS = 1, VEILED = 2 };
void drawn(benchmark::State& state) {
  const Scene scene = Scene(state.range(0));
  const Pass pass = Pass(state.range(1));
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  auto h = battle("last", scene == FUNNELS ? "arena_town" : "oasis+big", scene == FUNNELS ? "winds" : "none", 30.0);
  ArenaView& av = *h->av;
  Brawl& b = *av.brawl;
  Vec2 eye = av.my_hero()->unit->pos;
  if (scene == NIGHT) b.dark = 1.0;
  if (scene == HABOOB) {
    b.mood = "haboob";
    b.mood_on = true;
    b.mood_t = Brawl::HABOOB_TIME / 2;
  }
  if (scene == FUNNELS) {
    b.dark = 0.5;
    eye = b.winds[0];
  }
  av.cam->viewport_size = {1280.0f, 720.0f};
  for (int i = 0; i < 120; ++i) {
    av.cam_target = MapView::v3(eye, 0.6f);
    av._place_camera();
    looks(av, DT);
  }
  auto view = std::make_shared<Viewport3D>(1280, 720);
  view->world = h->av;
  Renderer& r = Renderer::shared();
  view->render();
  auto tex = view->texture();
  auto canvas = [&] {
    return render_canvas(
        1280, 720,
        [&](Canvas& c) {
          c.image(tex, {0, 0, 1280, 720});
          if (pass == VEILED) av._draw_veil(c);
        },
        {Color::black(), false, {1280, 720}});
  };
  for (auto _ : state) {
    r.time += DT;
    looks(av, DT);
    if (pass == WORLD) {
      view->render();
      glFinish();
    } else {
      benchmark::DoNotOptimize(canvas());
    }
  }
  if (pass == WORLD) {
    state.counters["draws"] = r.stats().draws;
    state.counters["triangles"] = double(r.stats().triangles);
  }
  const char* scenes[] = {"night", "haboob", "funnels at dusk"};
  const char* passes[] = {"world", "canvas, no veil", "canvas, veil"};
  state.SetLabel(std::string(scenes[scene]) + ": " + passes[pass]);
}
BENCHMARK(drawn)
    ->Name("BM_HazardFrameDrawn")
    ->ArgsProduct({{NIGHT, HABOOB, FUNNELS}, {WORLD, CANVAS, VEILED}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

}  // namespace
