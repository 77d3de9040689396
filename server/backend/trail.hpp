#pragma once
// Trail runs on the backend: a start makes a run (a daily one takes a try)
// with its raider drawn from the run id; the match server seats it once for
// its owner; a report or an end pays once per run by the trail's own rules,
// with the run's own chapter and captive. Ad tickets prove the advert that
// doubles a payout.
//
// Raids: a run's raider carries the name of another recent trail player.
// A run that beats that raider's squad leaves a raid on the rival's trail
// (newest kept, one per raider); a run the raider stops counts as held off
// for the rival, whose held coins wait for "trail_held_claim". A revenge
// start names a raid by its index and meets that raider's own squad; beaten,
// the raid goes and a revenge chest is paid, else the raid is marked struck
// back and the raider's caravan held again.
#include <cstdint>
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::trail {

inline constexpr size_t RAIDS_KEPT = 10;
inline constexpr int64_t HELD_COINS = 30;  // per chapter, each raider held off
inline constexpr int64_t HELD_MAX = 20;    // held off and unclaimed at most
inline constexpr int REVENGE_CARDS = 4;    // the chest of a won revenge
inline constexpr int RIVALS_LOOK = 20;     // recent trail players a rival is drawn from

Reply state(Service& s, const std::string& uid);
Reply start(Service& s, const std::string& uid, const Json& body);
Reply end(Service& s, const std::string& uid, const Json& body);
Reply seat(Service& s, const Json& body);
Reply report(Service& s, const Json& body);
Reply ad_ticket(Service& s, const std::string& uid, const Json& body);
// "trail_held_claim": pays the held coins, {"coins", "state"}.
Reply held_claim(Service& s, const std::string& uid);

}  // namespace qv::backend::trail
