#pragma once
// The weekly league's fixed numbers: group size, promotion and demotion
// places per tier, the league points of each battle and place, the prizes of
// the first three places and the first place's frame. Pure: no state.
#include <array>
#include <string_view>

#include "core/json.hpp"

namespace qv {

class LeagueRules {
 public:
  LeagueRules() = delete;

  static constexpr int TIERS = 6;
  static constexpr int SIZE = 30;
  static constexpr std::array<int, TIERS> UP = {7, 7, 7, 6, 5, 0};
  static constexpr std::array<int, TIERS> DOWN = {0, 5, 5, 5, 5, 5};

  struct Prize {
    int coins;
    int chest;  // cards in the chest
  };
  // Places 1, 2 and 3 of each tier.
  static constexpr std::array<std::array<Prize, 3>, TIERS> PRIZES = {{
      {{{150, 4}, {100, 3}, {60, 3}}},
      {{{220, 4}, {150, 3}, {100, 3}}},
      {{{300, 5}, {200, 4}, {140, 3}}},
      {{{400, 5}, {270, 5}, {180, 4}}},
      {{{550, 8}, {360, 5}, {240, 4}}},
      {{{700, 8}, {460, 8}, {300, 5}}},
  }};
  static constexpr std::string_view FRAME = "f_week";
  static constexpr int FRAME_OWNED_COINS = 100;

  // League points by battle key and place (place 1 first).
  struct Source {
    std::string_view key;
    std::array<int, 16> pts;
    int places;
  };
  static constexpr std::array<Source, 4> SOURCES = {{
      {"squad", {20, 15, 12, 10, 8, 7, 6, 5, 4, 3}, 10},
      {"gems", {13, 8, 5}, 3},
      {"last", {18, 15, 13, 11, 10, 9, 8, 7, 6, 5, 4, 4, 3, 3, 2, 2}, 16},
      {"duo", {18, 14, 11, 9, 7, 5, 4, 3}, 8},
  }};

  // {"coins", "chest", "item"}: empty unless tier is 0..5 and place 1..3;
  // place 1 carries FRAME as its item, the others "".
  static Json prize(int tier, int place);
  // SOURCES as the league view carries them: {"squad": [20, 15, ...], ...}.
  static Json sources();
  // League points of a battle key and place; 0 for an unknown key or a place
  // outside its list.
  static int source_points(std::string_view key, int place);
};

}  // namespace qv
