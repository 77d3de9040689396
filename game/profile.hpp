#pragma once
// The player's progress on the device: one save record ("profile.json",
// version 3 in the user data folder), loaded, merged, carried over from older
// versions, adopted from the backend and written back after every change.
// Only static state: never instanced.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "game/season_rules.hpp"
#include "sim/squad_stats.hpp"
#include "sim/trail_rules.hpp"

namespace qv {

class Profile {
 public:
  Profile() = delete;

  static constexpr int SAVE_VERSION = 3;
  static constexpr int DAY_OFFSET_HOURS = 3;
  static constexpr std::string_view FILE_NAME = "profile.json";

  static constexpr auto STARTERS = TrailRules::STARTERS;
  static constexpr std::array<std::string_view, 3> EMOTES_DEFAULT = {"هلا", "كفو", "ههه"};
  static constexpr std::array<std::string_view, 3> EMOTES_DEFAULT_EN = {"Hi!", "Nice!", "Haha"};

  // Trophy road: 16 fixed steps, then one every 100 trophies to 3000.
  struct RoadStep {
    int at = 0;
    std::string_view kind;  // "coins" or "chest"
    int n = 0;
  };
  static const std::array<RoadStep, 40> ROAD;
  // Trophy counts of the roads of save versions 1 and 2.
  static constexpr std::array<int, 9> ROAD_V1 = {10, 30, 60, 100, 150, 220, 300, 400, 500};
  static constexpr std::array<int, 13> ROAD_V2 = {10, 30, 60, 80, 100, 150, 190, 220, 300, 350, 400, 500, 600};
  struct RoadOnce {
    int at;
    std::string_view fighter;
  };
  // Fighters that older roads unlocked at these trophy counts.
  static constexpr std::array<RoadOnce, 8> ROAD_ONCE = {{{20, "faris"},
                                                          {60, "rammah"},
                                                          {120, "hakeem"},
                                                          {190, "tabbal"},
                                                          {270, "saqqar"},
                                                          {360, "haddad"},
                                                          {470, "bahhar"},
                                                          {590, "naffat"}}};

  // Chest kinds by number of cards, and how many fighter-card prizes double.
  struct ChestKind {
    std::string_view kind;
    int least;
    int doubled;
  };
  static constexpr std::array<ChestKind, 4> CHESTS = {
      {{"wood", 0, 0}, {"silver", 4, 0}, {"gold", 5, 1}, {"royal", 8, 2}}};
  // Each prize of a chest is coins with this chance, else fighter cards.
  static constexpr double PRIZE_COINS = 0.45;
  struct CurvePoint {
    int trophies;
    double level;
  };
  static constexpr std::array<CurvePoint, 8> BOT_CURVE = {
      {{0, 1.0}, {100, 2.5}, {250, 4.5}, {500, 7.0}, {1000, 10.5}, {1600, 14.0}, {2400, 17.5}, {3000, 20.0}}};
  // Bot ease by battles recorded so far; 9 and more give 0.
  static constexpr std::array<double, 9> BOT_EASE = {1.0, 1.0, 0.8, 0.65, 0.5, 0.4, 0.3, 0.2, 0.1};

  // ---- process-wide state ----
  static Json data;                 // the save record; empty until the first load
  static Json last;                 // the last result record, memory only
  static bool enabled;              // false: never read or write the file
  static Rng rng;                   // chest rolls, daily picks, bot level rounding
  static std::string today_override;
  static bool audio_locked;
  static std::string skin_trial;    // "fighter/skin" tried on in the lobby
  static std::string skin_opened;   // skin id whose offer the last upgrade opened

  // ---- load steps: later start-up code registers the work that follows
  // reading the file (daily dealing, the settings' carry-over and apply).
  // Steps run in rising order on every load_data call; a key registered
  // again replaces its step.
  using Step = std::function<void()>;
  static constexpr int STEP_DAILY = 100;
  static constexpr int STEP_SETTINGS = 200;
  static void add_load_step(std::string_view key, int order, Step step);
  static void remove_load_step(std::string_view key);
  static bool has_load_step(std::string_view key);

  // ---- the record ----
  static void load_data();
  static void reset();
  // Writes the whole record. False when the write failed (logged; the next
  // save tries again) or when writing is held back to keep an unreadable
  // file that could not be moved aside. True when saving is switched off.
  static bool save();
  static bool save_failed();  // the last write failed and is owed, or nothing can be written
  // Another copy of the game held the user folder when this one asked: this
  // copy saves nothing for the rest of its run (the lobby says so once).
  static bool save_locked_out();
  static bool server_owned();
  static void tell(const Json& move);
  static bool adopt_progress(const Json& progress);
  static std::string today();
  static std::string server_day();
  static int64_t server_day_number();
  static bool tip_seen(std::string_view key);
  static void mark_tip(std::string_view key);
  static void set_audio(int mode);

  static Json defaults();
  static Json fighter_record(bool unlocked);
  static void typed_merge(Json& target, const Json& source);
  static void carry_over(int64_t version);
  static void unlock(std::string_view fighter);

  // ---- chests, cards and bot level ----
  static std::string_view chest_type(int cards);
  static Json roll_chest(int cards);
  static void give(const Json& card);
  static void queue_chest(int cards);
  static bool chest_pending();  // the first chest waits for the backend's cards
  static Json open_chest();
  static double bot_level_exact(int64_t trophies = -1);
  static int bot_level(int64_t trophies = -1);
  static double bot_ease();
  static double bot_ease_for(int64_t played);

  // ---- skins ----
  static std::string skin_on(std::string_view fighter);
  static bool skin_owned(std::string_view fighter, std::string_view skin);
  static bool skin_open(std::string_view fighter, std::string_view skin);
  static Json skins_open();  // [[fighter, skin, tier], ...]
  static int64_t skin_offer_left(std::string_view fighter, std::string_view skin, int64_t now = -1);
  static std::string skin_featured();
  // A "fighter/skin" key's two parts; false (nothing written) without the slash.
  static bool skin_key_parts(std::string_view key, std::string& fighter, std::string& skin);
  static int skin_price(std::string_view fighter, std::string_view skin, int64_t now = -1);
  static std::string buy_skin(std::string_view fighter, std::string_view skin);
  static bool wear_skin(std::string_view fighter, std::string_view skin);
  static Json worn();
  static Json worn_now();
  // A level-up to a tier's level opens that skin's offer; returns its id.
  static std::string open_skin_offer(std::string_view fighter, int64_t now = -1);
  // The daily pick of the featured skin (draws from rng).
  static void pick_featured_skin(std::string_view day);

  // ---- styles ----
  static Json& style();
  static int64_t style_stat(std::string_view key);
  static bool style_owned(std::string_view id);
  static std::array<int64_t, 2> style_progress(std::string_view id);
  static std::string style_on(std::string_view kind);
  static bool wear_style(std::string_view kind, std::string_view id);
  static std::vector<std::string> style_unseen();
  static void mark_style_seen(std::string_view id);
  static bool style_give(std::string_view id);

  // ---- season road ----
  static Json& season();
  static std::string season_day();
  static std::string season_month();
  // Theme of the stored season (of this month when none); nullptr when none.
  static const SeasonRules::Theme* season_theme();
  static int64_t season_left();
  static void season_add(std::string_view source, int64_t n);
  static bool season_claimable();
  static Json claim_season();
  static Json season_reward(int i);
  static Json season_grant(std::string_view month, int i);
  static bool season_turn(std::string_view month);

  // ==== economy rules (results, daily content, fighters, trail) ============

  // Start-up: registers ensure_daily as the loader's daily step (STEP_DAILY,
  // key "daily"), so every load_data deals the day's content. The app shell
  // calls it once before its first load; calling it again changes nothing.
  static void install_daily_step();

  // ---- battle results ----
  static constexpr std::array<int, 10> TROPHIES_BY_RANK = {10, 7, 4, 2, 1, -1, -2, -4, -7, -10};
  static constexpr std::array<int, 10> CHEST_CARDS_BY_RANK = {5, 4, 4, 3, 3, 2, 2, 2, 0, 0};
  static constexpr int SAFE_TROPHIES = 100;  // below it no trophies are lost
  static constexpr int SOFT_TROPHIES = 300;  // below it losses are halved
  static constexpr int BATTLE_COINS = 20;    // arena coins for BATTLE_SECONDS played
  static constexpr int BATTLE_SECONDS = 60;
  static constexpr int BATTLE_KO_COINS = 4;
  static constexpr double AWAY_SHARE = 0.5;
  // One arena mode's pay by place (place 1 first; places beyond a list take
  // its last entry).
  struct BattlePay {
    std::string_view mode;
    int places;
    std::vector<int> trophies, cards;
    int top;  // worst place that keeps the streak going
    std::vector<int> tribe, coins;
  };
  static const std::array<BattlePay, 3> BATTLE_PAY;
  static const BattlePay* battle_pay_of(std::string_view mode);

  static void record_match(int rank, int64_t gems, const Json& stats = Json::object());
  static void record_battle(std::string_view mode, int rank, const Json& stats = Json::object());
  // key: "trophies", "cards", "tribe" or "coins"; 0 for an unknown mode or key.
  static int battle_pay(std::string_view mode, std::string_view key, int rank);
  static int64_t battle_coins(std::string_view mode, int rank, double seconds, int64_t kos, int64_t gems);
  static Json match_stats(const SquadStats& squad, double seconds, bool survived);

  // ---- daily content, quests, shop, trophy road, leagues ----
  struct LoginDay {
    std::string_view kind;  // "coins" or "chest"
    int n;
  };
  static constexpr std::array<LoginDay, 7> LOGIN = {
      {{"coins", 100}, {"coins", 150}, {"chest", 3}, {"coins", 200}, {"coins", 250}, {"coins", 300}, {"chest", 5}}};
  struct QuestRow {
    std::string_view id, stat, noun;
    int goal, per, coins, tier;
    bool squad, mine, best, fighter, dealt;
    int table;
  };
  static const std::array<QuestRow, 21> QUESTS;
  static constexpr int QUESTS_DEAL = 2;
  static constexpr int QUEST_TABLE = 2;
  static constexpr int QUEST_BONUS_CARDS = 4;
  static constexpr std::array<int, 3> DEAL_PRICE = {120, 170, 240};
  static constexpr int DEAL_COPIES = 8;
  static constexpr int SHOP_CHEST_PRICE = 400;
  static constexpr int SHOP_CHEST_CARDS = 3;
  static constexpr std::array<int, 5> SHOP_REFRESH = {50, 100, 200, 400, 800};
  struct League {
    std::string_view id;
    int at;
  };
  static constexpr std::array<League, 6> LEAGUES = {
      {{"bronze", 0}, {"silver", 100}, {"gold", 300}, {"platinum", 600}, {"diamond", 1000}, {"champion", 1500}}};

  static void ensure_daily();
  static Json login_reward();  // {"day", "kind", "n", "pearls"}
  static bool claim_login();
  static const QuestRow* quest_row(std::string_view id);  // nullptr when not in the table
  static Json quest_def(std::string_view id);             // the row as a map; {} when unknown
  static std::string quest_text(const Json& entry);
  static Json quest_numbers(const Json& entry);  // [progress, goal] divided by per
  static bool quest_knights(const QuestRow& row);
  // Rows of a tier that may be dealt, in table order, skipping counted stats
  // and, with no_knights, rows that do not suit arena battles.
  static std::vector<const QuestRow*> quest_pool(int tier, const std::vector<std::string>& counted, bool no_knights,
                                                 int table = QUEST_TABLE);
  static Json deal_quests();  // a new list of three entries (draws from rng)
  static bool claim_quest(int i);
  static bool quests_all_claimed();
  static bool claim_quest_bonus();
  static bool quest_claimable();
  static bool road_claimable();
  static Json claim_road();
  static bool buy_deal(int i);
  static int refresh_cost();
  static bool refresh_shop();
  static bool buy_chest();
  static int league_index(int64_t trophies = -1);
  static int league_reached();
  static bool offer_bundles(int64_t now);
  // Pays a reward map: "coins" n, "chest" of n cards, "unlock" fighter id.
  static void grant(const Json& reward);

  // ---- fighters, upgrades and the player's identity ----
  static constexpr std::array<std::array<int, 2>, 19> UPGRADE = {{{5, 50},     {8, 80},      {12, 120},
                                                                  {16, 180},   {22, 260},    {30, 380},
                                                                  {40, 550},   {55, 800},    {75, 1150},
                                                                  {100, 1600}, {130, 2200},  {170, 3000},
                                                                  {220, 4000}, {290, 5500},  {380, 7500},
                                                                  {500, 10000}, {650, 13500}, {850, 18000},
                                                                  {1100, 24000}}};
  static constexpr std::array<int, 3> UNLOCK_PEARLS = {500, 900, 1500};
  // Longest stored name (not NAME_MAX: limits.h takes that name).
  static constexpr int NAME_LONGEST = 14;  // characters
  static constexpr int NAME_MIN = 2;
  static constexpr int RENAME_DAYS = 90;
  static constexpr int EMOTE_MAX = 10;
  struct NameWord {
    std::string_view ar, en;
  };
  static constexpr std::array<NameWord, 12> NAME_WORDS = {{{"فارس", "Rider"},
                                                           {"سيف", "Blade"},
                                                           {"صقر", "Falcon"},
                                                           {"شهاب", "Comet"},
                                                           {"ذيب", "Wolf"},
                                                           {"نمر", "Tiger"},
                                                           {"نجم", "Star"},
                                                           {"أسد", "Lion"},
                                                           {"برق", "Bolt"},
                                                           {"عاصفة", "Storm"},
                                                           {"رعد", "Thunder"},
                                                           {"غيمة", "Cloud"}}};

  static std::vector<std::string> unlocked_ids();
  static Json levels();
  static Json upgrade_cost(std::string_view id);  // [cards, coins]; [] at the top level
  static bool can_upgrade(std::string_view id);
  static bool upgrade(std::string_view id);
  static int unlock_price(std::string_view id);
  // "" on success, else "no_fighter", "owned" or "pearls".
  static std::string unlock_fighter(std::string_view id);
  static std::string display_name();
  static std::string random_name();
  static int64_t rename_wait();
  static bool rename(std::string_view text);
  static bool set_avatar(std::string_view id);
  static void cycle_avatar(int step);
  static Json& emotes();
  static bool set_emote(int i, std::string_view text);
  static std::string favourite();
  static int win_rate();
  static void finish_tutorial(int64_t coins, int cards);
  // Text without surrounding blanks, cut to at most max characters (whole
  // UTF-8 characters; broken bytes are dropped).
  static std::string trim_cut(std::string_view text, size_t max_chars);

  // ---- trail progress and trail pass ----
  static constexpr int TRAIL_STAGES = TrailRules::STAGES;
  static constexpr int TRAIL_CHAPTERS = TrailRules::CHAPTERS;
  static const std::array<std::vector<std::string_view>, 3> TRAIL_CAPTIVES;
  struct TrailNeed {
    std::string_view id;
    int n;
  };
  static constexpr std::array<TrailNeed, 8> TRAIL_NEED = {{{"rammah", 2},
                                                           {"faris", 4},
                                                           {"hakeem", 6},
                                                           {"saqqar", 6},
                                                           {"tabbal", 8},
                                                           {"bahhar", 10},
                                                           {"haddad", 10},
                                                           {"naffat", 12}}};
  static constexpr int TRAIL_NEED_OTHER = 5;
  static constexpr int TRAIL_PIECE_AT = 10;
  static constexpr std::array<int, 3> TRAIL_LEVELS = {1, 4, 7};
  static constexpr auto TRAIL_COIN_CAP = TrailRules::COIN_CAP;
  struct TrailChest {
    int stages, cards;
  };
  static constexpr std::array<TrailChest, 4> TRAIL_CHESTS = {{{20, 8}, {15, 5}, {10, 4}, {5, 3}}};
  static constexpr int TRAIL_DAILY_TRIES = 3;
  static constexpr int TRAIL_RAID_STAGE = TrailRules::RAID_STAGE;
  static constexpr auto TRAIL_CURSES = TrailRules::CURSES;
  struct TrailPassStep {
    int at;
    std::string_view kind;
    int n;
  };
  static constexpr std::array<TrailPassStep, 8> TRAIL_PASS = {{{10, "coins", 100},
                                                               {25, "chest", 3},
                                                               {45, "coins", 250},
                                                               {70, "chest", 4},
                                                               {100, "coins", 500},
                                                               {140, "chest", 5},
                                                               {190, "coins", 900},
                                                               {250, "chest", 8}}};

  static Json& trail();  // the trail record, repaired
  static int trail_open();
  static std::string trail_captive(int chapter = 1);
  static std::vector<std::string> trail_order();
  static int trail_need(std::string_view id);
  static int trail_map_of(std::string_view id);
  static int trail_ready(int chapter);
  static int trail_risk(int chapter);
  static std::string trail_curse(int64_t day);
  static int64_t trail_day();
  static int64_t trail_cap(int chapter, int cleared, bool doubled, bool daily);
  static bool trail_take_try(int64_t day);
  // {"coins", "chest", "piece", "unlocked", "opened"}
  static Json trail_finish(const Json& result, std::string_view captive);
  static Json trail_pass_claim();
  // The trail page's state as the device keeps it (the day's tries, captives,
  // the open chapter, seconds to the day's end at UTC+3).
  static Json trail_state(int64_t now);
  // ==== end of economy rules ===============================================

  // Fighter ids in unit-table order.
  static const std::vector<std::string>& unit_ids();
  static int max_level();

 private:
  static Json& section(std::string_view key);
};

}  // namespace qv
