#pragma once
// The squad bot: plays one squad of a squad battle through the same actions a
// player has (set_move, choose, cast, use_power; never a reroll). It reads the
// battle's public state and queries only, and its own choices come from its own
// generator, so one battle seed with the same bot seeds plays out one way.
//
// A bot decides every 0.3 to 0.45 s (longer with ease) by a fixed list of
// priorities, and steers on every update, following a grid path to its goal
// that it asks for at most once a second.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/rng.hpp"
#include "core/vec2.hpp"
#include "sim/sim.hpp"

namespace qv {

class BotBrain {
 public:
  // Before this much battle time no bot hunts another squad.
  static constexpr double HUNT_GRACE = 45.0;

  // The bot of squad `idx`. Draws its style, its boldness and its first think
  // delay from `seed`, in that order.
  BotBrain(Sim& sim, int idx, int64_t seed);

  // Once before every battle step, dt = the step length.
  void update(double dt);
  // Takes the preferred first card at once while the squad waits to start.
  void pick_first();

  // ---- character ---------------------------------------------------------
  Sim* sim = nullptr;
  int idx = 0;
  Rng rng;
  std::string style;  // "hunter", "greedy" or "farmer"
  double boldness = 1.0;
  double sight = 10.0;  // m
  double ease = 0.0;    // 0..1, set by the owner after creation

  // ---- current goal ------------------------------------------------------
  std::string goal = "idle";
  Vec2 dest;
  bool has_dest = false;
  double stop_dist = 1.0;
  bool turbo = false;

  // ---- timers and path ---------------------------------------------------
  double _think = 0.0;
  double _choose_wait = 0.0;
  double _hold = 0.0;
  std::vector<Vec2> _path;
  int _path_i = 0;
  Vec2 _path_dest;
  double _repath = 0.0;
  bool _pathed = false;  // a path was asked for (it may have come back empty)

  // ---- parts of update, public for tests and tools -----------------------
  // The option number of the best card of the open offer (draws one noise
  // value per option); 0 without an offer.
  int best_card();
  void decide();
  void consider_powers();
  void steer(double dt);

 private:
  using Squad = Sim::Squad;
  using Unit = Sim::Unit;

  // What a decision reads of its own squad, gathered once.
  struct Self {
    Squad* s = nullptr;
    Vec2 pos;
    int n = 0;
    double hp = 0.0;
    double power = 0.0;
    double fight_stop = 1.8;
    double zone = 0.0;    // the announced storm half size
    bool storm = false;   // the storm square is smaller than the map
    int ground = -1;      // outer ground under the squad
    bool at_home = false;
  };

  void go(Vec2 p, std::string_view label, double stop, bool turbo_on = false);
  Self look(Squad& s);
  bool stormy(const Self& me, Vec2 p, double margin) const;
  bool beyond(const Self& me, Vec2 p) const;
  bool person(const Squad& o) const;
  void cast_in_fight(const Self& me, bool close);
  bool line_clear(Vec2 a, Vec2 b);

  bool rule_storm(const Self& me);
  bool rule_flood(const Self& me);
  bool rule_sluice(const Self& me);
  bool rule_squads(const Self& me);
  bool rule_monsters(const Self& me);
  bool rule_event(const Self& me);
  bool rule_venture(const Self& me);
  bool rule_leader(const Self& me);
  bool rule_chest(const Self& me);
  bool rule_mine(const Self& me);
  bool rule_loot(const Self& me);
  bool rule_prey(const Self& me);
  void rule_wander(const Self& me);

  const Sim::Chest* best_chest(const Self& me) const;
  const Sim::Pickup* best_pickup(const Self& me, double reach, bool gems_only);
  const Unit* best_prey(const Self& me) const;

  std::vector<Unit*> _near;  // scratch of _units_near
};

}  // namespace qv
