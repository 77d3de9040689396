#pragma once
// Battle definitions: constants, the fighter, perk, monster and spell tables,
// and the small rule operations every battle, screen and tool shares.
//
// Tables are constant-initialised (no start-up code runs for them), so they can
// be read from anywhere, including other static initialisers. Text fields are
// views of string literals and live for the whole process.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv {

// A list of at most N entries that can be written as a constant.
template <class T, std::size_t N>
struct FixedList {
  std::array<T, N> items{};
  std::size_t count = 0;

  constexpr FixedList() = default;
  constexpr FixedList(std::initializer_list<T> init) {
    for (const T& v : init) items[count++] = v;
  }
  constexpr std::size_t size() const { return count; }
  constexpr bool empty() const { return count == 0; }
  constexpr const T* begin() const { return items.data(); }
  constexpr const T* end() const { return items.data() + count; }
  constexpr const T& operator[](std::size_t i) const { return items[i]; }
};

// An ordered table of rows keyed by their `id`: walked in order, looked up by id.
template <class Row, std::size_t N>
struct DefTable {
  std::array<Row, N> rows{};

  static constexpr std::size_t size() { return N; }
  constexpr const Row* begin() const { return rows.data(); }
  constexpr const Row* end() const { return rows.data() + N; }
  constexpr const Row& at(std::size_t i) const { return rows[i]; }
  // The row with that id, or nullptr.
  constexpr const Row* find(std::string_view id) const {
    for (const Row& r : rows)
      if (r.id == id) return &r;
    return nullptr;
  }
  constexpr bool has(std::string_view id) const { return find(id) != nullptr; }
  // Position in table order, -1 when absent.
  constexpr int index_of(std::string_view id) const {
    for (std::size_t i = 0; i < N; ++i)
      if (rows[i].id == id) return static_cast<int>(i);
    return -1;
  }
};

// A fighter's captain power. Fields a kind does not use are absent.
struct FighterPower {
  // "dash", "slam", "volley", "dive", "net", "discount", "mend", "sprint", "guard", "rally"
  std::string_view kind{};
  std::string_view desc{};  // effect variant ("quake", "firepot"); "" when the kind names it
  std::string_view ar{}, en{};
  double cd = 0.0;
  bool aimed = false;
  std::optional<double> range{}, width{}, radius{}, dmg{}, stun{}, delay{}, cut{}, heal{}, time{};

  constexpr bool empty() const { return kind.empty(); }
  // Icon and effect key: `desc` when present, else `kind`.
  constexpr std::string_view icon() const { return desc.empty() ? kind : desc; }
  // Numeric field by name ("cd", "range", ...); absent or unknown gives nullopt.
  std::optional<double> get(std::string_view field) const;
  // Sets a numeric field by name; false for a name that is not a numeric field.
  bool set(std::string_view field, double value);
};

// One row of the fighter table.
struct UnitDef {
  std::string_view id{};
  std::string_view ar{}, en{};
  std::string_view role{};  // "fighter", "tank", "ranged", "supplier", "healer", "speedster"
  int rarity = 0;         // 0 common, 1 rare, 2 epic
  double hp = 0.0;
  double dmg = 0.0;
  double interval = 0.0;  // s between attacks, before ATTACK_HASTE
  double range = 0.0;     // m
  std::string_view proj{};  // "bolt", "falcon", "orb", "pot"; "" for blows
  double proj_speed = 0.0;
  std::string_view trait_ar{}, trait_en{};
  std::string_view trait{};  // key of the row's first trait field
  FighterPower power{};
  // Trait fields: present only on the rows that have them.
  std::optional<double> veteran_after{}, armor{}, monster_mult{}, gem_luck{}, heal{},
      heal_every{}, squad_speed{}, pierce{}, squad_haste{}, stun{}, aoe{};
  std::optional<int> power_shot{}, join_coins{}, fuse_coins{}, join_boots{}, fuse_boots{},
      stun_every{};

  constexpr bool melee() const { return range < 2.5; }
  constexpr bool has_proj() const { return !proj.empty(); }
  // Trait field by name ("armor", "join_coins", ...), as a real; nullopt when absent.
  std::optional<double> trait_field(std::string_view name) const;
};

// One change of a power field made by a perk row.
struct PowerChange {
  std::string_view field{};
  double value = 0.0;
};

struct PerkRow {
  std::string_view num{};  // badge: "+15%", "-1s", ...
  std::string_view tag_ar{}, tag_en{};
  std::string_view ar{}, en{};
  // Exactly one effect: power factors, power addends, or an effect key k with value v.
  FixedList<PowerChange, 2> power_mul{}, power_add{};
  std::string_view k{};
  double v = 0.0;
  bool squad = false;  // the fighter's one squad-wide perk

  constexpr bool changes_power() const { return !power_mul.empty() || !power_add.empty(); }
};

struct FighterPerks {
  std::string_view id{};
  std::array<PerkRow, 7> rows{};
};

struct LootEntry {
  std::string_view kind{};  // "coin", "gem", "heart", "boot", "spell", "key"
  int min = 0, max = 0;
  double chance = 0.0;
};

struct BombSpec {
  double near = 0.0, fuse = 0.0, radius = 0.0;
};

struct ChargeSpec {
  double from = 0.0, windup = 0.0, dist = 0.0, speed = 0.0, mult = 0.0, rest = 0.0;
};

// One row of the monster table.
struct MonsterDef {
  std::string_view id{};
  std::string_view ar{};
  std::string_view size{};  // "small", "medium", "large", "boss", "runner", "crate"
  double hp = 0.0, dmg = 0.0, interval = 0.0, range = 0.0, speed = 0.0, radius = 0.0;
  double aggro = 0.0, leash = 0.0, respawn = 0.0;
  FixedList<LootEntry, 5> loot{};
  std::string_view proj{};  // "hex" or "" for blows
  double proj_speed = 0.0;
  std::optional<double> aoe{};
  bool runner = false;
  std::optional<double> coin_every{};
  std::optional<BombSpec> bomb{};
  std::optional<ChargeSpec> charge{};
  FixedList<std::string_view, 4> split{};
  std::optional<double> slam_every{};
  int slams = 0;
  std::optional<double> summon_every{};
  FixedList<std::string_view, 4> summon{};
  bool is_static = false;  // "static": never moves, attacks or heals

  constexpr bool has_proj() const { return !proj.empty(); }
};

struct SpellDef {
  std::string_view id{};
  std::string_view ar{}, en{};
  std::optional<double> radius{}, dmg{}, reach{}, amount{}, time{};
};

struct SpellOdds {
  std::string_view spell{};
  double odds = 0.0;
};

struct LatinForm {
  std::string_view name{};   // Arabic-script handle
  std::string_view latin{};  // its Latin-letter form
};

// One living fighter of a squad, as the squad bonuses read it.
struct SquadMember {
  std::string_view id{};
  bool fused = false;
  std::optional<int> level{};  // absent: no perks counted
};

// Squad-wide perk key to value, in the order first set.
struct SquadPerks {
  std::vector<std::pair<std::string_view, double>> items;

  double get(std::string_view key, double none = 0.0) const;
  bool has(std::string_view key) const;
  void set(std::string_view key, double value);
  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
};

struct SquadBonuses {
  double speed = 0.0;  // share, capped at SPEED_CAP
  double haste = 0.0;  // share, capped at HASTE_CAP
  double heal = 0.0;   // summed heal-pulse amounts
  double gems = 0.0;   // expected extra gems per monster knock-out
  SquadPerks perks;
};

class Defs {
 public:
  Defs() = delete;

  // --- Timing of a battle
  static constexpr double TICK = 1.0 / 30.0;
  static constexpr int STEPS_PER_SECOND = 30;
  // A countdown that falls by TICK runs out once it is within DUE of zero:
  // 0.5 s less fifteen steps still leaves a rounding crumb above zero, and a
  // timer of T seconds must run out after exactly round(30 T) steps.
  static constexpr double DUE = 1e-9;
  static constexpr double MATCH_TIME = 180.0;
  static constexpr int SQUAD_COUNT = 10;
  static constexpr double INTRO_TIME = 5.6;
  static constexpr double INTRO_ART = 2.5;
  static constexpr double COUNTDOWN = 5.0;
  static constexpr double START_MARGIN = 0.2;
  static constexpr double FINAL_STRETCH = 60.0;

  // --- Movement and turbo
  static constexpr double SQUAD_SPEED = 6.4;
  static constexpr double TURBO_MULT = 1.7;
  static constexpr double TURBO_SECONDS = 2.0;
  static constexpr double TURBO_RECHARGE = 6.0;
  static constexpr int MAX_BOOTS = 6;
  static constexpr double HIT_SLOW = 0.75;
  static constexpr double HIT_SLOW_TIME = 1.0;

  // --- Chests, card offers and rerolls
  static constexpr std::array<int, 7> CHEST_PRICES = {3, 3, 5, 10, 20, 35, 50};
  static constexpr double CHEST_RESPAWN = 12.0;
  static constexpr double CHOICE_TIME = 7.0;
  static constexpr int REROLLS = 3;
  static constexpr double OFFER_OWNED = 0.88;
  static constexpr double OFFER_OWNED_TWO = 0.4;
  static constexpr double OFFER_NEAR = 3.0;

  // --- Fusion, levels and captain powers
  static constexpr int FUSE_COUNT = 3;
  static constexpr double FUSE_HP = 3.3;
  static constexpr double FUSE_DMG = 2.9;
  static constexpr double FUSE_TRAIT = 2.5;
  static constexpr double FUSE_GEMS = 2.0;
  static constexpr double LEVEL_BONUS = 0.04;
  static constexpr int MAX_LEVEL = 20;
  static constexpr double POWER_START = 5.0;
  static constexpr double SPEED_CAP = 0.3;
  static constexpr double HASTE_CAP = 0.45;

  // --- Final stretch, healing, mine and bosses
  static constexpr double HEART_HEAL = 0.3;
  static constexpr double MINE_INTERVAL = 1.5;
  static constexpr double MINE_BOOM = 15.0;
  static constexpr std::array<double, 2> BOSS_TIMES = {125.0, 80.0};

  // --- The storm
  static constexpr double STORM_FIRST = 60.0;
  static constexpr double STORM_CLOSE = 15.0;
  static constexpr double STORM_WARN = 10.0;
  static constexpr double STORM_MID = 0.62;
  static constexpr double STORM_END = 0.4;
  static constexpr double STORM_END_MIN = 18.0;
  static constexpr double STORM_DPS = 0.07;
  static constexpr double STORM_RAMP = 0.2;

  // --- Pick-ups, fighting and rampages
  static constexpr double PICKUP_LIFE = 45.0;
  static constexpr double ATTACK_HASTE = 1.18;
  static constexpr double MELEE_DELAY = 0.15;
  static constexpr double PROJ_HASTE = 1.2;
  static constexpr double HIT_PUSH = 2.4;
  static constexpr double PUSH_FADE = 26.0;
  static constexpr int RAMPAGE_KILLS = 5;
  static constexpr double RAMPAGE_WINDOW = 5.0;
  static constexpr double RAMPAGE_TIME = 4.0;

  // --- Map events
  static constexpr double EVENT_FIRST = 15.0;
  static constexpr double EVENT_EVERY = 26.0;
  static constexpr std::array<std::string_view, 3> EVENT_KINDS = {"runner", "gem_rain",
                                                                  "royal_chest"};
  static constexpr double RUNNER_LIFE = 22.0;
  static constexpr double RAIN_TIME = 8.0;
  static constexpr double RAIN_RADIUS = 5.0;

  // --- Match mods
  static constexpr std::array<std::string_view, 3> MODS = {"gem_rush", "bargain", "chest_rush"};
  static constexpr double MOD_CHANCE = 0.5;
  static constexpr double BARGAIN_PRICE = 0.6;
  static constexpr double CHEST_RUSH = 0.5;
  static constexpr std::array<std::string_view, 2> OLD_MODS = {"gem_rush", "bargain"};

  // --- Tables
  using UnitTable = DefTable<UnitDef, 12>;
  using PerkTable = DefTable<FighterPerks, 12>;
  using MonsterTable = DefTable<MonsterDef, 15>;
  using SpellTable = DefTable<SpellDef, 4>;

  static const UnitTable UNITS;        // fighter order is load-bearing (offers, protocol)
  static const PerkTable PERKS;        // seven rows per fighter, same order as UNITS
  static const MonsterTable MONSTERS;  // order is load-bearing (protocol)
  static const SpellTable SPELLS;      // order is load-bearing (protocol)

  static constexpr std::array<int, 7> PERK_LEVELS = {3, 6, 9, 12, 15, 18, 20};
  static constexpr std::array<SpellOdds, 5> SPELL_ODDS = {
      {{"fire", 0.34}, {"heal", 0.21}, {"freeze", 0.17}, {"rage", 0.12}, {"hero", 0.16}}};
  static constexpr std::string_view HERO_SPELL = "hero";

  static constexpr std::array<std::string_view, 10> SQUAD_COLORS = {
      "#3FA9FF", "#F0503C", "#F5A623", "#B46CF0", "#3CCB7F",
      "#F06CB0", "#8C9BB0", "#D8C13A", "#22C3C3", "#C8743A"};

  static constexpr std::size_t BOT_ARABIC = 54;  // the first 54 handles are Arabic script
  static const std::array<std::string_view, 86> BOT_NAMES;
  static const std::array<LatinForm, 56> BOT_LATIN;

  // --- Perks and powers
  // Perk rows open at a level (0 to 7).
  static int perks_open(int level);
  // Value of the first open row of the fighter with effect key k, else `none`.
  static double perk(std::string_view id, int level, std::string_view k, double none = 0.0);
  // "master", "squad", "power" or "self"; "" for an unknown fighter or a row outside 0..6.
  static std::string_view perk_kind(std::string_view id, int idx);
  // The fighter's seven perk rows; empty for an unknown fighter.
  static std::span<const PerkRow> perks_of(std::string_view id);
  // The fighter's power with its open perk rows applied. Shared, cached, read-only;
  // an empty record for an unknown fighter.
  static const FighterPower& power_of(std::string_view id, int level);

  // --- Rule operations
  // 1.04 ^ (level - 1), the level taken within 1..MAX_LEVEL.
  static double level_mult(int level);
  static double hp_mult(std::string_view id, int level);
  static double dmg_mult(std::string_view id, int level);
  // Chest price for a squad size; sizes 0..2 pay 3, 7 and more pay 50.
  static int chest_price(int squad_size);
  // Offer weights of rarities 0, 1, 2 for the elapsed battle time and chest tier.
  static std::array<double, 3> rarity_weights(double elapsed, int tier);
  // "squad" when the fighter's trait serves the whole squad, else "self".
  static std::string_view trait_scope(std::string_view id);
  // Squad bonuses of a squad's living fighters (unknown ids are skipped).
  static SquadBonuses bonuses_of(std::span<const SquadMember> units);
  static SquadBonuses bonuses_of(std::initializer_list<SquadMember> units) {
    return bonuses_of(std::span<const SquadMember>(units.begin(), units.size()));
  }
  // The spell a dropped spell pick-up carries for a uniform roll r in [0, 1).
  static std::string_view spell_for_roll(double r);

  // --- Bot names
  // Latin form of an Arabic handle, "" when it has none.
  static std::string_view latin_of(std::string_view name);
  // The name as shown: its Latin form in English when it has one.
  static std::string shown_name(std::string_view name, bool english);
  // Up to `count` bot names for a battle seed, never `avoid` (blanks trimmed).
  static std::vector<std::string> match_names(int64_t seed, int count, std::string_view avoid = "");
};

}  // namespace qv
