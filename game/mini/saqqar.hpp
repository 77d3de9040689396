#pragma once
// Falcon hunt: the rules of its birds, the sky a try's seed deals (the draws
// of one spawn, in the game's order: the screen spawns by them and the bound
// counts by them, so both see the same birds) and the most a round can score.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/rng.hpp"

namespace qv::mini::saqqar {

struct Rules {
  enum Kind { HOUBARA, SANDGROUSE, GOLDEN };
  struct Bird {
    int points;
    float speed_lo, speed_hi;
    int flock;
    double seconds;  // added to the clock when caught
  };
  static constexpr std::array<Bird, 3> BIRDS = {
      {{10, 3.4f, 4.6f, 1, 0.0}, {15, 6.8f, 8.2f, 3, 0.0}, {50, 8.5f, 9.8f, 1, 3.0}}};
  static constexpr int GOLDS = 2;             // golden birds a round
  static constexpr double FIRST = 0.6;        // the first spawn's wait
  static constexpr double GOLD_AFTER = 10.0;  // golden birds only after this much of the clock
  static constexpr double LATE = 12.0;        // the clock's last seconds, when spawns come quicker
  static constexpr double EARLY_LO = 1.0, EARLY_HI = 1.7, LATE_LO = 0.7, LATE_HI = 1.3;
  // The bonus for each bird more than one in a strike.
  static constexpr int MORE = 10;
};

struct Deal {
  struct Spawn {
    double wait = 0;  // till the next spawn
    Rules::Kind kind = Rules::HOUBARA;
    double dir = 1;
    double speed = 0;  // before the late quickening
    double y = 0;      // a fraction of the sky's height
    std::array<double, 3> phase{};
    int birds = 1;
  };
  // One spawn's draws: `late` in the clock's last seconds, `may_gold` while a
  // golden bird may still come.
  static Spawn spawn(Rng& rng, bool late, bool may_gold);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::saqqar
