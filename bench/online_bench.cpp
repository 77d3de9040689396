// The live session's hot paths: a frame step with nothing due, a batch of
// 40 moves written out, the adoption of a full server progress and one
// realtime frame carrying a chat line.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/log.hpp"
#include "game/backend_rules.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/realtime.hpp"
#include "platform/net/credentials.hpp"
#include "server/backend/service.hpp"

using qv::Json;

namespace {

// The level cycles through 3 to 7 with i, so i = 7 gives 3 + 2 = 5. It stays one digit and the mid
// is the same in each move, so the moves encode to equal lengths.
Json a_move(int i) {
  return Json{{"do", "upgrade"}, {"id", "faris"}, {"level", 3 + i % 5}, {"mid", "0123456789abcdef"}};
}

// Client and server share one loop on this thread, so sign-in only moves forward while the wait
// loop below pumps both. That happens before the timer starts; the timed part is process alone,
// with zero elapsed time.
void BM_FrameStepNothingDue(benchmark::State& state) {
  qv::log::set_sink([](std::string_view) {});
  const auto dir = std::filesystem::temp_directory_path() / "qv_online_bench";
  // A directory left by an earlier run would bring its backend.db along, and sign-in would then
  // start from old accounts.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  qv::files::set_user_dir(dir);
  qv::net::FakeCredentialStore creds;
  qv::net::set_credentials(&creds);
  qv::Profile::enabled = false;
  qv::Profile::reset();
  qv::Profile::data["name"] = "Sara";
  qv::net::Loop loop;
  qv::backend::BackendServer server(loop);
  qv::backend::Config cfg;
  cfg.db_path = (dir / "backend.db").string();
  cfg.server_key = "bench-key";
  cfg.http_key = "bench-http";
  if (!server.start(cfg)) {
    state.SkipWithError("no stand-in");
    return;
  }
  // The config names no port, so the address can only be put together once start has succeeded and
  // the server can report one.
  qv::Backend::url = "http://127.0.0.1:" + std::to_string(server.port());
  qv::Backend::key = "bench-key";
  qv::FrameLoop frames;
  qv::SceneTree tree(&frames);
  auto b = std::make_shared<qv::LiveBackend>(loop);
  tree.root().add_child(b);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Being signed in is not enough to leave: a request still under way would put its answer into
  // the timed steps. The deadline also ends the loop, which is why the state is tested again after
  // it.
  while ((qv::LiveBackend::account_state != "ready" || b->busy()) && std::chrono::steady_clock::now() < end) {
    loop.wait(2);
    b->process(0);
  }
  if (qv::LiveBackend::account_state != "ready") {
    state.SkipWithError("not signed in");
    return;
  }
  for (auto _ : state) b->process(0.0);
  b->Node::detach();
  // The store was registered by address and lives on this function's stack, so the global pointer
  // is dropped before the function returns.
  qv::net::set_credentials(nullptr);
  qv::Backend::url.clear();
  qv::Backend::key.clear();
  qv::files::set_user_dir({});
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FrameStepNothingDue);

void BM_FortyMovesEncoded(benchmark::State& state) {
  std::vector<Json> moves;
  for (int i = 0; i < 40; ++i) moves.push_back(a_move(i));
  for (auto _ : state) {
    // The array is moved into the body below, so it has to be rebuilt on every pass; copying the
    // 40 moves is therefore part of the figure.
    Json batch = Json::array();
    for (const auto& m : moves) batch.push_back(m);
    std::string body = qv::json_dump(Json{{"moves", std::move(batch)}});
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_FortyMovesEncoded);

void BM_AdoptFullProgress(benchmark::State& state) {
  qv::log::set_sink([](std::string_view) {});
  qv::Profile::enabled = false;
  qv::Profile::reset();
  // Built once outside the loop, so only the adoption is timed, over and over with the same
  // progress.
  const Json progress = qv::backend_rules::progress_of(qv::Profile::defaults());
  for (auto _ : state) benchmark::DoNotOptimize(qv::Profile::adopt_progress(progress));
}
BENCHMARK(BM_AdoptFullProgress);

void BM_RealtimeChatFrame(benchmark::State& state) {
  qv::Realtime rt;
  size_t n = 0;
  // Adding up the content sizes gives the handler a visible result, which DoNotOptimize keeps
  // alive after the loop.
  rt.message.connect([&](const Json& m) { n += m["content"].size(); });
  // The content is JSON dumped to text, and the outer dump escapes its quotes, so the frame
  // carries one JSON text nested in another.
  const std::string frame = qv::json_dump(Json{
      {"channel_message",
       {{"channel_id", "2.global"},
        {"message_id", "m-123456"},
        {"sender_id", "u-abcdef"},
        {"username", "Sara"},
        {"content", qv::json_dump(Json{{"t", "مرحبا يا أصحاب، من يلعب الليلة؟"}, {"kind", "text"}})},
        {"create_time", 1798977600}}}});
  for (auto _ : state) rt.handle_frame(frame);
  benchmark::DoNotOptimize(n);
}
BENCHMARK(BM_RealtimeChatFrame);

}  // namespace
