#pragma once
// The reward shows (menu_shows.cpp): their starts, per-frame step and
// painters, their timings and what each show keeps beside the frame's records
// of it (MenuUi::Show).
#include <string>
#include <string_view>

#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuShows {
  explicit MenuShows(MenuUi& ui);

  MenuUi& ui;

  void _draw_shows(Canvas& ci);
  void _level_up(std::string_view id, int old_level);  // the level-up show (and its chain)
  void _reveal_fighter(std::string_view id);
  void _show_perk(std::string_view id, int idx);
  void _show_prize(std::string_view id);
  void _tick_shows(float dt);
  void _draw_reveal(Canvas& ci);
  void _draw_prize(Canvas& ci);
  void _draw_levelup(Canvas& ci);
  void _draw_perk_show(Canvas& ci);
  static int _perk_opened(std::string_view id, int was, int now);
  static Color _perk_col(std::string_view id, int idx);
  static std::string _perk_teaser(std::string_view id, int idx);
  void _perk_emblem(Canvas& ci, Vec2 c, float r, std::string_view id, int idx, float lit, float t);
  void _people(Canvas& ci, Vec2 c, float r, Color fill, Color ink);

  // When each show's boom comes, in seconds of its age, and when the level-up leaves.
  static constexpr float REVEAL_AT = 1.2f, PERK_AT = 1.2f, LEVELUP_AT = 0.42f, PRIZE_AT = 0.9f;
  static constexpr float LEVELUP_LEAVE = 3.4f;
  struct State {
    bool boom = false, spoke = false;
    float out = 0;
    int idx = 0, was = 0, now = 0;
    std::string skin;
  };
  State reveal, perk, levelup, prize;
};

}  // namespace qv
