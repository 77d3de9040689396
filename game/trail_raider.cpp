/*
 * Builds one rival squad as JSON from a chapter and a seed, taking its random values from one
 * generator in a fixed order, so swapping two draws changes the squad of a given seed.
 */
#include "game/trail_raider.hpp"

#include <algorithm>
#include <array>

#include "core/hash.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"

namespace qv::trail_raider {

Json draw(int chapter_in, uint64_t seed) {
  const int chapter = std::clamp(chapter_in, 1, 3);
  // The clamp keeps the index in 0 to 2: chapter 9 counts as 3 and gives level 6.
  static constexpr std::array<int, 3> kLevels = {1, 3, 6};
  Rng rng(seed);
  const auto& ids = Profile::unit_ids();
  const int64_t last = static_cast<int64_t>(ids.size()) - 1;
  Json units = Json::array();
  units.push_back(Json::array({ids[static_cast<size_t>(rng.randi_range(0, last))], true}));
  // Ids can repeat, as each draw is independent.
  for (int i = 0; i < 3 + chapter; ++i) {
    units.push_back(Json::array({ids[static_cast<size_t>(rng.randi_range(0, last))], false}));
  }
  const auto names = Defs::match_names(static_cast<int64_t>(rng.randi()), 3);
  return Json{{"name", names.empty() ? std::string() : names[0]},
              {"units", units},
              {"level", kLevels[static_cast<size_t>(chapter - 1)]}};
}

uint64_t seed_of(std::string_view run_id) { return hash_record({std::string_view("raider"), run_id}); }

}  // namespace qv::trail_raider
