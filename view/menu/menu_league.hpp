#pragma once
// The league shows' and the streak page's state (menu_league.cpp): the ended
// week on show and what the pages write.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class MenuUi;

struct MenuLeague {
  explicit MenuLeague(MenuUi& ui);  // hangs the two league shows and the streak page

  Json ended;  // the ended week the week panel shows
  // One prize of a chip row, with its text's width.
  struct PrizeChip {
    std::string kind, text, chest, item;  // kind: "coins", "chest" or "item"
    float w = 0;
  };
  // What the pages write, gathered at most once a second and when the
  // language or their record changes.
  struct ShowCache {
    float at = -1;
    bool arabic = false;
    int idx = 0;
    std::string name, reached;
    std::array<std::string, 6> starts;
  };
  ShowCache show;
  struct WeekCache {
    float at = -1;
    bool arabic = false, claimable = false, paid = false;
    uint64_t stamp = 0;
    std::string kind, title, name, result, paid_line, button;
    int to = 0;
    std::vector<PrizeChip> chips;
  };
  WeekCache week;
  struct StreakCache {
    float at = -1;
    bool arabic = false, kept = false, claimable = false;
    uint64_t stamp = 0;
    int64_t n = 0, guards = 0, spend = 0;
    int next = 3;
    std::string count, state, spend_line, next_line;
    Color state_col;
    std::array<int, 6> days{};
    std::array<bool, 6> reached{}, due{};
    std::array<std::string, 6> day_text, coins_text, chest;
  };
  StreakCache streak;
};

}  // namespace qv
