// The social panel's tribe tab: the player's tribe, the form that founds one
// and the search list.
#include "text/text.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

void MenuUi::_draw_tribe(Canvas& ci, const Rect& body) {
  _line(ci, {body.x, body.y + 4, body.w, 40}, T::t("tribe"), 30, CREAM, 800, 4);
}

}  // namespace qv
