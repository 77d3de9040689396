#pragma once
// The few things the save record takes from its neighbours: the unit table,
// the analytics log and the backend session. Kept in one place so the rest
// of the profile code names none of them.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace qv::profile_links {

// A whole number under key: reals are cut toward zero; a missing key, another
// kind or a value beyond exact whole reals gives the default.
inline int64_t whole(const Json& j, std::string_view key, int64_t def = 0) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return def;
  if (it->is_number_integer()) return it->get<int64_t>();
  const double d = it->get<double>();
  if (!std::isfinite(d) || std::fabs(d) > 9e15) return def;
  return static_cast<int64_t>(std::trunc(d));
}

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
