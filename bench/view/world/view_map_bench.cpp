// The map world: MapView::build of every layout (the first build, with its
// model loads and pictures, and repeated ones), a frame of the built oasis
// and of the flood valley during a flood from the battle camera at 1280x720
// under llvmpipe at quality 0 and 2, and the per-frame calls on the moving
// parts (gates, storm, flood) with the heap allocations they make.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "bench/alloc_counter.hpp"
#include "core/qmath.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/world/map_view.hpp"

namespace {

using namespace qv;

void setup() {
  static bool done = false;
  if (!done) Ui::set_asset_dir(QV_ASSET_DIR);
  done = true;
}

const char* KEYS[] = {"oasis", "ruins", "souq", "deera", "wadi", "arena", "arena2", "arena_ford", "arena_souq",
                      "arena_dunes", "arena_caravan", "arena_town"};

void BM_FirstBuild(benchmark::State& state) {
  setup();
  MapData m = MapData::build(1, "oasis");
  for (auto _ : state) {
    auto v = std::make_shared<MapView>();
    v->build(m);
    benchmark::DoNotOptimize(v.get());
  }
}
BENCHMARK(BM_FirstBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Build(benchmark::State& state) {
  setup();
  MapData m = MapData::build(1, KEYS[state.range(0)]);
  {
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
BENCHMARK(BM_Build)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

// A frame of a built map from the battle camera; `flood` runs the valley's
// flood (its head past the island) and the closing storm.
void frame(benchmark::State& state, const char* key, bool flood) {
  setup();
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
  MapData m = MapData::build(1, key);
  if (flood) m.flood_at = 0.0;
  view->build(m);
  Vec2 at{0.0f, 0.0f};
  double t = 0.0;
  if (flood) {
    t = (m.flow_top + 10.0) / MapData::FLOOD_SPEED;
    at = m.flow_point(m.flow_top + 10.0, 1.0);
    view->set_storm(true, 60.0f, true, 45.0f);
  }
  auto cam = world.add<Camera3D>("cam");
  cam->current = true;
  cam->fov = 30;
  float p = 44.0f * m::PI_F / 180.0f;
  cam->position = MapView::v3(at) + glm::vec3(0, std::sin(p) * 29, std::cos(p) * 29);
  cam->look_at(MapView::v3(at));
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  Settings::fit_view(r.settings, RenderSettings{}, q, false, 720);  // as the root's view of a 1280x720 window
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  size_t nodes = 0;
  world.walk([&](Node& n) {
    nodes += n.kind() == NodeKind::Mesh || n.kind() == NodeKind::MultiMesh;
    return true;
  });
  for (auto _ : state) {
    r.time += 1.0 / 60;
    if (flood) {
      t += 1.0 / 60;
      view->update_wadi(t, 1.0 / 60, at);
    }
    r.render(world, nullptr, out);
    glFinish();
  }
  state.counters["drawn_nodes"] = double(nodes);
  state.counters["draws"] = r.stats().draws;
  state.counters["shadow_draws"] = r.stats().shadow_draws;
  state.counters["triangles"] = double(r.stats().triangles);
  state.SetLabel("world only, quality " + std::to_string(q) + ": " + r.settings.describe());
  Settings::forced = Json::object();
}

void BM_OasisFrame(benchmark::State& state) { frame(state, "oasis", false); }
BENCHMARK(BM_OasisFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WadiFloodFrame(benchmark::State& state) { frame(state, "wadi", true); }
BENCHMARK(BM_WadiFloodFrame)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

struct Row {
  std::string kind;
  Vec2 pos;
  double progress;
};

// update_gates, set_storm and update_wadi as a battle screen calls them each
// frame: the souq's doors falling, a square storm closing with its next
// square, and a running flood with a winch being cranked.
void BM_MovingPartsFrame(benchmark::State& state) {
  setup();
  MapData souq = MapData::build(1, "souq");
  MapData wadi = MapData::build(1, "wadi");
  wadi.flood_at = 0.0;
  MapView gates, flood;
  gates.build(souq);
  flood.build(wadi);
  gates.map->shut_gates(int(souq.gates.size()));
  std::vector<int> told;
  told.reserve(8);
  std::vector<Row> rows = {{"sluice", MapData::WINCHES[0], 0.0}, {"glimmer", Vec2{3.0f, 3.0f}, 0.0}};
  double t = 1.0;
  float half = 80.0f;
  long allocs = 0, frames = 0;
  for (auto _ : state) {
    long a0 = g_allocs.load();
    t += 1.0 / 60;
    half = half > 10.0f ? half - 0.01f : 80.0f;
    rows[0].progress = std::fmod(rows[0].progress + 0.005, 1.0);
    gates.update_gates(1.0 / 60, told);
    flood.set_storm(true, half, true, half * 0.7f, Vec2{1.0f, 2.0f}, Vec2{0.5f, 1.0f});
    std::string_view w = flood.update_wadi(t, 1.0 / 60, rows, Vec2{0.0f, -20.0f});
    benchmark::DoNotOptimize(w.data());
    allocs += g_allocs.load() - a0;
    ++frames;
    if (t > wadi.flood_span() - 1.0) t = 1.0;
  }
  state.counters["allocs_per_frame"] = frames ? double(allocs) / double(frames) : 0.0;
}
BENCHMARK(BM_MovingPartsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
