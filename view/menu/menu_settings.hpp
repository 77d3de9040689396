#pragma once
// The settings panel and its delete and rules sheets (menu_settings.cpp):
// their drawing and actions, the rows, sliders, the account deletion under way
// and what the rows write.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuSettings {
  MenuUi& ui;
  explicit MenuSettings(MenuUi& ui);  // hangs the panel and the delete and rules sheets

  // A choice button of a setting: its label (a text key unless `literal`) and
  // the value it sets (text when `text` is given, else `num`). Kept in static
  // tables so a button's action holds one pointer.
  struct Option {
    std::string_view key, label;
    const char* text = nullptr;
    int num = 0;
    bool literal = false;
  };
  float pitch = 84;  // row height of the shown tab
  // This frame's sliders, where they rest, and the one held (-1 none).
  struct Slider {
    Rect rect;
    std::function<void(float frac, bool keep)> set;
  };
  std::vector<Slider> sliders;
  int slide = -1;
  bool deleting = false;  // the account's deletion waits on the backend
  // The deletion's call to the backend; null: the live session's (none: done at once).
  std::function<void(std::function<void(const std::string& why)>)> delete_call;
  // What the settings rows show that costs a lookup or a format, gathered at
  // most once a second and when the language or the sheet changes.
  struct Cache {
    float at = -1;
    bool arabic = false;
    std::string sheet;
    std::string about, blocked;
    int wait_n = -1;
    bool wait_ar = false;
    std::string wait;
  };
  Cache cache;

  // The card under the tabs that holds a tab's rows (the contact tab draws inside it).
  Rect _set_card(const Rect& content) const { return {content.x + 40, content.y + 70, content.w - 80, content.h - 70}; }
  void _draw_settings(Canvas& ci);
  void _draw_delete_sheet(Canvas& ci);
  void _draw_rules_sheet(Canvas& ci);
  Rect _set_row(Canvas& ci, const Rect& card, int i, std::string_view label, std::string_view note = {});
  void _set_slider(Canvas& ci, const Rect& area, std::string_view key);
  void _set_switch(Canvas& ci, const Rect& area, std::string_view key);
  void _set_choice(Canvas& ci, const Rect& area, const MenuSettings::Option* options, int n);
  void _set_sound_tab(Canvas& ci, const Rect& card);
  void _set_play_tab(Canvas& ci, const Rect& card);
  void _set_account_tab(Canvas& ci, const Rect& card);
  void _delete_account();
  void _settings_cache();
};

}  // namespace qv
