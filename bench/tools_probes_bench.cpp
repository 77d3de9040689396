// The triangle gather of coplanar_dump over the built flood map's world:
// every drawn mesh walked and its triangles placed in world space.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "tools/pictures/probes.hpp"
#include "ui/ui.hpp"
#include "view/world/map_view.hpp"

namespace qv {
namespace {

void BM_CoplanarGatherWadi(benchmark::State& state) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  auto root = std::make_shared<Node3D>("root");
  auto world = std::make_shared<MapView>();
  root->add_child(world);
  world->build(MapData::build(1, "wadi"));
  const std::filesystem::path models = std::filesystem::path(QV_ASSET_DIR) / "map";
  int tris = 0;
  for (auto _ : state) {
    const pics::probes::TriDump d = pics::probes::gather(*world, models);
    tris = d.triangles();
    benchmark::DoNotOptimize(d.data.data());
  }
  state.counters["triangles"] = double(tris);
}
BENCHMARK(BM_CoplanarGatherWadi)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
