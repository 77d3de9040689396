#include "game/mini_games.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/profile.hpp"

namespace qv {

int64_t MiniGames::day_number() {
  const int64_t t = clock::unix_now() + int64_t{Profile::DAY_OFFSET_HOURS} * 3600;
  return t / 86400 - (t % 86400 < 0);
}

std::function<bool(std::string_view)> MiniGames::scripted;

bool MiniGames::has_script(std::string_view id) {
  if (std::find(ORDER.begin(), ORDER.end(), id) == ORDER.end()) return false;
  return !scripted || scripted(id);
}

std::string MiniGames::today() {
  const int64_t n = day_number();
  for (int64_t k = 0; k < int64_t(ORDER.size()); ++k) {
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

int64_t MiniGames::try_seed(int64_t day, int64_t try_no) { return day * 16 + std::clamp<int64_t>(try_no, 0, 15); }

int64_t MiniGames::best(std::string_view id) {
  // Anything but a number (a hand-edited or damaged save) counts as no best.
  const Json& s = json_obj(Profile::data, KEY);
  const auto it = s.is_object() ? s.find(std::string(id)) : s.end();
  if (!s.is_object() || it == s.end() || !it->is_number()) return 0;
  return json_int(s, id, 0);
}

void MiniGames::keep_best(std::string_view id, int64_t value) {
  if (!Profile::data.is_object()) Profile::data = Json::object();
  Json& s = Profile::data[std::string(KEY)];
  if (!s.is_object()) s = Json::object();
  s[std::string(id)] = value;
  Profile::save();
}

}  // namespace qv
