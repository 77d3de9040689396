#pragma once
// The chest panel (menu_chest.cpp): queued chests open one after another,
// each tap turns a card over; the chest on show, the cards turned over and the
// clocks of its drop, its shake and the last card.
#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuChest {
  explicit MenuChest(MenuUi& ui);  // hangs the chest panel

  MenuUi& ui;

  void _next_chest();
  void _fill_waiting_chest();
  void _draw_chest(Canvas& ci);
  void _draw_card(Canvas& ci, const Json& card, const Rect& r);
  void _chest_tap();
  void _tick_chest();  // the landing, in the frame step
  Rect _card_slot(int i, int n) const;  // slot i of a row of n cards

  Json cards = Json::array();  // the chest on show
  int shown = 0;               // cards turned over
  bool landed = false;         // a big chest's drop has landed
  // Seconds since the chest came on screen, since the last card turned and
  // since the last tap shook it; the frame steps them.
  float t = 0, card_t = 0, shake = 0;
};

}  // namespace qv
