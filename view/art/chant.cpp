/*
 * Plays three looping stems of one chant and mixes them by level. The constructor makes a player
 * for each stem it finds and starts them at QUIET; drive() then asks wanted() for target levels,
 * creeps level_ towards them and sends the result to the mixer in decibels. All three stems must
 * be loaded, or drive() leaves volume and pitch alone.
 */
#include "view/art/chant.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <system_error>

#include "core/log.hpp"
#include "ui/sfx.hpp"

namespace qv {

namespace {

float toward_capped(float from, float to, float up, float down) {
  if (from < to) return std::min(from + up, to);
  return std::max(from - down, to);
}

}  // namespace

bool Chant::log_levels = false;

Chant::Chant() : Chant(Sfx::mixer()) {}

Chant::Chant(Mixer& mixer) : mx_(mixer) {
  std::array<ClipPtr, 3> clips;
  for (size_t i = 0; i < STEMS.size(); ++i) {
    const auto path = Sfx::music_path(STEMS[i]);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      log::f("CHANT", "missing stem %s; the crowd stays silent", std::string(STEMS[i]));
      continue;
    }
    clips[i] = AudioClip::load_streamed(path);
    if (!clips[i]) continue;
    const Mixer::PlayerId id = mx_.create_player("Music");
    mx_.set_loop(id, true);
    mx_.set_volume_db(id, QUIET);
    players_[i] = id;
    ++loaded_;
  }
  // Started together, after all are made, so the stems stay on one beat.
  for (size_t i = 0; i < STEMS.size(); ++i) {
    if (players_[i] >= 0) mx_.play(players_[i], clips[i]);
  }
}

Chant::~Chant() {
  for (auto id : players_) {
    if (id >= 0) mx_.destroy_player(id);
  }
}

float Chant::smoothstep(float a, float b, float x) {
  if (x <= a) return 0.0f;
  if (x >= b) return 1.0f;
  const float u = (x - a) / (b - a);
  return u * u * (3.0f - 2.0f * u);
}

std::array<float, 3> Chant::wanted(float heat, bool last_minute, bool on) {
  if (!on) return {0.0f, 0.0f, 0.0f};
  const float hum = 0.6f + 0.4f * heat;
  const float step = last_minute ? 1.0f : smoothstep(0.1f, 0.4f, heat);
  const float lift = std::max(last_minute ? 0.75f : 0.0f, smoothstep(0.5f, 0.85f, heat));
  return {hum, step, lift};
}

void Chant::drive(float heat, bool last_minute, bool on, float dt) {
  // players_ can still hold -1 below this count, and the loops further down use its ids unchecked.
  if (loaded_ < 3) return;
  dt = std::max(dt, 0.0f);
  const auto want = wanted(heat, last_minute, on);
  for (size_t i = 0; i < 3; ++i) {
    level_[i] = toward_capped(level_[i], want[i], RISE * dt, FALL * dt);
    // Level 0.5 becomes about -6 dB; 0.001 is -60 dB, which equals QUIET, so the switch makes no
    // jump.
    mx_.set_volume_db(players_[i], level_[i] > 0.001f ? 20.0f * std::log10(level_[i]) : QUIET);
  }
  if (log_levels) {
    since_log_ += dt;
    if (since_log_ >= LOG_EVERY) {
      since_log_ = 0.0;
      log::line("CHANT", qv::format("chant heat %.2f levels %.2f %.2f %.2f pitch %.3f playing %s", heat, level_[0],
                                    level_[1], level_[2], pitch_, mx_.is_playing(players_[0]) ? "true" : "false"));
    }
  }
  // The full way from 1.0 to 1.06 takes 1.2 s.
  pitch_ = toward_capped(pitch_, last_minute && on ? LAST_PITCH : 1.0f, PITCH_RATE * dt, PITCH_RATE * dt);
  for (auto id : players_) mx_.set_pitch(id, pitch_);
}

}  // namespace qv
