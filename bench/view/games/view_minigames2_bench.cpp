// Falcon hunt and hot iron (more games to join): a 1/60 s frame of the game's
// own work at its busiest with autoplay on (autoplay, _play and draw_play on
// the recording canvas) with its heap allocations, each game's set-up cold
// and warm, and the world drawn at the desktop's quality levels and sizes.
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
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/games/falcon_hunt.hpp"
#include "view/games/hot_iron.hpp"

namespace qv {
namespace {

void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Ui::set_asset_dir(QV_ASSET_DIR);
  Profile::enabled = false;
  Profile::data = Json::object();
  T::set_lang("en");
  MiniSeams s;
  s.play = [](std::string_view, float, double) {};
  s.music = [](std::string_view) {};
  s.say = [](std::string_view) {};
  s.feel = [](std::string_view) {};
  s.event = [](std::string_view, const Json&) {};
  s.submit = [](int64_t, int64_t) {};
  s.start = [](std::function<void(bool)> done) { done(true); };
  MiniSeams::now() = s;
}

struct Stage {
  FrameLoop loop;
  SceneTree tree{&loop};
};

enum Which { FALCON, IRON };
const char* const kNames[] = {"falcon_hunt", "hot_iron"};

std::shared_ptr<MiniGame> make(int which) {
  std::shared_ptr<MiniGame> g;
  if (which == FALCON) {
    g = std::make_shared<FalconHunt>();
    g->id = "saqqar";
  } else {
    g = std::make_shared<HotIron>();
    g->id = "haddad";
  }
  return g;
}

// Nine birds in the sky: three flocks of sandgrouse across it.
void fill_sky(FalconHunt& g) {
  for (auto& b : g.birds) b.model.node->free();
  g.birds.clear();
  for (int f = 0; f < 3; ++f) {
    for (int i = 0; i < 3; ++i) {
      FalconHunt::Bird b;
      b.id = g._next_id++;
      b.kind = FalconHunt::SANDGROUSE;
      b.pos = {-12.0f + 9.0f * float(f) - 1.8f * float(i), 6.0f + 2.5f * float(f)};
      b.base_y = b.pos.y;
      b.vel = {f % 2 == 0 ? 0.2f : -0.2f, 0};  // slow: they stay in the sky through the run
      b.model = FalconHunt::bird_node(FalconHunt::KINDS[FalconHunt::SANDGROUSE]);
      g.add_child(b.model.node);
      g.birds.push_back(std::move(b));
    }
  }
}

// A game in its tree, autoplayed late into its round and held at its busiest.
std::shared_ptr<MiniGame> busy(Stage& s, int which) {
  auto g = make(which);
  g->autoplaying = true;
  s.tree.root().add_child(g);
  while (g->ready_t > 0) s.tree.frame(1.0 / 60.0);
  while (g->round_time - g->t_left < 36 && !g->over) s.tree.frame(1.0 / 60.0);
  g->t_left = 30;
  if (which == FALCON) {
    auto& f = static_cast<FalconHunt&>(*g);
    fill_sky(f);
    f.spawn_t = 1e9;
  } else {
    // Four live spots, kept hot and never struck (the autoplay waits for them).
    auto& h = static_cast<HotIron&>(*g);
    h.spots.clear();
    for (int i = 0; i < 4; ++i) {
      HotIron::Spot sp;
      sp.id = h._next_id++;
      sp.at = 0.15 + 0.23 * i;
      sp.heat = 1.0 - 0.2 * i;
      sp.life = 1e9;
      sp.when = 1e9;
      h.spots.push_back(sp);
    }
    h.spawn_t = 1e9;
  }
  return g;
}

void BM_MiniSetup(benchmark::State& state) {
  quiet();
  const int which = int(state.range(0));
  state.SetLabel(std::string(kNames[which]) + (state.range(1) ? " warm" : " cold"));
  Stage s;
  if (state.range(1)) {
    auto g = make(which);
    s.tree.root().add_child(g);
    g->free();
  }
  for (auto _ : state) {
    auto g = make(which);
    s.tree.root().add_child(g);
    state.PauseTiming();
    g->free();
    s.tree.frame(0.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MiniSetup)->ArgsProduct({{FALCON, IRON}, {0}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MiniSetup)->ArgsProduct({{FALCON, IRON}, {1}})->Unit(benchmark::kMillisecond);

// The game's own work in one frame: its autoplay, its play step and its layer
// on the recording canvas (whose own copies of what it is handed are counted
// apart from the step's).
void BM_MiniOwnFrame(benchmark::State& state) {
  quiet();
  const int which = int(state.range(0));
  state.SetLabel(kNames[which]);
  Stage s;
  auto g = busy(s, which);
  RecordingCanvas rc({1280.0f, 720.0f});
  const double dt = 1.0 / 60.0;
  auto step = [&] {
    g->autoplay(dt);
    g->_play(dt);
  };
  for (int i = 0; i < 30; ++i) {
    step();
    rc.clear();
    g->draw_play(rc);
  }
  long stepping = 0, frames_allocating = 0;
  for (auto _ : state) {
    const long f0 = g_allocs.load();
    step();
    stepping += g_allocs.load() - f0;
    frames_allocating += g_allocs.load() != f0;
    rc.clear();
    g->draw_play(rc);
    benchmark::DoNotOptimize(rc.items().size());
    if (which == FALCON) {
      // Keep the falcon on the arm and the sky full: every frame aims anew.
      auto& f = static_cast<FalconHunt&>(*g);
      state.PauseTiming();
      if (f.falcon.state != FalconHunt::ARM || f.birds.size() != 9) {
        f._land();
        fill_sky(f);
      }
      f._think = 1.0;
      state.ResumeTiming();
    }
  }
  state.counters["step_allocs_per_frame"] = double(stepping) / double(state.iterations());
  state.counters["allocating_frames"] = double(frames_allocating) / double(state.iterations());
}
BENCHMARK(BM_MiniOwnFrame)->DenseRange(FALCON, IRON)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A falcon in flight through the nine birds: dive, strike, return (a strike
// frame allocates; the others must not).
void BM_FalconFlight(benchmark::State& state) {
  quiet();
  Stage s;
  auto g = busy(s, FALCON);
  auto& f = static_cast<FalconHunt&>(*g);
  f.autoplaying = false;
  long stepping = 0, frames_allocating = 0;
  for (auto _ : state) {
    if (f.falcon.state == FalconHunt::ARM) {
      state.PauseTiming();
      fill_sky(f);
      f.press(f.to_screen({14.0f, 3.0f, FalconHunt::PLANE_Z}));  // an empty strike: a miss pops, no catch
      state.ResumeTiming();
    }
    const long f0 = g_allocs.load();
    f._play(1.0 / 60.0);
    stepping += g_allocs.load() - f0;
    frames_allocating += g_allocs.load() != f0;
  }
  state.counters["step_allocs_per_frame"] = double(stepping) / double(state.iterations());
  state.counters["allocating_frames"] = double(frames_allocating) / double(state.iterations());
}
BENCHMARK(BM_FalconFlight)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The world of each game at its busiest: width, height, quality.
void BM_MiniWorld(benchmark::State& state) {
  quiet();
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int which = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2)), q = int(state.range(3));
  state.SetLabel(kNames[which]);
  Settings::forced["quality"] = q;
  Stage s;
  auto g = busy(s, which);
  auto view = std::make_shared<Viewport3D>(w, h, "minigame_bench");
  Settings::fit_view(view->settings, RenderSettings{}, q, false, h);
  view->world = std::static_pointer_cast<Node3D>(g->shared_from_this());
  for (int i = 0; i < 3; ++i) view->render();
  for (auto _ : state) {
    s.tree.frame(1.0 / 60.0);
    view->render();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  view->world.reset();
  Settings::forced.erase("quality");
}
BENCHMARK(BM_MiniWorld)
    ->ArgsProduct({{FALCON, IRON}, {1280}, {720}, {0, 2}})
    ->Args({FALCON, 2400, 1080, 2})
    ->Args({IRON, 2400, 1080, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qv
