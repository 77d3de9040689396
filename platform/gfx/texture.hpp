#pragma once
// A GL 2D texture. Made on the GL thread with a current context; the object
// owns its GL name. Shared by the 2D canvas and the 3D renderer.
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/image/image.hpp"

namespace qv {

enum class TextureFormat { RGBA8, R8 };

struct TextureOptions {
  bool linear = true;        // filtering
  bool mipmaps = false;
  bool repeat = false;       // wrap mode; clamp to edge otherwise
};

class Texture {
 public:
  Texture() = default;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // An empty texture of a size, or one filled from pixels (rows top to bottom,
  // `pixels` may be null). False when there is no GL context or the size is bad.
  bool create(int w, int h, TextureFormat fmt, const void* pixels = nullptr,
              TextureOptions opt = {});
  bool upload(const Image& img, TextureOptions opt = {});
  // Replaces a region (x, y, w, h) with tightly packed pixels of the format.
  void update(int x, int y, int w, int h, const void* pixels);
  void set_filter(bool linear);
  void release();

  uint32_t id() const { return id_; }
  int width() const { return w_; }
  int height() const { return h_; }
  TextureFormat format() const { return fmt_; }
  // Drawable: has a size (a GL object, or a stand-in without GL).
  bool valid() const { return w_ > 0 && h_ > 0; }
  bool on_gpu() const { return id_ != 0; }

  // A texture from an image file; null (with one "IMAGE" log line) when the
  // file is missing or broken, never a crash. Without a GL context (unit
  // tests drawing on the recording canvas) it is a stand-in that keeps the
  // picture's size and has no GL object.
  static std::shared_ptr<Texture> load(const std::filesystem::path& path, TextureOptions opt = {});
  static std::shared_ptr<Texture> from_image(const Image& img, TextureOptions opt = {});
  // A stand-in of a size with no GL object (for the recording canvas).
  static std::shared_ptr<Texture> stand_in(int w, int h);

 private:
  uint32_t id_ = 0;
  int w_ = 0, h_ = 0;
  TextureFormat fmt_ = TextureFormat::RGBA8;
  bool mips_ = false;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace qv
