/*
 * Runs the tribes: membership, the weekly points race with its chests, card requests between
 * members, and the calls a player makes on all of these. call() looks up the caller's tribe once
 * and hands that id to the handler for the named action. The tribe_members table decides who
 * belongs where, while the account record carries a copy of the tribe id that join and leave
 * rewrite. Handlers load an account, change its record in memory and store it, so a copy loaded
 * before another function's store is out of date afterwards. Joining, leaving, asking and giving
 * also put a system line in the tribe chat.
 */
#include "server/backend/tribes.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/backend_rules.hpp"
#include "game/profile.hpp"
#include "platform/net/crypto.hpp"
#include "server/backend/social.hpp"
#include "text/wordfilter.hpp"

namespace qv::backend::tribes {

namespace {

// A broken game rule is a normal reply with ok false and a short reason code. Storage failures and
// missing accounts go through error() instead.
Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

// One row of tribe_members; role is "leader" or "member", joined is in unix seconds.
struct Member {
  std::string uid, role;
  int64_t joined;
};

// Ordered by joining time, then by row, so the front is the longest-standing member. leave()
// relies on this to choose the next leader. A failed query gives an empty list.
std::vector<Member> members_of(Service& s, const std::string& tid) {
  std::vector<Member> out;
  Stmt* q = s.db().q("SELECT uid, role, joined FROM tribe_members WHERE tid=? ORDER BY joined, rowid");
  if (!q) return out;
  q->bind(tid);
  while (q->step()) out.push_back(Member{q->col_text(0), q->col_text(1), q->col_int(2)});
  return out;
}

// A system line in the tribe chat.
bool say(Service& s, const std::string& tid, const std::string& what, const std::string& uid, const std::string& name) {
  const std::string channel = "3." + tid;
  // "u" isn't always a player: the "asked" and "gave" lines pass the fighter's key there, with the
  // player's name in "n".
  const Json content{{"sys", what}, {"n", name}, {"u", uid}};
  const int64_t now = clock::unix_now();
  Stmt* q = s.db().q("INSERT INTO messages(channel, sender, content, at) VALUES(?, '', ?, ?)");
  if (!q || !q->bind(channel).bind(json_dump(content)).bind(now).run()) return false;
  // last_id() must be read before another insert, as it is the id of the message row just written.
  s.post(Service::Out{false, channel,
                      Json{{"channel_id", channel}, {"message_id", std::to_string(s.db().last_id())}, {"sender_id", ""},
                           {"content", json_dump(content)}, {"create_time", now}}});
  return true;
}

// Loads and stores its own copy of the account. A caller holding an Account must store it before
// this call and load it again afterwards, or one of the two writes is lost.
bool set_record_tribe(Service& s, const std::string& uid, const std::string& tid) {
  Account a;
  if (!Procs::load(s, uid, a)) return true;  // an account being deleted
  a.record["tribe"] = tid;
  return Procs::store(s, a);
}

// Expects a player who is in no tribe yet, so tribe_join calls leave() first. The account is
// loaded here only for the name in the chat line.
bool join(Service& s, const std::string& uid, const std::string& tid, const std::string& role) {
  Stmt* q = s.db().q("INSERT INTO tribe_members(uid, tid, role, joined) VALUES(?, ?, ?, ?)");
  Account a;
  if (!Procs::load(s, uid, a)) return false;
  // Joins within one second keep their order by row.
  return q && q->bind(uid).bind(tid).bind(role).bind(clock::unix_now()).run() &&
         set_record_tribe(s, uid, tid) && say(s, tid, role == "leader" ? "founded" : "joined", uid, a.name);
}

}  // namespace

// Gives a null Json when the tribe doesn't exist, which callers test with is_null(). Members and
// trophies are counted afresh from the accounts on every call, so no stored total needs upkeep.
Json record_of(Service& s, const std::string& tid) {
  Stmt* q = s.db().q("SELECT name, badge, color, need FROM tribes WHERE id=?");
  if (!q || !q->bind(tid).step()) return nullptr;
  Json t{{"id", tid}, {"name", q->col_text(0)}, {"badge", q->col_text(1)}, {"color", q->col_text(2)}, {"need", q->col_int(3)}};
  Stmt* m = s.db().q(
      "SELECT COUNT(*), COALESCE(SUM(CAST(json_extract(a.record, '$.trophies') AS INTEGER)), 0)"
      " FROM tribe_members m JOIN accounts a ON a.id=m.uid WHERE m.tid=?");
  const bool got = m && m->bind(tid).step();
  t["members"] = got ? m->col_int(0) : 0;
  t["trophies"] = got ? m->col_int(1) : 0;
  return t;
}

// An empty string means no tribe; it also comes back when the query fails.
std::string tribe_of(Service& s, const std::string& uid) {
  Stmt* q = s.db().q("SELECT tid FROM tribe_members WHERE uid=?");
  return q && q->bind(uid).step() ? q->col_text(0) : std::string();
}

// Succeeds without doing anything for a player in no tribe. kicked changes only the chat line, not
// what happens to the membership.
bool leave(Service& s, const std::string& uid, bool kicked) {
  const std::string tid = tribe_of(s, uid);
  if (tid.empty()) return true;
  Account a;
  Procs::load(s, uid, a);
  bool was_leader = false;
  // The role has to be read before the delete below, since the row holding it is then gone.
  for (const auto& m : members_of(s, tid)) was_leader = was_leader || (m.uid == uid && m.role == "leader");
  Stmt* d = s.db().q("DELETE FROM tribe_members WHERE uid=?");
  if (!d || !d->bind(uid).run() || !set_record_tribe(s, uid, "")) return false;
  const auto rest = members_of(s, tid);
  // The last member takes the tribe along. No chat line is written in that case.
  if (rest.empty()) {
    Stmt* t = s.db().q("DELETE FROM tribes WHERE id=?");
    return t && t->bind(tid).run();
  }
  if (was_leader) {
    // The longest member leads now.
    Stmt* r = s.db().q("UPDATE tribe_members SET role='leader' WHERE uid=?");
    if (!r || !r->bind(rest.front().uid).run()) return false;
  }
  return say(s, tid, kicked ? "out" : "quit", uid, a.name);
}

// Weeks turn over on Monday at 00:00 UTC. Day 0 of unix time was a Thursday, so adding 3 puts
// Mondays on multiples of 7: Sunday, day 3, gives 6 / 7 = 0 and Monday, day 4, gives 7 / 7 = 1.
int64_t week_of(int64_t unix_sec) { return (unix_sec / 86400 + 3) / 7; }
// Counts today as well: 7 on a Monday, 1 on a Sunday, never 0.
int days_left(int64_t unix_sec) { return 7 - static_cast<int>((unix_sec / 86400 + 3) % 7); }

namespace {

// The sum stops at WEEK_CAP, but the rows behind it keep growing. Points count by tribe id alone,
// so those earned by someone who has since left still stand.
int64_t week_points(Service& s, int64_t week, const std::string& tid) {
  Stmt* q = s.db().q("SELECT COALESCE(SUM(pts), 0) FROM tribe_points WHERE week=? AND tid=?");
  return q && q->bind(week).bind(tid).step() ? std::min<int64_t>(WEEK_CAP, q->col_int(0)) : 0;
}

// Not capped, unlike the tribe's sum, so one member's share can exceed the total shown.
int64_t my_points(Service& s, int64_t week, const std::string& tid, const std::string& uid) {
  Stmt* q = s.db().q("SELECT pts FROM tribe_points WHERE week=? AND tid=? AND uid=?");
  return q && q->bind(week).bind(tid).bind(uid).step() ? q->col_int(0) : 0;
}

// How many tiers the player has taken this week, which is also the index of the next one. The row
// is keyed by player and not by tribe, so changing tribe doesn't open the same tiers again.
int64_t claimed_of(Service& s, int64_t week, const std::string& uid) {
  Stmt* q = s.db().q("SELECT claimed FROM tribe_claims WHERE week=? AND uid=?");
  return q && q->bind(week).bind(uid).step() ? q->col_int(0) : 0;
}

bool add_points(Service& s, const std::string& tid, const std::string& uid, int64_t pts) {
  const int64_t week = week_of(clock::unix_now());
  // Last week's rows are of no more use.
  Stmt* old = s.db().q("DELETE FROM tribe_points WHERE week<?");
  // One row per week, tribe and player, added to on conflict: a row of 20 given 5 more becomes 25.
  Stmt* q = s.db().q(
      "INSERT INTO tribe_points(week, tid, uid, pts) VALUES(?, ?, ?, ?)"
      " ON CONFLICT(week, tid, uid) DO UPDATE SET pts=pts+excluded.pts");
  return old && old->bind(week).run() && q && q->bind(week).bind(tid).bind(uid).bind(pts).run();
}

Json week_view(Service& s, const std::string& tid, const std::string& uid) {
  const int64_t now = clock::unix_now(), week = week_of(now);
  return Json{{"points", week_points(s, week, tid)},
              {"mine", my_points(s, week, tid, uid)},
              {"claimed", claimed_of(s, week, uid)},
              {"left", days_left(now)}};
}

// Seconds until the player may ask again, 0 when free. Filled requests count too, and so do those
// made in a former tribe.
int64_t ask_wait(Service& s, const std::string& uid) {
  Stmt* q = s.db().q("SELECT MAX(t) FROM tribe_asks WHERE uid=?");
  // MAX over no rows still returns one row, holding NULL, so a player who never asked is caught by
  // col_null and not by step().
  if (!q || !q->bind(uid).step() || q->col_null(0)) return 0;
  return std::max<int64_t>(0, q->col_int(0) + REQUEST_WAIT - clock::unix_now());
}

// A request for copies of one fighter: got counts up to need, and gave is a JSON array of the
// givers' uids.
struct Ask {
  int64_t id = 0, got = 0, need = 0, t = 0;
  std::string tid, uid, unit;
  Json gave;
};

// If the asker's account can't be loaded, the name stays empty and the default avatar is used.
Json ask_json(Service& s, const Ask& a) {
  Account who;
  Procs::load(s, a.uid, who);
  return Json{{"id", a.id},     {"user", a.uid}, {"n", who.name}, {"f", json_str(who.record, "avatar", "sayyaf")},
              {"unit", a.unit}, {"got", a.got},  {"need", a.need}, {"gave", a.gave}, {"t", a.t}};
}

// Reads columns by position, so the SELECT in open_asks must keep this order.
Ask ask_from(Stmt* q) {
  Ask a;
  a.id = q->col_int(0);
  a.tid = q->col_text(1);
  a.uid = q->col_text(2);
  a.unit = q->col_text(3);
  a.got = q->col_int(4);
  a.need = q->col_int(5);
  a.gave = json_parse(q->col_text(6));
  // Text that doesn't parse to an array becomes an empty one, so that give() can loop over it and
  // push to it.
  if (!a.gave.is_array()) a.gave = Json::array();
  a.t = q->col_int(7);
  return a;
}

// Open requests of members still in the tribe, oldest first.
std::vector<Ask> open_asks(Service& s, const std::string& tid) {
  std::vector<Ask> out;
  Stmt* q = s.db().q(
      "SELECT r.id, r.tid, r.uid, r.unit, r.got, r.need, r.gave, r.t FROM tribe_asks r"
      " JOIN tribe_members m ON m.uid=r.uid AND m.tid=r.tid WHERE r.tid=? AND r.got<r.need ORDER BY r.id LIMIT 60");
  if (!q) return out;
  q->bind(tid);
  while (q->step()) out.push_back(ask_from(q));
  return out;
}

// The record's entry of one fighter; nullptr when it has none.
Json* fighter_of(Json& record, const std::string& unit) {
  // Each key is tested before it is indexed, because [] on a non-const Json would add a null entry
  // to the player's record.
  if (unit.empty() || !record.is_object() || !record.contains("fighters") || !record["fighters"].is_object()) return nullptr;
  Json& f = record["fighters"];
  if (!f.contains(unit) || !f[unit].is_object()) return nullptr;
  return &f[unit];
}

// Pays one tier per call, in order. With nothing claimed, i is 0, tier 0 is checked and paid, and
// the row then holds 1, so the next call looks at tier 1. Past the last tier the answer is
// "claimed".
Reply claim(Service& s, const std::string& uid, const std::string& tid) {
  if (tid.empty()) return refused("tribe");
  const int64_t week = week_of(clock::unix_now());
  const int64_t i = claimed_of(s, week, uid);
  if (i >= static_cast<int64_t>(WEEK_TIERS.size())) return refused("claimed");
  if (week_points(s, week, tid) < WEEK_TIERS[i].points) return refused("points");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int cards = WEEK_TIERS[i].cards;
  backend_rules::run(a.record, a.rng, [&] { Profile::queue_chest(cards); });
  Stmt* old = s.db().q("DELETE FROM tribe_claims WHERE week<?");
  Stmt* q = s.db().q("INSERT OR REPLACE INTO tribe_claims(week, uid, claimed) VALUES(?, ?, ?)");
  if (!old || !old->bind(week).run() || !q || !q->bind(week).bind(uid).bind(i + 1).run() || !Procs::store(s, a)) {
    return error(500, "storage");
  }
  // week_view runs after the writes, so its "claimed" already includes this tier.
  return ok_json(Json{{"ok", true},
                      {"result", Json{{"tier", i}, {"cards", cards}, {"week", week_view(s, tid, uid)}}},
                      {"progress", backend_rules::progress_of(a.record)}});
}

// One open request at a time, for a fighter the player has unlocked, and only once REQUEST_WAIT
// has passed since the last one.
Reply ask(Service& s, const std::string& uid, const std::string& tid, const Json& body) {
  if (tid.empty()) return refused("tribe");
  const std::string unit = json_str(body, "unit");
  for (const auto& r : open_asks(s, tid)) {
    if (r.uid == uid) return refused("open");
  }
  if (ask_wait(s, uid) > 0) return refused("wait");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const Json* f = fighter_of(a.record, unit);
  if (!f || !json_bool(*f, "unlocked")) return refused("locked");
  const int64_t now = clock::unix_now();
  // Requests older than a week tell nothing any more, not even a wait.
  Stmt* old = s.db().q("DELETE FROM tribe_asks WHERE t<?");
  Stmt* q = s.db().q("INSERT INTO tribe_asks(tid, uid, unit, got, need, gave, t) VALUES(?, ?, ?, 0, ?, '[]', ?)");
  if (!old || !old->bind(now - 7 * 86400).run() || !q || !q->bind(tid).bind(uid).bind(unit).bind(REQUEST_NEED).bind(now).run()) {
    return error(500, "storage");
  }
  Ask made;
  // Must come before say(), which inserts a chat message and so moves last_id() on.
  made.id = s.db().last_id();
  made.tid = tid;
  made.uid = uid;
  made.unit = unit;
  made.need = REQUEST_NEED;
  made.gave = Json::array();
  made.t = now;
  if (!say(s, tid, "asked", unit, a.name)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", ask_json(s, made)}, {"wait", REQUEST_WAIT}});
}

// Accepts the id as a number or as a string that is decimal to its end: "12" gives 12, while "12a"
// and "" give 0. Whatever can't be read gives 0, which give() answers with "gone" when no request
// has that id.
int64_t ask_id_of(const Json& body) {
  if (!body.is_object() || !body.contains("ask")) return 0;
  const Json& v = body["ask"];
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number()) return static_cast<int64_t>(v.get<double>());
  if (v.is_string()) {
    const std::string& t = v.get_ref<const std::string&>();
    char* end = nullptr;
    const long long n = std::strtoll(t.c_str(), &end, 10);
    return end != t.c_str() && !*end ? n : 0;
  }
  return 0;
}

// Moves one copy of the fighter from giver to asker and pays the giver coins and tribe points.
// Looking only among the open requests of the giver's own tribe refuses filled requests and those
// of other tribes alike.
Reply give(Service& s, const std::string& uid, const std::string& tid, const Json& body) {
  if (tid.empty()) return refused("tribe");
  const int64_t id = ask_id_of(body);
  Ask r;
  bool found = false;
  for (auto& x : open_asks(s, tid)) {
    if (x.id == id) {
      r = std::move(x);
      found = true;
      break;
    }
  }
  if (!found) return refused("gone");
  // Also keeps giver and asker two different accounts below; were they one, the second store would
  // overwrite the first.
  if (r.uid == uid) return refused("own");
  // Each player can give once to a request.
  for (const auto& g : r.gave) {
    if (g.is_string() && g.get_ref<const std::string&>() == uid) return refused("given");
  }
  Account giver, asker;
  if (!Procs::load(s, uid, giver) || !Procs::load(s, r.uid, asker)) return error(404, "no such account");
  Json* mine = fighter_of(giver.record, r.unit);
  if (!mine || json_int(*mine, "copies") < 1) return refused("copies");
  (*mine)["copies"] = json_int(*mine, "copies") - 1;
  giver.record["coins"] = json_int(giver.record, "coins") + DONATE_COINS;
  if (!Procs::store(s, giver)) return error(500, "storage");
  // An asker without an entry for this fighter gets no copy, yet the gift still counts towards the
  // request and pays the giver.
  if (Json* theirs = fighter_of(asker.record, r.unit)) {
    (*theirs)["copies"] = json_int(*theirs, "copies") + 1;
    if (!Procs::store(s, asker)) return error(500, "storage");
  }
  r.gave.push_back(uid);
  // Once got reaches need, open_asks no longer returns the request. Its row stays, as ask_wait
  // still reads its time.
  ++r.got;
  Stmt* q = s.db().q("UPDATE tribe_asks SET got=?, gave=? WHERE id=?");
  if (!q || !q->bind(r.got).bind(json_dump(r.gave)).bind(r.id).run() || !add_points(s, tid, uid, DONATE_POINTS) ||
      !say(s, tid, "gave", r.unit, giver.name)) {
    return error(500, "storage");
  }
  return ok_json(Json{{"ok", true},
                      {"result", Json{{"ask", ask_json(s, r)}, {"week", week_view(s, tid, uid)}}},
                      {"progress", backend_rules::progress_of(giver.record)}});
}

}  // namespace

// First place earns the first value, places 2 and 3 the second, the rest the third. A player
// without a tribe is a success with nothing to add.
bool on_match(Service& s, const std::string& uid, int place) {
  const std::string tid = tribe_of(s, uid);
  if (tid.empty()) return true;
  const int pts = place <= 1 ? WEEK_MATCH_POINTS[0] : place <= 3 ? WEEK_MATCH_POINTS[1] : WEEK_MATCH_POINTS[2];
  return add_points(s, tid, uid, pts);
}

Reply call(Service& s, const std::string& uid, const std::string& w, const Json& body) {
  const std::string mine = tribe_of(s, uid);
  if (w == "tribe") {
    Json members = Json::array();
    if (!mine.empty()) {
      for (const auto& m : members_of(s, mine)) {
        Account a;
        // A member whose account doesn't load is left out of the list.
        if (!Procs::load(s, m.uid, a)) continue;
        const Json md = Procs::metadata_of(a.record);
        members.push_back(Json{{"id", m.uid}, {"name", a.name}, {"face", md["f"]}, {"trophies", md["t"]},
                               {"role", m.role}, {"ti", md["ti"]}, {"fr", md["fr"]}});
      }
    }
    Json asks = Json::array();
    if (!mine.empty()) {
      for (const auto& r : open_asks(s, mine)) asks.push_back(ask_json(s, r));
    }
    // Without a tribe the reply keeps its shape: null tribe, empty lists, empty week. The wait is
    // still real, as it belongs to the player.
    return ok_json(Json{{"ok", true},
                        {"result", Json{{"tribe", mine.empty() ? Json(nullptr) : record_of(s, mine)},
                                        {"members", members},
                                        {"week", mine.empty() ? Json::object() : week_view(s, mine, uid)},
                                        {"asks", asks},
                                        {"wait", ask_wait(s, uid)}}}});
  }
  if (w == "tribes") {
    Json list = Json::array();
    std::vector<std::string> ids;
    // The tribe board: most trophies together first, the older tribe on a tie.
    Stmt* q = s.db().q(
        "SELECT t.id FROM tribes t LEFT JOIN tribe_members m ON m.tid=t.id LEFT JOIN accounts a ON a.id=m.uid"
        " GROUP BY t.id ORDER BY COALESCE(SUM(CAST(json_extract(a.record, '$.trophies') AS INTEGER)), 0) DESC,"
        " t.created, t.id LIMIT 100");
    if (!q) return error(500, "storage");
    while (q->step()) ids.push_back(q->col_text(0));
    for (const auto& id : ids) {
      Json t = record_of(s, id);
      // The list is still one short here, so the first tribe gets rank 1.
      t["rank"] = static_cast<int64_t>(list.size() + 1);
      list.push_back(std::move(t));
    }
    return ok_json(Json{{"ok", true}, {"result", Json{{"tribes", list}}}});
  }
  if (w == "tribe_create") {
    if (!mine.empty()) return refused("inside");
    const std::string raw = json_str(body, "name");
    const std::string name = Profile::trim_cut(raw, 64);
    // A name that cutting to NAME_LONGEST would change is refused, not shortened.
    if (name.empty() || Profile::trim_cut(name, NAME_LONGEST) != name || !WordFilter::is_clean(name)) {
      return refused("name");
    }
    Stmt* t = s.db().q("SELECT 1 FROM tribes WHERE name=?");
    if (!t || t->bind(name).step()) return refused("taken");
    Account a;
    if (!Procs::load(s, uid, a)) return error(404, "no such account");
    if (json_int(a.record, "coins") < CREATE_COST) return refused("coins");
    a.record["coins"] = json_int(a.record, "coins") - CREATE_COST;
    // Stored before join(), which loads the account anew to set its tribe; storing this copy later
    // would wipe that out.
    if (!Procs::store(s, a)) return error(500, "storage");
    auto id = net::random_hex(8);
    if (!id) return error(500, "no random source");
    Stmt* c = s.db().q("INSERT INTO tribes(id, name, badge, color, need, created) VALUES(?, ?, ?, ?, 0, ?)");
    if (!c || !c->bind(*id).bind(name).bind(json_str(body, "badge").substr(0, 32)).bind(json_str(body, "color").substr(0, 32))
                   .bind(clock::unix_now()).run() ||
        !join(s, uid, *id, "leader")) {
      return error(500, "storage");
    }
    // Loaded again because join() has changed the record since a was read.
    Account after;
    Procs::load(s, uid, after);
    return ok_json(Json{{"ok", true}, {"result", record_of(s, *id)}, {"progress", backend_rules::progress_of(after.record)}});
  }
  if (w == "tribe_join") {
    const std::string tid = json_str(body, "id");
    const Json t = record_of(s, tid);
    if (t.is_null()) return refused("gone");
    // Answered before leave() runs: a lone member rejoining their own tribe would otherwise delete
    // it.
    if (mine == tid) return ok_json(Json{{"ok", true}});
    if (json_int(t, "members") >= SIZE) return refused("full");
    Account a;
    if (!Procs::load(s, uid, a)) return error(404, "no such account");
    if (json_int(a.record, "trophies") < json_int(t, "need")) return refused("need");
    // Leaving comes last, after each check, so a refused join keeps the player in the old tribe.
    if (!leave(s, uid, false) || !join(s, uid, tid, "member")) return error(500, "storage");
    return ok_json(Json{{"ok", true}});
  }
  if (w == "tribe_leave") {
    if (!leave(s, uid, false)) return error(500, "storage");
    return ok_json(Json{{"ok", true}});
  }
  if (w == "tribe_kick") {
    const std::string who = json_str(body, "id");
    bool leader = false;
    for (const auto& m : members_of(s, mine)) leader = leader || (m.uid == uid && m.role == "leader");
    // The test for an empty mine matters: tribe_of gives "" for a player without a tribe, which
    // would equal it. Leaders can't kick themselves and use tribe_leave.
    if (mine.empty() || !leader || who == uid || tribe_of(s, who) != mine) return refused("lead");
    if (!leave(s, who, true) || !social::note(s, who, NOTE_KICKED, "kicked", Json{{"tribe", mine}}, uid)) {
      return error(500, "storage");
    }
    return ok_json(Json{{"ok", true}});
  }
  if (w == "tribe_claim") return claim(s, uid, mine);
  if (w == "tribe_ask") return ask(s, uid, mine, body);
  if (w == "tribe_give") return give(s, uid, mine, body);
  return refused("unknown");
}

}  // namespace qv::backend::tribes
