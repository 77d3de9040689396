#pragma once
// Hot iron: the spots' heats and what a strike pays, the spots a try's seed
// deals (when each lights up on the blade, where, and how long it stays hot,
// drawn in one order whatever the player does) and the most a round can score.
#include <array>
#include <cstdint>
#include <vector>

#include "core/rng.hpp"

namespace qv::mini::haddad {

struct Rules {
  static constexpr double FIRST = 0.5;  // the first spot's time
  // A spot's life and the wait to the next, from the round's start to its end.
  static constexpr double LIFE0 = 1.7, LIFE1 = 1.0, EVERY0 = 0.85, EVERY1 = 0.42;
  static constexpr double LO = 0.08, HI = 0.92;  // where spots may light, along the blade
  static constexpr int CANDIDATES = 13;
  // A strike on a spot hotter than `above` pays `points`; the first is white-hot.
  struct Heat {
    double above;
    int points;
  };
  static constexpr std::array<Heat, 4> HEAT = {{{0.75, 30}, {0.5, 20}, {0.25, 10}, {0.0, 5}}};
  static double life(double k) { return LIFE0 + (LIFE1 - LIFE0) * k; }
};

struct Deal {
  struct Draw {
    double wait;  // until the next spot may light
    std::array<double, Rules::CANDIDATES> places;
  };
  // One spot's draws at share k of the round: the wait, then the places to try.
  static Draw draw(Rng& rng, double k);
  // The times the spots of a round on that seed light at the soonest: a
  // spot only ever lights later (a frame's step, the cap on live spots), and
  // a later one only makes the next later still.
  static std::vector<double> soonest(uint64_t seed, double round_time);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::haddad
