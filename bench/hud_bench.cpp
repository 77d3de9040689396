// The squad battle's heads-up layer in a busy ten-squad frame about 90 s in,
// with damage numbers, kill pops, a streak, the feed, a banner and a card
// choice held open: its update alone, its update plus drawing into the GL
// canvas (the thread's CPU), both with heap allocations per frame counted.
// `layer_cpu_ms` is the layer's own part (update and geometry); the rest of
// `thread_cpu_ms` is the driver's, which under llvmpipe sets up every
// triangle on this thread.
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/alloc_counter.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/window/window.hpp"
#include "sim/bot.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/hud.hpp"
#include "view/match_harness.hpp"

namespace {

using namespace qv;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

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
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  Busy b;
  RenderTarget rt;
  rt.create(1280, 720, false);
  GlCanvas c;
  if (!c.init()) {
    state.SkipWithError("no GL canvas");
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, rt.fbo());
  auto frame = [&] {
    b.hud->update(1.0 / 60);
    b.hud->streak_age = 0.5;
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    b.hud->draw(c, {1280, 720});
    c.end();
  };
  for (int i = 0; i < 3; ++i) frame();  // glyphs and textures before the timing
  glFinish();
  // The whole frame, and the part before the canvas hands its batches to GL
  // (under llvmpipe the driver's triangle set-up runs on this thread too).
  double cpu = 0.0, layer = 0.0;
  const uint64_t tris = c.triangles();
  const long before = g_allocs.load();
  for (auto _ : state) {
    const double t0 = thread_cpu_ms();
    b.hud->update(1.0 / 60);
    b.hud->streak_age = 0.5;
    c.begin({1280, 720}, 0, 0, 1280, 720, 720);
    b.hud->draw(c, {1280, 720});
    const double t1 = thread_cpu_ms();
    c.end();
    const double t2 = thread_cpu_ms();
    cpu += t2 - t0;
    layer += t1 - t0;
  }
  glFinish();
  const double n = double(state.iterations());
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / n;
  state.counters["thread_cpu_ms"] = cpu / n;
  state.counters["layer_cpu_ms"] = layer / n;
  state.counters["triangles"] = double(c.triangles() - tris) / n;
  state.counters["draw_calls"] = c.draw_calls();
  state.counters["vertices"] = double(c.vertex_count());
  state.SetLabel(b.hud->results ? "results shown" : "in play");
}
BENCHMARK(BM_HudFrameDrawn)->Unit(benchmark::kMicrosecond);

}  // namespace
