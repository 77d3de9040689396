/*
 * Plans local reminders from the minute the player leaves and a small state record, then hands
 * them to the platform's notification service. Control centres on refresh: state_now gathers
 * streak and league facts, plan turns them into rows, and words makes the text just before
 * scheduling. The service is made once on first need, and its granted callback leads back into
 * refresh. Since a refresh cancels the planned ids before scheduling, callers keep no track of
 * earlier reminders. The dry run checks plan on fixed cases, then drives the real refresh with
 * made-up state and restores what it touched.
 */
#include "game/notify.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "core/clock.hpp"
#include "core/format.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/streak.hpp"
#include "text/text.hpp"

namespace qv {

std::function<bool()> Notify::notify_on;
std::optional<bool> Notify::forced;
std::function<std::unique_ptr<NotifyService>()> Notify::factory;
// Holds what the latest refresh planned, even when a missing service or permission kept it from
// being scheduled.
std::vector<Json> Notify::last_plan;

namespace {

std::unique_ptr<NotifyService> g_service;
// Kept apart from a null g_service: once the factory is unset or returns nothing, it is not asked
// again until drop_service clears this flag.
bool g_service_made = false;

// Covers the four day rows and TONIGHT. TEST_ID 9 lies outside, so a refresh leaves the test
// notification alone; a new row id above 5 would need this raised, or old reminders would pile up.
constexpr int kIds = 5;  // every refresh cancels ids 1..5

// The delay is in seconds from the moment of planning. The order of args is a contract with words,
// which reads them by position.
Json row(int id, int64_t delay, std::string_view key, Json args = Json::array()) {
  return Json{{"id", id}, {"delay", delay}, {"key", std::string(key)}, {"args", std::move(args)}};
}

// The evening reminder of the day the player leaves, or null.
Json tonight(int minute, const Json& st, int64_t now) {
  // The 45-minute lead makes 19:15 (minute 1155) the last leaving time that gets an evening
  // reminder. Without a current time the league and streak deadlines cannot be compared, so that
  // gives null too.
  if (now <= 0 || minute > Notify::EVENING - Notify::EVENING_AHEAD) return Json();
  const int64_t delay = int64_t{Notify::EVENING - minute} * 60;
  const int64_t evening = now + delay;
  const Json& league = json_obj(st, "league");
  const int64_t place = json_int(league, "place", 0);
  if (!league.empty() && place > 0) {
    // Counts from the moment the reminder appears, not from leaving: with the week ending at
    // midnight and a player leaving at 17:00, left is 4 hours, not 7.
    const int64_t left = json_int(league, "ends", 0) - evening;
    const int64_t gap = json_int(league, "gap", 0);
    if (left > 0 && left <= int64_t{Notify::LEAGUE_HOURS} * 3600 && gap <= Notify::LEAGUE_REACH) {
      // Rounds up to whole hours, so 14401 seconds read as 5 hours and a last few minutes as 1,
      // not 0.
      const int64_t hours = (left + 3599) / 3600;
      if (gap <= 0) return row(Notify::TONIGHT, delay, "league_hold", Json::array({hours, place}));
      return row(Notify::TONIGHT, delay, "league_close",
                 Json::array({hours, place, gap, json_int(league, "target", 0)}));
    }
  }
  // Reached only when the league gave no row, so the evening holds one reminder at most. The
  // streak day must still be running at 20:00, or the reminder would come too late to save it.
  const Json& streak = json_obj(st, "streak");
  const int64_t n = json_int(streak, "n", 0);
  if (json_bool(streak, "alive", false) && !json_bool(streak, "kept", false) && n >= 2 &&
      evening < json_int(streak, "day_end", 0)) {
    return row(Notify::TONIGHT, delay, "streak_save", Json::array({n}));
  }
  return Json();
}

// A missing or non-numeric argument reads as 0, so a short args list still yields a text.
int64_t arg_at(const Json& args, size_t i) {
  if (!args.is_array() || i >= args.size() || !args[i].is_number()) return 0;
  return args[i].get<int64_t>();
}

void say(std::string_view message) { log::line("notifytest:", message); }

}  // namespace

// ---- services ----

void LogNotifyService::request_permission() {
  log::line("NOTIFY", "permission asked (granted)");
  granted = true;
  // Runs inside the request itself; for a service made by Notify::service this means a full
  // refresh happens before request_permission returns.
  if (on_granted) on_granted();
}

void LogNotifyService::create_channel(std::string_view id, std::string_view name, std::string_view, int importance) {
  log::f("NOTIFY", "channel %s \"%s\" importance %d", id, name, importance);
}

bool LogNotifyService::schedule(int id, std::string_view channel, std::string_view title, std::string_view text,
                                std::string_view, int64_t delay) {
  log::f("NOTIFY", "schedule %d on %s in %ds: %s / %s", id, channel, delay, title, text);
  return true;
}

void LogNotifyService::cancel(int id) { log::f("NOTIFY", "cancel %d", id); }

void FakeNotifyService::request_permission() {
  ++requests;
  if (!answer) return;
  // Set before the callbacks, because on_granted can lead to refresh, which asks permitted() again
  // before it schedules.
  granted = *answer;
  if (granted && on_granted) on_granted();
  if (!granted && on_refused) on_refused();
}

void FakeNotifyService::create_channel(std::string_view id, std::string_view name, std::string_view description,
                                       int importance) {
  channels.push_back(qv::format("%s|%s|%s|%d", id, name, description, importance));
}

bool FakeNotifyService::schedule(int id, std::string_view channel, std::string_view title, std::string_view text,
                                 std::string_view icon, int64_t delay) {
  scheduled.push_back({id, std::string(channel), std::string(title), std::string(text), std::string(icon), delay});
  return true;
}

NotifyService* Notify::service() {
  if (!g_service_made) {
    // Raised before the factory runs, so a factory that leads back here gets null instead of
    // recursing.
    g_service_made = true;
    if (factory) g_service = factory();
    if (g_service) {
      g_service->setup();
      g_service->on_granted = [] {
        Analytics::log_event("notify_allowed");
        // A refresh made without permission stops before scheduling, so this one puts the
        // reminders in place once the player agrees.
        refresh();
      };
      g_service->on_refused = [] { Analytics::log_event("notify_refused"); };
      g_service->on_opened = [](int id) { Analytics::log_event("notify_opened", Json{{"id", id}}); };
    }
  }
  return g_service.get();
}

// The flag is cleared along with the handle so that the factory is asked again. Pointers handed
// out earlier by service() are dangling after this.
void Notify::drop_service() {
  g_service.reset();
  g_service_made = false;
}

bool Notify::available() { return service() != nullptr; }

bool Notify::allowed() {
  NotifyService* s = service();
  return s && s->permitted();
}

bool Notify::switch_on() {
  if (forced) return *forced;
  return notify_on ? notify_on() : true;
}

int Notify::local_minute() {
  const int64_t t = clock::unix_now() + clock::local_offset();
  // The second modulo keeps the result within 0 to 1439 for a negative local time too: t = -60
  // becomes 86340 seconds, which is minute 1439.
  return static_cast<int>((((t % DAY) + DAY) % DAY) / 60);
}

// ---- the planner ----

std::vector<Json> Notify::plan(int minute_in, const Json& state_in) {
  static const Json kEmpty = Json::object();
  // A state that is not an object counts as empty: now is 0, so no evening or streak row appears
  // and the four day rows remain.
  const Json& st = state_in.is_object() ? state_in : kEmpty;
  const int minute = std::clamp(minute_in, 0, 24 * 60 - 1);
  // Day rows keep the hour of leaving within 10:00 to 21:00. Leaving at 23:00 (1380) gives at =
  // 1260, and the first delay is 86400 - 7200 = 79200 seconds, 21:00 on the next day.
  const int at = std::clamp(minute, EARLIEST, LATEST);
  const int64_t now = json_int(st, "now", 0);
  const bool tribe = json_bool(st, "tribe", false);

  std::vector<Json> rows;
  // Runs in parallel with DAYS, and the position plus one becomes the row id.
  const std::array<std::string_view, 4> keys = {"daily", "squad", tribe ? "tribe" : "trail", "last"};
  for (size_t i = 0; i < keys.size(); ++i) {
    rows.push_back(row(static_cast<int>(i) + 1, int64_t{DAYS[i]} * DAY + int64_t{at - minute} * 60, keys[i]));
  }

  const Json& streak = json_obj(st, "streak");
  const int64_t n = json_int(streak, "n", 0);
  if (json_bool(streak, "kept", false) && n >= 2 && now > 0) {
    const int64_t ev = DAY + int64_t{EVENING - minute} * 60;  // tomorrow at 20:00
    // Streak days need not turn over at local midnight, so the row is used only if tomorrow's
    // 20:00 falls in the streak day right after the last kept one.
    if (Streak::day_of(now + ev) == json_int(streak, "day", 0) + 1) {
      // Replaces the first day row instead of adding one, which keeps tomorrow to a single
      // reminder. Leaving at 17:00 gives 86400 + 10800 = 97200 seconds.
      rows[0] = row(1, ev, "streak_keep", Json::array({n}));
    }
  }

  Json evening = tonight(minute, st, now);
  // Goes in front because dry_run looks for the evening row there.
  if (!evening.is_null()) rows.insert(rows.begin(), std::move(evening));
  return rows;
}

// Text names are built as nt_ plus the key, with _t added for the title; the two league keys share
// one title. A new row key therefore needs both texts, and its arguments need a case here.
std::array<std::string, 2> Notify::words(std::string_view key, const Json& args) {
  const std::string k(key);
  if (key == "league_hold" || key == "league_close") {
    const std::string title(T::t("nt_league_t"));
    const std::string hours = T::count(arg_at(args, 0), "n_hour");
    if (key == "league_hold") return {title, T::f("nt_league_hold", hours, arg_at(args, 1))};
    return {title, T::f("nt_league_close", hours, arg_at(args, 1), T::count(arg_at(args, 2), "n_point"),
                        arg_at(args, 3))};
  }
  const std::string title(T::t("nt_" + k + "_t"));
  if (key == "streak_keep" || key == "streak_save") return {title, T::f("nt_" + k, T::count(arg_at(args, 0), "n_day"))};
  return {title, std::string(T::t("nt_" + k))};
}

// The streak and league sections are left out when they do not apply, and plan reads a missing
// section as nothing to remind about. Their deadlines are stored as absolute times, now plus what
// is left, because tonight compares them with the absolute time of the evening.
Json Notify::state_now() {
  const int64_t now = clock::unix_now();
  Json st{{"tribe", !json_str(Profile::data, "tribe").empty()}, {"now", now}};
  if (Streak::live()) {
    st["streak"] = Json{{"n", Streak::count()},
                        {"alive", Streak::alive()},
                        {"kept", Streak::kept_today()},
                        {"day", Streak::today()},
                        {"day_end", now + Streak::day_left()}};
  }
  const int place = League::place();
  if (League::live() && place > 0 && League::points() > 0) {
    const int up = League::up_places();
    // Aims at the last of the up places from below them, else at third place, else stays put with
    // gap 0, which tonight words as holding. With up = 7, place 9 aims at 7, place 5 at 3, and
    // place 2 stays at 2.
    int target = place;
    if (up > 0 && place > up) {
      target = up;
    } else if (place > 3) {
      target = 3;
    }
    st["league"] = Json{{"ends", now + League::left()},
                        {"place", place},
                        {"target", target},
                        {"gap", target == place ? 0 : League::to_place(target)}};
  }
  return st;
}

// ---- permission and scheduling ----

void Notify::maybe_ask(int login_day) {
  if (login_day < ASK_AFTER_DAY || !switch_on() || Profile::tip_seen(ASKED_FLAG)) return;
  ask();
}

void Notify::ask() {
  // Marked before the request, so one that the player leaves unanswered is not repeated by
  // maybe_ask on a later login.
  Profile::mark_tip(ASKED_FLAG);
  NotifyService* s = service();
  // Nothing to ask when there is no service or permission is already given, but the plan is still
  // brought up to date.
  if (!s || s->permitted()) {
    refresh();
    return;
  }
  Analytics::log_event("notify_asked");
  s->request_permission();
}

void Notify::refresh() {
  last_plan = switch_on() ? plan(local_minute(), state_now()) : std::vector<Json>{};
  NotifyService* s = service();
  if (!s) {
    std::string keys;
    for (const auto& r : last_plan) keys += (keys.empty() ? "" : " ") + json_str(r, "key");
    log::f("NOTIFY", "%d reminders planned, no notification service: %s", static_cast<int64_t>(last_plan.size()),
           keys.empty() ? std::string("none") : keys);
    return;
  }
  // Comes before the early return below: with the switch off the plan is empty, and these cancels
  // are what removes the reminders scheduled earlier.
  for (int id = 1; id <= kIds; ++id) s->cancel(id);
  if (last_plan.empty() || !s->permitted()) return;
  // Made before the first schedule call that names it, and again on each such refresh, so its name
  // follows the current language.
  s->create_channel(CHANNEL, T::t("nt_channel"), T::t("nt_channel_note"), IMPORTANCE);
  for (const auto& r : last_plan) {
    const auto w = words(json_str(r, "key"), json_list(r, "args"));
    s->schedule(static_cast<int>(json_int(r, "id", 0)), CHANNEL, w[0], w[1], ICON, json_int(r, "delay", 0));
  }
}

// ---- developer operations ----

void Notify::test(int seconds) {
  NotifyService* s = service();
  say(qv::format("plugin %s", s ? "yes" : "no"));
  say(qv::format("allowed %s", s && s->permitted() ? "yes" : "no"));
  if (!s) {
    dry_run();
    return;
  }
  // Does not wait for the answer; a grant that arrives later runs refresh through on_granted.
  if (!s->permitted()) s->request_permission();
  refresh();
  const auto w = words("daily");
  const bool answer = s->schedule(TEST_ID, CHANNEL, w[0], w[1], ICON, std::max(1, seconds));
  std::string keys;
  for (const auto& r : last_plan) keys += " " + json_str(r, "key");
  say(qv::format("scheduled %s in %ds, plan:%s", answer ? "yes" : "no", std::max(1, seconds), keys));
}

namespace {

constexpr int64_t kLocal = 3 * 3600;  // the dry run takes local time as UTC+3

// Rows keep to one reminder a local day, every delay above 0.
bool one_a_day(int minute, const std::vector<Json>& rows) {
  std::set<int64_t> days;
  for (const auto& r : rows) {
    const int64_t delay = json_int(r, "delay", 0);
    if (delay <= 0) return false;
    // The day index counts local midnights passed since the day of leaving. Leaving at minute 1020
    // with a delay of 10800 gives 72000 / 86400 = 0, and a delay of 86400 gives 147600 / 86400 =
    // 1.
    if (!days.insert((int64_t{minute} * 60 + delay) / Notify::DAY).second) return false;
  }
  return true;
}

void print_rows(int minute, const std::vector<Json>& rows) {
  // The language is shared state, so the current one is noted here and put back after each row's
  // two texts.
  const std::string was(T::lang());
  for (const auto& r : rows) {
    const int64_t at = int64_t{minute} * 60 + json_int(r, "delay", 0);
    const int64_t clock_min = (at % Notify::DAY) / 60;
    const std::string key = json_str(r, "key");
    T::set_lang("en");
    const auto en = Notify::words(key, json_list(r, "args"));
    T::set_lang("ar");
    const auto ar = Notify::words(key, json_list(r, "args"));
    T::set_lang(was);
    say(qv::format("   day %d %02d:%02d #%d %s | %s: %s | %s: %s", at / Notify::DAY, clock_min / 60, clock_min % 60,
                   json_int(r, "id", 0), key, en[0], en[1], ar[0], ar[1]));
  }
}

struct Situation {
  std::string what;
  int minute;
  Json state;
  std::string expect;  // evening key, "" for none
};

}  // namespace

// A failed check does not stop the run: all gathers the results, so the log shows every case
// before the verdict.
bool Notify::dry_run() {
  bool all = true;
  // One fixed league week: its Monday, and its last Saturday seven hours
  // before the week ends (17:00 local, the week ending at 00:00 local).
  const int64_t week = League::week_of(1768212000);  // 2026-01-12
  const int64_t start = League::week_start(week);
  const int64_t end = League::week_start(week + 1);
  const int64_t monday = start + DAY;       // local midnight of the Monday
  const int64_t saturday = end - DAY;       // local midnight of the Saturday
  auto at = [](int64_t midnight, int minute) { return midnight + int64_t{minute} * 60; };
  auto streak = [](int64_t now, int n, bool kept) {
    const int64_t day = Streak::day_of(now);
    // The day's end is the next UTC+3 midnight in unix time: day 1 ends at 172800 - 10800 =
    // 162000.
    return Json{{"n", n}, {"alive", true}, {"kept", kept}, {"day", day}, {"day_end", (day + 1) * DAY - kLocal}};
  };
  auto state = [&](int64_t midnight, int minute, int n, bool kept, Json league) {
    const int64_t now = at(midnight, minute);
    Json s{{"tribe", false}, {"now", now}, {"streak", streak(now, n, kept)}};
    if (!league.is_null()) s["league"] = std::move(league);
    return s;
  };
  const Json close{{"ends", end}, {"place", 9}, {"target", 7}, {"gap", 34}};
  const Json hold{{"ends", end}, {"place", 2}, {"target", 2}, {"gap", 0}};
  // Its gap is above LEAGUE_REACH (120), so the league row is passed over and the streak row must
  // appear in its place.
  const Json far{{"ends", end}, {"place", 9}, {"target", 7}, {"gap", 400}};

  std::vector<Situation> cases = {
      {"a streak of 5 not kept today, leaving at 17:00", 1020, state(monday, 1020, 5, false, Json()), "streak_save"},
      {"the same streak kept today", 1020, state(monday, 1020, 5, true, Json()), ""},
      {"leaving at 19:30", 1170, state(monday, 1170, 5, false, Json()), ""},
      {"a streak of 1", 1020, state(monday, 1020, 1, false, Json()), ""},
      {"the league's last evening at place 9, 34 points from place 7", 1020, state(saturday, 1020, 5, false, close),
       "league_close"},
      {"the league's last evening at place 2, holding", 1020, state(saturday, 1020, 5, false, hold), "league_hold"},
      {"the league's last evening, 400 points from the line", 1020, state(saturday, 1020, 5, false, far),
       "streak_save"},
      {"the same league on the Monday", 1020, state(monday, 1020, 5, false, close), "streak_save"},
  };

  for (const auto& c : cases) {
    const auto rows = plan(c.minute, c.state);
    std::string evening;
    if (!rows.empty() && json_int(rows.front(), "id", 0) == TONIGHT) evening = json_str(rows.front(), "key");
    const bool ok = evening == c.expect && one_a_day(c.minute, rows);
    all = all && ok;
    say(qv::format("%s %s: evening %s", ok ? "ok" : "FAIL", c.what, evening.empty() ? std::string("none") : evening));
    print_rows(c.minute, rows);
  }

  bool every = true;
  for (const auto& c : cases) {
    // Takes the case's own minute off its now to get local midnight, then tries 144 leaving times,
    // ten minutes apart. Only now moves; the streak and league sections stay as the case set them.
    const int64_t midnight = json_int(c.state, "now", 0) - int64_t{c.minute} * 60;
    for (int m = 0; m < 24 * 60; m += 10) {
      Json s = c.state;
      s["now"] = at(midnight, m);
      if (!one_a_day(m, plan(m, s))) every = false;
    }
  }
  all = all && every;
  say(qv::format("%s never two on one day, left at any minute of the day", every ? "ok" : "FAIL"));

  // A made-up streak and league through the real refresh, the switch forced
  // both ways; the player's own sections are put back afterwards.
  if (!Profile::data.is_object()) Profile::data = Json::object();
  // Notes whether each section existed, not just its value, so that an absent one is erased
  // afterwards instead of being left behind as null.
  const bool had_days = Profile::data.contains(Streak::KEY), had_league = Profile::data.contains("league");
  const Json old_days = had_days ? Profile::data[Streak::KEY] : Json();
  const Json old_league = had_league ? Profile::data["league"] : Json();
  const Json old_view = League::view, old_friends = League::friends;
  const bool old_lfaked = League::faked, old_sfaked = Streak::faked;
  const int64_t old_fetched = League::fetched_at;
  const std::optional<bool> old_forced = forced;

  Streak::fake(6, false);
  League::fake(2);
  forced = true;
  refresh();
  const bool on_ok = !last_plan.empty();
  all = all && on_ok;
  say(qv::format("%s a made-up streak of 6 and league, reminders switched on: %d planned", on_ok ? "ok" : "FAIL",
                 static_cast<int64_t>(last_plan.size())));
  print_rows(local_minute(), last_plan);
  forced = false;
  refresh();
  const bool off_ok = last_plan.empty();
  all = all && off_ok;
  say(qv::format("%s reminders switched off: nothing planned", off_ok ? "ok" : "FAIL"));

  forced = old_forced;
  if (had_days) {
    Profile::data[Streak::KEY] = old_days;
  } else {
    Profile::data.erase(Streak::KEY);
  }
  if (had_league) {
    Profile::data["league"] = old_league;
  } else {
    Profile::data.erase("league");
  }
  League::view = old_view;
  League::friends = old_friends;
  League::faked = old_lfaked;
  League::fetched_at = old_fetched;
  Streak::faked = old_sfaked;
  // The two forced refreshes replaced and then cancelled the real reminders, so this one plans
  // again from the restored state. It has to follow the restoring, or it would schedule the
  // made-up streak and league.
  if (service()) refresh();

  log::line("NOTIFY", all ? "DRY RUN PASSED" : "DRY RUN FAILED");
  return all;
}

}  // namespace qv
