#pragma once
// The player card (menu_player.cpp): its drawing and actions, what the viewed
// card was asked with and what the card, its report overlay and the blocked
// sheet write.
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

struct MenuPlayer {
  MenuUi& ui;
  explicit MenuPlayer(MenuUi& ui);  // hangs the card and the blocked sheet

  void _view_player(const std::string& id, const std::string& name, const std::string& face, int64_t trophies = -1,
                    const std::string& tribe_id = "?");
  Json _card() const;
  void _draw_player(Canvas& ci);
  void _draw_report(Canvas& ci);
  void _send_report(std::string_view reason);
  void _draw_blocked_sheet(Canvas& ci);
  void _toggle_block();
  void _card_cache();


  Json ask;  // what the viewed card was asked with, to ask again while it loads
  struct RecentChip {
    std::string text, change;
    Color fill, change_col, dot;
    bool gem = false, mode_dot = false;
  };
  struct Cache {
    float at = -1;
    uint64_t stamp = 0;
    bool own = true, loaded = false, blocked = false, offline = false, style_dot = false, can_add = false;
    std::string id, name, avatar, frame, title, trophies, peak, played, owned, tribe, tribe_badge, fav, fav_name,
        fav_times, report_title, friend_state, wait_text;
    Color tribe_col;
    int64_t wait_days = 0;
    std::array<std::string, 12> stats;
    std::array<std::string, 3> emotes;
    std::vector<RecentChip> recent;
    std::vector<std::string> blocked_names, blocked_ids;
    int blocked_total = 0;
    std::string blocked_more;
    Rect plate;                   // where the name plate rests (the name field opens there)
    std::array<Rect, 3> chips{};  // and the battle-cry chips
  };
  Cache cache;
};

}  // namespace qv
