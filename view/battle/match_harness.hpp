#pragma once
// A squad battle screen in a tree of its own, for tests, benchmarks and tools:
// its own frame loop stepped at a fixed frame length, the save kept off disk
// in a temporary folder, a fake backend and device, and recording fakes of
// the feedback sink and the heads-up layer. Without a GL context everything
// runs the same and nothing draws.
//
//   MatchHarness h;              // configure h.mv's fields here
//   h.mv->map_name = "oasis+big";
//   h.start();                   // enters the tree: set-up runs
//   h.run(600);                  // ten seconds at 60 frames a second
#include <memory>
#include <string>

#include "game/fake_backend.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "view/battle/match_fakes.hpp"
#include "view/battle/match_view.hpp"
#include "view/battle/screen_sandbox.hpp"

namespace qv {

struct MatchHarness {
  static constexpr double DT = 1.0 / 60.0;

  FrameLoop loop;
  SceneTree tree{&loop};
  FakeBackend backend{true};
  std::shared_ptr<RecordingFeedback> fb = std::make_shared<RecordingFeedback>();
  std::shared_ptr<RecordingHud> hud = std::make_shared<RecordingHud>();
  std::shared_ptr<MatchView> mv = std::make_shared<MatchView>();
  ScreenSandbox sandbox;  // made after the screen, undone before it goes

  // `settings` are laid over the settings record ("quality", "punch", ...).
  explicit MatchHarness(const Json& settings = Json::object()) : sandbox("qv_match_", settings) {
    mv->feedback = fb;
    mv->hud = hud;
    mv->battle_seed = 7;
    mv->look_seed = 3;
  }
  ~MatchHarness() {
    if (mv->parent()) mv->parent()->remove_child(mv.get());
  }
  MatchHarness(const MatchHarness&) = delete;
  MatchHarness& operator=(const MatchHarness&) = delete;

  void start() { tree.root().add_child(mv); }
  void run(int frames, double dt = DT) {
    for (int i = 0; i < frames; ++i) tree.frame(dt);
  }
  // Frames until the battle's clock reaches `t` (at most `limit` frames).
  void run_to(double t, int limit = 100000) {
    for (int i = 0; i < limit && mv->sim && mv->sim->time < t && !mv->sim->over; ++i) tree.frame(DT);
  }
  // Frames through the intro and the countdown (at most `limit`).
  void run_to_go(int limit = 2000) {
    for (int i = 0; i < limit && mv->before_go(); ++i) tree.frame(DT);
  }
};

}  // namespace qv
