// The shop: a sliding shelf of offers, deals and skins; and the chest odds sheet.
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

MenuUi::ShopHook::ShopHook(MenuUi& ui) {
  ui.panels["shop"] = [&ui](Canvas& ci) { ui._draw_store(ci); };
  ui.sheets["odds"] = [&ui](Canvas& ci) { ui._draw_odds_sheet(ci); };
}

void MenuUi::_draw_store(Canvas& ci) { _frame(ci, T::t("shop")); }

void MenuUi::_draw_odds_sheet(Canvas& ci) { _sheet_box(ci, 780, 548, T::t("odds_title"), CREAM); }

}  // namespace qv
