/*
 * Borrows the shared GL context and its second canvas, lets a callback draw into a temporary
 * render target, and reads that target back as an image.
 */
#include "platform/window/offscreen.hpp"

#include "core/log.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/gl_canvas.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/window/window.hpp"

namespace qv {

Image render_canvas(int width, int height, const std::function<void(Canvas&)>& draw,
                    const OffscreenOptions& opt) {
  if (width <= 0 || height <= 0) return {};
  Window* win = gl_window();
  if (!win) return {};
  GlCanvas* canvas = win->offscreen_canvas();
  if (!canvas) return {};
  RenderTarget rt;
  if (!rt.create(width, height)) return {};
  // Remembered so that a frame under way goes on drawing to the framebuffer it had.
  GLint prev = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &prev);
  rt.bind();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(opt.clear.r, opt.clear.g, opt.clear.b, opt.clear.a);
  glClear(GL_COLOR_BUFFER_BIT);
  // Both sides must be positive; {640, 0} falls back to the image size.
  Vec2 content = opt.content.x > 0 && opt.content.y > 0 ? opt.content : Vec2(width, height);
  canvas->begin(content, 0, 0, width, height, height);
  draw(*canvas);
  canvas->end();
  Image img = rt.read_pixels(opt.alpha);
  glBindFramebuffer(GL_FRAMEBUFFER, GLuint(prev));
  return img;
}

}  // namespace qv
