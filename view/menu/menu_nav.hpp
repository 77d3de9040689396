#pragma once
// Where the lobby's shared views stand: the fighter page's tab and the skins
// tab's pick (the shop and the shows open them), the settings' tab (the home
// screen opens it), the sub-views the frame opens and returns from, the
// Majlis's tab and friends view (the party opens the room), the tribe tab's
// view and search list (the typing bar lists it), the style sheet's tab and
// look (the player card opens it) and the trail page's chapter (a finished
// run sets it). Panels read and write it as `ui.nav`.
#include <string>

#include "core/json.hpp"

namespace qv {

struct MenuNav {
  int fighter_tab = 0;
  bool skin_up = false;   // the skins tab's preview is up
  std::string skin_pick;  // the skin picked on the skins tab ("" the worn look)
  int set_tab = 0;        // 3: the contact tab
  std::string card_view = "card", view_back = "social", rank_tab = "world";
  Json viewing;             // another player's card; empty: the own card
  bool rank_back = false;   // the ranking screen was opened from the Majlis
  bool tribe_form = false;  // the Majlis shows the new-tribe form
  std::string social_tab = "global", friends_view = "list";
  std::string tribe_view = "chat";   // "chat", "members" or "goals"
  Json tribe_found = Json::array();  // the search list's last rows
  std::string style_tab = "title", style_look;  // look: "" the worn item, "none" no item
  int trail_ch = 1;
};

}  // namespace qv
