// The trail controller on the squad battle screen, headless: one frame of
// the controller (run update, sync, cues) plus its layer drawn on a recording
// canvas in a chapter-3 fight with 14 foes and the ring, and one mirror step
// that adopts a full snapshot with its ground. The 3D dressing is not linked
// here (no maker registered), so its sync is not in these figures.
#include <benchmark/benchmark.h>

#include "platform/gfx/recording_canvas.hpp"
#include "net/net_client.hpp"
#include "sim/trail_ground.hpp"
#include "ui/ui.hpp"
#include "view/match_harness.hpp"
#include "view/trail.hpp"

namespace {

using namespace qv;

std::unique_ptr<MatchHarness> fight() {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto h = std::make_unique<MatchHarness>();
  h->mv->trail = Json{{"chapter", 3}, {"run", "bench"}, {"auto", true}, {"auto_finish", false}};
  h->start();
  auto& tr = *static_cast<Trail*>(h->mv->tutorial.get());
  h->run(2);
  tr.run->sim.choose(0, 0);
  for (int i = 0; i < 600 && tr.run->state != "fight"; ++i) h->run(1);
  tr.run->stage = 14;
  tr.run->_begin_stage();
  for (int i = 0; i < 600 && tr.run->state != "fight"; ++i) h->run(1);
  for (int i = 0; i < 14; ++i) h->mv->sim->_new_monster("ghoul", Vec2(6.0f + float(i % 5), -4.0f + float(i / 5)));
  return h;
}

void BM_TrailFrame(benchmark::State& st) {
  auto h = fight();
  auto& tr = *static_cast<Trail*>(h->mv->tutorial.get());
  RecordingCanvas rec(h->mv->content);
  for (auto _ : st) {
    tr.update(1.0 / 60.0);
    rec.clear();
    tr.draw(rec);
    benchmark::DoNotOptimize(tr._rects.size());
  }
  st.counters["foes"] = double(tr.run->foes());
}
BENCHMARK(BM_TrailFrame)->Unit(benchmark::kMicrosecond);

void BM_TrailMirrorAdopt(benchmark::State& st) {
  auto h = fight();
  auto& tr = *static_cast<Trail*>(h->mv->tutorial.get());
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

}  // namespace

BENCHMARK_MAIN();
