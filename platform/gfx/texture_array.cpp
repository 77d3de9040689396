/*
 * Converts pictures to same-sized RGBA layers at construction and makes the GL texture array on
 * the first gl_id() call that finds a context. The CPU layers are kept after the upload.
 */
#include "platform/gfx/texture_array.hpp"

#include "platform/gfx/gl.hpp"

namespace qv {

TextureArray::TextureArray(const std::vector<Image>& layers, bool mipmaps, bool repeat) : mips_(mipmaps), repeat_(repeat) {
  for (const Image& src : layers) {
    // Skipping closes the gap: from A, an empty image and B, B becomes layer 1.
    if (src.empty()) continue;
    Image img = src.to_rgba();
    if (layers_.empty()) {
      w_ = img.width;
      h_ = img.height;
    } else if (img.width != w_ || img.height != h_) {
      Image fit(w_, h_, 4);
      for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
          // Integer scaling stays in range: fitting 5 columns into 2 reads columns 0 and 2.
          const uint8_t* s = img.at(x * img.width / w_, y * img.height / h_);
          uint8_t* d = fit.at(x, y);
          for (int c = 0; c < 4; ++c) d[c] = s[c];
        }
      img = std::move(fit);
    }
    layers_.push_back(std::move(img));
  }
}

TextureArray::~TextureArray() {
  if (id_ && gl::has_context()) glDeleteTextures(1, &id_);
}

uint32_t TextureArray::gl_id() {
  // Without a context this returns 0 and a later call tries again.
  if (id_ || layers_.empty() || !gl::has_context()) return id_;
  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, id_);
  // Null pixels reserve storage for all the layers, which are then filled one by one.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, w_, h_, GLsizei(layers_.size()), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  for (size_t i = 0; i < layers_.size(); ++i)
    glTexSubImage3D(GL_TEXTURE_2D_ARRAY, 0, 0, 0, GLint(i), w_, h_, 1, GL_RGBA, GL_UNSIGNED_BYTE, layers_[i].pixels.data());
  if (mips_) glGenerateMipmap(GL_TEXTURE_2D_ARRAY);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, mips_ ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = repeat_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, wrap);
  glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
  return id_;
}

}  // namespace qv
