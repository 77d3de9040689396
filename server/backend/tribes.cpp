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

Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

struct Member {
  std::string uid, role;
  int64_t joined;
};

std::vector<Member> members_of(Service& s, const std::string& tid) {
  std::vector<Member> out;
  Stmt* q = s.db().q("SELECT uid, role, joined FROM tribe_members WHERE tid=? ORDER BY joined, rowid");
  if (!q) return out;
  q->bind(tid);
  while (q->step()) out.push_back(Member{q->col_text(0), q->col_text(1), q->col_int(2)});
  return out;
}

Json record_of(Service& s, const std::string& tid) {
  Stmt* q = s.db().q("SELECT name, badge, color, need FROM tribes WHERE id=?");
  if (!q || !q->bind(tid).step()) return nullptr;
  Json t{{"id", tid}, {"name", q->col_text(0)}, {"badge", q->col_text(1)}, {"color", q->col_text(2)}, {"need", q->col_int(3)}};
  const auto m = members_of(s, tid);
  int64_t trophies = 0;
  for (const auto& x : m) {
    Account a;
    if (Procs::load(s, x.uid, a)) trophies += json_int(a.record, "trophies");
  }
  t["members"] = static_cast<int64_t>(m.size());
  t["trophies"] = trophies;
  return t;
}

// A system line in the tribe chat.
bool say(Service& s, const std::string& tid, const std::string& what, const std::string& uid, const std::string& name) {
  const std::string channel = "3." + tid;
  const Json content{{"sys", what}, {"n", name}, {"u", uid}};
  const int64_t now = clock::unix_now();
  Stmt* q = s.db().q("INSERT INTO messages(channel, sender, content, at) VALUES(?, '', ?, ?)");
  if (!q || !q->bind(channel).bind(json_dump(content)).bind(now).run()) return false;
  s.post(Service::Out{false, channel,
                      Json{{"channel_id", channel}, {"message_id", std::to_string(s.db().last_id())}, {"sender_id", ""},
                           {"content", json_dump(content)}, {"create_time", now}}});
  return true;
}

bool set_record_tribe(Service& s, const std::string& uid, const std::string& tid) {
  Account a;
  if (!Procs::load(s, uid, a)) return true;  // an account being deleted
  a.record["tribe"] = tid;
  return Procs::store(s, a);
}

bool join(Service& s, const std::string& uid, const std::string& tid, const std::string& role) {
  Stmt* q = s.db().q("INSERT INTO tribe_members(uid, tid, role, joined) VALUES(?, ?, ?, ?)");
  Account a;
  if (!Procs::load(s, uid, a)) return false;
  // Joins within one second keep their order by row.
  return q && q->bind(uid).bind(tid).bind(role).bind(clock::unix_now()).run() &&
         set_record_tribe(s, uid, tid) && say(s, tid, "joined", uid, a.name);
}

}  // namespace

std::string tribe_of(Service& s, const std::string& uid) {
  Stmt* q = s.db().q("SELECT tid FROM tribe_members WHERE uid=?");
  return q && q->bind(uid).step() ? q->col_text(0) : std::string();
}

bool leave(Service& s, const std::string& uid, bool kicked) {
  const std::string tid = tribe_of(s, uid);
  if (tid.empty()) return true;
  Account a;
  Procs::load(s, uid, a);
  bool was_leader = false;
  for (const auto& m : members_of(s, tid)) was_leader = was_leader || (m.uid == uid && m.role == "leader");
  Stmt* d = s.db().q("DELETE FROM tribe_members WHERE uid=?");
  if (!d || !d->bind(uid).run() || !set_record_tribe(s, uid, "")) return false;
  const auto rest = members_of(s, tid);
  if (rest.empty()) {
    Stmt* t = s.db().q("DELETE FROM tribes WHERE id=?");
    return t && t->bind(tid).run();
  }
  if (was_leader) {
    // The longest member leads now.
    Stmt* r = s.db().q("UPDATE tribe_members SET role='leader' WHERE uid=?");
    if (!r || !r->bind(rest.front().uid).run()) return false;
  }
  return say(s, tid, kicked ? "kicked" : "left", uid, a.name);
}

Reply call(Service& s, const std::string& uid, const std::string& w, const Json& body) {
  const std::string mine = tribe_of(s, uid);
  if (w == "tribe") {
    Json members = Json::array();
    if (!mine.empty()) {
      for (const auto& m : members_of(s, mine)) {
        Account a;
        if (!Procs::load(s, m.uid, a)) continue;
        const Json md = Procs::metadata_of(a.record);
        members.push_back(Json{{"id", m.uid}, {"name", a.name}, {"face", md["f"]}, {"trophies", md["t"]},
                               {"role", m.role}, {"ti", md["ti"]}, {"fr", md["fr"]}});
      }
    }
    return ok_json(Json{{"ok", true},
                        {"result", Json{{"tribe", mine.empty() ? Json(nullptr) : record_of(s, mine)},
                                        {"members", members},
                                        {"week", Json{{"points", 0}, {"mine", 0}, {"claimed", 0}, {"left", 7}}},
                                        {"asks", Json::array()},
                                        {"wait", 0}}}});
  }
  if (w == "tribes") {
    Json list = Json::array();
    std::vector<std::string> ids;
    Stmt* q = s.db().q("SELECT id FROM tribes ORDER BY created LIMIT 100");
    if (!q) return error(500, "storage");
    while (q->step()) ids.push_back(q->col_text(0));
    for (const auto& id : ids) list.push_back(record_of(s, id));
    return ok_json(Json{{"ok", true}, {"result", Json{{"tribes", list}}}});
  }
  if (w == "tribe_create") {
    if (!mine.empty()) return refused("inside");
    const std::string raw = json_str(body, "name");
    const std::string name = Profile::trim_cut(raw, 64);
    if (name.empty() || Profile::trim_cut(name, NAME_LONGEST) != name || !WordFilter::is_clean(name)) {
      return refused("name");
    }
    Stmt* t = s.db().q("SELECT 1 FROM tribes WHERE name=?");
    if (!t || t->bind(name).step()) return refused("taken");
    Account a;
    if (!Procs::load(s, uid, a)) return error(404, "no such account");
    if (json_int(a.record, "coins") < CREATE_COST) return refused("coins");
    a.record["coins"] = json_int(a.record, "coins") - CREATE_COST;
    if (!Procs::store(s, a)) return error(500, "storage");
    auto id = net::random_hex(8);
    if (!id) return error(500, "no random source");
    Stmt* c = s.db().q("INSERT INTO tribes(id, name, badge, color, need, created) VALUES(?, ?, ?, ?, 0, ?)");
    if (!c || !c->bind(*id).bind(name).bind(json_str(body, "badge").substr(0, 32)).bind(json_str(body, "color").substr(0, 32))
                   .bind(clock::unix_now()).run() ||
        !join(s, uid, *id, "leader")) {
      return error(500, "storage");
    }
    Account after;
    Procs::load(s, uid, after);
    return ok_json(Json{{"ok", true}, {"result", record_of(s, *id)}, {"progress", backend_rules::progress_of(after.record)}});
  }
  if (w == "tribe_join") {
    const std::string tid = json_str(body, "id");
    const Json t = record_of(s, tid);
    if (t.is_null()) return refused("gone");
    if (mine == tid) return ok_json(Json{{"ok", true}});
    if (json_int(t, "members") >= SIZE) return refused("full");
    Account a;
    if (!Procs::load(s, uid, a)) return error(404, "no such account");
    if (json_int(a.record, "trophies") < json_int(t, "need")) return refused("need");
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
    if (mine.empty() || !leader || who == uid || tribe_of(s, who) != mine) return refused("lead");
    if (!leave(s, who, true) || !social::note(s, who, NOTE_KICKED, "kicked", Json{{"tribe", mine}}, uid)) {
      return error(500, "storage");
    }
    return ok_json(Json{{"ok", true}});
  }
  return refused("unknown");
}

}  // namespace qv::backend::tribes
