// Ogg Theora decoding on the frame clock: the file is read in pieces, pages
// go to the one Theora stream (other streams are skipped), and each call
// decodes only the packets due by the film's time, converting the last one.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include "core/log.hpp"
#include "platform/video/video.hpp"

namespace qv {
namespace {

// Turns an Ogg byte source into RGBA pictures on demand. The constructor parses the headers up to
// the first picture packet, and the caller then passes the film's time to advance(), which pulls
// packets through next_packet(), decodes those due and converts the newest into the image frame()
// returns. Bytes move from the source into the sync layer, from there as pages into the stream,
// and out of it as packets. Any failure goes through fail(), which sets the same ended_ flag as a
// normal end, so later advance() calls do nothing.
constexpr size_t CHUNK = 16 << 10;

class Source {
 public:
  virtual ~Source() = default;
  // Up to n bytes into out; 0 at the end.
  virtual size_t read(char* out, size_t n) = 0;
};

class FileSource : public Source {
 public:
  explicit FileSource(const std::filesystem::path& p) : f_(p, std::ios::binary) {}
  bool ok() const { return bool(f_); }
  // A short read near the end sets the stream's fail bit but still reports its bytes through
  // gcount(); the call after that returns 0.
  size_t read(char* out, size_t n) override {
    if (!f_) return 0;
    f_.read(out, std::streamsize(n));
    return size_t(f_.gcount());
  }

 private:
  std::ifstream f_;
};

class BytesSource : public Source {
 public:
  // Copies the bytes, so the caller's span need not outlive the decoder.
  explicit BytesSource(std::span<const uint8_t> b) : b_(b.begin(), b.end()) {}
  size_t read(char* out, size_t n) override {
    size_t k = std::min(n, b_.size() - at_);
    if (k) std::memcpy(out, b_.data() + at_, k);
    at_ += k;
    return k;
  }

 private:
  std::vector<uint8_t> b_;
  size_t at_ = 0;
};

class TheoraDecoder final : public VideoDecoder {
 public:
  // Construction reports failure through error() and ended(), not by throwing: a missing file
  // gives a decoder that is already ended.
  TheoraDecoder(std::unique_ptr<Source> src, std::string what, TheoraLimits lim, bool missing = false)
      : src_(std::move(src)), what_(std::move(what)), lim_(lim) {
    ogg_sync_init(&sync_);
    th_info_init(&info_);
    th_comment_init(&comment_);
    if (missing)
      fail("the file is missing or unreadable");
    else
      read_headers();
  }
  ~TheoraDecoder() override {
    if (dec_) th_decode_free(dec_);
    if (setup_) th_setup_free(setup_);
    if (have_stream_) ogg_stream_clear(&stream_);
    th_comment_clear(&comment_);
    th_info_clear(&info_);
    ogg_sync_clear(&sync_);
  }

  int width() const override { return w_; }
  int height() const override { return h_; }
  double fps() const override { return fps_; }
  const Image& frame() const override { return img_; }
  double frame_time() const override { return shown_ < 0 ? -1.0 : double(shown_) / fps_; }
  bool ended() const override { return ended_; }
  const std::string& error() const override { return error_; }
  // Counts packets consumed, so repeated frames are included.
  int64_t frames_decoded() const override { return next_; }

  // Frame n is due at n / fps. At 24 fps, t = 0.1 takes frames 0, 1 and 2 (2/24 = 0.083) and
  // leaves frame 3 (0.125). Frames are decoded in order because later ones build on earlier ones;
  // the two limits spread a long catch-up over several calls. The negated test also turns away a
  // NaN time.
  bool advance(double t) override {
    if (ended_ || !(t >= 0.0)) return false;
    bool fresh = false;
    size_t budget = lim_.read_per_call;
    for (int n = 0; n < lim_.frames_per_call && !ended_ && double(next_) / fps_ <= t; ++n) {
      ogg_packet op;
      if (!next_packet(op, budget)) break;
      int r = th_decode_packetin(dec_, &op, nullptr);
      if (r == 0) {
        fresh = true;
        // TH_DUPFRAME means the packet repeats the previous picture: next_ still moves on to keep
        // time, but shown_ and the image stay as they are.
        shown_ = next_;
      } else if (r != TH_DUPFRAME) {
        fail("a picture would not decode (the file is damaged)");
        break;
      }
      ++next_;
    }
    // Runs even when the loop stopped on a failure or the end, so the last good picture of this
    // call is still delivered.
    if (fresh) convert();
    return fresh;
  }

 private:
  void fail(std::string why) {
    // The first reason wins; a later failure can't overwrite it or log a second line.
    if (ended_) return;
    ended_ = true;
    error_ = std::move(why);
    log::f("VIDEO", "%s: %s; the film ends", what_, error_);
  }

  // More bytes into the sync layer; false at the end of the input.
  bool feed(size_t& budget) {
    // False has two meanings: the input is over (eof_ set) or only this call's budget is spent.
    // next_packet() tells them apart by eof_.
    if (eof_ || budget == 0) return false;
    size_t want = std::min(CHUNK, budget);
    char* buf = ogg_sync_buffer(&sync_, long(want));
    if (!buf) {
      fail("out of memory reading the file");
      return false;
    }
    size_t got = src_->read(buf, want);
    ogg_sync_wrote(&sync_, long(got));
    read_ += got;
    budget -= std::min(budget, got);
    if (got == 0) eof_ = true;
    return got > 0;
  }

  // Leaves the decoder either ended with an error or ready, with the first picture packet kept for
  // next_packet(). Here a spent budget is as final as the end of the input.
  void read_headers() {
    size_t budget = lim_.header_bytes;
    int headers = 0;
    ogg_packet op;
    bool data_packet = false;
    while (!ended_ && !data_packet) {
      ogg_page pg;
      int pr = ogg_sync_pageout(&sync_, &pg);
      if (pr == 0) {
        if (!feed(budget)) {
          fail(read_ == 0 ? "the file is empty"
                          : headers ? "the file ends inside its headers" : "no Theora stream in the file");
          return;
        }
        continue;
      }
      if (pr < 0) continue;  // skipped garbage; the sync layer resyncs
      if (!have_stream_) {
        // A stream can only be identified from its beginning-of-stream page, whose first packet is
        // offered to libtheora as a header.
        if (!ogg_page_bos(&pg)) continue;
        ogg_stream_init(&stream_, ogg_page_serialno(&pg));
        have_stream_ = true;
        ogg_stream_pagein(&stream_, &pg);
        if (ogg_stream_packetout(&stream_, &op) == 1 &&
            th_decode_headerin(&info_, &comment_, &setup_, &op) > 0) {
          headers = 1;
        } else {
          // Another codec's stream: drop it and keep looking.
          ogg_stream_clear(&stream_);
          have_stream_ = false;
          th_info_clear(&info_);
          th_info_init(&info_);
          th_comment_clear(&comment_);
          th_comment_init(&comment_);
        }
        continue;
      }
      if (ogg_page_serialno(&pg) != stream_.serialno) continue;
      if (ogg_stream_pagein(&stream_, &pg) != 0) continue;
      if (ogg_page_eos(&pg)) eos_ = true;
      for (;;) {
        int k = ogg_stream_packetout(&stream_, &op);
        if (k == 0) break;
        if (k < 0) continue;  // a hole in the stream
        int r = th_decode_headerin(&info_, &comment_, &setup_, &op);
        if (r > 0) {
          ++headers;
          continue;
        }
        // Theora has three headers, and th_decode_headerin() returns 0 at the first packet after
        // them. That packet is already out of the stream, so its bytes are copied: libogg's own
        // buffer may be reused later.
        if (r == 0 && headers >= 3) {
          first_.assign(op.packet, op.packet + op.bytes);
          first_op_ = op;
          data_packet = true;
          break;
        }
        fail("the stream's headers are broken");
        return;
      }
      if (eos_ && !data_packet) {
        fail("the stream holds no pictures");
        return;
      }
    }
    if (ended_) return;
    // The coded frame, not only the shown picture, sizes libtheora's buffers: a hostile header could
    // otherwise ask for gigabytes.
    const uint32_t side = (uint32_t(std::max(lim_.max_side, 0)) + 15u) & ~15u;
    // The side limit is rounded up to a multiple of 16 because coded frames come in 16-pixel
    // blocks: a limit of 1000 allows a coded side of 1008. The product is taken in 64 bits so it
    // can't wrap.
    if (info_.frame_width > side || info_.frame_height > side ||
        int64_t(info_.frame_width) * int64_t(info_.frame_height) > lim_.max_pixels) {
      fail("the picture size or frame rate is unusable");
      return;
    }
    // The shown picture must lie inside the coded frame, since convert() indexes the planes by
    // these offsets without further checks.
    if (info_.pic_width == 0 || info_.pic_height == 0 || info_.pic_width > uint32_t(lim_.max_side) ||
        info_.pic_height > uint32_t(lim_.max_side) || info_.pic_x + info_.pic_width > info_.frame_width ||
        info_.pic_y + info_.pic_height > info_.frame_height || info_.fps_numerator == 0 ||
        info_.fps_denominator == 0) {
      fail("the picture size or frame rate is unusable");
      return;
    }
    fps_ = double(info_.fps_numerator) / double(info_.fps_denominator);
    if (!(fps_ >= 1.0 && fps_ <= 240.0)) {
      fail("the frame rate is unusable");
      return;
    }
    dec_ = th_decode_alloc(&info_, setup_);
    if (!dec_) {
      fail("the decoder refused the stream");
      return;
    }
    w_ = int(info_.pic_width);
    h_ = int(info_.pic_height);
    pending_first_ = true;
  }

  // The next packet of the stream, reading at most `budget` more bytes.
  bool next_packet(ogg_packet& op, size_t& budget) {
    if (pending_first_) {
      pending_first_ = false;
      op = first_op_;
      // The saved packet still points into libogg's memory, so it is redirected to the copy.
      op.packet = first_.data();
      return true;
    }
    for (;;) {
      int k = ogg_stream_packetout(&stream_, &op);
      if (k == 1) return true;
      if (k < 0) continue;
      ogg_page pg;
      int pr;
      while ((pr = ogg_sync_pageout(&sync_, &pg)) == 0) {
        if (!feed(budget)) {
          // With only the budget spent, nothing is ended: partial pages stay in the sync layer and
          // the next advance() resumes there.
          if (eof_) end_of_input();
          return false;
        }
      }
      if (pr < 0) continue;
      if (ogg_page_serialno(&pg) != stream_.serialno) continue;
      ogg_stream_pagein(&stream_, &pg);
      if (ogg_page_eos(&pg)) eos_ = true;
    }
  }

  // Reached once the buffered packets are used up. An end-of-stream mark seen earlier makes this a
  // normal end with no error text.
  void end_of_input() {
    if (!eos_) {
      fail("the file is cut short");
      return;
    }
    ended_ = true;
  }

  // BT.601 studio range to RGBA, in plain integer arithmetic the compiler
  // turns into vector code (this file builds at -O3): a 1280x720 picture
  // costs about a millisecond.
  static inline uint32_t rgba(int yv, int u, int v) {
    // Coefficients are scaled by 256 and the 128 rounds to nearest. White, Y = 235 with neutral
    // chroma, gives (219 * 298 + 128) >> 8 = 255; Y = 16 gives 0.
    const int c = (yv - 16) * 298 + 128;
    const int d = u - 128, e = v - 128;
    const int r = std::clamp((c + 409 * e) >> 8, 0, 255);
    const int g = std::clamp((c - 100 * d - 208 * e) >> 8, 0, 255);
    const int b = std::clamp((c + 516 * d) >> 8, 0, 255);
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | 0xFF000000u;  // bytes r, g, b, a
  }

  void convert() {
    th_ycbcr_buffer yuv;
    if (th_decode_ycbcr_out(dec_, yuv) != 0) return;
    // The image is allocated once and then overwritten, so a reference from frame() shows the new
    // picture after the next conversion.
    if (img_.width != w_ || img_.height != h_) img_ = Image(w_, h_, 4);
    const int xs = (info_.pixel_fmt & 1) ? 0 : 1;  // 420 and 422 halve columns
    const int ys = (info_.pixel_fmt & 2) ? 0 : 1;  // 420 halves rows
    const int px = int(info_.pic_x), py = int(info_.pic_y);
    for (int y = 0; y < h_; ++y) {
      // Chroma rows are found from the row in the coded frame, not in the picture. With pic_y = 1
      // and halved rows, picture rows 0, 1 and 2 use chroma rows 0, 1 and 1.
      const int fy = py + y;
      const uint8_t* __restrict Y = yuv[0].data + ptrdiff_t(fy) * yuv[0].stride + px;
      const uint8_t* __restrict U = yuv[1].data + ptrdiff_t(fy >> ys) * yuv[1].stride;
      const uint8_t* __restrict V = yuv[2].data + ptrdiff_t(fy >> ys) * yuv[2].stride;
      uint32_t* __restrict out = reinterpret_cast<uint32_t*>(img_.at(0, y));
      int x = 0;
      // Pairing works only from an even offset; with an odd one, the first shown column is the
      // second half of a chroma sample.
      if (xs == 1 && (px & 1) == 0) {
        // Two pictures columns to a chroma sample.
        const uint8_t* __restrict Uc = U + (px >> 1);
        const uint8_t* __restrict Vc = V + (px >> 1);
        const int pairs = w_ / 2;
        for (int k = 0; k < pairs; ++k) {
          out[2 * k] = rgba(Y[2 * k], Uc[k], Vc[k]);
          out[2 * k + 1] = rgba(Y[2 * k + 1], Uc[k], Vc[k]);
        }
        x = pairs * 2;
      }
      // Takes the last column of an odd width, or the whole row when the paired path doesn't
      // apply. Y already includes px but U and V don't, hence px + x.
      for (; x < w_; ++x) {
        const int cx = (px + x) >> xs;
        out[x] = rgba(Y[x], U[cx], V[cx]);
      }
    }
  }

  std::unique_ptr<Source> src_;
  std::string what_;
  TheoraLimits lim_;
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  th_info info_{};
  th_comment comment_{};
  th_setup_info* setup_ = nullptr;
  th_dec_ctx* dec_ = nullptr;
  // eof_ says the source has run dry, eos_ that the stream's own end mark was seen; a film is
  // complete only with both.
  bool have_stream_ = false, eof_ = false, eos_ = false, ended_ = false, pending_first_ = false;
  std::vector<unsigned char> first_;
  ogg_packet first_op_{};
  size_t read_ = 0;
  int w_ = 0, h_ = 0;
  double fps_ = 0;
  // next_ is the index of the next packet to decode, shown_ that of the newest decoded picture, -1
  // before the first.
  int64_t next_ = 0, shown_ = -1;
  Image img_;
  std::string error_;
};

}  // namespace

std::unique_ptr<VideoDecoder> open_theora(const std::filesystem::path& path, TheoraLimits lim) {
  auto src = std::make_unique<FileSource>(path);
  // Must be asked before src is moved into the decoder.
  const bool missing = !src->ok();
  return std::make_unique<TheoraDecoder>(std::move(src), path.filename().string(), lim, missing);
}

std::unique_ptr<VideoDecoder> theora_from_bytes(std::span<const uint8_t> bytes, TheoraLimits lim) {
  return std::make_unique<TheoraDecoder>(std::make_unique<BytesSource>(bytes), "video bytes", lim);
}

}  // namespace qv
