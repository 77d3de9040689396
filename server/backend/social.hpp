#pragma once
// Friends, notifications, channel history and chat lines.
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::social {

inline constexpr int NOTE_DM = 101;
inline constexpr int NOTE_ASKED = -2;
inline constexpr int NOTE_ACCEPTED = -3;
inline constexpr size_t CHAT_LONGEST = 60;  // characters
inline constexpr int LINES_PER_MINUTE = 8;

bool are_friends(Service& s, const std::string& a, const std::string& b);
// "/v2/friend...", "/v2/notification...", "/v2/channel/<id>".
Reply rest(Service& s, const net::ServerRequest& req, const std::string& uid);
// The social procedure's "chat": {"to", "text"}.
Reply chat(Service& s, const std::string& uid, const Json& body);
// Accepts a friend request that `from` sent to uid; false when none waits.
bool accept(Service& s, const std::string& uid, const std::string& from);
// A user record as the friend list carries it.
Json user_record(Service& s, const std::string& uid);
// Stores a notification (and sends it on the socket after the commit).
bool note(Service& s, const std::string& to, int code, const std::string& subject, const Json& content,
          const std::string& sender);

}  // namespace qv::backend::social
