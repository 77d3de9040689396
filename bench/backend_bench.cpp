// The backend stand-in's cost per call: "act" batches and "progress" through
// the service alone (rules, storage and commit), and "act" over loopback.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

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

}  // namespace
