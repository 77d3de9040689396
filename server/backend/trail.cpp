#include "server/backend/trail.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/backend_rules.hpp"
#include "game/profile.hpp"
#include "game/trail_raider.hpp"
#include "platform/net/crypto.hpp"

namespace qv::backend::trail {

namespace {

constexpr std::string_view kDoublePurpose = "trail_double";

Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

// The trail state as the page shows it; inside a rules run.
Json state_now() {
  Json& t = Profile::trail();
  const int64_t d = Profile::trail_day();
  const bool today = json_int(t, "day", -1) == d;
  Json captives = Json::array();
  for (int c = 1; c <= 3; ++c) captives.push_back(Profile::trail_captive(c));
  const int64_t now = clock::unix_now();
  return Json{{"trail", t},
              {"day", d},
              {"curse", Profile::trail_curse(d)},
              {"tries_left", Profile::TRAIL_DAILY_TRIES - (today ? json_int(t, "day_tries", 0) : 0)},
              {"captive", Profile::trail_captive(1)},
              {"captives", captives},
              {"open", Profile::trail_open()},
              {"top", Json::array()},
              {"me", 0},
              {"score", today ? json_int(t, "day_best", 0) : 0},
              {"ends_in", 86400 - ((now + 3 * 3600) % 86400 + 86400) % 86400}};
}

struct Run {
  std::string id, uid, daily, captive;
  int chapter = 1;
  Json raider;
  bool seated = false;
  std::string paid;  // the answer given, "" until paid
};

bool load_run(Service& s, const std::string& id, Run& r) {
  Stmt* q = s.db().q("SELECT uid, chapter, daily, captive, raider, seated, paid FROM trail_runs WHERE id=?");
  if (!q || !q->bind(id).step()) return false;
  r.id = id;
  r.uid = q->col_text(0);
  r.chapter = static_cast<int>(q->col_int(1));
  r.daily = q->col_text(2);
  r.captive = q->col_text(3);
  r.raider = json_parse(q->col_text(4));
  r.seated = q->col_int(5) != 0;
  r.paid = q->col_null(6) ? std::string() : q->col_text(6);
  return true;
}

// "ok" when the ticket doubles, "wait" before it is confirmed, "" when it
// is unknown or not this user's (single pay).
std::string ticket_state(Service& s, const std::string& uid, const std::string& ticket) {
  auto& tickets = s.state().tickets;
  auto it = tickets.find(ticket);
  if (ticket.empty() || it == tickets.end() || it->second.uid != uid || it->second.purpose != kDoublePurpose ||
      it->second.used) {
    return "";
  }
  if (clock::mono_usec() / 1000 - it->second.issued_ms < s.config().ad_confirm_ms) return "wait";
  return "ok";
}

// Pays a run once. why: "" paid now or before, "ad_wait", or a refusal.
Json pay(Service& s, const std::string& uid, const std::string& run_id, const Json& report, bool doubled,
         const std::string& ticket) {
  Run r;
  if (!load_run(s, run_id, r) || r.uid != uid) return Json{{"ok", false}, {"why", "run"}};
  if (!r.paid.empty()) return json_parse(r.paid);
  bool twice = false;
  if (doubled) {
    const std::string t = ticket_state(s, uid, ticket);
    if (t == "wait") return Json{{"ok", false}, {"why", "ad_wait"}};
    twice = t == "ok";
    if (twice) s.state().tickets[ticket].used = true;
  }
  Account a;
  if (!Procs::load(s, uid, a)) return Json{{"ok", false}, {"why", "run"}};
  Json given, st;
  backend_rules::run(a.record, a.rng, [&] {
    backend_rules::deal();
    // The run's own chapter, kind and captive; the client's words only for
    // what it cleared and asked, capped by the rules.
    Json result = Json::object();
    result["chapter"] = r.chapter;
    result["daily"] = r.daily;
    result["cleared"] = std::clamp<int64_t>(json_int(report, "cleared", 0), 0, Profile::TRAIL_STAGES);
    result["payout"] = std::max<int64_t>(0, json_int(report, "payout", 0));
    result["doubled"] = twice;
    for (const char* k : {"score", "stages", "best", "raid", "won", "revenge"}) {
      if (report.contains(k)) result[k] = report[k];
    }
    given = Profile::trail_finish(result, r.captive);
    st = state_now();
  });
  if (!Procs::store(s, a)) return Json{{"ok", false}, {"why", "storage"}};
  Json out{{"ok", true}, {"why", ""}, {"given", given}, {"state", st}};
  Stmt* w = s.db().q("UPDATE trail_runs SET paid=? WHERE id=?");
  if (!w || !w->bind(json_dump(out)).bind(run_id).run()) return Json{{"ok", false}, {"why", "storage"}};
  return out;
}

}  // namespace

Reply state(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  Json st;
  backend_rules::run(a.record, a.rng, [&] { st = state_now(); });
  return ok_json(Json{{"ok", true}, {"result", st}});
}

Reply start(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int chapter = static_cast<int>(std::clamp<int64_t>(json_int(body, "chapter", 1), 1, 3));
  const bool daily = json_bool(body, "daily");
  std::string why, captive, curse;
  backend_rules::run(a.record, a.rng, [&] {
    backend_rules::deal();
    if (chapter > Profile::trail_open()) {
      why = "locked";
    } else if (daily && !Profile::trail_take_try(Profile::trail_day())) {
      why = "tries";
    }
    captive = Profile::trail_captive(chapter);
    if (daily) curse = Profile::trail_curse(Profile::trail_day());
  });
  if (!why.empty()) return refused(why);
  auto id = net::random_hex(12);
  if (!id) return error(500, "no random source");
  const Json raider = trail_raider::draw(chapter, trail_raider::seed_of(*id));
  Stmt* q = s.db().q(
      "INSERT INTO trail_runs(id, uid, chapter, daily, captive, raider, created) VALUES(?, ?, ?, ?, ?, ?, ?)");
  if (!q || !q->bind(*id).bind(uid).bind(chapter).bind(curse).bind(captive).bind(json_dump(raider))
                 .bind(clock::unix_now()).run()) {
    return error(500, "storage");
  }
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", Json{{"captive", captive}, {"raider", raider}, {"daily", curse}, {"run", *id}}}});
}

Reply end(Service& s, const std::string& uid, const Json& body) {
  const Json out = pay(s, uid, json_str(body, "run"), body, json_bool(body, "doubled"), json_str(body, "ad"));
  if (!json_bool(out, "ok")) return ok_json(out);
  return ok_json(Json{{"ok", true}, {"result", Json{{"given", out["given"]}, {"state", out["state"]}}}});
}

Reply seat(Service& s, const Json& body) {
  Run r;
  const std::string uid = json_str(body, "user");
  if (!load_run(s, json_str(body, "run"), r) || r.uid != uid) return refused("run");
  if (r.seated) return refused("seated");
  Stmt* q = s.db().q("UPDATE trail_runs SET seated=1 WHERE id=?");
  if (!q || !q->bind(r.id).run()) return error(500, "storage");
  return ok_json(Json{{"ok", true},
                      {"seat", Json{{"raider", r.raider}, {"chapter", r.chapter}, {"daily", r.daily},
                                    {"captive", r.captive}, {"run", r.id}}}});
}

Reply report(Service& s, const Json& body) {
  const Json rep = body.contains("report") && body["report"].is_object() ? body["report"] : Json::object();
  return ok_json(pay(s, json_str(body, "user"), json_str(body, "run"), rep, json_bool(body, "doubled"),
                     json_str(body, "ad")));
}

Reply ad_ticket(Service& s, const std::string& uid, const Json& body) {
  const std::string purpose = json_str(body, "purpose");
  if (purpose != "trail_double" && purpose != "mini_try") return refused("purpose");
  auto& tickets = s.state().tickets;
  // One open ticket per purpose and user: a new ask replaces the old one.
  for (auto it = tickets.begin(); it != tickets.end();) {
    it = it->second.uid == uid && it->second.purpose == purpose ? tickets.erase(it) : std::next(it);
  }
  if (tickets.size() > 100000) tickets.clear();
  auto t = net::random_hex(16);
  if (!t) return error(500, "no random source");
  tickets[*t] = ProcState::Ticket{uid, purpose, clock::mono_usec() / 1000, false};
  return ok_json(Json{{"ok", true}, {"result", Json{{"ticket", *t}}}});
}

}  // namespace qv::backend::trail
