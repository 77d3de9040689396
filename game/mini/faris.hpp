#pragma once
// Shield wall: its arrows and archers, what a parry pays, the volleys a try's
// seed deals (when each arrow reaches the knight, from which side and archer,
// of what kind and how fast, drawn one volley at a time in one order whatever
// the frames' steps) and the most a round can score.
#include <array>
#include <cstdint>
#include <vector>

#include "core/rng.hpp"

namespace qv::mini::faris {

struct Rules {
  static constexpr double FIRST = 2.0;    // the first arrival
  static constexpr double AHEAD = 3.0;    // how far ahead of the clock volleys are planned
  static constexpr double CLOSE = 0.3;    // none planned this close to the round's end
  static constexpr double SWITCH = 0.42;  // the least time between arrivals from two sides
  static constexpr double SETTLE = 1.5;   // a late archer shoots this long after joining
  static constexpr int PERFECT_TIMES = 2;  // a perfect parry pays the arrow's points this many times
  struct ArrowKind {
    const char* kind;
    int points;
    double lo, hi;  // speed range, m/s
    bool fire;
  };
  static constexpr std::array<ArrowKind, 3> ARROWS = {
      {{"plain", 10, 10.5, 12.5, false}, {"fast", 15, 16.0, 18.0, false}, {"fire", 20, 11.0, 12.5, true}}};
  struct Archer {
    int side;
    double from;  // joining time
  };
  static constexpr std::array<Archer, 4> ARCHERS = {{{-1, 0}, {1, 0}, {-1, 18}, {1, 18}}};
};

// The volleys' planner: the screen looses them, the bound counts them.
class Deal {
 public:
  struct Volley {
    double at;  // the arrival at the shield
    int side, kind, archer;
    double speed;
  };

  double next_at = Rules::FIRST;
  int last_side = 0;
  double last_at = -9;

  // The next volley once its arrival is within AHEAD of the clock and before
  // the round's close; false (nothing drawn) otherwise.
  bool next(Rng& rng, double clock, double round_time, Volley& out);
  // Every volley of a round on that seed, by arrival.
  static std::vector<Volley> round(uint64_t seed, double round_time);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::faris
