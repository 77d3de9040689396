// Battle actors and effects: a step of both full particle layers and of a
// full spark pool (with the heap allocations counted), a shown and an
// off-screen actor's sync, and the oasis with a ten-squad bot battle at 60 s
// and 150 s, an actor per unit synced each frame, from the squad screen's
// camera over the player's squad at 1280x720, quality 0 and 2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "bench/alloc_counter.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "sim/battle_driver.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/art/fx.hpp"
#include "view/art/sparks.hpp"
#include "view/art/unit_view.hpp"
#include "view/world/map_view.hpp"

namespace {

using namespace qv;

void setup() { Ui::set_asset_dir(QV_ASSET_DIR); }

void BM_FxStepFull(benchmark::State& state) {
  Fx fx;
  for (int i = 0; i < Fx::MAX; ++i) {
    fx.bit(true, Fx::FLARE, {0, 1, 0}, {1, 2, 0}, 1e9f, 1, 2, Fx::PALE, {.spin = 1, .grav = 1, .drag = 0.5f});
    fx.bit(false, Fx::PUFF, {0, 1, 0}, {1, 2, 0}, 1e9f, 1, 2, Fx::SAND, {.wait = float(i % 2)});
  }
  fx.step(0.01f);
  long before = g_allocs.load();
  for (auto _ : state) fx.step(1.0f / 60);
  state.counters["allocs_per_step"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["bits"] = fx.glow->n + fx.dull->n;
}
BENCHMARK(BM_FxStepFull)->Unit(benchmark::kMicrosecond);

void BM_SparksStepFull(benchmark::State& state) {
  Sparks s;
  s.burst({0, 1, 0}, Color::white(), Sparks::MAX, 4, 1e9f, 0.2f);
  long before = g_allocs.load();
  for (auto _ : state) s.step(1.0f / 60);
  state.counters["allocs_per_step"] = double(g_allocs.load() - before) / double(state.iterations());
  state.counters["dots"] = s.n;
}
BENCHMARK(BM_SparksStepFull)->Unit(benchmark::kMicrosecond);

void BM_ActorSync(benchmark::State& state) {
  setup();
  const bool shown = state.range(0) == 1;
  ActorUnit u;
  u.id = 3;
  u.def_id = "sayyaf";
  u.team = 0;
  u.range = 1.7f;
  u.dmg = 160;
  u.interval = 0.9f;
  u.moving = true;
  Node3D world;
  auto v = UnitView::create(u, Color::rgb(0x3FA9FF));
  world.add_child(v);
  for (int i = 0; i < 30; ++i) v->sync(u, 1.0f / 60, shown);
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    u.pos = {std::sin(t) * 5, std::cos(t) * 5};
    u.facing = t;
    v->sync(u, 1.0f / 60, shown);
  }
  state.SetLabel(shown ? "shown, running" : "off screen");
}
BENCHMARK(BM_ActorSync)->Arg(1)->Arg(0);

// The squad screen's frame: the oasis, every unit of a live squad and every
// monster as an actor synced each frame, the battle camera over squad 0.
void BM_OasisBattleFrame(benchmark::State& state) {
  setup();
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int q = int(state.range(0));
  const int seconds = int(state.range(1));
  Settings::forced = {{"quality", q}};
  UnitView::fancy = q >= 1;
  Sim sim(1, 0);
  BattleDriver driver(sim, 1);
  driver.run(seconds * 30);
  Node3D world;
  auto view = std::make_shared<MapView>();
  world.add_child(view);
  view->build(sim.map);
  std::map<int64_t, std::shared_ptr<UnitView>> actors;
  glm::vec3 focus(0.0f);
  if (!sim.squads.empty()) focus = {float(sim.squads[0]->pos.x), 0.0f, float(sim.squads[0]->pos.y)};
  auto cam = world.add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 30;
  const float p = 44.0f * m::PI_F / 180.0f;
  cam->position = focus + glm::vec3(0, std::sin(p) * 29, std::cos(p) * 29);
  cam->look_at(focus);
  auto sync_all = [&] {
    auto one = [&](const Sim::UnitRef& u, bool own) {
      if (!u || !u->alive) return;
      ActorUnit a = ActorUnit::of(*u);
      auto& v = actors[a.id];
      if (!v) {
        v = UnitView::create(a, own ? Color::rgb(0x3FA9FF) : Color::rgb(0xF0503C));
        world.add_child(v);
      }
      glm::vec2 d = a.pos - glm::vec2(focus.x, focus.z);
      v->sync(a, 1.0f / 60, glm::length(d) < 24.0f);
    };
    for (const auto& s : sim.squads)
      if (s->alive)
        for (const auto& u : s->units) one(u, s->idx == 0);
    for (const auto& m : sim.monsters) one(m, false);
  };
  for (int i = 0; i < 20; ++i) sync_all();
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  Settings::fit_view(r.settings, RenderSettings{}, q, false, 720);  // as the root's view of a 1280x720 window
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  for (int i = 0; i < 2; ++i) {  // shaders and uploads before the timing
    r.render(world, nullptr, out);
    glFinish();
  }
  for (auto _ : state) {
    sync_all();
    world.walk([](Node& n) {
      if (auto* ap = dynamic_cast<AnimationPlayer*>(&n)) ap->advance(1.0f / 60);
      return true;
    });
    r.time += 1.0 / 60;
    r.render(world, nullptr, out);
    glFinish();
  }
  state.counters["actors"] = double(actors.size());
  state.counters["draws"] = r.stats().draws;
  state.counters["shadow_draws"] = r.stats().shadow_draws;
  state.counters["triangles"] = double(r.stats().triangles);
  state.SetLabel("world only, " + std::to_string(seconds) + " s, quality " + std::to_string(q) + ": " + r.settings.describe());
  Settings::forced = Json::object();
  UnitView::fancy = true;
}
BENCHMARK(BM_OasisBattleFrame)
    ->Args({0, 60})
    ->Args({2, 60})
    ->Args({0, 150})
    ->Args({2, 150})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
