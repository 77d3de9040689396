#pragma once
// The daily minigame board: one board a server day on the day's game, tries
// and advert tries per player, one score per run within 15 minutes, and the
// day's prizes paid when the day is over, shown once in "paid".
#include <string>

#include "server/backend/procs.hpp"

namespace qv::backend::mini_board {

inline constexpr int64_t RUN_LIFE = 15 * 60;  // seconds a run takes a score

Reply state(Service& s, const std::string& uid);
Reply start(Service& s, const std::string& uid);
Reply score(Service& s, const std::string& uid, const Json& body);
Reply ad(Service& s, const std::string& uid, const Json& body);
// Pays every ended day not paid yet.
bool settle(Service& s);

}  // namespace qv::backend::mini_board
