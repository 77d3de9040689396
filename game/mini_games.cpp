/*
 * Holds the table of rounds and answers which game a day gets, what a place wins and what score is
 * kept. The day number comes from the clock shifted by the profile's offset, and it picks the game
 * by rotation. Best scores live in an object inside the shared profile data, which is repaired on
 * write and only checked on read.
 */
#include "game/mini_games.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/mini/bahhar.hpp"
#include "game/mini/faris.hpp"
#include "game/mini/haddad.hpp"
#include "game/mini/hakeem.hpp"
#include "game/mini/kashshaf.hpp"
#include "game/mini/naffat.hpp"
#include "game/mini/rami.hpp"
#include "game/mini/rammah.hpp"
#include "game/mini/saqqar.hpp"
#include "game/mini/sayyaf.hpp"
#include "game/mini/tabbal.hpp"
#include "game/mini/tajir.hpp"
#include "game/profile.hpp"

namespace qv {

// In ORDER's order. Rounds are 45 s but the pearl dive's 50.
const std::array<MiniGames::Round, 12> MiniGames::ROUNDS = {{
    // Jars only from 4 s on, at most one a volley a second apart, each 3 s:
    // a round ends after 14 s of play at the soonest.
    {"sayyaf", 45, 14, mini::sayyaf::bound},
    {"rami", 45, 45, mini::rami::bound},
    {"tajir", 45, 45, mini::tajir::bound},
    {"kashshaf", 45, 45, mini::kashshaf::bound},
    // Each hit takes 2 s off: the clock is empty after 12 s at the soonest.
    {"faris", 45, 12, mini::faris::bound},
    {"rammah", 45, 45, mini::rammah::bound},
    {"hakeem", 45, 45, mini::hakeem::bound},
    {"tabbal", 45, 45, mini::tabbal::bound},
    {"saqqar", 45, 45, mini::saqqar::bound},
    {"haddad", 45, 45, mini::haddad::bound},
    {"bahhar", 50, 50, mini::bahhar::bound},
    {"naffat", 45, 45, mini::naffat::bound},
}};

const MiniGames::Round* MiniGames::round_of(std::string_view id) {
  for (const Round& r : ROUNDS) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

int64_t MiniGames::day_of(int64_t unix_seconds) {
  const int64_t t = unix_seconds + int64_t{Profile::DAY_OFFSET_HOURS} * 3600;
  // Division truncates toward zero, so a negative remainder takes one more off: t = -1 gives day
  // -1, not 0.
  return t / 86400 - (t % 86400 < 0);
}

int64_t MiniGames::day_number() { return day_of(clock::unix_now()); }

std::function<bool(std::string_view)> MiniGames::scripted;

bool MiniGames::has_script(std::string_view id) {
  if (std::find(ORDER.begin(), ORDER.end(), id) == ORDER.end()) return false;
  // The ORDER check comes first, so the hook is never asked about an unknown id.
  return !scripted || scripted(id);
}

std::string MiniGames::today() {
  const int64_t n = day_number();
  for (int64_t k = 0; k < int64_t(ORDER.size()); ++k) {
    // The second modulo keeps the index in range for negative days: n = -1 gives 11. If no game
    // has a script the result is an empty string.
    const int64_t i = (((n + k) % 12) + 12) % 12;
    const std::string_view id = ORDER[static_cast<size_t>(i)];
    if (has_script(id)) return std::string(id);
  }
  return "";
}

Json MiniGames::rewards(int64_t players) {
  Json out = Json::array();
  if (players >= CROWD) {
    for (const auto& p : REWARDS) out.push_back(Json::array({p.last, p.coins, p.cards}));
  } else {
    for (const auto& p : REWARDS_FEW) out.push_back(Json::array({p.last, p.coins, p.cards}));
  }
  return out;
}

// Bands are sorted by last place, so the first one that reaches the place wins. With 30 players
// place 5 falls in the band ending at 10 (300 coins, 8 cards); with 29 it wins nothing.
MiniGames::Prize MiniGames::prize(int64_t players, int64_t place) {
  if (place < 1) return {0, 0, 0};
  if (players >= CROWD) {
    for (const auto& p : REWARDS) {
      if (place <= p.last) return p;
    }
  } else {
    for (const auto& p : REWARDS_FEW) {
      if (place <= p.last) return p;
    }
  }
  return {0, 0, 0};
}

// Each day owns 16 seeds, so days never overlap: day 3, try 2 gives 50. The clamp makes tries past
// 15 share the last seed.
int64_t MiniGames::try_seed(int64_t day, int64_t try_no) { return day * 16 + std::clamp<int64_t>(try_no, 0, 15); }

int64_t MiniGames::best(std::string_view id) {
  // Anything but a number (a hand-edited or damaged save) counts as no best.
  const Json& s = json_obj(Profile::data, KEY);
  const auto it = s.is_object() ? s.find(std::string(id)) : s.end();
  if (!s.is_object() || it == s.end() || !it->is_number()) return 0;
  return json_int(s, id, 0);
}

// Overwrites whatever is stored without comparing, so the caller decides whether the value is a
// new best.
void MiniGames::keep_best(std::string_view id, int64_t value) {
  if (!Profile::data.is_object()) Profile::data = Json::object();
  Json& s = Profile::data[std::string(KEY)];
  if (!s.is_object()) s = Json::object();
  s[std::string(id)] = value;
  Profile::save();
}

}  // namespace qv
