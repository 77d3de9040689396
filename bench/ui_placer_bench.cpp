// The mark placer on a crowded frame: the squad battle's buttons and plates,
// ten name tags, five with chat words, and six price tags bunched by the
// controls, then thirty damage numbers; with the allocations a frame makes
// once its storage has grown (none are expected).
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench/alloc_counter.hpp"
#include "ui/mark_placer.hpp"

namespace {

using qv::MarkPlacer;
using qv::Rect;
using qv::Vec2;
using Kind = MarkPlacer::Kind;

int crowded_frame(MarkPlacer& p, int frame) {
  p.begin({4, 4, 1272, 712});
  // The frame: clock, gem and coin plates, ranking, minimap, event line, feed.
  for (const Rect r : {Rect{544, 36, 192, 68}, Rect{30, 42, 184, 56}, Rect{1066, 42, 184, 56}, Rect{24, 110, 258, 156},
                       Rect{1066, 110, 184, 184}, Rect{420, 114, 440, 64}, Rect{34, 296, 340, 80}})
    p.fixed(r);
  // The stick, turbo, two powers, two spells, the chat button.
  for (const auto& [c, r] : {std::pair{Vec2{180, 560}, 107.0f},
                             {Vec2{1150, 600}, 74.0f},
                             {Vec2{1000, 640}, 84.0f},
                             {Vec2{1010, 500}, 64.0f},
                             {Vec2{1160, 440}, 66.0f},
                             {Vec2{1080, 350}, 50.0f},
                             {Vec2{880, 660}, 40.0f}})
    p.fixed_round(c, r);
  const float sway = 20.0f * std::sin(0.1f * float(frame));
  int shown = 0;
  for (int i = 0; i < 6; ++i)
    shown += p.place({Kind::Price, {900.0f + 50.0f * float(i) + sway, 420.0f + 40.0f * float(i % 3), 132, 66}}).shown;
  for (int i = 0; i < 10; ++i) {
    const Vec2 a{700.0f + 60.0f * float(i % 5) + sway, 300.0f + 90.0f * float(i / 5)};
    shown += p.place({Kind::Name, {a.x - 90, a.y - 22, 220, 42}}).shown;
    if (i % 2 == 0) shown += p.place({Kind::Chat, {a.x - 50, a.y - 80, 100, 44}}).shown;
  }
  for (int i = 0; i < 30; ++i)
    shown += p.place({Kind::Number, {860.0f + 10.0f * float(i) + sway, 380.0f + 6.0f * float(i % 5), 70, 60}}).shown;
  return shown;
}

void BM_PlacerCrowdedFrame(benchmark::State& state) {
  MarkPlacer p;
  int frame = 0;
  for (int i = 0; i < 64; ++i) crowded_frame(p, frame++);  // the storage grows to the frame's size
  const long before = g_allocs.load();
  int shown = 0;
  for (auto _ : state) shown = crowded_frame(p, frame++);
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["marks_shown"] = shown;
}
BENCHMARK(BM_PlacerCrowdedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
