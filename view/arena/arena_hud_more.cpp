// Painters of the pick screen, the search panel, the signs, the relic tray
// and the maps that the heads-up layer calls: they paint nothing yet.
#include "view/arena/arena_hud.hpp"

namespace qv {

void ArenaHud::_draw_pick(Canvas&) {}
void ArenaHud::_pick_tap(Vec2) {}
void ArenaHud::_draw_search(Canvas&) {}
void ArenaHud::_draw_net_state(Canvas&) {}
void ArenaHud::_draw_emote(Canvas&) {}
void ArenaHud::_draw_vendetta(Canvas&, const Brawl&, const Brawl::Hero&) {}
void ArenaHud::_draw_arrows(Canvas&, const Brawl&, const Brawl::Hero*) {}
void ArenaHud::_draw_sand(Canvas&, const Brawl&, const Brawl::Hero*) {}
void ArenaHud::_twist_chip(Canvas&, std::string_view, Vec2, float, float) {}
void ArenaHud::crown_icon(Canvas&, Vec2, float) {}
void ArenaHud::_draw_tool(Canvas&, const Brawl::Hero&) {}
void ArenaHud::_draw_relic_tray(Canvas&, const Brawl::Hero&, float) {}
Rect ArenaHud::yard_map_rect(const Brawl&) const { return {18.0f, 92.0f, 184.0f, 115.0f}; }
void ArenaHud::_draw_minimap(Canvas&, const Brawl&, const Brawl::Hero*) {}
void ArenaHud::_draw_yard_map(Canvas&, const Brawl&, const Brawl::Hero*) {}
void ArenaHud::_draw_versus(Canvas&, const Brawl&) {}

}  // namespace qv
