/*
 * Turns float channels into Ogg Vorbis or 16-bit WAV files and reads both back into vectors that
 * the caller owns. The writers take the first channel's length for all channels, so the others
 * must be at least as long. The Ogg measurements come from a full decode of the file, so they
 * include what the lossy coding did to the peaks and to the loop ends.
 */
#include "tools/soundgen/audio_io.hpp"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace qv::snd {

bool write_ogg(const std::string& path, const std::vector<const std::vector<float>*>& channels, int rate,
               double quality) {
  if (channels.empty()) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  int nch = static_cast<int>(channels.size());
  size_t n = channels[0]->size();
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, nch, rate, static_cast<float>(quality)) != 0) {
    vorbis_info_clear(&vi);
    std::fclose(f);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "qorvane soundgen");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x51564731);
  ogg_packet hdr, hdr_comm, hdr_code;
  vorbis_analysis_headerout(&vd, &vc, &hdr, &hdr_comm, &hdr_code);
  // The three header packets must go in first and in this order. The flush below then closes their
  // page, so that audio starts on a fresh one, as the format demands.
  ogg_stream_packetin(&os, &hdr);
  ogg_stream_packetin(&os, &hdr_comm);
  ogg_stream_packetin(&os, &hdr_code);
  ogg_page og;
  bool ok = true;
  // Once a write falls short, ok stays false and later pages are skipped, while the encoder still
  // runs on to the shared cleanup.
  auto put = [&](const ogg_page& p) {
    ok = ok && std::fwrite(p.header, 1, p.header_len, f) == static_cast<size_t>(p.header_len);
    ok = ok && std::fwrite(p.body, 1, p.body_len, f) == static_cast<size_t>(p.body_len);
  };
  while (ogg_stream_flush(&os, &og)) put(og);
  const size_t chunk = 4096;
  size_t pos = 0;
  bool eos = false;
  while (!eos) {
    // For 10000 samples this gives 4096, 4096, 1808 and then 0; the zero tells the encoder that
    // the input has ended.
    size_t take = std::min(chunk, n - pos);
    if (take == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(take));
      for (int c = 0; c < nch; c++) {
        const float* src = channels[c]->data() + pos;
        for (size_t i = 0; i < take; i++) buf[c][i] = std::clamp(src[i], -1.f, 1.f);
      }
      vorbis_analysis_wrote(&vd, static_cast<int>(take));
      pos += take;
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og)) {
          put(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    // After the end mark, packets may still wait in a page that isn't full, so they are flushed.
    // Setting eos in any case guarantees that the loop ends.
    if (take == 0 && !eos) {
      while (ogg_stream_flush(&os, &og)) {
        put(og);
        if (ogg_page_eos(&og)) eos = true;
      }
      eos = true;
    }
  }
  // The block and the DSP state depend on vi, so vi is cleared last.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // fclose stands first so that it runs even when ok is already false; it also reports buffered
  // data that could not be written.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// Low byte first whatever the host's byte order: 0x1234 goes out as 34 12.
static void put16(FILE* f, uint16_t v) {
  unsigned char b[2] = {static_cast<unsigned char>(v & 255), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
static void put32(FILE* f, uint32_t v) {
  put16(f, static_cast<uint16_t>(v & 0xffff));
  put16(f, static_cast<uint16_t>(v >> 16));
}

bool write_wav(const std::string& path, const std::vector<const std::vector<float>*>& channels, int rate) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || channels.empty()) {
    if (f) std::fclose(f);
    return false;
  }
  uint16_t nch = static_cast<uint16_t>(channels.size());
  uint32_t n = static_cast<uint32_t>(channels[0]->size());
  uint32_t bytes = n * nch * 2;
  std::fwrite("RIFF", 1, 4, f);
  // The RIFF size leaves out the first 8 of the 44 header bytes: 1000 stereo frames make 4000 data
  // bytes and 4036 here.
  put32(f, 36 + bytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);
  put16(f, nch);
  put32(f, static_cast<uint32_t>(rate));
  put32(f, static_cast<uint32_t>(rate) * nch * 2);
  put16(f, static_cast<uint16_t>(nch * 2));
  put16(f, 16);
  std::fwrite("data", 1, 4, f);
  put32(f, bytes);
  for (uint32_t i = 0; i < n; i++)
    for (uint16_t c = 0; c < nch; c++) {
      // Without the clamp a sample of 1.2 would scale to 39320 and wrap to a negative value in 16
      // bits.
      double v = std::clamp(static_cast<double>((*channels[c])[i]), -1.0, 1.0);
      put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
    }
  return std::fclose(f) == 0;
}

// Loads the whole file, then walks its chunks until a data chunk decides the result. rate may
// already be set when that result is false.
bool read_wav_mono(const std::string& path, std::vector<float>& out, int& rate) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<unsigned char> d;
  unsigned char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) d.insert(d.end(), buf, buf + got);
  std::fclose(f);
  auto u16 = [&](size_t p) { return static_cast<uint32_t>(d[p] | (d[p + 1] << 8)); };
  auto u32 = [&](size_t p) { return u16(p) | (u16(p + 2) << 16); };
  if (d.size() < 12 || std::memcmp(d.data(), "RIFF", 4) != 0 || std::memcmp(d.data() + 8, "WAVE", 4) != 0)
    return false;
  size_t p = 12;
  int ch = 0, bits = 0;
  out.clear();
  while (p + 8 <= d.size()) {
    uint32_t len = u32(p + 4);
    size_t body = p + 8;
    // espeak-ng writes a streaming header whose data size may be 0 or too large.
    size_t end = std::min(d.size(), body + static_cast<size_t>(len == 0 ? d.size() : len));
    if (std::memcmp(d.data() + p, "fmt ", 4) == 0 && body + 16 <= d.size()) {
      ch = static_cast<int>(u16(body + 2));
      rate = static_cast<int>(u32(body + 4));
      bits = static_cast<int>(u16(body + 14));
    } else if (std::memcmp(d.data() + p, "data", 4) == 0) {
      // A data chunk that comes before the fmt chunk fails here too, since ch and bits are still
      // 0.
      if (ch != 1 || bits != 16) return false;
      for (size_t q = body; q + 1 < end; q += 2)
        out.push_back(static_cast<int16_t>(u16(q)) / 32768.f);
      return true;
    }
    // Chunks are padded to an even length, so a 5-byte chunk takes up 6 bytes.
    p = body + len + (len & 1);
  }
  return false;
}

// After a decoding error ch still holds the samples decoded up to then, although the result is
// false.
bool read_ogg(const std::string& path, std::vector<std::vector<float>>& ch, int& rate) {
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return false;
  vorbis_info* vi = ov_info(&vf, -1);
  rate = static_cast<int>(vi->rate);
  ch.assign(vi->channels, {});
  int sec = 0;
  for (;;) {
    float** pcm;
    long n = ov_read_float(&vf, &pcm, 4096, &sec);
    if (n < 0) {
      ov_clear(&vf);
      return false;
    }
    if (n == 0) break;
    for (size_t c = 0; c < ch.size(); c++) ch[c].insert(ch[c].end(), pcm[c], pcm[c] + n);
  }
  ov_clear(&vf);
  return true;
}

// ok stays false for a file that can't be decoded or holds no samples. The rms pools all channels:
// a constant 0.5 on the left with a silent right gives sqrt(0.125), about 0.35.
OggInfo read_ogg_info(const std::string& path) {
  OggInfo info;
  std::vector<std::vector<float>> ch;
  if (!read_ogg(path, ch, info.rate) || ch.empty() || ch[0].empty()) return info;
  info.ok = true;
  info.channels = static_cast<int>(ch.size());
  info.seconds = static_cast<double>(ch[0].size()) / info.rate;
  double s = 0;
  size_t cnt = 0;
  for (auto& c : ch) {
    for (float x : c) {
      info.peak = std::max(info.peak, static_cast<double>(std::fabs(x)));
      s += static_cast<double>(x) * x;
    }
    cnt += c.size();
    info.seam = std::max(info.seam, static_cast<double>(std::fabs(c.back() - c.front())));
  }
  info.rms = std::sqrt(s / std::max<size_t>(cnt, 1));
  return info;
}

}  // namespace qv::snd
