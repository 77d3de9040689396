// The window fit: one content size for the common shapes, which expands to
// fill the window, and two letterboxed ones for the very tall and very wide.
#include "app/app.hpp"
#include "ui/settings.hpp"

namespace qv {

std::optional<App::Fit> App::fit_for(int w, int h) {
  if (w < 1 || h < 1) return std::nullopt;
  // Whole-number cross products: 4:3 and 2.4:1 themselves land on the base.
  const int64_t W = w, H = h;
  if (W * FIT_TALL.h < H * FIT_TALL.w) return FIT_TALL;
  if (W * FIT_WIDE.h > H * FIT_WIDE.w) return FIT_WIDE;
  return FIT_BASE;
}

void App::_fit_window() {
  AppWindow* win = seams.window;
  if (!win) return;
  const std::optional<Fit> fit = fit_for(win->width(), win->height());
  if (!fit) return;
  // The phone cap on the render scale goes by the drawable height.
  Settings::window_height = win->height();
  const Vec2 size{float(fit->w), float(fit->h)};
  if (win->content().x != size.x || win->content().y != size.y) win->set_content(size);
  if (win->expand() != fit->expand) win->set_expand(fit->expand);
  Settings::fit_render();
}

}  // namespace qv
