/*
 * Keeps the arena record inside Profile::data and turns battle results into points, form,
 * challenge progress and seals. A battle goes through record, which saves and returns a result
 * object; moved and backed take such an object, adjust the stored points and return a changed
 * copy. state and today create or repair the sections that are written to, while the plain readers
 * create nothing. Daily draws are seeded with the day or the cycle number, so the same date gives
 * the same draw again.
 */
#include "game/arena_rank.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/clock.hpp"
#include "core/format.hpp"
#include "core/hash.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/profile.hpp"
#include "game/season_rules.hpp"
#include "sim/brawl_rules.hpp"
#include "text/text.hpp"

namespace qv {

std::string ArenaRank::fake_day;

namespace {

constexpr int64_t kDay = 86400;

// Returns a reference into parent. A missing or wrongly typed value is replaced by an empty
// object, so a damaged save cannot make later key access throw.
Json& object_at(Json& parent, std::string_view key) {
  Json& v = parent[std::string(key)];
  if (!v.is_object()) v = Json::object();
  return v;
}

int64_t whole(const Json& j, std::string_view key) { return json_int(j, key, 0); }

// Battle record flags may come as truth values or as counts.
bool truth(const Json& j, std::string_view key) {
  auto it = j.find(key);
  if (it == j.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0.0;
  return false;
}

// Best place fields keep the lowest place; 0 or missing means none yet.
void keep_best(Json& rec, std::string_view field, int place) {
  const int64_t best = json_int(rec, field, 0);
  if (best <= 0 || best > place) rec[std::string(field)] = place;
}

// e is a place on the solo scale; record adds the step and clamps the sum to 0..1.
double form_step(int e) {
  if (e <= 1) return 0.12;
  if (e <= 3) return 0.06;
  if (e <= 5) return 0.02;
  if (e <= 9) return -0.03;
  return -0.07;
}

// What one battle counts toward a challenge ("back" only through backed).
int64_t battle_count(std::string_view id, int place, int solo_place, int64_t kos, const Json& b) {
  // Judged on the solo scale: a duo in place 2 (solo 3) counts, one in place 3 (solo 5) does not.
  if (id == "top3") return solo_place <= 3 ? 1 : 0;
  if (id == "win") return place == 1 ? 1 : 0;
  if (id == "kos") return kos;
  if (id == "play") return 1;
  if (id == "crown") return truth(b, "crown") ? 1 : 0;
  if (id == "night") return truth(b, "night") ? 1 : 0;
  if (id == "back") return 0;
  // crates, relics, rolls, jars, spring, wind, tools: counts of the same key
  return std::max<int64_t>(0, whole(b, id));
}

bool list_has(const Json& list, std::string_view id) {
  if (!list.is_array()) return false;
  return std::any_of(list.begin(), list.end(), [&](const Json& v) { return v.is_string() && v.get<std::string>() == id; });
}

Json make_result(int64_t before, int64_t after, int64_t gain, bool up, Json done, int64_t bonus, std::string seal) {
  return Json{{"before", before}, {"after", after}, {"gain", gain}, {"up", up},
              {"done", std::move(done)}, {"bonus", bonus}, {"seal", std::move(seal)}};
}

}  // namespace

// Counters that are missing or not numbers become 0; the rest of the record is kept. Nothing is
// saved here, so a caller that changes the record must call Profile::save.
Json& ArenaRank::state() {
  if (!Profile::data.is_object()) Profile::data = Json::object();
  Json& st = object_at(Profile::data, KEY);
  for (const char* k : {"points", "played", "wins", "best", "kos", "top3"}) {
    auto it = st.find(k);
    if (it == st.end() || !it->is_number()) st[k] = 0;
  }
  if (!st["heroes"].is_object()) st["heroes"] = Json::object();
  if (!st["seals"].is_object()) st["seals"] = Json::object();
  return st;
}

double ArenaRank::form() {
  const Json& st = json_obj(Profile::data, KEY);
  auto it = st.find("form");
  if (it == st.end() || !it->is_number()) return FORM_START;
  const double f = it->get<double>();
  // clamp would let NaN through, so it is caught first.
  if (!std::isfinite(f)) return FORM_START;
  return std::clamp(f, 0.0, 1.0);
}

// Relies on RANKS rising by threshold: the last one reached wins, so 250 points give index 2.
// Negative points give 0.
int ArenaRank::rank_of(int64_t points) {
  int r = 0;
  for (size_t i = 0; i < RANKS.size(); ++i) {
    if (points >= RANKS[i].at) r = static_cast<int>(i);
  }
  return r;
}

// 250 points lie between 200 and 360, giving 50 / 160 = 0.3125. The top rank returns early because
// r + 1 would run past the table.
double ArenaRank::progress(int64_t points) {
  const int r = rank_of(points);
  if (r >= static_cast<int>(RANKS.size()) - 1) return 1.0;
  const double lo = RANKS[static_cast<size_t>(r)].at;
  const double hi = RANKS[static_cast<size_t>(r) + 1].at;
  return std::clamp((static_cast<double>(points) - lo) / (hi - lo), 0.0, 1.0);
}

std::string ArenaRank::day() {
  if (!fake_day.empty()) {
    int64_t d = 0;
    if (day_number(fake_day, &d)) return fake_day;
    log::f("ARENA", "fake day \"%s\" is not a date, using today", fake_day);
  }
  return SeasonRules::date_text(clock::unix_now());
}

bool ArenaRank::day_number(std::string_view text, int64_t* out) {
  // "YYYY-MM-DD": digits only, month 1..12, day within the month.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  auto digits = [&](size_t from, size_t n, int64_t* v) {
    int64_t x = 0;
    for (size_t i = from; i < from + n; ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      x = x * 10 + (text[i] - '0');
    }
    *v = x;
    return true;
  };
  int64_t y = 0, m = 0, d = 0;
  if (!digits(0, 4, &y) || !digits(5, 2, &m) || !digits(8, 2, &d)) return false;
  if (m < 1 || m > 12 || d < 1) return false;
  // February is listed with 29 days; the leap test below then refuses 2023-02-29 but lets
  // 2024-02-29 pass.
  static constexpr int kMonthDays[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > kMonthDays[m - 1] || (m == 2 && d == 29 && !leap)) return false;
  // Days from the civil date (proleptic Gregorian).
  const int64_t yy = y - (m <= 2 ? 1 : 0);
  // Years start in March here, so the leap day comes last. 1970-01-01 has yy 1969, era 4, yoe 369,
  // doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  const int64_t era = (yy >= 0 ? yy : yy - 399) / 400;
  const int64_t yoe = yy - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  *out = era * 146097 + doe - 719468;
  return true;
}

// Fisher-Yates shuffle seeded by mode and cycle, so an order can be rebuilt at any time and is
// never stored. Changing the seed text or the list in BrawlRules changes the twists of past and
// coming days alike.
std::vector<std::string_view> ArenaRank::twist_cycle(std::string_view mode, int64_t cycle) {
  std::vector<std::string_view> order = BrawlRules::twists_of(mode);
  const std::string seed_text = "tw" + std::string(mode) + std::to_string(cycle);
  Rng rng(Hasher().add(std::string_view(seed_text)).value());
  for (size_t i = order.size(); i-- > 1;) {
    const size_t j = rng.randi() % (i + 1);
    std::swap(order[i], order[j]);
  }
  return order;
}

std::string ArenaRank::twist_of(std::string_view mode, std::string_view on_day) {
  const std::string text = on_day.empty() ? day() : std::string(on_day);
  int64_t d = 0;
  if (!day_number(text, &d)) {
    log::f("ARENA", "twist asked for \"%s\", which is not a date", text);
    return "";
  }
  const int64_t n = static_cast<int64_t>(BrawlRules::twists_of(mode).size());
  if (n == 0) return "";
  // Noon of the day over whole days is the day number itself.
  const int64_t noon = d * kDay + kDay / 2;
  d = noon / kDay - (noon % kDay < 0);
  // Division rounds toward zero, so a negative remainder takes one more off. With n = 5, day 12 is
  // cycle 2, slot 2, and day -1 is cycle -1, slot 4.
  const int64_t c = d / n - (d % n < 0);
  std::vector<std::string_view> order = twist_cycle(mode, c);
  if (n >= 2) {
    const auto before = twist_cycle(mode, c - 1);
    // A cycle that would open with the twist closing the one before exchanges its first two
    // entries. With three or more twists this leaves the last entry alone, so the earlier cycle's
    // raw order already shows its true last twist.
    if (order.front() == before.back()) std::swap(order[0], order[1]);
  }
  const int64_t at = ((d % n) + n) % n;
  return std::string(order[static_cast<size_t>(at)]);
}

// Compares dates, so a mark from an earlier day lapses without being cleared.
bool ArenaRank::twist_played(std::string_view mode) {
  return json_str(json_obj(json_obj(Profile::data, KEY), "twisted"), mode) == day();
}

void ArenaRank::twist_mark(std::string_view mode) {
  object_at(state(), "twisted")[std::string(mode)] = day();
  Profile::save();
}

// If leaving out the last ground empties the pool, as with a list of one, the whole list is used.
// The pick is not stored: ground_played must be called for the next pick to avoid it.
std::string ArenaRank::next_ground(std::string_view mode, const std::vector<std::string>& list) {
  if (list.empty()) return "";
  const std::string last = json_str(json_obj(json_obj(Profile::data, KEY), "grounds"), mode);
  std::vector<const std::string*> pool;
  for (const auto& g : list) {
    if (g != last) pool.push_back(&g);
  }
  if (pool.empty()) {
    for (const auto& g : list) pool.push_back(&g);
  }
  return *pool[Rng::unseeded().randi() % pool.size()];
}

void ArenaRank::ground_played(std::string_view mode, std::string_view key) {
  object_at(state(), "grounds")[std::string(mode)] = std::string(key);
  Profile::save();
}

// Returns the record without saving it. A new day, or a list that is not exactly DAILY long,
// starts a new record and drops the old "got" and "done".
Json& ArenaRank::today() {
  Json& st = state();
  Json& daily = st["daily"];
  const std::string d = day();
  const bool whole_set = daily.is_object() && json_str(daily, "day") == d && json_list(daily, "ids").size() == DAILY;
  if (!whole_set) {
    const std::string seed_text = "lk" + d;
    Rng rng(Hasher().add(std::string_view(seed_text)).value());
    std::vector<std::string_view> ids;
    // Draws until enough different ids are found, refusing "win" beside "top3" because a win would
    // fulfil both. The seed is the day alone, so reordering CHALLENGES changes the draw.
    while (ids.size() < static_cast<size_t>(DAILY)) {
      const std::string_view id = CHALLENGES[rng.randi() % CHALLENGES.size()].id;
      const auto has = [&](std::string_view x) { return std::find(ids.begin(), ids.end(), x) != ids.end(); };
      if (has(id) || (id == "win" && has("top3")) || (id == "top3" && has("win"))) continue;
      ids.push_back(id);
    }
    Json list = Json::array();
    for (auto id : ids) list.push_back(std::string(id));
    daily = Json{{"day", d}, {"ids", std::move(list)}, {"got", Json::object()}, {"done", Json::object()}};
  }
  if (!daily["got"].is_object()) daily["got"] = Json::object();
  if (!daily["done"].is_object()) daily["done"] = Json::object();
  return daily;
}

Json& ArenaRank::hero(std::string_view fighter) {
  Json& heroes = state()["heroes"];
  Json& h = heroes[std::string(fighter)];
  if (!h.is_object()) h = Json{{"played", 0}, {"wins", 0}, {"best", 0}};
  return h;
}

// Places are clamped to the table, so the index is valid for any input. Solo place 3 with 2
// knock-outs gives 20 + 2 * 4 = 28; duo place 3 gives 10 + 8 = 18.
int ArenaRank::gain(int place, int64_t kos, bool duo) {
  const int n = duo ? static_cast<int>(DUO_PLACE.size()) : static_cast<int>(PLACE.size());
  const size_t i = static_cast<size_t>(std::clamp(place, 1, n) - 1);
  const int base = duo ? DUO_PLACE[i] : PLACE[i];
  return base + KO * static_cast<int>(std::clamp<int64_t>(kos, 0, 1000));
}

// A duo in place p has p - 1 pairs ahead of it, so place 2 becomes solo place 3 and place 8
// becomes 15.
int ArenaRank::as_solo(int place, bool duo) { return duo ? 2 * place - 1 : place; }

const ArenaRank::Challenge* ArenaRank::challenge(std::string_view id) {
  for (const auto& c : CHALLENGES) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// Counts one battle and saves; a second call with the same battle counts it again.
Json ArenaRank::record(int place_in, const Json& battle_in) {
  const Json battle = battle_in.is_object() ? battle_in : Json::object();
  Json& st = state();
  const bool duo = truth(battle, "duo");
  const int p = std::clamp(place_in, 1, duo ? static_cast<int>(DUO_PLACE.size()) : static_cast<int>(PLACE.size()));
  const int64_t k = std::clamp<int64_t>(whole(battle, "kos"), 0, 1000);
  const int e = as_solo(p, duo);
  const int64_t before = whole(st, "points");

  // At 60 points, solo place 16 with one knock-out (-9 + 4 = -5) costs nothing; at 82 it leaves
  // 77.
  int64_t g = gain(p, k, duo);
  if (g < 0 && before < RANKS[1].at) g = 0;  // no losses below the first rank
  int64_t points = std::max<int64_t>(0, before + g);

  st["played"] = whole(st, "played") + 1;
  st["kos"] = whole(st, "kos") + k;
  if (p == 1) st["wins"] = whole(st, "wins") + 1;
  if (e <= 3) st["top3"] = whole(st, "top3") + 1;
  // Duo places run to 8 and solo places to 16, so their bests are kept apart.
  const std::string_view best_field = duo ? "duo_best" : "best";
  keep_best(st, best_field, p);
  st["form"] = std::clamp(form() + form_step(e), 0.0, 1.0);

  const std::string fighter = json_str(battle, "hero");
  if (!fighter.empty()) {
    Json& h = hero(fighter);
    h["played"] = whole(h, "played") + 1;
    if (p == 1) h["wins"] = whole(h, "wins") + 1;
    keep_best(h, best_field, p);
  }

  Json& daily = today();
  int64_t bonus = 0;
  std::string seal;
  const std::string oath = json_str(battle, "oath");
  // Each oath's seal pays once for as long as the record lasts, not once a day.
  if (!oath.empty() && e <= 3 && !json_bool(st["seals"], oath, false)) {
    st["seals"][oath] = true;
    seal = oath;
    bonus += SEAL;
  }
  Json done = Json::array();
  for (const auto& idv : json_list(daily, "ids")) {
    if (!idv.is_string()) continue;
    const std::string id = idv.get<std::string>();
    const Challenge* c = challenge(id);
    // A finished challenge is skipped, so it pays once a day. For "kos" (goal 5), 2 in one battle
    // and 3 in the next reach 5 and pay 20.
    if (!c || json_bool(daily["done"], id, false)) continue;
    const int64_t got = whole(daily["got"], id) + battle_count(id, p, e, k, battle);
    daily["got"][id] = got;
    if (got >= c->goal) {
      daily["done"][id] = true;
      done.push_back(id);
      bonus += c->bonus;
    }
  }
  points += bonus;
  st["points"] = points;
  Profile::save();
  return make_result(before, points, g + bonus, rank_of(points) > rank_of(before), std::move(done), bonus, seal);
}

// Exchanges the solo points of old_place for those of new_place. Only the difference goes onto the
// current points, so bonuses already paid stay: moving from 5 to 4 adds 15 - 11 = 4.
Json ArenaRank::moved(const Json& result, int old_place, int new_place) {
  Json out = result.is_object() ? result : Json::object();
  Json& st = state();
  int64_t points = whole(st, "points");
  const int64_t k = std::max<int64_t>(0, json_int(out, "kos", 0));
  const int64_t before = out.contains("before") ? json_int(out, "before", points) : points;
  int64_t g_old = gain(old_place, k);
  int64_t g_new = gain(new_place, k);
  // Same floor as in record, judged by the points before the battle, so a loss that was never
  // taken is not paid back. Below 80 and without knock-outs, moving from 11 to 9 adds 1 - 0, not 1
  // - (-2).
  if (before < RANKS[1].at) {
    g_old = std::max<int64_t>(0, g_old);
    g_new = std::max<int64_t>(0, g_new);
  }
  points = std::max<int64_t>(0, points + g_new - g_old);
  st["points"] = points;
  out["after"] = points;
  out["gain"] = json_int(out, "gain", 0) + (g_new - g_old);
  Profile::save();
  return out;
}

// Adds BACK on each call, plus the "back" challenge's bonus if it was drawn today and is not done:
// 8 + 15 = 23 the first time, 8 after that. battle_count gives 0 for "back", so it is fulfilled
// here.
Json ArenaRank::backed(const Json& result) {
  Json out = result.is_object() ? result : Json::object();
  Json& daily = today();
  Json& st = state();
  int64_t extra = BACK;
  if (list_has(json_list(daily, "ids"), "back") && !json_bool(daily["done"], "back", false)) {
    daily["got"]["back"] = 1;
    daily["done"]["back"] = true;
    extra += challenge("back")->bonus;
    Json done = json_list(out, "done");
    done.push_back("back");
    out["done"] = std::move(done);
  }
  const int64_t was = whole(st, "points");
  const int64_t points = was + extra;
  st["points"] = points;
  out["after"] = points;
  out["gain"] = json_int(out, "gain", 0) + extra;
  out["up"] = json_bool(out, "up", false) || rank_of(points) > rank_of(was);
  if (!out.contains("before")) out["before"] = was;
  Profile::save();
  return out;
}

// The goal is filled in only where the text holds "%d" and the id is in CHALLENGES; otherwise the
// text is returned as it is.
std::string ArenaRank::challenge_text(std::string_view id) {
  const std::string key = "ar_ch_" + std::string(id);
  const std::string_view text = T::t(key);
  const Challenge* c = challenge(id);
  if (c && text.find("%d") != std::string_view::npos) return qv::format(text, c->goal);
  return std::string(text);
}

}  // namespace qv
