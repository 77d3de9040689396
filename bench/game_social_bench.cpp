// The offline social world's per-frame and per-call work.
#include <benchmark/benchmark.h>

#include "bench/scratch_dir.hpp"
#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"

namespace {

using qv::Json;
using qv::Profile;
using qv::Social;

// Social and Profile keep static state, so each benchmark calls this to start from a fresh
// profile. Saving is switched off and the user directory moved before any data is touched.
void world_in_a_tribe() {
  qv::log::set_sink([](std::string_view) {});
  Profile::enabled = false;  // no file writes: the save's cost is the disk's
  qv::files::set_user_dir(qv::bench::scratch_dir());  // the social world's own records
  Profile::data = Json();
  Profile::load_data();
  // Set after load_data, so loading can't replace it, and before the tribes are asked who may
  // join.
  Profile::data["trophies"] = 3000;
  Social::reset();
  // The empty id check stops further joins once one has taken effect.
  for (const auto& t : Social::tribe_list())
    if (Social::can_join(t) && Social::my_tribe_id().empty()) Social::join(qv::json_str(t, "id"));
  for (int i = 0; i < 5; ++i) Social::_befriend("friend" + std::to_string(i), "sayyaf", 100);
}

// The clock is declared before the setup, so setup and loop both run within its lifetime. The
// world is built once, and ticks of 1/60 s add up in it.
void BM_SocialTick(benchmark::State& state) {
  qv::clock::FakeClock clock{1768478400};
  world_in_a_tribe();
  for (auto _ : state) Social::tick(1.0 / 60.0);
}
BENCHMARK(BM_SocialTick);

void BM_SocialFindTribes(benchmark::State& state) {
  qv::clock::FakeClock clock{1768478400};
  world_in_a_tribe();
  for (auto _ : state) benchmark::DoNotOptimize(Social::find_tribes("صقور الرمال"));
}
BENCHMARK(BM_SocialFindTribes);

void BM_SocialBoard(benchmark::State& state) {
  qv::clock::FakeClock clock{1768478400};
  world_in_a_tribe();
  for (auto _ : state) benchmark::DoNotOptimize(Social::board());
}
BENCHMARK(BM_SocialBoard);

void BM_SocialProfileOf(benchmark::State& state) {
  qv::clock::FakeClock clock{1768478400};
  world_in_a_tribe();
  for (auto _ : state) benchmark::DoNotOptimize(Social::profile_of("فهد", "فهد", ""));
}
BENCHMARK(BM_SocialProfileOf);

}  // namespace

// Expands to main, so it must stand outside the unnamed namespace.
BENCHMARK_MAIN();
