#pragma once
// Tent pegging: the ride's speeds, the lance's reach and timing, what each
// target pays, the track a try's seed deals (what each placing sets along
// it, a peg or a ring, sometimes a second target of the other height half a
// second on, drawn in the ride's own order) and the most a round can score.
// The track follows the distance ridden alone, so the backend sets the very
// track a try's seed gives the client.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/rng.hpp"

namespace qv::mini::rammah {

struct Rules {
  static constexpr double SPEED_LO = 8.0, SPEED_HI = 12.0, FIRST = 22.0, GOLD_TIME = 2.0;
  // The lance strikes REACH ahead of the rider: within PERFECT seconds of a
  // target a strike is perfect, within GOOD it scores.
  static constexpr double REACH = 1.7, PERFECT = 0.05, GOOD = 0.13;
  enum Kind { PEG, RING, GOLD };
  static constexpr int GOLDS = 2;
  static constexpr std::array<int, 3> POINTS = {10, 15, 40};
  static constexpr int PERFECT_TIMES = 2;  // a perfect strike pays the target's points this many times
};

struct Deal {
  struct Target {
    Rules::Kind kind = Rules::PEG;
    double x = 0;
  };
  struct Placing {
    int targets = 0;
    std::array<Target, 2> target{};
  };
  // The next placing at `next_x`, which it moves on; a gold ring takes one of `gold_left`.
  static Placing place(Rng& rng, double& next_x, int& gold_left);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::rammah
