#pragma once
// The ranking screen's state (menu_rank.cpp): the board's kind, the league
// rows that fit and what the tables write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class MenuUi;

struct MenuRank {
  explicit MenuRank(MenuUi& ui);  // hangs the screen

  std::string board = "players";  // the world board's kind: "players" or "tribes"
  // One row of any ranking table, gathered with its texts.
  struct Row {
    int place = 0, tier = 0, members = 0;
    bool me = false;
    std::string id, name, face, ti, fr, pts, rank, tribe_id, tribe_name, badge;
    int64_t trophies = 0;
    Color col;
  };
  // What the ranking shows, gathered at most once a second and at once on a
  // tab, language or data change, so a steady frame allocates nothing.
  struct Cache {
    float at = -1;
    uint32_t gen = 0;  // bumped by each gathering: what is fitted to the rows follows it
    bool arabic = false, fetched = false, on = false;
    std::string tab, league_name, ends, up_line, down_line;
    const void* src = nullptr;
    size_t src_n = 0;
    std::vector<Row> rows;
    Row own;
    int me = -1, up = 0, down = 0, moved = 0, tier = 0;
    std::array<std::string, 3> prize_coins, prize_chest, prize_frame;
  };
  Cache cache;
  // The league rows that fit the table, for the gathering and height they were fitted to.
  std::vector<int> fit;
  uint32_t fit_gen = 0;
  float fit_h = -1;
};

}  // namespace qv
