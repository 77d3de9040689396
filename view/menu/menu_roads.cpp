// Quests, the trophy road and the season road.
#include "platform/gfx/canvas.hpp"
#include "view/menu/menu_ui.hpp"

namespace qv {

void MenuUi::_season_ribbon(Canvas&, const Rect&) {}

}  // namespace qv
