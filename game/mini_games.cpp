#include "game/mini_games.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/profile.hpp"

namespace qv {

namespace {

// The ceilings below are bounds, not estimates: every spawn gap at its
// shortest, every draw at its richest kind, every action perfect and at the
// highest combo, every bonus second taken. Practice and autoplay sit far below.
constexpr int64_t kCombo = MiniGames::COMBO_MAX;

// How many events fit in a span when the first comes at `first` and the
// rest at least `every` apart.
constexpr int64_t slots(double span, double first, double every) {
  return span < first ? 0 : int64_t((span - first) / every) + 1;
}

// Sword trial: straw volleys of up to four at least 1.0 + 0.3 (n - 1) s apart
// over 45 s and two golds' 2 s; the m-th cut of one stroke earns 10 (m - 1)
// more, and a stroke may last the round.
constexpr int64_t sword_trial() {
  const int64_t cuts = int64_t(49.0 * 4 / 1.9) + 1 + 4;
  return kCombo * (15 * cuts + 5 * cuts * (cuts - 1) + 2 * (40 - 15));
}

// Market deals: a deal is 20; each cleared board (12, 16, then 20 cards) gives
// 6 s, the next comes 0.9 s later. A board takes at least one turn of each
// card, at three turns a second: faster than any blind pairing can go.
constexpr int64_t market_deals() {
  double used = 0, clock = 45;
  int64_t deals = 0;
  for (int board = 0;; ++board) {
    const int cards = board == 0 ? 12 : board == 1 ? 16 : 20;
    used += (board > 0 ? 0.9 : 0.0) + cards / 3.0;
    deals += cards / 2;
    if (used > clock) break;  // that board's deals stay counted, unfinished
    clock += 6;
  }
  return kCombo * 20 * deals;
}

// Healer recipe: one remedy of length L pays 20 L and takes at least the
// 0.6 s rest and L shown notes of max(0.3, 0.5 - 0.04 (L - 3)) + 0.1 s; every
// remedy made grows the next by one.
constexpr int64_t healer_recipe() {
  double t = 0;
  int64_t points = 0;
  for (int len = 3;; ++len) {
    const double step = std::max(0.3, 0.5 - 0.04 * (len - 3));
    t += 0.6 + len * (step + 0.1);
    if (t > 45) break;
    points += 20 * len;
  }
  return kCombo * points;
}

// Fire pots: packs of up to seven ghouls at least 1.1475 s apart over 45 s and
// two runners' 3 s; a foe lives at most 10.2 s on the field, so a burst takes
// at most the foes of nine packs and the two runners, and pays 10 n + 5 n (n - 1)
// (a runner 40 more).
constexpr int64_t fire_pots() {
  const int64_t foes = 7 * slots(51, 0.8, 1.1475);
  const int64_t most = 7 * 9 + 2;
  return kCombo * (foes * (10 + 5 * (most - 1)) + 2 * 40);
}

}  // namespace

// In ORDER's order. Rounds are 45 s but the pearl dive's 50.
const std::array<MiniGames::Round, 12> MiniGames::ROUNDS = {{
    // Jars only from 4 s on, at most one a volley a second apart, each 3 s.
    {"sayyaf", 45, 14, sword_trial()},
    // A bolt at least 0.5 s after the last, 50 for a bullseye, a gold one's
    // 100 and 3 s twice.
    {"rami", 45, 45, kCombo * (50 * slots(51, 0, 0.5) + 2 * 50)},
    {"tajir", 45, 45, market_deals()},
    // Up to 13 m/s for 45 s and two gold gems' 2 s; an obstacle (10) with six
    // gems (5) every 8.4 m at least; a gold gem 30.
    {"kashshaf", 45, 45, kCombo * (40 * (int64_t(13.0 * 49 / 8.4) + 1) + 2 * 25)},
    // Arrows at least 0.93 s apart to 12 s, 0.18 s after, none planned past
    // 44.7 s; a perfect fire arrow 40. Each hit takes 2 s off: the clock is
    // empty after 12 s at the soonest.
    {"faris", 45, 12, kCombo * 40 * (slots(12, 2, 0.93) + slots(44.7, 12, 0.18))},
    // Up to 12 m/s for 45 s and two gold rings' 2 s; a placing of at most two
    // targets every 7.6 m; a perfect ring 30, a perfect gold 80.
    {"rammah", 45, 45, kCombo * (2 * 30 * (int64_t((12.0 * 49 + 1.7) / 7.6) + 1) + 2 * 50)},
    {"hakeem", 45, 45, healer_recipe()},
    // The fixed chart: 114 notes, all perfect.
    {"tabbal", 45, 45, 10 + 20 + 30 + 40 + 50 * 110},
    // Spawns at least 0.7 s apart from 0.6 s over 45 s and two golden birds'
    // 3 s; up to three birds a spawn at 15 and 10 for each bird more in a
    // strike; a golden one 50.
    {"saqqar", 45, 45, kCombo * (25 * 3 * slots(51, 0.6, 0.7) + 2 * 35)},
    // A spot at least 0.336 s after the last from 0.5 s; white-hot 30.
    {"haddad", 45, 45, kCombo * 30 * slots(45, 0.5, 0.336)},
    // Six oysters at the start and one at least 0.9 s apart over 50 s and two
    // gold pearls' 3 s; a black pearl 20 and a full bag's 15 a pearl; gold 40.
    {"bahhar", 50, 50, kCombo * ((6 + slots(56, 0, 0.9)) * 35 + 2 * 20)},
    {"naffat", 45, 45, fire_pots()},
}};

const MiniGames::Round* MiniGames::round_of(std::string_view id) {
  for (const Round& r : ROUNDS) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

int64_t MiniGames::day_of(int64_t unix_seconds) {
  const int64_t t = unix_seconds + int64_t{Profile::DAY_OFFSET_HOURS} * 3600;
  return t / 86400 - (t % 86400 < 0);
}

int64_t MiniGames::day_number() { return day_of(clock::unix_now()); }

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
