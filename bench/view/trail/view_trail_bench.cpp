// The trail controller on the squad battle screen: one frame of the
// controller (run update, sync with the 3D dressing, cues) plus its layer
// drawn on a recording canvas in a chapter-3 fight with burning pools, the
// fire ring and 14 foes; one mirror step that adopts a full snapshot with its
// ground; and whole frames drawn at 1280x720 on a dark stage against a plain
// one as the root's view fits quality 0 and 2 (frames per second as a counter).
#include <benchmark/benchmark.h>

#include "ui/settings.hpp"

#include "net/net_client.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/recording_canvas.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/window/window.hpp"
#include "sim/trail_ground.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_harness.hpp"
#include "view/trail/trail.hpp"

namespace {

using namespace qv;

Trail& trail_of(MatchHarness& h) { return *static_cast<Trail*>(h.mv->tutorial.get()); }

// Chapter 3 played into the fight of `stage` (16 is dark, 17 plain; both
// have pools and the ring), with 14 more foes.
std::unique_ptr<MatchHarness> fight(int stage = 16, int quality = 2) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<MatchHarness>(Json{{"quality", quality}});
  h->mv->trail = Json{{"chapter", 3}, {"run", "bench"}, {"auto", true}, {"auto_finish", false}};
  h->start();
  auto& tr = trail_of(*h);
  h->run(2);
  tr.run->sim.choose(0, 0);
  for (int i = 0; i < 600 && tr.run->state != "fight"; ++i) h->run(1);
  tr.run->stage = stage - 1;
  tr.run->_begin_stage();
  for (int i = 0; i < 600 && tr.run->state != "fight"; ++i) h->run(1);
  for (int i = 0; i < 14; ++i) h->mv->sim->_new_monster("ghoul", Vec2(6.0f + float(i % 5), -4.0f + float(i / 5)));
  h->run(30);  // the dressing risen, the veil in
  return h;
}

void BM_TrailFrame(benchmark::State& st) {
  auto h = fight();
  auto& tr = trail_of(*h);
  RecordingCanvas rec(h->mv->content);
  for (auto _ : st) {
    tr.update(1.0 / 60.0);
    rec.clear();
    tr.draw(rec);
    benchmark::DoNotOptimize(tr._rects.size());
  }
  st.counters["foes"] = double(tr.run->foes());
  st.counters["pools"] = double(tr.run->ground ? tr.run->ground->pools.size() : 0);
  st.counters["ring"] = tr.ring();
  st.counters["dressed"] = tr.arena ? 1.0 : 0.0;
}
BENCHMARK(BM_TrailFrame)->Unit(benchmark::kMicrosecond);

void BM_TrailMirrorAdopt(benchmark::State& st) {
  auto h = fight();
  auto& tr = trail_of(*h);
  NetClient link("ws://127.0.0.1:1/", Json::object());
  Json snap = TrailRun::to_wire(tr.run->snapshot());
  snap["ground_new"] = true;
  tr.online = true;
  tr.net = &link;
  for (auto _ : st) {
    st.PauseTiming();
    link.trail = snap;
    ++link.trail_n;
    st.ResumeTiming();
    tr.update(1.0 / 60.0);
  }
  tr.online = false;
  tr.net = nullptr;
}
BENCHMARK(BM_TrailMirrorAdopt)->Unit(benchmark::kMicrosecond);

// Args: quality, dark (1) or plain (0).
void BM_TrailStageDrawn(benchmark::State& st) {
  const int q = int(st.range(0));
  const bool dark = st.range(1) != 0;
  if (!ensure_gl_context()) {
    st.SkipWithError("no GL context");
    return;
  }
  auto h = fight(dark ? 16 : 17, q);
  RenderTarget rt;
  rt.create(1280, 720, false);
  Renderer r;
  Settings::fit_view(r.settings, RenderSettings{}, q, false, 720);  // as the root's view of a 1280x720 window
  RenderOutput out{rt.fbo(), 0, 0, 1280, 720, false};
  for (int i = 0; i < 2; ++i) {  // shaders and uploads before the timing
    r.render(*h->mv, h->mv->cam.get(), out);
    glFinish();
  }
  for (auto _ : st) {
    h->tree.frame(1.0 / 60);
    r.time += 1.0 / 60;
    r.render(*h->mv, h->mv->cam.get(), out);
    glFinish();
  }
  st.counters["fps"] = benchmark::Counter(double(st.iterations()), benchmark::Counter::kIsRate);
  st.counters["veil"] = trail_of(*h).arena ? trail_of(*h).arena->veil() : 0.0;
  st.counters["draws"] = r.stats().draws;
  st.SetLabel(std::string(dark ? "dark" : "plain") + ", quality " + std::to_string(q) + ": " + r.settings.describe());
}
BENCHMARK(BM_TrailStageDrawn)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
