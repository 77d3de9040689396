#pragma once
// The unlock sheet (menu_unlock.cpp): where its two buttons rested, and its drawing.
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuUnlock {
  MenuUi& ui;
  explicit MenuUnlock(MenuUi& ui);

  Rect keep, go;

  void _draw_unlock_sheet(Canvas& ci);
};

}  // namespace qv
