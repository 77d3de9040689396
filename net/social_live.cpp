// The live side's common core: friends, presence, chat, direct messages and
// notifications.
#include "net/social_live.hpp"

#include <algorithm>
#include <map>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/online.hpp"
#include "net/party.hpp"
#include "net/realtime.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/crypto.hpp"

namespace qv {

namespace {
// Keeps the player's friends, presence, chat lines and unread counts in memory and feeds them from
// three sources: REST calls through api(), procedure calls through social(), and signals from the
// realtime socket. tick() drives it: it hooks a new socket first, then reloads whatever due() says
// has grown old, while on_open() joins the global chat and reloads friends, notes and tribe after
// a connect. User actions such as add_friend() or block() change the local lists at once and then
// reload from the backend, so take_friends() replaces the guess with the stored truth. No lock
// guards this state, so calls and answers have to arrive on one thread.
constexpr const char* kTag = "SOCIAL";
double mono_now() { return static_cast<double>(clock::mono_usec()) / 1e6; }
std::string enc(const std::string& s) { return net::uri_encode(s); }
// A missing key, a value of another type or a non-object answer gives an empty array, so callers
// can loop over the result without checks of their own.
Json array_of(const Json& j, const char* key) {
  if (!j.is_object()) return Json::array();
  auto it = j.find(key);
  return it != j.end() && it->is_array() ? *it : Json::array();
}
// Message content may arrive as a record or as text holding JSON. Whatever does not end up as an
// object becomes an empty one, so later lookups fall back to their defaults.
Json parsed(const Json& content) {
  if (content.is_object()) return content;
  if (content.is_string()) {
    Json j = json_parse(content.get<std::string>());
    if (j.is_object()) return j;
  }
  return Json::object();
}
bool drop_id(Json& list, const std::string& id) {
  if (!list.is_array()) return false;
  for (size_t i = 0; i < list.size(); ++i)
    if (json_str(list[i], "id") == id) {
      // Removes the first match only. The erase shifts the following rows down, and the immediate
      // return means the loop index isn't used on the changed list.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  return false;
}
bool has_id(const Json& list, const std::string& id) {
  if (!list.is_array()) return false;
  for (const auto& r : list)
    if (json_str(r, "id") == id) return true;
  return false;
}
// Metadata texts read before, by their raw text: the friend list comes back
// every 30 s with the same texts, so each is parsed once. Bounded.
const Json& meta_of(const Json& raw) {
  static std::map<std::string, Json> cache;
  // Static because the function returns a reference, which has to outlive the call.
  static const Json none = Json::object();
  if (raw.is_object()) return raw;
  if (!raw.is_string()) return none;
  const std::string& text = raw.get_ref<const std::string&>();
  auto it = cache.find(text);
  if (it != cache.end()) return it->second;
  // Emptying the cache ends the life of records handed out earlier, so a caller must be done with
  // its reference before the next call. user_row() copies the fields out at once for that reason.
  if (cache.size() >= 512) cache.clear();
  Json j = json_parse(text);
  // Text that does not parse to an object is stored as an empty record, so bad metadata isn't
  // parsed again on each reload either.
  return cache.emplace(text, j.is_object() ? std::move(j) : Json::object()).first->second;
}
// A user record of the friend call: id, shown name and the metadata's face,
// trophies, title and frame.
Json user_row(const Json& u) {
  auto m = u.find("metadata");
  const Json& meta = meta_of(m != u.end() ? *m : Json());
  // Filled key by key: a braced record deep-copies every value once more.
  Json r = Json::object();
  r["id"] = json_str(u, "id");
  std::string shown = json_str(u, "display_name");
  r["n"] = shown.empty() ? json_str(u, "username") : std::move(shown);
  r["online"] = json_bool(u, "online");
  r["f"] = json_str(meta, "f", "sayyaf");
  r["t"] = json_int(meta, "t");
  r["ti"] = json_str(meta, "ti");
  r["fr"] = json_str(meta, "fr");
  return r;
}
}  // namespace

LiveSocial::LiveSocial() = default;
LiveSocial::~LiveSocial() { *alive_ = false; }

LiveSocial& LiveSocial::get() {
  static LiveSocial side;
  return side;
}

void LiveSocial::install() {
  Social::set_live(&get());
  Online::party_size = [] { return Party::size(); };
}

// Null both when there is no backend and when the current one is of another kind. socket() passes
// that null on, and api() turns it into the offline answer.
LiveBackend* LiveSocial::session() const { return dynamic_cast<LiveBackend*>(Backend::me); }
Realtime* LiveSocial::socket() const {
  LiveBackend* b = session();
  return b ? b->rt.get() : nullptr;
}
std::string LiveSocial::me() const { return Backend::me ? Backend::me->user_id() : std::string(); }
bool LiveSocial::up() const { return Backend::me && Backend::me->ready(); }

void LiveSocial::say(const std::string& key) { Social::events.push_back(Json{{"say", key}}); }

// The path is recorded before the session check, so it shows up in the list even when nothing is
// sent. Callbacks receive an object in every case, since a different answer is replaced by the
// offline one. Without a session the callback runs before this function returns.
void LiveSocial::api(const std::string& method, const std::string& path, std::function<void(const Json&)> done) {
  paths.push_back(path);
  LiveBackend* b = session();
  if (!b) {
    if (done) done(Backend::offline_answer());
    return;
  }
  // Callers pass callbacks that capture this. The weak reference expires with the object, so an
  // answer that comes in later is dropped instead of reaching freed memory.
  std::weak_ptr<bool> alive = alive_;
  b->api(method, path, Json(), [alive, done](const Json& a) {
    if (alive.expired() || !done) return;
    done(a.is_object() ? a : Backend::offline_answer());
  });
}

// Unlike api(), this goes through the general backend interface, so it needs a backend but not
// specifically a LiveBackend. The offline and lifetime rules are the same.
void LiveSocial::social(const Json& body, bool ordered, std::function<void(const Json&)> done) {
  if (!Backend::me) {
    if (done) done(Backend::offline_answer());
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  Backend::me->social(body, ordered, [alive, done](const Json& a) {
    if (alive.expired() || !done) return;
    done(a.is_object() ? a : Backend::offline_answer());
  });
}

// Answers whether a load may start and, on yes, stamps the time, so asking has a side effect and
// belongs last in a condition. A key without a stamp is due at once, which is how refresh() forces
// a reload. With 30 s and a stamp of 100.0, a call at 129.9 is refused and one at 130.0 is
// granted. A load still marked as running is refused whatever its age.
bool LiveSocial::due(const std::string& key, double every) {
  if (going_.count(key)) return false;
  const double now = mono_now();
  auto it = t_.find(key);
  if (it != t_.end() && now - it->second < every) return false;
  t_[key] = now;
  return true;
}

// ---- tick ----

void LiveSocial::hook() {
  Realtime* rt = socket();
  // Handlers are connected once per socket object. Connecting again on each tick would deliver the
  // same message several times.
  if (!rt || rt == hooked_) return;
  hooked_ = rt;
  std::weak_ptr<void> owner = alive_;
  rt->opened.connect(owner, [this] { on_open(); });
  rt->message.connect(owner, [this](const Json& m) { on_message(m); });
  rt->noted.connect(owner, [this](const Json& n) { on_note(n); });
  rt->presence.connect(owner, [this](const std::string& u, const std::string& s, const std::string& st, bool here) {
    on_presence(u, s, st, here);
  });
  // A socket that opened before the handlers were connected has already sent its signal, so the
  // opening steps are run by hand.
  if (rt->state() == "open") on_open();
}

void LiveSocial::tick(double dt) {
  (void)dt;
  // Comes before the readiness check, so the handlers are in place even while the backend is still
  // getting ready.
  hook();
  if (!up()) return;
  if (due("friends", FRIENDS_EVERY)) load_friends();
  if (Social::panel_open) {
    // Tab data is polled only while the panel shows it. In the tribe tab a member reloads the own
    // tribe, while a player without one reloads the list of tribes instead.
    if (Social::tab == "tribe") {
      if (!tribe_.empty()) {
        if (due("tribe", TRIBE_EVERY)) load_tribe();
      } else if (due("tribes", LISTS_EVERY)) {
        load_tribes();
      }
    } else if (Social::tab == "rank") {
      if (due("board", LISTS_EVERY)) load_board();
      if (due("tribes", LISTS_EVERY)) load_tribes();
    } else if (Social::tab == "friends") {
      if (due("suggest", LISTS_EVERY)) load_suggest();
    }
  }
  // Recomputes the waiting mark of each invited row on every tick: 0 once the id is found among
  // those in the room, 1 otherwise, so it returns to 1 when a player leaves again.
  auto inv = Social::room.is_object() ? Social::room.find("invited") : Social::room.end();
  if (Social::room.is_object() && inv != Social::room.end() && inv->is_array()) {
    for (auto& r : *inv) {
      if (!r.is_object()) continue;
      const bool in = std::find(Social::room_in.begin(), Social::room_in.end(), json_str(r, "id")) !=
                      Social::room_in.end();
      r["wait"] = in ? 0 : 1;
    }
  }
  Social::expire_invites();
  const std::string& w = Social::watching;
  // Joins the direct chat being watched unless it is already open. The due() call stands last so
  // that its stamp is spent only when a join is wanted. open_dm() refuses an id that isn't a
  // friend, and the timer then limits the retries to one per 5 s.
  if (w.rfind("dm:", 0) == 0 && !dms_open_.count(w) && due("join:" + w, DM_JOIN_EVERY)) open_dm(w.substr(3));
}

// ---- socket ----

void LiveSocial::on_open() {
  // Presence and open direct chats belong to the previous connection. Clearing them lets the
  // friend reload follow everyone afresh and lets tick() join the watched direct chat again.
  on_.clear();
  dms_open_.clear();
  join_chat("global", "global", 1);
  load_friends();
  load_notes();
  load_tribe();
}

void LiveSocial::join_chat(const std::string& key, const std::string& target, int type) {
  Realtime* rt = socket();
  if (!rt) return;
  std::weak_ptr<bool> alive = alive_;
  // History is fetched only after the join has returned a channel id, because the REST path is
  // built from it. An empty id ends the attempt here.
  rt->join(key, target, type, [this, alive, key](const std::string& id) {
    if (alive.expired() || id.empty()) return;
    load_history(key, id);
  });
}

void LiveSocial::load_history(const std::string& key, const std::string& channel_id) {
  api("GET", "/v2/channel/" + enc(channel_id) + "?limit=" + std::to_string(HISTORY) + "&forward=false",
      [this, key](const Json& a) {
        if (!a.contains("messages") || !a["messages"].is_array()) return;  // a failed history keeps the lines
        const Json& ms = a["messages"];
        std::vector<Json> fresh;
        std::set<std::string> ids;
        // The answer is walked from its end, since lines are kept oldest first and the request
        // asks for the newest first.
        for (auto it = ms.rbegin(); it != ms.rend(); ++it) {
          if (!it->is_object()) continue;
          const std::string id = json_str(*it, "message_id");
          if (id.empty() || ids.count(id)) continue;
          ids.insert(id);
          fresh.push_back(line(id, json_str(*it, "sender_id"), it->contains("content") ? (*it)["content"] : Json()));
        }
        auto& kept = chats_[key];
        // Lines already held but absent from the answer, such as ones that arrived while it was
        // under way, go after the fetched ones. With 40 fetched and 3 such lines there are 43, and
        // the trim below drops the 3 oldest.
        for (auto& l : kept)
          if (!ids.count(json_str(l, "id"))) fresh.push_back(std::move(l));
        if (fresh.size() > static_cast<size_t>(CHAT_KEEP))
          fresh.erase(fresh.begin(), fresh.end() - CHAT_KEEP);
        kept = std::move(fresh);
      });
}

Json LiveSocial::line(const std::string& id, const std::string& sender, const Json& content) const {
  const Json c = parsed(content);
  if (c.contains("sys")) {
    Json l{{"id", id}, {"sys", c["sys"]}, {"n", json_str(c, "n")}};
    if (c.contains("u")) l["u"] = c["u"];
    return l;
  }
  // The test for an empty sender matters: me() is empty without a backend, so two empty ids would
  // otherwise make a stranger's line count as the player's own.
  return Json{{"id", id},
              {"u", sender},
              {"n", json_str(c, "n")},
              {"f", json_str(c, "f", "sayyaf")},
              {"t", json_str(c, "t")},
              {"me", !sender.empty() && sender == me()}};
}

// One message can arrive by several routes: the answer to send(), the socket, a notification or
// the history. The first copy with a given id stays and later ones are ignored. When a 41st line
// is added, the oldest goes.
void LiveSocial::add_line(const std::string& key, Json l) {
  auto& list = chats_[key];
  const std::string id = json_str(l, "id");
  // Compared in place: no copy of each kept id.
  for (const auto& o : list) {
    auto it = o.find("id");
    if (it != o.end() && it->is_string() && it->get_ref<const std::string&>() == id) return;
  }
  list.push_back(std::move(l));
  if (list.size() > static_cast<size_t>(CHAT_KEEP)) list.erase(list.begin(), list.end() - CHAT_KEEP);
}

void LiveSocial::on_message(const Json& m) {
  if (!m.is_object()) return;
  Realtime* rt = socket();
  const std::string cid = json_str(m, "channel_id");
  if (!rt || cid.empty()) return;
  std::string key;
  // The socket maps chat keys to channel ids, so the key is found by searching the values. A
  // message from a channel that isn't in the map is dropped.
  for (const auto& [k, v] : rt->channel_ids())
    if (v == cid) key = k;
  if (key.empty()) return;
  const std::string sender = json_str(m, "sender_id");
  Json l = line(json_str(m, "message_id"), sender, m.contains("content") ? m["content"] : Json());
  if (json_str(l, "id").empty()) {
    log::line(kTag, "a channel message without an id, dropped");
    return;
  }
  // Both flags are read here because the next step moves the line away.
  const bool note = l.contains("sys");
  const bool mine = json_bool(l, "me");
  add_line(key, std::move(l));
  // Feeds the general chat counter, which stops at 9. Direct messages are left out because
  // on_note() counts them per sender, and the channel being watched counts as read. A blocked
  // sender's line is still stored but raises no count.
  if (!is_blocked(sender) && !mine && (key == "global" || key == "tribe") && key != Social::watching)
    unread_ = std::min(UNREAD_MAX, unread_ + 1);
  // Removing the stamp makes the tribe due, so the next tick with the tribe tab open reloads it
  // rather than waiting out the 15 s.
  if (note && key == "tribe") t_.erase("tribe");
}

void LiveSocial::on_note(const Json& n) {
  if (!n.is_object()) return;
  const int64_t code = json_int(n, "code");
  const std::string id = json_str(n, "id");
  const std::string from = json_str(n, "sender_id");
  const Json c = parsed(n.contains("content") ? n["content"] : Json());
  if (code == NOTE_ASKED || code == NOTE_ACCEPTED) {
    // The event needs the sender's name and face, which come from the friend list, so the list is
    // reloaded first. If the sender is in neither list, no event is raised, but the notification
    // is cleared all the same.
    load_friends([this, code, id, from] {
      for (const auto* list : {&friends_, &asked_})
        for (const auto& r : *list)
          if (json_str(r, "id") == from) {
            Social::events.push_back(Json{{"kind", code == NOTE_ASKED ? "request" : "accepted"},
                                          {"n", json_str(r, "n")},
                                          {"f", json_str(r, "f", "sayyaf")}});
            clear_notes({id});
            return;
          }
      clear_notes({id});
    });
  } else if (code == NOTE_DM) {
    if (from.empty()) return;
    const std::string key = "dm:" + from;
    // The line is added only to a conversation already held in memory; otherwise load_history()
    // brings it once the chat is opened. The message id from the content serves as the line's id,
    // so a copy from the socket is recognised.
    if (chats_.count(key) && !json_str(c, "m").empty())
      add_line(key, Json{{"id", json_str(c, "m")},
                         {"u", from},
                         {"n", json_str(c, "n")},
                         {"f", json_str(c, "f", "sayyaf")},
                         {"t", json_str(c, "t")},
                         {"me", false}});
    // A message in the open conversation counts as read at once. For others the notification id is
    // kept, so that dm_seen() can delete it on the backend later.
    if (Social::watching == key) {
      clear_notes({id});
    } else {
      ++dm_unread_[from];
      dm_notes_[from].push_back(id);
      Social::events.push_back(Json{{"kind", "dm"}, {"n", json_str(c, "n")}});
    }
  } else if (code == NOTE_KICKED) {
    clear_notes({id});
    left_tribe();
    say("tribe_kicked");
  } else if (code == NOTE_INVITE) {
    // A room invite from a blocked player is dropped, as a party invite is.
    if (from.empty() || is_blocked(from) || json_str(c, "room").empty()) return;
    Social::add_invite(Json{{"room", json_str(c, "room")},
                            {"n", json_str(c, "n")},
                            {"f", json_str(c, "f", "sayyaf")},
                            {"from", from},
                            {"t", mono_now()}});
  } else if (code == NOTE_PARTY) {
    if (from.empty() || is_blocked(from)) return;
    const std::string party = json_str(c, "party");
    // An invite to the party the player is already in is ignored.
    if (party.empty() || party == json_str(Party::state, "id")) return;
    Social::add_invite(Json{{"party", party},
                            {"code", json_str(c, "code")},
                            {"battle", json_str(c, "battle", "squad")},
                            {"n", json_str(c, "n")},
                            {"f", json_str(c, "f", "sayyaf")},
                            {"from", from},
                            {"t", mono_now()}});
  }
}

void LiveSocial::on_presence(const std::string& user, const std::string& session, const std::string& status,
                             bool here) {
  if (user.empty()) return;
  if (here) {
    // Presence is kept per session, so a user connected twice stays online when one session ends.
    // The user's entry goes only with the last one.
    on_[user][session] = status;
  } else {
    auto it = on_.find(user);
    if (it == on_.end()) return;
    it->second.erase(session);
    if (it->second.empty()) on_.erase(it);
  }
}

std::string LiveSocial::status_of(const std::string& id) {
  auto it = on_.find(id);
  if (it == on_.end() || it->second.empty()) return "offline";
  // One session in a match is enough for the whole user to count as in a match, whatever the
  // others report.
  for (const auto& [s, st] : it->second)
    if (st == "match") return "match";
  return "online";
}

// ---- notifications ----

void LiveSocial::load_notes() {
  api("GET", "/v2/notification?limit=100", [this](const Json& a) {
    if (!a.contains("notifications") || !a["notifications"].is_array()) return;
    // Counts are rebuilt from the stored notifications instead of added to, so loading again after
    // a reconnect does not count a message twice. A failed answer returns above and leaves them as
    // they were.
    dm_unread_.clear();
    dm_notes_.clear();
    std::vector<std::string> stale;
    for (const auto& n : a["notifications"]) {
      const int64_t code = json_int(n, "code");
      const std::string id = json_str(n, "id");
      if (code == NOTE_DM) {
        const std::string from = json_str(n, "sender_id");
        if (from.empty()) continue;
        ++dm_unread_[from];
        dm_notes_[from].push_back(id);
      } else if (code == NOTE_ASKED || code == NOTE_ACCEPTED || code == NOTE_KICKED) {
        // These need no event here, because on_open() also reloads the friends and the tribe. They
        // are only deleted so they don't pile up.
        stale.push_back(id);
      }
    }
    clear_notes(std::move(stale));
  });
}

void LiveSocial::clear_notes(std::vector<std::string> ids) {
  // Empty ids are removed first, and with none left no request is sent. Ids a and b give
  // "?ids=a&ids=b", so one call clears the whole batch.
  ids.erase(std::remove(ids.begin(), ids.end(), std::string()), ids.end());
  if (ids.empty() || !up()) return;
  std::string path = "/v2/notification?";
  for (size_t i = 0; i < ids.size(); ++i) path += (i ? "&ids=" : "ids=") + enc(ids[i]);
  api("DELETE", path, {});
}

int LiveSocial::dm_unread(const std::string& id) {
  auto it = dm_unread_.find(id);
  return it == dm_unread_.end() ? 0 : it->second;
}

void LiveSocial::dm_seen(const std::string& id) {
  dm_unread_.erase(id);
  auto it = dm_notes_.find(id);
  if (it == dm_notes_.end()) return;
  // The ids are moved out before the erase, which destroys the entry they live in.
  auto ids = std::move(it->second);
  dm_notes_.erase(it);
  clear_notes(std::move(ids));
}

// ---- friends ----

void LiveSocial::load_friends(std::function<void()> then) {
  if (!up()) {
    if (then) then();
    return;
  }
  // Marked before the call, because api() may answer before it returns; marking afterwards would
  // leave the key set and block due() for good.
  going_.insert("friends");
  api("GET", "/v2/friend?limit=100", [this, then](const Json& a) {
    going_.erase("friends");
    // Only a successful answer may replace the lists. A failed one has no rows and would empty
    // them. The follow-up runs either way, which on_note() relies on to clear its notification.
    if (json_int(a, "_code") == 200) take_friends(array_of(a, "friends"));
    if (then) then();
  });
}

void LiveSocial::take_friends(const Json& rows) {
  Json fr = Json::array(), asked = Json::array(), bl = Json::array();
  std::set<std::string> sent;
  for (const auto& r : rows) {
    if (!r.is_object() || !r.contains("user") || !r["user"].is_object()) continue;
    Json u = user_row(r["user"]);
    const std::string id = json_str(u, "id");
    if (id.empty()) continue;
    // The state picks the list: 0 is a friend, 1 a request the player sent, 2 one received, 3 a
    // blocked player. A missing state reads as -1 and the row is skipped.
    switch (json_int(r, "state", -1)) {
      case 0: fr.push_back(std::move(u)); break;
      case 1: sent.insert(id); break;
      case 2: asked.push_back(std::move(u)); break;
      case 3: bl.push_back(std::move(u)); break;
      default: break;
    }
  }
  friends_ = std::move(fr);
  asked_ = std::move(asked);
  blocked_ = std::move(bl);
  sent_ = std::move(sent);
  std::vector<std::string> ids;
  for (const auto& f : friends_) ids.push_back(json_str(f, "id"));
  // Presence is requested for friends only, so status_of() reports others as offline unless the
  // socket tells of them anyway.
  if (!ids.empty())
    if (Realtime* rt = socket()) rt->follow(ids);
}

Json LiveSocial::friend_row(const std::string& id) const {
  for (const auto& f : friends_)
    if (json_str(f, "id") == id) return f;
  return Json::object();
}

std::string LiveSocial::friend_state(const std::string& id) {
  if (has_id(friends_, id)) return "friend";
  if (sent_.count(id)) return "sent";
  if (has_id(asked_, id)) return "asked";
  return "none";
}

// The mark says whether the caller put the id among the sent requests, so that a failure takes
// back only what was added. The reload follows success and failure alike.
void LiveSocial::friend_post(const std::string& id, bool mark) {
  api("POST", "/v2/friend?ids=" + enc(id), [this, id, mark](const Json& a) {
    if (json_int(a, "_code") != 200) {
      if (mark) sent_.erase(id);
      say("fr_failed");
    }
    load_friends();
  });
}

bool LiveSocial::add_friend(const std::string& id) {
  if (id.empty() || id == me() || !up()) return false;
  const std::string st = friend_state(id);
  // The limit counts confirmed friends; requests still waiting for an answer do not add to it.
  if (st == "friend" || st == "sent" || friends_.size() >= static_cast<size_t>(Social::FRIENDS_MAX)) return false;
  const bool mark = st != "asked";  // asked: this is an acceptance
  if (mark) sent_.insert(id);
  friend_post(id, mark);
  return true;
}

bool LiveSocial::answer_request(int i, bool yes) {
  if (i < 0 || static_cast<size_t>(i) >= asked_.size() || !up()) return false;
  // Copied, since the erase on the next step would invalidate a reference. The index refers to the
  // list as it stands now, so it must come from the current requests.
  Json row = asked_[static_cast<size_t>(i)];
  asked_.erase(asked_.begin() + i);
  const std::string id = json_str(row, "id");
  if (yes) {
    friends_.push_back(row);
    friend_post(id, false);
  } else {
    // Declining sends the same call as removing a friend or lifting a block: it deletes the
    // relation, whatever its state.
    api("DELETE", "/v2/friend?ids=" + enc(id), [this](const Json&) { load_friends(); });
  }
  return yes;
}

void LiveSocial::drop_dm(const std::string& id) {
  const std::string key = "dm:" + id;
  chats_.erase(key);
  dms_open_.erase(key);
  dm_unread_.erase(id);
  // Leaving the channel goes with erasing the open mark, so a later open_dm() starts with a fresh
  // join and history.
  if (Realtime* rt = socket()) rt->leave(key);
}

void LiveSocial::remove_friend(const std::string& id) {
  drop_id(friends_, id);
  drop_dm(id);
  api("DELETE", "/v2/friend?ids=" + enc(id), [this](const Json&) { load_friends(); });
}

bool LiveSocial::is_blocked(const std::string& id) { return !id.empty() && has_id(blocked_, id); }

bool LiveSocial::block(const std::string& id, const Json& row) {
  if (id.empty() || id == me() || is_blocked(id) || !up()) return false;
  // A provisional row, so is_blocked() is true from this moment. The reload after the call
  // replaces it with the backend's record.
  blocked_.push_back(Json{{"id", id}, {"n", json_str(row, "n")}, {"f", json_str(row, "f", "sayyaf")},
                          {"t", json_int(row, "t")}});
  drop_id(friends_, id);
  drop_id(asked_, id);
  sent_.erase(id);
  drop_dm(id);
  api("POST", "/v2/friend/block?ids=" + enc(id), [this](const Json&) { load_friends(); });
  return true;
}

void LiveSocial::unblock(const std::string& id) {
  drop_id(blocked_, id);
  api("DELETE", "/v2/friend?ids=" + enc(id), [this](const Json&) { load_friends(); });
}

void LiveSocial::open_dm(const std::string& id) {
  if (!has_id(friends_, id)) return;
  // Marked before the join has finished, so that tick() doesn't ask for it again in the meantime.
  dms_open_.insert("dm:" + id);
  join_chat("dm:" + id, id, 2);
}

void LiveSocial::load_suggest() {
  going_.insert("suggest");
  social(Json{{"do", "suggest"}}, false, [this](const Json& a) {
    going_.erase("suggest");
    // A failed answer keeps the earlier suggestions.
    if (!json_bool(a, "ok")) return;
    Json out = Json::array();
    for (const auto& p : array_of(json_obj(a, "result"), "players")) {
      if (!p.is_object() || json_str(p, "id").empty()) continue;
      out.push_back(Json{{"id", json_str(p, "id")}, {"n", json_str(p, "name")}, {"f", json_str(p, "face", "sayyaf")},
                         {"t", json_int(p, "trophies")}, {"ti", json_str(p, "ti")}, {"fr", json_str(p, "fr")}});
    }
    suggestions_ = std::move(out);
  });
}

// ---- chat ----

bool LiveSocial::send(const std::string& channel, const std::string& text) {
  const std::string t = Profile::trim_cut(text, static_cast<size_t>(Social::TEXT_MAX));
  if (t.empty() || !up()) return false;
  std::string to = channel;
  if (channel == "tribe" && tribe_.empty()) return false;
  // The prefix is dropped for the backend only: "dm:abc" is sent to "abc", while the line is
  // stored under "dm:abc". Direct messages go to friends only.
  if (channel.rfind("dm:", 0) == 0) {
    to = channel.substr(3);
    if (!has_id(friends_, to)) return false;
  } else if (channel != "global" && channel != "tribe") {
    return false;
  }
  social(Json{{"do", "chat"}, {"to", to}, {"text", t}}, false, [this, channel](const Json& a) {
    if (!json_bool(a, "ok")) {
      const std::string why = json_str(a, "why");
      say(why == "slow" ? "chat_slow" : why == "friend" ? "chat_not_friend" : "chat_failed");
      return;
    }
    const Json& r = json_obj(a, "result");
    const std::string id = json_str(r, "id");
    if (id.empty()) return;
    // The player's own line is shown from the answer without waiting for the socket. If the socket
    // brings the same id, add_line() drops the second copy.
    add_line(channel, Json{{"id", id}, {"u", me()}, {"n", json_str(r, "n")}, {"f", json_str(r, "f", "sayyaf")},
                           {"t", json_str(r, "t")}, {"me", true}});
  });
  // True means the message was handed over. A later refusal shows up as an event.
  return true;
}

Json LiveSocial::chat_list(const std::string& channel) {
  auto it = chats_.find(channel);
  if (it == chats_.end()) return Json::array();
  Json out = Json::array();
  for (const auto& l : it->second) out.push_back(l);
  return out;
}

// ---- rooms and party ----

bool LiveSocial::invite(const std::string& id) {
  Json& room = Social::room;
  if (!room.is_object() || room.empty() || !up()) return false;
  const Json f = friend_row(id);
  // The status has to be exactly "online", so a friend who is in a match is turned down just like
  // one who is offline. An id that is already invited is refused too.
  if (f.empty() || !Social::invited(id).empty() || status_of(id) != "online") return false;
  if (!room["invited"].is_array()) room["invited"] = Json::array();
  if (static_cast<int>(room["invited"].size()) >= Social::room_max(room)) return false;
  room["invited"].push_back(Json{{"id", id}, {"n", json_str(f, "n")}, {"f", json_str(f, "f", "sayyaf")}, {"wait", 1}});
  // The code is copied because the player may have changed rooms by the time the answer arrives.
  const std::string code = json_str(room, "code");
  social(Json{{"do", "invite"}, {"to", id}, {"room", code}}, false, [this, id, code](const Json& a) {
    if (json_bool(a, "ok")) return;
    // Only the room the invite was for loses its row.
    if (json_str(Social::room, "code") == code) Social::uninvite(id);
    say("cg_invite_failed");
  });
  return true;
}

std::string LiveSocial::room_code() {
  // Five random bytes give ten hex digits, two per byte: 0xA7 becomes "a7", high half first.
  // Without random bytes the result is empty, which callers must treat as no code.
  auto bytes = net::random_bytes(5);
  if (!bytes || bytes->size() != 5) {
    log::line(kTag, "no secure random source for a room code");
    return {};
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : *bytes) {
    out.push_back(hex[b >> 4]);
    out.push_back(hex[b & 15]);
  }
  return out;
}

void LiveSocial::accept_party(const Json& inv) { Party::accept(inv); }
void LiveSocial::decline_party(const Json& inv) { Party::decline(inv); }

// ---- forget ----

void LiveSocial::forget() {
  // Drops the player's data so that the next account does not see it. The hooked socket is kept on
  // record, so the same socket isn't connected twice.
  friends_ = Json::array();
  asked_ = Json::array();
  blocked_ = Json::array();
  sent_.clear();
  on_.clear();
  chats_.clear();
  dm_unread_.clear();
  dm_notes_.clear();
  tribe_ = Json::object();
  members_ = Json::array();
  week_ = Json::object();
  asks_ = Json::array();
  suggestions_ = Json::array();
  unread_ = 0;
  dms_open_.clear();
  // With the stamps and running marks gone, due() grants each key the next time it is asked.
  t_.clear();
  going_.clear();
  Party::forget();
}

}  // namespace qv
