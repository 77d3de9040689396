// What the settings' render fitting makes of a quality level on a desktop,
// so the frame benchmarks measure the player's own settings.
#pragma once

#include <cstddef>

#include "platform/gfx3d/renderer.hpp"
#include "ui/settings.hpp"

namespace qv::bench {

inline void desktop_quality(RenderSettings& s, int q) {
  s.render_scale = float(Settings::QUALITY_SCALE[size_t(q)]);
  s.msaa = q == 0 ? 0 : 4;
  s.shadows = q >= 1;
  s.glow = q >= 2;
}

}  // namespace qv::bench
