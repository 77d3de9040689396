// The arena heads-up layer at 1280x720: a busy 16-knight last frame (every
// knight's bar in view, 40 numbers, 6 hit marks, 4 feed rows, every button)
// and a gems frame, each an update plus the GL canvas, with the layer's own
// CPU and its heap allocations per frame; the update alone; and 200 hits in
// one frame through the number pool.
#include <benchmark/benchmark.h>

#include "bench/canvas_frames.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace {

using namespace qv;

struct Busy {
  std::unique_ptr<ArenaHarness> h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  explicit Busy(const char* mode, const char* ground) {
    Ui::set_asset_dir(QV_ASSET_DIR);
    h = std::make_unique<ArenaHarness>(Json{{"quality", 2}});
    h->av->ahud = hud;
    h->av->mode = mode;
    h->av->hero_id = "rami";
    h->av->arena = ground;
    h->av->twist_ask = "none";
    h->start();
    if (h->run_to_phase("land", 4000)) h->av->land_ready();
    h->run_to_phase("play", 20000);
    for (int i = 0; i < 600 && h->av->diving(); ++i) h->run(1);
    h->run(120);
    Brawl& b = *h->av->brawl;
    Brawl::Hero& me = *h->av->my_hero();
    // Every knight stands around the player, in view and hurt.
    int k = 0;
    for (const auto& x : b.heroes) {
      if (x->idx == me.idx || !x->npc.empty() || !x->alive) continue;
      const float a = 0.4f * float(k++);
      x->unit->pos = me.unit->pos + Vec2{std::cos(a), std::sin(a)} * (3.0f + 0.4f * float(k));
      x->unit->hp = x->unit->max_hp * 0.6;
    }
    h->run(2);
    for (auto& [idx, v] : h->av->_views)
      if (v) v->visible = true;
    me.ammo = 1.5;
    for (int i = 0; i < 6; ++i) hud->hit_from({std::cos(float(i)), std::sin(float(i))});
    for (int i = 1; i <= 4; ++i) hud->fell(-1, i, i % 2 == 0);
    refill();
  }
  // The same 40 numbers stay alive frame after frame.
  void refill() {
    if (hud->_numbers.size() < ArenaHud::NUMBERS)
      for (std::size_t i = hud->_numbers.size(); i < ArenaHud::NUMBERS; ++i)
        hud->number(MapView::v3(h->av->my_hero()->unit->pos, 3.0f), std::to_string(100 + i), Ui::GOLD);
    for (auto& n : hud->_numbers) {
      n.on = true;
      n.age = n.life = 0.2;
    }
    for (auto& f : hud->_feed) f.age = 0.5;
    for (auto& d : hud->_dirs) d.age = 0.2;
  }
};

void frame_bench(benchmark::State& state, const char* mode, const char* ground) {
  Busy busy(mode, ground);
  bench_kit::CanvasFrames frames;
  if (!frames.open(state)) return;
  frames.run(
      state,
      [&](Canvas& c) {
        busy.hud->update(1.0 / 60);
        busy.hud->draw(c, {1280.0f, 720.0f});
      },
      3, [&] { busy.refill(); });
  state.counters["numbers"] = double(busy.hud->_numbers.size());
}

void BM_ArenaHudLastFrame(benchmark::State& state) { frame_bench(state, "last", "oasis+big"); }
BENCHMARK(BM_ArenaHudLastFrame)->Unit(benchmark::kMicrosecond);

void BM_ArenaHudGemsFrame(benchmark::State& state) { frame_bench(state, "gems", "arena"); }
BENCHMARK(BM_ArenaHudGemsFrame)->Unit(benchmark::kMicrosecond);

void BM_ArenaHudUpdate(benchmark::State& state) {
  Busy busy("last", "oasis+big");
  busy.hud->update(1.0 / 60);
  const long before = g_allocs.load();
  for (auto _ : state) {
    busy.hud->update(1.0 / 60);
    busy.refill();
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
}
BENCHMARK(BM_ArenaHudUpdate)->Unit(benchmark::kNanosecond);

// 200 hits on 16 heroes in one frame: merges and the pool's slot search.
void BM_ArenaHudBlows(benchmark::State& state) {
  Busy busy("last", "oasis+big");
  const glm::vec3 at{1.0f, 2.0f, 3.0f};
  for (auto _ : state) {
    for (int i = 0; i < 200; ++i) busy.hud->blow(at, i % 16, 120, i % 3 ? Ui::GOLD : Ui::CREAM);
    state.PauseTiming();
    for (auto& n : busy.hud->_numbers) n.on = false;
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ArenaHudBlows)->Unit(benchmark::kMicrosecond);

}  // namespace
