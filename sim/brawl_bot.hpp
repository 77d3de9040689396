#pragma once
// The arena bot: plays one hero of an arena battle through the player's own
// actions (set_move, fire, use_super, roll, use_kit, use_tool and, once at
// creation in last mode, swear). It reads the battle's state, judges enemies
// only through the battle's own queries (so hidden knights stay hidden), and
// draws only from its own generator: a think never moves the battle's rng.
//
// Draws: U() = rng.randf(), U(a, b) = rng.randf_range(a, b), W() = rng.randi(),
// N(σ) = rng.randfn(0, σ) (Box-Muller, two draws). Each chance is drawn only
// once every earlier part of its condition held.
//
// The owner calls `update` before each battle step while the battle runs: in
// gems every bot every step with the step's dt; in last and duo a bot on the
// steps where step count + hero index is even, with twice the step. BrawlBots
// keeps that cadence for a set of bots and plugs into BrawlDriver.
#include <cstdint>
#include <deque>
#include <limits>
#include <string_view>
#include <vector>

#include "core/rng.hpp"
#include "core/vec2.hpp"
#include "sim/brawl.hpp"
#include "sim/brawl_driver.hpp"

namespace qv {

class BrawlBot {
 public:
  using Hero = Brawl::Hero;

  static constexpr double OPENING = 30.0;
  static constexpr double TETHER = 10.0;
  static constexpr double CLOSE = 2.6;
  static constexpr double ASSIST = 20.0;
  static constexpr double SEEN_FOR = 6.0;
  static constexpr double SEARCHED_FOR = 12.0;
  static constexpr double SEARCH_DEEP = 0.8;
  static constexpr double GEMS_WIDE = 0.27;
  static constexpr double GEMS_LOB_WIDE = 0.18;
  static constexpr Vec2 GEMS_GAP{1.25f, 0.25f};
  static constexpr double GOODS_ON_WAY = 1.5;
  static constexpr float NONE = std::numeric_limits<float>::infinity();
  // The unset point: every chooser's answer when it finds nothing.
  static constexpr Vec2 UNSET{NONE, NONE};
  static bool is_set(Vec2 p) { return p.x != NONE && p.y != NONE; }

  // The match server's seeds: a seat's bot, and the stand-in for a player who
  // left; both wrap in unsigned arithmetic.
  static uint64_t seat_seed(int64_t match_seed, int idx) {
    return uint64_t(match_seed) * 31u + uint64_t(int64_t(idx));
  }
  static uint64_t stand_in_seed(int64_t match_seed, int idx) {
    return uint64_t(match_seed) * 77u + uint64_t(int64_t(idx));
  }

  // Draws `_fire_t`, then in last mode the oath of a hero with offers and none sworn.
  BrawlBot(Brawl& battle, int idx, uint64_t seed = 1, double skill = 0.7);

  // One think, dt in seconds.
  void update(double dt);

  // ---- the record, in its order ---------------------------------------------
  Brawl* sim = nullptr;
  int idx = 0;
  Rng rng;
  double skill = 0.7;
  std::vector<Vec2> _path;
  double _path_t = 0.0;
  Vec2 _path_goal = UNSET;
  int _side = 1;
  double _side_t = 0.0;
  double _fire_t = 0.0;
  double _stuck = 0.0;
  Vec2 _post{0.0f, 0.0f};
  double _post_t = 0.0;
  double _line_t = 0.0;
  bool _line_ok = false;
  Vec2 _line_goal = UNSET;
  double _assist_t = 0.0;
  int _assist = -1;  // hero index, -1 for none
  int _marked = -1;
  Vec2 _follow = UNSET;
  double _follow_t = 0.0;
  Vec2 _detour = UNSET;
  double _detour_t = 0.0;
  Vec2 _prog_at{0.0f, 0.0f};
  double _prog_t = 0.0;
  Vec2 _hunt{0.0f, 0.0f};
  int _lane = 0;
  Vec2 _rich_at = UNSET;
  double _rich_t = -99.0;
  Vec2 _search = UNSET;
  std::vector<double> _searched;  // by reed patch: when last picked (-99: never)

  // Read by the tools: the goal of the last think (unset while it dodged or
  // stood still), how many posts escorted the caravan and how many path
  // searches it made.
  Vec2 goal = UNSET;
  int escorts = 0;
  int paths = 0;

  // ---- choosers (public for the tests) -----------------------------------------
  Vec2 _lane_post(int side, double health);
  Vec2 _hide_near(Vec2 p, int side) const;
  Vec2 _cover_back(const Hero* foe, int side) const;
  const Hero* _richest(int team) const;
  Vec2 _chase_target(int side);
  Vec2 _next_patch(int side);
  const Brawl::Pickup* _nearest_gem() const;
  const Hero* _crate_for() const;
  bool _ready_for(const Hero& guard) const;
  const Hero* _jar_for(double reach) const;
  const Hero* _goods_for(double reach) const;
  bool _on_way(Vec2 from, Vec2 p) const;
  const Brawl::Spring* _spring_for() const;
  bool _wet_soon(Vec2 p) const;
  bool _water_due(Vec2 p) const;
  Vec2 _bank_for();
  Vec2 _sluice_for(double health) const;
  Vec2 _sand_for(Vec2 goal_at, int side, int mine, int theirs);
  Vec2 _wind_for(Vec2 far, double minimum = 20.0) const;
  Vec2 _channel_for(Vec2 far, bool escaping, const Hero* foe) const;

  // ---- aiming, supers, tools and steering ---------------------------------------
  Vec2 _aim_at(const Hero& foe, const Brawl::Move& attack);
  void _super(const Hero* foe, double foe_d, double health, bool fleeing);
  void _tool(const Hero* foe, double foe_d, double health, bool fleeing);
  void _go(Vec2 want, double dt);
  Vec2 _room_by(Vec2 p);
  Vec2 _round_van(Vec2 at, Vec2 goal_at);

  // Duo: the own hero crawling while down; lifting a downed partner (false when it declines).
  void _crawl();
  bool _lift(Hero& mate, double dt);

  Hero& me() const { return *sim->heroes[size_t(idx)]; }
  Vec2 pos() const { return me().unit->pos; }
  double health() const;

 private:
  double U() { return rng.randf(); }
  double U(double a, double b) { return rng.randf_range(a, b); }
  uint32_t W() { return rng.randi(); }
  double N(double sigma) { return rng.randfn(0.0, sigma); }
  // The point from which the jar or goods shot is aimed.
  Vec2 _shot_at(Vec2 target, const Brawl::Move& attack) const;
  // The zone the storm closes to.
  const Brawl::Zone* _target_zone() const;
  bool _standing_mate() const;
};

// A set of bots run at the arena's cadence, in the order they were made.
class BrawlBots {
 public:
  explicit BrawlBots(Brawl& b) : b_(&b) {}
  BrawlBot& add(int idx, uint64_t seed, double skill);
  // A bot for every knight: seed = seat_seed(match_seed, idx), skill by knight.
  void every_knight(int64_t match_seed, double skill);
  // One pass before battle step number `step` (counted from 0).
  void think(int64_t step);
  // For BrawlDriver: a pass before each driver step, counting its own steps.
  BrawlDriver::Actor actor() {
    return [this](Brawl&) { think(steps_++); };
  }
  std::deque<BrawlBot>& bots() { return bots_; }

 private:
  Brawl* b_;
  std::deque<BrawlBot> bots_;
  int64_t steps_ = 0;
};

// A whole battle of bots set up as the owners do: the landing choices (last
// mode), then a bot for every knight in knight order (seat seeds, the given
// skill by knight, 0.7 past the list's end), run through the driver.
class BrawlBotBattle {
 public:
  BrawlBotBattle(int64_t seed, const Brawl::Options& o, const std::vector<double>& skills = {});
  // Steps until the battle is over or `max_steps` ran; the number run.
  int run(int max_steps) { return drive.run(max_steps); }

  Brawl battle;
  BrawlBots bots;
  BrawlDriver drive;
};

}  // namespace qv
