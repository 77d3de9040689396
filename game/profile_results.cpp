// Paying a finished battle into the save: trophies, the streak and its coin
// bonus, coins, a chest, quest progress, lifetime totals, history and season
// points. Squad battles through record_match, arena battles through
// record_battle.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {
using profile_links::whole;

// Turns a battle's rank and figures into changes of the save. Both record methods call
// ensure_daily first, so that progress lands in today's quests, then settle trophies, streak and
// coins in that order, because the coin bonus comes from the new streak. Quests, totals, peak,
// history and season points follow, and the save comes after them. A player who was away too long
// still has the battle counted, but gets no coins or quest progress and loses the streak. The
// outcome is also left in last.
constexpr size_t HISTORY_MAX = 8;

// A number of a record as a whole number, cut toward zero; reals are
// accepted because numbers read back from files and wires are reals.

double real(const Json& j, std::string_view key, double def = 0.0) {
  if (!j.is_object()) return def;
  auto it = j.find(key);
  if (it == j.end() || !it->is_number()) return def;
  const double d = it->get<double>();
  // Infinity and NaN give the default, so they do not reach the comparisons and sums of the
  // callers.
  return std::isfinite(d) ? d : def;
}

// A share that just reaches AWAY_SHARE already counts as away; a missing one counts as 0.
bool away_of(const Json& stats) { return real(stats, "away", 0.0) >= Profile::AWAY_SHARE; }

int pick(const std::vector<int>& list, int rank) {
  if (list.empty()) return 0;
  // Ranks start at 1, and one outside the list takes the nearest end: rank 5 in a list of three
  // reads the third value.
  const int i = std::clamp(rank, 1, static_cast<int>(list.size())) - 1;
  return list[static_cast<size_t>(i)];
}

// Applies a trophy change under the loss protection; returns the change made.
int64_t change_trophies(int64_t table_change, bool away) {
  int64_t c = table_change;
  // Being away cancels a gain but not a loss.
  if (away && c > 0) c = 0;
  const int64_t before = json_int(Profile::data, "trophies");
  if (c < 0) {
    // Judged by the trophies held before the battle, so the protection does not depend on where
    // the loss would end.
    if (before < Profile::SAFE_TROPHIES) {
      c = 0;
    } else if (before < Profile::SOFT_TROPHIES) {
      // A loss of 3 becomes 1, and a loss of 1 becomes none.
      c /= 2;  // toward zero
    }
  }
  const int64_t after = std::max<int64_t>(0, before + c);
  Profile::data["trophies"] = after;
  // The change really applied, which can be smaller than the table's after protection and the
  // floor at 0.
  return after - before;
}

// Grows or ends the streak; returns the coin bonus in tenths (0 to 5).
int streak_step(bool keeps) {
  const int64_t streak = keeps ? json_int(Profile::data, "streak") + 1 : 0;
  Profile::data["streak"] = streak;
  // The first good result earns nothing extra: a streak of 1 gives 0, 2 gives 1, and 6 or more
  // gives 5.
  return streak >= 2 ? static_cast<int>(std::min<int64_t>(5, streak - 1)) : 0;
}

// base × (1 + tenths / 10), rounded to the nearest whole number, halves up.
int64_t with_bonus(int64_t base, int tenths) {
  const int64_t x = base * (10 + tenths);
  // 45 with 3 tenths is 585, and 590 / 10 gives 59. The second branch is needed because division
  // cuts toward zero: -25 must become -2, not -3.
  return x >= 0 ? (x + 5) / 10 : -((-x + 4) / 10);
}

void add_coins(int64_t n) { Profile::data["coins"] = json_int(Profile::data, "coins") + n; }

void advance_quests(const Json& figures, bool arena) {
  // Looks up with find, so a save without quests is left alone rather than given an empty section.
  auto q = Profile::data.find("quests");
  if (q == Profile::data.end() || !q->is_object()) return;
  auto l = q->find("list");
  if (l == q->end() || !l->is_array()) return;
  Json& list = *l;
  for (auto& e : list) {
    if (!e.is_object() || json_bool(e, "claimed")) continue;
    const Profile::QuestRow* row = Profile::quest_row(json_str(e, "id"));
    // Arena battles do not move squad quests.
    if (!row || (arena && row->squad)) continue;
    int64_t amount = 0;
    if (row->fighter) {
      // picks is an object keyed by fighter, so the number for the quest's own fighter is taken
      // from inside it.
      amount = whole(json_obj(figures, "picks"), json_str(e, "fighter"));
    } else {
      amount = whole(figures, row->stat);
    }
    amount = std::max<int64_t>(0, amount);
    const int64_t progress = whole(e, "progress");
    // A best quest keeps the largest single battle and the others add up: from 20 with 25 new
    // gems, gems_one stands at 25 and gems at 45.
    const int64_t next = row->best ? std::max(progress, amount) : progress + amount;
    // The cap means a claim or a display never sees more than the goal.
    e["progress"] = std::min<int64_t>(next, row->goal);
  }
}

Json& stats_section() {
  Json& s = Profile::data["stats"];
  if (!s.is_object()) s = Json::object();
  return s;
}

void add_stat(std::string_view key, int64_t n) {
  Json& s = stats_section();
  s[std::string(key)] = json_int(s, key) + n;
}

void keep_best_streak() {
  Json& s = stats_section();
  // Needs the new streak, so it runs after streak_step.
  s["best_streak"] = std::max(json_int(s, "best_streak"), json_int(Profile::data, "streak"));
}

void add_picks(const Json& picks) {
  if (!picks.is_object()) return;
  Json& p = Profile::data["picks"];
  if (!p.is_object()) p = Json::object();
  for (auto it = picks.begin(); it != picks.end(); ++it) {
    const int64_t n = whole(picks, it.key());
    // Entries that are not numbers read as 0 and are skipped here too.
    if (n <= 0) continue;
    p[it.key()] = json_int(p, it.key()) + n;
  }
}

void push_history(Json entry) {
  Json& h = Profile::data["history"];
  if (!h.is_array()) h = Json::array();
  h.insert(h.begin(), std::move(entry));
  while (h.size() > HISTORY_MAX) h.erase(h.end() - 1);
}

void keep_peak() {
  // Only ever raised here; league_reached relies on it after trophies fall.
  Profile::data["peak"] = std::max(json_int(Profile::data, "peak"), json_int(Profile::data, "trophies"));
}

}  // namespace

// The lists start at first place. One may be shorter than the mode's number of places, like the
// four-entry list of "last"; pick() then gives its end value for higher numbers.
const std::array<Profile::BattlePay, 3> Profile::BATTLE_PAY = {{
    {"gems", 3, {8, 0, -8}, {4, 2, 1}, 1, {2, 4, 4}, {30, 16, 0}},
    {"last",
     16,
     {10, 8, 6, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, -6, -6, -7},
     {5, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, 0, 0},
     3,
     {1, 2, 3, 4},
     {48, 40, 32, 26, 22, 18, 14, 12, 10, 8, 6, 4, 2, 0, 0, 0}},
    {"duo", 8, {10, 6, 3, 1, -2, -4, -6, -8}, {5, 4, 3, 3, 2, 2, 1, 0}, 2, {1, 2, 4}, {48, 32, 24, 18, 12, 8, 4, 0}},
}};

const Profile::BattlePay* Profile::battle_pay_of(std::string_view mode) {
  for (const auto& p : BATTLE_PAY) {
    if (p.mode == mode) return &p;
  }
  return nullptr;
}

int Profile::battle_pay(std::string_view mode, std::string_view key, int rank) {
  const BattlePay* p = battle_pay_of(mode);
  if (!p) return 0;
  if (key == "trophies") return pick(p->trophies, rank);
  if (key == "cards") return pick(p->cards, rank);
  if (key == "tribe") return pick(p->tribe, rank);
  if (key == "coins") return pick(p->coins, rank);
  return 0;
}

int64_t Profile::battle_coins(std::string_view mode, int rank, double seconds, int64_t kos, int64_t gems) {
  // Must come before the clamp, which would let NaN through.
  if (!std::isfinite(seconds)) seconds = 0.0;
  const double played = std::clamp(seconds, 0.0, static_cast<double>(BATTLE_SECONDS));
  // Coins in proportion to the time played, rounded to nearest; half of BATTLE_SECONDS earns half
  // of BATTLE_COINS. played is a double, so the division does not cut early.
  const int64_t time_coins = static_cast<int64_t>(std::floor(BATTLE_COINS * played / BATTLE_SECONDS + 0.5));
  return time_coins + battle_pay(mode, "coins", rank) + BATTLE_KO_COINS * std::max<int64_t>(0, kos) +
         std::max<int64_t>(0, gems);
}

void Profile::record_match(int rank, int64_t gems, const Json& stats_in) {
  const Json stats = stats_in.is_object() ? stats_in : Json::object();
  ensure_daily();
  const int place = std::clamp(rank, 1, static_cast<int>(TROPHIES_BY_RANK.size()));
  const size_t at = static_cast<size_t>(place - 1);
  const bool away = away_of(stats);
  const bool top = place <= 3;

  const int64_t change = change_trophies(TROPHIES_BY_RANK[at], away);
  const int tenths = streak_step(top && !away);
  // The bonus applies to the base of 20 and the gems together: 25 gems on a streak of 3 give 45 ×
  // 1.2 = 54.
  const int64_t coins = away ? 0 : with_bonus(20 + std::max<int64_t>(0, gems), tenths);
  add_coins(coins);

  const int64_t matches = json_int(data, "matches") + 1;
  data["matches"] = matches;
  if (place == 1 && !away) data["wins"] = json_int(data, "wins") + 1;
  const int64_t best = json_int(data, "best");
  // A best of 0 or less means no place yet; otherwise a lower place is better.
  if (!away && (best <= 0 || place < best)) data["best"] = place;

  const int cards = away ? 0 : CHEST_CARDS_BY_RANK[at];
  queue_chest(cards);

  if (!away) {
    // A copy, so the added matches and top3 do not end up in the log row, which is filled from
    // stats.
    Json figures = stats;
    figures["matches"] = 1;
    figures["top3"] = top ? 1 : 0;
    advance_quests(figures, false);
  }

  last = Json{{"trophies", change},
              {"coins", coins},
              {"cards", cards},
              {"streak", json_int(data, "streak")},
              {"bonus", tenths / 10.0}};

  // Lifetime totals do not test away, unlike coins and quests.
  if (top) add_stat("top3", 1);
  for (const char* k : {"busts", "monsters", "gems", "fusions", "chests", "powers", "seconds"}) {
    add_stat(k, std::max<int64_t>(0, whole(stats, k)));
  }
  keep_best_streak();
  keep_peak();
  if (!server_owned()) offer_bundles(clock::unix_now());
  add_picks(json_obj(stats, "picks"));
  push_history(Json{{"rank", place}, {"gems", gems}, {"trophies", change}});
  season_add("match", away ? 0 : SeasonRules::by_rank(place));
  save();

  Json props{{"rank", place}, {"gems", gems}, {"trophies", json_int(data, "trophies")}, {"match_no", matches}};
  for (auto it = stats.begin(); it != stats.end(); ++it) {
    // Keys already set win, so a gems figure in stats cannot replace the gems argument.
    if (!props.contains(it.key())) props[it.key()] = it.value();
  }
  profile_links::log_event("match_end", props);
}

void Profile::record_battle(std::string_view mode, int rank, const Json& stats_in) {
  const BattlePay* pay = battle_pay_of(mode);
  // An unknown mode returns before anything is changed.
  if (!pay) return;
  const Json stats = stats_in.is_object() ? stats_in : Json::object();
  ensure_daily();
  const int place = std::clamp(rank, 1, pay->places);
  const bool away = away_of(stats);
  const bool gems_mode = mode == "gems";

  const int64_t change = change_trophies(battle_pay(mode, "trophies", place), away);
  const int tenths = streak_step(place <= pay->top && !away);
  const double seconds = real(stats, "seconds");
  const int64_t kos = std::max<int64_t>(0, whole(stats, "kos"));
  // Only the gems mode pays and counts gems; elsewhere they are 0.
  const int64_t gems = gems_mode ? std::max<int64_t>(0, whole(stats, "taken")) : 0;
  const int64_t coins = away ? 0 : with_bonus(battle_coins(mode, place, seconds, kos, gems), tenths);
  add_coins(coins);

  data["matches"] = json_int(data, "matches") + 1;
  if (place == 1 && !away) {
    data["wins"] = json_int(data, "wins") + 1;
    // Only a win touches best here; other arena places are not compared with squad ranks.
    data["best"] = 1;
  }

  const int cards = away ? 0 : battle_pay(mode, "cards", place);
  queue_chest(cards);

  // The gems mode has three places, so place <= 3 would hold for each battle; there only the win
  // counts.
  const bool top3 = gems_mode ? place == 1 : place <= 3;
  const std::string fighter = json_str(stats, "fighter");
  const int64_t secs_whole = std::max<int64_t>(0, whole(stats, "seconds"));
  if (!away) {
    // Built afresh rather than copied, so only these figures can move quests. kos fill busts, and
    // survived means the upper half: place 8 of 16 counts, but of 3 places only the first.
    Json figures{{"matches", 1},
                 {"seconds", secs_whole},
                 {"gems", gems},
                 {"top3", top3 ? 1 : 0},
                 {"picks", Json::object()},
                 {"busts", kos},
                 {"survived", 2 * place <= pay->places ? 1 : 0}};
    if (!fighter.empty()) figures["picks"][fighter] = 1;
    advance_quests(figures, true);
  }

  last =
      Json{{"trophies", change},     {"coins", coins},           {"cards", cards}, {"streak", json_int(data, "streak")},
           {"bonus", tenths / 10.0}, {"mode", std::string(mode)}};

  if (top3) add_stat("top3", 1);
  add_stat("gems", gems);
  add_stat("seconds", secs_whole);
  keep_best_streak();
  keep_peak();
  if (!server_owned()) offer_bundles(clock::unix_now());
  // Only ids from the unit table enter the lifetime picks that favourite() reads.
  if (Defs::UNITS.has(fighter)) add_picks(Json{{fighter, 1}});
  push_history(Json{{"rank", place}, {"gems", gems}, {"trophies", change}, {"mode", std::string(mode)}});
  season_add("match", away ? 0 : SeasonRules::by_battle(mode, place));
  save();
}

Json Profile::match_stats(const SquadStats& s, double seconds, bool survived) {
  Json picks = Json::object();
  for (const auto& [id, n] : s.stat_picks) picks[id] = n;
  // Tested before the cast, because converting NaN or infinity to an integer is undefined.
  const int64_t secs = std::isfinite(seconds) && seconds > 0 ? static_cast<int64_t>(std::trunc(seconds)) : 0;
  // The keys must match the stat names in QUESTS and the totals that record_match reads. matches
  // and top3 are absent because record_match adds them itself.
  return Json{{"monsters", s.stat_monsters},
              {"gems", s.stat_gems},
              {"chests", s.stat_chests},
              {"fusions", s.stat_fusions},
              {"powers", s.stat_powers},
              {"busts", s.stat_busts},
              {"picks", picks},
              {"seconds", secs},
              {"coins_got", s.stat_coins},
              {"spells", s.stat_spells},
              {"rampages", s.stat_rampages},
              {"bosses", s.stat_bosses},
              {"royal", s.stat_royal},
              {"most", s.stat_most},
              {"survived", survived ? 1 : 0}};
}

}  // namespace qv
