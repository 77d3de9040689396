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
#include "sim/season_rules.hpp"

namespace qv {

class Profile {
 public:
  Profile() = delete;

  static constexpr int SAVE_VERSION = 3;
  static constexpr int DAY_OFFSET_HOURS = 3;
  static constexpr std::string_view FILE_NAME = "profile.json";

  static constexpr std::array<std::string_view, 4> STARTERS = {"sayyaf", "rami", "tajir", "kashshaf"};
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
  static bool save_failed();  // the last write failed and is owed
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
  static bool chest_pending();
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

  // Fighter ids in unit-table order.
  static const std::vector<std::string>& unit_ids();
  static int max_level();

 private:
  static Json& section(std::string_view key);
};

}  // namespace qv
