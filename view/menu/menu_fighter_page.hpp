#pragma once
// The fighter page (menu_fighter_page.cpp): its tabs, the stage, the power and
// trait cards, the stats strip and the info bubble, and what the page writes.
// The perk road and the upgrade strip are MenuPerks, the skins tab MenuSkins.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuFighterPage {
  MenuUi& ui;
  explicit MenuFighterPage(MenuUi& ui);  // hangs the page

  static constexpr float ATTACK_HASTE = 1.18f;
  std::string info;  // the open bubble: "", "power", "trait" or "perk" + step
  // What the page writes and looks up, gathered at most once a second and
  // whenever the language or the save's fighters, coins or pieces change, so
  // a steady frame allocates nothing.
  using Chips = std::vector<std::pair<std::string, Color>>;
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    std::string id, bump, say, level, next_level, cards, note, where, pieces;
    Chips role_chips, power_chips, trait_chips, gain_chips;
    std::array<std::string, 4> stats;
    std::array<std::string, 2> sign;
    std::array<std::string, 7> step_level, step_num;
    int need = 0, coins = 0, have = 0, price = 0;
    float piece_frac = 0;
    bool can = false;
    int64_t purse = 0;
  };
  Cache cache;  // the page

  void _draw_fighter(Canvas& ci);
  void _hero_card(Canvas& ci, const Rect& r, int i);
  void _hero_stage(Canvas& ci, const Rect& r, std::string_view id, bool boxed);
  void _hero_sign(Canvas& ci, const Rect& stage, std::string_view id);
  void _hero_small(Canvas& ci, const Rect& r, int i, const char* key, std::string_view head, Color col,
                   std::string_view title, const std::vector<std::pair<std::string, Color>>& chips,
                   const std::function<void(Vec2, float)>& draw_icon);
  void _hero_rows(Canvas& ci, const Rect& r, std::string_view id);
  void _hero_bubble(Canvas& ci, const Rect& card, std::string_view words);
  // What the page writes, apart from the drawing.
  static std::string _trait_chip(std::string_view id, int lv);  // "" without a chip
  static std::vector<std::pair<std::string, Color>> _power_chips(std::string_view id, int lv);
  static std::array<std::string, 4> _hero_stats(std::string_view id, int lv);
  static std::string _hero_words(std::string_view id, std::string_view info);
  void _fighter_page_cache(std::string_view id);
};

}  // namespace qv
