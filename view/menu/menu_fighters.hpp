#pragma once
// The fighters list (menu_fighters.cpp): twelve cards in table order, the
// page's opening, the voice and the upgrade action the list shares with the
// page's strip, and the fighter's save record as the list and the page read it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuFighters {
  MenuUi& ui;
  explicit MenuFighters(MenuUi& ui);  // hangs the list

  // What the list writes and looks up, gathered at most once a second and
  // whenever the language or the save's fighters, coins or pieces change, so
  // a steady frame allocates nothing.
  struct Card {
    bool owned = false, green = false;
    int lv = 1, need = 0, coins = 0, have = 0, name_px = 15, foot_px = 12;
    float coin_w = 30, fit_w = -1;
    std::string level, foot;  // foot: the trail pill's text
  };
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    std::array<Card, 12> cards;
  };
  Cache cache;  // the list

  void _open_fighter(std::string_view id, int tab = 0);  // the fighter page; tab 1: skins
  void _draw_fighters(Canvas& ci);
  void _show_fighter(std::string_view id);
  void _speak();
  void _upgrade_fighter(std::string_view id);  // the list's and the strip's upgrade action
  void _step_fighter(int by);                  // the stage's arrows
  // The fighter's save record, read as the page shows it.
  static bool _owned(std::string_view id);
  static int _level_of(std::string_view id);
  static int _copies(std::string_view id);
  static int _pieces(std::string_view id);  // rescue pieces held on the trail
  static uint64_t _fighters_stamp(std::string_view only = {});
  void _fighters_cache();
};

}  // namespace qv
