// The squad battle's heads-up layer in a busy ten-squad frame about 90 s in,
// with damage numbers, kill pops, a streak, the feed, a banner and a card
// choice held open: its update alone, its update plus drawing into the GL
// canvas (the thread's CPU), both with heap allocations per frame counted.
// `layer_cpu_ms` is the layer's own part (update and geometry); the rest of
// `thread_cpu_ms` is the driver's, which under llvmpipe sets up every
// triangle on this thread.
#include <benchmark/benchmark.h>

#include "bench/canvas_frames.hpp"
#include "sim/bot.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_harness.hpp"

namespace {

using namespace qv;

// The layer with a bot's thumb on the stick, so the player lives to 90 s.
class ThumbHud : public Hud {
 public:
  Vec2 thumb;
  bool thumb_turbo = false;
  Vec2 move_dir() const override { return thumb; }
  bool turbo() const override { return thumb_turbo; }
};

struct Busy {
  std::unique_ptr<MatchHarness> h = std::make_unique<MatchHarness>(Json{{"quality", 2}});
  std::shared_ptr<ThumbHud> hud = std::make_shared<ThumbHud>();
  Busy() {
    Ui::set_asset_dir(QV_ASSET_DIR);
    h->mv->hud = hud;
    h->mv->map_name = "oasis+big";
    h->start();
    BotBrain bot(*h->mv->sim, h->mv->player, 99);
    for (int i = 0; i < 90 * 30 && !h->mv->sim->over; ++i) {
      if (!h->mv->before_go()) {
        bot.update(Defs::TICK);
        if (const auto* me = h->mv->me()) {
          hud->thumb = me->move;
          hud->thumb_turbo = me->turbo_held;
        }
      }
      h->run(1, Defs::TICK);
    }
    refill();
  }
  void refill() {
    Sim::Squad* me = h->mv->me();
    const glm::vec3 at = me ? glm::vec3(me->pos.x, 1.5f, me->pos.y) : glm::vec3(0);
    while (hud->numbers.size() < Hud::DAMAGE_MAX) hud->damage_number(at, 17, false);
    if (hud->pops.size() < 4) hud->kill_pop(at, 3, Hud::RED);
    if (hud->feeds.size() < Hud::FEED_MAX) hud->feed("Storm square closing");
    if (!hud->banner_now) hud->banner("You're in the lead!", Hud::GOLD);
    if (me && !me->pending && !me->units.empty() && me->units.front()) {
      Sim::Offer o;
      o.options = {me->units.front()->def_id, std::string(Defs::UNITS.at(2).id), std::string(Defs::UNITS.at(5).id)};
      me->pending = o;
    }
  }
};

void BM_HudUpdate(benchmark::State& state) {
  Busy b;
  const long before = g_allocs.load();
  for (auto _ : state) {
    b.hud->update(1.0 / 60);
    b.hud->streak_age = 0.5;
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.SetLabel(b.hud->results ? "results shown" : "in play");
}
BENCHMARK(BM_HudUpdate)->Unit(benchmark::kMicrosecond);

void BM_HudFrameDrawn(benchmark::State& state) {
  if (!bench_kit::gl_ready(state)) return;
  Busy b;
  bench_kit::CanvasFrames f;
  if (!f.open(state)) return;
  f.run(state, [&](GlCanvas& c) {
    b.hud->update(1.0 / 60);
    b.hud->streak_age = 0.5;
    b.hud->draw(c, {1280, 720});
  });
  state.counters["vertices"] = double(f.c.vertex_count());
  state.SetLabel(b.hud->results ? "results shown" : "in play");
}
BENCHMARK(BM_HudFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
