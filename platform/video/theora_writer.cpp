// Ogg Theora writing for the film generator: RGBA pictures become 4:2:0
// frames; the last frame is held back so it can carry the end-of-stream
// mark; the file is written in one atomic step at the end.
#include <cstring>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include "core/files.hpp"
#include "core/log.hpp"
#include "platform/video/video.hpp"

namespace qv {

// Holds one film while it is being encoded, with the whole Ogg output gathered in memory. The
// calls run open(), add() for each picture, then finish(). add() converts a picture into the y, u
// and v planes and marks it held; the next add() or finish() encodes it, moving packets into the
// Ogg stream and finished pages into `out`. The writer's s_ is null except between a successful
// open() and finish(), and add() and finish() return false without it.
struct TheoraWriter::State {
  std::filesystem::path path;
  th_info info{};
  th_enc_ctx* enc = nullptr;
  ogg_stream_state os{};
  std::string out;
  std::vector<uint8_t> y, u, v;
  bool held = false;
  int frames = 0;
  int w = 0, h = 0;

  // The Ogg stream is initialised only after the encoder exists, so a null enc means there is no
  // stream to clear.
  ~State() {
    if (enc) {
      th_encode_free(enc);
      ogg_stream_clear(&os);
    }
    th_info_clear(&info);
  }
  void page(const ogg_page& pg) {
    out.append(reinterpret_cast<const char*>(pg.header), size_t(pg.header_len));
    out.append(reinterpret_cast<const char*>(pg.body), size_t(pg.body_len));
  }
  // Without flush, libogg holds packets back until a page is reasonably full; with it, whatever is
  // waiting goes out.
  void pages(bool flush) {
    ogg_page pg;
    while (flush ? ogg_stream_flush(&os, &pg) : ogg_stream_pageout(&os, &pg)) page(pg);
  }
  // `last` makes the encoder put the end-of-stream mark on its final packet, and flushes the
  // remaining page.
  bool encode_held(bool last) {
    th_ycbcr_buffer b;
    const int fw = int(info.frame_width), fh = int(info.frame_height);
    b[0] = {fw, fh, fw, y.data()};
    b[1] = {fw / 2, fh / 2, fw / 2, u.data()};
    b[2] = {fw / 2, fh / 2, fw / 2, v.data()};
    if (th_encode_ycbcr_in(enc, b) != 0) return false;
    ogg_packet op;
    int r;
    while ((r = th_encode_packetout(enc, last ? 1 : 0, &op)) > 0) ogg_stream_packetin(&os, &op);
    if (r < 0) return false;
    pages(last);
    held = false;
    return true;
  }
};

TheoraWriter::TheoraWriter() = default;
TheoraWriter::~TheoraWriter() = default;

int TheoraWriter::frames() const { return s_ ? s_->frames : 0; }

bool TheoraWriter::open(const std::filesystem::path& path, int width, int height, int fps, int quality) {
  s_.reset();
  // Even sides are needed because add() averages chroma over whole 2x2 blocks.
  if (width <= 0 || height <= 0 || width % 2 || height % 2 || width > 4096 || height > 4096 || fps <= 0 ||
      fps > 240 || quality < 0 || quality > 63) {
    log::f("VIDEO", "can't write %dx%d at %d fps, quality %d", width, height, fps, quality);
    return false;
  }
  auto s = std::make_unique<State>();
  s->path = path;
  s->w = width;
  s->h = height;
  th_info_init(&s->info);
  // Coded sides are rounded up to a multiple of 16: a height of 1080 is coded as 1088 and shown as
  // 1080.
  s->info.frame_width = uint32_t((width + 15) & ~15);
  s->info.frame_height = uint32_t((height + 15) & ~15);
  s->info.pic_width = uint32_t(width);
  s->info.pic_height = uint32_t(height);
  s->info.pic_x = 0;
  s->info.pic_y = 0;
  s->info.fps_numerator = uint32_t(fps);
  s->info.fps_denominator = 1;
  s->info.aspect_numerator = 1;
  s->info.aspect_denominator = 1;
  s->info.colorspace = TH_CS_UNSPECIFIED;
  s->info.pixel_fmt = TH_PF_420;
  s->info.quality = quality;
  // A zero bitrate leaves the encoder working to `quality`.
  s->info.target_bitrate = 0;
  s->info.keyframe_granule_shift = 6;
  s->enc = th_encode_alloc(&s->info);
  if (!s->enc) {
    log::line("VIDEO", "the encoder refused its settings");
    return false;
  }
  ogg_stream_init(&s->os, 0x51564631);
  th_comment tc;
  th_comment_init(&tc);
  ogg_packet op;
  bool first = true;
  int r;
  while ((r = th_encode_flushheader(s->enc, &tc, &op)) > 0) {
    ogg_stream_packetin(&s->os, &op);
    if (first) s->pages(true);  // the first header goes on a page of its own
    first = false;
  }
  th_comment_clear(&tc);
  if (r < 0) {
    log::line("VIDEO", "the encoder gave no headers");
    return false;
  }
  // Ends the header pages here, so the first picture starts on a fresh page.
  s->pages(true);
  const size_t fw = s->info.frame_width, fh = s->info.frame_height;
  // Starts as studio-range black. add() writes only the picture area, so the padding at the right
  // and bottom stays black.
  s->y.assign(fw * fh, 16);
  s->u.assign(fw * fh / 4, 128);
  s->v.assign(fw * fh / 4, 128);
  s_ = std::move(s);
  return true;
}

bool TheoraWriter::add(const Image& img) {
  if (!s_) return false;
  State& s = *s_;
  if (img.width != s.w || img.height != s.h || (img.channels != 4 && img.channels != 3)) {
    log::f("VIDEO", "a %dx%d picture given to a %dx%d film", img.width, img.height, s.w, s.h);
    return false;
  }
  // The held picture must be encoded before the loops below overwrite its planes.
  if (s.held && !s.encode_held(false)) {
    log::line("VIDEO", "a frame would not encode");
    return false;
  }
  const int fw = int(s.info.frame_width);
  const int ch = img.channels;
  for (int yy = 0; yy < s.h; ++yy) {
    const uint8_t* p = img.at(0, yy);
    uint8_t* Y = s.y.data() + size_t(yy) * fw;
    // The 4096 is the offset of 16 scaled by 256: white gives (220 * 255 + 4224) >> 8 = 235, black
    // gives 16.
    for (int x = 0; x < s.w; ++x, p += ch)
      Y[x] = uint8_t((66 * p[0] + 129 * p[1] + 25 * p[2] + 128 + 4096) >> 8);
  }
  for (int yy = 0; yy < s.h; yy += 2)
    for (int x = 0; x < s.w; x += 2) {
      int r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const uint8_t* p = img.at(x + (k & 1), yy + (k >> 1));
        r += p[0];
        g += p[1];
        b += p[2];
      }
      r /= 4;
      g /= 4;
      b /= 4;
      // Chroma rows are half the coded width apart, not half the picture width.
      size_t i = size_t(yy / 2) * size_t(fw / 2) + size_t(x / 2);
      // The 32768 is the centre of 128 scaled by 256 and keeps the sum positive. Pure red gives u
      // = 90 and v = 240.
      s.u[i] = uint8_t((-38 * r - 74 * g + 112 * b + 128 + 32768) >> 8);
      s.v[i] = uint8_t((112 * r - 94 * g - 18 * b + 128 + 32768) >> 8);
    }
  s.held = true;
  ++s.frames;
  return true;
}

bool TheoraWriter::finish() {
  if (!s_) return false;
  State& s = *s_;
  // A film with no pictures fails here and writes no file.
  bool ok = s.frames > 0 && s.encode_held(true);
  if (ok) ok = files::atomic_write(s.path, s.out);
  if (!ok) log::f("VIDEO", "could not write %s", s.path.string());
  // Success or not, the film is closed; another needs a new open().
  s_.reset();
  return ok;
}

}  // namespace qv
