#pragma once
// The crowd that follows a squad battle: three looping stems of one chant on
// the "Music" bus whose levels follow the heat of the fight around the player
// and all lift in the last minute. The battle screen owns one while nature
// sounds are on and drives it once a frame; it stops with its owner.
#include <array>
#include <string_view>

#include "platform/audio/mixer.hpp"

namespace qv {

class Chant {
 public:
  static constexpr std::array<std::string_view, 3> STEMS = {"chant_hum", "chant_step", "chant_lift"};
  static constexpr float QUIET = -60.0f;
  static constexpr float RISE = 0.9f;   // level per second
  static constexpr float FALL = 0.45f;
  static constexpr float LAST_PITCH = 1.06f;
  static constexpr float PITCH_RATE = 0.05f;
  static constexpr double LOG_EVERY = 5.0;  // s

  static bool log_levels;  // "--chantlog"

  // Starts every stem that has a file, together, silent. The default is the
  // sound service's mixer.
  Chant();
  explicit Chant(Mixer& mixer);
  ~Chant();
  Chant(const Chant&) = delete;
  Chant& operator=(const Chant&) = delete;

  void drive(float heat, bool last_minute, bool on, float dt);

  int stems_loaded() const { return loaded_; }
  const std::array<float, 3>& levels() const { return level_; }
  float pitch() const { return pitch_; }
  // The player of stem i, or -1 when its file is missing.
  Mixer::PlayerId player(int i) const { return players_[size_t(i)]; }

  // What the levels head for at this heat (all 0 when off).
  static std::array<float, 3> wanted(float heat, bool last_minute, bool on);
  static float smoothstep(float a, float b, float x);

 private:
  Mixer& mx_;
  std::array<Mixer::PlayerId, 3> players_{-1, -1, -1};
  int loaded_ = 0;
  std::array<float, 3> level_{0.0f, 0.0f, 0.0f};
  float pitch_ = 1.0f;
  double since_log_ = 0.0;
};

}  // namespace qv
