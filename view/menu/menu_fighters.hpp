#pragma once
// The fighters list's and the fighter page's state (menu_fighters.cpp,
// menu_fighter_page.cpp, menu_perks.cpp): the info bubble open and what the
// list and the page write.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class MenuUi;

struct MenuFighters {
  explicit MenuFighters(MenuUi& ui);  // hangs the list and the page

  // The levels of the perk road's seven steps.
  static constexpr std::array<int, 7> PERK_ROAD = {3, 6, 9, 12, 15, 18, 20};
  static constexpr float ATTACK_HASTE = 1.18f;
  std::string info;  // the open bubble: "", "power", "trait" or "perk" + step
  // What the list and the page write and look up, gathered at most once a
  // second and whenever the language or the save's fighters, coins or pieces
  // change, so a steady frame allocates nothing.
  using Chips = std::vector<std::pair<std::string, Color>>;
  struct Card {
    bool owned = false, green = false;
    int lv = 1, need = 0, coins = 0, have = 0, name_px = 15, foot_px = 12;
    float coin_w = 30, fit_w = -1;
    std::string level, foot;  // foot: the trail pill's text
  };
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    std::array<Card, 12> cards;
  };
  struct PageCache {
    float at = -1;
    uint64_t stamp = 0;
    std::string id, bump, say, level, next_level, cards, note, where, pieces;
    Chips role_chips, power_chips, trait_chips, gain_chips;
    std::array<std::string, 4> stats;
    std::array<std::string, 2> sign;
    std::array<std::string, 7> step_level, step_num;
    int need = 0, coins = 0, have = 0, price = 0;
    float piece_frac = 0;
    bool can = false;
    int64_t purse = 0;
  };
  Cache cache;     // the list
  PageCache page;  // the page
};

}  // namespace qv
