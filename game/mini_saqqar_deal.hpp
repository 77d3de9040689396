#pragma once
// Falcon hunt's sky as the seed deals it: the rules of its birds and the draws
// of one spawn, in the game's order. The screen spawns by it and the daily
// board's bound counts by it, so both see the same birds.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/rng.hpp"

namespace qv::mini_saqqar {

enum Kind { HOUBARA, SANDGROUSE, GOLDEN };
struct Rule {
  int points;
  float speed_lo, speed_hi;
  int flock;
  double seconds;  // added to the clock when caught
};
constexpr std::array<Rule, 3> RULES = {{{10, 3.4f, 4.6f, 1, 0.0}, {15, 6.8f, 8.2f, 3, 0.0}, {50, 8.5f, 9.8f, 1, 3.0}}};
constexpr int GOLDS = 2;             // golden birds a round
constexpr double FIRST = 0.6;        // the first spawn's wait
constexpr double GOLD_AFTER = 10.0;  // golden birds only after this much of the clock
constexpr double LATE = 12.0;        // the clock's last seconds, when spawns come quicker
constexpr double EARLY_LO = 1.0, EARLY_HI = 1.7, LATE_LO = 0.7, LATE_HI = 1.3;
// The bonus for each bird more than one in a strike.
constexpr int MORE = 10;

struct Spawn {
  double wait = 0;  // till the next spawn
  Kind kind = HOUBARA;
  double dir = 1;
  double speed = 0;  // before the late quickening
  double y = 0;      // a fraction of the sky's height
  std::array<double, 3> phase{};
  int birds = 1;
};

// One spawn's draws: `late` in the clock's last seconds, `may_gold` while a
// golden bird may still come.
Spawn spawn(Rng& rng, bool late, bool may_gold);

}  // namespace qv::mini_saqqar
