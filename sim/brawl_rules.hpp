#pragma once
// The arena's twist tables: which twists exist, the modes each one fits and
// their fixed order. The arena battle takes these as its own constants
// (`Brawl` derives from this class), and the progression reads them for the
// daily twist without linking the battle. Pure: no state.
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace qv {

class Rng;

class BrawlRules {
 public:
  BrawlRules() = delete;

  // One twist and the arena modes ("last", "gems") that may have it.
  struct Twist {
    std::string_view id;
    std::array<std::string_view, 2> modes;  // unused places are ""
    bool fits(std::string_view mode) const {
      return !mode.empty() && (modes[0] == mode || modes[1] == mode);
    }
  };

  static constexpr std::array<std::string_view, 9> TWIST_ORDER = {
      "night", "bounty", "swift_storm", "winds", "mirror", "glass", "tools", "light_feet", "gem_rush"};
  // Same rows as TWIST_ORDER, in that order.
  static constexpr std::array<Twist, 9> TWISTS = {{{"night", {"last", ""}},
                                                   {"bounty", {"last", ""}},
                                                   {"swift_storm", {"last", ""}},
                                                   {"winds", {"last", ""}},
                                                   {"mirror", {"last", "gems"}},
                                                   {"glass", {"last", "gems"}},
                                                   {"tools", {"last", ""}},
                                                   {"light_feet", {"last", "gems"}},
                                                   {"gem_rush", {"gems", ""}}}};
  // Only reaches a match when asked for by name.
  static constexpr std::string_view TWIST_UNDRAWN = "mirror";

  // The row of a twist id; nullptr for an unknown id.
  static const Twist* twist(std::string_view id);
  // Whether the twist may be played in the mode.
  static bool twist_fits(std::string_view id, std::string_view mode);
  // The twists that fit the mode, in TWIST_ORDER.
  static std::vector<std::string_view> twists_of(std::string_view mode);
  // A new match's twist: "" for none (half the matches), otherwise one of the
  // mode's twists except TWIST_UNDRAWN. One randf draw, then one randi draw
  // when a twist is taken.
  static std::string_view twist_draw(std::string_view mode, Rng& rng);
};

}  // namespace qv
