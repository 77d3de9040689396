#pragma once
// The game's own mixer: decoded clips played by players on named buses
// ("Music", "SFX", "Voice" under "Master", and any added ones), levels in dB,
// mute, and a hard limiter on the master. It runs without a device: render()
// fills a buffer, which the audio device feeds to SDL from the frame loop.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A sound: interleaved float samples in -1..1 at its own rate, or (a
// streamed clip) OGG Vorbis data that each player decodes as it plays.
struct AudioClip {
  int rate = 48000;
  int channels = 1;
  std::vector<float> samples;  // empty for a streamed clip
  std::string encoded;         // the OGG file of a streamed clip
  size_t stream_frames = 0;

  bool streamed() const { return !encoded.empty(); }
  size_t frames() const {
    return streamed() ? stream_frames : channels > 0 ? samples.size() / size_t(channels) : 0;
  }
  double duration() const { return rate > 0 ? double(frames()) / rate : 0.0; }

  // OGG Vorbis or WAV (PCM 8/16/24/32-bit or float) by content; null with
  // one "AUDIO" log line when missing or broken.
  static std::shared_ptr<const AudioClip> load(const std::filesystem::path& path);
  static std::shared_ptr<const AudioClip> decode(std::string_view bytes, std::string_view what = "memory");
  // Music: an OGG file decoded while it plays (no hitch when a long track
  // starts, little memory); other formats are decoded whole.
  static std::shared_ptr<const AudioClip> load_streamed(const std::filesystem::path& path);
  // A clip of 16-bit mono samples made at run time.
  static std::shared_ptr<const AudioClip> from_pcm16_mono(std::span<const int16_t> samples, int rate);
};

using ClipPtr = std::shared_ptr<const AudioClip>;

float db_to_linear(float db);
float linear_to_db(float lin);

class Mixer {
 public:
  using PlayerId = int;

  explicit Mixer(int rate = 48000);  // stereo out
  int rate() const { return rate_; }

  // Buses. "Master", "Music", "SFX" and "Voice" exist from the start; an
  // added bus sends to "Master" unless told otherwise.
  int add_bus(std::string_view name, std::string_view send = "Master");
  int bus_index(std::string_view name) const;  // -1 when there is none
  bool has_bus(std::string_view name) const { return bus_index(name) >= 0; }
  void set_bus_db(std::string_view name, float db);
  float bus_db(std::string_view name) const;
  void set_bus_mute(std::string_view name, bool mute);
  bool bus_mute(std::string_view name) const;

  // The master's limiter: nothing leaves louder than the ceiling.
  void set_limiter(bool on, float ceiling_db = -1.5f, float pregain_db = 0.0f);
  bool limiter_on() const { return limiter_; }
  float limiter_ceiling_db() const { return ceiling_db_; }

  // Players. A player plays one clip at a time on its bus.
  PlayerId create_player(std::string_view bus = "Master");
  void destroy_player(PlayerId id);
  void set_player_bus(PlayerId id, std::string_view bus);
  // Starts (or restarts) `clip` from `offset` seconds.
  void play(PlayerId id, ClipPtr clip, double offset = 0.0);
  void stop(PlayerId id);
  bool is_playing(PlayerId id) const;
  void set_volume_db(PlayerId id, float db);
  float volume_db(PlayerId id) const;
  void set_pitch(PlayerId id, float pitch);  // also speeds it up, like tape
  float pitch(PlayerId id) const;
  void set_loop(PlayerId id, bool loop);
  double position(PlayerId id) const;  // seconds into the clip
  ClipPtr clip(PlayerId id) const;

  // Mixes `frames` stereo frames into `out` (interleaved L, R).
  void render(float* out, int frames);
  void render_s16(int16_t* out, int frames);
  // Largest absolute sample of the last render (after the limiter).
  float last_peak() const { return peak_; }

 private:
  struct Bus {
    std::string name;
    int send = -1;
    float db = 0;
    bool mute = false;
    std::vector<float> buf;
  };
  struct Decoder;  // a streamed clip's decoding state
  struct Player {
    std::shared_ptr<Decoder> dec;
    bool alive = false;
    int bus = 0;
    ClipPtr clip;
    double pos = 0;  // in clip frames
    float db = 0;
    float pitch = 1;
    bool loop = false;
    bool playing = false;
  };
  Player* get(PlayerId id);
  const Player* get(PlayerId id) const;
  void mix_player(Player& p, float* dst, int frames);
  void mix_streamed(Player& p, float* dst, int frames);

  int rate_;
  std::vector<Bus> buses_;
  std::vector<Player> players_;
  bool limiter_ = true;
  float ceiling_db_ = -1.5f;
  float pregain_db_ = 0.0f;
  float env_ = 1.0f;  // limiter gain
  float peak_ = 0.0f;
  std::vector<float> s16_tmp_;
};

// The SDL audio device fed from the frame loop with SDL_QueueAudio (no audio
// thread of ours). When the device fails to open it falls back to SDL's
// "dummy" driver, so the game runs the same without a sound card.
class AudioDevice {
 public:
  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  bool open(Mixer& mixer, int latency_ms = 70);
  void close();
  bool is_open() const { return dev_ != 0; }
  // Tops the device's queue up to the latency; call once a frame.
  void pump();
  const std::string& driver() const { return driver_; }
  bool fell_back() const { return fell_back_; }

 private:
  Mixer* mixer_ = nullptr;
  uint32_t dev_ = 0;
  int rate_ = 48000;
  int latency_frames_ = 0;
  std::string driver_;
  bool fell_back_ = false;
  bool inited_ = false;
  std::vector<float> buf_;
};

}  // namespace qv
