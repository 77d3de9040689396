// The root: its own per-frame work idle and while it polls a matchmaking
// connection over the fake socket, and the frame that swaps a battle for the
// lobby in a real (hidden) window with the models cached.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "app/app.hpp"
#include "app/app_run.hpp"
#include "bench/scratch_dir.hpp"
#include "core/files.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "net/net_client.hpp"
#include "net/net_socket_fake.hpp"
#include "platform/text/font.hpp"
#include "ui/sfx.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/yard.hpp"

namespace {

using namespace qv;

void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Ui::set_asset_dir(QV_ASSET_DIR);
  Fonts::set_dir(std::filesystem::path(QV_ASSET_DIR) / "fonts");
  files::set_user_dir(bench::scratch_dir());
  Profile::enabled = false;
  Sfx::enabled = Sfx::music_enabled = false;
  Transition::play_sound = [](std::string_view, float) {};
}

// A root with no screens and no services: only its own frame work is left.
AppSeams bare(FakeNet& net) {
  AppSeams s;
  s.connect = [&net](const std::string& url, const Json& join) {
    return std::make_unique<NetClient>(url, join, net.maker());
  };
  s.now = [] { return int64_t(1'800'000'000); };
  s.lobby = [] { return std::make_shared<Node>("lobby"); };
  return s;
}

void BM_RootFrameIdle(benchmark::State& state) {
  quiet();
  FakeNet net;
  FrameLoop loop;
  SceneTree tree{&loop};
  auto app = std::make_shared<App>(bare(net), std::vector<std::string>{"--notitle"});
  tree.root().add_child(app);
  for (int i = 0; i < 60; ++i) tree.frame(1.0 / 60.0);
  for (auto _ : state) app->process(1.0 / 60.0);
}
BENCHMARK(BM_RootFrameIdle);

void BM_RootFramePollingFake(benchmark::State& state) {
  quiet();
  FakeNet net;
  net.start = NetSocket::Status::open;
  FrameLoop loop;
  SceneTree tree{&loop};
  auto app = std::make_shared<App>(bare(net), std::vector<std::string>{"--notitle"});
  tree.root().add_child(app);
  for (int i = 0; i < 60; ++i) tree.frame(1.0 / 60.0);
  app->_mm = app->seams.connect("ws://127.0.0.1:1/match", Json::object());
  app->_mm->open();
  for (auto _ : state) app->process(1.0 / 60.0);
  state.counters["socket_polls"] = double(net.made.empty() ? 0 : net.last().polls);
}
BENCHMARK(BM_RootFramePollingFake);

// The frame in which a battle gives way to the lobby: the battle freed, the
// courtyard built (models and pictures cached by an earlier visit) and the
// frame drawn; next_frame_ms is the lobby's following frame, for comparison.
void BM_SwapBattleForLobby(benchmark::State& state) {
  quiet();
  Shell shell;
  if (!shell.open(hidden_window())) {
    state.SkipWithError("no window");
    return;
  }
  AppSeams seams = AppSeams::offline();
  seams.start_audio = [] {};
  Transition::enabled = false;
  shell.start(std::move(seams), {"--notitle"});
  Input in;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      shell.frame(in);
      shell.end();
    }
  };
  frames(3);  // the first lobby caches the courtyard's models
  double next_ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto mv = std::make_shared<MatchView>();
    mv->autoplay = true;
    mv->record = false;
    shell.app->_swap(mv);
    frames(2);
    state.ResumeTiming();
    shell.app->_swap(std::make_shared<Menu>());
    frames(1);
    // The next lobby frame, untimed: the swap's own cost is what the swap
    // frame takes beyond it (under llvmpipe both are mostly raster).
    state.PauseTiming();
    const auto t0 = std::chrono::steady_clock::now();
    frames(1);
    next_ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.ResumeTiming();
  }
  state.counters["next_frame_ms"] = next_ms / double(state.iterations());
  Transition::enabled = true;
  shell.close();
}
BENCHMARK(BM_SwapBattleForLobby)->Unit(benchmark::kMillisecond)->Iterations(5);


}  // namespace
