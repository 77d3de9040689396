#pragma once
// The player's rank in the arena's last-knight battles played on the device:
// rank points by place and knock-outs, seven named ranks, a form value that
// sets the arena bots' strength, three daily challenges, oath seals, the
// backing bonus, each mode's daily twist and the rotation of grounds. Its
// only state is the save's "arena_rank" section and a developer day.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace qv {

class ArenaRank {
 public:
  ArenaRank() = delete;

  static constexpr std::string_view KEY = "arena_rank";

  static constexpr std::array<int, 16> PLACE = {34, 26, 20, 15, 11, 8, 5, 3, 1, 0, -2, -3, -5, -6, -8, -9};
  static constexpr std::array<int, 8> DUO_PLACE = {30, 18, 10, 4, 1, -3, -6, -9};
  static constexpr int KO = 4;

  struct Rank {
    int at;
    std::string_view key;
    std::string_view color;
  };
  static constexpr std::array<Rank, 7> RANKS = {{{0, "ar_rank_0", "#B9A58C"},
                                                 {80, "ar_rank_1", "#C98A4A"},
                                                 {200, "ar_rank_2", "#C9D0D8"},
                                                 {360, "ar_rank_3", "#FFC531"},
                                                 {560, "ar_rank_4", "#3DDFC0"},
                                                 {800, "ar_rank_5", "#C77DFF"},
                                                 {1100, "ar_rank_6", "#FF6A4A"}}};

  struct Challenge {
    std::string_view id;
    int goal;
    int bonus;
  };
  // The order is the daily draw's.
  static constexpr std::array<Challenge, 14> CHALLENGES = {{{"top3", 1, 20},
                                                            {"win", 1, 35},
                                                            {"kos", 5, 20},
                                                            {"crates", 12, 15},
                                                            {"relics", 15, 15},
                                                            {"play", 3, 15},
                                                            {"rolls", 25, 10},
                                                            {"jars", 3, 15},
                                                            {"crown", 1, 25},
                                                            {"spring", 3000, 10},
                                                            {"wind", 3, 10},
                                                            {"tools", 4, 15},
                                                            {"night", 2, 15},
                                                            {"back", 1, 15}}};
  static constexpr int DAILY = 3;
  static constexpr int SEAL = 10;
  static constexpr int BACK = 8;
  static constexpr double FORM_START = 0.12;

  // A date text ("2026-03-07") that stands for the arena day; "" for none.
  static std::string fake_day;

  // The record, created and repaired in memory.
  static Json& state();
  static double form();
  static int rank_of(int64_t points);
  static double progress(int64_t points);
  // The UTC date as text, or fake_day.
  static std::string day();
  // The daily twist of "last" or "gems" on the arena day or on a given day
  // text; "" when no twist fits or the day text is not a date.
  static std::string twist_of(std::string_view mode, std::string_view on_day = "");
  static bool twist_played(std::string_view mode);
  static void twist_mark(std::string_view mode);
  // A ground of the list other than the one last played in the mode.
  static std::string next_ground(std::string_view mode, const std::vector<std::string>& list);
  static void ground_played(std::string_view mode, std::string_view key);
  // Today's challenge record {"day", "ids", "got", "done"}.
  static Json& today();
  static Json& hero(std::string_view fighter);
  static int gain(int place, int64_t kos, bool duo = false);
  static int as_solo(int place, bool duo);
  static Json record(int place, const Json& battle);
  static Json moved(const Json& result, int old_place, int new_place);
  static Json backed(const Json& result);
  static std::string challenge_text(std::string_view id);
  static const Challenge* challenge(std::string_view id);

  // Days since 1970-01-01 of a date text; false when it is not a date.
  static bool day_number(std::string_view day_text, int64_t* out);
  // The shuffled twist order of one cycle, before its opening exchange.
  static std::vector<std::string_view> twist_cycle(std::string_view mode, int64_t cycle);
};

}  // namespace qv
