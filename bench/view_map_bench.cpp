// The map world: MapView::build of every layout (the first build, with its
// model loads and pictures, and repeated ones), and a frame of the built
// oasis from the battle camera at 1280x720 under llvmpipe at quality 0 and 2.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/map_view.hpp"

namespace {

using namespace qv;

// Each benchmark calls this first, and the library may run a benchmark function several times; the
// static flag sets the asset folder only once.
void setup() {
  static bool done = false;
  if (!done) Ui::set_asset_dir(QV_ASSET_DIR);
  done = true;
}

// The benchmark argument indexes this list, so its 11 entries must match DenseRange(0, 10), whose
// upper end is included.
const char* KEYS[] = {"oasis", "ruins", "souq", "deera", "wadi", "arena", "arena2", "arena_ford", "arena_souq",
                      "arena_dunes", "arena_caravan"};

void BM_FirstBuild(benchmark::State& state) {
  setup();
  MapData m = MapData::build(1, "oasis");
  for (auto _ : state) {
    auto v = std::make_shared<MapView>();
    v->build(m);
    benchmark::DoNotOptimize(v.get());
  }
}
// One iteration only: a second would reuse what the first had loaded and hide its cost.
BENCHMARK(BM_FirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Build(benchmark::State& state) {
  setup();
  MapData m = MapData::build(1, KEYS[state.range(0)]);
  {
    // An untimed build, thrown away, so that one-time loads stay out of the timed ones.
    MapView warm;
    warm.build(m);
  }
  for (auto _ : state) {
    auto v = std::make_shared<MapView>();
    v->build(m);
    benchmark::DoNotOptimize(v.get());
  }
  state.SetLabel(KEYS[state.range(0)]);
}
BENCHMARK(BM_Build)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

void BM_OasisFrame(benchmark::State& state) {
  setup();
  // SDL reads this when its video starts, so it must be set before the context is made; a driver
  // chosen by the caller stays.
  if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  int q = int(state.range(0));
  Settings::forced = {{"quality", q}};
  Node3D world;
  auto view = std::make_shared<MapView>();
  world.add_child(view);
  view->build(MapData::build(1, "oasis"));
  auto cam = world.add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 30;
  // Pitch of 44 degrees at distance 29: the camera sits at about (0, 20.1, 20.9), looking at the
  // origin.
  float p = 44.0f * 3.14159265f / 180.0f;
  cam->position = {0, std::sin(p) * 29, std::cos(p) * 29};
  cam->look_at({0, 0, 0});
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  // What fit_render makes of the quality on a desktop.
  r.settings.render_scale = float(Settings::QUALITY_SCALE[size_t(q)]);
  r.settings.msaa = q == 0 ? 0 : 4;
  r.settings.shadows = q >= 1;
  r.settings.glow = q >= 2;
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  size_t nodes = 0;
  world.walk([&](Node& n) {
    nodes += n.kind() == NodeKind::Mesh || n.kind() == NodeKind::MultiMesh;
    return true;
  });
  for (auto _ : state) {
    r.time += 1.0 / 60;
    r.render(world, nullptr, out);
    // Waits until the frame is really drawn; without it the loop would time little more than
    // queueing commands.
    glFinish();
  }
  state.counters["drawn_nodes"] = double(nodes);
  state.counters["draws"] = r.stats().draws;
  state.counters["shadow_draws"] = r.stats().shadow_draws;
  state.counters["triangles"] = double(r.stats().triangles);
  state.SetLabel(q == 0 ? "quality 0" : "quality 2");
  // The forced settings are shared by the whole process, so they are cleared for whatever runs
  // next.
  Settings::forced = Json::object();
}
// Wall time, because llvmpipe draws on worker threads that the main thread's CPU time leaves out.
BENCHMARK(BM_OasisFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
