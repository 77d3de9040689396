// One built character gathered from its node tree and encoded as .glb (the
// film export's work per unit, the file write left out), with the heap
// allocations it makes.
#include <benchmark/benchmark.h>

#include "bench/alloc_counter.hpp"
#include "platform/gfx3d/gltf_writer.hpp"
#include "ui/ui.hpp"
#include "view/art/art.hpp"

namespace qv {
namespace {

void BM_ExportCharacterGlb(benchmark::State& state) {
  Ui::set_asset_dir(QV_ASSET_DIR);
  const Character c = Art::character("sayyaf");
  if (!c.node) {
    state.SkipWithError("no character model in the asset folder");
    return;
  }
  size_t bytes = 0;
  const long before = g_allocs.load();
  for (auto _ : state) {
    GltfWriter w;
    w.add_tree(*c.node);
    const std::string glb = w.glb();
    bytes = glb.size();
    benchmark::DoNotOptimize(glb.data());
  }
  state.counters["allocs/export"] =
      benchmark::Counter(double(g_allocs.load() - before), benchmark::Counter::kAvgIterations);
  state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ExportCharacterGlb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv
