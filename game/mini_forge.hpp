#pragma once
// Hot iron's spots: when each lights up on the blade, where, and how long it
// stays hot, drawn from the try's generator in one order whatever the
// player does. The forge screen plays them; the backend counts them for the
// most a round can score.
#include <array>
#include <cstdint>
#include <vector>

#include "core/rng.hpp"

namespace qv {

class ForgeSpots {
 public:
  ForgeSpots() = delete;

  static constexpr double FIRST = 0.5;  // the first spot's time
  // A spot's life and the wait to the next, from the round's start to its end.
  static constexpr double LIFE0 = 1.7, LIFE1 = 1.0, EVERY0 = 0.85, EVERY1 = 0.42;
  static constexpr double LO = 0.08, HI = 0.92;  // where spots may light, along the blade
  static constexpr int CANDIDATES = 13;
  struct Heat {
    double above;
    int points;
  };
  static constexpr std::array<Heat, 4> HEAT = {{{0.75, 30}, {0.5, 20}, {0.25, 10}, {0.0, 5}}};

  struct Draw {
    double wait;  // until the next spot may light
    std::array<double, CANDIDATES> places;
  };
  // One spot's draws at share k of the round: the wait, then the places to try.
  static Draw draw(Rng& rng, double k);
  static double life(double k) { return LIFE0 + (LIFE1 - LIFE0) * k; }
  // The times the spots of a round on that seed light at the soonest: a
  // spot only ever lights later (a frame's step, the cap on live spots), and
  // a later one only makes the next later still.
  static std::vector<double> soonest(uint64_t seed, double round_time);
};

}  // namespace qv
