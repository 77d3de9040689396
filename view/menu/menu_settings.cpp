// The settings panel with its four tabs, and the delete and chat-rules sheets.
#include "platform/gfx/canvas.hpp"
#include "text/text.hpp"
#include "ui/ui.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

MenuUi::SettingsHook::SettingsHook(MenuUi& ui) {
  ui.panels["settings"] = [&ui](Canvas& ci) { ui._draw_settings(ci); };
  ui.sheets["delete"] = [&ui](Canvas& ci) { ui._draw_delete_sheet(ci); };
  ui.sheets["rules"] = [&ui](Canvas& ci) { ui._draw_rules_sheet(ci); };
}

void MenuUi::_draw_settings(Canvas& ci) {
  _sliders.clear();
  _chat_field = {};
  const Rect content = _frame(ci, T::t("set_title"));
  if (_set_tab == 3) _draw_contact(ci, _set_card(content));
}

void MenuUi::_draw_delete_sheet(Canvas& ci) { _sheet_box(ci, 720, 360, T::t("del_title"), RED); }

void MenuUi::_draw_rules_sheet(Canvas& ci) { _sheet_box(ci, 740, 440, T::t("rules_title"), CREAM); }

}  // namespace qv
