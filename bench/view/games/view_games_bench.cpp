// The minigames: a frame of each game autoplayed at its busiest (frame, game,
// layer update and a recording-canvas draw, with its heap allocations), the
// heads-up layer on the GL canvas, each game's set-up cold and warm with the
// drum sounds apart, and the world drawn at the desktop's quality levels.
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

#include "bench/canvas_frames.hpp"
#include "game/profile.hpp"
#include "net/mini_daily.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/loop/loop.hpp"
#include "bench/view/games/mini_bench.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/games/drum_beat.hpp"
#include "view/games/marksman.hpp"
#include "view/games/shield_wall.hpp"
#include "view/games/tent_pegging.hpp"

namespace qv {
namespace {

using mini_bench::quiet;
using mini_bench::Stage;

std::shared_ptr<MiniGame> make(int which) {
  std::shared_ptr<MiniGame> g;
  switch (which) {
    case 0: g = std::make_shared<DrumBeat>(); g->id = "tabbal"; break;
    case 1: g = std::make_shared<ShieldWall>(); g->id = "faris"; break;
    case 2: g = std::make_shared<TentPegging>(); g->id = "rammah"; break;
    default: g = std::make_shared<Marksman>(); g->id = "rami"; break;
  }
  return g;
}

// Seconds of play at which each game is at its busiest: the fastest rhythm,
// the thickest volleys, the fastest ride, sliding targets in a strong wind.
constexpr double kBusy[] = {29.0, 36.0, 36.0, 30.0};
const char* const kNames[] = {"drum_beat", "shield_wall", "tent_pegging", "marksman"};

// A game in its tree, autoplayed into its busiest stretch.
std::shared_ptr<MiniGame> busy(Stage& s, int which) {
  auto g = make(which);
  g->autoplaying = true;
  s.tree.root().add_child(g);
  while (g->ready_t > 0) s.tree.frame(1.0 / 60.0);
  while (g->round_time - g->t_left < kBusy[which] && !g->over) s.tree.frame(1.0 / 60.0);
  // Bonus and lost seconds aside, ten more seconds of play stay ahead.
  g->t_left = std::max(g->t_left, 12.0);
  return g;
}

void BM_Setup(benchmark::State& state) { mini_bench::setup(state, kNames, make); }
BENCHMARK(BM_Setup)->ArgsProduct({{0, 1, 2, 3}, {0}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Setup)->ArgsProduct({{0, 1, 2, 3}, {1}})->Unit(benchmark::kMillisecond);

void BM_DrumSounds(benchmark::State& state) {
  for (auto _ : state)
    for (int k = 0; k < 3; ++k) benchmark::DoNotOptimize(DrumBeat::_drum(DrumBeat::Kind(k)).data());
}
BENCHMARK(BM_DrumSounds)->Unit(benchmark::kMillisecond);

void BM_GameFrame(benchmark::State& state) {
  quiet();
  const int which = int(state.range(0));
  state.SetLabel(kNames[which]);
  Stage s;
  auto g = busy(s, which);
  RecordingCanvas rc({1280.0f, 720.0f});
  for (int i = 0; i < 30; ++i) {  // warm the pools and the glyphs
    s.tree.frame(1.0 / 60.0);
    rc.clear();
    g->hud->draw(rc);
  }
  const long a0 = g_allocs.load();
  long stepping = 0, frames_allocating = 0;
  for (auto _ : state) {
    const long f0 = g_allocs.load();
    s.tree.frame(1.0 / 60.0);
    stepping += g_allocs.load() - f0;
    frames_allocating += g_allocs.load() != f0;
    rc.clear();
    g->hud->draw(rc);
    benchmark::DoNotOptimize(rc.items().size());
  }
  // The recording canvas keeps a copy of every item it is handed (texts,
  // points): its own allocations are told apart from the frame's.
  state.counters["allocs_per_frame"] = double(g_allocs.load() - a0) / double(state.iterations());
  state.counters["step_allocs_per_frame"] = double(stepping) / double(state.iterations());
  // Frames whose step allocated at all: those with a spawn, a shot or a pop.
  state.counters["allocating_frames"] = double(frames_allocating) / double(state.iterations());
  state.counters["score"] = double(g->score);
}
// 540 frames: nine seconds of play from the busiest point, within the round.
BENCHMARK(BM_GameFrame)->DenseRange(0, 3)->Iterations(540)->Unit(benchmark::kMicrosecond);

// The layer alone on the GL canvas: plate, clock, star, six pops and a burst.
void BM_HudGl(benchmark::State& state) {
  quiet();
  bench_kit::CanvasFrames cf;
  if (!cf.open(state)) return;
  Stage s;
  auto g = make(3);
  s.tree.root().add_child(g);
  while (g->ready_t > 0) s.tree.frame(1.0 / 60.0);
  g->combo = 3;
  g->combo_t = 2;
  for (int i = 0; i < 6; ++i) g->hud->pop({300.0f + 120.0f * float(i), 400.0f}, "Bullseye!  +150", i % 2 == 0);
  g->hud->burst({640.0f, 360.0f}, {Color::white(), Color::rgb(0xFFC531)}, 22);
  cf.run(state, [&](Canvas& c) { g->hud->draw(c); });
}
BENCHMARK(BM_HudGl)->Unit(benchmark::kMicrosecond);

// The world (sky included) of each game at its busiest: width, height, quality.
void BM_World(benchmark::State& state) { mini_bench::world(state, kNames, busy); }
BENCHMARK(BM_World)
    ->ArgsProduct({{0, 1, 2, 3}, {1280}, {720}, {0, 2}})
    ->Args({0, 2400, 1080, 2})
    ->Args({1, 2400, 1080, 2})
    ->Args({2, 2400, 1080, 2})
    ->Args({3, 2400, 1080, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qv
