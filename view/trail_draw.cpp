// The trail's own layer over the heads-up layer: drawn in trail_draw.cpp.
#include "view/trail.hpp"

#include "platform/gfx/canvas.hpp"

namespace qv {

void Trail::draw(Canvas& c) {
  _rects.clear();
  if (arena && run->state == "fight") arena->draw(c);
}

}  // namespace qv
