#pragma once
// Dune run: the run's speeds, the obstacles and gems and what each pays, the
// track a try's seed deals (what each placing lays, one obstacle and its
// gems, drawn in the run's own order) and the most a round can score. The
// track follows the distance alone, never the clock, so the backend lays the
// very track a try's seed gives the client.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/rng.hpp"

namespace qv::mini::kashshaf {

struct Rules {
  static constexpr double SPEED_START = 8.0, SPEED_END = 13.0, FIRST = 24.0, GOLD_TIME = 2.0;
  static constexpr float BODY_W = 0.6f;
  static constexpr int CLEARED = 10, GEM = 5, GOLD = 30;  // points
  static constexpr int GOLDS = 2;
  // Gems over an obstacle lie SPREAD either side of its middle; the runner
  // takes one within PICKUP of his middle.
  static constexpr double SPREAD = 1.4, PICKUP = 0.65;
  enum Kind { ROCK, FLAT, CACTUS, TALL };
  // The box an obstacle trips the runner in (width along the track, height).
  struct Box {
    float w, h;
  };
  static constexpr std::array<Box, 4> BOXES = {{{0.8f, 0.8f}, {1.7f, 0.5f}, {0.7f, 1.15f}, {0.9f, 1.95f}}};
};

struct Deal {
  struct Gem {
    double x = 0, y = 0;
    bool gold = false;
  };
  struct Placing {
    Rules::Kind kind = Rules::ROCK;
    double x = 0;
    float turn = 0;
    double err = 0;  // the autoplay's timing error on it
    bool skip = false;
    int gems = 0;
    std::array<Gem, 6> gem{};
  };
  // The next placing at `next_x`, which it moves on; a gold gem takes one of `gold_left`.
  static Placing place(Rng& rng, double& next_x, int& gold_left);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::kashshaf
