#pragma once
// The league shows and the streak page (menu_league.cpp): their drawing and
// claims, the ended week on show and what the pages write.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/geom/types.hpp"

namespace qv {

class Canvas;
class MenuUi;

struct MenuLeague {
  MenuUi& ui;
  explicit MenuLeague(MenuUi& ui);  // hangs the two league shows and the streak page

  Json ended;  // the ended week the week panel shows
  // One prize of a chip row, with its text's width.
  struct PrizeChip {
    std::string kind, text, chest, item;  // kind: "coins", "chest" or "item"
    float w = 0;
  };
  // What the pages write, gathered at most once a second and when the
  // language or their record changes.
  struct ShowCache {
    float at = -1;
    bool arabic = false;
    int idx = 0;
    std::string name, reached;
    std::array<std::string, 6> starts;
  };
  ShowCache show;
  struct WeekCache {
    float at = -1;
    bool arabic = false, claimable = false, paid = false;
    uint64_t stamp = 0;
    std::string kind, title, name, result, paid_line, button;
    int to = 0;
    std::vector<PrizeChip> chips;
  };
  WeekCache week;
  struct StreakCache {
    float at = -1;
    bool arabic = false, kept = false, claimable = false;
    uint64_t stamp = 0;
    int64_t n = 0, guards = 0, spend = 0;
    int next = 3;
    std::string count, state, spend_line, next_line;
    Color state_col;
    std::array<int, 6> days{};
    std::array<bool, 6> reached{}, due{};
    std::array<std::string, 6> day_text, coins_text, chest;
  };
  StreakCache streak;

  static constexpr Color CROWN_JEWEL = pal::RED_500, GUARD_TEAL = pal::SKY_550;
  void _draw_league(Canvas& ci);
  void _draw_week(Canvas& ci);
  void _draw_streak(Canvas& ci);
  void _week_claim();
  void _streak_claim();
  void _crest(Canvas& ci, Vec2 c, float r, std::string_view league);
  void _guard(Canvas& ci, Vec2 c, float r, bool held);
  // The week record read as the show reads it: indices clamped to 0..5, a
  // missing "to" counting as "from"; kind "up", "down", "stay" or "away".
  static int _week_from(const Json& week);
  static int _week_to(const Json& week);
  static std::string_view _week_kind(const Json& week);
  static Color _week_colour(const Json& week);  // the stage's colour
  // Six milestone days around the next milestone.
  static std::array<int, 6> _streak_days(int next);
  static std::vector<PrizeChip> _prize_chip_list(const Json& prize);
  void _prize_chips(Canvas& ci, Vec2 centre, const std::vector<PrizeChip>& chips);
  // Where the buttons rest.
  Rect _league_ok_rect() const;
  Rect _week_btn_rect() const;
  Rect _streak_card_rect() const;   // the milestones card
  Rect _streak_claim_rect() const;  // its claim button
  void _week_cache();
  void _streak_cache();
};

}  // namespace qv
