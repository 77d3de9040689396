// The party strip over the battle chip and the party panel.
#include "game/social.hpp"
#include "platform/gfx/canvas.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

void MenuUi::_draw_party_strip(Canvas&) {}

void MenuUi::_open_room() {
  _open("social");
  _social_tab = "friends";
  if (Social::room.empty()) Social::open_room();
  _friends_view = "room";
}

}  // namespace qv
