// Trail runs: a whole autoplay run per chapter, one 60 Hz frame of a late
// fight, the snapshot with its text, and its adoption.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/sim.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"

namespace {

const std::vector<std::string> kAllowed = {"sayyaf", "rami", "tajir", "kashshaf"};

qv::Json auto_cfg(int chapter, const char* daily = "") {
  return qv::Json{{"chapter", chapter}, {"daily", daily}, {"captive", "rammah"}, {"auto", true},
                  {"raider", qv::Json{{"name", "x"}, {"level", 3}}}};
}

// The sim must stay declared before the run: members are built in declaration order, and the run
// is constructed from the sim. Both get their settings from the same cfg.
struct Run {
  qv::Sim sim;
  qv::TrailRun run;
  Run(const qv::Json& cfg, int64_t seed)
      : sim(seed, 0, qv::Sim::Options::from_json(qv::TrailRun::sim_opts(cfg, kAllowed, {}))), run(sim, 0, cfg) {}
};

void BM_TrailWholeRun(benchmark::State& st) {
  // Log lines go to an empty sink, so printing them does not count towards the time.
  qv::log::set_sink([](std::string_view) {});
  const int chapter = int(st.range(0));
  const bool glass = st.range(1) != 0;
  int64_t seed = 1, stages = 0;
  for (auto _ : st) {
    // Each iteration plays a new seed, so the time and the stage count are averages over different
    // runs.
    Run r(auto_cfg(chapter, glass ? "glass" : ""), seed++);
    // Caps a run at 144000 frames, 40 minutes of game time at 60 Hz, in case it never reaches
    // "end".
    for (int i = 0; i < 60 * 60 * 40 && r.run.state != "end"; ++i) {
      r.run.frame(1.0 / 60.0);
      r.run.take_cues();
    }
    stages += r.run.stage;
  }
  st.counters["stages"] = benchmark::Counter(double(stages), benchmark::Counter::kAvgIterations);
}
// Each pair is the chapter and the glass switch: chapters 1 to 3 plain, then chapter 1 with the
// "glass" daily.
BENCHMARK(BM_TrailWholeRun)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Stage 19 of chapter 3 with fourteen foes on the field.
std::unique_ptr<Run> late_fight() {
  qv::Json cfg = qv::Json{{"chapter", 3}, {"start", 19}, {"auto", true},
                          {"squad", qv::Json::array({"rami", "tajir", "kashshaf", "sayyaf", "rami"})}};
  auto r = std::make_unique<Run>(cfg, 3);
  r->sim.choose(0, 0);
  for (int i = 0; i < 200 && r->run.state != "fight"; ++i) r->run.frame(1.0 / 60.0);
  // The run's own waves are dropped so that the foes added below set the size of the fight.
  r->run.waves.clear();
  r->run.coming.clear();
  // Seven ghouls and seven brutes go round an ellipse of 10 by 8; fourteen steps of 0.45 radians
  // make about one full turn.
  for (int i = 0; i < 14; ++i)
    r->run._step_in({i % 2 ? "brute" : "ghoul", qv::Vec2(10.0 * qv::m::cos(i * 0.45), 8.0 * qv::m::sin(i * 0.45)), 0.0, ""});
  r->run.me().guard = 1e9;
  r->run.me().guard_cut = 0.0;
  r->run.take_cues();
  return r;
}

void BM_TrailFightFrame(benchmark::State& st) {
  qv::log::set_sink([](std::string_view) {});
  auto r = late_fight();
  int n = 0;
  for (auto _ : st) {
    r->run.frame(1.0 / 60.0);
    r->run.take_cues();
    // Rebuilds the fight, untimed, every 120 frames or once fewer than ten foes remain, so the
    // measured frames stay crowded.
    if (++n % 120 == 0 || r->run.foes() < 10) {
      st.PauseTiming();
      r = late_fight();
      st.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TrailFightFrame)->Unit(benchmark::kMicrosecond);

void BM_TrailSnapshot(benchmark::State& st) {
  qv::log::set_sink([](std::string_view) {});
  auto r = late_fight();
  const bool with_ground = st.range(0) != 0;
  std::size_t bytes = 0, ground = 0;
  for (auto _ : st) {
    qv::Json s = r->run.snapshot();
    // The erase comes after snapshot(), so both cases pay for the full snapshot and differ only
    // from here on.
    if (!with_ground) s.erase("ground");
    const std::string text = s.dump();
    bytes = text.size();
    ground = with_ground ? s["ground"].dump().size() : 0;
    benchmark::DoNotOptimize(text.data());
  }
  st.counters["bytes"] = double(bytes);
  st.counters["ground_bytes"] = double(ground);
}
BENCHMARK(BM_TrailSnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TrailAdopt(benchmark::State& st) {
  qv::log::set_sink([](std::string_view) {});
  auto r = late_fight();
  const qv::Json snap = r->run.snapshot();
  // A separate run of the same chapter, with another seed. After the first pass it adopts the
  // snapshot over state it has already adopted.
  Run other(qv::Json{{"chapter", 3}}, 9);
  for (auto _ : st) benchmark::DoNotOptimize(other.run.adopt(snap));
}
BENCHMARK(BM_TrailAdopt)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main for the whole benchmark program, so no other source linked into it may define one.
BENCHMARK_MAIN();
