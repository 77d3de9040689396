#pragma once
// Room arena/: painting helpers the heads-up layer's files share.
#include <algorithm>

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

}  // namespace qv::arena_paint
