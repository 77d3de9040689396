/*
 * Draws a separate 3D world either into a texture owned by the view or straight into a caller's
 * output. Both ways use the given renderer or the shared one, and both count the picture and
 * settle a pending Once only after a successful draw. The texture, image and PNG calls read what
 * the last render() left in the target.
 */
#include "platform/gfx3d/viewport.hpp"

#include "core/log.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/render_target.hpp"

namespace qv {

Viewport3D::Viewport3D(int w, int h, std::string n)
    : Node(std::move(n)), world(std::make_shared<Node3D>("world")), width(w), height(h) {
  kind_ = NodeKind::Viewport;
  settings.msaa = 4;
  settings.render_scale = 1.0f;
}

// Defined here because the header only declares RenderTarget, and unique_ptr needs the full type
// to delete it.
Viewport3D::~Viewport3D() = default;

// Only the numbers change here; the next render() replaces the target, and until then texture()
// still gives the old picture.
void Viewport3D::set_size(int w, int h) {
  width = w;
  height = h;
}

bool Viewport3D::render(Renderer* r) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    log::f("RENDER", "off-screen view of bad size %dx%d", width, height);
    return false;
  }
  if (!gl::has_context()) {
    log::line("RENDER", "no GL context: off-screen view not drawn");
    return false;
  }
  if (!target_ || target_->width() != width || target_->height() != height) {
    target_ = std::make_unique<RenderTarget>();
    if (!target_->create(width, height, false)) {
      // Dropping the failed target makes texture() return null and image() an empty picture.
      target_.reset();
      return false;
    }
  }
  Renderer& rr = r ? *r : Renderer::shared();
  RenderOutput out;
  out.fbo = target_->fbo();
  out.w = width;
  out.h = height;
  out.flip = true;  // rows top to bottom in the texture, like a loaded picture
  // A failed draw leaves Once set, so the next render_all() tries again.
  if (!rr.render(*world, nullptr, out, settings)) return false;
  ++renders_;
  if (update == Update::Once) update = Update::Disabled;
  return true;
}

// The view's own target is not touched, so texture() and image() do not show this picture.
bool Viewport3D::render_into(const RenderOutput& out, Renderer* r) {
  if (!gl::has_context()) {
    log::line("RENDER", "no GL context: view not drawn");
    return false;
  }
  Renderer& rr = r ? *r : Renderer::shared();
  if (!rr.render(*world, nullptr, out, settings)) return false;
  ++renders_;
  if (update == Update::Once) update = Update::Disabled;
  return true;
}

TexturePtr Viewport3D::texture() const { return target_ ? target_->texture() : nullptr; }

Image Viewport3D::image(bool with_alpha) const {
  if (!target_) return {};
  Image img = target_->read_pixels(with_alpha);
  // read_pixels turns GL's bottom-up rows over; the texture is already top-down.
  img.flip_vertical();
  return img;
}

bool Viewport3D::save_png(const std::filesystem::path& path, bool with_alpha) const {
  Image img = image(with_alpha);
  if (img.empty()) {
    log::f("RENDER", "off-screen view has no picture for %s", path.string());
    return false;
  }
  return write_png(path, img);
}

void Viewport3D::render_all(Node& root, Renderer* r) {
  root.walk([&](Node& n) {
    if (auto* v = dynamic_cast<Viewport3D*>(&n)) {
      if (v->visible && v->update != Update::Disabled) v->render(r);
      // The view's world hangs from a member of its own, so it gets its own walk to reach views
      // placed inside it, even when this view is hidden or Disabled.
      v->world->walk([&](Node& inner) {
        if (auto* iv = dynamic_cast<Viewport3D*>(&inner))
          if (iv->update != Update::Disabled) iv->render(r);
        return true;
      });
      return false;
    }
    return true;
  });
}

}  // namespace qv
