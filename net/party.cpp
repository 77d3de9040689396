// The party: polling, launches followed once, the shared busy guard and the
// refusal toasts.
#include "net/party.hpp"

#include <algorithm>

#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"

namespace qv {

namespace {
constexpr const char* kTag = "PARTY";
// Hands back a copy, so a caller can go on looping over it after state changes. A missing key or a
// value of another type reads as an empty list.
Json array_at(const Json& j, const char* key) {
  if (!j.is_object()) return Json::array();
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? *it : Json::array();
}
// Only queues the key on the social event list; nothing is drawn here.
void toast(const std::string& key) { Social::events.push_back(Json{{"say", key}}); }
std::string me() { return Backend::me ? Backend::me->user_id() : std::string(); }
std::string hero() { return json_str(Profile::data, "arena_hero"); }
}  // namespace

Json Party::state = Json::object();
std::string Party::busy;
bool Party::playing = false;
bool Party::faked = false;
std::vector<Json> Party::fake_friends;
std::function<std::string(const std::string&)> Party::status_source;
// Number of the newest launch already dealt with; -1 while there is no party.
int64_t Party::last_seen_ = -1;
// Battle of a launch to follow, held until take_go() collects it; "" when none is due.
std::string Party::due_;
double Party::poll_ = 0;
// True from sending a poll to its answer, so polls never overlap.
bool Party::asking_ = false;
int Party::leave_left_ = 0;
double Party::leave_timer_ = 0;

bool Party::active() { return state.is_object() && !state.empty(); }
bool Party::lead() { return active() && json_bool(state, "lead"); }
Json Party::members() { return active() ? array_at(state, "members") : Json::array(); }
Json Party::invited() { return active() ? array_at(state, "invites") : Json::array(); }
int Party::size() { return static_cast<int>(members().size()); }
std::string Party::battle() { return active() ? json_str(state, "battle", "squad") : std::string(); }
// Counts members only; a pending invite does not rule out a duo.
bool Party::duo_ok() { return size() <= 2; }

bool Party::is_member(const std::string& id) {
  for (const auto& l : {members(), invited()})
    for (const auto& r : l)
      if (json_str(r, "id") == id) return true;
  return false;
}

bool Party::live() { return Backend::me && Backend::me->ready() && !Backend::me->user_id().empty(); }

// Pending invites hold a seat: two members and one invite make 3, which is MAX, so a further
// invite is refused. A faked party skips the session and online checks but keeps the seat limit.
bool Party::can_invite(const std::string& id) {
  if (id.empty() || is_member(id)) return false;
  if (static_cast<int>(size() + invited().size()) >= MAX) return false;
  if (faked) return true;
  if (!live()) return false;
  const std::string st = status_source ? status_source(id) : Social::status_of(id);
  return st == "online";
}

std::string Party::toast_for(const std::string& why) {
  if (why == "three") return "pt_no_three";
  if (why == "full") return "pt_full";
  if (why == "not_asked" || why == "no_party") return "pt_gone";
  if (why == "slow") return "pt_slow";
  if (why == "friend") return "pt_not_friend";
  return "pt_failed";
}

// Replaces the local record and decides whether a launch is followed. Joining with launch 4 only
// notes the 4; a later record with launch 5, aged 2 seconds and naming the player, makes its
// battle due, and the next record still showing 5 does nothing.
void Party::take(const Json& p) {
  const bool was = active();
  if (!p.is_object()) {
    // Said only if a party was held, so a "no party" answer that arrives after leave() stays
    // quiet.
    if (was) toast("pt_ended");
    state = Json::object();
    last_seen_ = -1;
    return;
  }
  state = p;
  const Json& g = json_obj(p, "go");
  const int64_t n = g.is_object() ? json_int(g, "n") : 0;
  if (!was) {
    // A launch made before this player joined is never followed.
    last_seen_ = n;
    return;
  }
  if (n <= last_seen_) return;
  // Noted before the age and name checks, so a launch that fails them is used up and not looked at
  // again.
  last_seen_ = n;
  bool named = false;
  const std::string uid = me();
  for (const auto& m : array_at(g, "members")) named = named || (m.is_string() && m.get<std::string>() == uid);
  // A missing age counts as 999, beyond GO_FRESH, so a launch of unknown age is not followed.
  if (json_num(g, "age", 999.0) <= GO_FRESH && named && !uid.empty()) due_ = json_str(g, "battle", "squad");
}

std::string Party::take_go() {
  std::string b;
  // The swap empties due_ while reading it, so one launch is handed out once.
  b.swap(due_);
  return b;
}

void Party::send_leave() {
  if (!Backend::me || leave_left_ <= 0) return;
  // Counted before sending: with three tries the first request leaves 2. An answer of 200 drops
  // the rest; any other answer starts the wait for the next try.
  --leave_left_;
  Backend::me->social(Json{{"do", "party_leave"}}, [](const Json& a) {
    if (json_int(a, "_code") == 200) {
      leave_left_ = 0;
      return;
    }
    log::line(kTag, "leave not taken (status " + std::to_string(json_int(a, "_code")) + ")" +
                        (leave_left_ > 0 ? ", sent again" : ", given up"));
    leave_timer_ = LEAVE_AGAIN;
  });
}

void Party::tick(double dt) {
  // A leave the backend didn't take is sent again, so its party doesn't keep
  // naming the player.
  if (leave_left_ > 0 && leave_timer_ > 0) {
    leave_timer_ -= dt;
    if (leave_timer_ <= 0) send_leave();
  }
  if (faked) return;
  if (!live()) {
    if (active()) {
      // Losing the session empties the party without a toast.
      state = Json::object();
      last_seen_ = -1;
    }
    return;
  }
  if (!active()) return;
  poll_ -= dt;
  // The countdown keeps running while an answer is awaited, so a poll that became overdue
  // meanwhile goes out on the first tick after the answer.
  if (poll_ <= 0 && !asking_) {
    poll_ = playing ? ASK_PLAYING : ASK_EVERY;
    poll();
  }
}

// Uses Backend::me unchecked; tick() calls this only after live() has confirmed it.
void Party::poll() {
  asking_ = true;
  Backend::me->social(Json{{"do", "party"}, {"hero", hero()}}, [](const Json& a) {
    // Cleared ahead of the early returns; left set after a refusal, it would stop polling for
    // good.
    asking_ = false;
    if (!json_bool(a, "ok")) return;
    const Json& r = json_obj(a, "result");
    if (!r.is_object()) return;
    auto it = r.find("party");
    // A result without "party" becomes null, which take() reads as the party having ended. Failed
    // answers returned above and leave the state alone.
    take(it != r.end() ? *it : Json());
  });
}

// Runs one guarded action at a time. The returned record says only that the request is pending;
// the outcome reaches done later. When refused as busy, done runs before this returns.
Json Party::act(const std::string& name, const Json& body, Done done, std::function<void(const Json&)> after) {
  if (!busy.empty() || !live()) {
    Json no{{"ok", false}, {"why", "busy"}};
    if (done) done(no);
    return no;
  }
  busy = name;
  Backend::me->social(body, [name, done, after](const Json& a) {
    // forget() may have cleared the guard and another action taken it since, so it is released
    // only if it still bears this name.
    if (busy == name) busy.clear();
    if (json_bool(a, "ok")) {
      const Json& r = json_obj(a, "result");
      if (r.is_object() && r.contains("party")) take(r["party"]);
    } else {
      toast(toast_for(json_str(a, "why")));
    }
    // Runs after take(), so the hook sees the new party state, which accept() relies on.
    if (after) after(a);
    if (done) done(a);
  });
  return Json{{"ok", true}, {"pending", true}};
}

Json Party::invite(const std::string& id, Done done) {
  if (faked) {
    for (const auto& f : fake_friends)
      if (json_str(f, "id") == id && can_invite(id)) {
        state["invites"].push_back(Json{{"id", id}, {"n", json_str(f, "n")}, {"f", json_str(f, "f", "sayyaf")}});
        break;
      }
    return Json{{"ok", true}};
  }
  // act() repeats this test and refuses, so the empty body is never sent; the caller gets "busy"
  // instead of "cant".
  if (!busy.empty() || !live()) return act("invite", {}, std::move(done));
  if (!can_invite(id)) return Json{{"ok", false}, {"why", "cant"}};
  // The next poll is put off by a full interval once the invite is answered.
  return act("invite", Json{{"do", "party_invite"}, {"to", id}}, std::move(done),
             [](const Json&) { poll_ = ASK_EVERY; });
}

Json Party::accept(const Json& inv, Done done) {
  return act("join", Json{{"do", "party_join"}, {"party", json_str(inv, "party")}, {"code", json_str(inv, "code")}},
             std::move(done), [](const Json&) {
               // A refused join leaves no party, so no welcome is shown.
               if (!active()) return;
               poll_ = ASK_EVERY;
               toast("pt_joined");
             });
}

void Party::decline(const Json& inv) {
  if (!live()) return;
  Backend::me->social(Json{{"do", "party_decline"}, {"party", json_str(inv, "party")}}, [](const Json&) {});
}

void Party::leave() {
  if (faked) {
    state = Json::object();
    return;
  }
  if (!busy.empty() || !live()) return;
  // The party vanishes locally before the backend answers; send_leave() and tick() carry the
  // request through afterwards.
  state = Json::object();
  last_seen_ = -1;
  leave_left_ = LEAVE_TRIES;
  leave_timer_ = 0;
  send_leave();
}

Json Party::pick(const std::string& b, Done done) {
  if (!lead() || b == battle()) return Json{{"ok", false}, {"why", "lead"}};
  if (faked) {
    state["battle"] = b;
    return Json{{"ok", true}};
  }
  if (!busy.empty() || !live()) return act("pick", {}, std::move(done));
  // Shown at once, ahead of the answer; the next record taken replaces it.
  state["battle"] = b;
  return act("pick", Json{{"do", "party_pick"}, {"battle", b}}, std::move(done));
}

// Starts no battle itself: one becomes due only through take(), for the leader as for the others.
Json Party::go(const std::string& b, Done done) {
  if (!lead()) return Json{{"ok", false}, {"why", "lead"}};
  return act("go", Json{{"do", "party_go"}, {"battle", b}}, std::move(done));
}

// playing and status_source keep their values.
void Party::forget() {
  state = Json::object();
  busy.clear();
  faked = false;
  fake_friends.clear();
  last_seen_ = -1;
  due_.clear();
  poll_ = 0;
  asking_ = false;
  leave_left_ = 0;
  leave_timer_ = 0;
}

void Party::fake(int n, bool leads, const std::string& b) {
  forget();
  if (n <= 1) return;
  static const char* kNames[] = {"Rakan", "Lulwa", "Faisal", "Nouf", "Tariq"};
  faked = true;
  const std::string uid = me().empty() ? "me" : me();
  Json ms = Json::array();
  ms.push_back(Json{{"id", uid}, {"n", json_str(Profile::data, "name", "me")}, {"f", json_str(Profile::data, "avatar", "sayyaf")},
                    {"t", json_int(Profile::data, "trophies")}, {"here", true}, {"lead", leads}, {"me", true},
                    {"hero", hero()}});
  // n includes the player and is capped at MAX, so asking for 5 gives the player and two others.
  // They use names 0 and 1 and the friends below use 2 to 4, so a larger MAX needs more names.
  for (int i = 1; i < std::min(n, MAX); ++i)
    ms.push_back(Json{{"id", "fake" + std::to_string(i)}, {"n", kNames[i - 1]}, {"f", "sayyaf"}, {"t", 200 * i},
                      {"here", true}, {"lead", !leads && i == 1}, {"me", false}, {"hero", "sayyaf"}});
  state = Json{{"id", "fake"},    {"code", "fake-code"}, {"leader", leads ? uid : "fake1"}, {"lead", leads},
               {"battle", b},     {"members", ms},      {"invites", Json::array()},        {"go", nullptr},
               {"max", MAX}};
  for (int i = 0; i < 3; ++i)
    fake_friends.push_back(Json{{"id", "fakefriend" + std::to_string(i)}, {"n", kNames[2 + i]}, {"f", "sayyaf"}});
}

}  // namespace qv
