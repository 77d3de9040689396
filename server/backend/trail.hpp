#pragma once
// Trail runs on the backend: a start makes a run (a daily one takes a try)
// with its raider drawn from the run id; the match server seats it once for
// its owner; a report or an end pays once per run by the trail's own rules,
// with the run's own chapter and captive. Ad tickets prove the advert that
// doubles a payout.
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::trail {

Reply state(Service& s, const std::string& uid);
Reply start(Service& s, const std::string& uid, const Json& body);
Reply end(Service& s, const std::string& uid, const Json& body);
Reply seat(Service& s, const Json& body);
Reply report(Service& s, const Json& body);
Reply ad_ticket(Service& s, const std::string& uid, const Json& body);

}  // namespace qv::backend::trail
