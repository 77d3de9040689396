#pragma once
// The chest panel's state (menu_chest.cpp): the chest on show, the cards
// turned over and the clocks of its drop, its shake and the last card.
#include "core/json.hpp"

namespace qv {

struct MenuChest {
  Json cards = Json::array();  // the chest on show
  int shown = 0;               // cards turned over
  bool landed = false;         // a big chest's drop has landed
  // Seconds since the chest came on screen, since the last card turned and
  // since the last tap shook it; the frame steps them.
  float t = 0, card_t = 0, shake = 0;
};

}  // namespace qv
