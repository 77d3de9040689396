// The character builder: the first build of each model (loading its file,
// making its skin material and merged body) and builds with warm caches.
#include <benchmark/benchmark.h>

#include "ui/ui.hpp"
#include "view/art/art.hpp"

namespace {

using qv::Art;

// Sets the asset directory once per process: the static flag turns later calls into no-ops, so
// every benchmark that builds characters can call this first, whichever of them a filter selects.
void setup() {
  static bool done = false;
  if (!done) qv::Ui::set_asset_dir(QV_ASSET_DIR);
  done = true;
}

// Runs once per id: what the first character of a model costs.
void BM_FirstBuild(benchmark::State& state, const char* id) {
  setup();
  // The character goes out of scope inside the loop, so its teardown is timed along with its
  // build.
  for (auto _ : state) {
    qv::Character c = Art::character(id);
    benchmark::DoNotOptimize(c.node.get());
  }
}
// A single iteration keeps the library from repeating the run, since a second pass would average
// warm builds into the cold cost. Benchmarks run in registration order by default, so these stay
// above BM_Character, which builds some of the same ids.
BENCHMARK_CAPTURE(BM_FirstBuild, Rogue_Hooded, "sayyaf")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Knight, "faris")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Barbarian, "saqqar")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Mage, "tajir")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Rogue, "kashshaf")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Skeleton_Minion, "ghoul")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Skeleton_Warrior, "brute")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstBuild, Skeleton_Mage, "warlock")->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Character(benchmark::State& state, const char* id, const char* skin) {
  setup();
  // Outside the timed loop, so a first build here adds nothing to the result.
  Art::character(id, skin);  // warm the caches
  for (auto _ : state) {
    qv::Character c = Art::character(id, skin);
    benchmark::DoNotOptimize(c.node.get());
  }
}
BENCHMARK_CAPTURE(BM_Character, rare_skin_faris_sun, "faris", "sun")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Character, rare_skin_tajir_sky, "tajir", "sky")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Character, own_look_saqqar, "saqqar", "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Character, boss_fire, "boss_fire", "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Character, ghoul, "ghoul", "")->Unit(benchmark::kMicrosecond);

void BM_LookOfSkin(benchmark::State& state) {
  // The temporary returned by look_of lives until the full expression ends, so the raw pointer is
  // still valid inside DoNotOptimize.
  for (auto _ : state) benchmark::DoNotOptimize(Art::look_of("faris", "sun").get());
}
BENCHMARK(BM_LookOfSkin);

}  // namespace
