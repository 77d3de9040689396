#pragma once
// The ranking screen (menu_rank.cpp): its drawing and tabs, the board's kind,
// the league rows that fit and what the tables write.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuRank {
  MenuUi& ui;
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

  void _rank_cache();
  void _draw_rank(Canvas& ci);
  void _choose_rank_tab(std::string_view tab);
  // Height of a set of league rows (in index order) with the lines between them.
  static float _table_height(const std::vector<int>& idx, int up, int cut, float row_h, float gap);
  // Which rows of n fit in `area_h`, in index order; cut -1: no demotion line.
  static std::vector<int> _league_fit(int n, int me, int up, int cut, float area_h);
  static std::string _rank_text(int rank);  // "—", "" (a medal) or "#48 000"
  void _draw_league_table(Canvas& ci, const Rect& body);
  void _league_side(Canvas& ci, const Rect& side);
  void _zone_line(Canvas& ci, const Rect& r, std::string_view text, Color colour);
  void _league_row(Canvas& ci, const Rect& r, const Row& row, bool zones);
  void _draw_league_friends(Canvas& ci, const Rect& body);
  void _draw_board(Canvas& ci, const Rect& body);
  void _board_row(Canvas& ci, const Rect& r, const Row& row, int rank);
};

}  // namespace qv
