#pragma once
// Sword trial's volleys: what each one tosses up and when the next comes,
// drawn from the round's generator in the trial's own order, and the rules
// its daily bound counts by. A volley is drawn by the played clock, which
// the player moves (a gold cut gives 2 s back, a broken jar takes 3), so the
// backend walks every way the clock can go.
#include <array>
#include <cstddef>

#include "core/rng.hpp"

namespace qv {

struct SwordDeal {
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
  static constexpr int THROW_DRAWS = 5;  // a throw's own draws: where, how high, where to, its turn and spin

  struct Item {
    double delay = 0;  // after the volley
    Kind kind = BALE;
  };
  struct Volley {
    double next = 0;  // seconds to the next volley
    int items = 0;
    std::array<Item, 5> item{};  // up to four straws, then a jar
  };
  // The volley at `played` seconds; a gold takes one of `gold_left`.
  static Volley volley(Rng& rng, double played, int& gold_left);
};

}  // namespace qv
