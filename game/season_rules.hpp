#pragma once
// The fixed rules of the monthly season road: points per kind of play, daily
// caps, the thirty road steps and the endless chest steps after them, and the
// three themes that rotate month by month. Pure: no state, no save.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

class SeasonRules {
 public:
  SeasonRules() = delete;

  // One road step. An empty step (index below 0) has kind "" and at 0.
  struct Step {
    int at = 0;                 // season points needed
    std::string_view kind;      // "coins", "chest" or "item"
    int n = 0;                  // coins or chest cards; 0 for items
    int slot = -1;              // item slot 0..9 for "item", else -1
    bool empty() const { return kind.empty(); }
  };

  struct Theme {
    std::string_view id;
    std::string_view col;
    std::string_view col2;
    std::array<std::string_view, 10> items;
  };

  static constexpr std::array<int, 10> BY_RANK = {14, 12, 10, 8, 7, 6, 5, 5, 5, 5};
  static constexpr std::array<int, 3> BY_GEMS = {12, 8, 6};
  static constexpr std::array<int, 16> BY_LAST = {14, 12, 11, 10, 9, 8, 7, 6, 6, 5, 5, 4, 4, 3, 3, 3};
  static constexpr std::array<int, 8> BY_DUO = {14, 12, 10, 8, 7, 6, 5, 4};
  static constexpr int QUEST = 10;
  static constexpr int BONUS = 10;
  static constexpr int LOGIN = 5;
  static constexpr int TRAIL = 1;
  static constexpr int DAY_MATCH = 120;
  static constexpr int DAY_TRAIL = 30;
  static constexpr int OWNED_COINS = 60;
  static constexpr int OFFSET = 0;

  static constexpr int STEPS = 30;
  static constexpr int STEP_PTS = 40;
  static constexpr int AFTER_PTS = 100;
  static constexpr int AFTER_CARDS = 3;

  // Step number (1..30) to its reward; a step in COINS is a coins step, else
  // one in CHESTS a chest step, else an item step with its slot in SLOTS.
  struct Pair {
    int step;
    int value;
  };
  static constexpr std::array<Pair, 16> COINS = {{{1, 50},   {3, 60},   {4, 60},   {7, 70},
                                                  {9, 80},   {10, 80},  {12, 90},  {15, 100},
                                                  {16, 100}, {18, 110}, {19, 120}, {22, 130},
                                                  {23, 130}, {25, 140}, {26, 150}, {29, 230}}};
  static constexpr std::array<Pair, 4> CHESTS = {{{6, 3}, {13, 4}, {20, 4}, {28, 5}}};
  static constexpr std::array<Pair, 10> SLOTS = {
      {{2, 0}, {5, 1}, {8, 2}, {11, 3}, {14, 4}, {17, 5}, {21, 6}, {24, 7}, {27, 8}, {30, 9}}};

  static const std::array<Step, STEPS> ROAD;

  static constexpr std::array<Theme, 3> THEMES = {{
      {"caravan",
       "#E89A3A",
       "#3A3A8A",
       {"t_cv_guard", "k_cv_lantern", "t_cv_road", "r_flame", "t_cv_caller", "r_cv_ember", "k_fire",
        "t_cv_lantern", "f_cv_rope", "f_palm"}},
      {"storm",
       "#D08A3A",
       "#8A3A22",
       {"t_st_child", "k_st_whirl", "t_st_rider", "r_flame", "t_st_eye", "r_st_sand", "k_fire",
        "t_st_rock", "f_st_dune", "f_palm"}},
      {"nights",
       "#4A6AC8",
       "#C8D4E8",
       {"t_nt_watch", "k_nt_stars", "t_nt_stars", "r_flame", "t_nt_falcon", "r_nt_star", "k_fire",
        "t_nt_ember", "f_nt_sky", "f_palm"}},
  }};

  // Season points of an arena battle by battle key ("gems", "last", "duo")
  // and place; the place is clamped into the table, an unknown key gives 0.
  static int by_battle(std::string_view mode, int rank);
  // Squad battle points by final place, clamped into 1..10.
  static int by_rank(int rank);
  // Theme of a month text "YYYY-MM"; nullptr when the text names no month.
  static const Theme* theme_of(std::string_view month);
  // Item id in a slot of the month's theme; "" when there is none.
  static std::string_view item_at(std::string_view month, int slot);
  // Road step at index i (0 is step 1); chest steps go on past the road.
  static Step step(int i);

  // Year and month number of a month text; each 0 when it has no digits.
  static void parse_month(std::string_view month, int64_t* year, int64_t* mon);

  // Calendar helpers for the day and month of a clock already shifted into
  // the wanted zone (Unix seconds plus an offset).
  static std::string date_text(int64_t shifted_seconds);  // "YYYY-MM-DD"
  // Start of the next calendar month after the shifted time, same scale.
  static int64_t next_month_start(int64_t shifted_seconds);
};

}  // namespace qv
