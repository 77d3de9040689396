#pragma once
// The operator's content from the seed file: news posts with pictures and
// gifts, the players' threads with the team, and the house accounts with
// their config, which the match server's house desk and runner reach
// through "admin".
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::content {

inline constexpr int CONTACT_PER_DAY = 5;
inline constexpr size_t CONTACT_LONGEST = 500;  // characters
inline constexpr int REPORTS_PER_DAY = 10;

// Makes the seed's house accounts (once) inside the running transaction.
bool seed_house(Service& s);
Reply news(Service& s, const std::string& uid);
Reply news_image(Service& s, const Json& body);
Reply news_take(Service& s, const std::string& uid, const Json& body);
// {"seen": the player looks at the threads, so the team's answers are read}
Reply contact_list(Service& s, const std::string& uid, const Json& body);
// {"id", "text"}: refusals "short", "none" (no such thread), "too_many".
Reply contact_reply(Service& s, const std::string& uid, const Json& body);
// {"user", "reason"}: refusals "reason", "gone" (no such other player), "too_many".
Reply report(Service& s, const std::string& uid, const Json& body);
Reply contact_send(Service& s, const std::string& uid, const Json& body);
Reply admin(Service& s, const Json& body);

}  // namespace qv::backend::content
