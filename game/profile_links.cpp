#include "game/profile_links.hpp"

#include "core/log.hpp"
#include "game/backend.hpp"
#include "sim/defs.hpp"

#if __has_include("game/analytics.hpp")
#include "game/analytics.hpp"
#define QV_PROFILE_HAVE_ANALYTICS 1
#endif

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

void log_event(std::string_view name, const Json& props) {
#ifdef QV_PROFILE_HAVE_ANALYTICS
  Analytics::log_event(name, props);
#else
  log::f("PROFILE", "event %s %s", name, json_dump(props));
#endif
}

// The session is "off" exactly when it knows no backend address and key.
bool backend_known() { return Backend::me && Backend::me->state() != "off"; }

void act(const Json& move) {
  if (Backend::me) Backend::me->act(move);
}

}  // namespace qv::profile_links
