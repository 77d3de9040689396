#pragma once
// Small painting helpers shared by the intro and the results painters.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "platform/gfx/canvas.hpp"
#include "ui/ui.hpp"

namespace qv::shows {

inline float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// One line of outlined text centred (or aligned) on `p`, its middle on p.y.
// Dark text (on gold plates) goes without the ink outline, which would swallow it.
inline void text(Canvas& c, Vec2 p, std::string_view s, int px, Color col, Align a = Align::Center,
                 float width = 400.0f) {
  if (a == Align::Center && col.r + col.g + col.b < 0.6f) {
    Ui::put(c, {p.x - width / 2, p.y - float(px), width, 2.0f * float(px)}, s, px, col);
    return;
  }
  Ui::label(c, {p.x, p.y + 0.36f * float(px)}, s, px, col, width, a, false);
}

// "#RRGGBB" (or "RRGGBB") as a colour; `fallback` for anything else.
inline Color hex(std::string_view s, Color fallback) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return fallback;
  uint32_t v = 0;
  for (char ch : s) {
    const int d = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10 : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (d < 0) return fallback;
    v = v * 16 + uint32_t(d);
  }
  return Color::rgb(v);
}

// The kit's pop-in: 0 before `t` reaches 0, then the overshoot ease over `span`.
inline float popped(double t, double span) { return t <= 0 ? 0.0f : Ui::back(clamp01(t / span)); }

inline void scaled(Canvas& c, Vec2 about, float k) { c.push_transform(Ui::mat(about, k)); }

// The chest icon, drawn by hand while its picture is missing.
inline void chest_icon(Canvas& c, Vec2 p, float s) {
  if (Ui::has_tex("icons/chest")) {
    Ui::icon(c, "chest", p, s);
    return;
  }
  const Color ink = Color::rgb(0x2A1A12), wood = Color::rgb(0xA0612E), gold = Color::rgb(0xFFC531);
  const Rect body(p.x - 0.42f * s, p.y - 0.1f * s, 0.84f * s, 0.44f * s);
  const Rect lid(p.x - 0.42f * s, p.y - 0.36f * s, 0.84f * s, 0.3f * s);
  Ui::box(c, lid, wood.darkened(0.1f), 0.12f * s, ink, 0.06f * s);
  Ui::box(c, body, wood, 0.06f * s, ink, 0.06f * s);
  c.fill_rect({p.x - 0.42f * s, p.y - 0.11f * s, 0.84f * s, 0.08f * s}, gold);
  c.fill_round_rect({p.x - 0.08f * s, p.y - 0.16f * s, 0.16f * s, 0.2f * s}, 0.03f * s, gold);
}

}  // namespace qv::shows
