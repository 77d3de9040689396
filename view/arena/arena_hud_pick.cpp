// The hero pick screen, the oath slot and picker, the vendetta panel, the
// emote menu and the search and connection panels: they paint nothing yet.
#include "view/arena/arena_hud.hpp"

namespace qv {

void ArenaHud::_draw_pick(Canvas&) {}
void ArenaHud::_pick_tap(Vec2) {}
void ArenaHud::_draw_search(Canvas&) {}
void ArenaHud::_draw_net_state(Canvas&) {}
void ArenaHud::_draw_emote(Canvas&) {}
void ArenaHud::_draw_vendetta(Canvas&, const Brawl&, const Brawl::Hero&) {}

}  // namespace qv
