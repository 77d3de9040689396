// The arena pick screen at 1280x720 over a screen waiting in its pick phase:
// an offline last-knight pick (cards, art, badge, stats, rank bar, day's box,
// oath slot), the same with the oath picker open, a gems pick and an online
// pick (the ranked tag), each an update plus the GL canvas, with the layer's
// own CPU and its heap allocations per frame.
#include <benchmark/benchmark.h>

#include "bench/canvas_frames.hpp"
#include "game/profile.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"

namespace {

using namespace qv;

struct Picking {
  std::unique_ptr<ArenaHarness> h;
  std::shared_ptr<ArenaHud> hud = std::make_shared<ArenaHud>();
  Picking(const char* mode, bool picker, const char* url = "") {
    Ui::set_asset_dir(QV_ASSET_DIR);
    h = std::make_unique<ArenaHarness>(Json{{"quality", 2}});
    Json& f = Profile::data["fighters"];
    for (const char* id : {"sayyaf", "rami", "faris", "hakeem"}) f[id]["unlocked"] = true;
    f["rami"]["level"] = 20;
    Profile::data["arena_hero"] = "rami";
    h->av->ahud = hud;
    h->av->mode = mode;
    h->av->net_url = url;
    h->start();
    hud->_oath_open = picker;
    hud->_press["oaths"] = 3.0;
  }
};

void pick_bench(benchmark::State& state, const char* mode, bool picker, const char* url = "") {
  Picking p(mode, picker, url);
  bench_kit::CanvasFrames frames;
  if (!frames.open(state)) return;
  frames.run(state, [&](Canvas& c) {
    p.hud->update(1.0 / 60);
    p.hud->draw(c, {1280.0f, 720.0f});
  });
}

void BM_ArenaPickLast(benchmark::State& state) { pick_bench(state, "last", false); }
BENCHMARK(BM_ArenaPickLast)->Unit(benchmark::kMicrosecond);

void BM_ArenaPickOathPicker(benchmark::State& state) { pick_bench(state, "last", true); }
BENCHMARK(BM_ArenaPickOathPicker)->Unit(benchmark::kMicrosecond);

void BM_ArenaPickGems(benchmark::State& state) { pick_bench(state, "gems", false); }
BENCHMARK(BM_ArenaPickGems)->Unit(benchmark::kMicrosecond);

// Online: the ranked tag in place of the rank bar and the day's box.
void BM_ArenaPickOnline(benchmark::State& state) { pick_bench(state, "last", false, "ws://arena.test"); }
BENCHMARK(BM_ArenaPickOnline)->Unit(benchmark::kMicrosecond);

}  // namespace
