// The offline world's goals and people: the tribe week, card requests, the
// player board, other players' cards, friends and direct messages.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "core/hash.hpp"
#include "core/qmath.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "game/social.hpp"
#include "game/social_world.hpp"
#include "game/style_rules.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"

namespace qv {

namespace social_world {
// The made-up board without the player's own row. Empty means that board() has to build it.
Json board_rows;
}  // namespace social_world
using namespace social_world;

namespace {
SocialLive& side() { return live_side ? *live_side : unreachable; }
double now() { return static_cast<double>(clock::unix_now()); }
int64_t my_trophies() { return json_int(Profile::data, "trophies"); }
bool english() { return !T::arabic(); }
// Days since 1 January 1970 in UTC, moved by 3 so that weeks turn on Monday. That first day was a
// Thursday and gets 3; Monday 5 January is day 4, gets 7 and so opens week 1.
int64_t day_index() { return static_cast<int64_t>(std::floor(now() / 86400.0 + 3.0)); }
// Takes the generator as an argument so that board() and profile_of() can pass a seeded one and
// get the same pick again, while tick_goals() passes the shared one.
std::string face_of(Rng& r) {
  const auto& ids = profile_links::unit_ids();
  if (ids.empty()) return "sayyaf";
  return ids[static_cast<size_t>(r.randi_range(0, static_cast<int64_t>(ids.size()) - 1))];
}
// Creates the record when it is missing, so even a plain question such as can_donate() can add an
// empty fighter to the profile.
Json& fighter(const std::string& id) {
  Json& all = Profile::data["fighters"];
  if (!all.is_object()) all = Json::object();
  Json& f = all[id];
  if (!f.is_object()) f = Json::object();
  return f;
}
// The shared total stops at WEEK_CAP. The player's own share, mine, is added up by the callers
// without this cap.
void add_points(Json& w, double p) {
  w["points"] = std::min<double>(Social::WEEK_CAP, json_num(w, "points") + p);
}
}  // namespace

// ---- week ----

int64_t Social::week_id() { return day_index() / 7; }
int Social::days_left() {
  if (live()) return side().days_left();
  // Counts today: 7 on Monday, 1 on Sunday, never 0.
  return static_cast<int>(7 - day_index() % 7);
}

Json& Social::week() {
  // Live data arrives by value, so it is parked in a static to have something to refer to. The
  // next call overwrites it, and changes made through the reference go with it.
  static Json live_week;
  if (live()) return live_week = side().week();
  Json& s = store();
  Json& w = s["week"];
  // A row from another week is replaced as a whole, which drops its points and any tiers not yet
  // claimed. Calling week() is what triggers the change of week, so code that touches the row goes
  // through it first.
  if (!w.is_object() || json_int(w, "id", -1) != week_id() || !w.contains("id")) {
    w = Json{{"id", week_id()}, {"points", 0.0}, {"mine", 0}, {"claimed", 0}, {"t", now()}};
    const Json t = my_tribe();
    if (!t.empty()) _enter_week(t);
  }
  return s["week"];
}

// Gives the tribe a plausible total for the part of the week already gone, at half the normal
// rate. On Wednesday at 06:00 UTC the hours are 2 * 24 + 6 = 54, so a tribe of 20 starts with 19 *
// 54 * 0.5 = 513 times MATE_RATE, up to the cap.
void Social::_enter_week(const Json& tribe) {
  if (tribe.empty()) return;
  Json& w = store()["week"];
  if (!w.is_object() || json_int(w, "id", -1) != week_id()) {
    w = Json{{"id", week_id()}, {"points", 0.0}, {"mine", 0}, {"claimed", 0}, {"t", now()}};
  }
  const double hours = static_cast<double>(7 - days_left()) * 24.0 +
                       std::fmod(now(), 86400.0) / 3600.0;
  const double mates = static_cast<double>(json_int(tribe, "members") - 1);
  w["points"] = std::clamp(mates * MATE_RATE * hours * 0.5, 0.0, static_cast<double>(WEEK_CAP));
  // The claimed count is left alone, so entering a tribe again in the same week does not open its
  // tiers a second time.
  w["mine"] = 0;
  // Moves the mark to now, or tick_goals() would add the same hours again.
  w["t"] = now();
}

void Social::on_match(int place) {
  if (live() || my_tribe_id().empty()) return;
  Json& w = week();
  const int p = place == 1 ? WEEK_MATCH_POINTS[0] : place <= 3 ? WEEK_MATCH_POINTS[1] : WEEK_MATCH_POINTS[2];
  add_points(w, p);
  w["mine"] = json_int(w, "mine") + p;
  save();
}

int Social::week_claimable() {
  if (live()) return side().week_claimable();
  if (my_tribe_id().empty()) return -1;
  Json& w = week();
  // The count of claimed tiers is also the index of the next one, so tiers are taken in order.
  // With one claimed, WEEK_TIERS[1] is tested; at three there is nothing left and the answer is
  // -1.
  const int64_t i = json_int(w, "claimed");
  if (i < 0 || i >= 3) return -1;
  return json_num(w, "points") >= WEEK_TIERS[static_cast<size_t>(i)].points ? static_cast<int>(i) : -1;
}

// Pays out one tier per call and returns its cards, or 0 when none is due. If the points have
// passed two tiers, it takes two calls.
int Social::claim_week() {
  if (live()) return side().claim_week();
  const int i = week_claimable();
  if (i < 0) return 0;
  Json& w = week();
  w["claimed"] = i + 1;
  const int cards = WEEK_TIERS[static_cast<size_t>(i)].cards;
  Profile::queue_chest(cards);
  save();
  Analytics::log_event("tribe_chest", Json{{"tier", i}});
  return cards;
}

// ---- card requests ----

int64_t Social::request_wait() {
  if (live()) return side().request_wait();
  const double left = json_num(store(), "req_t") + REQUEST_WAIT - now();
  // Rounded up, so can_request() sees 0 only after the whole wait has run; 0.2 seconds left still
  // counts as 1.
  return std::max<int64_t>(0, static_cast<int64_t>(std::ceil(left)));
}

bool Social::can_request() {
  if (live()) return side().can_request();
  // An open request blocks a new one even after the wait is over.
  return !my_tribe_id().empty() && store()["req"].empty() && request_wait() == 0;
}

Json Social::my_request() { return live() ? side().my_request() : store()["req"]; }

bool Social::request(const std::string& unit) {
  if (live()) return side().request(unit);
  if (!can_request()) return false;
  const auto ids = Profile::unlocked_ids();
  if (std::find(ids.begin(), ids.end(), unit) == ids.end()) return false;
  Json& s = store();
  s["req"] = Json{{"unit", unit}, {"got", 0}};
  // The wait runs from the moment of asking, not from when the cards have arrived.
  s["req_t"] = now();
  note_tribe("asked", Profile::display_name(), unit);
  save();
  return true;
}

Json Social::asks() { return live() ? side().asks() : store()["asks"]; }

bool Social::can_donate(int i) {
  if (live()) return side().can_donate(i);
  const Json& a = store()["asks"];
  if (i < 0 || static_cast<size_t>(i) >= a.size()) return false;
  const Json& r = a[static_cast<size_t>(i)];
  // An ask takes one gift from the player, marked by gave, and none once it is full.
  if (json_bool(r, "gave") || json_int(r, "got") >= json_int(r, "need", REQUEST_NEED)) return false;
  return json_int(fighter(json_str(r, "unit")), "copies") >= 1;
}

bool Social::donate(int i) {
  if (live()) return side().donate(i);
  if (!can_donate(i)) return false;
  Json& r = store()["asks"][static_cast<size_t>(i)];
  const std::string unit = json_str(r, "unit");
  Json& f = fighter(unit);
  // Cannot fall below zero, because can_donate() has just required at least one copy.
  f["copies"] = json_int(f, "copies") - 1;
  Profile::data["coins"] = json_int(Profile::data, "coins") + DONATE_COINS;
  r["got"] = json_int(r, "got") + 1;
  r["gave"] = true;
  Json& w = week();
  add_points(w, DONATE_POINTS);
  w["mine"] = json_int(w, "mine") + DONATE_POINTS;
  save();
  Analytics::log_event("tribe_donate", Json{{"unit", unit}});
  return true;
}

void Social::tick_goals(double dt) {
  // Without a tribe this gives no mates, and a tribe of one gives 0; in both cases the rest is
  // skipped.
  const int64_t mates = json_int(my_tribe(), "members") - 1;
  if (mates <= 0) return;
  Json& w = week();
  // Uses the clock rather than dt, so hours with the game closed count as well: 19 mates over 2
  // hours add 38 times MATE_RATE. The limits ignore a clock set back and allow one week, 168
  // hours, at most.
  const double hours = std::clamp((now() - json_num(w, "t")) / 3600.0, 0.0, 168.0);
  if (hours > 0) {
    add_points(w, static_cast<double>(mates) * MATE_RATE * hours);
    w["t"] = now();
  }
  Json& s = store();
  if (!s["req"].empty()) {
    // Runs down just while a request is open. At each turn one mate gives one copy, which goes
    // straight to the fighter.
    clocks.request -= dt;
    if (clocks.request <= 0) {
      clocks.request = rng.randf_range(5.0, 12.0);
      Json& req = s["req"];
      const std::string unit = json_str(req, "unit");
      Json& f = fighter(unit);
      f["copies"] = json_int(f, "copies") + 1;
      req["got"] = json_int(req, "got") + 1;
      note_tribe("gave", _someone("tribe")[0], unit);
      // An empty object is what can_request() reads as no open request.
      if (json_int(s["req"], "got") >= REQUEST_NEED) s["req"] = Json::object();
      save();
    }
  }
  clocks.asks -= dt;
  if (clocks.asks <= 0) {
    clocks.asks = rng.randf_range(9.0, 22.0);
    // Full asks are cleared here, on the next turn of this clock, so one that has just been filled
    // stays in the list until then.
    Json kept = Json::array();
    for (auto& a : s["asks"])
      if (json_int(a, "got") < json_int(a, "need", REQUEST_NEED)) kept.push_back(a);
    s["asks"] = kept;
    Json& list = s["asks"];
    // With fewer than three asks a new one comes about 70 percent of the time. Otherwise a random
    // ask in the list gains a card, never beyond its need.
    if (list.size() < 3 && rng.randf() < 0.7) {
      const auto who = _someone("tribe");
      list.push_back(Json{{"n", who[0]}, {"f", who[1]}, {"unit", face_of(rng)}, {"got", rng.randi_range(0, 2)},
                          {"need", REQUEST_NEED}, {"gave", false}});
    } else if (!list.empty()) {
      Json& a = list[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(list.size()) - 1))];
      a["got"] = std::min(json_int(a, "got") + 1, json_int(a, "need", REQUEST_NEED));
    }
  }
}

// ---- board and cards ----

void Social::_forget_board() { board_rows = Json(); }

Json Social::board() {
  if (live()) return side().board();
  if (board_rows.empty()) {
    // The fixed seed gives the same board on each build from the same tribes. The values depend on
    // the order of the draws, so an added draw would change the rows after it.
    Rng r(7719);
    Json rows = Json::array();
    for (int i = 0; i < BOARD_SIZE; ++i) {
      // As 7 and 32 share no factor, the first 32 rows get different names: 3, 10, 17 and so on.
      // Row 32 lands on 3 again, hence the number added from there on.
      std::string name = Defs::shown_name(PLAYERS[static_cast<size_t>((7 * i + 3) % 32)], english());
      if (i >= 32) name += " " + std::to_string(r.randi_range(2, 99));
      const std::string face = face_of(r);
      // Trophies fall off along a curve: row 0 gets 5200 to 5230, row 7 gets 4705 to 4735. The
      // random part can put neighbours out of order, so the rows are sorted below.
      const int64_t t = static_cast<int64_t>(5200.0 * m::exp(-i / 70.0)) + r.randi_range(0, 30);
      std::string tribe;
      const int64_t n = std::min<int64_t>(6, static_cast<int64_t>(tribes.size()));
      if (n > 0) tribe = json_str(tribes[static_cast<size_t>(r.randi_range(0, n - 1))], "id");
      rows.push_back(Json{{"id", name}, {"name", name}, {"face", face}, {"trophies", t}, {"tribe", tribe}, {"me", false}});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return json_int(a, "trophies") > json_int(b, "trophies"); });
    board_rows = std::move(rows);
  }
  // The player goes into a copy, so the cached rows stay free of a score that changes between
  // calls.
  Json rows = board_rows;
  // The player needs more trophies than the last row, whose place is then given up to keep the
  // length. Being added at the end of a stable sort, the player stands below others with equal
  // trophies.
  if (!rows.empty() && my_trophies() > json_int(rows.back(), "trophies")) {
    rows.push_back(Json{{"id", ""}, {"name", Profile::display_name()}, {"face", json_str(Profile::data, "avatar", "sayyaf")},
                        {"trophies", my_trophies()}, {"tribe", json_str(store(), "tribe")}, {"me", true}});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Json& a, const Json& b) { return json_int(a, "trophies") > json_int(b, "trophies"); });
    rows.erase(rows.end() - 1);
  }
  for (size_t i = 0; i < rows.size(); ++i) rows[i]["rank"] = static_cast<int64_t>(i) + 1;
  return rows;
}

int Social::my_rank() {
  if (live()) return side().my_rank();
  const Json rows = board();
  for (const auto& r : rows)
    if (json_bool(r, "me")) return static_cast<int>(json_int(r, "rank"));
  // At least 1, to avoid dividing by zero below.
  const double last = rows.empty() ? 1.0 : std::max<double>(1.0, static_cast<double>(json_int(rows.back(), "trophies")));
  const double gap = std::clamp(1.0 - static_cast<double>(my_trophies()) / last, 0.0, 1.0);
  // Estimates a place below the board. Matching the last row gives gap 0 and rank 51; half its
  // trophies gives 0.5 to the power 1.6, about a third of WORLD further down; none gives 51 +
  // WORLD.
  return 51 + static_cast<int>(m::pow(gap, 1.6) * WORLD);
}

Json Social::profile_of(const std::string& id, const std::string& name, const std::string& face, int64_t trophies,
                        const std::string& tribe_id) {
  if (live()) return side().profile_of(id, name);
  // Seeded by the name, so the same arguments bring back the same numbers. A drawn value uses up a
  // step: passing trophies instead of -1 shifts the draws that follow.
  Rng r(name_hash(name));
  if (trophies == -1) trophies = r.randi_range(15, 900);
  std::string tribe = tribe_id;
  // A question mark asks for a tribe to be drawn, which happens about 70 percent of the time; an
  // empty id means no tribe.
  if (tribe == "?") {
    tribe.clear();
    if (r.randf() < 0.7 && !tribes.empty())
      tribe = json_str(tribes[static_cast<size_t>(r.randi_range(0, static_cast<int64_t>(tribes.size()) - 1))], "id");
  }
  const double tr = static_cast<double>(trophies);
  // With 300 trophies this gives 60 to 120 matches plus 0 to 12, and never less than 3. The totals
  // below are scaled from it so that they fit together.
  const int64_t matches = std::max<int64_t>(3, static_cast<int64_t>(tr / r.randf_range(2.5, 5.0)) + r.randi_range(0, 12));
  const double md = static_cast<double>(matches);
  const int64_t wins = static_cast<int64_t>(md * r.randf_range(0.07, 0.2));
  const int64_t trail = static_cast<int64_t>(Profile::trail_order().size());
  // Four fighters plus one per 75 trophies, limited by the trail and by 12 overall: 300 trophies
  // give 8 if the trail has at least four.
  const int64_t owned = std::min<int64_t>(12, 4 + std::clamp<int64_t>(trophies / 75, 0, trail));
  Json history = Json::array();
  for (int k = 0; k < 8; ++k) {
    const int64_t rank = r.randi_range(1, 10);
    const int64_t gems = r.randi_range(0, 60);
    history.push_back(Json{{"rank", rank}, {"gems", gems}, {"trophies", Profile::TROPHIES_BY_RANK[rank - 1]}});
  }
  // A copy, because the swaps below would otherwise shuffle the shared pool.
  auto pool = !T::arabic() ? EMOTE_POOL_EN : EMOTE_POOL;
  Json emotes = Json::array();
  for (size_t k = 0; k < 3; ++k) {
    // Swaps a random entry from position k onwards into place k, so no position is picked twice.
    // The fixed 9 requires a pool of at least ten.
    std::swap(pool[k], pool[static_cast<size_t>(r.randi_range(static_cast<int64_t>(k), 9))]);
    emotes.push_back(pool[k]);
  }
  const std::string fav = face.empty() ? face_of(r) : face;
  const int64_t peak = trophies + r.randi_range(0, 45);
  // A player with wins must show first place as best.
  const int64_t best = wins > 0 ? 1 : r.randi_range(2, 4);
  Json stats;
  stats["top3"] = static_cast<int64_t>(md * r.randf_range(0.25, 0.4));
  stats["busts"] = static_cast<int64_t>(md * r.randf_range(0.5, 1.1));
  stats["monsters"] = matches * r.randi_range(22, 34);
  stats["gems"] = matches * r.randi_range(18, 30);
  stats["fusions"] = static_cast<int64_t>(md * r.randf_range(1.0, 1.8));
  stats["chests"] = matches * r.randi_range(5, 7);
  stats["powers"] = matches * r.randi_range(7, 11);
  stats["best_streak"] = r.randi_range(1, 7);
  stats["seconds"] = matches * r.randi_range(150, 180);
  Json picks;
  picks[fav] = matches * 2 + r.randi_range(0, 9);
  const auto style = StyleRules::bot_style(name, std::clamp(tr / 1500.0, 0.0, 1.0));
  return Json{{"id", id},
              {"d", Json{{"trophies", trophies}, {"peak", peak}, {"avatar", face}, {"matches", matches}, {"wins", wins},
                         {"best", best}, {"stats", stats}, {"picks", picks}, {"history", history}}},
              {"name", name},
              {"owned", owned},
              {"tribe", tribe.empty() ? Json::object() : tribe_by_id(tribe)},
              {"emotes", emotes},
              {"mine", false},
              {"style", Json{{"title", style.title}, {"frame", style.frame}}}};
}

}  // namespace qv
