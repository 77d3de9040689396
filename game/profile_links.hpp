#pragma once
// The few things the save record takes from its neighbours: the unit table,
// the analytics log and the backend session. Kept in one place so the rest
// of the profile code names none of them.
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace qv::profile_links {

// Fighter ids in unit-table order, and the highest fighter level.
const std::vector<std::string>& unit_ids();
int max_level();

// Analytics row for a claim or purchase.
void log_event(std::string_view name, const Json& props);

// The backend session knows an address and a key.
bool backend_known();
// Queues a progress move with the backend session.
void act(const Json& move);

}  // namespace qv::profile_links
