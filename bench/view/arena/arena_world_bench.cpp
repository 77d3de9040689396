// The arena's world without GL on ArenaHarness: one frame of the mirror, the
// aim guide and the play camera in a 16-knight last battle on
// "arena_caravan" about 90 s in (topped up to 20 shots and 30 pick-ups when
// the battle has fewer) and in a gems fight, with the heap allocations of
// the frames that make no node counted; the landing frame with 16 knights
// falling; and the whole frame drawn at 1280x720 at quality 0 and 2,
// mid-fight and in the victory show (draws, triangles, the thread's CPU) to
// set beside bench_match_view's BM_MatchFrameDrawn.
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/alloc_counter.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"

namespace {

using namespace qv;

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::unique_ptr<ArenaHarness> battle(const char* mode, const char* ground, double at, int quality = 2) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<ArenaHarness>(Json{{"quality", quality}});
  h->av->mode = mode;
  h->av->hero_id = "rami";
  h->av->arena = ground;
  h->av->twist_ask = "none";
  h->start();
  h->run_to_phase("play", 20000);
  h->run_to(at);
  return h;
}

// Shots and pick-ups enough for the figure, laid about the player's knight.
void top_up(ArenaView& av, size_t shots, size_t picks) {
  const Vec2 c = av.my_hero() && av.my_hero()->unit ? av.my_hero()->unit->pos : Vec2{};
  int64_t id = 1 << 30;
  const char* kinds[] = {"bolt", "orb", "coin", "wave", "flask"};
  for (size_t i = 0; av.brawl->shots.size() < shots; ++i) {
    auto s = std::make_shared<Brawl::Shot>();
    s->id = id++;
    s->kind = kinds[i % 5];
    s->pos = c + Vec2(double(i % 7) * 2.0 - 6.0, double(i / 7) * 2.0 - 3.0);
    s->dir = {1.0f, 0.0f};
    s->team = int(i % 3);
    s->lob = i % 4 == 0;
    s->from = s->pos;
    s->to = s->pos + Vec2(8.0, 0.0);
    s->t = 0.4;
    av.brawl->shots.push_back(s);
  }
  const char* loot[][2] = {{"gem", ""}, {"heart", ""}, {"relic", "might"}, {"tool", "smoke"}, {"relic", "armor"}};
  for (size_t i = 0; av.brawl->pickups.size() < picks; ++i) {
    auto p = std::make_shared<Brawl::Pickup>();
    p->id = id++;
    p->kind = loot[i % 5][0];
    p->spell = loot[i % 5][1];
    p->pos = c + Vec2(double(i % 6) * 3.0 - 8.0, double(i / 6) * 3.0 - 7.0);
    p->age = 3.0;
    av.brawl->pickups.push_back(p);
  }
}

void mirror_bench(benchmark::State& state, const char* mode, const char* ground) {
  auto h = battle(mode, ground, 90.0);
  ArenaView& av = *h->av;
  if (std::string_view(mode) == "last") top_up(av, 20, 30);
  h->hud->aim_kind = "attack";
  h->hud->aim = {0.3f, 0.8f};
  const double dt = 1.0 / 60;
  av._sync_all(dt);  // the nodes, made once
  long allocs = 0;
  for (auto _ : state) {
    av._clock += dt;
    const long before = g_allocs.load();
    av._sync_all(dt);
    av._aim_show();
    av._camera_on(dt);
    allocs += g_allocs.load() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
  state.counters["shots"] = double(av.brawl->shots.size());
  state.counters["pickups"] = double(av.brawl->pickups.size());
  state.counters["heroes"] = double(av.brawl->heroes.size());
  state.SetLabel(std::string(ground) + " at " + std::to_string(int(av.brawl->time)) + " s");
}

void BM_ArenaMirrorLast(benchmark::State& state) { mirror_bench(state, "last", "arena_caravan"); }
BENCHMARK(BM_ArenaMirrorLast)->Unit(benchmark::kMicrosecond);

void BM_ArenaMirrorGems(benchmark::State& state) { mirror_bench(state, "gems", "arena"); }
BENCHMARK(BM_ArenaMirrorGems)->Unit(benchmark::kMicrosecond);

// The first frame of the fall: every knight in the air, marks laid, the
// camera on the player's falling knight.
void BM_ArenaLandingFrame(benchmark::State& state) {
  auto h = battle("last", "arena_caravan", 0.0);
  ArenaView& av = *h->av;
  int falling = 0;
  for (const auto& k : av.brawl->knights) falling += k->falling > 0.0;
  const double dt = 1.0 / 60;
  for (auto _ : state) {
    av._clock += dt;
    av._sync_all(dt);
    av._camera_on(dt);
  }
  state.counters["falling"] = falling;
}
BENCHMARK(BM_ArenaLandingFrame)->Unit(benchmark::kMicrosecond);

void drawn(benchmark::State& state, bool victory) {
  const int q = int(state.range(0));
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  auto h = battle("last", "arena_caravan", 90.0, q);
  ArenaView& av = *h->av;
  if (victory) {
    for (auto& k : av.brawl->knights)
      if (k->idx != av.player) k->alive = false;
    av.brawl->over = true;
    av.brawl->winner = av.player;
    av._crown(av.player);
    av._finish(av.player);
    h->run(60);
  } else {
    top_up(av, 20, 30);
  }
  av.cam->viewport_size = {1280.0f, 720.0f};
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  Settings::fit_view(r.settings, RenderSettings{}, q, false, 720);
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  for (int i = 0; i < 2; ++i) {
    r.render(av, av.cam.get(), out);
    glFinish();
  }
  double cpu = 0.0;
  for (auto _ : state) {
    const double c0 = thread_cpu_ms();
    h->tree.frame(1.0 / 60);
    r.time += 1.0 / 60;
    r.render(av, av.cam.get(), out);
    glFinish();
    cpu += thread_cpu_ms() - c0;
  }
  state.counters["thread_cpu_ms"] = cpu / double(state.iterations());
  state.counters["draws"] = r.stats().draws;
  state.counters["triangles"] = double(r.stats().triangles);
  state.SetLabel(std::string(victory ? "victory show" : "mid-fight") + ", quality " + std::to_string(q));
}

void BM_ArenaWorldDrawn(benchmark::State& state) { drawn(state, false); }
BENCHMARK(BM_ArenaWorldDrawn)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

void BM_ArenaVictoryDrawn(benchmark::State& state) { drawn(state, true); }
BENCHMARK(BM_ArenaVictoryDrawn)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(30);

}  // namespace
