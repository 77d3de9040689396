// Today's minigame: its card and tries, the daily board, rewards and paid cards.
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

MenuUi::DailyHook::DailyHook(MenuUi& ui) {
  ui.panels["daily"] = [&ui](Canvas& ci) { ui._draw_daily(ci); };
}

void MenuUi::_draw_daily(Canvas& ci) { _frame(ci, T::t("mg_today")); }

}  // namespace qv
