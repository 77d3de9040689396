#pragma once
// The squad battle: up to ten squads on one battle map that take fighter cards,
// fuse copies, fight monsters, crates and each other, until the time runs out
// or one squad is left. A plain object: its owner creates it from a seed, feeds
// it actions, steps it at Defs::TICK and reads (then empties) `events`.
//
// Records that refer to one another (a unit's target, an attack's source) are
// shared pointers owned by the battle's lists, so a reference to a removed unit
// stays readable; holders test `alive`. Every pass walks its list by index and
// re-reads the length, because lists grow while they are walked.
//
// The client replica of an online battle is a subclass: creation (`setup`),
// `step`, `ranking` and the player actions are virtual.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/vec2.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "sim/sim_event.hpp"
#include "sim/squad_stats.hpp"

namespace qv {

class Sim {
 public:
  // ---- constants ---------------------------------------------------------
  static constexpr double GRID = 5.0;
  static constexpr double MARK_TIME = 3.0;
  static constexpr std::string_view HERO_PREFIX = "hero:";
  // Team numbers that are not squads.
  static constexpr int TEAM_MONSTER = -1;
  static constexpr int TEAM_CRATE = -2;
  static constexpr int TEAM_STORM = -3;
  static constexpr int NOBODY = -9;

  // ---- records -----------------------------------------------------------
  struct Unit;
  using UnitRef = std::shared_ptr<Unit>;

  // One body on the field: a squad's fighter, a monster or a crate.
  struct Unit : std::enable_shared_from_this<Unit> {
    int64_t id = 0;
    std::string def_id;
    const UnitDef* d = nullptr;      // fighter row, or null
    const MonsterDef* md = nullptr;  // monster row, or null
    int team = -1;
    Vec2 pos;
    double radius = 0.45;
    double hp = 1.0;
    double max_hp = 1.0;
    double dmg = 0.0;
    bool fused = false;
    int level = 1;
    bool veteran = false;
    double dealt = 0.0;
    int shots = 0;
    double cd = 0.0;
    double heal_cd = 0.0;
    UnitRef target;
    double retarget = 0.0;
    double facing = 0.0;
    Vec2 slot;
    double frozen = 0.0;
    bool moving = false;
    int attack_seq = 0;
    bool alive = true;
    int last_hit_team = NOBODY;
    bool primed = false;
    double marked = 0.0;
    Vec2 home;
    int camp = -1;
    bool returning = false;
    Vec2 push;
    Vec2 roam;
    double roam_t = 0.0;
    bool hunts = false;
    double boost = 1.0;
    double soft = 1.0;
    int state = 0;
    double state_t = 0.0;
    double ability_t = 0.0;
    std::string elite;
    bool fury = false;
    int ability_n = 0;
    std::vector<int64_t> struck;

    // Definition reads shared by fighters and monsters (0 / "" without a row).
    double def_interval() const;
    double def_range() const;
    std::string_view def_proj() const;
    double def_proj_speed() const;
    double def_aoe() const;
    std::optional<double> def_armor() const;
    bool is_static() const { return md && md->is_static; }
    bool is_monster() const { return md != nullptr; }
  };

  // The open card offer of a squad.
  struct Offer {
    std::vector<std::string> options;
    double timer = Defs::CHOICE_TIME;
    std::optional<int> tier;  // absent for the first card
    bool fused = false;       // a royal chest: the fighter joins fused
  };

  // A squad in the battle; the player's records read its counters
  // (SquadStats) after the match.
  struct Squad : SquadStats {
    int idx = 0;
    std::string name;
    bool is_bot = true;
    std::string color = "#FFFFFF";
    Vec2 pos;
    Vec2 move;
    bool turbo_held = false;
    bool turbo_on = false;
    double idle_time = 0.0;
    double speed = 0.0;
    std::vector<UnitRef> units;
    int coins = 0;
    int gems = 0;
    int keys = 0;
    int boots = 0;
    double turbo_fuel = Defs::TURBO_SECONDS;
    std::string spell;
    std::string spell2;
    std::optional<Offer> pending;
    int rerolls = Defs::REROLLS;
    bool alive = true;
    bool started = false;
    double bust_time = -1.0;
    double rage = 0.0;
    std::string zone;
    UnitRef captain;
    double power_cd = Defs::POWER_START;
    bool discount = false;
    double sprint = 0.0;
    int last_killer = NOBODY;
    UnitRef captain2;
    double power_cd2 = Defs::POWER_START + 2.0;
    std::vector<double> kill_times;
    bool wet = false;
    double storm_t = 0.0;
    double slowed = 0.0;
    double guard = 0.0;
    double guard_cut = 1.0;
    double guard_spikes = 0.0;
    double beat = 0.0;
    double beat_cut = 1.0;
    SquadPerks perks;
    double haste = 0.0;
    std::map<std::string, int> bless;

    int blessing(std::string_view k) const;
    double perk(std::string_view k, double none) const { return perks.get(k, none); }
  };

  struct Pickup {
    int64_t id = 0;
    std::string kind;
    int value = 1;
    std::string spell;
    Vec2 pos;
    Vec2 vel;
    double age = 0.0;
  };
  using PickupRef = std::shared_ptr<Pickup>;

  struct Chest {
    bool royal = false;
    int idx = 0;
    Vec2 pos;
    int tier = 0;
    bool ready = true;
    double timer = 0.0;
  };

  struct Proj {
    int64_t id = 0;
    std::string kind;
    UnitRef src;
    int src_team = -1;
    UnitRef target;
    Vec2 pos;
    Vec2 aim;
    double speed = 0.0;
    double timer = 0.0;
    double dmg = 0.0;
    double aoe = 0.0;
    double stun = 0.0;
    double pierce = 0.0;
    double chain = 0.0;
    double splash = 1.0;
  };
  using ProjRef = std::shared_ptr<Proj>;

  struct Blast {
    double timer = 0.0;
    Vec2 pos;
    double radius = 0.0;
    double dmg = 0.0;
    int team = -1;
    UnitRef src;
    std::string fx;  // "arrows", "firepot", "quake", "spikes"
  };

  struct Cache {
    Vec2 pos;
    std::string kind;  // "glimmer", "vortex", "sluice"
    int zone = -1;
    double cooldown = 0.0;
    double progress = 0.0;
  };

  struct Respawn {
    int camp = -1;
    std::string kind;
    double timer = 0.0;
  };

  struct MapEvent {
    std::string kind;  // "" when none runs
    Vec2 pos;
    double left = 0.0;
    int64_t id = 0;
    int chest = -1;
    bool empty() const { return kind.empty(); }
  };

  // A person leading a squad.
  struct Human {
    std::map<std::string, int> levels;
    std::vector<std::string> allowed;  // empty: every fighter
    std::optional<std::string> name;
  };

  // The options of a battle, given at creation and copied into it.
  struct Options {
    std::map<int, Human> humans;
    std::map<std::string, int> levels;
    std::vector<std::string> allowed;
    std::string map = "oasis";
    std::string mod;
    int squads = Defs::SQUAD_COUNT;
    std::string player_name;
    std::vector<std::string> friends;
    bool solo = false;
    bool tutorial = false;
    bool trail = false;
    int bot_level = 1;
    std::optional<std::map<int, int>> team_levels;

    // From a wire or tool record keyed as above; unknown or ill-typed keys
    // keep their defaults.
    static Options from_json(const Json& j);
  };

  using Event = BattleEvent;

  // ---- creation ----------------------------------------------------------
  // A battle ready for its first step. `human` is the local player's squad or -1.
  Sim(int64_t seed, int human, Options opts);
  explicit Sim(int64_t seed = 1, int human = 0);
  // For subclasses that build their state themselves (the online replica).
  struct NoSetup {};
  explicit Sim(NoSetup) {}
  virtual ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  // ---- driving -----------------------------------------------------------
  virtual void step(double dt);
  // Player actions.
  virtual void set_move(int idx, Vec2 dir, bool turbo = false);
  virtual void choose(int idx, int n);
  virtual void reroll(int idx);

  // ---- countdowns -----------------------------------------------------------
  // One step off a countdown: what is left, 0 once it is within Defs::DUE of
  // zero. Every timer of the battle falls through here, so one of T seconds
  // runs out after exactly round(30 T) steps.
  static double count_down(double left, double dt) {
    const double v = left - dt;
    return v <= Defs::DUE ? 0.0 : v;
  }
  // A count-up of `held` seconds has passed `limit`, by the same measure.
  static bool past(double held, double limit) { return held > limit + Defs::DUE; }
  // ... has reached `limit`.
  static bool reached(double held, double limit) { return held >= limit - Defs::DUE; }

  // ---- read-only questions -----------------------------------------------
  double remaining() const;
  bool final_stretch() const;
  // The places, best first: the living squads by gems (ties in squad
  // order), then the knocked out, the last one out first. A reference to a
  // list the battle keeps and refills on each call, so a snapshot round
  // allocates nothing for it.
  virtual const std::vector<int>& ranking() const;
  // Changes whenever ranking() may answer otherwise than gems, lives and the
  // knock-out order say (a replica's order comes from its snapshots).
  virtual uint64_t ranking_stamp() const { return 0; }
  double squad_health(const Squad& s) const;
  double squad_power(const Squad& s) const;
  const SquadBonuses& bonuses(const Squad& s);
  // The cache signature of a squad's unit list (wrapping 64-bit arithmetic).
  static uint64_t _bonus_sig(const Squad& s);
  SquadBonuses bonuses_after(const Squad& s, std::string_view def_id);
  bool can_open(const Squad& s) const;
  int price_for(const Squad& s) const;
  bool squad_frozen(const Squad& s) const;
  // Squad by index; null when out of range.
  Squad* squad(int idx);
  const Squad* squad(int idx) const;

  // ---- operations shared with the trail rules, guided modes and tools -----
  // The weighted pools an offer draws from: every allowed fighter, and the
  // ones the squad owns (heavier when one copy short of a fusion).
  struct Weighted {
    std::string_view id;
    double w = 0.0;
  };
  struct OfferPools {
    std::vector<Weighted> pool, owned;
  };
  OfferPools _offer_pools(const Squad& s, int tier) const;
  std::vector<std::string> _roll_options(const Squad& s, int tier);
  int _level_of(int team, std::string_view id) const;
  UnitRef _make_unit(std::string_view id, int team, bool fused);
  UnitRef _add_unit(Squad& s, std::string_view id, bool fused = false);
  void _try_fuse(Squad& s, std::string_view id);
  UnitRef fuse_one(Squad& s, const UnitRef& u);
  UnitRef _fused_hero(Squad& s, std::string_view id, Vec2 at, double share);
  // A new started bot squad with those rows of [fighter id, fused] at one level.
  Squad& add_raider(std::string_view name, const std::vector<std::pair<std::string, bool>>& rows,
                    int level, Vec2 at);
  void _layout(Squad& s);
  UnitRef _new_monster(std::string_view id, Vec2 p);
  UnitRef _spawn_monster(std::string_view id, int camp);

  // Spatial grid.
  void _rebuild_grid();
  // Bodies filed in the cells that the square p ± r touches, cells in
  // increasing x then y, each cell in filing order. `out` is cleared first.
  void _units_near(Vec2 p, double r, std::vector<Unit*>& out) const;
  // The cell key of a point: (cell x + 64) * 256 + cell y + 64.
  static int _grid_key(Vec2 p);

  // Squad movement and fighting.
  void _update_squad(Squad& s, double dt);
  void _shove(Unit& u, double dt);
  void _update_squad_unit(Squad& s, Unit& u, double dt);
  double _reach(const Squad& s, const Unit& u) const;
  UnitRef _pick_target(const Squad& s, const Unit& u);
  void _attack(Unit& u, const UnitRef& t, Squad* s);

  // ---- sub-steps of timed events, monsters, attacks, loot and clean-up ----
  // The step calls these in its fixed order (sim_storm, sim_monsters,
  // sim_combat, sim_powers, sim_loot, sim_actions).
  void _timed_events(double dt);
  void _flood(double dt);
  void _update_monster(Unit& m, double dt);
  void _update_projs(double dt);
  void _update_delayed(double dt);
  void _update_pickups(double dt);
  void _update_chests(double dt);
  void _update_caches(double dt);
  void _cleanup(double dt);
  void _elect_captains(Squad& s);
  void _drop_lost_heroes(Squad& s);
  PickupRef _drop(std::string_view kind, int value, Vec2 origin, double spread, double least);

  // ---- spells and hero spells (sim_actions.cpp) ----------------------------
  virtual void cast(int idx, int slot = 0);
  // Puts the key into the first empty slot; false when both are full.
  static bool give_spell(Squad& s, std::string_view key);
  // True when the squad has a living fighter of the id after "hero:".
  static bool hero_here(const Squad& s, std::string_view key);
  // A fighter id for a hero spell ("" when none); one draw when there is any.
  std::string _mystery_hero(const Squad& s);
  // Whether _mystery_hero would find a fighter, without drawing.
  bool has_mystery_hero(const Squad& s) const;
  bool _cast_hero(Squad& s, std::string_view id);
  // One of the four spells; false when it finds nothing to act on.
  bool _cast_spell(Squad& s, std::string_view key);
  UnitRef _nearest_hostile_to_squad(const Squad& s, double reach);

  // ---- captain powers (sim_powers.cpp) --------------------------------------
  virtual void use_power(int idx, Vec2 aim, int slot = 0);
  bool power_ready(const Squad& s, int slot = 0) const;
  // The slot captain's power after perks; an empty record without a living captain.
  const FighterPower& power_def(const Squad& s, int slot = 0) const;
  static UnitRef captain_of(const Squad& s);
  // 1: the joining fighter would be captain, 2: second captain, 0: no new slot.
  int power_slot_for(const Squad& s, std::string_view id) const;
  void _fire_power(Squad& s, const FighterPower& p, const UnitRef& cap, Vec2 aim, double k,
                   int level);
  void _line_damage(Vec2 a, Vec2 b, double width, double dmg, int team, const UnitRef& src,
                    double shove = 6.0, bool mark = false);
  // A fighter's own perk value (`none` for monsters and closed rows).
  static double _perk_of(const Unit& u, std::string_view k, double none);

  // ---- storm, map events, bosses, mine and flood (sim_storm.cpp) -----------
  // [current half size, announced half size, seconds until the next move].
  std::array<double, 3> storm_plan(double t) const;
  bool storm_on() const;
  // The boundary counts as inside; `half` defaults to the current square.
  bool in_storm_square(Vec2 p, std::optional<double> half = std::nullopt,
                       double margin = 0.0) const;
  void _update_event(double dt);
  void _start_event();
  Vec2 _free_spot(double rmin, double rmax);
  void _update_runner(Unit& m, double dt);
  void open_dam(int by);
  bool dam_ready() const;
  void _update_sluice(Cache& c, double dt);

  // ---- attacks, damage, knock-outs and busts (sim_combat.cpp) --------------
  // Most coins one hit can knock out of a treasure thief.
  static constexpr int MAX_THIEF_COINS = 64;
  static bool _hostile(int attacker_team, int body_team);
  void _chain(const Proj& p);
  void _damage(Unit& t, double amount, int src_team, const UnitRef& src,
               double shove = Defs::HIT_PUSH);
  void _kill(Unit& t);
  void _bust(Squad& s);

  // ---- monster abilities (sim_monsters.cpp) ---------------------------------
  bool _charge(Unit& m, double dt);
  bool _bomb(Unit& m, double dt);
  void _boss_tricks(Unit& m, double dt);

  // ---- loot, pick-ups, chests and caches (sim_loot.cpp) ---------------------
  // Rules and bots only: a hero spell's test draws from `rng`.
  bool _wants(const Squad& s, const Pickup& p);
  // The same answer for screens, without drawing.
  bool wants_now(const Squad& s, const Pickup& p) const;
  void _collect(Squad& s, const Pickup& p);

  // Events: appends a record of that kind and returns it for its keys. Once
  // the battle is over nothing more is written (the record returned then is
  // a scratch one that goes nowhere).
  Event& emit(std::string_view kind);
  // The battle's own kinds, each with its keys in their fixed order.
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>>&
  event_keys();
  void ev_join(const Unit& u, int squad);
  void ev_fuse(const Unit& u, int squad);
  void ev_die(const Unit& u);  // "by" is the body's last hitter
  void ev_die_silent(const Unit& u);
  void ev_monster(const Unit& m);
  void ev_hit(const Unit& body, double dmg, int by, std::string_view src);
  void ev_veteran(const Unit& u);
  void ev_stun(const Unit& u);
  void ev_slam(Vec2 pos, double radius, std::string_view proj);
  void ev_thrust(Vec2 from, Vec2 to);
  void ev_heal_pulse(const Unit& healer);
  void ev_rampage(int squad, Vec2 pos);
  void ev_spell(std::string_view spell, Vec2 pos, double radius, int squad);
  // "power": the caller adds the per-kind keys, then "id" last.
  Event& ev_power(std::string_view kind, int squad);
  void ev_blast(Vec2 pos, double radius, std::string_view fx);
  void ev_warn_line(Vec2 from, Vec2 to, double width, double delay);
  void ev_warn_ring(Vec2 pos, double radius, double delay);
  void ev_summon(Vec2 pos, double radius);
  void ev_boss(Vec2 pos);
  void ev_event(std::string_view kind, Vec2 pos, int chest);
  void ev_mine_open();
  void ev_mine_boom();
  void ev_flood(int squad, double release_time);
  void ev_flood_left();
  void ev_drop(const Pickup& p);
  void ev_pickup_gone(const Pickup& p);
  void ev_collect(std::string_view kind, int squad, Vec2 pos, int value);
  void ev_chest_open(int chest, int squad);
  void ev_chest_ready(int chest);
  void ev_cache_ready(Vec2 pos, std::string_view kind);
  void ev_cache_taken(Vec2 pos, std::string_view kind);
  void ev_bust(int squad, Vec2 pos, int by);

  // A hash of the battle's state (squads, units, monsters, pick-ups, attacks,
  // chests, clock and generator), for determinism checks and the trail.
  uint64_t signature() const;

  // ---- state -------------------------------------------------------------
  MapData map;
  Rng rng;
  double time = 0.0;
  bool over = false;
  std::vector<std::shared_ptr<Squad>> squads;
  std::vector<UnitRef> monsters;
  std::vector<PickupRef> pickups;
  std::vector<Chest> chests;
  std::vector<ProjRef> projs;
  std::vector<Cache> caches;
  std::vector<Respawn> respawns;
  std::vector<Event> events;
  double storm_radius = 1000.0;
  double match_time = Defs::MATCH_TIME;
  bool mine_open = false;
  bool mine_done = false;
  std::vector<int> results;
  int human = -1;
  std::map<int, Human> humans;
  Options opts;
  std::vector<Blast> delayed;
  int64_t _next_id = 1;
  double _mine_timer = 0.0;
  double _storm_tick = 0.0;
  double _flood_tick = 0.0;
  int flood_count = 0;
  double _flood_auto_at = MapData::FLOOD_FIRST;
  double _flood_paid_at = -1000.0;
  int _bosses_spawned = 0;
  MapEvent event;
  double _event_timer = Defs::EVENT_FIRST;
  std::vector<std::string> _event_order;
  double _rain_tick = 0.0;
  std::vector<int> _bust_order;
  mutable std::vector<int> _rank;  // what ranking() last answered
  std::string mod;

  // Process-wide step profiling (the match server's benchmark).
  static inline bool prof_on = false;
  static std::map<std::string, double>& prof();

 protected:
  // Creation, in its fixed order. The replica skips it (NoSetup).
  virtual void setup(int64_t seed, int human_idx, Options o);
  void _end_check();
  void _finish();
  // A unit leaves every list for good: drop its own references so that
  // removed records never keep each other alive.
  void _retire(const UnitRef& u);
  int64_t _take_id() { return _next_id++; }

  // Grid storage: per-cell head/tail into a node list, reset by touched cells;
  // cells from _grid_lo to _grid_hi on both axes.
  int32_t _grid_slot(int cx, int cy) const;
  int _grid_lo = 0, _grid_hi = 0, _grid_w = 0;
  std::vector<int32_t> _grid_head, _grid_tail;
  std::vector<int32_t> _grid_next;
  std::vector<Unit*> _grid_body;
  std::vector<int32_t> _grid_used;
  // Units removed during a step stay alive here until the next grid rebuild,
  // so the grid never points at a freed body.
  std::vector<UnitRef> _graveyard;

  struct BonusCache {
    bool valid = false;
    uint64_t sig = 0;
    SquadBonuses b;
  };
  std::vector<std::unique_ptr<BonusCache>> _bonus_cache;
  std::vector<SquadMember> _members_scratch;
  std::vector<Unit*> _near_scratch;
  std::vector<Unit*> _order_scratch;
  Event _discard;

  // ---- scratch and links of the rules above ---------------------------------
  std::vector<Unit*> _area_scratch;     // bodies hit by one area, line or burst
  std::vector<Unit*> _seek_scratch;     // nearest-body searches
  std::vector<double> _reach_scratch;   // pick-up reach per squad
  UnitRef _runner;                      // the treasure thief of the running event
};

}  // namespace qv
