/*
 * Decodes WAV and OGG data into float clips and mixes the clips that are playing into one stereo
 * stream. Each render() clears the bus buffers, adds every playing player to its bus, folds the
 * buses down into the master and passes that through gain, limiter and clamp. A whole clip is read
 * straight from its sample array, while a streamed one goes through a Decoder owned by the player
 * that holds a small window of decoded frames. Players are addressed by id and buses by name, and
 * calls with an unknown id do nothing or return a default.
 */
#include "platform/audio/mixer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/files.hpp"
#include "core/log.hpp"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace qv {

// 0 dB gives 1 and -20 dB gives 0.1. From -120 dB down the result is exactly 0, which lets
// render() skip a silent bus with a plain comparison.
float db_to_linear(float db) { return db <= -120.0f ? 0.0f : std::pow(10.0f, db / 20.0f); }
float linear_to_db(float lin) { return lin <= 1e-6f ? -120.0f : 20.0f * std::log10(lin); }

// ---- decoding --------------------------------------------------------------

namespace {

uint32_t rd32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }
uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Walks the RIFF chunks, remembering the format fields and where the sample data lies, and
// converts only after the walk, so the two chunks may come in either order.
std::shared_ptr<AudioClip> decode_wav(std::string_view bytes, std::string_view what) {
  const auto* d = reinterpret_cast<const uint8_t*>(bytes.data());
  size_t n = bytes.size();
  if (n < 12 || std::memcmp(d, "RIFF", 4) != 0 || std::memcmp(d + 8, "WAVE", 4) != 0) return nullptr;
  int fmt = 0, ch = 0, rate = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t data_len = 0;
  for (size_t p = 12; p + 8 <= n;) {
    uint32_t len = rd32(d + p + 4);
    const uint8_t* body = d + p + 8;
    // A chunk that claims more bytes than the file holds is cut to what is there, so a truncated
    // file still plays up to its end.
    size_t avail = std::min<size_t>(len, n - p - 8);
    if (std::memcmp(d + p, "fmt ", 4) == 0 && avail >= 16) {
      fmt = rd16(body);
      ch = rd16(body + 2);
      rate = int(rd32(body + 4));
      bits = rd16(body + 14);
      if (fmt == 0xFFFE && avail >= 26) fmt = rd16(body + 24);  // extensible: the sub-format
    } else if (std::memcmp(d + p, "data", 4) == 0) {
      data = body;
      data_len = avail;
    }
    // Chunks are padded to an even size: one of 5 bytes moves p on by 8 + 5 + 1 = 14.
    p += 8 + size_t(len) + (len & 1);
  }
  bool ok = data && ch >= 1 && ch <= 8 && rate > 0 &&
            ((fmt == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) || (fmt == 3 && bits == 32));
  if (!ok) {
    log::f("AUDIO", "unsupported WAV %s (format %d, %d bits, %d channels)", std::string(what), fmt, bits, ch);
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->rate = rate;
  clip->channels = ch;
  size_t bps = size_t(bits / 8);
  size_t count = data_len / bps;
  // Drops a trailing partial frame: 7 stereo samples become 6, so the channels stay paired.
  count -= count % size_t(ch);
  clip->samples.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = data + i * bps;
    float v = 0;
    if (fmt == 3) {
      std::memcpy(&v, s, 4);
    } else if (bits == 8) {
      // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -1 and 255 about 0.99. The
      // wider integer formats are signed.
      v = (float(s[0]) - 128.0f) / 128.0f;
    } else if (bits == 16) {
      v = float(int16_t(rd16(s))) / 32768.0f;
    } else if (bits == 24) {
      // The three bytes go into the top of a 32-bit word, and the shift back down carries the sign
      // along: FF FF FF becomes -1, not 16777215.
      int32_t x = int32_t((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24)) >> 8;
      v = float(x) / 8388608.0f;
    } else {
      v = float(int32_t(rd32(s))) / 2147483648.0f;
    }
    clip->samples[i] = v;
  }
  return clip;
}

std::shared_ptr<AudioClip> decode_ogg(std::string_view bytes, std::string_view what) {
  int ch = 0, rate = 0;
  short* out = nullptr;
  int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                                        &ch, &rate, &out);
  if (frames < 0 || !out || ch <= 0 || rate <= 0) {
    if (out) std::free(out);
    log::f("AUDIO", "cannot decode OGG %s", std::string(what));
    return nullptr;
  }
  auto clip = std::make_shared<AudioClip>();
  clip->rate = rate;
  clip->channels = ch;
  clip->samples.resize(size_t(frames) * size_t(ch));
  for (size_t i = 0; i < clip->samples.size(); ++i) clip->samples[i] = float(out[i]) / 32768.0f;
  // stb_vorbis allocates this buffer with malloc and leaves it to the caller, so both exits free
  // it.
  std::free(out);
  return clip;
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::decode(std::string_view bytes, std::string_view what) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return decode_ogg(bytes, what);
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0) return decode_wav(bytes, what);
  log::f("AUDIO", "unknown sound format in %s", std::string(what));
  return nullptr;
}

std::shared_ptr<const AudioClip> AudioClip::load(const std::filesystem::path& path) {
  auto bytes = files::read_text(path);
  if (!bytes) {
    log::f("AUDIO", "missing sound %s", path.string());
    return nullptr;
  }
  return decode(*bytes, path.string());
}

// Opens the decoder just long enough to read rate, channel count and length, then closes it. The
// clip keeps the encoded bytes, and play() opens a separate decoder on them for each player.
std::shared_ptr<const AudioClip> AudioClip::load_streamed(const std::filesystem::path& path) {
  auto bytes = files::read_text(path);
  if (!bytes) {
    log::f("AUDIO", "missing sound %s", path.string());
    return nullptr;
  }
  if (bytes->size() < 4 || std::memcmp(bytes->data(), "OggS", 4) != 0) return decode(*bytes, path.string());
  int err = 0;
  stb_vorbis* v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes->data()), int(bytes->size()),
                                         &err, nullptr);
  if (!v) {
    log::f("AUDIO", "cannot decode OGG %s (error %d)", path.string(), err);
    return nullptr;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  auto clip = std::make_shared<AudioClip>();
  clip->rate = int(info.sample_rate);
  clip->channels = info.channels;
  clip->stream_frames = stb_vorbis_stream_length_in_samples(v);
  stb_vorbis_close(v);
  if (clip->rate <= 0 || clip->channels <= 0 || clip->stream_frames == 0) {
    log::f("AUDIO", "empty or broken OGG %s", path.string());
    return nullptr;
  }
  // Moved only after the probing decoder is closed, because that decoder reads these bytes in
  // place.
  clip->encoded = std::move(*bytes);
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::from_pcm16_mono(std::span<const int16_t> samples, int rate) {
  auto clip = std::make_shared<AudioClip>();
  // A rate of zero or less would break the duration and the resampling step, so 44100 stands in
  // for it.
  clip->rate = rate > 0 ? rate : 44100;
  clip->channels = 1;
  clip->samples.resize(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) clip->samples[i] = float(samples[i]) / 32768.0f;
  return clip;
}

// ---- mixer -----------------------------------------------------------------

Mixer::Mixer(int rate) : rate_(rate > 0 ? rate : 48000) {
  // The master must be bus 0: render() ends there, and unknown bus names fall back to that index.
  buses_.push_back({"Master", -1, 0, false, {}});
  add_bus("Music");
  add_bus("SFX");
  add_bus("Voice");
}

// Adding a name that exists returns its index and leaves its send alone. The send target is looked
// up before the new bus is stored, so a bus can only send to a lower index; render() depends on
// that order.
int Mixer::add_bus(std::string_view name, std::string_view send) {
  int have = bus_index(name);
  if (have >= 0) return have;
  int to = bus_index(send);
  buses_.push_back({std::string(name), to < 0 ? 0 : to, 0, false, {}});
  return int(buses_.size() - 1);
}

int Mixer::bus_index(std::string_view name) const {
  for (size_t i = 0; i < buses_.size(); ++i)
    if (buses_[i].name == name) return int(i);
  return -1;
}

void Mixer::set_bus_db(std::string_view name, float db) {
  int i = bus_index(name);
  // A NaN or infinite level would spread through the whole mix, so it becomes 0 dB.
  if (i >= 0) buses_[size_t(i)].db = std::isfinite(db) ? db : 0.0f;
}
float Mixer::bus_db(std::string_view name) const {
  int i = bus_index(name);
  return i >= 0 ? buses_[size_t(i)].db : 0.0f;
}
void Mixer::set_bus_mute(std::string_view name, bool mute) {
  int i = bus_index(name);
  if (i >= 0) buses_[size_t(i)].mute = mute;
}
bool Mixer::bus_mute(std::string_view name) const {
  int i = bus_index(name);
  return i >= 0 && buses_[size_t(i)].mute;
}

void Mixer::set_limiter(bool on, float ceiling_db, float pregain_db) {
  limiter_ = on;
  // A ceiling above 0 dB is lowered to 0, so limited output stays within -1..1.
  ceiling_db_ = std::min(ceiling_db, 0.0f);
  pregain_db_ = pregain_db;
}

// An id is the slot index plus one, which keeps 0 free to mean no player. Slots of destroyed
// players are used again before the list grows, so an id can come back for a new player.
Mixer::PlayerId Mixer::create_player(std::string_view bus) {
  int b = std::max(0, bus_index(bus));
  for (size_t i = 0; i < players_.size(); ++i)
    if (!players_[i].alive) {
      players_[i] = Player{};
      players_[i].alive = true;
      players_[i].bus = b;
      return PlayerId(i + 1);
    }
  Player p;
  p.alive = true;
  p.bus = b;
  players_.push_back(std::move(p));
  return PlayerId(players_.size());
}

Mixer::Player* Mixer::get(PlayerId id) {
  if (id <= 0 || size_t(id) > players_.size() || !players_[size_t(id - 1)].alive) return nullptr;
  return &players_[size_t(id - 1)];
}
const Mixer::Player* Mixer::get(PlayerId id) const { return const_cast<Mixer*>(this)->get(id); }

void Mixer::destroy_player(PlayerId id) {
  // Clears the slot but leaves it in the list, so the other ids keep pointing at their own
  // players. This also drops the clip and the decoder.
  if (Player* p = get(id)) *p = Player{};
}
void Mixer::set_player_bus(PlayerId id, std::string_view bus) {
  if (Player* p = get(id)) p->bus = std::max(0, bus_index(bus));
}

// Decoded frames of a streamed clip around the play position: frames
// [start, start + len) of the clip, interleaved.
struct Mixer::Decoder {
  stb_vorbis* v = nullptr;
  ClipPtr clip;
  std::vector<float> win;
  // After each decode start + len equals next, so the window always ends where the decoder goes
  // on.
  size_t start = 0, len = 0;
  size_t next = 0;  // the frame the decoder gives next
  ~Decoder() {
    if (v) stb_vorbis_close(v);
  }
  // The decoder reads the clip's bytes in place, so it holds the clip for as long as it lives.
  bool open(ClipPtr c) {
    clip = std::move(c);
    int err = 0;
    v = stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(clip->encoded.data()),
                               int(clip->encoded.size()), &err, nullptr);
    return v != nullptr;
  }
  void seek(size_t frame) {
    if (frame == 0) stb_vorbis_seek_start(v);
    else stb_vorbis_seek(v, unsigned(frame));
    start = next = frame;
    len = 0;
  }
  // Makes frames f and f + 1 (when the clip has it) available; false at the end.
  bool ensure(size_t f) {
    const int ch = clip->channels;
    // Going back, as a loop does, needs a seek. A jump of up to 4096 frames past the decoder is
    // cheaper to decode through than to seek.
    if (f < start || f > next + 4096) seek(f);
    while (f + 1 >= start + len && next < clip->stream_frames) {
      // Keep the last frame for interpolating across the chunk edge.
      size_t keep = len > 0 ? 1 : 0;
      if (keep) std::memmove(win.data(), win.data() + (len - 1) * size_t(ch), sizeof(float) * size_t(ch));
      // Traced from the start: the first chunk covers frames 0 to 2047. Asking for 2047 also needs
      // 2048, so frame 2047 moves to the front, start becomes 2047 and the next 2048 frames follow
      // it, giving len 2049.
      start = start + len - keep;
      len = keep;
      const size_t chunk = 2048;
      win.resize((keep + chunk) * size_t(ch));
      // The last argument counts floats over all channels, but the result counts frames.
      int got = stb_vorbis_get_samples_float_interleaved(v, ch, win.data() + keep * size_t(ch), int(chunk) * ch);
      if (got <= 0) break;
      len += size_t(got);
      next += size_t(got);
    }
    return f >= start && f < start + len;
  }
};

// Replaces whatever the player had, while its volume, pitch, loop flag and bus carry over. A null
// or empty clip leaves it not playing.
void Mixer::play(PlayerId id, ClipPtr clip, double offset) {
  Player* p = get(id);
  if (!p) return;
  p->clip = std::move(clip);
  p->dec.reset();
  p->playing = p->clip && p->clip->frames() > 0;
  // The offset is held inside the clip and turned into clip frames: 1.5 s at 44100 Hz is frame
  // 66150.
  p->pos = p->clip ? std::clamp(offset, 0.0, p->clip->duration()) * p->clip->rate : 0.0;
  if (p->playing && p->clip->streamed()) {
    p->dec = std::make_shared<Decoder>();
    if (!p->dec->open(p->clip)) {
      log::line("AUDIO", "cannot open a streamed clip");
      p->dec.reset();
      p->playing = false;
    }
  }
}

void Mixer::stop(PlayerId id) {
  // The clip and position stay, so position() still tells where it stopped.
  if (Player* p = get(id)) p->playing = false;
}
bool Mixer::is_playing(PlayerId id) const {
  const Player* p = get(id);
  return p && p->playing;
}
void Mixer::set_volume_db(PlayerId id, float db) {
  if (Player* p = get(id)) p->db = std::isfinite(db) ? db : 0.0f;
}
float Mixer::volume_db(PlayerId id) const {
  const Player* p = get(id);
  return p ? p->db : 0.0f;
}
void Mixer::set_pitch(PlayerId id, float pitch) {
  // The lower bound keeps the step above zero, so a player always moves forward and a clip that
  // does not loop reaches its end.
  if (Player* p = get(id)) p->pitch = std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 16.0f) : 1.0f;
}
float Mixer::pitch(PlayerId id) const {
  const Player* p = get(id);
  return p ? p->pitch : 1.0f;
}
void Mixer::set_loop(PlayerId id, bool loop) {
  if (Player* p = get(id)) p->loop = loop;
}
double Mixer::position(PlayerId id) const {
  const Player* p = get(id);
  return p && p->clip ? p->pos / p->clip->rate : 0.0;
}
ClipPtr Mixer::clip(PlayerId id) const {
  const Player* p = get(id);
  return p ? p->clip : nullptr;
}

// Adds the player's next `frames` frames into dst (stereo), resampling by
// linear interpolation at the clip's rate times the pitch.
void Mixer::mix_streamed(Player& p, float* dst, int frames) {
  const AudioClip& c = *p.clip;
  Decoder& d = *p.dec;
  const double len = double(c.frames());
  // Clip frames per output frame: a 44100 Hz clip in a 48000 Hz mixer at pitch 1 moves by 0.91875.
  const double step = double(p.pitch) * c.rate / rate_;
  const float g = db_to_linear(p.db);
  const size_t ch = size_t(c.channels);
  for (int i = 0; i < frames; ++i) {
    if (p.pos >= len) {
      if (!p.loop) {
        p.playing = false;
        return;
      }
      // The remainder is kept so the loop stays in time: position 100.5 in a 100-frame clip goes
      // on at 0.5.
      p.pos = std::fmod(p.pos, len);
    }
    size_t i0 = size_t(p.pos);
    if (!d.ensure(i0)) {  // the file ended early
      if (p.loop) {
        p.pos = 0;
        d.seek(0);
        // This output frame gets nothing from the player, but i still moves on, so a clip that
        // yields no frames cannot hang the loop.
        continue;
      }
      p.playing = false;
      return;
    }
    double fr = p.pos - double(i0);
    const float* a = d.win.data() + (i0 - d.start) * ch;
    // At the last decoded frame there is no neighbour, so it is blended with itself.
    const float* b = i0 + 1 < d.start + d.len ? a + ch : a;
    float left = a[0] + float(fr) * (b[0] - a[0]), right = left;
    // Mono goes to both sides; of more than two channels only the first two are heard.
    if (ch >= 2) right = a[1] + float(fr) * (b[1] - a[1]);
    dst[2 * i] += left * g;
    dst[2 * i + 1] += right * g;
    p.pos += step;
    if (p.pos >= len && !p.loop) {
      p.playing = false;
      return;
    }
  }
}

void Mixer::mix_player(Player& p, float* dst, int frames) {
  if (p.dec) {
    mix_streamed(p, dst, frames);
    return;
  }
  const AudioClip& c = *p.clip;
  const double len = double(c.frames());
  const double step = double(p.pitch) * c.rate / rate_;
  const float g = db_to_linear(p.db);
  const int ch = c.channels;
  const float* s = c.samples.data();
  // Cannot wrap below zero, because play() marks a player as playing only when its clip has
  // frames.
  const size_t last = c.frames() - 1;
  for (int i = 0; i < frames; ++i) {
    if (p.pos >= len) {
      if (p.loop && len > 0) {
        p.pos = std::fmod(p.pos, len);
      } else {
        p.playing = false;
        return;
      }
    }
    size_t i0 = size_t(p.pos);
    double fr = p.pos - double(i0);
    // A looping clip blends its last frame into its first to avoid a click: in a 4-frame clip,
    // position 3.25 mixes frame 3 with a quarter of frame 0. Without a loop the last frame is
    // held.
    size_t i1 = i0 + 1 <= last ? i0 + 1 : (p.loop ? 0 : last);
    float l0 = s[i0 * size_t(ch)], l1 = s[i1 * size_t(ch)];
    float left = l0 + float(fr) * (l1 - l0), right = left;
    if (ch >= 2) {
      float r0 = s[i0 * size_t(ch) + 1], r1 = s[i1 * size_t(ch) + 1];
      right = r0 + float(fr) * (r1 - r0);
    }
    dst[2 * i] += left * g;
    dst[2 * i + 1] += right * g;
    p.pos += step;
    if (p.pos >= len && !p.loop) {
      p.playing = false;  // the last sample is out: not playing any more
      return;
    }
  }
}

void Mixer::render(float* out, int frames) {
  if (frames <= 0) return;
  const size_t n = size_t(frames) * 2;
  for (auto& b : buses_) {
    // Buffers grow and are never shrunk, so a steady frame count stops allocating; only the first
    // n samples are cleared and used.
    if (b.buf.size() < n) b.buf.resize(n);
    std::fill(b.buf.begin(), b.buf.begin() + long(n), 0.0f);
  }
  for (auto& p : players_)
    if (p.alive && p.playing && p.clip) mix_player(p, buses_[size_t(p.bus)].buf.data(), frames);
  // Buses send to buses made before them, so walking back reaches the master.
  for (size_t bi = buses_.size(); bi-- > 1;) {
    Bus& b = buses_[bi];
    float g = b.mute ? 0.0f : db_to_linear(b.db);
    float* to = buses_[size_t(b.send)].buf.data();
    if (g == 0.0f) continue;
    for (size_t i = 0; i < n; ++i) to[i] += b.buf[i] * g;
  }
  Bus& m = buses_[0];
  // The pregain counts only while the limiter is on, since it would otherwise push peaks into the
  // plain clamp below.
  float g = m.mute ? 0.0f : db_to_linear(m.db) * (limiter_ ? db_to_linear(pregain_db_) : 1.0f);
  float ceil = limiter_ ? db_to_linear(ceiling_db_) : 1.0f;
  // Instant attack, ~50 ms release: loud peaks are held under the ceiling
  // without pumping on every sample.
  const float release = 1.0f - std::exp(-1.0f / (0.05f * float(rate_)));
  float peak = 0;
  for (int i = 0; i < frames; ++i) {
    float l = m.buf[2 * size_t(i)] * g, r = m.buf[2 * size_t(i) + 1] * g;
    if (limiter_) {
      float a = std::max(std::fabs(l), std::fabs(r));
      // A peak of 2.0 under a ceiling of 0.84 asks for a gain of 0.42. Both sides share the gain,
      // which keeps the stereo image in place.
      float want = a > ceil ? ceil / a : 1.0f;
      // env_ carries over between calls, so a release goes on smoothly across buffers of any size.
      if (want < env_) env_ = want;
      else env_ += (want - env_) * release;
      l *= env_;
      r *= env_;
    }
    // With the limiter on this only catches rounding; with it off it is the hard clip at -1..1.
    l = std::clamp(l, -ceil, ceil);
    r = std::clamp(r, -ceil, ceil);
    out[2 * i] = l;
    out[2 * i + 1] = r;
    peak = std::max(peak, std::max(std::fabs(l), std::fabs(r)));
  }
  peak_ = peak;
}

void Mixer::render_s16(int16_t* out, int frames) {
  if (frames <= 0) return;
  s16_tmp_.resize(size_t(frames) * 2);
  render(s16_tmp_.data(), frames);
  // Scaling by 32767 keeps full level inside 16 bits: 1.0 gives 32767 and -1.0 gives -32767.
  for (size_t i = 0; i < s16_tmp_.size(); ++i)
    out[i] = int16_t(std::lround(std::clamp(s16_tmp_[i], -1.0f, 1.0f) * 32767.0f));
}

}  // namespace qv
