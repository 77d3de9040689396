#pragma once
// Runs an arena battle the way its owners do: the actors decide, then one
// battle step, then the step's events handed to the owner and cleared. The
// scripted actors here stand in for the arena bot: seeded random players that
// land, walk, shoot, roll and use their gear, for matches and soaks.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/rng.hpp"
#include "sim/brawl.hpp"

namespace qv {

// Seeded random players for every knight of a battle.
class BrawlScript {
 public:
  // The most a bot's landing starts late, s.
  static constexpr double LATE = 0.6;

  explicit BrawlScript(int64_t seed) { rng_.seed(uint64_t(seed)); }
  // The landing of every knight as bots (last mode), as the match server lands
  // them: drawn from the battle's generator, so the script's seed plays no part.
  void land(Brawl& b);
  // One decision for every knight.
  void act(Brawl& b);

 private:
  Rng rng_;
  std::vector<Vec2> ways_;
  std::vector<int> turns_;
};

class BrawlDriver {
 public:
  using Actor = std::function<void(Brawl&)>;
  using EventSink = std::function<void(const Brawl::Event&)>;

  explicit BrawlDriver(Brawl& b, Actor actor = {}) : b_(&b), actor_(std::move(actor)) {}
  void on_event(EventSink sink) { sink_ = std::move(sink); }
  // The actors, one step of Defs::TICK, the events.
  void step();
  // Steps until the battle is over or `max_steps` more steps ran; the number run.
  int run(int max_steps);
  int steps() const { return steps_; }

 private:
  Brawl* b_;
  Actor actor_;
  EventSink sink_;
  int steps_ = 0;
};

}  // namespace qv
