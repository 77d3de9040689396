#pragma once
// What the minigame benchmarks share: the game's services laid over by
// silent stand-ins (no sound, no analytics, a daily try always granted), a
// tree of its own to run a game in, and the set-up and world benchmarks each
// file runs over its own four games.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "game/profile.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx3d/renderer.hpp"
#include "platform/gfx3d/viewport.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/ui.hpp"
#include "view/games/minigame.hpp"

namespace qv::mini_bench {

inline void quiet() {
  static bool done = false;
  if (done) return;
  done = true;
  Ui::set_asset_dir(QV_ASSET_DIR);
  Profile::enabled = false;
  Profile::data = Json::object();
  T::set_lang("en");
  MiniSeams s;
  s.play = [](std::string_view, float, double) {};
  s.music = [](std::string_view) {};
  s.say = [](std::string_view) {};
  s.feel = [](std::string_view) {};
  s.event = [](std::string_view, const Json&) {};
  s.submit = [](int64_t, int64_t) {};
  s.start = [](std::function<void(bool)> done) { done(true); };
  MiniSeams::now() = s;
}

struct Stage {
  FrameLoop loop;
  SceneTree tree{&loop};
};

using Make = std::function<std::shared_ptr<MiniGame>(int which)>;
using Busy = std::function<std::shared_ptr<MiniGame>(Stage& s, int which)>;

// Making a game and its scene and setting it up: the first of the process
// (models and looks not loaded yet) with range(1) 0, later ones with 1.
inline void setup(benchmark::State& state, const char* const* names, const Make& make) {
  quiet();
  const int which = int(state.range(0));
  state.SetLabel(std::string(names[which]) + (state.range(1) ? " warm" : " cold"));
  Stage s;
  if (state.range(1)) {
    auto g = make(which);
    s.tree.root().add_child(g);
    g->free();
  }
  for (auto _ : state) {
    auto g = make(which);
    s.tree.root().add_child(g);
    state.PauseTiming();
    g->free();
    s.tree.frame(0.0);
    state.ResumeTiming();
  }
}

// The world of a game at its busiest drawn at a size and quality (ranges:
// game, width, height, quality), as the root's view of that window draws it.
inline void world(benchmark::State& state, const char* const* names, const Busy& busy) {
  quiet();
  if (!ensure_gl_context()) {
    state.SkipWithError("no GL context");
    return;
  }
  const int which = int(state.range(0)), w = int(state.range(1)), h = int(state.range(2)), q = int(state.range(3));
  state.SetLabel(names[which]);
  Settings::forced["quality"] = q;
  Stage s;
  auto g = busy(s, which);
  auto view = std::make_shared<Viewport3D>(w, h, "minigame_bench");
  Settings::fit_view(view->settings, RenderSettings{}, q, false, h);
  view->world = std::static_pointer_cast<Node3D>(g->shared_from_this());
  for (int i = 0; i < 3; ++i) view->render();
  for (auto _ : state) {
    s.tree.frame(1.0 / 60.0);
    view->render();
    glFinish();
  }
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  view->world.reset();
  Settings::forced.erase("quality");
}

}  // namespace qv::mini_bench
