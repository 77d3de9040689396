#pragma once
// Off-screen drawing of a 2D canvas into an image of any size (share cards,
// icons, render tests). Uses the window's GL context, or a hidden one.
#include <functional>

#include "platform/gfx/canvas.hpp"
#include "platform/image/image.hpp"

namespace qv {

struct OffscreenOptions {
  Color clear = Color::clear();
  bool alpha = true;  // RGBA; false gives RGB
  // Content space drawn into the image; zero: the image size.
  Vec2 content = {0.0f, 0.0f};
};

// Runs `draw` on a canvas of the image's size and reads the pixels back.
// Empty image (and a "GL" log line) when there is no GL context.
Image render_canvas(int width, int height, const std::function<void(Canvas&)>& draw,
                    const OffscreenOptions& opt = {});

}  // namespace qv
