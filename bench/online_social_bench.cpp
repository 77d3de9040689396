// The live social side's hot paths: a lobby tick with nothing due, the friend
// list of 100 rows rebuilt with its presence (the steady reload: the same
// metadata texts as the last answer), and one channel line stored
// with its dedupe against a full channel of 40.
#include <benchmark/benchmark.h>

#include <string>

#include "core/log.hpp"
#include "game/fake_backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/social_live.hpp"

using qv::Json;

namespace {

void quiet() {
  qv::log::set_sink([](std::string_view) {});
  qv::Profile::enabled = false;
  qv::Profile::reset();
}

void BM_SocialTickNothingDue(benchmark::State& state) {
  quiet();
  qv::FakeBackend backend;
  qv::LiveSocial side;
  side.tick(0);  // every periodic load starts once and is then not due
  for (auto _ : state) side.tick(0.016);
}
BENCHMARK(BM_SocialTickNothingDue);

void BM_FriendListOf100Rebuilt(benchmark::State& state) {
  quiet();
  qv::LiveSocial side;
  Json rows = Json::array();
  for (int i = 0; i < 100; ++i) {
    const std::string id = "0f3c2a1e-5b6d-4c7e-8f90-" + std::to_string(100000000000 + i);
    rows.push_back(Json{{"state", i % 10 == 9 ? 2 : 0},
                        {"user", Json{{"id", id}, {"username", "player" + std::to_string(i)}, {"display_name", ""},
                                      {"online", i % 3 == 0},
                                      {"metadata", R"({"f":"sayyaf","t":)" + std::to_string(1000 + i) + R"(,"ti":"t_sand","fr":"f_gold"})"}}}});
    side.on_presence(id, "s" + std::to_string(i), i % 4 ? "" : "match", true);
  }
  for (auto _ : state) {
    side.take_friends(rows);
    benchmark::DoNotOptimize(side.status_of("0f3c2a1e-5b6d-4c7e-8f90-100000000050"));
  }
}
BENCHMARK(BM_FriendListOf100Rebuilt);

void BM_ChannelLineStoredAt40(benchmark::State& state) {
  quiet();
  qv::LiveSocial side;
  for (int i = 0; i < 40; ++i) side.add_line("global", Json{{"id", "m" + std::to_string(i)}, {"u", "u"}, {"n", "x"}});
  int64_t n = 40;
  const Json content{{"n", "Badr"}, {"f", "sayyaf"}, {"t", "hello there"}};
  for (auto _ : state) {
    side.add_line("global", side.line("m" + std::to_string(n++), "u2", content));
  }
}
BENCHMARK(BM_ChannelLineStoredAt40);

}  // namespace

BENCHMARK_MAIN();
