#pragma once
// The name panel and account card (menu_name.cpp): the name and battle words
// edited in the frame's field, the restore code, the first-run name ask and
// the account card. The field and the typing bar are the frame's.
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuName {
  explicit MenuName(MenuUi& ui);

  MenuUi& ui;

  void _edit_name(const Rect& r);
  void _edit_emote(int i, const Rect& r);
  void _edit_code(const Rect& r);
  void _commit_name();
  void _restore(const std::string& entered);
  void _draw_account(Canvas& ci, const Rect& r);
  static bool _needs_name();
  void _draw_name_ask(Canvas& ci);
  void _confirm_name();
  void _battle_tag(Canvas& ci, Vec2 c, std::string_view name);
  void _name_taken(const std::string& name);
};

}  // namespace qv
