// The news panel (posts, pictures, links and gifts) and the update notice.
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

MenuUi::NewsHook::NewsHook(MenuUi& ui) {
  ui.panels["news"] = [&ui](Canvas& ci) { ui._draw_news(ci); };
  ui.panels["update"] = [&ui](Canvas& ci) { ui._draw_update(ci); };
}

void MenuUi::_draw_news(Canvas& ci) { _frame(ci, T::t("news_title")); }

void MenuUi::_draw_update(Canvas& ci) { _stage(ci, Color::rgb(0x3CCB7F)); }

}  // namespace qv
