// The arena screen without GL on ArenaHarness: a 1/60 s frame of an offline
// last battle on "oasis+big" with 15 bots about 60 s in, a frame that owes 8
// steps, a gems frame, all with the heap allocations per frame counted; the
// offline start on "arena_town" with its map view rebuilt; and the landing
// map drawn on the GL canvas at 1280x720 (the layer's own CPU and the whole);
// the events of a busy step, a frame in the final blow beside a play one,
// and the results screen on the GL canvas.
#include <benchmark/benchmark.h>

#include "bench/canvas_frames.hpp"
#include "sim/brawl_bot.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_harness.hpp"
#include "view/arena/arena_hud.hpp"
#include "game/arena_rank.hpp"

namespace {

using namespace qv;

std::unique_ptr<ArenaHarness> battle(const char* mode, const char* ground, double at) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<ArenaHarness>(Json{{"quality", 2}});
  h->av->mode = mode;
  h->av->hero_id = "rami";
  h->av->arena = ground;
  h->av->twist_ask = "none";
  h->start();
  h->run_to_phase("play", 20000);
  h->run_to(at);
  return h;
}

void frame_bench(benchmark::State& state, const char* mode, const char* ground) {
  auto h = battle(mode, ground, 60.0);
  h->run(30);
  const long before = g_allocs.load();
  for (auto _ : state) h->tree.frame(1.0 / 60);
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["heroes"] = double(h->av->brawl->heroes.size());
  state.counters["bots"] = double(h->av->_abots ? h->av->_abots->bots().size() : 0);
  state.SetLabel("battle at " + std::to_string(int(h->av->brawl->time)) + " s");
}

void BM_ArenaLastFrame(benchmark::State& state) { frame_bench(state, "last", "oasis+big"); }
// 300 frames: five seconds of battle from 60 s on, before the battle thins out.
BENCHMARK(BM_ArenaLastFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The same frame with battle time held (a hit-stop): the screen's own share.
void BM_ArenaLastFrameHeld(benchmark::State& state) {
  auto h = battle("last", "oasis+big", 60.0);
  h->run(30);
  const long before = g_allocs.load();
  for (auto _ : state) {
    h->av->_freeze = 1.0;
    h->tree.frame(1.0 / 60);
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
}
BENCHMARK(BM_ArenaLastFrameHeld)->Unit(benchmark::kMicrosecond);

void BM_ArenaGemsFrame(benchmark::State& state) { frame_bench(state, "gems", "arena"); }
BENCHMARK(BM_ArenaGemsFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_ArenaFrameOwing8Steps(benchmark::State& state) {
  auto h = battle("last", "oasis+big", 60.0);
  long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (h->av->brawl->over) h = battle("last", "oasis+big", 60.0);
    h->av->_acc = 8 * Defs::TICK;
    const long before = g_allocs.load();
    state.ResumeTiming();
    h->av->frame(0.0);
    allocs += g_allocs.load() - before;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_ArenaFrameOwing8Steps)->Unit(benchmark::kMicrosecond)->Iterations(200);

// The offline start with the map view rebuilt and 16 actors (models cached
// after the first pass).
void BM_ArenaBegin(benchmark::State& state) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  ArenaHarness h(Json{{"quality", 2}});
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.av->arena = "arena_town";
  h.start();
  for (auto _ : state) {
    state.PauseTiming();
    h.av->_replace_map("arena");
    state.ResumeTiming();
    h.av->begin("rami");
  }
  state.counters["actors"] = double(h.av->_views.size());
}
BENCHMARK(BM_ArenaBegin)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ArenaLandingMap(benchmark::State& state) {
  bench_kit::CanvasFrames f;
  if (!f.open(state)) return;
  Ui::set_asset_dir(QV_ASSET_DIR);
  ArenaHarness h;
  auto hud = std::make_shared<ArenaHud>();
  h.av->ahud = hud;
  h.av->mode = "last";
  h.av->hero_id = "rami";
  h.av->arena = "oasis+big";
  h.start();
  h.run_to_phase("land");
  while (h.av->phase_t < 7.0) h.run(1);
  f.run(state, [&](Canvas& c) { hud->draw(c, {1280, 720}); });
}
BENCHMARK(BM_ArenaLandingMap)->Unit(benchmark::kMicrosecond);

// A busy step's 40 events, three of them knock-outs by the player, through
// the recording seams; the fallen knights' actors are stood again off the clock.
void BM_ArenaBusyStepEvents(benchmark::State& state) {
  auto h = battle("last", "oasis+big", 30.0);
  ArenaView& av = *h->av;
  Brawl& b = *av.brawl;
  av._abots.reset();
  std::vector<int> foes;
  for (const auto& k : b.heroes)
    if (k->is_knight() && k->alive && k->unit && k->idx != av.player) foes.push_back(k->idx);
  if (foes.size() < 6) {
    state.SkipWithError("too few knights standing");
    return;
  }
  const Vec2 near = b.hero(av.player)->unit ? b.hero(av.player)->unit->pos : Vec2{};
  std::vector<Brawl::Event> step;
  for (int i = 0; i < 37; ++i) {
    const int who = foes[size_t(i) % foes.size()];
    const Vec2 at = near + Vec2{float(i % 7) - 3.0f, float(i % 5) - 2.0f};
    switch (i % 8) {
      case 0: step.push_back(Brawl::Event("fire").set("hero", who).set("dir", Vec2{0.0f, 1.0f})); break;
      case 1: step.push_back(Brawl::Event("shot_end").set("pos", at).set("kind", "bolt").set("wall", i % 3 == 0)); break;
      case 2: step.push_back(Brawl::Event("heal").set("amount", 120.0).set("pos", at)); break;
      case 3: step.push_back(Brawl::Event("blocked").set("pos", at)); break;
      case 4: step.push_back(Brawl::Event("dodged").set("hero", who).set("pos", at)); break;
      case 5:
        step.push_back(Brawl::Event("take").set("id", int64_t(1)).set("hero", who).set("pos", at).set("power", false)
                           .set("what", "gem").set("relic", ""));
        break;
      case 6: step.push_back(Brawl::Event("kit").set("hero", who).set("pos", at)); break;
      default: step.push_back(Brawl::Event("stand").set("hero", who).set("pos", at)); break;
    }
  }
  for (int i = 0; i < 3; ++i) {
    const Brawl::Hero& k = *b.hero(foes[size_t(i)]);
    step.push_back(Brawl::Event("die").set("id", k.unit->id).set("hero", k.idx).set("team", k.team)
                       .set("by", av.player).set("pos", k.unit->pos).set("def", k.def_id).set("gems", 0).set("npc", ""));
  }
  long allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 3; ++i) av._stand(*b.hero(foes[size_t(i)]));
    av._kos_row = 0;
    av._later.clear();
    h->fb->clear();
    h->hud->told.clear();
    h->hud->banners.clear();
    b.events = step;
    const long before = g_allocs.load();
    state.ResumeTiming();
    av._events();
    allocs += g_allocs.load() - before;
  }
  state.counters["events"] = double(step.size());
  state.counters["allocs_per_step"] = double(allocs) / double(state.iterations());
}
BENCHMARK(BM_ArenaBusyStepEvents)->Unit(benchmark::kMicrosecond);

// A frame in the middle of the final blow (held there), against BM_ArenaLastFrame.
void BM_ArenaBlowFrame(benchmark::State& state) {
  auto h = battle("last", "oasis+big", 60.0);
  h->run(30);
  ArenaView& av = *h->av;
  const Brawl::Hero* me = av.my_hero();
  av._last_fall = {me && me->unit ? me->unit->pos : Vec2{}, av.player};
  av._fell_seen = true;
  h->hud->watch_on = true;  // a player already out still sees the blow
  if (!av._blow_start(Brawl::Event("over").set("winner", av.player))) {
    state.SkipWithError("no blow");
    return;
  }
  const long before = g_allocs.load();
  for (auto _ : state) {
    av._blow_t = 0.3;
    h->tree.frame(1.0 / 60);
  }
  state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["scale"] = SceneTree::time_scale();
  av._blow_t = -1.0;
  av._blow_end.reset();
  SceneTree::set_time_scale(1.0);
}
BENCHMARK(BM_ArenaBlowFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The results of a fallen knight's last battle with 8 rows, the rank bar
// counting, the rewards plate, two day's cards and the seals, 2 s in, on the
// GL canvas at 1280x720.
void BM_ArenaResults(benchmark::State& state) {
  bench_kit::CanvasFrames f;
  if (!f.open(state)) return;
  auto h = battle("last", "oasis+big", 20.0);
  auto hud = std::make_shared<ArenaHud>();
  h->av->ahud = hud;
  hud->attach(h->av.get());
  hud->size = {1280, 720};
  Brawl::Hero& me = *h->av->my_hero();
  me.alive = false;
  me.place = 12;
  h->av->place = 12;
  h->av->phase = "over";
  h->av->rank = Json{{"before", 190}, {"after", 262}, {"gain", 72}, {"up", true},
                     {"done", Json::array({"top3", "kos"})}, {"bonus", 40}, {"seal", "stand"}, {"kos", 2}};
  h->av->paid = Json{{"trophies", 14}, {"coins", 46}, {"cards", 6}, {"streak", 3}, {"bonus", 0.2}};
  hud->_result = -1;
  hud->_result_age = 2.0;
  f.run(state, [&](Canvas& c) { hud->_draw_result(c, *h->av->brawl); }, 8);
  state.counters["rows"] = double(hud->_result_rows(*h->av->brawl).size());
}
BENCHMARK(BM_ArenaResults)->Unit(benchmark::kMicrosecond);

}  // namespace
