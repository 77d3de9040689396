#pragma once
// The rival squad that raids a trail run: one draw, shared by the device
// (a fresh seed every run) and the backend (seeded by the run id, so a
// run's raider is the same whenever it is asked for).
#include <cstdint>
#include <string_view>

#include "core/json.hpp"

namespace qv::trail_raider {

// {"name", "units": [[fighter id, leader], ...] (leader first, 3 + chapter
// more), "level": 1, 3 or 6 by chapter}. Draws in order: the leader's id,
// each other id, then the seed of the match names.
Json draw(int chapter, uint64_t seed);
// The seed a run id gives.
uint64_t seed_of(std::string_view run_id);

}  // namespace qv::trail_raider
