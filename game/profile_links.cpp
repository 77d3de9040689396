#include "game/profile_links.hpp"

#include "game/analytics.hpp"
#include "game/backend.hpp"
#include "sim/defs.hpp"

namespace qv::profile_links {

const std::vector<std::string>& unit_ids() {
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> v;
    for (const auto& u : Defs::UNITS) v.emplace_back(u.id);
    return v;
  }();
  return ids;
}

int max_level() { return Defs::MAX_LEVEL; }

void log_event(std::string_view name, const Json& props) { Analytics::log_event(name, props); }

// A backend address and key are known and a session exists: the backend's
// own rules run with the session taken away, and deal as the device would.
bool backend_known() { return Backend::me && Backend::configured(); }

void act(const Json& move) {
  if (Backend::me) Backend::me->act(move);
}

}  // namespace qv::profile_links
