/*
 * Applies the progress rules to an account record handed in by the caller instead of the profile
 * in use. run moves the record into the Profile statics, calls fn and then restores what was
 * there; the operations below work on Profile::data, so they reach the record only when called
 * from inside fn. progress_of stands apart and cuts a record down to the sections that travel to
 * the device. Since the swapped state is process-wide, two runs must not overlap on different
 * threads.
 */
#include "game/backend_rules.hpp"

#include <algorithm>
#include <utility>

#include "game/analytics.hpp"
#include "game/backend.hpp"
#include "game/league.hpp"
#include "game/profile.hpp"
#include "game/skin_rules.hpp"
#include "game/streak.hpp"
#include "game/streak_rules.hpp"

namespace qv::backend_rules {

namespace {

// Keys of the record that stay with the account on the backend only: the
// device keeps its own copies and an adoption must not wipe them.
constexpr std::string_view kNotSent[] = {"v", "audio", "intro_seen", "tips"};

// Every process-wide value the operations read or write, taken and put back.
struct Saved {
  // A further static that the rules change needs a field here and a line in both take and
  // put_back, or its value leaks out of run. take fills the fields by position, so their order
  // matters.
  Json data, last;
  bool enabled, audio_locked, analytics;
  uint64_t rng;
  std::string today, skin_trial, skin_opened;
  Backend* session;
  bool league_faked, streak_faked;
};

// Moves data and last out, so Profile holds no usable record until run assigns the new one.
Saved take() {
  Saved s{std::move(Profile::data), std::move(Profile::last), Profile::enabled, Profile::audio_locked,
          Analytics::enabled, Profile::rng.state(), Profile::today_override, Profile::skin_trial,
          Profile::skin_opened, Backend::me, League::faked, Streak::faked};
  return s;
}

void put_back(Saved& s) {
  Profile::data = std::move(s.data);
  Profile::last = std::move(s.last);
  Profile::enabled = s.enabled;
  Profile::audio_locked = s.audio_locked;
  Analytics::enabled = s.analytics;
  Profile::rng.set_state(s.rng);
  Profile::today_override = std::move(s.today);
  Profile::skin_trial = std::move(s.skin_trial);
  Profile::skin_opened = std::move(s.skin_opened);
  Backend::me = s.session;
  League::faked = s.league_faked;
  Streak::faked = s.streak_faked;
}

std::string ok_or(bool done) { return done ? "" : "refused"; }
// The claim functions return what was given; an empty value means there was nothing to claim.
std::string ok_if_any(const Json& j) { return j.empty() ? "refused" : ""; }
// A missing "i" becomes -1, so it is not mistaken for the first entry.
int index_of(const Json& m) { return static_cast<int>(json_int(m, "i", -1)); }

}  // namespace

// record and rng_state are both read and written: passing the same state to the next run continues
// the random sequence where this one stopped.
void run(Json& record, uint64_t& rng_state, const std::function<void()>& fn) {
  Saved s = take();
  Backend::me = nullptr;  // no session: the rules deal and roll here
  Profile::enabled = false;
  Profile::audio_locked = true;
  Analytics::enabled = false;
  League::faked = false;
  Streak::faked = false;
  Profile::skin_trial.clear();
  Profile::skin_opened.clear();
  Profile::last = Json::object();
  Profile::rng.set_state(rng_state);
  if (record.is_object() && record.contains("v")) {
    // A record that went through here before is whole already.
    Profile::data = std::move(record);
  } else {
    // A new or null record starts from the defaults, which supply the sections it lacks.
    Json fresh = Profile::defaults();
    if (record.is_object()) Profile::typed_merge(fresh, record);
    Profile::data = std::move(fresh);
  }
  Profile::today_override = Profile::server_day();
  fn();
  // Both results must be taken before put_back, which overwrites the record and the generator.
  record = std::move(Profile::data);
  rng_state = Profile::rng.state();
  put_back(s);
}

// The day is read again before ensure_daily, so that the daily content is tested against the
// current day and not the one set when run began.
void deal() {
  Profile::today_override = Profile::server_day();
  Profile::ensure_daily();
}

// Returns "" on success, "refused" when the rule says no and "unknown" for a name not listed;
// unlock_fighter and buy_skin pass on their own text.
std::string apply_move(const Json& m) {
  const std::string w = json_str(m, "do");
  if (w == "rename") return ok_or(Profile::rename(json_str(m, "name")));
  if (w == "set_avatar") return ok_or(Profile::set_avatar(json_str(m, "id")));
  if (w == "set_emote") return ok_or(Profile::set_emote(index_of(m), json_str(m, "word")));
  if (w == "upgrade") return ok_or(Profile::upgrade(json_str(m, "id")));
  if (w == "unlock_fighter") return Profile::unlock_fighter(json_str(m, "id"));
  if (w == "finish_tutorial") {
    // Keeps a repeated move from paying the tutorial reward again.
    if (json_bool(Profile::data, "tutorial_done")) return "refused";
    Profile::finish_tutorial(TUTORIAL_COINS, TUTORIAL_CARDS);
    return "";
  }
  if (w == "open_chest") return ok_if_any(Profile::open_chest());
  if (w == "claim_login") return ok_or(Profile::claim_login());
  if (w == "claim_quest") return ok_or(Profile::claim_quest(index_of(m)));
  if (w == "claim_quest_bonus") return ok_or(Profile::claim_quest_bonus());
  if (w == "claim_road") return ok_if_any(Profile::claim_road());
  if (w == "buy_deal") return ok_or(Profile::buy_deal(index_of(m)));
  if (w == "shop_refresh") return ok_or(Profile::refresh_shop());
  if (w == "buy_chest") return ok_or(Profile::buy_chest());
  if (w == "buy_skin") return Profile::buy_skin(json_str(m, "fighter"), json_str(m, "skin"));
  if (w == "wear_skin") return ok_or(Profile::wear_skin(json_str(m, "fighter"), json_str(m, "skin")));
  if (w == "wear_style") return ok_or(Profile::wear_style(json_str(m, "kind"), json_str(m, "id")));
  if (w == "claim_season") return ok_if_any(Profile::claim_season());
  if (w == "trail_pass_claim") return ok_if_any(Profile::trail_pass_claim());
  if (w == "claim_league") return ok_if_any(League::claim());
  if (w == "claim_streak") return ok_if_any(Streak::claim());
  return "unknown";
}

// Takes over the choices made on the device. Results are ignored, so a refused name does not hold
// up the rest, and absent fields change nothing.
void begin(const Json& m) {
  const std::string name = json_str(m, "name");
  if (!name.empty()) Profile::rename(name);
  const std::string avatar = json_str(m, "avatar");
  if (!avatar.empty()) Profile::set_avatar(avatar);
  const Json& words = json_list(m, "emotes");
  // Looks at the first three words at most; an entry that is not text is skipped without shifting
  // the later ones.
  for (size_t i = 0; i < words.size() && i < 3; ++i) {
    if (words[i].is_string()) Profile::set_emote(static_cast<int>(i), words[i].get<std::string>());
  }
  if (json_bool(m, "tutorial")) Profile::finish_tutorial(TUTORIAL_COINS, TUTORIAL_CARDS);
  Profile::data["begun"] = true;
}

// Counts a day once, however many matches are played. With n = 6, last day 100 and one guard,
// playing on day 102 uses the guard for day 101 and gives n = 7; on day 103 two days are missed,
// so n restarts at 1 and the guard is kept.
void keep_streak(std::string_view match) {
  Json& d = Profile::data[Streak::KEY];
  if (!d.is_object()) d = Json::object();
  const int64_t today = Streak::today();
  const int64_t day = json_int(d, "day", 0);
  if (day == today) return;
  int64_t n = std::max<int64_t>(0, json_int(d, "n", 0));
  int64_t guards = std::clamp<int64_t>(json_int(d, "guards", 0), 0, StreakRules::GUARDS_MAX);
  const int64_t missed = day > 0 ? std::max<int64_t>(0, today - day - 1) : 0;
  const int64_t before = n;
  int64_t saved = 0, lost = 0;
  if (n > 0 && missed <= guards) {
    saved = missed;
    guards -= missed;
    n += 1;
  } else {
    lost = n;
    n = 1;
  }
  bool guard = false;
  // Tested after missed days are paid for, so a guard spent today can be earned back at once. The
  // cap on n keeps the cast within int.
  if (StreakRules::guard_day(static_cast<int>(std::min<int64_t>(n, 1 << 30))) && guards < StreakRules::GUARDS_MAX) {
    ++guards;
    guard = true;
  }
  const Json m = StreakRules::milestone(static_cast<int>(std::min<int64_t>(n, 1 << 30)));
  // A new milestone joins those already waiting in the list.
  Json due = json_list(d, "due");
  if (!m.empty()) due.push_back(m);
  d["n"] = n;
  d["best"] = std::max(n, json_int(d, "best", 0));
  d["day"] = today;
  d["guards"] = guards;
  d["due"] = due;
  // Describes this one step: "before" is 0 when a streak was lost, and "m" is the day count only
  // if it hit a milestone.
  d["kept"] = Json{{"day", today},   {"match", std::string(match)}, {"n", n},         {"before", lost > 0 ? 0 : before},
                   {"saved", saved}, {"lost", lost},                {"guard", guard}, {"m", m.empty() ? 0 : n}};
  if (!d.contains("paid") || !d["paid"].is_object()) d["paid"] = Json::object();
}

Json progress_of(const Json& record) {
  // Only the sections of a fresh record: the device's own keys ("settings",
  // "social", ...) never travel, or an adoption would wipe them.
  static const Json fresh = Profile::defaults();
  Json out = Json::object();
  for (auto it = fresh.begin(); it != fresh.end(); ++it) {
    bool skip = false;
    for (auto k : kNotSent) skip = skip || it.key() == k;
    if (skip) continue;
    auto r = record.is_object() ? record.find(it.key()) : record.end();
    // A section the record lacks travels with its default value; a record that is not an object
    // yields defaults throughout.
    out[it.key()] = record.is_object() && r != record.end() ? *r : it.value();
  }
  out["begun"] = json_bool(record, "begun", false);
  return out;
}

// The key has the form "fighter/skin", split at the first slash. Returns false and changes nothing
// for a key without a slash, an unknown skin or one already owned.
bool give_skin(std::string_view key) {
  const size_t slash = key.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string fighter(key.substr(0, slash)), skin(key.substr(slash + 1));
  if (SkinRules::tier(fighter, skin) < 0 || Profile::skin_owned(fighter, skin)) return false;
  Json& skins = Profile::data["skins"];
  if (!skins.is_object()) skins = Json::object();
  Json& e = skins[fighter];
  if (!e.is_object()) e = Json::object();
  if (!e["own"].is_array()) e["own"] = Json::array();
  // An existing text is left alone, so the gift does not change "on".
  if (!e["on"].is_string()) e["on"] = "";
  e["own"].push_back(skin);
  return true;
}

}  // namespace qv::backend_rules
