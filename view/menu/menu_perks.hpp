#pragma once
// The fighter page's perk road and upgrade strip (menu_perks.cpp): seven steps,
// the level's place between them and a bubble per step; the upgrade button,
// level pair and card bar, or for a locked fighter the unlock and trail
// buttons and the pieces.
#include <array>
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuPerks {
  MenuUi& ui;
  explicit MenuPerks(MenuUi& ui);

  // The levels of the perk road's seven steps.
  static constexpr std::array<int, 7> PERK_ROAD = {3, 6, 9, 12, 15, 18, 20};

  void _hero_perks(Canvas& ci, const Rect& r, std::string_view id);
  void _hero_upgrade(Canvas& ci, const Rect& r, std::string_view id, int i);
  void _hero_locked(Canvas& ci, const Rect& r, std::string_view id);
  void _trail_to_captive();  // the locked strip's trail button
  // Where the level stands on the perk road, in steps: -0.42 the track's
  // start, 0..6 the steps.
  static float _perk_here(int lv);
  static std::string _perk_num(std::string_view num, bool arabic);  // "-1s" reads "-1 ث" in Arabic
  // [health, damage] gained from lv to lv + 1.
  static std::array<int, 2> _level_gains(std::string_view id, int lv);
};

}  // namespace qv
