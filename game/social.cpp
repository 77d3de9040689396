// The social facade: routing between the live side and the offline world, and
// the offline world's store, tribes and chat.
#include "game/social.hpp"
#include "game/social_world.hpp"

#include <algorithm>
#include <random>
#include <set>

#include "core/clock.hpp"
#include "core/hash.hpp"
#include "core/log.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/profile_links.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"
#include "text/wordfilter.hpp"

namespace qv {

std::vector<Json> Social::events;
std::string Social::watching;
bool Social::panel_open = false;
std::string Social::tab = "global";
int Social::unread = 0;
Rng Social::rng;
uint64_t Social::seed_test = 0;
std::map<std::string, double> Social::pending;

namespace social_world {
// Borrowed, not owned: null until set_live stores a pointer, and nothing here deletes it, so the
// object must outlive its use.
SocialLive* live_side = nullptr;
SocialLive unreachable;
Json tribes = Json::array();
bool set_up = false;
Clocks clocks;
}  // namespace social_world
using namespace social_world;

namespace {
// Gives a usable object even with nothing registered: the base class then answers with its empty
// defaults, so callers need no null check.
SocialLive& side() { return live_side ? *live_side : unreachable; }
bool english() { return !T::arabic(); }
int64_t my_trophies() { return json_int(Profile::data, "trophies"); }
std::string avatar() { return json_str(Profile::data, "avatar", "sayyaf"); }
const std::vector<std::string>& fighter_ids() { return profile_links::unit_ids(); }
std::string random_face(Rng& r) {
  const auto& ids = fighter_ids();
  if (ids.empty()) return "sayyaf";
  return ids[static_cast<size_t>(r.randi_range(0, static_cast<int64_t>(ids.size()) - 1))];
}
// Replaces a missing or wrongly typed value with an empty array, then returns a reference into j
// itself, so a push through it changes j.
Json& list_at(Json& j, const char* key) {
  if (!j[key].is_array()) j[key] = Json::array();
  return j[key];
}
Json& obj_at(Json& j, const char* key) {
  if (!j[key].is_object()) j[key] = Json::object();
  return j[key];
}
// The offline chat a channel names, in the save; null for a channel there is none of.
Json* stored_chat(const std::string& channel) {
  // Looking a channel up also creates its list, so even reading a new "dm:" channel leaves an
  // empty array in the save. What follows the prefix is the key under "dms".
  if (channel == "global") return &list_at(Social::store(), "global");
  if (channel == "tribe") return &list_at(Social::store(), "tchat");
  if (channel.rfind("dm:", 0) == 0) return &list_at(obj_at(Social::store(), "dms"), channel.substr(3).c_str());
  return nullptr;
}
// The ids of the blocked players, whose lines are not shown (notes about them are).
std::set<std::string> blocked_ids() {
  std::set<std::string> ids;
  for (const auto& r : Social::blocked()) ids.insert(json_str(r, "id"));
  return ids;
}
bool shown_line(const Json& line, const std::set<std::string>& blocked) {
  return !line.contains("u") || line.contains("sys") || !blocked.count(json_str(line, "u"));
}
// Wraps a line's stored index into the table, so a saved line still finds a row if the index is
// out of range: with 9 rows, 10 gives 1, and -1 gives 8, since % keeps the minus sign.
template <size_t N>
const Social::Pair& row_of(const std::array<Social::Pair, N>& table, const Json& line) {
  int64_t l = json_int(line, "l");
  l %= static_cast<int64_t>(N);
  if (l < 0) l += static_cast<int64_t>(N);
  return table[static_cast<size_t>(l)];
}
}  // namespace

void Social::set_live(SocialLive* s) { live_side = s; }
// Asked afresh on each call: registering a live side does not switch worlds by itself, the
// profile's ownership does.
bool Social::live() { return Profile::server_owned(); }
void Social::save() { Profile::save(); }
// The mask clears the top bit, so the hash also fits a signed 64-bit integer without turning
// negative.
uint64_t Social::name_hash(std::string_view s) { return Hasher().add(s).value() & 0x7FFFFFFFFFFFFFFFULL; }

// Repairs the section on each call, so callers can index the default keys without checking them
// first. The reference points into Profile::data, so a write through it changes the progress, but
// reaches storage only with save().
Json& Social::store() {
  if (!Profile::data.is_object()) Profile::data = Json::object();
  Json& s = Profile::data["social"];
  if (!s.is_object()) s = Json::object();
  static const Json defaults = Json{{"tribe", ""},          {"own", Json::object()},   {"global", Json::array()},
                                    {"tchat", Json::array()}, {"recruits", Json::array()}, {"week", Json::object()},
                                    {"req", Json::object()},  {"req_t", 0.0},            {"asks", Json::array()},
                                    {"friends", Json::array()}, {"freq_out", Json::object()},
                                    {"freq_in", Json::array()}, {"dms", Json::object()},  {"dm_unread", Json::object()},
                                    {"blocked", Json::array()}};
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    Json& v = s[it.key()];
    // Number types are interchangeable here: a "req_t" read back as an integer differs in type
    // from the default 0.0, and would be wiped without this exception.
    if (v.type() != it.value().type() &&
        !(v.is_number() && it.value().is_number()))
      v = it.value();
  }
  if (!s["tribe"].is_string()) s["tribe"] = "";
  return s;
}

// ---- setup and clock ----

void Social::setup() {
  if (live()) {
    side().setup();
    return;
  }
  if (!set_up) {
    // Seeded once until reset() clears set_up; a non-zero seed_test makes the offline world's
    // draws repeatable.
    rng.seed(seed_test != 0 ? seed_test
                            : (static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}());
    set_up = true;
  }
  _build_tribes();
  while (store()["global"].size() < 7) say_global();
  const Json mine = my_tribe();
  if (!mine.empty() && json_int(mine, "members") > 1) {
    // say_tribe can return without adding a line, so the guard ends this after 8 tries instead of
    // looping forever.
    size_t guard = 0;
    while (store()["tchat"].size() < 4 && guard++ < 8) say_tribe();
  }
  unread = 0;
}

// Clears what is held in memory, not the saved section. set_up must drop before setup() runs, or
// the offline generator would keep its old sequence instead of being seeded again.
void Social::reset() {
  unread = 0;
  watching.clear();
  pending.clear();
  events.clear();
  tribes = Json::array();
  room = Json::object();
  joining = Json::object();
  room_in.clear();
  custom = Json::object();
  invites.clear();
  set_up = false;
  clocks = Clocks{};
  if (live()) side().forget();
  setup();
}

void Social::tick(double dt) {
  if (live()) {
    side().tick(dt);
    return;
  }
  if (!set_up) return;
  clocks.global -= dt;
  if (clocks.global <= 0) {
    // The clock is set anew rather than added to, so a long dt yields one line, not a burst of
    // overdue ones.
    clocks.global = rng.randf_range(3.5, 9.0);
    say_global();
    if (watching != "global") unread = std::min(9, unread + 1);
  }
  if (!my_tribe_id().empty()) {
    clocks.tribe -= dt;
    if (clocks.tribe <= 0) {
      clocks.tribe = rng.randf_range(8.0, 20.0);
      // The coin toss comes last, so its draw is spent only in the player's own tribe with fewer
      // than 14 recruits.
      if (my_tribe_id() == "own" && store()["recruits"].size() < 14 && rng.randf() < 0.5)
        recruit();
      else
        say_tribe();
      if (watching != "tribe") unread = std::min(9, unread + 1);
    }
    tick_goals(dt);
  }
  tick_friends(dt);
  tick_rooms(dt);
  for (auto it = pending.begin(); it != pending.end();) {
    it->second -= dt;
    if (it->second > 0) {
      ++it;
      continue;
    }
    // Copied before the erase, which destroys the key that it->first refers to. erase() hands back
    // the next entry, so the loop goes on without an increment.
    const std::string channel = it->first;
    it = pending.erase(it);
    const auto who = _someone(channel);
    // A made-up line stores a table index "l" and a table key "k", not words, so text_of can show
    // it in whichever language is set later.
    _push(channel, Json{{"n", who[0]}, {"f", who[1]}, {"l", rng.randi_range(0, REPLIES.size() - 1)},
                        {"k", "r"}, {"me", false}});
    // A reply in a private chat counts as unread unless that chat is the one being watched.
    if (channel.rfind("dm:", 0) == 0 && watching != channel) {
      Json& counts = obj_at(store(), "dm_unread");
      const std::string name = channel.substr(3);
      counts[name] = json_int(counts, name) + 1;
    }
  }
}

// ---- chat ----

void Social::_push(const std::string& channel, Json line) {
  if (!line.is_object()) return;
  // Lines without an id take the sender's name as one, which is what the blocked filter compares.
  // Notes are left alone because their "u" holds a unit.
  if (line.contains("n") && !line.contains("u") && !line.contains("sys")) line["u"] = line["n"];
  Json* list = stored_chat(channel);
  if (!list) return;
  // Added first, then trimmed from the front: the 41st line pushes out the oldest.
  list->push_back(std::move(line));
  while (list->size() > static_cast<size_t>(CHAT_KEEP)) list->erase(list->begin());
}

std::array<std::string, 2> Social::_someone(const std::string& channel) {
  if (channel == "tribe") {
    // The player is left out so that no made-up line speaks in their name. With nobody else in the
    // tribe, the pick falls through to a random name from PLAYERS.
    std::vector<Json> others;
    for (const auto& m : members())
      if (!json_bool(m, "me")) others.push_back(m);
    if (!others.empty()) {
      const Json& m = others[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(others.size()) - 1))];
      return {json_str(m, "name"), json_str(m, "face", "sayyaf")};
    }
  } else if (channel.rfind("dm:", 0) == 0) {
    const std::string name = channel.substr(3);
    const Json f = friend_row(name);
    return {name, json_str(f, "f", "sayyaf")};
  }
  const auto name = PLAYERS[static_cast<size_t>(rng.randi_range(0, PLAYERS.size() - 1))];
  std::string shown = Defs::shown_name(name, english());
  return {shown, random_face(rng)};
}

void Social::say_global() {
  const auto who = _someone("global");
  _push("global", Json{{"n", who[0]}, {"f", who[1]}, {"l", rng.randi_range(0, TALK.size() - 1)}, {"k", "g"},
                       {"me", false}});
}

void Social::say_tribe() {
  const auto who = _someone("tribe");
  // Checked after _someone has already drawn from rng, so a silent call still moves the sequence
  // on; swapping the two lines would change seeded runs.
  if (json_int(my_tribe(), "members") < 2) return;
  _push("tribe", Json{{"n", who[0]}, {"f", who[1]}, {"l", rng.randi_range(0, TRIBE_TALK.size() - 1)},
                      {"k", "t"}, {"me", false}});
}

void Social::note_tribe(std::string_view kind, const std::string& name, const std::string& unit) {
  Json note{{"sys", kind}, {"n", name}};
  if (!unit.empty()) note["u"] = unit;
  _push("tribe", std::move(note));
}

void Social::recruit() {
  Json& recruits = list_at(store(), "recruits");
  std::set<std::string> taken;
  for (const auto& r : recruits) taken.insert(json_str(r, "n"));
  // Names already recruited are left out, so no two recruits share one; once the pool is used up,
  // nobody joins.
  std::vector<std::string_view> free;
  for (auto n : PLAYERS)
    if (!taken.count(std::string(n))) free.push_back(n);
  if (free.empty()) return;
  const std::string name(free[static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(free.size()) - 1))]);
  const std::string face = random_face(rng);
  // Keeps recruits near the player's own level: with 1000 trophies the base falls between 400 and
  // 1500, and up to 60 more are added.
  const int64_t base = static_cast<int64_t>(static_cast<double>(my_trophies()) * rng.randf_range(0.4, 1.5));
  const int64_t t = std::max<int64_t>(0, base + rng.randi_range(0, 60));
  recruits.push_back(Json{{"n", name}, {"f", face}, {"t", t}});
  note_tribe("joined", name);
  _build_tribes();
}

bool Social::send(const std::string& channel, std::string_view typed) {
  // Cut first, then mask, so a cut can't leave half of a masked word showing.
  const std::string text = WordFilter::mask(Profile::trim_cut(typed, TEXT_MAX));
  // The live side gets the text already cut and masked, and makes its own checks on the channel;
  // the rules below are for the offline world.
  if (live()) return !text.empty() && side().send(channel, text);
  if (text.empty()) return false;
  const bool dm = channel.rfind("dm:", 0) == 0;
  if (channel == "tribe" && my_tribe_id().empty()) return false;
  // A private line needs a confirmed friend; a pending request is not enough.
  if (dm && friend_state(channel.substr(3)) != "friend") return false;
  if (!dm && channel != "global" && channel != "tribe") return false;
  _push(channel, Json{{"n", Profile::display_name()}, {"f", avatar()}, {"t", text}, {"me", true}});
  // Global and tribe chats always answer, a friend only while online. One timer is kept per
  // channel, so a second line sent before the reply restarts the wait and both get a single
  // answer.
  if (!dm || status_of(channel.substr(3)) == "online") {
    const double reply = rng.randf_range(1.4, 3.6);
    pending[channel] = reply;
    // The room hears the player out: no one talks over a sent line before its reply.
    if (!dm) {
      double& next = channel == "global" ? clocks.global : clocks.tribe;
      // With a reply due in 2.0 seconds, the next chatter waits at least 3.0; a clock already
      // later than that stays as it is.
      next = std::max(next, reply + 1.0);
    }
  }
  Analytics::log_event("chat_send", Json{{"channel", channel}});
  save();
  return true;
}

Json Social::chat_list(const std::string& channel) {
  if (live()) return side().chat_list(channel);
  const Json* list = stored_chat(channel);
  return list ? *list : Json::array();
}

Json Social::chat_shown(const std::string& channel) {
  Json list = chat_list(channel);
  // With nobody blocked, the list goes back as it is, without a filtering pass.
  const std::set<std::string> ids = blocked_ids();
  if (ids.empty()) return list;
  Json out = Json::array();
  for (const auto& line : list)
    if (shown_line(line, ids)) out.push_back(line);
  return out;
}

Json Social::last_shown(const std::string& channel) {
  Json copy;
  // Offline this is pointed at the stored list, so one line is copied; the live side returns a
  // value, which copy keeps alive for the loop.
  const Json* list = &copy;
  if (live()) copy = side().chat_list(channel);
  else list = stored_chat(channel);
  if (!list || !list->is_array() || list->empty()) return Json();
  const std::set<std::string> ids = blocked_ids();
  // Walks from the newest line back and stops at the first one shown. It must share its filter
  // with chat_shown, or the two would disagree about the last line.
  for (auto it = list->rbegin(); it != list->rend(); ++it)
    if (shown_line(*it, ids)) return *it;
  return Json();
}

// Typed text wins and is returned as it stands. Otherwise "k" picks the table, with TALK for an
// unknown or missing key, and the language is chosen at the time of the call.
std::string Social::text_of(const Json& line) {
  if (line.contains("t") && line["t"].is_string()) return line["t"].get<std::string>();
  const std::string k = json_str(line, "k", "g");
  const Pair* p = &row_of(TALK, line);
  if (k == "t") p = &row_of(TRIBE_TALK, line);
  else if (k == "r") p = &row_of(REPLIES, line);
  else if (k == "f") p = &row_of(FRIEND_TALK, line);
  return std::string(T::arabic() ? p->ar : p->en);
}

bool Social::is_note(const Json& line) { return line.is_object() && line.contains("sys"); }

// Clears both counters whichever world is active; with no live side registered the second call
// does nothing.
void Social::seen() {
  unread = 0;
  side().seen();
}

int Social::unread_count() { return live() ? side().unread() : unread; }

// Draws from Rng::unseeded() instead of rng, so asking for a word does not shift the offline
// world's seeded sequence.
std::string Social::bot_word() {
  const auto& pool = !T::arabic() ? EMOTE_POOL_EN : EMOTE_POOL;
  return std::string(pool[static_cast<size_t>(Rng::unseeded().randi_range(0, pool.size() - 1))]);
}

}  // namespace qv
