#pragma once
// CPU images (8-bit RGBA or RGB, rows top to bottom) and PNG read/write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct Image {
  int width = 0;
  int height = 0;
  int channels = 4;  // 4 RGBA or 3 RGB
  std::vector<uint8_t> pixels;

  Image() = default;
  Image(int w, int h, int ch = 4) : width(w), height(h), channels(ch), pixels(size_t(w) * h * ch, 0) {}

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  uint8_t* at(int x, int y) { return pixels.data() + (size_t(y) * width + x) * channels; }
  const uint8_t* at(int x, int y) const { return pixels.data() + (size_t(y) * width + x) * channels; }

  void flip_vertical();
  Image to_rgb() const;   // drops alpha
  Image to_rgba() const;  // opaque alpha where there was none
};

// PNG (or any stb_image format) from a file or from memory, as RGBA. A missing
// or broken file logs one "IMAGE" line and gives an empty image.
Image load_png(const std::filesystem::path& path);
Image decode_image(std::string_view bytes, std::string_view what = "memory");

// PNG bytes of an image; empty on failure.
std::string encode_png(const Image& img);
// Writes the PNG through an atomic write; false (and a log line) on failure.
bool write_png(const std::filesystem::path& path, const Image& img);

}  // namespace qv
