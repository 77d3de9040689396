// The monthly season road in the save: points under daily caps, the turn of
// the month (paying what was reached and not claimed), and claims.
#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "game/style_rules.hpp"

namespace qv {
namespace {

// Builds the answer that season_grant and season_reward share. For an item, n is 0 when the item
// itself is given; when swapped is true, n holds the coins paid in its place and id still names
// the item.
Json reward(std::string_view kind, int64_t n, std::string_view id, bool swapped) {
  return Json{{"kind", std::string(kind)}, {"n", n}, {"id", std::string(id)}, {"swapped", swapped}};
}

// Makes a counter a whole number in place. Indexing creates a missing key as null, which then
// becomes 0. Reals are cut toward zero, so 12.7 becomes 12, while NaN, infinities and sizes of
// 9e18 or more become 0, because casting them to int64_t could be undefined.
void whole(Json& s, const char* key) {
  Json& v = s[key];
  if (v.is_number_integer()) return;
  if (v.is_number_float()) {
    const double d = v.get<double>();
    v = std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<int64_t>(std::trunc(d)) : 0;
  } else {
    v = 0;
  }
}

}  // namespace

// Repairs the record on each call, so the other season methods can read its fields with get<>
// without checking types. The reference points into the save, and writes through it change the
// record directly.
Json& Profile::season() {
  Json& s = data["season"];
  if (!s.is_object()) s = Json::object();
  for (const char* k : {"id", "day"}) {
    if (!s[k].is_string()) s[k] = "";
  }
  for (const char* k : {"pts", "claimed", "day_match", "day_trail"}) whole(s, k);
  if (!s["last"].is_object()) s["last"] = Json::object();
  return s;
}

// Day and month come from one source, the server's day for a server-owned save and the local day
// otherwise, so the daily caps and the turn of the month agree.
std::string Profile::season_day() { return server_owned() ? server_day() : today(); }

std::string Profile::season_month() { return season_day().substr(0, 7); }

// The stored month wins over the current one: until season_turn has run, the theme stays that of
// the month whose points are in the record.
const SeasonRules::Theme* Profile::season_theme() {
  const std::string id = season()["id"].get<std::string>();
  return SeasonRules::theme_of(id.empty() ? season_month() : id);
}

// Both times carry the same shift, so it drops out of the difference and only decides where the
// month ends.
int64_t Profile::season_left() {
  const int64_t shift = server_owned() ? int64_t{DAY_OFFSET_HOURS} * 3600 : clock::local_offset();
  const int64_t t = clock::unix_now() + shift;
  return std::max<int64_t>(0, SeasonRules::next_month_start(t) - t);
}

// Pays step i (counted from 0) into the data and tells what was given. It neither saves nor moves
// claimed; that is left to the caller.
Json Profile::season_grant(std::string_view month, int i) {
  const SeasonRules::Step st = SeasonRules::step(i);
  if (st.kind == "coins") {
    data["coins"] = json_int(data, "coins") + st.n;
    return reward("coins", st.n, "", false);
  }
  if (st.kind == "chest") {
    queue_chest(st.n);
    return reward("chest", st.n, "", false);
  }
  if (st.kind != "item") return Json::object();
  const std::string_view item = SeasonRules::item_at(month, st.slot);
  // style_give refuses a style that is already owned, and a month without a theme gives no item.
  // Both cases fall through to OWNED_COINS.
  if (!item.empty() && style_give(item)) return reward("item", 0, item, false);
  data["coins"] = json_int(data, "coins") + SeasonRules::OWNED_COINS;
  return reward("item", SeasonRules::OWNED_COINS, item, true);
}

// Does nothing when the record is already on this month, so it can be called before each use. A
// record with no month yet starts one without paying anything. The result is not saved here.
bool Profile::season_turn(std::string_view month) {
  const Json old = season();  // a copy: paying steps may add sections to the record
  const std::string old_id = old["id"].get<std::string>();
  if (old_id == month) return false;
  Json last = old["last"];
  if (!old_id.empty()) {
    const int64_t pts = old["pts"].get<int64_t>();
    int64_t steps = 0, coins = 0, chests = 0;
    Json items = Json::array();
    // A month of play reaches well under a hundred steps; a broken or hostile
    // record must not pay out (and write) millions of chests.
    constexpr int64_t kMostSteps = 1000;
    // claimed is both the count of claimed steps and the index of the next one: with 3 claimed,
    // paying starts at index 3, the fourth step.
    const int64_t from = std::max<int64_t>(0, old["claimed"].get<int64_t>());
    if (from < kMostSteps && SeasonRules::step(static_cast<int>(kMostSteps)).at <= pts) {
      log::f("SEASON", "season %s holds %d points: the turn pays the first %d steps only", old_id, pts, kMostSteps);
    }
    for (int64_t i = from; i < kMostSteps && SeasonRules::step(static_cast<int>(i)).at <= pts; ++i) {
      const Json r = season_grant(old_id, static_cast<int>(i));
      ++steps;
      const std::string kind = r["kind"].get<std::string>();
      // Coins given in place of an owned item count as coins in the summary, not as an item.
      if (kind == "coins" || (kind == "item" && r["swapped"].get<bool>())) coins += r["n"].get<int64_t>();
      if (kind == "chest") ++chests;
      if (kind == "item" && !r["swapped"].get<bool>()) items.push_back(r["id"]);
    }
    const SeasonRules::Theme* th = SeasonRules::theme_of(old_id);
    last = Json{{"id", old_id},       {"theme", th ? std::string(th->id) : std::string()},
                {"steps", steps},     {"coins", coins},
                {"chests", chests},   {"items", items}};
  }
  // Replacing the whole record also clears the daily counters. Only last lives on, with the
  // summary of the month just closed.
  data["season"] = Json{{"id", std::string(month)}, {"pts", 0},       {"claimed", 0}, {"day", ""},
                        {"day_match", 0},           {"day_trail", 0}, {"last", last}};
  return true;
}

// The turn comes first, so that points earned in a new month don't land on the old road. Nothing
// is saved here. A source other than match or trail has no daily cap.
void Profile::season_add(std::string_view source, int64_t n) {
  season_turn(season_month());
  const std::string day = season_day();
  Json& s = season();
  if (s["day"].get<std::string>() != day) {
    s["day"] = day;
    s["day_match"] = 0;
    s["day_trail"] = 0;
  }
  n = std::max<int64_t>(0, n);
  if (source == "match") {
    const int64_t used = s["day_match"].get<int64_t>();
    // Only the room left under the cap is credited: with 5 left, a gain of 8 adds 5, and later
    // gains that day add 0.
    n = std::min(n, std::max<int64_t>(0, SeasonRules::DAY_MATCH - used));
    s["day_match"] = used + n;
  } else if (source == "trail") {
    const int64_t used = s["day_trail"].get<int64_t>();
    // For the trail, n counts cleared stages, which become points before the cap is applied.
    n = std::min(n * SeasonRules::TRAIL, std::max<int64_t>(0, SeasonRules::DAY_TRAIL - used));
    s["day_trail"] = used + n;
  }
  s["pts"] = s["pts"].get<int64_t>() + n;
}

bool Profile::season_claimable() {
  Json& s = season();
  if (s["id"].get<std::string>().empty()) return false;
  const int64_t claimed = s["claimed"].get<int64_t>();
  // Bounds the index before it is narrowed to int.
  if (claimed < 0 || claimed >= (1 << 20)) return false;
  return s["pts"].get<int64_t>() >= SeasonRules::step(static_cast<int>(claimed)).at;
}

// After a turn the old month's reached steps are already paid, so this claims from the new month
// only. One call pays one step; an empty object means none was due.
Json Profile::claim_season() {
  season_turn(season_month());
  if (!season_claimable()) return Json::object();
  const int i = static_cast<int>(season()["claimed"].get<int64_t>());
  const std::string month = season()["id"].get<std::string>();
  season()["claimed"] = i + 1;
  Json r = season_grant(month, i);
  save();
  tell(Json{{"do", "claim_season"}});
  profile_links::log_event("season_claim", Json{{"step", i + 1}, {"kind", r["kind"]}, {"id", r["id"]}});
  return r;
}

// Shows what step i gives without paying it. An item with a claimed step that sits in the own list
// is shown as itself; style_owned alone would turn it into swapped coins.
Json Profile::season_reward(int i) {
  if (i < 0) return Json::object();
  const SeasonRules::Step st = SeasonRules::step(i);
  if (st.kind != "item") return reward(st.kind, st.n, "", false);
  const Json& s = season();
  std::string month = s["id"].get<std::string>();
  if (month.empty()) month = season_month();
  const std::string item(SeasonRules::item_at(month, st.slot));
  const bool claimed = i < s["claimed"].get<int64_t>();
  const bool in_own = !item.empty() && [&] {
    const Json& own = json_list(json_obj(data, "style"), "own");
    return std::any_of(own.begin(), own.end(), [&](const Json& e) { return e.is_string() && e.get<std::string>() == item; });
  }();
  if (claimed && in_own) return reward("item", 0, item, false);
  if (item.empty() || style_owned(item)) return reward("item", SeasonRules::OWNED_COINS, item, true);
  return reward("item", 0, item, false);
}

}  // namespace qv
