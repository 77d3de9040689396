#pragma once
// The game's one sound service: effects by name with recorded variants,
// voice lines that never overlap, one music track at a time with
// cross-fades, ducking and pitch, on the "Music", "SFX" and "Voice" buses
// under a limited master. The players live on one audio node made on first
// use that lasts the whole run (screen swaps never touch it); the frame loop
// drives it with frame(dt), even while the game is paused. Static state only.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/mixer.hpp"

namespace qv {

class AudioDevice;

class Sfx {
 public:
  Sfx() = delete;

  static constexpr float MUSIC_DB = -9.0f;
  static constexpr float SFX_DB = -3.0f;
  static constexpr int VOICES = 12;

  static constexpr float VOICE_DB = -1.0f;        // voice player level
  static constexpr float VOICE_DUCK_DB = -8.0f;   // music under a line
  static constexpr double VOICE_DUCK_TAIL = 0.15; // s after the line
  static constexpr float SFX_DIP_DB = 5.0f;       // SFX bus under a line
  static constexpr float SFX_DIP_RATE = 35.0f;    // dB/s
  static constexpr float FADE_IN_FROM = -40.0f;
  static constexpr float FADE_IN_RATE = 50.0f;
  static constexpr float SILENT_DB = -60.0f;
  static constexpr float FADE_OUT_RATE = 45.0f;
  static constexpr float FADE_OUT_STOP = -59.0f;
  static constexpr float DUCK_RATE = 40.0f;
  static constexpr float PITCH_RATE = 0.2f;       // per second
  static constexpr int MAX_VARIANTS = 8;

  // Effect names the screens play and the music tracks they ask for (the
  // shipped set must hold every one; a test checks it).
  static const std::vector<std::string_view>& NAMES();
  static const std::vector<std::string_view>& TRACKS();

  static bool enabled;        // effects and voice lines
  static bool music_enabled;  // music

  // The audio node: players and the per-frame music and bus easing.
  class SfxNode {
   public:
    explicit SfxNode(Mixer& mixer);
    ~SfxNode();
    SfxNode(const SfxNode&) = delete;
    SfxNode& operator=(const SfxNode&) = delete;

    std::string want_track;
    float want_pitch = 1.0f;
    double duck_left = 0.0;
    float duck_db = -10.0f;

    bool in_tree() const { return in_tree_; }
    void enter();                                // makes the players
    void play(const ClipPtr& stream, float volume_db);
    void say(const ClipPtr& stream);
    bool voice_playing() const;
    void process(double dt);

    // Read by tests and developer views.
    const std::string& track() const { return track_; }
    float duck_offset() const { return duck_off_; }
    float fade_in() const { return fade_in_; }
    Mixer::PlayerId music_player() const { return music_[cur_]; }
    Mixer::PlayerId fading_player() const { return music_[1 - cur_]; }
    Mixer::PlayerId voice_player() const { return voice_; }
    Mixer::PlayerId effect_player(int i) const { return fx_[size_t(i)]; }
    int next_player() const { return next_; }

   private:
    Mixer& mx_;
    bool in_tree_ = false;
    std::array<Mixer::PlayerId, VOICES> fx_{};
    Mixer::PlayerId voice_ = -1;
    std::array<Mixer::PlayerId, 2> music_{-1, -1};
    int cur_ = 0;
    int next_ = 0;
    std::string track_;
    float duck_off_ = 0.0f;
    float fade_in_ = FADE_IN_FROM;
  };

  static void play(std::string_view name, float volume_db = 0.0f, double min_gap = 0.05);
  static void say(std::string_view path, double min_gap = 1.3);
  static void music(std::string_view track);
  static void music_pitch(float pitch);
  static void duck(double seconds = 1.2, float depth_db = -10.0f);
  static void apply_settings();

  static SfxNode& _host();
  static SfxNode* node();  // null while there is none
  static const std::vector<ClipPtr>& _streams(std::string_view name);

  // The process's mixer (made on first use with the three buses).
  static Mixer& mixer();
  // The SFX bus level the per-frame easing keeps; Settings::apply sets it.
  static void set_sfx_rest(float db);
  static float sfx_rest();

  // ---- wiring for the app shell
  // Opens the sound card (or SDL's dummy driver); false when neither opens,
  // and the mixer then runs on the frame clock alone.
  static bool open_device(int latency_ms = 70);
  static void close_device();
  // Once a frame (also while paused): the node's easing, then the mixed
  // sound to the device, or rendered and dropped when there is no device so
  // players still finish on time.
  static void frame(double dt);
  // A developer tool may drop the node; the next call makes a new one.
  static void destroy_node();

  // Paths of the packaged files (under Ui::asset_dir()).
  static std::filesystem::path sfx_path(std::string_view file);
  static std::filesystem::path voice_path(std::string_view path);
  static std::filesystem::path music_path(std::string_view track);

  // Tests: drops the node, the caches, the clocks and the mixer.
  static void reset_for_tests();
};

}  // namespace qv
