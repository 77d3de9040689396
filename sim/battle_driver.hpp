#pragma once
// Runs a squad battle the way every owner does: a bot for each squad no person
// leads, then one battle step, then the step's events handed to the owner and
// cleared. The owner builds the battle (its people, levels and map) and keeps
// it; the driver only steers and steps it.
#include <cstdint>
#include <functional>
#include <vector>

#include "sim/bot.hpp"
#include "sim/sim.hpp"

namespace qv {

class BattleDriver {
 public:
  // Seed of the bot of squad `idx`, given the squad index.
  using SeedRule = std::function<int64_t(int idx)>;
  using EventSink = std::function<void(const Sim::Event&)>;

  // The match server's rule: battle seed x 31 + the squad index.
  static int64_t bot_seed(int64_t battle_seed, int idx) { return battle_seed * 31 + idx; }

  // Bots for every squad but those in `people`, seeded by `bot_seed`.
  BattleDriver(Sim& sim, int64_t battle_seed, const std::vector<int>& people = {});
  // Bots seeded by the caller's rule instead.
  BattleDriver(Sim& sim, const SeedRule& seed_of, const std::vector<int>& people = {});

  // Called for each event of every step, in order, before the list is cleared.
  void on_event(EventSink sink) { sink_ = std::move(sink); }

  // Every bot's update in squad order, one step of Defs::TICK, the events.
  void step() {
    think();
    advance();
  }
  // The two halves of a step, for owners that time the bots apart.
  void think();
  void advance();
  // Steps until the battle is over or `max_steps` more steps ran; the number run.
  int run(int max_steps);

  Sim& sim() { return *sim_; }
  std::vector<BotBrain>& bots() { return bots_; }
  // The bot of squad `idx`, or null when a person leads it.
  BotBrain* bot(int idx);
  // Steps run so far.
  int steps() const { return steps_; }

 private:
  Sim* sim_;
  std::vector<BotBrain> bots_;
  EventSink sink_;
  int steps_ = 0;
};

}  // namespace qv
