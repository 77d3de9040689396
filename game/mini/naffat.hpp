#pragma once
// Fire pots: its field, foes and what a burst pays, the packs a try's seed
// deals (the wait between packs and the draws of one pack's foes, in the
// game's order: the screen sends its packs by them and the bound counts by
// them, so both see the same foes) and the most a round can score.
#include <cstdint>
#include <vector>

#include "core/rng.hpp"

namespace qv::mini::naffat {

struct Rules {
  static constexpr float FAR = -21.0f, FENCE = -1.2f, WIDE = 8.5f, BLAST = 2.3f, RUNNER_SPEED = 6.2f;
  static constexpr double FIRST = 0.8;  // the first pack's wait
  static constexpr int RUNNERS = 2;     // runners a round
  // Runners come after a fifth of the round, the larger packs after half of it.
  static constexpr double RUNNER_AFTER = 0.2, BIGGER_AFTER = 0.5;
  // A burst pays 10 a ghoul, 50 a runner and 5 n (n - 1); a runner gives 3 s.
  static constexpr int GHOUL_POINTS = 10, RUNNER_POINTS = 50, PAIR = 5;
  static constexpr double RUNNER_SECONDS = 3.0;
  // How a ghoul sways: cos(w t) times its sway, sideways.
  static constexpr double GHOUL_SWAY_W = 0.9, RUNNER_SWAY_W = 2.4;
  static constexpr float RUNNER_SWAY = 3.2f;
};

struct Deal {
  struct Foe {
    bool runner = false;
    float x = 0, z = 0;  // on the field
    float speed = 0;
    float start = 0;  // into its run clip
    float sway = 0;
    double phase = 0;
  };

  // A foe's own draws (where its run clip starts, its sway and its phase) for
  // one set at (x, z) with its speed.
  static Foe foe(Rng& rng, bool runner, float x, float z, float speed);
  // The wait after a pack: a draw, then scaled by the round's progress k.
  static double beat(Rng& rng);
  static constexpr double wait(double k, double beat) { return (2.5 - 1.15 * k) * beat; }
  // One pack at progress k: its foes in the order they are made. `runner_may`
  // while runners are left.
  static std::vector<Foe> pack(Rng& rng, double k, bool runner_may);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::naffat
