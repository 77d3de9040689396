#pragma once
// A stack of equal-sized pictures sampled as one 2D texture array (a shader
// input). The layers stay on the CPU until the renderer first binds the array
// with a GL context, so views can be built headless.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image/image.hpp"

namespace qv {

class TextureArray {
 public:
  TextureArray() = default;
  ~TextureArray();
  TextureArray(const TextureArray&) = delete;
  TextureArray& operator=(const TextureArray&) = delete;

  // Layers are converted to 8-bit RGBA; every layer takes the first one's
  // size (a differing one is resampled nearest). Empty images are skipped.
  explicit TextureArray(const std::vector<Image>& layers, bool mipmaps = true, bool repeat = true);

  int width() const { return w_; }
  int height() const { return h_; }
  int layers() const { return int(layers_.size()); }
  // The GL name, uploading on first use; 0 without a context or layers.
  uint32_t gl_id();

 private:
  std::vector<Image> layers_;
  int w_ = 0, h_ = 0;
  bool mips_ = true, repeat_ = true;
  uint32_t id_ = 0;
};
using TextureArrayPtr = std::shared_ptr<TextureArray>;

}  // namespace qv
