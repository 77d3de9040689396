#pragma once
// The device's own progression rules run on one account's record, as the
// game's backend runs them: the record is swapped in for the process's save,
// writing and analytics are off, no backend session is seen (so chests are
// rolled and the day's content dealt right here), and the day is the server
// day. Everything the swap touched is put back afterwards, so a game sharing
// the process keeps its own save, session and generator.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace qv::backend_rules {

// What the tutorial pays when an account begins with it done.
inline constexpr int TUTORIAL_COINS = 100;
inline constexpr int TUTORIAL_CARDS = 3;

// Runs fn with `record` as the save and `rng_state` as the save's generator;
// both hold what fn left afterwards. An empty or broken record starts fresh.
void run(Json& record, uint64_t& rng_state, const std::function<void()>& fn);

// Inside run: deals the server day's content when it has not been dealt.
void deal();

// Inside run: one move word with its keys. "" when the operation did it,
// else its reason word or "refused" ("unknown" for a word no operation has).
std::string apply_move(const Json& move);

// Inside run: seeds a new account from the begin move. tutorial true pays
// the tutorial's reward.
void begin(const Json& move);

// Inside run: counts a battle of the current server day for the daily
// streak: the day kept once, guards spent on missed days and earned on guard
// days, milestone rewards put in the list due. match names the battle.
void keep_streak(std::string_view match);

// The keys of the record that leave the backend as "progress".
Json progress_of(const Json& record);

// Inside run: gives the skin "fighter/skin" (a gift), owned but not worn.
// False for a skin the rules do not know or one owned already.
bool give_skin(std::string_view key);

}  // namespace qv::backend_rules
