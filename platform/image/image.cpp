/*
 * Converts pictures between files, encoded bytes and tightly packed 8-bit pixels, using stb for
 * the formats. Loading goes through decode_image and gives four channels; writing goes through
 * encode_png and takes three or four. Failures come back as an empty image, an empty string or
 * false, and the file functions log the reason.
 */
#include "platform/image/image.hpp"

#include <cstring>

#include "core/files.hpp"
#include "core/log.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

namespace qv {

// Swaps rows from the outside in. With five rows, 0 and 4 then 1 and 3 change places and the
// middle one stays.
void Image::flip_vertical() {
  size_t row = size_t(width) * channels;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + row * y;
    uint8_t* b = pixels.data() + row * (height - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

// Alpha is dropped, not blended in. The source needs at least three channels, as three bytes are
// copied from each pixel.
Image Image::to_rgb() const {
  if (channels == 3) return *this;
  Image out(width, height, 3);
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i)
    std::memcpy(&out.pixels[i * 3], &pixels[i * channels], 3);
  return out;
}

Image Image::to_rgba() const {
  if (channels == 4) return *this;
  Image out(width, height, 4);
  for (size_t i = 0, n = size_t(width) * height; i < n; ++i) {
    std::memcpy(&out.pixels[i * 4], &pixels[i * channels], 3);
    out.pixels[i * 4 + 3] = 255;
  }
  return out;
}

Image decode_image(std::string_view bytes, std::string_view what) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb expand every picture to RGBA; `n` receives the source's own channel
  // count and is not used.
  unsigned char* data = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              int(bytes.size()), &w, &h, &n, 4);
  if (!data) {
    log::f("IMAGE", "cannot decode %s: %s", std::string(what), stbi_failure_reason());
    return {};
  }
  Image img;
  img.width = w;
  img.height = h;
  img.channels = 4;
  // The pixels are copied, so stb's buffer can be freed right after.
  img.pixels.assign(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  return img;
}

Image load_png(const std::filesystem::path& path) {
  auto bytes = files::read_text(path);
  if (!bytes) {
    log::f("IMAGE", "missing file %s", path.string());
    return {};
  }
  return decode_image(*bytes, path.string());
}

std::string encode_png(const Image& img) {
  std::string out;
  if (img.empty() || (img.channels != 3 && img.channels != 4)) return out;
  // stb may hand over the output in several pieces, so each one is appended.
  auto sink = [](void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), size_t(size));
  };
  // The last argument is the row stride in bytes, with no padding between rows.
  if (!stbi_write_png_to_func(sink, &out, img.width, img.height, img.channels, img.pixels.data(),
                              img.width * img.channels))
    out.clear();
  return out;
}

bool write_png(const std::filesystem::path& path, const Image& img) {
  std::string png = encode_png(img);
  if (png.empty()) {
    log::f("IMAGE", "cannot encode %s (%dx%d)", path.string(), img.width, img.height);
    return false;
  }
  std::string why;
  if (!files::atomic_write(path, png, &why)) {
    log::f("IMAGE", "cannot write %s: %s", path.string(), why);
    return false;
  }
  return true;
}

}  // namespace qv
