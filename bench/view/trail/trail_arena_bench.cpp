// The trail's 3D dressing in a chapter-3 fight: pools burning, the fire ring
// and a dark stage's veil over a running battle. A steady frame (sync with
// nothing new, cues, update, the gust overlay) and a stage change (the whole
// layout sunk and rebuilt, then its animations run out), without GL, with
// the heap allocations per frame counted.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "platform/gfx/canvas.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_harness.hpp"
#include "view/battle/match_view.hpp"
#include "view/trail/trail_arena.hpp"

namespace {

using namespace qv;

// Builds the overlay's geometry as the screen's canvas does, then drops it.
struct DropCanvas : Canvas {
 protected:
  void submit(std::span<const CanvasVertex>, std::span<const uint32_t>, const Texture*, const TexturePtr*) override {}
};

struct Bed {
  std::unique_ptr<MatchHarness> h;
  std::unique_ptr<TrailRun> run;
  std::unique_ptr<TrailArena> arena;
  Bed() {
    Ui::set_asset_dir(QV_ASSET_DIR);
    h = std::make_unique<MatchHarness>(Json{{"quality", 2}});
    h->mv->autoplay = true;
    h->mv->map_name = "oasis";
    h->start();
    h->run_to(10.0);
    run = std::make_unique<TrailRun>(*h->mv->sim, h->mv->player, Json{{"chapter", 3}});
    run->ground = std::make_unique<TrailGround>(*run);
    run->stage = 17;
    run->state = "fight";
    run->ground->begin_stage(17, "dark");
    for (int i = 0; i < 3; ++i) run->ground->_add_pool({-8.0f + 6.0f * float(i), 7.0f}, 2.0, 0.0);
    run->ground->gust_left = 2.0;
    arena = std::make_unique<TrailArena>(*h->mv, [this] { return run.get(); });
    arena->sync();
    for (int i = 0; i < 60; ++i) arena->update(1.0 / 60);
  }
};

void BM_TrailArenaFrame(benchmark::State& state) {
  Bed b;
  DropCanvas c;
  const Json burn = {{"c", "burn"}, {"pos", {1.0, 2.0}}};
  const long before = g_allocs.load();
  for (auto _ : state) {
    b.arena->sync();
    b.arena->cue(burn);
    b.arena->update(1.0 / 60);
    c.reset_state();
    b.arena->draw(c);
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["rows"] = double(b.arena->rows.size());
}
BENCHMARK(BM_TrailArenaFrame);

void BM_TrailArenaStageChange(benchmark::State& state) {
  Bed b;
  int stage = 17;
  for (auto _ : state) {
    stage = stage == 17 ? 18 : 17;
    b.run->ground->begin_stage(stage, "");
    b.arena->sync();
    for (int i = 0; i < 40; ++i) b.arena->update(1.0 / 60);
  }
  state.counters["rows"] = double(b.arena->rows.size());
}
BENCHMARK(BM_TrailArenaStageChange)->Unit(benchmark::kMillisecond);

}  // namespace
