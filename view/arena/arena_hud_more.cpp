// Painters of the signs, icons, the relic tray, the versus plate and the
// maps that the heads-up layer calls: they paint nothing yet.
#include "ui/ui.hpp"
#include "view/arena/arena_hud.hpp"

namespace qv {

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
Color ArenaHud::oath_color(std::string_view) { return Ui::GOLD; }
Color ArenaHud::twist_color(std::string_view) { return Ui::GOLD; }
void ArenaHud::oath_icon(Canvas&, std::string_view, Vec2, float, Color) {}
void ArenaHud::twist_icon(Canvas&, std::string_view, Vec2, float, bool) {}
void ArenaHud::tool_icon(Canvas&, std::string_view, Vec2, float) {}
void ArenaHud::wind_icon(Canvas&, Vec2, float) {}
const std::vector<std::string>& ArenaHud::_wrap(std::string_view text, int, float) const {
  static std::vector<std::string> one;
  one.assign(1, std::string(text));
  return one;
}

}  // namespace qv
