#pragma once
// Sword trial: its straws, jars and their worth, the volleys a try's seed
// deals (what each tosses up, how each throw flies and when the next volley
// comes, drawn in the trial's own order) and the most a round can score. A
// volley is drawn by the played clock, which the player moves (a gold cut
// gives 2 s back, a broken jar takes 3), so the bound walks every way the
// clock can go.
#include <array>
#include <cstddef>
#include <cstdint>

#include "core/rng.hpp"

namespace qv::mini::sayyaf {

struct Rules {
  enum Kind { BALE, BUNDLE, GOLD, JAR };
  static constexpr double FIRST_VOLLEY = 0.6;
  // A volley of n comes VOLLEY to VOLLEY + VOLLEY_SPREAD s after the last, plus VOLLEY_EACH a further straw.
  static constexpr double VOLLEY = 1.0, VOLLEY_SPREAD = 0.4, VOLLEY_EACH = 0.3;
  // Played seconds past which volleys reach two, three and four straws, gold
  // may come, jars may come and jars come more often.
  static constexpr double TWO_FROM = 8, THREE_FROM = 22, FOUR_FROM = 34, GOLD_FROM = 10, JAR_FROM = 4,
                          JARS_MORE_FROM = 25;
  static constexpr int BALE_POINTS = 10, BUNDLE_POINTS = 15, GOLD_POINTS = 40, GOLDS = 2;
  static constexpr int STROKE_BONUS = 10;  // more for each earlier cut of the same stroke
  static constexpr double GOLD_TIME = 2.0, JAR_COST = 3.0;
  static constexpr float SKY_X0 = -4.6f, SKY_X1 = 8.0f;  // where throws leave and land, across the yard
};

struct Deal {
  struct Item {
    double delay = 0;  // after the volley
    Rules::Kind kind = Rules::BALE;
  };
  struct Volley {
    double next = 0;  // seconds to the next volley
    int items = 0;
    std::array<Item, 5> item{};  // up to four straws, then a jar
  };
  // One throw as it leaves: where from, how high, where to, its turn about the
  // view axis and its spin's share of the kind's.
  struct Throw {
    float x0 = 0, apex = 0, x1 = 0, roll = 0, spin = 0;
  };
  // The volley at `played` seconds; a gold takes one of `gold_left`.
  static Volley volley(Rng& rng, double played, int& gold_left);
  // The draws of one throw of a volley's item, in order.
  static Throw toss(Rng& rng);
};

int64_t bound(int64_t seed, int64_t count);

}  // namespace qv::mini::sayyaf
