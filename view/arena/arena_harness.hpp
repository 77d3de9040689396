#pragma once
// Room arena/: the arena battle screen family.
// An arena screen in a tree of its own, for tests, benchmarks and tools: its
// own frame loop at a fixed frame length, the save kept off disk in a
// temporary folder, a fake backend and device, recording fakes of the
// feedback sink and the heads-up layer, fixed seeds and recorded analytics.
// Without a GL context everything runs the same and nothing draws.
//
//   ArenaHarness h;              // configure h.av's fields here
//   h.av->mode = "last";
//   h.av->hero_id = "rami";
//   h.start();                   // enters the tree: set-up and begin run
//   h.run(600);                  // ten seconds at 60 frames a second
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/fake_backend.hpp"
#include "platform/loop/loop.hpp"
#include "platform/scene/node.hpp"
#include "view/arena/arena_fakes.hpp"
#include "view/arena/arena_view.hpp"
#include "view/battle/match_fakes.hpp"
#include "view/battle/screen_sandbox.hpp"

namespace qv {

struct ArenaHarness {
  static constexpr double DT = 1.0 / 60.0;

  FrameLoop loop;
  SceneTree tree{&loop};
  FakeBackend backend{true};
  std::shared_ptr<RecordingFeedback> fb = std::make_shared<RecordingFeedback>();
  std::shared_ptr<RecordingArenaHud> hud = std::make_shared<RecordingArenaHud>();
  std::shared_ptr<ArenaView> av = std::make_shared<ArenaView>();
  std::vector<std::pair<std::string, Json>> events;  // analytics, in order
  ScreenSandbox sandbox;  // made after the screen, undone before it goes

  // `settings` are laid over the settings record ("quality", "punch", ...).
  explicit ArenaHarness(const Json& settings = Json::object()) : sandbox("qv_arena_", settings) {
    av->feedback = fb;
    av->ahud = hud;
    av->battle_seed = 7;
    av->look_seed = 3;
    av->analytics = [this](std::string_view name, const Json& props) { events.emplace_back(std::string(name), props); };
  }
  ~ArenaHarness() {
    if (av->parent()) av->parent()->remove_child(av.get());
  }
  ArenaHarness(const ArenaHarness&) = delete;
  ArenaHarness& operator=(const ArenaHarness&) = delete;

  void start() { tree.root().add_child(av); }
  void run(int frames, double dt = DT) {
    for (int i = 0; i < frames; ++i) tree.frame(dt);
  }
  // Into play as a player gets there: the landing taken, past the fall and
  // `after` frames more (the count and "Go!").
  bool run_into_play(int after = 60) {
    if (run_to_phase("land", 2000)) av->land_ready();
    if (!run_to_phase("play")) return false;
    for (int i = 0; i < 600 && av->diving(); ++i) tree.frame(DT);
    run(after);
    return true;
  }
  // Frames until the phase is `p` (at most `limit`); whether it got there.
  bool run_to_phase(const std::string& p, int limit = 4000) {
    for (int i = 0; i < limit && av->phase != p; ++i) tree.frame(DT);
    return av->phase == p;
  }
  // Frames until the battle's clock reaches `t` (at most `limit`).
  void run_to(double t, int limit = 200000) {
    for (int i = 0; i < limit && av->brawl && av->brawl->time < t && !av->brawl->over; ++i) tree.frame(DT);
  }
  const Json* event(std::string_view name) const {
    for (const auto& [n, p] : events)
      if (n == name) return &p;
    return nullptr;
  }
};

}  // namespace qv
