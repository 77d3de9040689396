// The custom game room of the social panel's friends tab.
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

void MenuUi::_draw_room(Canvas& ci, const Rect& body) {
  _line(ci, {body.x, body.y + 4, body.w, 40}, T::t("custom_game"), 30, CREAM, 800, 4);
  const Rect back = T::arabic() ? Rect{body.x, body.y, 110, 42} : Rect{body.right() - 110, body.y, 110, 42};
  _btn(ci, back, T::t("back"), Ui::BLUE, true, [this] {
    _friends_view = "list";
    _scroll = 0;
  }, 20);
}

}  // namespace qv
