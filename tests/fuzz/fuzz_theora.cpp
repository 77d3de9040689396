// The film's video decoder on outside bytes: raw input, and a real clip
// (made once by the writer) with the input's bytes written over it. Never a
// fault, never more than the bounded work per call, and a clip that ends.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <ogg/ogg.h>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/log.hpp"
#include "platform/video/video.hpp"

namespace {
using qv::fuzz::require;


const std::vector<uint8_t>& clip() {
  static std::vector<uint8_t> bytes = [] {
    const auto path = qv::fuzz::temp_dir("qv_fuzz_theora") / "clip.ogv";
    qv::TheoraWriter w;
    if (w.open(path, 64, 48, 30, 20)) {
      qv::Image img(64, 48, 4);
      for (int f = 0; f < 12; ++f) {
        for (int y = 0; y < 48; ++y)
          for (int x = 0; x < 64; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = uint8_t(x * 4 + f * 9);
            p[1] = uint8_t(y * 5);
            p[2] = uint8_t((x ^ y) * 3);
            p[3] = 255;
          }
        w.add(img);
      }
      w.finish();
    }
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
  }();
  return bytes;
}

// Mends the checksum of every page that still parses, so changed bytes
// reach the decoder instead of being dropped by the page layer.
void mend_pages(std::vector<uint8_t>& b) {
  size_t i = 0;
  while (i + 27 <= b.size()) {
    if (b[i] != 'O' || b[i + 1] != 'g' || b[i + 2] != 'g' || b[i + 3] != 'S') {
      ++i;
      continue;
    }
    const size_t hl = 27 + b[i + 26];
    if (i + hl > b.size()) break;
    size_t bl = 0;
    for (size_t k = 27; k < hl; ++k) bl += b[i + k];
    if (i + hl + bl > b.size()) break;
    ogg_page pg{b.data() + i, long(hl), b.data() + i + hl, long(bl)};
    ogg_page_checksum_set(&pg);
    i += hl + bl;
  }
}

void play(std::span<const uint8_t> bytes) {
  qv::TheoraLimits lim;
  lim.header_bytes = 64 << 10;
  auto d = qv::theora_from_bytes(bytes, lim);
  for (int i = 0; i < 400 && !d->ended(); ++i) {
    d->advance(i / 30.0);
    const qv::Image& img = d->frame();
    if (!img.empty()) require(img.width == d->width() && img.height == d->height() &&
                              img.pixels.size() == size_t(img.width) * img.height * 4);
  }
  // Bytes run out well within 400 calls of the bounded reader.
  require(d->ended() || bytes.size() > 400 * lim.read_per_call);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  play({data, size});
  const auto& base = clip();
  if (base.empty() || size < 4) return 0;
  std::vector<uint8_t> mixed = base;
  // Pairs of (offset, value) from the input, spread over the clip.
  for (size_t i = 0; i + 3 < size; i += 4) {
    size_t at = (size_t(data[i]) << 16 | size_t(data[i + 1]) << 8 | data[i + 2]) % mixed.size();
    mixed[at] = data[i + 3];
  }
  if (data[0] & 1) mixed.resize(mixed.size() * data[1] / 256);
  if (data[0] & 2) mend_pages(mixed);
  play(mixed);
  return 0;
}
