#pragma once
// Friends, notifications, channel history, chat lines, the player board,
// friend suggestions and player cards.
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::social {

inline constexpr int NOTE_DM = 101;
inline constexpr int NOTE_ASKED = -2;
inline constexpr int NOTE_ACCEPTED = -3;
inline constexpr size_t CHAT_LONGEST = 60;  // characters
inline constexpr int LINES_PER_MINUTE = 8;
inline constexpr int BOARD_SIZE = 50;
inline constexpr size_t SUGGEST_COUNT = 10;
inline constexpr int SUGGEST_LOOK = 30;  // accounts read on each side of the player's trophies
inline constexpr size_t CARD_HISTORY = 8;
inline constexpr int64_t INVITE_LIFE = 60;  // seconds a stored invite is worth keeping

bool are_friends(Service& s, const std::string& a, const std::string& b);
// "/v2/friend...", "/v2/notification...", "/v2/channel/<id>".
Reply rest(Service& s, const net::ServerRequest& req, const std::string& uid);
// The social procedure's "chat": {"to", "text"}.
Reply chat(Service& s, const std::string& uid, const Json& body);
// "board": the top players by trophies, the player's place and their tribes.
Reply board(Service& s, const std::string& uid);
// "suggest": players near the player's trophies who are not friends, asked or blocked.
Reply suggest(Service& s, const std::string& uid);
// "card": another player's card {"id"}; refused with "gone" for no such player.
Reply card(Service& s, const Json& body);
// Accepts a friend request that `from` sent to uid; false when none waits.
bool accept(Service& s, const std::string& uid, const std::string& from);
// A user record as the friend list carries it.
Json user_record(Service& s, const std::string& uid);
// Stores a notification (and sends it on the socket after the commit).
bool note(Service& s, const std::string& to, int code, const std::string& subject, const Json& content,
          const std::string& sender);

}  // namespace qv::backend::social
