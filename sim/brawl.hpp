#pragma once
// The arena battle: gems (two teams of three race for ten gems), last (sixteen
// knights, the last one standing wins) and duo (last in eight pairs). A plain
// object built from a seed, the human's index, the fighter picks and the
// options; its owner steps it at Defs::TICK and drains `events`.
//
// Heroes live behind shared pointers in `heroes`, so a reference taken before
// an NPC is appended stays valid; every pass walks by index and re-reads the
// length. The client replica of an online match derives from this class: the
// operations it replaces are virtual. Failures are values: a refused action
// returns false, a query on a bad index answers false or nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "core/vec2.hpp"
#include "sim/brawl_rules.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"
#include "sim/sim.hpp"
#include "sim/sim_event.hpp"

namespace qv {

class Brawl {
 public:
  // ---- table rows ----------------------------------------------------------
  // An attack or super row. Keys a row does not have stay absent: their
  // defaults differ by use.
  struct Move {
    std::string_view kind{};
    std::optional<double> range{}, arc{}, dmg{}, lock{}, burst{}, gap{}, speed{}, width{}, n{},
        spread{}, radius{}, delay{}, stun_every{}, stun{}, mend{}, heal{}, time{}, cut{}, push{};
    std::optional<std::string_view> proj{}, fx{};
    bool pierce = false;

    constexpr bool empty() const { return kind.empty(); }
    constexpr double lock_or() const { return lock.value_or(0.3); }
    constexpr double speed_or() const { return speed.value_or(14.0); }
    constexpr double width_or() const { return width.value_or(0.3); }
    constexpr std::string_view proj_or() const { return proj.value_or("bolt"); }
    // A volley without "fx" shows arrows; any other kind shows nothing.
    constexpr std::string_view fx_or() const {
      return fx ? *fx : (kind == "volley" ? std::string_view("arrows") : std::string_view());
    }
  };

  // A fighter's, a guard's or an NPC's kit. Guards carry aggro and loot.
  struct Kit {
    std::string_view id{};
    double hp = 0.0;
    double speed = 0.0;
    double reload = 9.0;
    double charge = 1000000000.0;
    std::optional<double> armor{};  // damage-taken factor; 1.0 when absent
    Move attack{};
    Move super{};
    std::optional<double> aggro{}, loot{};

    constexpr double armor_or() const { return armor.value_or(1.0); }
  };

  struct Tune {
    std::string_view id{};
    double hp = 1.0;
    double dmg = 1.0;
  };
  struct IdWord {
    std::string_view id{};
    std::string_view word{};
  };
  struct Relic {
    std::string_view id{};
    int cap = 0;
  };
  struct Odds {
    std::string_view id{};
    int w = 0;
  };
  // One storm plan row: seconds waiting, seconds shrinking, half side after.
  struct ZoneRow {
    double wait, shrink, half;
  };

  // ---- tables --------------------------------------------------------------
  static constexpr std::array<std::string_view, 12> ORDER = {
      "sayyaf", "rami",     "faris",  "saqqar", "hakeem", "kashshaf",
      "rammah", "tajir",    "tabbal", "haddad", "bahhar", "naffat"};
  static const DefTable<Kit, 12> KITS;
  static const std::array<Tune, 12> GEMS_TUNE;
  static const std::array<Tune, 12> LAST_TUNE;
  static const std::array<IdWord, 12> SIGNATURE;
  static constexpr std::array<Relic, 6> RELICS = {
      {{"might", 3}, {"haste", 3}, {"vigor", 3}, {"swift", 3}, {"leech", 2}, {"armor", 3}}};
  static constexpr std::array<Odds, 8> RELIC_ODDS = {{{"might", 17},
                                                      {"haste", 13},
                                                      {"vigor", 15},
                                                      {"swift", 11},
                                                      {"leech", 8},
                                                      {"armor", 14},
                                                      {"kit", 22},
                                                      {"tool", 16}}};
  static const DefTable<Kit, 4> GUARDS;
  static constexpr std::array<std::string_view, 10> OATHS = {
      "wind", "storm", "ambush", "hunter", "iron", "stand", "plunder", "falcon", "water", "wrath"};
  static constexpr std::array<std::string_view, 4> TOOLS = {"smoke", "flask", "snare", "horn"};
  static constexpr std::array<std::string_view, 3> MOODS = {"stars", "haboob", "flood"};
  // One source of truth for the twists: the progression reads them too.
  static constexpr const auto& TWISTS = BrawlRules::TWISTS;
  static constexpr const auto& TWIST_ORDER = BrawlRules::TWIST_ORDER;
  static constexpr std::string_view TWIST_UNDRAWN = BrawlRules::TWIST_UNDRAWN;
  static constexpr std::array<ZoneRow, 5> ZONES = {
      {{28, 22, 42}, {20, 20, 27}, {16, 17, 16}, {13, 14, 8}, {9, 22, 0}}};
  static constexpr std::array<ZoneRow, 5> WADI_ZONES = {
      {{30, 26, 56}, {20, 20, 34}, {16, 17, 18}, {13, 14, 8}, {9, 22, 0}}};

  // ---- constants -------------------------------------------------------------
  static constexpr int LAST = 16;
  static constexpr int GEMS_HEROES = 6;
  static constexpr std::array<std::string_view, 4> LAST_MAPS = {"oasis+big", "wadi", "arena_town",
                                                                "arena_caravan"};
  static constexpr std::string_view LAST_MAP = "oasis+big";
  static constexpr std::string_view GEMS_MAP = "arena";
  static constexpr double MATCH_TIME = 150.0, HOLD = 12.0, RESPAWN = 4.0, GEM_EVERY = 5.5;
  static constexpr double LARGE_TIME = 210.0, LARGE_HOLD = 15.0, LARGE_RESPAWN = 5.0;
  static constexpr double LARGE_GEM_EVERY = 8.0, GEM_FIRST = 4.0, LARGE_GEM_FIRST = 6.0;
  static constexpr std::array<double, 3> DROPS = {48.0, 96.0, 136.0};
  static constexpr std::array<double, 6> TWIST_BOUNTY = {26.0, 46.0, 66.0, 88.0, 108.0, 128.0};
  static constexpr std::array<double, 2> CARAVAN_DROPS = {48.0, 136.0};
  static constexpr double TWIST_STORM = 0.72, TWIST_GEM_EVERY = 2.75;
  static constexpr double TWIST_GLASS_HP = 0.62, TWIST_GLASS_DMG = 1.3;
  static constexpr int TWIST_TOOL_ODDS = 3;
  static constexpr double TWIST_ROLL_CD = 2.0, ROLL_CD = 5.0;
  static constexpr double LAST_HP = 1.25;
  static constexpr double HERO_R = 0.55;
  static constexpr double AMMO = 3.0;
  static constexpr double MIGHT = 0.12, HASTE = 0.14, VIGOR = 0.12, SWIFT = 0.05, LEECH = 0.08;
  static constexpr double ARMOR = 700.0;
  static constexpr int SIGN_ONE = 10, SIGN_TWO = 20;
  static constexpr double JAR_HP = 260.0, GOODS_HP = 1500.0;
  static constexpr std::array<double, 4> CRATE_HP = {1100.0, 1700.0, 2600.0, 3600.0};
  static constexpr double NPC_RELOAD = 9.0, NPC_CHARGE = 1000000000.0;
  static constexpr int OATH_OFFER = 3, OATH_IRON_PLATES = 2;
  static constexpr double MOOD_AT = 58.0;
  static constexpr double NIGHT_SIGHT = 13.0, DUSK_SIGHT = 34.0, HABOOB_SIGHT = 8.5;
  static constexpr double BUSH_NEAR = 2.8, OATH_FALCON_SIGHT = 1.5, OATH_FALCON_NEAR = 7.5;
  static constexpr double REVEAL = 1.2, HORN_R = 22.0, HORN_TIME = 5.0;
  static constexpr double EASE_TAKEN = 0.72, EASE_DEALT = 1.2;
  static constexpr std::array<int, 2> SEALED = {4, 4};
  static constexpr int JARS = 18, WINDS = 7, TWIST_WINDS = 14;
  static constexpr double WIND_R = 1.5, SPRING_R = 2.3;
  static constexpr std::array<Vec2, 6> SPRINGS = {Vec2{-26.0f, 0.0f}, Vec2{2.0f, 36.0f},
                                                  Vec2{37.0f, -4.0f}, Vec2{-4.0f, -36.0f},
                                                  Vec2{31.0f, 31.0f}, Vec2{-31.0f, -30.0f}};
  static constexpr std::array<Vec2, 6> WADI_SPRINGS = {Vec2{-34.0f, -30.0f}, Vec2{32.0f, -58.0f},
                                                       Vec2{38.0f, 6.0f},    Vec2{-38.0f, 14.0f},
                                                       Vec2{34.0f, 60.0f},   Vec2{-32.0f, 72.0f}};
  static constexpr double PROP_CELL = 4.0;
  static constexpr double FLAME_TIME = 3.0, LAND_FALL = 2.2;
  static constexpr double FLOOD_INTO = 6.0, FLOOD_HORN = 8.0;
  static constexpr int FLOOD_STEPS = 3;
  static constexpr int CAMELS = 4;
  static constexpr double CARAVAN_SPEED = 2.4, CARAVAN_GAP = 3.8, CAMEL_R = 0.62, CAMEL_LEN = 1.1;
  static constexpr double LOAD_HP = 1700.0, LOAD_R = 0.95, CARAVAN_REST = 7.0;
  static constexpr double CARAVAN_FIRST_REST = 13.0;
  static constexpr double CARAVAN_SPRING_OUT = 13.0;
  // fighting
  static constexpr double SUPER_SHARE = 0.35;
  static constexpr double OATH_WRATH_AT = 0.5, OATH_WRATH_DMG = 1.3, OATH_PLUNDER_HIT = 3.0;
  static constexpr double OATH_AMBUSH = 1.75, OATH_STAND_HP = 0.2, OATH_STAND_SAFE = 1.3;
  static constexpr double OATH_FALCON_POWER = 1.35, AMBUSH_TIME = 0.4;
  static constexpr double ROLL_TIME = 0.26, ROLL_SAFE = 0.22, ROLL_SPEED = 17.0;
  static constexpr double OATH_ROLL_CD = 3.4, DOWN_LATER = 5.0;
  // knock-outs
  static constexpr double DOWN_POOL = 0.3;
  static constexpr std::array<double, 4> BLEED = {20.0, 14.0, 9.0, 6.0};
  static constexpr double DOWN_SAFE = 2.5, LIFT_TIME = 3.0, LIFT_R = 1.9, LIFT_CALM = 0.3;
  static constexpr double LIFT_HP = 0.34, LIFT_SHIELD = 1.5;
  static constexpr int CROWN_KOS = 2, CROWN_LOOT = 3, LOAD_LOOT = 3;
  static constexpr double JAR_R = 3.3, JAR_DMG = 1250.0, GOODS_BACK = 40.0, GOODS_CLEAR = 2.6;
  static constexpr double OATH_HUNTER_HEAL = 0.4;
  static constexpr double VENDETTA = 15.0;
  static constexpr int VENDETTA_LEFT = 4, VENDETTA_ZONE = 1, RETURN_LEFT = 2;
  static constexpr double RETURN_WAIT = 1.6;
  // gear
  static constexpr int KITS_MAX = 3;
  static constexpr double KIT_HEAL = 0.42, KIT_TIME = 2.5, OATH_WATER_KIT = 0.62;
  static constexpr double SMOKE_R = 4.2, SMOKE_TIME = 6.5, FLASK_RANGE = 8.5, FLASK_R = 2.4;
  static constexpr double FLASK_DMG = 950.0, FLASK_FLIGHT = 0.7, SNARE_TIME = 45.0;
  static constexpr double HORN_HASTE = 3.0, WIND_FAR = 18.0;
  static constexpr int STAR_MARK = 5;
  // upkeep and walking
  static constexpr double ACCEL = 60.0, QUIET = 3.0, REGEN = 0.14, OATH_WATER_QUIET = 1.8;
  static constexpr double POWER_FILL = 36.0, OATH_IRON_EVERY = 22.0, OATH_WRATH_RELOAD = 1.35;
  static constexpr double WADE = 0.6, SHIELD = 2.5, CRAWL = 0.24;
  static constexpr double OATH_WIND_R = 3.2, OATH_WIND_DMG = 1300.0, OATH_WIND_HASTE = 2.5;
  static constexpr double WIND_FLY = 1.15, WIND_CD = 2.0, OATH_WIND_CD = 0.3, OATH_WIND_FAR = 1.5;
  // storm, sky drops, dusk and moods
  static constexpr double STORM_WARN = 10.0, STORM_DPS = 0.07, OATH_STORM_CUT = 0.3;
  static constexpr double DOWN_STORM = 0.25, STORM_BITE = 0.5, DROP_WARN = 8.0;
  static constexpr int NIGHT_ZONE = 1, STARS = 20, DROP_TRIES = 24, LANDING_TRIES = 40;
  static constexpr double MOOD_WARN = 5.0, STAR_TIME = 16.0, HABOOB_TIME = 22.0, FLOOD_TIME = 26.0;
  static constexpr double STAR_WARN = 1.8, STAR_R = 2.3, STAR_DMG = 1150.0, STAR_PUSH = 6.0;
  // sand wall, springs, tools
  static constexpr double SAND_FIRST = 24.0, SAND_EVERY = 38.0, SAND_SPEED = 3.6;
  static constexpr double SAND_HALF = 5.0, SAND_WARN = 4.0;
  static constexpr double SPRING_HEAL = 0.06, SPRING_POOL = 6500.0, SPRING_FILL = 40.0;
  static constexpr double SPRING_EMPTY = 12.0, FLOOD_R = 1.6, FLOOD_HEAL = 2.5;
  static constexpr double OATH_WATER_SPRING = 1.7;
  static constexpr int SPRING_DRY = 3;
  static constexpr double FLAME_DPS = 360.0, FLAME_BITE = 0.25, SNARE_R = 1.15;
  static constexpr double SNARE_DMG = 650.0, SNARE_HOLD = 1.6;
  // tunnels
  static constexpr double TUNNEL_TIME = 2.0, TUNNEL_RUMBLE = 0.7, TUNNEL_WAIT = 7.0;
  // the caravan
  static constexpr double CARAVAN_FILL = 2.5, CARAVAN_CHEST = 2.0, CARAVAN_LIMIT = 40.0;
  static constexpr double CARAVAN_AGAIN = 30.0;
  // the wadi's floods
  static constexpr double FLOOD_HURT = 0.07, FLOOD_FLOOR = 0.12, SLUICE_TIME = 3.0;
  static constexpr double DAM_FULL = 20.0, FLOOD_REST = 10.0;
  static constexpr int FLOOD_LOOT = 8;
  // returns and guards
  static constexpr double VENDETTA_HP = 0.5, LEASH = 13.0, GUARD_MEND = 0.15, GUARD_REST = 3.5;
  // gems
  static constexpr int GOAL = 10, GEM_LOOSE = 9;
  static constexpr double OVERTIME = 45.0, TAKE_R = 1.35, COUNT_SHOW = 0.2;
  static constexpr double PICK_AGE = 0.45, PICK_BOUNCE = 0.4, PICK_FRICTION = 4.5;
  // A timer due at t fires in the step whose summed time reaches t within this
  // slack, so sums of 1/30 never make it one step late.
  static constexpr double TIME_EPS = 1e-6;

  // ---- records -------------------------------------------------------------
  using Unit = Sim::Unit;
  using UnitRef = Sim::UnitRef;
  using Pickup = Sim::Pickup;
  using PickupRef = Sim::PickupRef;
  using Event = BattleEvent;

  struct Hero {
    // identity; what every scan over the heroes reads first shares one line
    int idx = 0;
    int team = 0;
    bool alive = true;
    UnitRef unit;
    std::string npc;  // "" for knights, else "crate", "jar" or "guard"
    std::string name;
    bool is_bot = true;
    std::string def_id;
    Kit kit;
    int tier = 0;
    Vec2 home;
    int prey = -1;
    double rest = 0.0;
    // motion
    Vec2 spawn, move, walk, vel, push;
    // The yard's zone last found underfoot and where: a hero standing still
    // is not asked again (the zones never change during a battle).
    Vec2 ground_at;
    std::string_view ground;
    bool ground_known = false;
    double rolling = 0.0;
    Vec2 roll_dir;
    double roll_cd = 0.0;
    double falling = 0.0;
    double flying = 0.0, fly_dur = 1.0;
    Vec2 fly_from, fly_to;
    double wind_cd = 0.0;
    double under = 0.0;
    Vec2 under_from, under_to;
    int under_pair = -1;
    double tunnel_cd = 0.0;
    bool mouth_armed = true;
    int tunnels = 0;
    bool soaked = false, on_bed = false;
    int swept = 0;
    double swept_at = -1000.0;
    int winched = 0;
    bool bogged = false, wading = false;
    // combat
    double respawn_t = 0.0;
    double shield = 0.0;
    double quiet = 99.0;
    double reveal = 0.0;
    bool in_bush = false;
    double lock = 0.0, haste = 0.0, guard = 0.0, guard_cut = 1.0, slow = 0.0;
    int swings = 0;
    int last_by = -1;
    double ammo = AMMO;
    double power = 0.0;
    int gems = 0;
    bool springing = false;
    // last-mode gear
    int kits = 0;
    double mending = 0.0;
    std::array<int, 6> relics{};  // stacks by RELICS order
    double armor = 0.0;
    int level = 1;
    int signed_ = 0;  // signature relics granted
    int boost = 0;
    int boots = 0;
    std::string tool;
    std::string oath;
    std::vector<std::string> offers;
    bool stand_used = false;
    double ambush_t = 0.0, plate_t = 0.0;
    // knock-out
    int place = 0;
    double survived = 0.0;
    bool down = false;
    int downs = 0, down_by = -1;
    double bleed_max = 1.0, lift = 0.0;
    int lifts = 0;
    double vendetta = 0.0;
    int vendetta_on = -1;
    double back_t = 0.0;
    bool returned = false;
    double storm_t = 0.0;
    // counters
    int kos = 0, deaths = 0;
    double dealt = 0.0, healed = 0.0;
    int taken = 0, opened = 0, rolls = 0, jars = 0;
    double sprung = 0.0;
    int flights = 0, tools_used = 0, gathered = 0, stars = 0;
    bool crowned = false;

    bool is_knight() const { return npc.empty(); }
    bool is_prop() const { return npc == "crate" || npc == "jar"; }
    // Inline, so a relic named in the code is found while compiling.
    constexpr int stacks(std::string_view relic) const {
      for (std::size_t i = 0; i < RELICS.size(); ++i)
        if (RELICS[i].id == relic) return relics[i];
      return 0;
    }
  };
  using HeroRef = std::shared_ptr<Hero>;

  struct Shot {
    int64_t id = 0;
    std::string kind = "bolt";
    int src = -1, team = -1;
    Vec2 pos, dir;
    double speed = 14.0;
    double left = 0.0;
    double dmg = 0.0;
    double width = 0.3;
    bool pierce = false;
    double mend = 0.0;
    bool steal = false;
    double charge = 1.0;
    std::vector<int64_t> hit;  // unit ids already touched
    bool amb = false;
    bool lob = false;
    Vec2 from, to;
    double t = 0.0, dur = 1.0, radius = 0.0;
  };
  using ShotRef = std::shared_ptr<Shot>;

  // An attack or super asked for; carried out at the start of the next step.
  struct Ask {
    int hero = -1;
    bool great = false;
    Vec2 aim;
  };
  // The later shots of a multi-shot attack.
  struct Burst {
    int hero = -1;
    int left = 0;
    double t = 0.0;
    Vec2 dir;
    int64_t life = 0;  // the unit id the hero had; the burst dies with it
  };
  struct Aim {
    Vec2 dir;
    double strength = 1.0;
  };

  struct Delayed {
    double t = 0.0;
    Vec2 pos;
    double radius = 0.0, dmg = 0.0;
    int by = -1, team = -1;
    std::string fx;
  };

  // One storm step: the square after it and before it, and when it shrinks.
  struct Zone {
    Vec2 c;
    double half = 0.0;
    double from = 0.0, to = 0.0;
    Vec2 c0;
    double half0 = 0.0;
  };
  struct StormAt {
    Vec2 c;
    double half = 0.0;
    int zone = 0;
    double next = 0.0;  // seconds until the next shrink starts
  };
  struct Seal {
    HeroRef crate;
    double at = 0.0;
  };
  struct Spring {
    Vec2 c;
    double water = 1.0;
  };
  struct Cloud {
    Vec2 c;
    double t = 0.0;
    int by = -1;
  };
  struct Flame {
    Vec2 c;
    double r = 0.0, t = 0.0;
    int by = -1;
  };
  struct Snare {
    int64_t id = 0;
    Vec2 c;
    double t = 0.0;
    int by = -1;
  };
  struct Sluice {
    std::string kind = "sluice";
    Vec2 pos;
    double progress = 0.0, cooldown = 1.0;
  };
  struct Camel {
    double at = 0.0;
    Vec2 pos;
    double face = 0.0;
    int load = -1;
  };
  struct Star {
    Vec2 pos;
    double radius = 0.0, t = 0.0;
  };

  // The arena options. Keys that were absent and keys that were given differ
  // (a drawn mood, the swift storm's mood time, the "you" name), so those are
  // optional.
  struct Options {
    std::string mode = "gems";
    bool duo = false;
    std::string twist;
    std::string map;
    std::vector<double> levels;  // non-numbers are NaN and give level 1
    std::optional<std::string> player_name;
    std::optional<std::string> mood;
    std::optional<double> mood_at;
    std::optional<double> flood_at;
    double ease = 0.0;

    // Ill-typed keys keep their defaults (and count as absent).
    static Options from_json(const Json& j);
  };

  // ---- the event vocabulary -------------------------------------------------
  struct EventSpec {
    std::string_view kind{};
    FixedList<std::string_view, 8> keys{};  // after "t", in order
    std::string_view cond{};                // a key present only in some cases
    bool server = false;                    // sent by the match server, not the rules
  };
  struct VariantSpec {
    std::string_view what{};
    FixedList<std::string_view, 5> keys{};
  };
  static const std::array<EventSpec, 76> EVENTS;
  static const std::array<VariantSpec, 10> POWER_KEYS;  // after t, kind, squad, hero, id
  static const std::array<VariantSpec, 4> TOOL_KEYS;    // after t, what, hero, id, pos
  // The 74 kinds the rules emit, in table order.
  static std::vector<std::string_view> rule_kinds();
  // Whether an event carries exactly its kind's keys in their order.
  static bool event_fits(const Event& e);

  // ---- creation --------------------------------------------------------------
  Brawl(int64_t seed, int human, std::vector<std::string> picks, Options opts);
  explicit Brawl(int64_t seed = 1, int human = -1);
  virtual ~Brawl();
  Brawl(const Brawl&) = delete;
  Brawl& operator=(const Brawl&) = delete;

  // ---- driving (the replica replaces these) -------------------------------
  virtual void step(double dt);
  virtual bool set_move(int idx, Vec2 dir);
  virtual bool fire(int idx, Vec2 aim);
  virtual bool use_super(int idx, Vec2 aim);
  virtual bool roll(int idx, Vec2 dir);
  virtual bool use_kit(int idx);
  virtual bool use_tool(int idx, Vec2 aim);
  bool swear(int idx, std::string_view oath);
  void give_up(int idx);
  bool can_fire(int idx) const;
  bool can_super(int idx) const;
  bool can_roll(int idx) const;
  bool can_kit(int idx) const;
  bool can_tool(int idx) const;

  // ---- queries ---------------------------------------------------------------
  virtual int team_gems(int team) const;
  virtual bool sees(int team, int hero) const;
  bool _eyes(int team, int hero) const;
  double remaining() const;
  bool safe(Vec2 p, double margin = 0.0) const;
  bool safe_next(Vec2 p, double margin = 0.0) const;
  static const Kit& kit_of(std::string_view def_id);
  static int signs(int level);
  static std::string_view twist_draw(std::string_view mode, Rng& rng) {
    return BrawlRules::twist_draw(mode, rng);
  }
  bool friends(int a, int b) const;
  // The duo mate of a knight; null outside duo or for a bad index.
  Hero* mate_of(int idx) const;
  static bool up(const Hero& h) { return h.alive && !h.down; }
  // The mode test of the hot paths: "gems" and "last" differ in their first letter.
  bool last_mode() const { return !mode.empty() && mode[0] == 'l'; }
  static bool airborne(const Hero& h) { return h.falling > 0 || h.flying > 0 || h.under > 0; }
  StormAt storm_at(double t) const;
  // upkeep and walking
  double walk_speed(const Hero& h) const;
  // landing
  bool can_land(Vec2 p);
  Vec2 landing_spot(const std::vector<Vec2>& taken, double careful = 1.0);
  Vec2 landing_near(Vec2 p);
  void land(int idx, Vec2 p, double late = 0.0);
  Vec2 open_near(Vec2 p);
  // the sand wall: its centre line (infinite when down), its way, and the
  // seconds to the next pass (0 while one runs)
  struct SandAt {
    double y = MapData::INF;
    double way = 1.0;
    double wait = 0.0;
  };
  SandAt sand_at(double t) const;
  // the wadi's dam: whether a sluice can be turned now; seconds to the next
  // release (negative while the water runs, infinite with none to come)
  bool dam_ready() const;
  double flood_in() const;
  double _dam_full_at() const;
  // the caravan: its head and tail camel (null without a caravan), its centre
  // (the unset point without one), its living loads
  const Camel* van_head() const;
  const Camel* van_tail() const;
  Vec2 van_pos() const;
  int van_loads() const;
  // Whether tunnel pair i is open (the town map only).
  bool channel_open(int i) const;
  bool in_sand(Vec2 p) const;
  // The hero at an index; null when out of range.
  Hero* hero(int idx) const;
  // fighting
  Hero* nearest_enemy(const Hero& h, double reach, bool knights_only = false) const;
  bool clear_line(Vec2 a, Vec2 b);
  bool wide_line(Vec2 a, Vec2 b);
  bool walk_line(Vec2 a, Vec2 b);
  Aim _aimed(const Hero& h, Vec2 aim, double reach) const;
  Vec2 _reach_end(Vec2 from, Vec2 dir, double reach);
  // knock-outs
  int standing() const;
  int returning() const;
  int sides_left() const;
  double bleed_left(int idx) const;
  // gear
  static int has(const Hero& h, std::string_view relic) { return h.stacks(relic); }
  bool can_take(const Hero& h, const Pickup& p) const;
  double roll_wait(const Hero& h) const;
  bool in_smoke(Vec2 p) const;
  double wind_reach() const;
  // The knights' indices in result order; equal keys keep index order.
  std::vector<int> ranking() const;
  // Deterministic hash of the state (names excepted: they follow the language).
  uint64_t signature() const;

  // ---- world set-up pieces shared with the later rules ----------------------
  bool _solid(Vec2 p, double radius);
  Vec2 _open_place(Vec2 c, double r, const std::vector<Vec2>& others, double apart);
  Vec2 _spring_place(Vec2 p);
  int _bed_tier(Vec2 at, int tier) const;
  int _road_in(Vec2 c, double r) const;
  std::vector<Vec2> _caravan_springs() const;
  void _camels_place();
  HeroRef _npc(std::string_view kind, std::string_view def, Vec2 at, int tier = 0);
  void _stand(Hero& h);
  void _carry(Hero& h);
  void _unseal();
  BattleEvent& _emit(std::string_view kind);

  // ---- the fighting rules (open to the tests, the bot and the tools) --------
  void _answer();
  void _do_fire(int idx, Vec2 aim);
  void _do_super(int idx, Vec2 aim);
  ShotRef _shot(Hero& h, const Move& row, Vec2 dir, double charge);
  void _volley(Hero& h, const Move& row, Vec2 dir, double charge);
  void _line(Vec2 a, Vec2 b, double width, double dmg, Hero& by, double charge, double shove);
  void _stun(Hero& h, double secs);
  void _heal(Hero& o, double amount, Hero* by);
  bool _damage(Hero& o, double amount, Hero* by, double charge = 1.0, double shove = 0.0);
  void _loose(double dt);
  void _fly(double dt);
  bool _touch(Shot& s);
  void _burst_at(Vec2 c, double radius, double dmg, Hero* by, double charge);
  void _blasts(double dt);
  void _down(Hero& h);
  void _lifts(double dt);
  void _fall(Hero& h);
  void _jar_burst(Hero& jar, int by);
  void _crown_check();
  void _restack(Hero& h, double dt);
  void _goods_gone();
  // upkeep, walking and winds
  void _hero(Hero& h, double dt);
  void _walk(Unit& u, Vec2 d);
  void _crawl(Hero& h, double dt);
  void _knock_back(Hero& h, double dt);
  void _throw(Hero& h, Vec2 wind);
  void _vendetta(Hero& h, double dt);
  // the storm, the sky and the world over time
  void _storm(double dt);
  void _sky(double dt);
  void _powers(double dt);
  void _star_mark();
  void _sand();
  void _springs(double dt);
  void _tools(double dt);
  void _returns(double dt);
  void _watch(Hero& h, double dt);
  void _flood(double dt);
  void _caravan_aim();
  void _caravan_walk(double dt);
  void _caravan_last();
  void _van_square(int i);
  double _van_stretch(Vec2 c, double r) const;
  int _van_way();
  void _van_fill();
  void _van_arrive();
  void _van_push();
  void _van_leave();
  void _open_dam(int by, double wait);
  void _channels();
  void _mouths(Hero& h, double dt);
  void _passage(Hero& h, double dt);
  void _come_up(Hero& h);
  void _surface();
  void _loot(Vec2 at, std::string_view forced = "", int mark = 1);
  int _odds(const Odds& row) const;
  PickupRef _gem(Vec2 at, double speed, int value = 1, std::string_view kind = "gem",
                 std::string_view relic = "");
  void _spill(Hero& h, int n);
  void _gems(double dt);
  void _end_check(double dt);
  void _count_shows();

  // ---- state -----------------------------------------------------------------
  std::string mode = "gems";
  bool duo = false;
  std::string twist;
  std::string idea;
  bool large = false;
  double match_time = MATCH_TIME;
  double hold = HOLD;
  double respawn = RESPAWN;
  double gem_every = GEM_EVERY;
  std::vector<double> drops{DROPS.begin(), DROPS.end()};
  MapData map;
  Rng rng;
  Rng luck;
  Rng die;
  double time = 0.0;
  bool over = false;
  int winner = -1;
  bool overtime = false;
  int hold_team = -1;
  double hold_left = 0.0;
  int human = -1;
  std::vector<Event> events;
  std::vector<HeroRef> heroes;
  std::vector<HeroRef> knights;
  std::vector<ShotRef> shots;
  std::vector<PickupRef> pickups;
  std::vector<Delayed> delayed;
  int crown = -1;
  std::vector<Seal> sealed;
  std::vector<Zone> zones;
  int zone_i = 0;
  Vec2 storm_c;
  double storm_half = 0.0;
  bool closing = false;
  std::optional<Vec2> drop_at;
  double dark = 0.0;
  double sight = MapData::INF;
  double dark_ask = -1.0;
  std::string mood;
  double mood_t = 0.0;
  bool mood_on = false;
  double mood_at = MOOD_AT;
  std::vector<Star> stars;
  double ease = 0.0;
  std::vector<Spring> springs;
  std::vector<Vec2> winds;
  bool sand = false;
  double sand_y = MapData::INF;
  double sand_way = 1.0;
  std::vector<Cloud> clouds;
  std::vector<Flame> flames;
  std::vector<Snare> snares;
  bool flood = false;
  std::vector<double> flood_plan;
  int flood_by = -1;
  std::vector<Sluice> sluices;
  bool aflaj = false;
  std::vector<bool> channels;
  bool caravan = false;
  std::vector<Camel> camels;
  double van_dir = 1.0;
  double van_rest = 0.0;
  int van_stop = -1;
  double van_rested = -100.0;
  double van_end = MapData::INF;
  bool van_done = false, van_halt = false, van_gone = false;

  // Private working state (public for the tests, the replica and the tools).
  int64_t _next_id = 1;
  double _gem_t = GEM_FIRST;
  int _van_aimed = 0;
  bool _van_filled = false;
  double _van_chest = -1.0;
  std::vector<Ask> _asks;
  std::vector<Ask> _asking;  // the asks being carried out
  std::vector<Burst> _bursts;
  bool _amb_now = false, _from_sky = false;
  bool _duel = false;
  bool _dusk_told = false, _night_told = false;
  int _warned = -1;
  double _storm_tick = 0.0;
  int _drop_i = 0;
  bool _mood_told = false, _mood_done = false;
  int _star_left = 0;
  double _star_t = 0.0;
  double _flame_t = 0.0;
  int _sand_told = 0;  // the last pass warned (passes count from 1)
  bool _sand_up = false;
  double _flood_opened = -1000.0, _flood_paid = -1000.0, _flood_tick = 0.0;
  bool _flood_wet = false;
  std::vector<int> _order;  // the bite order, kept to spare an allocation a step
  // Shot records that have ended, with their hit lists, for the next shots.
  std::vector<ShotRef> _spare_shots;
  // Where every hero stood (far away for one without a body) while shots fly, so a
  // shot's near test reads one flat list; taken again after any hit.
  std::vector<Vec2> _spots;
  // Crates and jars (not loads) by the prop cell that holds them.
  std::unordered_map<int64_t, std::vector<HeroRef>> _prop_cells;

 protected:
  // For the replica that builds its own state.
  struct NoSetup {};
  explicit Brawl(NoSetup) {}

 public:
  // The creation passes, in their order (open to the tests and the tools).
  void _lay_zones();
  void _last_spawns();
  void _tune(Hero& h) const;
  void _world_gems();
  void _world_last();
  void _crates();
  void _seal_crates();
  void _guards();
  void _caravan_start();
  void _load_up(Camel& c);
  void _springs_place();
  void _jars();
  void _winds();

 private:
  void _init(int64_t seed, std::vector<std::string> picks, const Options& o);
  static int64_t _cell_key(int64_t cx, int64_t cy) { return (cx + 1024) * 4096 + (cy + 1024); }
  void _prop_add(const HeroRef& h);
  void _take_spots();
  std::string_view _ground(Hero& h) const;
  bool _due(double at) const { return time >= at - TIME_EPS; }
};

}  // namespace qv
