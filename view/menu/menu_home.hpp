#pragma once
// The home screen's state (menu_home.cpp): the padlocked tiles of this frame
// and what the top bar, the tiles and the league card write.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

struct MenuHome {
  // A tile behind guided unlocking, where this frame drew it.
  struct Gate {
    std::string key;
    Rect rect;
    float corner;
    Affine tf;
    bool flip;
    // Where the padlock and its caption must stay (empty: the usual place),
    // so the tile's name and bar beside it keep clear.
    Rect room;
  };
  std::vector<Gate> gates;
  // What the home screen shows that costs lookups (texts, notice dots, the
  // league card): gathered at most once a second and when the language
  // changes, so a steady frame allocates nothing. Panels that change what it
  // shows drop it (at = -1).
  struct Cache {
    float at = -1;
    bool arabic = false;
    std::string name, avatar, frame, game, game_name, league_id;
    bool dot_style = false, dot_fighters = false, dot_road = false, dot_quests = false, dot_social = false,
         dot_news = false, dot_contact = false, streak_claim = false, streak_lit = false;
    int64_t streak = 0;
    bool league = false, prize = false;
    int place = 0, moved = 0;
    std::string lg_title, lg_ends, goal;
    Color goal_col;
    struct Row {
      int place = 0;
      std::string pts, name;
      Color place_col;
      bool own = false;
    };
    std::array<Row, 3> rows;
    int nrows = 0;
  };
  Cache cache;
};

}  // namespace qv
