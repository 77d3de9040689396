#pragma once
// League and friend-status colours: one table for every screen that draws a
// league (menu shields, home widget, ranking, the battle results' note) or a
// friend's status (social and party panels).
#include <array>
#include <string_view>
#include <utility>

#include "platform/geom/types.hpp"

namespace qv {

inline constexpr std::array<std::pair<std::string_view, Color>, 6> LEAGUE_COL = {{
    {"bronze", Color::rgb(0xC77B3A)},
    {"silver", Color::rgb(0xC9D0D8)},
    {"gold", Color::rgb(0xFFC531)},
    {"platinum", Color::rgb(0x63E0D2)},
    {"diamond", Color::rgb(0x6FB8FF)},
    {"champion", Color::rgb(0xC77DFF)},
}};

inline constexpr std::array<std::pair<std::string_view, Color>, 3> STATUS_COL = {{
    {"online", Color::rgb(0x4CC96A)},
    {"match", Color::rgb(0xF39A2D)},
    {"offline", Color::rgb(0x8A7F74)},
}};

// A league's colour; silver for an empty or unknown id.
constexpr Color league_col(std::string_view id) {
  for (const auto& [k, c] : LEAGUE_COL)
    if (k == id) return c;
  return Color::rgb(0xC9D0D8);
}

constexpr Color status_col(std::string_view status) {
  for (const auto& [k, c] : STATUS_COL)
    if (k == status) return c;
  return Color::rgb(0x8A7F74);
}

}  // namespace qv
