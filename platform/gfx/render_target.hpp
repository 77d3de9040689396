#pragma once
// An off-screen colour target (framebuffer object with an RGBA texture and an
// optional depth buffer). Read back as an Image, rows top to bottom.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/gfx/texture.hpp"
#include "platform/image/image.hpp"

namespace qv {

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // False (and a log line) when there is no context or the FBO is incomplete.
  bool create(int w, int h, bool depth = false);
  void release();
  // Binds it and sets the viewport to its size; unbind() returns to the window.
  void bind() const;
  static void unbind();
  Image read_pixels(bool with_alpha = true) const;
  bool save_png(const std::filesystem::path& path, bool with_alpha = true) const;

  int width() const { return w_; }
  int height() const { return h_; }
  bool valid() const { return fbo_ != 0; }
  uint32_t fbo() const { return fbo_; }
  const TexturePtr& texture() const { return color_; }

 private:
  uint32_t fbo_ = 0;
  uint32_t depth_ = 0;
  int w_ = 0, h_ = 0;
  TexturePtr color_;
};

// Reads the currently bound framebuffer's region (x, y from the bottom, GL
// convention) into an image with rows top to bottom.
Image read_framebuffer(int x, int y, int w, int h, bool with_alpha = true);

}  // namespace qv
