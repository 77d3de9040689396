#pragma once
// Tribes: founding (a clean name of at most 16 characters, 300 coins),
// joining, leaving and kicking, the tribe list, and the tribe chat's group
// channel. A member's joining and leaving is told in the tribe chat by a
// system line; the founder's role passes to the longest member.
// The tribe week (Monday 00:00 UTC to Monday) fills three chests from the
// members' squad results and gifts; card requests are filled by gifts.
#include <array>
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::tribes {

inline constexpr int SIZE = 30;
inline constexpr size_t NAME_LONGEST = 16;  // characters
inline constexpr int CREATE_COST = 300;
inline constexpr int NOTE_KICKED = 102;

struct WeekTier {
  int points, cards;
};
inline constexpr std::array<WeekTier, 3> WEEK_TIERS = {{{300, 3}, {700, 4}, {1200, 5}}};
inline constexpr int WEEK_CAP = 1500;
inline constexpr std::array<int, 3> WEEK_MATCH_POINTS = {12, 6, 2};  // first, second or third, other
inline constexpr int REQUEST_NEED = 4;
inline constexpr int64_t REQUEST_WAIT = 4 * 3600;  // seconds
inline constexpr int DONATE_COINS = 15;
inline constexpr int DONATE_POINTS = 5;

// The week number (weeks begin on Monday 00:00 UTC) and its days left, 7 to 1.
int64_t week_of(int64_t unix_sec);
int days_left(int64_t unix_sec);

Reply call(Service& s, const std::string& uid, const std::string& word, const Json& body);
// The tribe id of a user; "" for none.
std::string tribe_of(Service& s, const std::string& uid);
bool leave(Service& s, const std::string& uid, bool kicked);
// A squad result's weekly points for the player's tribe; true without a tribe.
bool on_match(Service& s, const std::string& uid, int place);
// The tribe record as lists carry it; null for no such tribe.
Json record_of(Service& s, const std::string& tid);

}  // namespace qv::backend::tribes
