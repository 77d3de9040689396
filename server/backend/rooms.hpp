#pragma once
// Custom-game room invites. The rooms themselves live on the match server;
// the backend only carries a host's invite to an online friend, as a live
// notification that is never stored (an invite is stale within a minute).
#include <cstddef>
#include <cstdint>
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::rooms {

inline constexpr int NOTE_INVITE = 103;
// The match server refuses host codes shorter than 4 and cuts them at 16.
inline constexpr size_t CODE_SHORTEST = 4;
inline constexpr size_t CODE_LONGEST = 16;
inline constexpr int INVITES_PER_MINUTE = 20;

// The social procedure's "invite" {"to": friend's user id, "room": code}.
// Refusals: "room" (not a room code), "friend" (not a friend), "offline"
// (no present socket to carry it), "slow" (too many invites a minute).
Reply invite(Service& s, const std::string& uid, const Json& body);

// Whether a text can be a room code: 4 to 16 letters, digits, '-' or '_'.
bool code_ok(const std::string& code);

}  // namespace qv::backend::rooms
