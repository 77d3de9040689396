#pragma once
// Parties of up to three friends, kept in memory: invites, joins, the
// leader's pick and launch, and the match server's "party_seat", which
// names a party whose launch of that battle is under 30 s old.
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::party {

inline constexpr size_t MAX = 3;
inline constexpr int64_t HERE_MS = 15000;    // polled this recently: at hand
inline constexpr int64_t LAUNCH_MS = 30000;  // a launch seats this long
inline constexpr int64_t INVITE_AGAIN_MS = 10000;

Reply call(Service& s, const std::string& uid, const std::string& word, const Json& body);
Reply seat(Service& s, const Json& body);
// Takes a user out of its party and every invitation (its account is gone).
void forget(Service& s, const std::string& uid);

}  // namespace qv::backend::party
