#pragma once
// League and friend-status colours: one table for every screen that draws a
// league (menu shields, home widget, ranking, the battle results' note) or a
// friend's status (social and party panels).
#include <array>
#include <string_view>
#include <utility>

#include "platform/geom/types.hpp"
#include "ui/palette.hpp"

namespace qv {

inline constexpr std::array<std::pair<std::string_view, Color>, 6> LEAGUE_COL = {{
    {"bronze", pal::LEAGUE_BRONZE},
    {"silver", pal::LEAGUE_SILVER},
    {"gold", pal::GOLD},
    {"platinum", pal::LEAGUE_PLATINUM},
    {"diamond", pal::LEAGUE_DIAMOND},
    {"champion", pal::LEAGUE_CHAMPION},
}};

inline constexpr std::array<std::pair<std::string_view, Color>, 3> STATUS_COL = {{
    {"online", pal::GREEN},
    {"match", pal::RARITY_RARE},
    {"offline", pal::OFFLINE},
}};

// A league's colour; silver for an empty or unknown id.
constexpr Color league_col(std::string_view id) {
  for (const auto& [k, c] : LEAGUE_COL)
    if (k == id) return c;
  return pal::LEAGUE_SILVER;
}

constexpr Color status_col(std::string_view status) {
  for (const auto& [k, c] : STATUS_COL)
    if (k == status) return c;
  return pal::OFFLINE;
}

}  // namespace qv
