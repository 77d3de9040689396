/*
 * Serves friends, notifications and channel history to the account paths, and the board,
 * suggestions, player cards and chat as procedures. A friendship is two rows, one for each side,
 * and every change has to keep the pair consistent. Notes and chat lines are stored first and then
 * posted, so sockets receive them once the request commits. A storage error is returned with
 * status 500, which makes the service undo the whole request.
 */
#include "server/backend/social.hpp"

#include <algorithm>
#include <map>

#include "core/clock.hpp"
#include "game/profile.hpp"
#include "platform/net/coding.hpp"
#include "server/backend/tribes.hpp"
#include "text/wordfilter.hpp"

namespace qv::backend::social {

namespace {

// A missing, empty or partly numeric limit gives the default; a number is clamped. With a top of
// 1000, "0" gives 1, "5000" gives 1000 and "12x" gives the default. Numbers too large for strtoll
// saturate and so end at the top.
int64_t limit_of(const net::Query& q, int64_t def, int64_t hi) {
  const std::string* v = net::query_get(q, "limit");
  if (!v) return def;
  char* end = nullptr;
  const long long n = std::strtoll(v->c_str(), &end, 10);
  if (end == v->c_str() || *end) return def;
  return std::clamp<int64_t>(n, 1, hi);
}

// Reads the repeated "ids" parameter. Empty or overlong values, and those past the first 100, are
// dropped without an error; duplicates stay.
std::vector<std::string> ids_of(const net::Query& q) {
  std::vector<std::string> out;
  for (const auto& [k, v] : q) {
    if (k == "ids" && !v.empty() && v.size() <= 128 && out.size() < 100) out.push_back(v);
  }
  return out;
}

// The state of uid's own row about other: 0 friends, 1 uid has asked, 2 other has asked uid, 3 uid
// blocks other. -1 means no row, and also a failed query.
int state_of(Service& s, const std::string& uid, const std::string& other) {
  Stmt* q = s.db().q("SELECT state FROM friends WHERE uid=? AND other=?");
  if (q && q->bind(uid).bind(other).step()) return static_cast<int>(q->col_int(0));
  return -1;
}

// Writes one direction only; the caller sets the other. The time is renewed too, and the friend
// list is sorted by it.
bool set_state(Service& s, const std::string& uid, const std::string& other, int state) {
  Stmt* q = s.db().q("INSERT OR REPLACE INTO friends(uid, other, state, at) VALUES(?, ?, ?, ?)");
  return q && q->bind(uid).bind(other).bind(state).bind(clock::unix_now()).run();
}

bool drop_state(Service& s, const std::string& uid, const std::string& other) {
  Stmt* q = s.db().q("DELETE FROM friends WHERE uid=? AND other=?");
  return q && q->bind(uid).bind(other).run();
}

bool exists(Service& s, const std::string& uid) {
  Stmt* q = s.db().q("SELECT 1 FROM accounts WHERE id=?");
  return q && q->bind(uid).step();
}

// Lists, asks, accepts, removes or blocks. If A asks B, A's row is 1 and B's is 2; when B then
// asks A, both become 0. One POST therefore serves for asking and accepting.
Reply friends(Service& s, const net::ServerRequest& req, const std::string& uid, bool block) {
  if (req.method == "GET" && !block) {
    Json list = Json::array();
    Stmt* q = s.db().q("SELECT other, state FROM friends WHERE uid=? ORDER BY at LIMIT ?");
    if (!q) return error(500, "storage");
    q->bind(uid).bind(limit_of(req.query, 100, 1000));
    // The rows are read out first because user_record runs queries of its own.
    std::vector<std::pair<std::string, int>> rows;
    while (q->step()) rows.emplace_back(q->col_text(0), static_cast<int>(q->col_int(1)));
    for (const auto& [other, state] : rows) list.push_back(Json{{"user", user_record(s, other)}, {"state", state}});
    return ok_json(Json{{"friends", list}});
  }
  const auto ids = ids_of(req.query);
  if (ids.empty()) return error(400, "no ids");
  for (const auto& other : ids) {
    // The user's own id and unknown accounts are skipped, and the request still succeeds.
    if (other == uid || !exists(s, other)) continue;
    // Both sides are read before either is written, as the choices below depend on the old states.
    const int mine = state_of(s, uid, other), theirs = state_of(s, other, uid);
    bool ok = true;
    if (block && req.method == "POST") {
      // The other's row goes unless it is a block of their own, which must survive. A block thus
      // ends a friendship or request from either side.
      ok = set_state(s, uid, other, 3) && (theirs == 3 || drop_state(s, other, uid));
      s.post(Service::Out{false, uid, Json(), other});
    } else if (req.method == "POST") {
      // The caller gets the same success answer here and so is not told of the block. Their own
      // block has to be lifted with DELETE before they can ask.
      if (theirs == 3 || mine == 0 || mine == 3) continue;  // blocked either way, or already friends
      if (mine == 2) {
        // The other had asked first, so asking back accepts.
        ok = set_state(s, uid, other, 0) && set_state(s, other, uid, 0) &&
             note(s, other, NOTE_ACCEPTED, "accepted", Json::object(), uid);
      } else if (mine != 1) {
        ok = set_state(s, uid, other, 1) && set_state(s, other, uid, 2) &&
             note(s, other, NOTE_ASKED, "asked", Json::object(), uid);
      }
    } else if (req.method == "DELETE") {
      // One deletion serves to unfriend, withdraw or decline a request and lift a block. A block
      // set by the other side stays.
      ok = drop_state(s, uid, other) && (theirs == 3 || drop_state(s, other, uid));
      // Former friends stop seeing each other come and go.
      if (mine == 0) s.post(Service::Out{false, uid, Json(), other});
    } else {
      return error(404, "no such method");
    }
    // The rollback also takes back the ids already handled in this loop, and their queued messages
    // are dropped.
    if (!ok) return error(500, "storage");
  }
  return ok_json(Json::object());
}

// Lists the oldest notes first, so when there are more than the limit, the newest are left out
// until some are deleted.
Reply notifications(Service& s, const net::ServerRequest& req, const std::string& uid) {
  if (req.method == "GET") {
    // Invites are stale after a minute and nobody deletes them: left, they
    // would fill the list and hide newer notes.
    Stmt* old = s.db().q("DELETE FROM notes WHERE uid=? AND code IN (103, 104) AND at<=?");
    // Cleared before the list is read, so stale invites do not take up its limited places.
    if (!old || !old->bind(uid).bind(clock::unix_now() - INVITE_LIFE).run()) return error(500, "storage");
    Json list = Json::array();
    Stmt* q = s.db().q("SELECT id, code, subject, content, sender, at FROM notes WHERE uid=? ORDER BY id LIMIT ?");
    if (!q) return error(500, "storage");
    q->bind(uid).bind(limit_of(req.query, 100, 1000));
    while (q->step()) {
      list.push_back(Json{{"id", std::to_string(q->col_int(0))}, {"code", q->col_int(1)}, {"subject", q->col_text(2)},
                          {"content", q->col_text(3)}, {"sender_id", q->col_text(4)}, {"create_time", q->col_int(5)},
                          {"persistent", true}});
    }
    return ok_json(Json{{"notifications", list}});
  }
  if (req.method == "DELETE") {
    for (const auto& id : ids_of(req.query)) {
      // The uid in the condition keeps a user from deleting another's notes.
      Stmt* d = s.db().q("DELETE FROM notes WHERE uid=? AND id=?");
      if (!d || !d->bind(uid).bind(std::atoll(id.c_str())).run()) return error(500, "storage");
    }
    return ok_json(Json::object());
  }
  return error(404, "no such method");
}

// Whether a user may read a channel: rooms are open, a direct channel to
// its two users, a group channel to its members.
bool may_read(Service& s, const std::string& uid, const std::string& channel) {
  if (channel.rfind("2.", 0) == 0) return true;
  // The user's present tribe decides, so a former member can no longer read the old tribe's
  // channel.
  if (channel.rfind("3.", 0) == 0) return tribes::tribe_of(s, uid) == channel.substr(2);
  if (channel.rfind("4.", 0) == 0) {
    const std::string rest = channel.substr(2);
    // Splits at the first dot, which relies on user ids having none. "4.a.b" may be read by a and
    // by b.
    const size_t dot = rest.find('.');
    if (dot == std::string::npos) return false;
    const std::string a = rest.substr(0, dot), b = rest.substr(dot + 1);
    return uid == a || uid == b;
  }
  (void)s;
  return false;
}

Reply history(Service& s, const net::ServerRequest& req, const std::string& uid, const std::string& channel) {
  if (req.method != "GET") return error(404, "no such method");
  // An unreadable channel is a 404, not a 403, so the answer does not confirm that it exists.
  if (!may_read(s, uid, channel)) return error(404, "no such channel");
  // Newest first unless forward is exactly "true". The limit applies after the sorting, so forward
  // starts at the channel's oldest message.
  const bool forward = net::query_get(req.query, "forward") && *net::query_get(req.query, "forward") == "true";
  Stmt* q = s.db().q(forward ? "SELECT id, sender, content, at FROM messages WHERE channel=? ORDER BY id ASC LIMIT ?"
                             : "SELECT id, sender, content, at FROM messages WHERE channel=? ORDER BY id DESC LIMIT ?");
  if (!q) return error(500, "storage");
  q->bind(channel).bind(limit_of(req.query, 40, 100));
  Json list = Json::array();
  while (q->step()) {
    list.push_back(Json{{"channel_id", channel}, {"message_id", std::to_string(q->col_int(0))},
                        {"sender_id", q->col_text(1)}, {"content", q->col_text(2)}, {"create_time", q->col_int(3)}});
  }
  return ok_json(Json{{"messages", list}});
}

}  // namespace

// Both rows must be 0; one side alone is not enough.
bool are_friends(Service& s, const std::string& a, const std::string& b) {
  return state_of(s, a, b) == 0 && state_of(s, b, a) == 0;
}

// Works only when "from" has asked uid, which is state 2 in uid's own row. The note goes to the
// one who asked.
bool accept(Service& s, const std::string& uid, const std::string& from) {
  if (state_of(s, uid, from) != 2) return false;
  return set_state(s, uid, from, 0) && set_state(s, from, uid, 0) &&
         note(s, from, NOTE_ACCEPTED, "accepted", Json::object(), uid);
}

Json user_record(Service& s, const std::string& uid) {
  Account a;
  // An account that cannot be loaded still gives its id, so a list entry does not vanish.
  if (!Procs::load(s, uid, a)) return Json{{"id", uid}};
  return Json{{"id", uid},
              {"username", uid.substr(0, 8)},
              {"display_name", a.name},
              {"online", s.online ? s.online(uid) : false},
              {"metadata", json_dump(Procs::metadata_of(a.record))}};
}

// Stores a note and queues the same note for the user's sockets. On false the caller must answer
// with an error, so that its other writes are rolled back too.
bool note(Service& s, const std::string& to, int code, const std::string& subject, const Json& content,
          const std::string& sender) {
  const int64_t now = clock::unix_now();
  Stmt* q = s.db().q("INSERT INTO notes(uid, code, subject, content, sender, at) VALUES(?, ?, ?, ?, ?, ?)");
  if (!q || !q->bind(to).bind(code).bind(subject).bind(json_dump(content)).bind(sender).bind(now).run()) return false;
  s.post(Service::Out{true, to,
                      Json{{"id", std::to_string(s.db().last_id())}, {"code", code}, {"subject", subject},
                           {"content", json_dump(content)}, {"sender_id", sender}, {"create_time", now},
                           {"persistent", true}}});
  return true;
}

// Matches the exact paths. A block request by another method than POST falls through to the final
// 404.
Reply rest(Service& s, const net::ServerRequest& req, const std::string& uid) {
  const std::string& p = req.path;
  if (p == "/v2/friend") return friends(s, req, uid, false);
  if (p == "/v2/friend/block" && req.method == "POST") return friends(s, req, uid, true);
  if (p == "/v2/notification") return notifications(s, req, uid);
  if (p.rfind("/v2/channel/", 0) == 0) return history(s, req, uid, p.substr(12));
  return error(404, "no such path");
}

namespace {

// Boards rank by the trophies kept in the record; the statements use the
// very expression of the accounts_trophies index. Named accounts only.
#define QV_TROPHIES "json_extract(record, '$.trophies')"

Json style_of(const Json& record) {
  const Json& on = json_obj(json_obj(record, "style"), "on");
  return Json{{"title", json_str(on, "title")}, {"frame", json_str(on, "frame")}};
}

}  // namespace

// Sends the top named players, the caller's own place and the records of the tribes that appear.
// Equal trophies are ordered by the older account and then by id, so places are not shared.
Reply board(Service& s, const std::string& uid) {
  Stmt* q = s.db().q("SELECT id, name, record FROM accounts WHERE name<>'' ORDER BY " QV_TROPHIES
                     " DESC, created, id LIMIT ?");
  if (!q) return error(500, "storage");
  q->bind(BOARD_SIZE);
  struct Row {
    std::string id, name;
    Json record;
  };
  // All rows are collected before the loop below runs its tribe queries.
  std::vector<Row> rows;
  while (q->step()) rows.push_back(Row{q->col_text(0), q->col_text(1), json_parse(q->col_text(2))});
  Json players = Json::array(), tribes_seen = Json::object();
  int64_t me = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    const std::string tid = tribes::tribe_of(s, r.id);
    // Each tribe's record is sent once, under its id, however many of its members are on the
    // board.
    if (!tid.empty() && !tribes_seen.contains(tid)) {
      const Json t = tribes::record_of(s, tid);
      if (!t.is_null()) tribes_seen[tid] = t;
    }
    // metadata_of has to supply the f, t, ti and fr keys read here.
    const Json md = Procs::metadata_of(r.record);
    players.push_back(Json{{"id", r.id},       {"name", r.name},  {"face", md["f"]},
                           {"trophies", md["t"]}, {"tribe", tid}, {"rank", static_cast<int64_t>(i + 1)},
                           {"ti", md["ti"]},   {"fr", md["fr"]}});
    if (r.id == uid) me = static_cast<int64_t>(i + 1);
  }
  // Places start at 1, so 0 still means the caller was not among the rows.
  if (me == 0) {
    // Off the board: the place among all named accounts, ties broken as the board breaks them.
    Stmt* mine = s.db().q("SELECT " QV_TROPHIES ", created FROM accounts WHERE id=?");
    if (!mine || !mine->bind(uid).step()) return error(404, "no such account");
    const int64_t t = mine->col_int(0), created = mine->col_int(1);
    // Counts the accounts that rank before the caller. With 50 trophies, three accounts above 50
    // and one older account at 50, the count is 4 and the place 5. The order must match the
    // board's query, or places would jump at its edge.
    Stmt* above = s.db().q("SELECT COUNT(*) FROM accounts WHERE name<>'' AND (" QV_TROPHIES " > ?1 OR (" QV_TROPHIES
                           " = ?1 AND (created < ?2 OR (created = ?2 AND id < ?3))))");
    if (!above || !above->bind(t).bind(created).bind(uid).step()) return error(500, "storage");
    me = above->col_int(0) + 1;
  }
  return ok_json(Json{{"ok", true}, {"result", Json{{"players", players}, {"me", me}, {"tribes", tribes_seen}}}});
}

// Suggests players with a similar number of trophies, taken from both sides of the caller's own
// count.
Reply suggest(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int64_t t = json_int(a.record, "trophies");
  // The nearest players by trophies on either side, then the closest of them.
  static const char* const sides[] = {
      "SELECT id, name, record, " QV_TROPHIES " FROM accounts WHERE name<>'' AND " QV_TROPHIES
      " >= ? AND id<>? ORDER BY " QV_TROPHIES " ASC, created LIMIT ?",
      "SELECT id, name, record, " QV_TROPHIES " FROM accounts WHERE name<>'' AND " QV_TROPHIES
      " < ? AND id<>? ORDER BY " QV_TROPHIES " DESC, created LIMIT ?"};
  struct Near {
    int64_t gap;
    std::string id, name;
    Json record;
  };
  std::vector<Near> near;
  for (const char* side : sides) {
    Stmt* q = s.db().q(side);
    if (!q) return error(500, "storage");
    // The cap comes before friends and blocks are filtered out, so the final list can be shorter
    // than SUGGEST_COUNT.
    q->bind(t).bind(uid).bind(SUGGEST_LOOK);
    while (q->step()) {
      const int64_t theirs = q->col_int(3);
      // The gap is a distance without a sign: for a caller at 100, players at 103 and 96 have gaps
      // 3 and 4.
      near.push_back(Near{theirs > t ? theirs - t : t - theirs, q->col_text(0), q->col_text(1), json_parse(q->col_text(2))});
    }
  }
  // A stable sort keeps the query order on equal gaps, so the player above comes before the one
  // below.
  std::stable_sort(near.begin(), near.end(), [](const Near& x, const Near& y) { return x.gap < y.gap; });
  Json players = Json::array();
  for (const auto& n : near) {
    if (players.size() >= SUGGEST_COUNT) break;
    // Friends, requests either way and blocks are not suggested.
    if (state_of(s, uid, n.id) >= 0 || state_of(s, n.id, uid) >= 0) continue;
    const Json md = Procs::metadata_of(n.record);
    players.push_back(Json{{"id", n.id}, {"name", n.name}, {"face", md["f"]}, {"trophies", md["t"]}, {"ti", md["ti"]},
                           {"fr", md["fr"]}});
  }
  return ok_json(Json{{"ok", true}, {"result", Json{{"players", players}}}});
}

// Builds a public view of a player by copying chosen fields, so the rest of the record is not
// sent. A missing, overlong or unknown id gets the same "gone".
Reply card(Service& s, const Json& body) {
  const std::string id = json_str(body, "id");
  Account a;
  if (id.empty() || id.size() > 128 || !Procs::load(s, id, a)) return ok_json(Json{{"ok", false}, {"why", "gone"}});
  const Json& r = a.record;
  int64_t owned = 0;
  for (const auto& [unit, f] : json_obj(r, "fighters").items()) {
    if (f.is_object() && json_bool(f, "unlocked")) ++owned;
  }
  Json stats = Json::object();
  // The list is fixed, so a counter new to the record is not shown until it is named here.
  for (const char* k : {"top3", "busts", "monsters", "gems", "fusions", "chests", "powers", "best_streak", "seconds"}) {
    stats[k] = json_int(json_obj(r, "stats"), k);
  }
  Json picks = Json::object();
  for (const auto& [unit, n] : json_obj(r, "picks").items()) {
    // Entries of the wrong type are left out, so a client can count on numbers here.
    if (n.is_number()) picks[unit] = n;
  }
  Json history = Json::array();
  for (const auto& h : json_list(r, "history")) {
    // Counts the rows written, so a broken entry does not use up a place.
    if (history.size() >= CARD_HISTORY) break;
    if (!h.is_object()) continue;
    Json row{{"rank", json_int(h, "rank")}, {"gems", json_int(h, "gems")}, {"trophies", json_int(h, "trophies")}};
    if (!json_str(h, "mode").empty()) row["mode"] = json_str(h, "mode");
    history.push_back(row);
  }
  Json emotes = Json::array();
  for (const auto& e : json_list(r, "emotes")) {
    if (e.is_string()) emotes.push_back(e);
  }
  const Json d{{"trophies", json_int(r, "trophies")}, {"peak", json_int(r, "peak")},
               {"avatar", json_str(r, "avatar", "sayyaf")}, {"matches", json_int(r, "matches")},
               {"wins", json_int(r, "wins")}, {"best", json_int(r, "best")},
               {"stats", stats}, {"picks", picks}, {"history", history}};
  const std::string tid = tribes::tribe_of(s, id);
  return ok_json(Json{{"ok", true},
                      {"result", Json{{"id", id},
                                      {"name", a.name},
                                      {"owned", owned},
                                      {"emotes", emotes},
                                      {"d", d},
                                      {"style", style_of(r)},
                                      {"tribe", tid.empty() ? Json(nullptr) : tribes::record_of(s, tid)}}}});
}

#undef QV_TROPHIES

// Sends a line to the global channel, the sender's tribe or a friend. The line is stored and
// queued for the channel, and a direct one also leaves a note for the friend. "global" and "tribe"
// are reserved words in "to"; other values are taken as user ids.
Reply chat(Service& s, const std::string& uid, const Json& body) {
  const std::string to = json_str(body, "to");
  // Trimmed before the empty test, so a line of spaces is refused as empty.
  const std::string text = Profile::trim_cut(json_str(body, "text"), CHAT_LONGEST);
  if (text.empty() || to.empty()) return ok_json(Json{{"ok", false}, {"why", "empty"}});
  const int64_t now_ms = clock::mono_usec() / 1000;
  auto& lines = s.state().lines;
  const auto& last = lines.recent(uid, now_ms);
  // Two limits apply: a second between lines and a number of recent lines. With the last line at
  // 5000 ms, one at 5999 is slow and one at 6000 passes the first test.
  if ((!last.empty() && now_ms - last.back() < 1000) || static_cast<int>(last.size()) >= LINES_PER_MINUTE) {
    return ok_json(Json{{"ok", false}, {"why", "slow"}});
  }
  std::string channel;
  if (to == "global") {
    channel = "2.global";
  } else if (to == "tribe") {
    const std::string tid = tribes::tribe_of(s, uid);
    if (tid.empty()) return ok_json(Json{{"ok", false}, {"why", "tribe"}});
    channel = "3." + tid;
  } else {
    if (!are_friends(s, uid, to)) return ok_json(Json{{"ok", false}, {"why", "friend"}});
    // The smaller id comes first, so both users reach the same channel: a to b and b to a give
    // "4.a.b". may_read relies on this form.
    channel = uid < to ? "4." + uid + "." + to : "4." + to + "." + uid;
  }
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  // The sender's name and avatar are copied into the line, so a later change does not alter old
  // messages. The masked text is what gets stored, sent and returned.
  const Json content{{"n", a.name}, {"f", json_str(a.record, "avatar", "sayyaf")}, {"t", WordFilter::mask(text)}};
  const int64_t now = clock::unix_now();
  Stmt* q = s.db().q("INSERT INTO messages(channel, sender, content, at) VALUES(?, ?, ?, ?)");
  if (!q || !q->bind(channel).bind(uid).bind(json_dump(content)).bind(now).run()) return error(500, "storage");
  // Read before note makes its own insert, which would change last_id.
  const std::string id = std::to_string(s.db().last_id());
  s.post(Service::Out{false, channel,
                      Json{{"channel_id", channel}, {"message_id", id}, {"sender_id", uid},
                           {"content", json_dump(content)}, {"create_time", now}}});
  if (channel[0] == '4') {
    Json dm = content;
    // The note carries the message id, which ties it to the line in the channel.
    dm["m"] = id;
    if (!note(s, to, NOTE_DM, "dm", dm, uid)) return error(500, "storage");
  }
  // Counted only once everything is written, so refused lines do not delay the next one.
  lines.add(uid, now_ms);
  Json result = content;
  result["id"] = id;
  return ok_json(Json{{"ok", true}, {"result", result}});
}

}  // namespace qv::backend::social
