// The roster (levels, upgrades, unlocks for pearls) and the player's identity:
// name, avatar and the three battle words; and the end of the tutorial.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"

namespace qv {
namespace {

// Reads and changes the fighters' records in Profile::data, spends copies, coins and pearls on
// them, and keeps the player's name, avatar and battle words. The setters do their checks first,
// then change the record, save it and pass the move to tell(). Typed names and words go through
// trim_cut and the word filter before they are stored. Lists of fighters are built by walking the
// unit table, so saved ids that the table lacks are left out.
constexpr int64_t DAY = 86400;

// Null when the fighter has no proper record, so callers test it first; upgrade() may skip the
// test because can_upgrade has just passed.
Json* fighter_rec(std::string_view id) {
  Json& fighters = Profile::data["fighters"];
  if (!fighters.is_object()) return nullptr;
  auto it = fighters.find(id);
  if (it == fighters.end() || !it->is_object()) return nullptr;
  return &*it;
}

// A missing or damaged level is pulled into 1 to max_level(), so level - 1 is never a negative
// index.
int64_t level_of(const Json& f) { return std::clamp<int64_t>(json_int(f, "level", 1), 1, Profile::max_level()); }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Length of the UTF-8 sequence that starts with byte c; 0 for a byte that
// cannot start one.
size_t seq_len(unsigned char c) {
  if (c < 0x80) return 1;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms, so
  // they fall through to 0.
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  // Lead bytes above 0xF4 would encode values past U+10FFFF.
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

Json default_emotes(bool english) {
  Json out = Json::array();
  for (auto w : english ? Profile::EMOTES_DEFAULT_EN : Profile::EMOTES_DEFAULT) out.push_back(std::string(w));
  return out;
}

}  // namespace

// ---- the roster ----

std::vector<std::string> Profile::unlocked_ids() {
  std::vector<std::string> out;
  const Json& fighters = json_obj(data, "fighters");
  // Table order, not save order; cycle_avatar steps through this same order.
  for (const auto& id : unit_ids()) {
    if (json_bool(json_obj(fighters, id), "unlocked")) out.push_back(id);
  }
  return out;
}

// Covers locked fighters too; one without a record is listed at level 1.
Json Profile::levels() {
  Json out = Json::object();
  const Json& fighters = json_obj(data, "fighters");
  for (const auto& id : unit_ids()) out[id] = level_of(json_obj(fighters, id));
  return out;
}

// Copies and coins for the next level. Row level - 1 holds the step up from level, so level 1
// reads row 0. An empty array means no further upgrade, at the level cap or at the end of the
// table.
Json Profile::upgrade_cost(std::string_view id) {
  const int64_t level = level_of(json_obj(json_obj(data, "fighters"), id));
  if (level >= max_level() || level - 1 >= static_cast<int64_t>(UPGRADE.size())) return Json::array();
  const auto& c = UPGRADE[static_cast<size_t>(level - 1)];
  return Json::array({c[0], c[1]});
}

bool Profile::can_upgrade(std::string_view id) {
  const Json* f = fighter_rec(id);
  if (!f || !Defs::UNITS.has(id) || !json_bool(*f, "unlocked")) return false;
  const Json cost = upgrade_cost(id);
  // Must come before cost[0] and cost[1] are read.
  if (cost.empty()) return false;
  return json_int(*f, "copies") >= cost[0].get<int64_t>() && json_int(data, "coins") >= cost[1].get<int64_t>();
}

bool Profile::upgrade(std::string_view id) {
  if (!can_upgrade(id)) return false;
  // Read before the level is raised, which would select the next row's price.
  const Json cost = upgrade_cost(id);
  Json& f = *fighter_rec(id);
  f["copies"] = json_int(f, "copies") - cost[0].get<int64_t>();
  data["coins"] = json_int(data, "coins") - cost[1].get<int64_t>();
  const int64_t level = level_of(f) + 1;
  f["level"] = level;
  // Only this level-up's skin may be named by the level-up show.
  skin_opened.clear();
  open_skin_offer(id);
  save();
  tell(Json{{"do", "upgrade"}, {"id", std::string(id)}});
  profile_links::log_event("upgrade", Json{{"fighter", std::string(id)}, {"level", level}});
  return true;
}

// An unknown id costs 0, so unlock_fighter checks that the fighter exists before it asks for the
// price.
int Profile::unlock_price(std::string_view id) {
  const UnitDef* u = Defs::UNITS.find(id);
  if (!u) return 0;
  return UNLOCK_PEARLS[static_cast<size_t>(std::clamp(u->rarity, 0, 2))];
}

// A refusal is named by its reason, tested in the order no_fighter, owned, pearls: a fighter
// already owned is reported as such even when pearls are short.
std::string Profile::unlock_fighter(std::string_view id) {
  Json* f = fighter_rec(id);
  if (!f || !Defs::UNITS.has(id)) return "no_fighter";
  if (json_bool(*f, "unlocked")) return "owned";
  const int price = unlock_price(id);
  const int64_t pearls = json_int(data, "pearls");
  if (pearls < price) return "pearls";
  data["pearls"] = pearls - price;
  (*f)["unlocked"] = true;
  Json& pieces = trail()["pieces"];
  pieces.erase(std::string(id));
  save();
  tell(Json{{"do", "unlock_fighter"}, {"id", std::string(id)}});
  profile_links::log_event("fighter_unlock", Json{{"fighter", std::string(id)}, {"pearls", price}});
  return "";
}

// ---- name ----

std::string Profile::trim_cut(std::string_view text, size_t max_chars) {
  size_t a = 0, b = text.size();
  while (a < b && is_blank(text[a])) ++a;
  while (b > a && is_blank(text[b - 1])) --b;
  std::string out;
  size_t chars = 0;
  // Counts characters, not bytes: with a limit of 3, "añbc" becomes "añb", which is four bytes
  // long. A sequence is copied whole or not at all.
  for (size_t i = a; i < b && chars < max_chars;) {
    const size_t n = seq_len(static_cast<unsigned char>(text[i]));
    // A sequence that would run past the trimmed end is broken. Only its first byte is skipped, so
    // a good character right behind it is still kept.
    bool ok = n > 0 && i + n <= b;
    for (size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      ++i;  // a broken byte is dropped
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
    ++chars;
  }
  // The cut may leave blanks at the end.
  while (!out.empty() && is_blank(out.back())) out.pop_back();
  return out;
}

std::string Profile::display_name() {
  // npos lifts the length limit; blanks at the ends and broken bytes are still removed.
  const std::string name = trim_cut(json_str(data, "name"), std::string::npos);
  return name.empty() ? std::string(T::t("player")) : name;
}

std::string Profile::random_name() {
  // Not Profile::rng, which the daily deals draw from.
  Rng& r = Rng::unseeded();
  const NameWord& w = NAME_WORDS[static_cast<size_t>(r.randi_range(0, NAME_WORDS.size() - 1))];
  return std::string(T::arabic() ? w.ar : w.en) + std::to_string(r.randi_range(10, 999));
}

int64_t Profile::rename_wait() {
  const int64_t at = json_int(data, "name_at");
  // Without a usable name or a stored time there is nothing to wait for, so the first naming is
  // free.
  if (trim_cut(json_str(data, "name"), NAME_LONGEST).empty() || at <= 0) return 0;
  return std::max<int64_t>(0, at + int64_t{RENAME_DAYS} * DAY - clock::unix_now());
}

bool Profile::rename(std::string_view text) {
  // Both the text as typed and the cut name must be clean: a blocked word
  // past the cut still refuses, and a cut must not leave one behind.
  const std::string name = trim_cut(text, NAME_LONGEST);
  if (name.empty() || !WordFilter::is_clean(text) || !WordFilter::is_clean(name)) return false;
  // Stands before the wait check: confirming the same name succeeds during the wait and does not
  // restart it.
  if (name == json_str(data, "name")) return true;
  if (rename_wait() > 0) return false;
  data["name"] = name;
  data["name_at"] = clock::unix_now();
  save();
  tell(Json{{"do", "rename"}, {"name", name}});
  return true;
}

// ---- avatar ----

bool Profile::set_avatar(std::string_view id) {
  const Json* f = fighter_rec(id);
  if (!f || !Defs::UNITS.has(id) || !json_bool(*f, "unlocked")) return false;
  data["avatar"] = std::string(id);
  save();
  tell(Json{{"do", "set_avatar"}, {"id", std::string(id)}});
  return true;
}

void Profile::cycle_avatar(int step) {
  const std::vector<std::string> ids = unlocked_ids();
  if (ids.empty()) return;
  const int64_t n = static_cast<int64_t>(ids.size());
  const std::string cur = json_str(data, "avatar");
  int64_t pos = -1;  // an avatar not among them stands just before the first
  for (int64_t i = 0; i < n; ++i) {
    if (ids[static_cast<size_t>(i)] == cur) pos = i;
  }
  // The second modulo handles steps below zero: with 4 fighters, pos 0 and step -1, -1 % 4 is -1,
  // and adding 4 gives 3, the last one.
  const int64_t next = (((pos + step) % n) + n) % n;
  set_avatar(ids[static_cast<size_t>(next)]);
}

// ---- battle words ----

Json& Profile::emotes() {
  if (!data.is_object()) data = Json::object();
  Json& e = data["emotes"];
  const bool strings = e.is_array() && std::all_of(e.begin(), e.end(), [](const Json& w) { return w.is_string(); });
  // Anything but exactly three strings is replaced by the defaults, so callers can index 0 to 2.
  if (!e.is_array() || e.size() != 3 || !strings) e = default_emotes(false);
  const bool english = !T::arabic();
  // Untouched defaults follow the language. The whole list is compared, so one word of the
  // player's own keeps all three as they are.
  if (english && e == default_emotes(false)) e = default_emotes(true);
  if (!english && e == default_emotes(true)) e = default_emotes(false);
  return e;
}

bool Profile::set_emote(int i, std::string_view text) {
  if (i < 0 || i > 2) return false;
  std::string s(text);
  for (char& c : s) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  // Keeps only the first word: in "  hi there" a is 2 and b is 4, which gives "hi".
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  const size_t b = s.find(' ', a);
  // The first word and its cut must both be clean, as for names.
  const std::string first = s.substr(a, b == std::string::npos ? std::string::npos : b - a);
  const std::string word = trim_cut(first, EMOTE_MAX);
  if (word.empty() || !WordFilter::is_clean(first) || !WordFilter::is_clean(word)) return false;
  // emotes() repairs the list to three entries first, so the index is valid.
  emotes()[static_cast<size_t>(i)] = word;
  save();
  tell(Json{{"do", "set_emote"}, {"i", i}, {"word", word}});
  return true;
}

// ---- records of play ----

std::string Profile::favourite() {
  const Json& picks = json_obj(data, "picks");
  std::string best;
  int64_t most = 0;
  for (auto it = picks.begin(); it != picks.end(); ++it) {
    const int64_t n = json_int(picks, it.key());
    // Strictly greater: a tie keeps the fighter met first, and counts of zero or less never win.
    if (n > most) {
      most = n;
      best = it.key();
    }
  }
  return best;
}

int Profile::win_rate() {
  const int64_t matches = json_int(data, "matches");
  if (matches <= 0) return 0;
  const int64_t wins = std::clamp<int64_t>(json_int(data, "wins"), 0, matches);
  // Percent rounded to nearest in whole numbers, halves up: 2 wins in 3 matches give 403 / 6 = 67.
  return static_cast<int>((200 * wins + matches) / (2 * matches));
}

void Profile::finish_tutorial(int64_t coins, int cards) {
  if (json_bool(data, "tutorial_done")) return;
  // Set before offer_bundles is called, which does nothing while the flag is off.
  data["tutorial_done"] = true;
  data["coins"] = json_int(data, "coins") + std::max<int64_t>(0, coins);
  queue_chest(cards);
  if (!server_owned()) offer_bundles(clock::unix_now());
  save();
  tell(Json{{"do", "finish_tutorial"}});
  profile_links::log_event("tutorial_finish", Json::object());
}

}  // namespace qv
