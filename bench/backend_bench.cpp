// The backend stand-in's cost per call: "act" batches and "progress" through
// the service alone (rules, storage and commit), and "act" over loopback;
// and one client's answers while others flood the daily board with scores.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "bench/smoke.hpp"
#include "core/clock.hpp"
#include "game/mini_games.hpp"

#include "core/json.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "server/backend/service.hpp"

namespace {

using qv::Json;

struct Bed {
  Bed() {
    dir = std::filesystem::temp_directory_path() / ("qv_backend_bench_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    cfg.db_path = (dir / "bench.db").string();
    cfg.server_key = "bench-server-key";
    cfg.http_key = "bench-http-key";
    server = std::make_unique<qv::backend::BackendServer>(loop);
    if (!server->start(cfg)) std::abort();
    qv::net::ServerRequest r;
    r.method = "POST";
    r.path = "/v2/account/authenticate/device";
    r.query = {{"create", "true"}};
    r.headers = {{"Authorization", "Basic " + qv::net::base64_encode(cfg.server_key + ":")}};
    r.body = R"({"id":"d-bench-device-0001"})";
    token = qv::json_str(qv::json_parse(server->service().handle(r).body), "token");
    auth = {{"Authorization", "Bearer " + token}};
    call("act", Json{{"do", "begin"}, {"name", "Bench"}, {"tutorial", true}});
  }
  ~Bed() {
    server.reset();
    std::filesystem::remove_all(dir);
  }
  qv::backend::Reply call(const std::string& name, const Json& body) {
    qv::net::ServerRequest r;
    r.method = "POST";
    r.path = "/v2/rpc/" + name;
    r.query = {{"unwrap", ""}};
    r.headers = auth;
    r.body = qv::json_dump(body);
    return server->service().handle(r);
  }
  Json batch() {
    Json moves = Json::array();
    for (int i = 0; i < 10; ++i) {
      char mid[17];
      std::snprintf(mid, sizeof mid, "%016llx", static_cast<unsigned long long>(++n));
      moves.push_back(i % 2 ? Json{{"do", "set_avatar"}, {"id", i % 4 ? "rami" : "sayyaf"}, {"mid", mid}}
                            : Json{{"do", "set_emote"}, {"i", i % 3}, {"word", "w" + std::to_string(i)}, {"mid", mid}});
    }
    return Json{{"moves", moves}};
  }
  std::filesystem::path dir;
  qv::net::Loop loop;
  qv::backend::Config cfg;
  std::unique_ptr<qv::backend::BackendServer> server;
  std::string token;
  qv::net::Headers auth;
  uint64_t n = 0;
};

void BM_ServiceActTenMoves(benchmark::State& state) {
  Bed bed;
  for (auto _ : state) {
    state.PauseTiming();
    const Json b = bed.batch();
    state.ResumeTiming();
    auto r = bed.call("act", b);
    if (r.status != 200) state.SkipWithError("act failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceActTenMoves)->Unit(benchmark::kMicrosecond);

void BM_ServiceProgress(benchmark::State& state) {
  Bed bed;
  const Json body{{"quests", 2}};
  for (auto _ : state) {
    auto r = bed.call("progress", body);
    if (r.status != 200) state.SkipWithError("progress failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ServiceProgress)->Unit(benchmark::kMicrosecond);

// One call at a time over loopback HTTP: the round trip as a client sees it.
void BM_LoopbackActTenMoves(benchmark::State& state) {
  Bed bed;
  qv::net::HttpClient http(bed.loop);
  const std::string url = "http://127.0.0.1:" + std::to_string(bed.server->port()) + "/v2/rpc/act?unwrap";
  for (auto _ : state) {
    state.PauseTiming();
    qv::net::HttpRequest req;
    req.method = "POST";
    req.url = url;
    req.headers = bed.auth;
    req.body = qv::json_dump(bed.batch());
    state.ResumeTiming();
    bool done = false;
    int status = 0;
    http.request(req, [&](qv::net::HttpResult r) {
      status = r.status;
      done = true;
    });
    while (!done) bed.loop.wait(1);
    if (status != 200) state.SkipWithError("act failed");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoopbackActTenMoves)->Unit(benchmark::kMicrosecond);

// A day whose game is the sword trial, whose bounds are the dearest to work out.
int64_t sword_day_noon() {
  int64_t day = (1798977600 + 3 * 3600) / 86400;
  while (qv::MiniGames::ORDER[size_t(day % 12)] != "sayyaf") ++day;
  return day * 86400 - 3 * 3600 + 12 * 3600;
}

// One client asks for its board over loopback, one call at a time, first on
// a quiet backend, then while eight others score runs of the sword trial's
// day as fast as they are answered: at once (too early), or after the round
// with one count for all (the bound kept serves) or a new count each time
// (each a bound worked out). The backend runs on a thread of its own, as its
// own process would. Reports that client's median answer for both.
void BM_MiniScoreFloodBesideOneClient(benchmark::State& state) {
  enum Mode { AT_ONCE, SAME_COUNT, NEW_COUNTS };
  const Mode mode = Mode(state.range(0));
  // The smoke run only shows the case runs: a few runs and calls.
  const int kLanes = 8, kAccounts = qv::bench::smoke_run() ? 20 : 600, kCalls = qv::bench::smoke_run() ? 5 : 60;
  for (auto _ : state) {
    qv::clock::FakeClock clock(sword_day_noon());
    Bed bed;
    // The flood's runs, begun before the clock moves on.
    std::vector<std::pair<qv::net::Headers, std::string>> runs;
    for (int i = 0; i < kAccounts; ++i) {
      qv::net::ServerRequest r;
      r.method = "POST";
      r.path = "/v2/account/authenticate/device";
      r.query = {{"create", "true"}};
      r.headers = {{"Authorization", "Basic " + qv::net::base64_encode(bed.cfg.server_key + ":")}};
      r.body = qv::json_dump(Json{{"id", "d-flood-device-" + std::to_string(1000 + i)}});
      const qv::net::Headers auth{
          {"Authorization", "Bearer " + qv::json_str(qv::json_parse(bed.server->service().handle(r).body), "token")}};
      for (int t = 0; t < qv::MiniGames::TRIES; ++t) {
        qv::net::ServerRequest s;
        s.method = "POST";
        s.path = "/v2/rpc/social";
        s.query = {{"unwrap", ""}};
        s.headers = auth;
        s.body = R"({"do":"mini_start"})";
        const Json a = qv::json_parse(bed.server->service().handle(s).body);
        runs.emplace_back(auth, qv::json_str(qv::json_obj(a, "result"), "run"));
      }
    }
    if (mode != AT_ONCE) clock.advance_sec(120);
    std::atomic<bool> stop{false};
    std::thread backend([&] {
      while (!stop) bed.loop.wait(5);
    });
    qv::net::Loop loop;
    const std::string url = "http://127.0.0.1:" + std::to_string(bed.server->port()) + "/v2/rpc/social?unwrap";
    qv::net::HttpClient mine(loop);
    size_t next = 0;
    // The median of this client's answers while `busy` holds, and how many.
    auto median_of_mine = [&](const std::function<bool()>& busy) {
      std::vector<double> ms;
      while (int(ms.size()) < kCalls && busy()) {
        qv::net::HttpRequest req;
        req.method = "POST";
        req.url = url;
        req.headers = bed.auth;
        req.body = R"({"do":"mini_state"})";
        bool done = false;
        const auto t0 = std::chrono::steady_clock::now();
        mine.request(req, [&](qv::net::HttpResult) { done = true; });
        while (!done) loop.wait(1);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
      std::sort(ms.begin(), ms.end());
      return std::pair(ms.empty() ? 0.0 : ms[ms.size() / 2], ms.size());
    };
    const auto quiet = median_of_mine([] { return true; });
    // The flood: each lane keeps one score out and sends the next on its answer.
    std::vector<std::unique_ptr<qv::net::HttpClient>> lanes;
    int64_t scored = 0;
    std::function<void(size_t)> send = [&](size_t lane) {
      if (next >= runs.size()) return;
      const auto& [auth, run] = runs[next];
      const int64_t count = mode == NEW_COUNTS ? int64_t(next % 500) + 1 : 12;
      ++next;
      qv::net::HttpRequest req;
      req.method = "POST";
      req.url = url;
      req.headers = auth;
      req.body = qv::json_dump(Json{{"do", "mini_score"}, {"run", run}, {"score", 10}, {"count", count}});
      lanes[lane]->request(req, [&, lane](qv::net::HttpResult) {
        ++scored;
        send(lane);
      });
    };
    for (size_t l = 0; l < kLanes; ++l) lanes.push_back(std::make_unique<qv::net::HttpClient>(loop));
    for (size_t l = 0; l < kLanes; ++l) send(l);
    const auto flooded = median_of_mine([&] { return next < runs.size(); });
    lanes.clear();
    stop = true;
    backend.join();
    state.counters["quiet_ms"] = quiet.first;
    state.counters["flooded_ms"] = flooded.first;
    state.counters["flooded_calls"] = double(flooded.second);
    state.counters["scores"] = double(scored);
  }
}
BENCHMARK(BM_MiniScoreFloodBesideOneClient)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
