#pragma once
// Room arena/: painting helpers the heads-up layer's files share.
#include <algorithm>
#include <cmath>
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

// How far a round box's edge stands in from its side at height y (0 along
// its straight part).
inline float round_inset(const Rect& box, float radius, float y) {
  const float r = std::min({radius, 0.5f * box.w, 0.5f * box.h});
  float dy = 0.0f;
  if (y < box.y + r) dy = box.y + r - y;
  else if (y > box.bottom() - r) dy = y - (box.bottom() - r);
  else return 0.0f;
  dy = std::min(dy, r);
  return r - std::sqrt(r * r - dy * dy);
}

// The part `from` of a picture stretched over `into`, cut to the round box
// `shape`: painted in rows one unit high, each as wide as the box is at its
// nearer end, so no square corner shows past a rounded one.
inline void image_in_round(Canvas& c, const TexturePtr& t, const Rect& into, const Rect& from, const Rect& shape,
                           float radius, Color tint) {
  if (!t || into.w <= 0.0f || into.h <= 0.0f) return;
  const Rect region = from.w > 0.0f && from.h > 0.0f ? from : Rect{0.0f, 0.0f, float(t->width()), float(t->height())};
  // Wholly inside: one piece.
  if (into.y >= shape.y && into.bottom() <= shape.bottom() &&
      into.x >= shape.x + std::max(round_inset(shape, radius, into.y), round_inset(shape, radius, into.bottom())) &&
      into.right() <=
          shape.right() - std::max(round_inset(shape, radius, into.y), round_inset(shape, radius, into.bottom()))) {
    c.image(t, into, tint, region);
    return;
  }
  const float y1 = std::min(into.bottom(), shape.bottom());
  for (float y = std::max(into.y, shape.y); y < y1; y += 1.0f) {
    const float h = std::min(1.0f, y1 - y);
    const float inset = std::max(round_inset(shape, radius, y), round_inset(shape, radius, y + h));
    const float x0 = std::max(into.x, shape.x + inset), x1 = std::min(into.right(), shape.right() - inset);
    if (x1 <= x0) continue;
    const float u = (x0 - into.x) / into.w, v = (y - into.y) / into.h;
    c.image(t, {x0, y, x1 - x0, h}, tint,
            {region.x + u * region.w, region.y + v * region.h, (x1 - x0) / into.w * region.w, h / into.h * region.h});
  }
}

}  // namespace qv::arena_paint
