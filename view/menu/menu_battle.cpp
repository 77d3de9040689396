// The battle chip over PLAY and the battle picker, what PLAY starts, the
// search overlay while the root looks for a match, and the invite banner.
#include "platform/gfx/canvas.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

void MenuUi::_draw_battle_chip(Canvas&) {}

void MenuUi::_draw_search(Canvas&) {}

void MenuUi::_play() {
  // The squad battle; the battle picker adds the other kinds and parties.
  if (menu) menu->start.emit();
}

}  // namespace qv
