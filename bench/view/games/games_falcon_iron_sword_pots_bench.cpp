// Falcon hunt, hot iron, sword trial and fire pots: a 1/60 s frame of the
// game's own work at its busiest with autoplay on (autoplay, _play and
// draw_play on the recording canvas) with its heap allocations, told apart
// for frames with and without an event; a seven-ghoul pack; each game's
// set-up cold and warm; and the world at the desktop's qualities and sizes.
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
#include "bench/view/games/mini_bench.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/games/falcon_hunt.hpp"
#include "view/games/fire_pots.hpp"
#include "view/games/hot_iron.hpp"
#include "view/games/sword_trial.hpp"

namespace qv {
namespace {

using mini_bench::quiet;
using mini_bench::Stage;

enum Which { FALCON, IRON, SWORD, POTS };
const char* const kNames[] = {"falcon_hunt", "hot_iron", "sword_trial", "fire_pots"};

std::shared_ptr<MiniGame> make(int which) {
  std::shared_ptr<MiniGame> g;
  switch (which) {
    case FALCON: g = std::make_shared<FalconHunt>(); g->id = "saqqar"; break;
    case IRON: g = std::make_shared<HotIron>(); g->id = "haddad"; break;
    case SWORD: g = std::make_shared<SwordTrial>(); g->id = "sayyaf"; break;
    default: g = std::make_shared<FirePots>(); g->id = "naffat"; break;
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

// Six targets up in the air, at the top of their flights, and twenty pieces.
void fill_yard(SwordTrial& g) {
  while (g.targets.size() < 6) {
    SwordTrial::Target t;
    t.id = g._next_id++;
    const size_t i = g.targets.size();
    t.kind = i == 0 ? SwordTrial::JAR : i % 2 ? SwordTrial::BALE : SwordTrial::BUNDLE;
    t.node = g._target(t.kind, &t.top, &t.bottom);
    t.node->position = {i == 0 ? -4.5f : -1.0f + 1.8f * float(i), 6.5f, SwordTrial::PLANE_Z};
    t.vel = {0, 6.0f, 0};
    t.spin = 2.0f;
    g.add_child(t.node);
    g.targets.push_back(std::move(t));
  }
  for (auto& t : g.targets) {
    t.node->position.y = 6.5f;
    t.vel.y = 0.5f;
  }
  while (g.pieces.size() < 20) {
    SwordTrial::Piece p;
    p.node = std::make_shared<Node3D>("piece");
    Art::box(*p.node, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, SwordTrial::CLAY);
    p.node->position = {float(g.pieces.size()) * 0.4f - 4, 3, SwordTrial::PLANE_Z};
    p.spin = 4;
    p.life = 1e9;
    g.add_child(p.node);
    g.pieces.push_back(std::move(p));
  }
  for (auto& p : g.pieces) {
    p.node->position.y = 3;
    p.vel = {0.5f, 4.0f, 0};
  }
}

// Twenty foes far down the field and three fires near the fence, none in the others' way.
void fill_field(FirePots& g) {
  while (g.foes.size() < 20) g._pack(0.9);
  while (g.foes.size() > 20) {
    g.foes.back().node->free();
    g.foes.pop_back();
  }
  for (size_t i = 0; i < g.foes.size(); ++i) {
    g.foes[i].pos = {-8.0f + 0.8f * float(i), -16.0f - float(i % 3)};
    g.foes[i].speed = 0.5f;
  }
  // The pots' own fires go (they would burn the field bare); three stay by the fence.
  for (size_t i = g.fires.size(); i-- > 0;)
    if (g.fires[i].at.y != -3.0f) {
      g.fires[i].node->free();
      g.fires.erase(g.fires.begin() + std::ptrdiff_t(i));
    }
  while (g.fires.size() < 3) g._fire({-6.0f + 6.0f * float(g.fires.size()), -3.0f});
  for (auto& f : g.fires) f.t = 0.2;
}

// Events of a frame: what may allocate (a spawn, a throw, a cut, a burst, a pop).
long events(MiniGame& g) {
  long n = long(g.hud->_pops.size()) * 1000 + long(g.hud->_rings.size()) * 100 + long(g.count) * 7;
  if (auto* f = dynamic_cast<FalconHunt*>(&g)) n += f->_spawns + f->_strikes;
  if (auto* h = dynamic_cast<HotIron*>(&g)) n += long(h->_spawned);
  if (auto* s = dynamic_cast<SwordTrial*>(&g)) n += s->_thrown + s->_cuts + s->_broken;
  if (auto* p = dynamic_cast<FirePots*>(&g)) n += p->_throws + p->_bursts + p->_made;
  return n;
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
  } else if (which == IRON) {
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
  } else if (which == SWORD) {
    auto& w = static_cast<SwordTrial&>(*g);
    w.spawn_t = 1e9;
    w.queue.clear();
    fill_yard(w);
  } else {
    auto& p = static_cast<FirePots&>(*g);
    p.pack_t = 1e9;
    fill_field(p);
  }
  return g;
}

void BM_MiniSetup(benchmark::State& state) { mini_bench::setup(state, kNames, make); }
BENCHMARK(BM_MiniSetup)->ArgsProduct({{FALCON, IRON, SWORD, POTS}, {0}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MiniSetup)->ArgsProduct({{FALCON, IRON, SWORD, POTS}, {1}})->Unit(benchmark::kMillisecond);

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
  long quiet_allocs = 0, quiet_frames = 0, event_frames = 0, canvas_allocs = 0;
  for (auto _ : state) {
    const long e0 = events(*g), f0 = g_allocs.load();
    step();
    const long f1 = g_allocs.load();
    rc.clear();
    g->draw_play(rc);
    benchmark::DoNotOptimize(rc.items().size());
    state.PauseTiming();
    canvas_allocs += g_allocs.load() - f1;
    if (events(*g) == e0) {
      ++quiet_frames;
      quiet_allocs += f1 - f0;
    } else {
      ++event_frames;
    }
    // Held at its busiest.
    if (which == FALCON) {
      auto& f = static_cast<FalconHunt&>(*g);
      if (f.falcon.state == FalconHunt::ARM && f.birds.size() != 9) fill_sky(f);
    } else if (which == SWORD) {
      fill_yard(static_cast<SwordTrial&>(*g));
    } else if (which == POTS) {
      fill_field(static_cast<FirePots&>(*g));
    }
    state.ResumeTiming();
  }
  // The recording canvas keeps a copy of every item it is handed (points of
  // arcs and lines): its own allocations are told apart from the step's.
  state.counters["quiet_frames"] = double(quiet_frames);
  state.counters["event_frames"] = double(event_frames);
  state.counters["step_allocs_per_quiet_frame"] = quiet_frames ? double(quiet_allocs) / double(quiet_frames) : 0.0;
  state.counters["canvas_allocs_per_frame"] = double(canvas_allocs) / double(state.iterations());
}
BENCHMARK(BM_MiniOwnFrame)->DenseRange(FALCON, POTS)->Iterations(600)->Unit(benchmark::kMicrosecond);

// A seven-ghoul pack made: the characters built, placed and running.
void BM_GhoulPack(benchmark::State& state) {
  quiet();
  Stage s;
  auto g = std::static_pointer_cast<FirePots>(make(POTS));
  s.tree.root().add_child(g);
  for (auto _ : state) {
    for (int i = 0; i < 7; ++i) g->_foe(FirePots::GHOUL, {-3.0f + float(i), -20.0f}, 2.6f);
    state.PauseTiming();
    for (auto& f : g->foes) f.node->free();
    g->foes.clear();
    s.tree.frame(0.0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_GhoulPack)->Unit(benchmark::kMillisecond);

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
void BM_MiniWorld(benchmark::State& state) { mini_bench::world(state, kNames, busy); }
BENCHMARK(BM_MiniWorld)
    ->ArgsProduct({{FALCON, IRON, SWORD, POTS}, {1280}, {720}, {0, 2}})
    ->ArgsProduct({{FALCON, IRON, SWORD, POTS}, {2400}, {1080}, {2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qv
