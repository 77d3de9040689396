#pragma once
// One trail run: twenty stages of monster waves over a one-squad battle, with
// special stages, elites, a boss and its fury, boon offers, two camps, the
// squad's fall and rise, a captive, a raid and the bag it pays out. A plain
// object: the owner steps the battle (handing every event to `event`), then
// calls `update` once a frame and takes the cues. It never draws, plays or
// talks to the network; the device and the match server run the same rules.
//
// Every random draw comes from the battle's generator, in a fixed order, so a
// run replays from the battle's seed and the player's choices.
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"
#include "sim/sim.hpp"
#include "sim/trail_rules.hpp"

namespace qv {

class TrailGround;

class TrailRun {
 public:
  // ---- constants -----------------------------------------------------------
  static constexpr int STAGES = TrailRules::STAGES;
  static constexpr std::array<int, 2> CAMPS = {10, 15};
  static constexpr std::array<double, 3> MULT = {1.5, 2.0, 3.0};
  static constexpr double KEEP_IF_LOST = 0.3;
  static constexpr int CAGE_STAGE = 7;
  static constexpr int EVEN_BOONS_TO = 8;
  static constexpr int EARLY_PICKS = 2;
  static constexpr int RAID_STAGE = TrailRules::RAID_STAGE;
  static constexpr int GEM_WORTH = 4;
  static constexpr double BAG_RATE = 0.1;
  static constexpr int MAX_UNITS = 9;
  static constexpr double FOE_DMG = 0.6;
  static constexpr double BOSS_DMG = 0.75;

  struct Chapter {
    int id;
    std::string_view map;
    std::string_view boss;
    double hard;
    double loot;
  };
  static constexpr std::array<Chapter, 3> CHAPTERS = {{{1, "trail1", "boss_sand", 1.12, 1.0},
                                                       {2, "trail2", "boss_horde", 1.38, 1.5},
                                                       {3, "trail3", "boss_fire", 1.35, 2.2}}};
  struct Cost {
    std::string_view kind;
    double price;
    int from;
  };
  static constexpr std::array<Cost, 8> COST = {{{"ghoul", 1.0, 1},
                                                {"slinger", 1.6, 2},
                                                {"brute", 4.0, 3},
                                                {"bomber", 1.6, 4},
                                                {"splitter", 4.0, 6},
                                                {"warlock", 4.0, 7},
                                                {"charger", 5.0, 8},
                                                {"giant", 9.0, 11}}};
  struct Blessing {
    std::string_view id;
    int max;
    std::string_view colour;
    std::string_view art;
    bool dealt;
  };
  static constexpr std::array<Blessing, 11> BLESS = {{{"might", 3, "#FF6A3A", "power_slam", true},
                                                      {"haste", 3, "#FFC531", "power_rally", true},
                                                      {"vigor", 3, "#4CC96A", "spell_heal", true},
                                                      {"swift", 2, "#3DDFC0", "boot", false},
                                                      {"leech", 2, "#E0483A", "power_mend", true},
                                                      {"thorns", 2, "#B5763A", "power_guard", true},
                                                      {"gold", 2, "#FFD23F", "coins", false},
                                                      {"storm", 3, "#6FB8FF", "power_quake", true},
                                                      {"phoenix", 1, "#FF8A2A", "spell_rage", true},
                                                      {"feast", 9, "#7CF0A0", "spell_heal", false},
                                                      {"twin", 9, "#C77DFF", "cards", true}}};
  // The blessings an offer can hold; a draw picks an index into this list.
  static constexpr std::array<std::string_view, 8> DEALT = {"might",  "haste", "vigor",   "leech",
                                                            "thorns", "storm", "phoenix", "twin"};
  static constexpr auto CURSES = TrailRules::CURSES;
  struct Special {
    int stage;
    std::string_view mode;
  };
  static constexpr std::array<Special, 5> SPECIAL = {
      {{6, "dark"}, {9, "survive"}, {13, "treasure"}, {16, "dark"}, {18, "survive"}}};
  static constexpr double SURVIVE_SECONDS = 30.0;
  static constexpr double TREASURE_SECONDS = 14.0;
  static constexpr int ELITE_FROM = 8;
  static constexpr std::array<std::string_view, 3> ELITES = {"swift", "burst", "regen"};
  static constexpr double PICK_AFTER = 0.35;
  static constexpr int PAID_REROLLS = 3;
  static constexpr double DROP_WAIT = 120.0;
  static constexpr double NET_DELAY = 1.5;
  // The eight run states.
  static constexpr std::array<std::string_view, 8> STATES = {"start", "intro", "fight", "loot",
                                                             "boon",  "camp",  "down",  "end"};

  // ---- records ---------------------------------------------------------------
  struct Boon {
    std::string type;  // "fighter" or "bless"
    std::string id;
    bool operator==(const Boon&) const = default;
  };
  struct Spawn {
    std::string kind;
    Vec2 pos;
  };
  using Wave = std::vector<Spawn>;
  struct Coming {
    std::string kind;
    Vec2 pos;
    double t = 0.0;
    std::string elite;
  };
  struct Raider {
    std::string name = "؟";
    std::vector<std::pair<std::string, bool>> units;
    int level = 1;
    bool revenge = false;
  };

  // ---- creation ----------------------------------------------------------------
  TrailRun(Sim& sim, int player, Json cfg);
  ~TrailRun();
  TrailRun(const TrailRun&) = delete;
  TrailRun& operator=(const TrailRun&) = delete;

  // The battle options of a run: one squad, trail rules, bot level 1, the
  // chapter's ground.
  static Json sim_opts(const Json& cfg, const std::vector<std::string>& allowed,
                       const std::map<std::string, int>& levels);
  static const Chapter& chapter_row(int64_t chapter);
  static const Blessing* blessing(std::string_view id);

  // ---- driving -----------------------------------------------------------------
  // Once a frame, after the frame's battle steps: `dt` unscaled, `scale` the
  // battle speed.
  void update(double dt, double scale);
  // One battle event, after each battle step.
  void event(const Sim::Event& e);
  // The offline owner's frame: battle steps at the run's speed (every event
  // to `event`, the battle's list emptied), then one `update`. Cues stay for
  // `take_cues`.
  void frame(double dt, int max_steps = 8);

  // Choices: true when taken; false changes nothing.
  bool pick(int i);
  bool reroll(bool paid = false);
  bool home();
  bool onward();
  bool revive();
  bool give_up();
  bool quit();
  // Ends the run in any state ("won", "banked" or "lost").
  void _end(std::string_view how);

  // ---- readers -----------------------------------------------------------------
  // The player's squad (a blank stand-in while the battle has none).
  Sim::Squad& me() const;
  int bag() const;
  double mult() const;
  int score() const;
  double boost() const;
  double ring() const;
  int foes() const;
  int64_t boss_id() const { return _boss; }
  bool furious() const { return _fury; }
  // Living unfused fighters of that id in the squad.
  int count(std::string_view id) const;
  // Draws from the battle's generator (rules only): one of the distinct ids
  // of the living unfused fighters, "" when there is none (and no draw).
  std::string twin_target();
  static std::string mult_text(double m);
  // A text that names the offer a choice answers (stage, state, picks,
  // rerolls and the boons): both ends compute it, so a stale or repeated
  // choice can be told from a fresh one.
  std::string offer_key() const;
  // Stage difficulty and wave budgets.
  static double boost_at(int stage, double hard);
  static double wave_budget(int stage, bool swarm);
  static int wave_parts(int stage);

  // ---- records (snapshot, adopt, report, cues) ---------------------------------
  Json snapshot() const;
  // From the network or a file: every field checked; false (and one log line)
  // when something was refused.
  bool adopt(const Json& s);
  Json report() const;
  Json take_cues();
  void autoplay();
  // The wire form between the match server and the client: "camps" travels
  // as camps passed + 1 (a missing one reads as 1; never below 0 again).
  static Json to_wire(Json snap);
  static Json from_wire(Json snap);

  // Cue makers (the ground uses them too).
  Json& cue(std::string_view kind);
  void sfx(std::string_view name, double db);
  void feel(std::string_view n);
  void say(std::string_view n, double gap = 1.3);
  void banner(std::string_view key, Json args, std::string_view col);
  void feed(std::string_view key, Json args);
  // Once per run for a feed line (elite tricks, the gust).
  bool tell_once(std::string_view what);

  // ---- state ---------------------------------------------------------------------
  Sim& sim;
  int player = 0;
  Json cfg;
  const Chapter* chapter = &CHAPTERS[0];
  std::string daily;
  std::string captive;
  std::optional<Raider> raid_cfg;

  int stage = 0;
  std::string state = "start";
  double state_t = 0.0;
  int camps_passed = 0;
  std::vector<Wave> waves;
  std::vector<Coming> coming;
  std::vector<Boon> boons;
  int picks_left = 1;
  int rerolls = 1;
  int paid_left = PAID_REROLLS;
  double storm_t = 4.0;
  int64_t cage_id = -1;
  bool rescued = false;
  int raider = -1;  // battle squad index, -1 when none
  bool raid_won = false;
  bool revived = false;
  std::string outcome;
  int cleared = 0;
  int payout = 0;
  int kills = 0;
  double seconds = 0.0;
  double speed = 1.0;
  int speed_n = 0;
  std::string mode;
  double mode_t = 0.0;
  std::unique_ptr<TrailGround> ground;
  Vec2 auto_dir;
  Json cues = Json::array();

  // ---- steps (public for the tests and tools) ------------------------------------
  void _begin_stage();
  std::vector<std::string> _buy(double budget);
  Wave _spots(const std::vector<std::string>& kinds);
  void _call_wave();
  void _step_in(const Coming& c);
  void _fight(double dt);
  void _crumble();
  void _scatter_treasure();
  void _cleared();
  void _after_loot();
  void _offer();
  std::vector<Boon> _roll_boons();
  void _take(const Boon& b);
  void _down();
  void _rise();
  void _raid();
  void _speed(double v);
  std::vector<std::string> _pool() const;
  Sim::Squad* _raider() const;
  Sim::UnitRef _unit(int64_t id) const;

 private:
  void _curses(double dt);
  void _storm(double dt);
  void _steer_raider();
  void _elite_tricks(double dt);
  void _fury_check();
  bool _timed(double dt);
  void _push_toward_target(Sim::Unit& m, double k, double dt);
  int _living() const;
  void _start_from(int at);

  std::vector<std::pair<std::string, bool>> _roster;
  int64_t _boss = -1;
  double _refill = 0.0;
  std::map<int64_t, std::string> _elites;
  bool _fury = false;
  std::set<std::string, std::less<>> _told;
  double _slow = 0.0;
  double _acc = 0.0;
  // Stands in for the squad while a replica's battle has none yet.
  mutable Sim::Squad _none;
};

// A plane point as [x, y], or the match protocol's {"_v": [x, y]}; false
// for anything else or a number that is not finite.
bool trail_point(const Json& j, Vec2& out);
Json trail_point_json(Vec2 p);

}  // namespace qv
