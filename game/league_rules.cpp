/*
 * Answers lookups in the league's constant tables and turns them into JSON, checking tier and
 * place before they index an array.
 */
#include "game/league_rules.hpp"

#include <string>

namespace qv {

Json LeagueRules::prize(int tier, int place) {
  if (tier < 0 || tier >= TIERS || place < 1 || place > 3) return Json::object();
  const Prize& p = PRIZES[static_cast<size_t>(tier)][static_cast<size_t>(place - 1)];
  return Json{{"coins", p.coins}, {"chest", p.chest}, {"item", place == 1 ? std::string(FRAME) : std::string()}};
}

Json LeagueRules::sources() {
  Json out = Json::object();
  for (const auto& s : SOURCES) {
    Json list = Json::array();
    // Stops at places, because the array has 16 slots and the unused ones hold 0.
    for (int i = 0; i < s.places; ++i) list.push_back(s.pts[static_cast<size_t>(i)]);
    out[std::string(s.key)] = std::move(list);
  }
  return out;
}

int LeagueRules::source_points(std::string_view key, int place) {
  for (const auto& s : SOURCES) {
    if (s.key != key) continue;
    // "gems" at place 2 gives 8; place 4 is past its three and gives 0.
    if (place < 1 || place > s.places) return 0;
    return s.pts[static_cast<size_t>(place - 1)];
  }
  return 0;
}

}  // namespace qv
