#pragma once
// Small painting helpers shared by the intro and the results painters.
#include <algorithm>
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

inline void scaled(Canvas& c, Vec2 about, float k) { c.push_transform(Ui::mat(about, k)); }

}  // namespace qv::shows
