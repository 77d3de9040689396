/*
 * Keeps the weekly league's client state in two places: the record under Profile::data["league"],
 * and the fetched tables in view and friends. The fetches fill the tables through the backend
 * session, while the readers combine tables, record and clock. An ended week sits in the record's
 * "last": ended() offers it and claim() pays its prize into the save, then tells the backend.
 * fake() fills record and tables with invented data and sets faked, which lets fetches succeed
 * without a session and keeps claim() from telling the backend; clear() ends that mode.
 */
#include "game/league.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/backend.hpp"
#include "game/league_rules.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"

namespace qv {

Json League::view = Json::object();
Json League::friends = Json::array();
int64_t League::fetched_at = 0;
bool League::busy = false;
bool League::faked = false;

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kShift = int64_t{Profile::DAY_OFFSET_HOURS} * 3600;

// Rounds down where plain division rounds towards zero: -1 / 7 gives 0, floor_div(-1, 7) gives -1.
// Days and weeks before the epoch therefore keep their full length. b must not be 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Any negative tier means the player's current one, which is how the default argument -1 works.
int tier_or_current(int t) {
  if (t < 0) return League::tier();
  return t;
}

// The writable way to the record: it replaces a save or section that is no object with an empty
// one, so callers can assign keys at once. The reference points into Profile::data and must not be
// kept across a replacement of the section.
Json& league_section() {
  if (!Profile::data.is_object()) Profile::data = Json::object();
  Json& s = Profile::data["league"];
  if (!s.is_object()) s = Json::object();
  return s;
}

bool answer_ok(const Json& a) { return json_bool(a, "ok", false) && a.contains("result") && a["result"].is_object(); }

bool session_ready() { return Backend::me && Backend::me->ready(); }

}  // namespace

bool League::live() { return faked || Profile::server_owned(); }

// Stricter than live(): outside the developer mode the record must also carry a tier, and a
// missing one reads as -1.
bool League::on() { return faked || (Profile::server_owned() && json_int(record(), "tier", -1) >= 0); }

const Json& League::record() { return json_obj(Profile::data, "league"); }

// The recorded tier is capped at 5, and without one the profile's own league index is clamped to
// 0..5. The result can therefore index the tier tables directly, as id() does.
int League::tier() {
  const int64_t t = json_int(json_obj(Profile::data, "league"), "tier", -1);
  if (t >= 0) return static_cast<int>(std::min<int64_t>(t, LeagueRules::TIERS - 1));
  return std::clamp(Profile::league_index(), 0, LeagueRules::TIERS - 1);
}

std::string League::id() { return std::string(Profile::LEAGUES[static_cast<size_t>(tier())].id); }

std::string League::name_key(int t) {
  const int i = std::clamp(tier_or_current(t), 0, LeagueRules::TIERS - 1);
  return "lg_" + std::string(Profile::LEAGUES[static_cast<size_t>(i)].id);
}

// Day 0 of the epoch is a Thursday, so adding 4 makes weeks turn over on Sunday: day 2 gives 6 / 7
// = week 0 and day 3 gives 7 / 7 = week 1. The days are counted after the kShift offset, not in
// plain UTC.
int64_t League::week_of(int64_t t) {
  const int64_t day = floor_div(t + kShift, kDay);
  return floor_div(day + 4, 7);
}

// The inverse of week_of: week 1 starts on day 7 * 1 - 4 = 3, and taking kShift off turns the
// shifted day back into Unix time.
int64_t League::week_start(int64_t w) { return (7 * w - 4) * kDay - kShift; }

int64_t League::now() { return clock::unix_now(); }

// Seconds until the week ends, not below 0. The developer view carries a fixed end; a fetched view
// carries the seconds left at the fetch, so the time since is taken off: 3600 left, fetched 600 s
// ago, gives 3000. Otherwise the calendar decides.
int64_t League::left() {
  const int64_t t = now();
  int64_t out = 0;
  if (faked && view.is_object() && view.contains("ends")) {
    out = json_int(view, "ends", t) - t;
  } else if (fetched_at > 0 && view.is_object() && view.contains("left") &&
             json_int(view, "week", -1) == json_int(json_obj(Profile::data, "league"), "week", -2)) {
    out = json_int(view, "left", 0) - (t - fetched_at);
  } else {
    out = week_start(week_of(t) + 1) - t;
  }
  return std::max<int64_t>(0, out);
}

// Points recorded for another week read as 0, so a new week starts from nothing even before the
// record is updated.
int64_t League::points() {
  const Json& r = json_obj(Profile::data, "league");
  if (faked || json_int(r, "week", -1) == week_of(now())) return std::max<int64_t>(0, json_int(r, "pts", 0));
  return 0;
}

int League::up_places(int t) {
  const int i = tier_or_current(t);
  if (i < 0 || i >= LeagueRules::TIERS - 1) return 0;
  return LeagueRules::UP[static_cast<size_t>(i)];
}

int League::down_places(int t) {
  const int i = tier_or_current(t);
  if (i <= 0 || i >= LeagueRules::TIERS) return 0;
  return LeagueRules::DOWN[static_cast<size_t>(i)];
}

Json League::prize(int place, int t) { return LeagueRules::prize(tier_or_current(t), place); }

// Place 0 or less means no place and has no zone. In tier 1, with 7 up and 5 down, places 1 to 7
// are "up", 26 to 30 are "down" and those between give "".
std::string League::zone(int place) {
  if (place <= 0) return "";
  if (place <= up_places()) return "up";
  const int down = down_places();
  if (down > 0 && place > LeagueRules::SIZE - down) return "down";
  return "";
}

const Json& League::rows() { return json_list(view, "rows"); }

int League::place() { return static_cast<int>(std::max<int64_t>(0, json_int(view, "me", 0))); }

// Points the player still needs to pass the holder of place p. It is 0 when the own place is
// unknown, p is outside the rows, or the player already stands at p or better.
int64_t League::to_place(int p) {
  const int me = place();
  const Json& list = json_list(view, "rows");
  if (me <= 0 || p < 1 || p > static_cast<int>(list.size()) || me <= p) return 0;
  // Rows come in place order; a row's own "place" wins when it has one.
  auto row_at = [&](int place_no) -> const Json* {
    for (const auto& r : list) {
      if (json_int(r, "place", 0) == place_no) return &r;
    }
    const size_t i = static_cast<size_t>(place_no - 1);
    return i < list.size() ? &list[i] : nullptr;
  };
  const Json* target = row_at(p);
  if (!target) return 0;
  // The player's own row wins over the view's total, so both sides of the gap come from the same
  // table where possible.
  int64_t mine = json_int(view, "pts", 0);
  for (const auto& r : list) {
    if (json_bool(r, "me", false)) mine = json_int(r, "pts", mine);
  }
  // The extra point asks for more than a tie: 120 against 100 gives 21.
  return std::max<int64_t>(0, json_int(*target, "pts", 0) - mine + 1);
}

const Json& League::gain() {
  // Static because the method returns a reference, which must outlive the call.
  static const Json none = Json::object();
  const Json& g = json_obj(json_obj(Profile::data, "league"), "gain");
  return json_bool(g, "done", false) ? g : none;
}

// An ended week is returned while its prize is unclaimed, even if already seen; without a
// claimable prize it is returned until its seen flag is set. The flag carries the week number, so
// the next ended week shows anew.
Json League::ended() {
  const Json& last = json_obj(json_obj(Profile::data, "league"), "last");
  if (last.empty()) return Json::object();
  const std::string flag = std::string(SEEN_TIP) + std::to_string(json_int(last, "week", 0));
  if (claimable() || !Profile::tip_seen(flag)) return last;
  return Json::object();
}

bool League::claimable() {
  const Json& last = json_obj(json_obj(Profile::data, "league"), "last");
  auto p = last.find("prize");
  // A week without "claimed" counts as claimed.
  return p != last.end() && p->is_object() && !json_bool(last, "claimed", true);
}

void League::mark_seen() {
  const Json& last = json_obj(json_obj(Profile::data, "league"), "last");
  if (last.empty()) return;
  Profile::mark_tip(std::string(SEEN_TIP) + std::to_string(json_int(last, "week", 0)));
}

// Pays the last week's prize once and returns what was given, or an empty object when nothing is
// claimable. "claimed" is set before paying, so a second call stops at the first check.
Json League::claim() {
  if (!claimable()) return Json::object();
  Json& last = league_section()["last"];
  last["claimed"] = true;
  // A copy, so the amounts do not depend on the save, which the steps below change.
  const Json prize = last["prize"];
  int64_t coins = std::max<int64_t>(0, json_int(prize, "coins", 0));
  // The prize comes from the backend: a chest is never more than a thousand cards.
  const int64_t cards = std::clamp<int64_t>(json_int(prize, "chest", 0), 0, 1000);
  const std::string item = json_str(prize, "item");
  Json got{{"coins", 0}, {"chest", cards}, {"item", ""}, {"swapped", false}};
  if (!item.empty()) {
    if (Profile::style_give(item)) {
      got["item"] = item;
    } else {
      // When style_give refuses the item, coins are paid instead: a first place in tier 0 then
      // gives 150 + 100 = 250 coins, with "swapped" true.
      coins += LeagueRules::FRAME_OWNED_COINS;
      got["swapped"] = true;
    }
  }
  got["coins"] = coins;
  Profile::data["coins"] = json_int(Profile::data, "coins", 0) + coins;
  if (cards > 0) Profile::queue_chest(static_cast<int>(cards));
  // The section is looked up again instead of using last, since the save has been written to in
  // between.
  league_section()["last"]["got"] = got;
  const std::string flag = std::string(SEEN_TIP) + std::to_string(json_int(league_section()["last"], "week", 0));
  // Sets the same flag that ended() asks about, so a claimed week counts as seen and the save()
  // below stores it together with the prize.
  if (!Profile::tip_seen(flag)) {
    Json& tips = Profile::data["tips"];
    if (!tips.is_object()) tips = Json::object();
    tips[flag] = true;
  }
  Profile::save();
  if (!faked) Profile::tell(Json{{"do", "claim_league"}});
  return got;
}

// In the developer mode or without a ready session, done runs before fetch() returns; otherwise it
// runs with the answer. A failed answer leaves the previous view and fetched_at in place.
void League::fetch(Done done) {
  if (faked) {
    if (done) done(true);
    return;
  }
  if (!session_ready()) {
    if (done) done(false);
    return;
  }
  Backend::me->social(Json{{"do", "league"}}, [done](const Json& a) {
    const bool ok = answer_ok(a);
    if (ok) {
      view = a["result"];
      // Stamped together with view, because left() subtracts the time passed since this moment.
      fetched_at = now();
    } else {
      log::f("LEAGUE", "league table not fetched: %s", json_str(a, "why", "no answer"));
    }
    if (done) done(ok);
  });
}

// Follows the same path as fetch(), but replaces only friends and leaves fetched_at alone, since
// left() measures the age of view.
void League::fetch_friends(Done done) {
  if (faked) {
    if (done) done(true);
    return;
  }
  if (!session_ready()) {
    if (done) done(false);
    return;
  }
  Backend::me->social(Json{{"do", "league_friends"}}, [done](const Json& a) {
    const bool ok = answer_ok(a);
    if (ok) {
      friends = json_list(a["result"], "rows");
    } else {
      log::f("LEAGUE", "friends' table not fetched: %s", json_str(a, "why", "no answer"));
    }
    if (done) done(ok);
  });
}

// One refresh at a time: calls made while busy is set are dropped. The friends' table is requested
// after the league answer, whether or not that succeeded, and busy falls only after the last
// request has finished.
void League::refresh(bool with_friends) {
  if (busy) return;
  busy = true;
  fetch([with_friends](bool) {
    if (!with_friends) {
      busy = false;
      return;
    }
    fetch_friends([](bool) { busy = false; });
  });
}

void League::fake(int tier_in, int at_in, int64_t pts, std::string_view ended_word, int ended_place) {
  faked = true;
  const int t = std::clamp(tier_in, 0, LeagueRules::TIERS - 1);
  const int at = std::clamp(at_in, 1, LeagueRules::SIZE);
  // Seeded by tier, so the same arguments give the same totals each time.
  Rng rng(static_cast<uint64_t>(4242 + t));
  const int64_t now_t = now();
  const int64_t week = week_of(now_t);

  std::vector<int64_t> totals(LeagueRules::SIZE);
  // Each place below drops by 4 to 30 points, about 17 on average, so the first total starts 17
  // per place higher to bring the player near pts. For place 9 and 180 points that is 180 + 8 * 17
  // = 316 plus the draw. The player's real total is then read from the list.
  totals[0] = std::max<int64_t>(pts, 0) + (at - 1) * 17 + rng.randi_range(5, 30);
  for (size_t i = 1; i < totals.size(); ++i) totals[i] = std::max<int64_t>(0, totals[i - 1] - rng.randi_range(4, 30));
  const int64_t my_pts = totals[static_cast<size_t>(at - 1)];

  const auto& ids = Profile::unit_ids();
  Json list = Json::array();
  for (int i = 0; i < LeagueRules::SIZE; ++i) {
    const bool me = i == at - 1;
    Json r = Json::object();
    r["place"] = i + 1;
    if (me) {
      r["id"] = "me";
      r["name"] = Profile::display_name();
      r["face"] = json_str(Profile::data, "avatar", "sayyaf");
      r["ti"] = Profile::style_on("title");
      r["fr"] = Profile::style_on("frame");
    } else {
      r["id"] = "f" + std::to_string(i);
      r["name"] = std::string(Defs::BOT_NAMES[static_cast<size_t>(7 * i + t) % Defs::BOT_NAMES.size()]);
      r["face"] = ids.empty() ? std::string("sayyaf") : ids[static_cast<size_t>(5 * i + 3) % ids.size()];
      r["ti"] = "";
      r["fr"] = "";
    }
    r["pts"] = totals[static_cast<size_t>(i)];
    r["me"] = me;
    list.push_back(std::move(r));
  }

  Json passed = Json::array();
  // Rows count from 0, so index at is the row just below the player; in the last place there is
  // none.
  if (at < LeagueRules::SIZE) passed.push_back(list[static_cast<size_t>(at)]["name"]);
  const Json gain_rec{{"match", "fake"},  {"src", "squad"}, {"pts", 15},          {"t", now_t},
                      {"before", std::min(at + 2, LeagueRules::SIZE)}, {"after", at}, {"passed", passed},
                      {"done", true}};

  Json last = Json::object();
  if (!ended_word.empty()) {
    // Any other word keeps the tier and uses place 12, which earns no prize. "up" comes from the
    // tier below and "down" from the tier above at place 28, inside the demotion zone. For tier 2,
    // "up" and place 2, the prize is tier 1's 150 coins and 3 cards.
    int from = t, place_no = 12;
    if (ended_word == "up") {
      from = t - 1;
      place_no = std::clamp(ended_place, 1, LeagueRules::SIZE);
    } else if (ended_word == "down") {
      from = t + 1;
      place_no = 28;
    }
    from = std::clamp(from, 0, LeagueRules::TIERS - 1);
    const Json p = LeagueRules::prize(from, place_no);
    last = Json{{"week", week - 1}, {"weeks", 1},   {"from", from},    {"to", t},
                {"place", place_no}, {"pts", 410}, {"played", true}};
    if (!p.empty()) last["prize"] = p;
    // A week without a prize is stored as claimed, so claimable() stays false for it.
    last["claimed"] = p.empty();
  }

  Json rec{{"week", week},
           {"tier", t},
           {"group", "fake"},
           {"pts", my_pts},
           {"day", Json::array({0, 0, 0, 0, 0, 0, 0})},
           {"at", now_t},
           {"idle", 0},
           {"best", t},
           {"gain", gain_rec},
           {"last", last}};
  if (!Profile::data.is_object()) Profile::data = Json::object();
  // Replaces the league record in memory; nothing here calls save().
  Profile::data["league"] = rec;

  Json prizes = Json::array();
  for (int p = 1; p <= 3; ++p) prizes.push_back(LeagueRules::prize(t, p));
  const int64_t ends = week_start(week + 1) - 29 * 3600;
  view = Json{{"week", week},
              {"tier", t},
              {"id", std::string(Profile::LEAGUES[static_cast<size_t>(t)].id)},
              {"ends", ends},
              {"left", 29 * 3600},
              {"size", LeagueRules::SIZE},
              {"up", up_places(t)},
              {"down", down_places(t)},
              {"prizes", prizes},
              {"sources", LeagueRules::sources()},
              {"pts", my_pts},
              {"me", at},
              {"rows", list},
              {"gain", gain_rec},
              {"last", last},
              {"best", t},
              {"joined", true}};

  friends = Json::array();
  for (int k = 0; k < 5; ++k) {
    // Takes every third row from two above the player: place 9 gives indexes 6, 9, 12, 15 and 18.
    // Negative indexes wrap by 30 and high ones stop at 29, so the lookup stays inside list.
    int i = (at - 1) - 2 + 3 * k;
    if (i < 0) i += LeagueRules::SIZE;
    i = std::min(i, LeagueRules::SIZE - 1);
    const Json& src = list[static_cast<size_t>(i)];
    friends.push_back(Json{{"id", src["id"]},
                           {"name", src["name"]},
                           {"face", src["face"]},
                           {"fr", src["fr"]},
                           {"tier", t},
                           {"pts", src["pts"]},
                           {"me", src["me"]},
                           {"place", k + 1}});
  }
}

// Resets only the static state; the league record in Profile::data stays as it is.
void League::clear() {
  faked = false;
  busy = false;
  fetched_at = 0;
  view = Json::object();
  friends = Json::array();
}

}  // namespace qv
