#pragma once
// How the arena's relics look wherever one is painted: the signature badge,
// the relic tray and the lobby's fighter page. Header-only and in art/, so
// the menu and the arena screen share it without including each other.
#include <array>
#include <string_view>

#include "platform/gfx/canvas.hpp"
#include "ui/ui.hpp"

namespace qv {

struct RelicLook {
  std::string_view id;
  Color colour;
  std::string_view icon;  // a kit icon name ("power_" and "spell_" go through the power pictures)
};

// In the order the relic tray lists them.
inline constexpr std::array<RelicLook, 6> RELIC_LOOK = {{{"might", Color::rgb(0xFF6A3A), "power_slam"},
                                                         {"haste", Color::rgb(0xFFC531), "power_rally"},
                                                         {"vigor", Color::rgb(0x4CC96A), "spell_heal"},
                                                         {"swift", Color::rgb(0x3DDFC0), "boot"},
                                                         {"leech", Color::rgb(0xE0483A), "power_mend"},
                                                         {"armor", Color::rgb(0x6FB8FF), "power_guard"}}};

// The look of a relic id; gold without an icon for an id not in the table.
inline RelicLook relic_look(std::string_view relic) {
  for (const RelicLook& l : RELIC_LOOK)
    if (l.id == relic) return l;
  return {relic, Ui::GOLD, {}};
}

// An ink disc of radius r + 3, the relic's colour darkened by a quarter at
// radius r and its icon 1.55 r wide in white, all at the given opacity.
inline void relic_disc(Canvas& ci, std::string_view relic, Vec2 c, float r, float alpha = 1.0f) {
  const RelicLook look = relic_look(relic);
  ci.circle(c, r + 3, Ui::INK.with_alpha(Ui::INK.a * alpha));
  const Color fill = look.colour.darkened(0.25f);
  ci.circle(c, r, fill.with_alpha(fill.a * alpha));
  if (look.icon.empty()) return;
  const Color white(1, 1, 1, alpha);
  const float side = 1.55f * r;
  if (look.icon.starts_with("power_") || look.icon.starts_with("spell_")) {
    // The power pictures are drawn 2.5 times their size argument wide.
    Ui::power_icon(ci, look.icon.substr(6), c, side / 2.5f, white, fill.with_alpha(fill.a * alpha));
  } else {
    Ui::icon(ci, look.icon, c, side, white);
  }
}

}  // namespace qv
