// Map build, collision and route costs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sim/map_data.hpp"

namespace {

// Cases below pick maps by position: 0 is oasis, 3 oasis+big, 6 deera and 7 wadi. Inserting a key
// before these would silently move those cases to other maps.
const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = {"oasis", "ruins", "souq", "oasis+big", "ruins+big",
                                             "souq+big", "deera", "wadi", "training", "trail2",
                                             "film"};
  return k;
}

void BM_MapBuild(benchmark::State& state) {
  const std::string& key = keys()[static_cast<size_t>(state.range(0))];
  for (auto _ : state) {
    qv::MapData m = qv::MapData::build(1, key);
    benchmark::DoNotOptimize(m.circles.data());
  }
  state.SetLabel(key);
}
// DenseRange includes both ends, so 0 to 10 covers the eleven keys; a larger argument would index
// past the list.
BENCHMARK(BM_MapBuild)->DenseRange(0, 10)->Unit(benchmark::kMillisecond);

// push_out for a crowd of bodies scattered over the map, as a battle step does.
void BM_MapPushOut(benchmark::State& state) {
  const std::string& key = keys()[static_cast<size_t>(state.range(0))];
  qv::MapData m = qv::MapData::build(1, key);
  // The fixed seed and the map built before the loop keep setup out of the timing and give
  // repeated runs of one build the same points.
  qv::Rng rng(3);
  std::vector<qv::Vec2> pts;
  for (int i = 0; i < 1024; ++i) {
    pts.emplace_back(rng.randf_range(-m.bound, m.bound), rng.randf_range(-m.bound, m.bound));
  }
  size_t i = 0;
  for (auto _ : state) {
    qv::Vec2 p = m.push_out(pts[i++ & 1023], 0.6);
    benchmark::DoNotOptimize(p);
  }
  state.SetLabel(key);
}
BENCHMARK(BM_MapPushOut)->Arg(0)->Arg(3)->Arg(6)->Arg(7);

// Routes between random points; some goals are unreachable (in the lake, behind walls).
void BM_MapPath(benchmark::State& state) {
  const std::string& key = keys()[static_cast<size_t>(state.range(0))];
  qv::MapData m = qv::MapData::build(1, key);
  qv::Rng rng(4);
  std::vector<std::pair<qv::Vec2, qv::Vec2>> trips;
  for (int i = 0; i < 64; ++i) {
    auto pt = [&] { return qv::Vec2(rng.randf_range(-m.bound, m.bound), rng.randf_range(-m.bound, m.bound)); };
    // Start and goal are drawn in separate statements, which fixes their order in the random
    // sequence; as arguments of one call their order would be unspecified.
    qv::Vec2 a = pt();
    qv::Vec2 b = pt();
    trips.emplace_back(a, b);
  }
  // Kept outside the loop so one vector serves every call, rather than a new one being constructed
  // per route.
  std::vector<qv::Vec2> route;
  size_t i = 0;
  for (auto _ : state) {
    const auto& t = trips[i++ & 63];
    m.path(t.first, t.second, route);
    benchmark::DoNotOptimize(route.data());
  }
  state.SetLabel(key);
}
BENCHMARK(BM_MapPath)->Arg(0)->Arg(3)->Arg(6)->Arg(7)->Unit(benchmark::kMicrosecond);

// A goal sealed off from the start: answered from the regions, not by search.
void BM_MapPathUnreachable(benchmark::State& state) {
  qv::MapData m = qv::MapData::build(1, "deera");
  // Blocks one full column of the grid before timing starts: with a _grid_n of 100, that is x = 50
  // for y from 0 to 99. A single open cell would leave a gap in the wall.
  for (int y = 0; y < m._grid_n; ++y) m.astar.set_solid({m._grid_n / 2, y}, true);
  std::vector<qv::Vec2> route;
  for (auto _ : state) {
    m.path(qv::Vec2(-60.0f, 5.0f), qv::Vec2(60.0f, 5.0f), route);
    benchmark::DoNotOptimize(route.data());
  }
}
BENCHMARK(BM_MapPathUnreachable)->Unit(benchmark::kMicrosecond);

}  // namespace
