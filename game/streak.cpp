/*
 * Reads the streak section of the profile against the current day and works out from it whether
 * the streak holds, what it is worth and which line a battle result shows. The stored length and
 * guards are not changed as days pass: missed days are counted from the last kept day on each
 * call, and the other answers build on that. Claiming pays the rewards due into the profile,
 * empties them and saves. A made-up streak fills the same section, so the same reading code serves
 * it.
 */
#include "game/streak.hpp"

#include <algorithm>
#include <limits>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "game/streak_rules.hpp"
#include "text/text.hpp"

namespace qv {

// Set by fake(). While it is true, live() holds without a server-owned profile and claim() sends
// no message.
bool Streak::faked = false;

namespace {

constexpr int64_t kDay = 86400;
constexpr int64_t kShift = int64_t{Profile::DAY_OFFSET_HOURS} * 3600;

const Json& rec() { return json_obj(Profile::data, Streak::KEY); }

}  // namespace

bool Streak::live() { return faked || Profile::server_owned(); }

Json Streak::record() { return rec(); }

// Day number with the shift applied, rounded down also for negative times. With a three hour
// shift, 75600 becomes 86400 and is day 1, while -10801 becomes -1 and is day -1, not 0.
int64_t Streak::day_of(int64_t t) {
  const int64_t s = t + kShift;
  return s / kDay - (s % kDay < 0);
}

int64_t Streak::today() { return day_of(clock::unix_now()); }

int64_t Streak::day_left() { return (today() + 1) * kDay - kShift - clock::unix_now(); }

// Full days skipped between the last kept day and today: kept on day 10, it is 0 on day 11 and 2
// on day 13. Without a kept day it is 0.
int64_t Streak::missed() {
  const int64_t day = json_int(rec(), "day", 0);
  if (day <= 0) return 0;
  return std::max<int64_t>(0, today() - day - 1);
}

// Each guard covers one missed day: two guards carry a streak over two missed days, and a third
// ends it.
bool Streak::alive() { return json_int(rec(), "n", 0) > 0 && missed() <= std::max<int64_t>(0, json_int(rec(), "guards", 0)); }

int64_t Streak::count() { return alive() ? json_int(rec(), "n", 0) : 0; }

bool Streak::kept_today() { return count() > 0 && json_int(rec(), "day", 0) == today(); }

// What is left once the missed days are covered. A broken streak uses none, so the held number is
// shown whole.
int64_t Streak::guards() {
  const int64_t held = std::max<int64_t>(0, json_int(rec(), "guards", 0));
  return alive() ? std::max<int64_t>(0, held - missed()) : held;
}

int64_t Streak::guards_to_spend() { return alive() ? missed() : 0; }

int Streak::next_milestone() {
  // Bounded so that the cast and the additions in the next milestone's sum stay within int.
  const int64_t n = std::clamp<int64_t>(count(), 0, std::numeric_limits<int>::max() / 2);
  return StreakRules::next_milestone(static_cast<int>(n));
}

Json Streak::due() { return json_list(rec(), "due"); }

bool Streak::claimable() { return !due().empty(); }

Json Streak::kept() {
  const Json& k = json_obj(rec(), "kept");
  if (!k.empty() && json_int(k, "day", -1) == today()) return k;
  return Json::object();
}

std::string Streak::note(std::string_view match, bool league_passed) {
  const Json k = kept();
  if (league_passed || k.empty() || match.empty() || json_str(k, "match") != match) return "";
  const int64_t m = json_int(k, "m", 0);
  if (m > 0) return T::f("sk_milestone", T::count(m, "n_day"));
  if (json_int(k, "saved", 0) > 0) return std::string(T::t("sk_saved"));
  // No streak before this battle also counts as a new beginning, even if none was lost.
  if (json_int(k, "lost", 0) > 0 || json_int(k, "before", 0) <= 0) return std::string(T::t("sk_new"));
  if (json_bool(k, "guard", false)) return std::string(T::t("sk_guard"));
  return "";
}

Json Streak::claim() {
  const Json list = due();
  if (list.empty()) return Json::object();
  Json out{{"coins", 0}, {"chest", 0}, {"chests", 0}, {"ns", Json::array()}};
  int64_t coins = 0, cards = 0, chests = 0;
  for (const auto& r : list) {
    if (!r.is_object()) continue;
    coins += std::max<int64_t>(0, json_int(r, "coins", 0));
    const int64_t c = json_int(r, "chest", 0);
    if (c > 0) {
      Profile::queue_chest(static_cast<int>(std::min<int64_t>(c, 1000)));
      cards += c;
      ++chests;
    }
    out["ns"].push_back(json_int(r, "n", 0));
  }
  out["coins"] = coins;
  out["chest"] = cards;
  out["chests"] = chests;
  Profile::data["coins"] = json_int(Profile::data, "coins", 0) + coins;
  Json& section = Profile::data[KEY];
  if (!section.is_object()) section = Json::object();
  // Emptied before the save, so a second claim finds nothing due and pays nothing.
  section["due"] = Json::array();
  Profile::save();
  if (!faked) Profile::tell(Json{{"do", "claim_streak"}});
  return out;
}

void Streak::fake(int n, bool today_kept, int guards_held) {
  faked = true;
  // Yesterday still leaves the streak alive with no day missed, but kept() is empty then because
  // its day isn't today.
  const int64_t day = today_kept ? today() : today() - 1;
  const Json m = StreakRules::milestone(n);
  Json due_list = Json::array();
  if (!m.empty()) due_list.push_back(m);
  if (!Profile::data.is_object()) Profile::data = Json::object();
  Profile::data[KEY] = Json{{"n", n},
                            {"best", n},
                            {"day", day},
                            {"guards", std::clamp(guards_held, 0, StreakRules::GUARDS_MAX)},
                            {"due", due_list},
                            {"kept", Json{{"day", day},
                                          {"match", "fake"},
                                          {"n", n},
                                          {"before", n - 1},
                                          {"saved", 0},
                                          {"lost", 0},
                                          {"guard", StreakRules::guard_day(n)},
                                          {"m", m.empty() ? 0 : n}}},
                            {"paid", Json::object()}};
}

}  // namespace qv
