#pragma once
// Room arena/: painting helpers the heads-up layer's files share.
#include <algorithm>
#include <string>
#include <string_view>

#include "core/vec2.hpp"
#include "platform/gfx/canvas.hpp"
#include "ui/ui.hpp"

namespace qv::arena_paint {

inline float clamp01(double v) { return float(std::clamp(v, 0.0, 1.0)); }

// Painting scaled by s about a point, for the lifetime of the guard; a scale
// springing through 0 is held at 0.001 so the transform stays invertible.
struct Scaled {
  Canvas& c;
  bool on;
  Scaled(Canvas& ci, Vec2 at, float s) : c(ci), on(s != 1.0f) {
    if (on) c.push_transform(Ui::mat(at, std::max(0.001f, s)));
  }
  ~Scaled() {
    if (on) c.pop_transform();
  }
  Scaled(const Scaled&) = delete;
  Scaled& operator=(const Scaled&) = delete;
};

// The ink's width of `s` grown by an outline on each side.
inline float inked_w(const FontPtr& f, std::string_view s, int px, float outline) {
  return f ? Ui::ink(f, s, px).w + 2.0f * outline : 0.6f * float(px) * float(s.size());
}

// `s` fitted into `width`: the largest size from `px` down to `least` whose
// ink (with the outline) fits, and at `least` cut at a letter and ended with
// "…". The result goes into `out` and its size into `out_px`.
inline void fit_cut(std::string_view s, int px, int least, float width, float outline, const FontPtr& f,
                    std::string& out, int& out_px) {
  out_px = px;
  while (out_px > least && inked_w(f, s, out_px, outline) > width) --out_px;
  out = Ui::cut_to(s, width, [&](std::string_view t) { return inked_w(f, t, out_px, outline); });
}

}  // namespace qv::arena_paint
