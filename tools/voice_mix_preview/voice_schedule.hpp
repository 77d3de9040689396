#pragma once
// The voice mix preview's schedule for one line: what plays and how long
// the run waits between, on the audio clock. A plain function of the line's
// name and length, so the order is tested without a mixer.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace qv::voice_qc {

constexpr std::string_view LINES[] = {"lead", "unit_hakeem", "unit_tabbal", "win"};
constexpr double LEAD_IN = 0.6, BEAT = 0.25, TAIL = 0.4, DUCK_TAIL = 0.15;
constexpr float DUCK_DB = -8.0f, HIT_DB = -10.0f;

// The effect under a line and its level.
struct Effect {
  std::string_view name;
  float db;
};
inline Effect effect_of(std::string_view line) {
  if (line == "win") return {"win", 0.0f};
  if (line == "unit_hakeem") return {"heal", -6.0f};
  return {"hit", -6.0f};
}

// After the line starts: a wait of BEAT, then (but for "win") a "hit", as
// many times as the smallest whole number not below length / BEAT (one at
// least), then TAIL.
struct Beat {
  double wait;
  bool hit;
};
inline std::vector<Beat> beats(std::string_view line, double length) {
  const int n = std::max(1, int(std::ceil(length / BEAT - 1e-9)));
  std::vector<Beat> out(size_t(n), Beat{BEAT, line != "win"});
  out.push_back({TAIL, false});
  return out;
}

}  // namespace qv::voice_qc
