// Arena ground build and road query costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/map_data.hpp"

namespace {

// The position of each key is the benchmark argument that picks it, so reordering the list changes
// what a numbered case measures. A new key also needs the DenseRange below widened.
const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = {"arena",       "arena2",     "arena_ford",
                                             "arena_souq",  "arena_dunes", "arena_town",
                                             "arena_caravan", "arena_ffa"};
  return k;
}

void BM_ArenaBuild(benchmark::State& state) {
  const std::string& key = keys()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    qv::MapData m = qv::MapData::build(1, key);
    // Marks the built circles as used so the optimizer can't discard the build. The map is
    // destroyed inside the loop, so its teardown is timed too.
    benchmark::DoNotOptimize(m.circles.data());
  }
  state.SetLabel(key);
}
BENCHMARK(BM_ArenaBuild)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// The caravan walks its camels with road_at and road_dir every step.
void BM_RoadAt(benchmark::State& state) {
  qv::MapData m = qv::MapData::build(1, "arena_caravan");
  double at = -50.0;
  for (auto _ : state) {
    qv::Vec2 p = m.road_at(at) + m.road_dir(at);
    benchmark::DoNotOptimize(p);
    at += 0.37;
    // Starting at -50 in steps of 0.37, the position passes 400 after 1,217 iterations and wraps,
    // so long runs keep sweeping the same stretch.
    if (at > 400.0) at = -50.0;
  }
}
BENCHMARK(BM_RoadAt);

void BM_RoadNear(benchmark::State& state) {
  qv::MapData m = qv::MapData::build(1, "arena_caravan");
  qv::Rng rng(3);
  std::vector<qv::Vec2> pts;
  for (int i = 0; i < 256; ++i) {
    pts.emplace_back(rng.randf_range(-m.bound, m.bound), rng.randf_range(-m.bound, m.bound));
  }
  size_t i = 0;
  for (auto _ : state) {
    // The mask works as a modulo because 256 is a power of two: iteration 256 reads point 0 again.
    auto r = m.road_near(pts[i++ & 255]);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RoadNear);

void BM_CoverShare(benchmark::State& state) {
  qv::MapData m = qv::MapData::build(1, "arena_ford");
  for (auto _ : state) benchmark::DoNotOptimize(m.cover_share());
}
BENCHMARK(BM_CoverShare)->Unit(benchmark::kMillisecond);

}  // namespace
