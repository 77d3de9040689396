#pragma once
// What the trail controller asks of the trail's 3D dressing. The dressing
// itself lives beside it and registers its maker; without one (headless
// tests, tools) the controller runs with no dressing at all.
#include <functional>
#include <memory>

#include "core/json.hpp"

namespace qv {

class Canvas;
class Trail;

class TrailArenaApi {
 public:
  virtual ~TrailArenaApi() = default;
  // Builds what is new on the run's ground and sinks what is gone.
  virtual void sync() = 0;
  // A "spikes", "drop" or "burn" cue; other kinds are ignored.
  virtual void cue(const Json& c) = 0;
  // The darkness veil, on unscaled frame time.
  virtual void update(double real_dt) = 0;
  // The gust overlay on the heads-up layer (called in "fight").
  virtual void draw(Canvas& c) = 0;
  // The darkness veil's strength, 0..1.
  virtual double veil() const = 0;
};

// Set once by the dressing's own code; empty: no dressing.
using TrailArenaMaker = std::function<std::unique_ptr<TrailArenaApi>(Trail&)>;
TrailArenaMaker& trail_arena_maker();

}  // namespace qv
