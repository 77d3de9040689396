#pragma once
// The battle chip's, the picker's and the search overlay's state
// (menu_battle.cpp): the picker's pictures, the overlay's cancel button and
// what they write.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"
#include "platform/gfx/texture.hpp"

namespace qv {

class MenuUi;
class NetClient;

struct MenuBattle {
  explicit MenuBattle(MenuUi& ui);  // hangs the picker

  // The picker's pictures, by MenuUi::BATTLES, asked for once.
  std::array<TexturePtr, 3> tex;
  bool tex_tried = false;
  Rect cancel;  // the search overlay's cancel button; empty: no overlay
  // What the chip, the picker and the overlay write, gathered at most once a
  // second and when the language, the choice, the party or the connection's
  // figures change.
  struct Card {
    std::string name, desc;
    std::vector<std::pair<std::string, Color>> facts;  // those that fit
    int name_px = 30, desc_px = 17;
  };
  struct Cache {
    float at = -1;
    bool arabic = false, waiting = false, member = false, duo = false, duo_ok = true, invite_ar = false,
         trail_open = false, social_open = false;
    std::string kind, chip_name, chip_sub, trail_row, party_row, pays, invite, invite_face;
    int chip_name_px = 26, chip_sub_px = 16, party_size = 0, row_px = 22;
    std::array<Card, 3> cards;
    std::vector<std::string> faces;
    Json invite_of;  // the invite the banner text was written for
  };
  Cache cache;
  // The overlay's heading and lines for the connection handed over.
  struct SearchText {
    std::string head, first, second;
  };
  struct Search {
    const NetClient* of = nullptr;
    bool arabic = false;
    std::string state, host;
    int a = -1, b = -1, c = -1;
    SearchText text;
    int head_px = 44, first_px = 32, second_px = 22;
  };
  Search search;
};

}  // namespace qv
