// Chests, cards and the level and ease of the bots a player meets.
#include <algorithm>
#include <cmath>

#include "game/profile.hpp"
#include "game/profile_links.hpp"

namespace qv {
namespace {

Json card(std::string_view kind, std::string_view id, int64_t n) {
  return Json{{"kind", std::string(kind)}, {"id", std::string(id)}, {"n", n}};
}

// Follows the order of unit_ids(), so a drawn index means the same fighter as long as the unlocked
// set is unchanged.
std::vector<std::string> unlocked_in_order() {
  std::vector<std::string> out;
  const Json& fighters = json_obj(Profile::data, "fighters");
  for (const auto& id : Profile::unit_ids()) {
    if (json_bool(json_obj(fighters, id), "unlocked")) out.push_back(id);
  }
  return out;
}

// A fighter without a stored level counts as level 1.
int64_t level_of(std::string_view id) {
  return json_int(json_obj(json_obj(Profile::data, "fighters"), id), "level", 1);
}

}  // namespace

std::string_view Profile::chest_type(int cards) {
  // The thresholds rise through CHESTS, so the scan from the back meets the highest one reached
  // first: 6 cards miss royal (8) and stop at gold (5).
  for (auto it = CHESTS.rbegin(); it != CHESTS.rend(); ++it) {
    if (cards >= it->least) return it->kind;
  }
  // Reached only for a negative count, since wood starts at 0.
  return CHESTS.front().kind;
}

Json Profile::roll_chest(int cards) {
  Json out = Json::array();
  if (cards <= 0) return out;
  int doubled = 0;
  const std::string_view kind = chest_type(cards);
  for (const auto& k : CHESTS) {
    if (k.kind == kind) doubled = k.doubled;
  }
  const std::vector<std::string> pool = unlocked_in_order();
  const int64_t top = max_level();
  for (int i = 0; i < cards; ++i) {
    const double u = rng.randf();
    if (u < PRIZE_COINS || pool.empty()) {
      // A record with no unlocked fighter (a broken adoption) still pays.
      out.push_back(card("coins", "", rng.randi_range(4, 12) * 10));
      continue;
    }
    const int64_t last = static_cast<int64_t>(pool.size()) - 1;
    std::string pick = pool[static_cast<size_t>(rng.randi_range(0, last))];
    // At most three redraws steer the prize away from fighters at the top level. The last pick
    // stands even if it is maxed, so the loop ends when every unlocked fighter is.
    for (int again = 0; again < 3 && level_of(pick) >= top; ++again) {
      pick = pool[static_cast<size_t>(rng.randi_range(0, last))];
    }
    out.push_back(card("copies", pick, rng.randi_range(4, 10)));
  }
  // Doubling goes to the first fighter-card prizes in roll order, and coins never use it up. In a
  // gold chest rolled as coins, 7 copies, 5 copies, only the 7 becomes 14. With too few such
  // prizes the rest of the allowance lapses.
  for (auto& c : out) {
    if (doubled <= 0) break;
    if (c["kind"] != "copies") continue;
    c["n"] = c["n"].get<int64_t>() * 2;
    c["big"] = true;
    --doubled;
  }
  return out;
}

// Changes only the record in memory; saving is left to the caller. A negative amount counts as 0,
// and an unknown kind, "wait" included, pays nothing.
void Profile::give(const Json& c) {
  if (!c.is_object()) return;
  const std::string kind = json_str(c, "kind");
  const std::string id = json_str(c, "id");
  const int64_t n = std::max<int64_t>(0, json_int(c, "n", 0));
  if (kind == "coins") {
    data["coins"] = json_int(data, "coins") + n;
  } else if (kind == "copies") {
    Json& fighters = section("fighters");
    auto f = fighters.find(id);
    // Copies for a fighter without a record are dropped, not turned into a partial record.
    if (f != fighters.end() && f->is_object()) (*f)["copies"] = json_int(*f, "copies") + n;
  } else if (kind == "unlock") {
    if (!id.empty()) unlock(id);
  }
}

void Profile::queue_chest(int cards) {
  if (cards <= 0) return;
  Json chest = Json::array();
  if (server_owned()) {
    // One placeholder per card keeps the chest's size, which later decides its kind.
    for (int i = 0; i < cards; ++i) chest.push_back(card("wait", "", 0));
  } else {
    chest = roll_chest(cards);
  }
  Json& q = data["chests"];
  if (!q.is_array()) q = Json::array();
  q.push_back(std::move(chest));
}

namespace {
bool holds_wait(const Json& chest) {
  return chest.is_array() &&
         std::any_of(chest.begin(), chest.end(), [](const Json& c) { return json_str(c, "kind") == "wait"; });
}
}  // namespace

// Only a backend fills placeholders: without one they would block the queue
// for good, so the device deals them itself when the chest is opened.
bool Profile::chest_pending() {
  if (!server_owned()) return false;
  const Json& q = json_list(data, "chests");
  return !q.empty() && holds_wait(q.front());
}

Json Profile::open_chest() {
  Json& q = data["chests"];
  if (!q.is_array()) q = Json::array();
  // A queue entry that is not a list of cards holds nothing to open.
  while (!q.empty() && !q.front().is_array()) q.erase(q.begin());
  // Checked after the purge above, so the front entry is a list. An empty result means nothing was
  // removed or paid.
  if (q.empty() || chest_pending()) return Json::array();
  // A copy, because the erase below destroys the queue's own entry while the cards are still to be
  // paid and returned.
  Json cards = q.front();
  if (holds_wait(cards)) {
    // Rolls as many cards as the chest holds, so kind and doubling match its full size; cards that
    // are already real stay as they are.
    const Json rolled = roll_chest(static_cast<int>(cards.size()));
    for (size_t i = 0; i < cards.size() && i < rolled.size(); ++i) {
      if (json_str(cards[i], "kind") == "wait") cards[i] = rolled[i];
    }
  }
  // Removal and payout both come before save(), so the written record never holds a paid chest
  // that could be opened again.
  q.erase(q.begin());
  for (const auto& c : cards) give(c);
  save();
  tell(Json{{"do", "open_chest"}});
  profile_links::log_event("chest_open", Json{{"cards", cards.size()}});
  return cards;
}

// Linear between neighbouring curve points; a negative argument means the player's own trophies.
// 175 lies halfway from 100 (2.5) to 250 (4.5) and gives 3.5; above 3000 the level stays 20.
double Profile::bot_level_exact(int64_t trophies) {
  int64_t t = trophies < 0 ? json_int(data, "trophies") : trophies;
  t = std::max<int64_t>(t, 0);
  for (size_t i = 1; i < BOT_CURVE.size(); ++i) {
    const auto& b = BOT_CURVE[i];
    if (b.trophies >= t) {
      const auto& a = BOT_CURVE[i - 1];
      const double f = static_cast<double>(t - a.trophies) / static_cast<double>(b.trophies - a.trophies);
      return a.level + (b.level - a.level) * f;
    }
  }
  return BOT_CURVE.back().level;
}

// Rounds up with a chance equal to the fraction, so 4.25 gives 5 in about a quarter of calls.
// Repeated calls may differ, and each one advances the shared rng.
int Profile::bot_level(int64_t trophies) {
  const double x = bot_level_exact(trophies);
  const double w = std::floor(x);
  const double u = rng.randf();
  const int level = static_cast<int>(u < x - w ? w + 1 : w);
  return std::clamp(level, 1, max_level());
}

double Profile::bot_ease() { return bot_ease_for(json_int(data, "matches")); }

double Profile::bot_ease_for(int64_t played) {
  if (played < 0 || played >= static_cast<int64_t>(BOT_EASE.size())) return 0.0;
  return BOT_EASE[static_cast<size_t>(played)];
}

}  // namespace qv
