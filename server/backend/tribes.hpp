#pragma once
// Tribes: founding (a clean name of at most 16 characters, 300 coins),
// joining, leaving and kicking, the tribe list, and the tribe chat's group
// channel. A member's joining and leaving is told in the tribe chat by a
// system line; the founder's role passes to the longest member.
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::tribes {

inline constexpr int SIZE = 30;
inline constexpr size_t NAME_LONGEST = 16;  // characters
inline constexpr int CREATE_COST = 300;
inline constexpr int NOTE_KICKED = 102;

Reply call(Service& s, const std::string& uid, const std::string& word, const Json& body);
// The tribe id of a user; "" for none.
std::string tribe_of(Service& s, const std::string& uid);
bool leave(Service& s, const std::string& uid, bool kicked);

}  // namespace qv::backend::tribes
