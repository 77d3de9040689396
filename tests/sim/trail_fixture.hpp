#pragma once
// A trail run over its one-squad battle for the trail tests, driven frame by
// frame as the device drives it (battle steps, events, one update).
#include <functional>
#include <string>
#include <vector>

#include "sim/sim.hpp"
#include "sim/trail_ground.hpp"
#include "sim/trail_run.hpp"

namespace qv::trailbed {

inline const std::vector<std::string>& starters() {
  static const std::vector<std::string> s = {"sayyaf", "rami", "tajir", "kashshaf"};
  return s;
}

inline Sim::Options options(const Json& cfg, const std::vector<std::string>& allowed = starters()) {
  return Sim::Options::from_json(TrailRun::sim_opts(cfg, allowed, {}));
}

struct Bed {
  Sim sim;
  TrailRun run;
  Json cues = Json::array();  // every cue taken so far
  std::vector<Sim::UnitRef> kept;  // bodies a test took off the field

  explicit Bed(Json cfg, int64_t seed = 7, const std::vector<std::string>& allowed = starters())
      : sim(seed, 0, options(cfg, allowed)), run(sim, 0, cfg) {}

  // One 60 Hz frame.
  void frame(double dt = 1.0 / 60.0) {
    run.frame(dt);
    for (auto& c : run.take_cues()) cues.push_back(std::move(c));
  }
  // Frames until `done` holds or `secs` of frames have passed; true when it held.
  bool until(const std::function<bool()>& done, double secs, double dt = 1.0 / 60.0) {
    for (double t = 0.0; t < secs; t += dt) {
      if (done()) return true;
      frame(dt);
    }
    return done();
  }
  // Makes the opening pick and lets the first stage begin.
  void open() {
    sim.choose(0, 0);
    frame();
  }
  // Straight into the fight of the current stage.
  void to_fight() { until([&] { return run.state == "fight"; }, 5.0); }
  bool has_cue(std::string_view c, std::string_view key = "", std::string_view val = "") const {
    for (const auto& q : cues)
      if (q.value("c", "") == c && (key.empty() || (q.contains(key) && q[std::string(key)] == val))) return true;
    return false;
  }
};

}  // namespace qv::trailbed
