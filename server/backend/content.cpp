/*
 * Answers calls about news, messages to the team, player reports and house accounts, working from
 * the seed and the account records. A handler that changes a record loads the account, edits it in
 * memory and stores it before answering, and a refusal returns before the store. News posts stay
 * in the seed, while the ids a player has taken, the message threads and the daily message count
 * live in that player's record. House accounts are found by a key made from each seed row, so
 * seed_house has to have run before the admin actions can find them.
 */
#include "server/backend/content.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/backend_rules.hpp"
#include "game/contact_thread.hpp"
#include "game/profile.hpp"
#include "platform/net/crypto.hpp"
#include "server/backend/social.hpp"

namespace qv::backend::content {

namespace {

// A rule's "no" goes out through ok_json with "ok" false and a reason word; error() is kept for a
// missing account or a storage failure.
Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

// A house account signs in by device like any player, so its key is the
// device sign-in's own digest.
std::string house_key(const Json& row) { return net::sha256_hex("device:" + json_str(row, "device")); }
// Keys of stands seeded before house accounts could sign in.
std::string old_house_key(const Json& row) { return net::sha256_hex("house:" + json_str(row, "device")); }

// The house accounts' ids, in seed order.
std::vector<std::string> house_ids(Service& s) {
  std::vector<std::string> out;
  for (const auto& row : json_list(s.seed(), "house")) {
    Stmt* q = s.db().q("SELECT id FROM accounts WHERE device=?");
    // A row with no account adds nothing, so the list can be shorter than the seed's.
    if (q && q->bind(house_key(row)).step()) out.push_back(q->col_text(0));
  }
  return out;
}

// The house_drift, house_say and house_accept actions ask this first, so they cannot be used in an
// ordinary player's name. The list is read again on each call, and an empty id gives false.
bool is_house(Service& s, const std::string& uid) {
  const auto ids = house_ids(s);
  return std::find(ids.begin(), ids.end(), uid) != ids.end();
}

// Takes the record itself, so news_take can pass the one it has just changed and the answer
// already lists the new id.
Json news_result(const Service& s, const Json& record) {
  Json posts = json_list(s.seed(), "news");
  return Json{{"posts", posts}, {"taken", json_list(record, "news_taken")}};
}

// Threads of the older form go out as messages too.
Json threads(const Json& record) {
  // Works on a copy: an older thread is reshaped for the answer only and stays as it was in the
  // saved record.
  Json list = json_list(record, "contact");
  int unread = 0;
  for (auto& t : list) {
    if (!t.is_object()) continue;
    unread += json_bool(t, "fresh") ? 1 : 0;
    // The messages are built while the old fields are still there; erasing those first would lose
    // an older thread's question and answer.
    t["msgs"] = contact_thread::msgs(t);
    for (const char* old : {"text", "reply", "reply_at"}) t.erase(old);
  }
  return Json{{"messages", list}, {"unread", unread}};
}

}  // namespace

// Can run again and again, since a row that already has its account is passed over. A row without
// a device is skipped because its key would be the same for every such row. False means a step
// failed, with earlier rows perhaps already written, which is left to the caller's transaction.
bool seed_house(Service& s) {
  for (const auto& row : json_list(s.seed(), "house")) {
    if (json_str(row, "device").empty()) continue;
    const std::string key = house_key(row);
    // The move to the new key comes before the lookup. Otherwise an account stored under the old
    // key would not be found and a second one would be made for the same row.
    if (Stmt* up = s.db().q("UPDATE accounts SET device=? WHERE device=?"); !up || !up->bind(key).bind(old_house_key(row)).run())
      return false;
    Stmt* q = s.db().q("SELECT id FROM accounts WHERE device=?");
    if (!q) return false;
    if (q->bind(key).step()) continue;
    const std::string uid = Procs::create_account(s, key, "");
    if (uid.empty()) return false;
    Account a;
    if (!Procs::load(s, uid, a)) return false;
    // These steps change only the loaded record, so the store below is what saves the name and
    // avatar. A row that names no avatar gets "sayyaf".
    backend_rules::run(a.record, a.rng, [&] {
      backend_rules::deal();
      backend_rules::begin(Json{{"name", json_str(row, "name")}, {"avatar", json_str(row, "avatar", "sayyaf")},
                                {"tutorial", true}});
    });
    if (!Procs::store(s, a)) return false;
  }
  return true;
}

Reply news(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  return ok_json(Json{{"ok", true}, {"result", news_result(s, a.record)}});
}

Reply news_image(Service& s, const Json& body) {
  // Pictures are keyed by the id as text, so id 7 is looked up as "7", and a body without an id
  // asks for "-1".
  const std::string id = std::to_string(json_int(body, "id", -1));
  const Json& pics = json_obj(s.seed(), "pictures");
  if (!pics.contains(id) || !pics[id].is_string()) return refused("none");
  return ok_json(Json{{"ok", true}, {"result", Json{{"b64", pics[id]}}}});
}

Reply news_take(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int64_t id = json_int(body, "id", -1);
  Json post;
  for (const auto& p : json_list(s.seed(), "news")) {
    // The two defaults differ, -1 for the body and -2 for a post, so a body and a post that both
    // lack an id do not match. If two posts share an id, the later one wins.
    if (json_int(p, "id", -2) == id) post = p;
  }
  if (post.is_null() || !post.contains("gift") || !post["gift"].is_object()) return refused("none");
  // This list is what stops a gift being paid twice, so it is checked before anything is given.
  // Entries that are not numbers are passed over.
  for (const auto& t : json_list(a.record, "news_taken")) {
    if (t.is_number() && t.get<int64_t>() == id) return refused("taken");
  }
  const Json& gift = post["gift"];
  // The gift and its taken id are written together and saved by one store, so neither is kept
  // without the other. Negative coins or pearls count as 0: a gift of -50 leaves 200 coins at 200.
  backend_rules::run(a.record, a.rng, [&] {
    Json& d = Profile::data;
    d["coins"] = json_int(d, "coins") + std::max<int64_t>(0, json_int(gift, "coins"));
    d["pearls"] = json_int(d, "pearls") + std::max<int64_t>(0, json_int(gift, "pearls"));
    // Limited before it is narrowed to int: 5000 becomes 1000, and a negative number becomes 0,
    // which queues no chest.
    const int64_t chest = std::clamp<int64_t>(json_int(gift, "chest"), 0, 1000);
    if (chest > 0) Profile::queue_chest(static_cast<int>(chest));
    // A skin already owned is simply not given twice.
    const std::string skin = json_str(gift, "skin");
    if (!skin.empty()) backend_rules::give_skin(skin);
    Json taken = json_list(d, "news_taken");
    taken.push_back(id);
    d["news_taken"] = taken;
  });
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", news_result(s, a.record)}, {"progress", backend_rules::progress_of(a.record)}});
}

Reply contact_list(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  // A plain listing writes nothing. With "seen" the marks are cleared before the answer is built,
  // so its unread count is already 0.
  if (json_bool(body, "seen")) {
    // The player is looking at the threads: the team's answers are read.
    Json list = json_list(a.record, "contact");
    for (auto& t : list) {
      if (t.is_object()) t["fresh"] = false;
    }
    a.record["contact"] = list;
    if (!Procs::store(s, a)) return error(500, "storage");
  }
  return ok_json(Json{{"ok", true}, {"result", threads(a.record)}});
}

namespace {

// Counts one more message to the team today; false past the day's share.
bool count_today(Json& record) {
  // contact_send and contact_reply share this count. It changes only the record in memory, so the
  // caller must store it. A count from another day is replaced by one at 0, which makes a daily
  // reset job unnecessary.
  const std::string day = Profile::server_day();
  Json& count = record["contact_day"];
  if (!count.is_object() || json_str(count, "day") != day) count = Json{{"day", day}, {"n", 0}};
  // With a limit of 5, a count of 4 passes and becomes 5, and the next message is refused.
  if (json_int(count, "n") >= CONTACT_PER_DAY) return false;
  count["n"] = json_int(count, "n") + 1;
  return true;
}

}  // namespace

Reply contact_reply(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const std::string text = Profile::trim_cut(json_str(body, "text"), CONTACT_LONGEST);
  // Measured after trimming, so a text of spaces alone is "short". The 3 is in bytes, as size()
  // counts them.
  if (text.size() < 3) return refused("short");
  Json list = json_list(a.record, "contact");
  const int64_t id = json_int(body, "id", -1);
  // Points into the local list, so edits reach the record only when the list is put back. The list
  // must not grow while this pointer is in use.
  Json* thread = nullptr;
  for (auto& t : list) {
    if (t.is_object() && json_int(t, "id", -2) == id) thread = &t;
  }
  if (!thread) return refused("none");
  // Counted after the text and thread checks, so a reply refused there does not use up one of the
  // day's messages.
  if (!count_today(a.record)) return refused("too_many");
  const int64_t now = clock::unix_now();
  // A thread of the older form keeps its question and answer as messages.
  Json msgs = contact_thread::msgs(*thread);
  msgs.push_back(Json{{"who", "player"}, {"text", text}, {"at", now}});
  (*thread)["msgs"] = msgs;
  for (const char* old : {"text", "reply", "reply_at"}) thread->erase(old);
  (*thread)["last"] = now;
  a.record["contact"] = list;
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", threads(a.record)}});
}

Reply report(Service& s, const std::string& uid, const Json& body) {
  const std::string user = json_str(body, "user"), reason = json_str(body, "reason");
  if (reason != "name" && reason != "chat" && reason != "cheat" && reason != "other") return refused("reason");
  Stmt* q = s.db().q("SELECT 1 FROM accounts WHERE id=?");
  // An empty id, the player's own id, an overlong id and an unknown player all get the same
  // answer. The cheap tests come first, so the query runs only for an id that passes them.
  if (user.empty() || user == uid || user.size() > 128 || !q || !q->bind(user).step()) return refused("gone");
  const int64_t day = Profile::trail_day();
  Stmt* n = s.db().q("SELECT COUNT(*) FROM reports WHERE uid=? AND day=?");
  if (!n || !n->bind(uid).bind(day).step()) return error(500, "storage");
  // At ten reports for the day the call is refused here, even one that would only change a reason.
  if (n->col_int(0) >= REPORTS_PER_DAY) return refused("too_many");
  // One report of a player a day; a second only changes the reason.
  Stmt* w = s.db().q("INSERT OR REPLACE INTO reports(uid, user, day, reason, at) VALUES(?, ?, ?, ?, ?)");
  if (!w || !w->bind(uid).bind(user).bind(day).bind(reason).bind(clock::unix_now()).run()) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", Json::object()}});
}

Reply contact_send(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const std::string text = Profile::trim_cut(json_str(body, "text"), CONTACT_LONGEST);
  if (text.size() < 3) return refused("short");
  std::string kind = json_str(body, "kind");
  // An unknown kind is filed as "other" and not refused, so the player's message still gets
  // through.
  if (kind != "idea" && kind != "problem" && kind != "purchase" && kind != "other") kind = "other";
  if (!count_today(a.record)) return refused("too_many");
  Json list = json_list(a.record, "contact");
  const int64_t now = clock::unix_now();
  // The id is the list's length plus one, so a player with three threads gets 4. Ids stay unique
  // only as long as threads are not removed from the list. "fresh" starts false because the player
  // wrote this message and has nothing new to read.
  list.push_back(Json{{"id", static_cast<int64_t>(list.size()) + 1}, {"at", now}, {"kind", kind}, {"fresh", false},
                      {"msgs", Json::array({Json{{"who", "player"}, {"text", text}, {"at", now}}})}});
  a.record["contact"] = list;
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", threads(a.record)}});
}

// The "do" word picks the action. The list, config and news actions only read; the ones that act
// for a single account first check that "id" is a house account.
Reply admin(Service& s, const Json& body) {
  const std::string w = json_str(body, "do");
  if (w == "house_list") {
    Json rows = Json::array();
    const auto ids = house_ids(s);
    const Json& seed_rows = json_list(s.seed(), "house");
    size_t k = 0;
    for (const auto& row : seed_rows) {
      if (json_str(row, "device").empty()) continue;
      if (k >= ids.size()) break;
      Account a;
      if (!Procs::load(s, ids[k], a)) continue;
      rows.push_back(Json{{"id", ids[k]}, {"name", a.name}, {"trophies", json_int(a.record, "trophies")},
                          {"persona", row.contains("persona") && row["persona"].is_object() ? row["persona"] : Json::object()}});
      ++k;
    }
    return ok_json(Json{{"ok", true}, {"result", Json{{"house", rows}}}});
  }
  if (w == "house_config") {
    const Json& cfg = json_obj(s.seed(), "house_config");
    return ok_json(Json{{"ok", true}, {"result", Json{{"config", cfg}}}});
  }
  const std::string id = json_str(body, "id");
  if (w == "house_drift") {
    if (!is_house(s, id)) return refused("house");
    Account a;
    if (!Procs::load(s, id, a)) return refused("house");
    Json& r = a.record;
    // One call can add at most 10 matches and 10 wins, and negative numbers add nothing.
    r["matches"] = json_int(r, "matches") + std::clamp<int64_t>(json_int(body, "matches"), 0, 10);
    r["wins"] = json_int(r, "wins") + std::clamp<int64_t>(json_int(body, "wins"), 0, 10);
    // The change is limited first and the total after: 40 trophies with -250 asked gives 40 - 100,
    // which is then raised to 0.
    r["trophies"] = std::max<int64_t>(0, json_int(r, "trophies") + std::clamp<int64_t>(json_int(body, "trophies"), -100, 100));
    // Has to follow the trophies line, as it compares with the new total. The peak never falls
    // here.
    r["peak"] = std::max(json_int(r, "peak"), json_int(r, "trophies"));
    if (!Procs::store(s, a)) return error(500, "storage");
    return ok_json(Json{{"ok", true}, {"result", Json::object()}});
  }
  if (w == "house_news") {
    // The window runs from 1 second to an hour, 20 seconds by default. Calls made closer together
    // than the window return the same items again, so the caller must expect repeats.
    const int64_t since = clock::unix_now() - std::clamp<int64_t>(json_int(body, "seconds", 20), 1, 3600);
    const auto ids = house_ids(s);
    Json asks = Json::array(), lines = Json::array(), dms = Json::array();
    for (const auto& h : ids) {
      Stmt* q = s.db().q("SELECT other FROM friends WHERE uid=? AND state=2 AND at>=?");
      if (!q) return error(500, "storage");
      q->bind(h).bind(since);
      while (q->step()) asks.push_back(Json{{"house", h}, {"from", q->col_text(0)}});
    }
    Stmt* g = s.db().q("SELECT sender, at, content FROM messages WHERE channel='2.global' AND at>=? ORDER BY id LIMIT 200");
    if (!g) return error(500, "storage");
    g->bind(since);
    while (g->step()) {
      const std::string u = g->col_text(0);
      // House accounts' own lines are dropped after the query's limit, so they still use up part
      // of the 200.
      if (std::find(ids.begin(), ids.end(), u) != ids.end()) continue;
      lines.push_back(Json{{"u", u}, {"at", g->col_int(1)}, {"t", json_str(json_parse(g->col_text(2)), "t")}});
    }
    for (const auto& h : ids) {
      // Only the house and the sender are passed on for a direct message, not its text.
      Stmt* q = s.db().q("SELECT sender FROM notes WHERE uid=? AND code=? AND at>=? ORDER BY id LIMIT 100");
      if (!q) return error(500, "storage");
      q->bind(h).bind(social::NOTE_DM).bind(since);
      while (q->step()) dms.push_back(Json{{"house", h}, {"u", q->col_text(0)}});
    }
    return ok_json(Json{{"ok", true}, {"result", Json{{"asks", asks}, {"lines", lines}, {"dms", dms}}}});
  }
  if (w == "house_say") {
    if (!is_house(s, id)) return refused("house");
    return social::chat(s, id, Json{{"to", json_str(body, "to", "global")}, {"text", json_str(body, "text")}});
  }
  if (w == "house_accept") {
    if (!is_house(s, id)) return refused("house");
    const std::string from = json_str(body, "from");
    if (!social::accept(s, id, from)) return refused("request");
    return ok_json(Json{{"ok", true}, {"result", Json::object()}});
  }
  return refused("unknown");
}

}  // namespace qv::backend::content
