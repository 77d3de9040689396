#pragma once
// Sword trial's rules that its daily bound counts by: how volleys grow with
// the played clock, how far apart they come, and what a cut earns.
namespace qv {

struct SwordRules {
  static constexpr double FIRST_VOLLEY = 0.6;
  // A volley of n comes VOLLEY to VOLLEY + VOLLEY_SPREAD s after the last, plus VOLLEY_EACH a further straw.
  static constexpr double VOLLEY = 1.0, VOLLEY_SPREAD = 0.4, VOLLEY_EACH = 0.3;
  // Played seconds past which volleys reach two, three and four straws.
  static constexpr double TWO_FROM = 8, THREE_FROM = 22, FOUR_FROM = 34;
  static constexpr int BALE = 10, BUNDLE = 15, GOLD = 40, GOLDS = 2;
  static constexpr double GOLD_TIME = 2.0;
  static constexpr int STROKE_BONUS = 10;  // more for each earlier cut of the same stroke
};

}  // namespace qv
