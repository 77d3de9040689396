/*
 * Runs the server side of trail runs, from the start of a run to its single payment. start checks
 * the request, takes a daily try where one is due and stores a row with everything the run was
 * dealt; end and report both go through pay, which reads that row back, rewards the player,
 * updates the rival and keeps its answer in the row. Player data is loaded with Procs::load,
 * changed inside backend_rules::run and written with Procs::store. Advert tickets are kept in the
 * process state, not in the database.
 */
#include "server/backend/trail.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "game/backend_rules.hpp"
#include "game/profile.hpp"
#include "game/trail_raider.hpp"
#include "platform/net/crypto.hpp"
#include "sim/defs.hpp"

namespace qv::backend::trail {

namespace {

// ad_ticket spells out the same text when it checks the purpose, so the two must change together.
constexpr std::string_view kDoublePurpose = "trail_double";
constexpr size_t kTicketsKept = 100000;  // open advert tickets held at once

// A refusal is an ordinary answer with a reason. error() is used here for missing accounts, failed
// writes and a failed random source.
Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

struct Held {
  int64_t held = 0, coins = 0;
};

// No row, as before a first paid run, reads as zeros, and so does a failed query.
Held held_of(Service& s, const std::string& uid) {
  Held h;
  Stmt* q = s.db().q("SELECT held, coins FROM trail_players WHERE uid=?");
  if (q && q->bind(uid).step()) h = Held{q->col_int(0), q->col_int(1)};
  return h;
}

// The trail state as the page shows it; inside a rules run. The held
// raiders and their coins are the backend's own and join only here.
Json state_now(const Held& h) {
  Json s = Profile::trail_state(clock::unix_now());
  s["trail"]["held"] = h.held;
  s["trail"]["held_coins"] = h.coins;
  return s;
}

// One stored run as start dealt it. daily holds the day's curse, empty for a run that is not
// daily; rival is empty when nobody was drawn; revenge is the id of the raid being avenged, or
// empty.
struct Run {
  std::string id, uid, daily, captive, rival, revenge;
  int chapter = 1;
  Json raider;
  bool seated = false;
  std::string paid;  // the answer given, "" until paid
};

// The columns are read by position, so the SELECT list and these indexes must stay in step.
// Ownership is not checked here: callers compare r.uid themselves.
bool load_run(Service& s, const std::string& id, Run& r) {
  Stmt* q = s.db().q(
      "SELECT uid, chapter, daily, captive, raider, seated, paid, rival, revenge FROM trail_runs WHERE id=?");
  if (!q || !q->bind(id).step()) return false;
  r.id = id;
  r.uid = q->col_text(0);
  r.chapter = static_cast<int>(q->col_int(1));
  r.daily = q->col_text(2);
  r.captive = q->col_text(3);
  r.raider = json_parse(q->col_text(4));
  r.seated = q->col_int(5) != 0;
  r.paid = q->col_null(6) ? std::string() : q->col_text(6);
  r.rival = q->col_text(7);
  r.revenge = q->col_text(8);
  return true;
}

// A raider squad from a run's report: the squad at its last stage as the
// report lists it; without one, the player's first unlocked fighters. Inside
// a rules run, for the player's levels.
Json squad_of(const Json& report) {
  Json units = Json::array();
  for (const auto& row : json_list(report, "roster")) {
    // At most nine units are taken, and rows that are malformed or name an unknown unit are
    // skipped, not refused. The second field counts only when it is the boolean true.
    if (units.size() >= 9) break;
    if (!row.is_array() || row.empty() || !row[0].is_string() || !Defs::UNITS.has(row[0].get<std::string>())) continue;
    units.push_back(Json::array({row[0], row.size() > 1 && row[1].is_boolean() && row[1].get<bool>()}));
  }
  if (units.empty()) {
    for (const auto& id : Profile::unlocked_ids()) {
      if (units.size() >= 5) break;
      // The list is still empty when the first unit is added, so that one alone gets true.
      units.push_back(Json::array({id, units.empty()}));
    }
  }
  // Last resort, so the squad has at least one unit and a later revenge has something to fight.
  if (units.empty()) units.push_back(Json::array({"sayyaf", false}));
  int64_t sum = 0, n = 0;
  for (const auto& u : units) {
    if (!u.is_array() || u.empty() || !u[0].is_string()) continue;
    sum += json_int(json_obj(json_obj(Profile::data, "fighters"), u[0].get<std::string>()), "level", 1);
    ++n;
  }
  // The mean level, rounded to nearest with halves up: levels 3 and 4 give (7 + 1) / 2 = 4, levels
  // 3, 3 and 4 give (10 + 1) / 3 = 3.
  const int64_t level = n > 0 ? (sum + n / 2) / n : 1;
  return Json{{"units", units}, {"level", std::clamp<int64_t>(level, 1, 20)}};
}

// A recent trail player other than uid, drawn by the run's seed; "" when none.
std::string pick_rival(Service& s, const std::string& uid, uint64_t seed, std::string& name) {
  // Reads the latest RIVALS_LOOK players with a name and takes one by remainder: seed 23 with 7
  // rows gives index 2, the third most recent. name is written only when somebody is found.
  Stmt* q = s.db().q(
      "SELECT p.uid, a.name FROM trail_players p JOIN accounts a ON a.id=p.uid WHERE p.uid<>? AND a.name<>''"
      " ORDER BY p.at DESC LIMIT ?");
  if (!q) return {};
  q->bind(uid).bind(RIVALS_LOOK);
  std::vector<std::pair<std::string, std::string>> rows;
  while (q->step()) rows.emplace_back(q->col_text(0), q->col_text(1));
  if (rows.empty()) return {};
  const auto& pick = rows[static_cast<size_t>(seed % rows.size())];
  name = pick.second;
  return pick.first;
}

// The cap sits in the WHERE clause. At HELD_MAX, or for a rival without a row, nothing is updated
// but the answer is still true, so the other player's payment goes through. Coins grow with the
// chapter: chapter 3 adds three times HELD_COINS.
bool held_off(Service& s, const std::string& uid, int chapter) {
  Stmt* q = s.db().q("UPDATE trail_players SET held=held+1, coins=coins+? WHERE uid=? AND held<?");
  return q && q->bind(HELD_COINS * chapter).bind(uid).bind(HELD_MAX).run();
}

// Leaves a raid by `by` on the rival's trail: one row per raider, newest last.
bool raided(Service& s, const std::string& rival_uid, const Json& row) {
  Account rv;
  if (!Procs::load(s, rival_uid, rv)) return true;  // gone since: nobody to tell
  // Works on the rival's record. pay calls this only after its own rules run has ended and the
  // payer's account is stored.
  backend_rules::run(rv.record, rv.rng, [&] {
    Json& raids = Profile::trail()["raids"];
    Json kept = Json::array();
    for (const auto& r : raids) {
      // An earlier raid by the same player is dropped, so each raider holds one place and the new
      // row goes last. The trim below then removes from the front, the oldest first.
      if (json_str(r, "u") != json_str(row, "u")) kept.push_back(r);
    }
    kept.push_back(row);
    while (kept.size() > RAIDS_KEPT) kept.erase(kept.begin());
    raids = std::move(kept);
  });
  return Procs::store(s, rv);
}

// "ok" when the ticket doubles, "wait" before it is confirmed, "" when it
// is unknown or not this user's (single pay).
std::string ticket_state(Service& s, const std::string& uid, const std::string& ticket) {
  auto& tickets = s.state().tickets;
  auto it = tickets.find(ticket);
  // A used, unknown or foreign ticket is not an error: the run is simply paid once instead of
  // twice.
  if (ticket.empty() || it == tickets.end() || it->second.uid != uid || it->second.purpose != kDoublePurpose ||
      it->second.used) {
    return "";
  }
  // Uses the monotonic clock, so a change of system time has no effect. With ad_confirm_ms at
  // 5000, a ticket issued at 20000 answers "wait" at 24999 and "ok" from 25000.
  if (clock::mono_usec() / 1000 - it->second.issued_ms < s.config().ad_confirm_ms) return "wait";
  return "ok";
}

// Pays a run once. why: "" paid now or before, "ad_wait", or a refusal.
Json pay(Service& s, const std::string& uid, const std::string& run_id, const Json& report, bool doubled,
         const std::string& ticket) {
  Run r;
  // An unknown run and another player's run get the same answer.
  if (!load_run(s, run_id, r) || r.uid != uid) return Json{{"ok", false}, {"why", "run"}};
  // A repeated call gets the first answer back word for word and pays nothing more, even if it now
  // asks for doubling.
  if (!r.paid.empty()) return json_parse(r.paid);
  bool twice = false;
  if (doubled) {
    const std::string t = ticket_state(s, uid, ticket);
    // Leaves the run unpaid, so the same call can be made again once the ticket is ready.
    if (t == "wait") return Json{{"ok", false}, {"why", "ad_wait"}};
    twice = t == "ok";
    if (twice) s.state().tickets[ticket].used = true;
  }
  Account a;
  if (!Procs::load(s, uid, a)) return Json{{"ok", false}, {"why", "run"}};
  // Whether the run met its raider, and beat it.
  const bool beat = json_bool(report, "raid_won");
  // A win counts as a meeting even if the reported stage is lower; a missing stage counts as 0.
  const bool met = beat || json_int(report, "stage", 0) >= Profile::TRAIL_RAID_STAGE;
  // Drawn before the rules run, where a failure can still end the call with no account stored.
  auto raid_id = net::random_hex(8);
  if (!raid_id) return Json{{"ok", false}, {"why", "storage"}};
  Json given, st, raid;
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
    // The captive comes from the stored run, not from the report.
    given = Profile::trail_finish(result, r.captive);
    int revenge = 0;
    // The raid is looked up by id because newer raids may have shifted the list since start. A win
    // removes it; a loss keeps it and marks it as answered back.
    if (!r.revenge.empty() && met) {
      Json& raids = Profile::trail()["raids"];
      for (size_t i = 0; i < raids.size(); ++i) {
        if (json_str(raids[i], "id") != r.revenge) continue;
        if (beat) {
          raids.erase(i);
        } else {
          raids[i]["back"] = true;
        }
        break;
      }
      // Outside the search on purpose: the cards are earned even if newer raids have meanwhile
      // pushed the avenged one off the list.
      if (beat) {
        revenge = REVENGE_CARDS;
        Profile::queue_chest(revenge);
      }
    }
    given["revenge"] = revenge;
    // Only an ordinary win over a real rival leaves a raid. A won revenge leaves raid null, which
    // ends the exchange instead of starting a new one. squad_of needs the player's levels, so this
    // has to happen inside the rules run.
    if (r.revenge.empty() && beat && !r.rival.empty()) {
      raid = squad_of(report);
      raid["id"] = *raid_id;
      raid["by"] = json_str(Profile::data, "name");
      raid["u"] = uid;
      raid["back"] = false;
      raid["at"] = clock::unix_now();
    }
    // Taken last so the answer already shows the rewards and the changed raid list.
    st = state_now(held_of(s, uid));
  });
  if (!Procs::store(s, a)) return Json{{"ok", false}, {"why", "storage"}};
  // The rival's side: raided, or its caravan held (also against a revenge).
  if (!r.rival.empty() && met) {
    // A win writes the raid to the rival, or nothing after a revenge; a loss credits the rival
    // with a raider held off.
    const bool done = beat ? (raid.is_null() || raided(s, r.rival, raid)) : held_off(s, r.rival, r.chapter);
    if (!done) return Json{{"ok", false}, {"why", "storage"}};
  }
  // The update touches only the time, so held and coins waiting for this player survive. The row
  // also makes the player a candidate for pick_rival.
  Stmt* p = s.db().q("INSERT INTO trail_players(uid, at) VALUES(?, ?) ON CONFLICT(uid) DO UPDATE SET at=excluded.at");
  if (!p || !p->bind(uid).bind(clock::unix_now()).run()) return Json{{"ok", false}, {"why", "storage"}};
  Json out{{"ok", true}, {"why", ""}, {"given", given}, {"state", st}};
  // Storing the answer is what marks the run as paid. It comes last, and a failure here is
  // reported as storage like the ones before it.
  Stmt* w = s.db().q("UPDATE trail_runs SET paid=? WHERE id=?");
  if (!w || !w->bind(json_dump(out)).bind(run_id).run()) return Json{{"ok", false}, {"why", "storage"}};
  return out;
}

}  // namespace

// The account is not stored afterwards, so whatever the rules change in the loaded copy is
// dropped.
Reply state(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const Held h = held_of(s, uid);
  Json st;
  backend_rules::run(a.record, a.rng, [&] { st = state_now(h); });
  return ok_json(Json{{"ok", true}, {"result", st}});
}

Reply held_claim(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  // Read before the row is zeroed, because the grant and the answer both need the old amount. With
  // nothing waiting the call still succeeds and reports 0 coins.
  const Held h = held_of(s, uid);
  Stmt* q = s.db().q("UPDATE trail_players SET held=0, coins=0 WHERE uid=?");
  if (!q || !q->bind(uid).run()) return error(500, "storage");
  Json st;
  backend_rules::run(a.record, a.rng, [&] {
    backend_rules::deal();
    if (h.coins > 0) Profile::grant(Json{{"kind", "coins"}, {"n", h.coins}});
    st = state_now(Held{});
  });
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true},
                      {"result", Json{{"coins", h.coins}, {"state", st}}},
                      {"progress", backend_rules::progress_of(a.record)}});
}

Reply start(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  // Chapter 0 becomes 1, 9 becomes 3, and a missing one is 1.
  const int chapter = static_cast<int>(std::clamp<int64_t>(json_int(body, "chapter", 1), 1, 3));
  const bool daily = json_bool(body, "daily");
  // revenge is an index into the player's raid list. A negative number or a value that is not a
  // number means an ordinary run.
  const bool avenge = body.contains("revenge") && body["revenge"].is_number() && json_int(body, "revenge", -1) >= 0;
  std::string why, captive, curse;
  Json raid;
  backend_rules::run(a.record, a.rng, [&] {
    backend_rules::deal();
    if (avenge) {
      const Json& raids = Profile::trail()["raids"];
      const int64_t i = json_int(body, "revenge", -1);
      if (i < static_cast<int64_t>(raids.size()) && raids[static_cast<size_t>(i)].is_object()) {
        raid = raids[static_cast<size_t>(i)];
      }
    }
    // The order matters: trail_take_try uses up a try, so it is reached only when the raid exists
    // and the chapter is open.
    if (avenge && (raid.is_null() || json_str(raid, "id").empty())) {
      why = "revenge";
    } else if (chapter > Profile::trail_open()) {
      why = "locked";
    } else if (daily && !Profile::trail_take_try(Profile::trail_day())) {
      why = "tries";
    }
    captive = Profile::trail_captive(chapter);
    if (daily) curse = Profile::trail_curse(Profile::trail_day());
  });
  // Returns before Procs::store, so a refused start changes nothing in the stored account.
  if (!why.empty()) return refused(why);
  auto id = net::random_hex(12);
  if (!id) return error(500, "no random source");
  // The raider and the rival both follow from the run's id, so the same seed drives draw and
  // pick_rival.
  const uint64_t seed = trail_raider::seed_of(*id);
  Json raider = trail_raider::draw(chapter, seed);
  std::string rival, revenge;
  if (avenge) {
    // The raider's own squad, as it was when it raided.
    revenge = json_str(raid, "id");
    rival = json_str(raid, "u");
    const Json& units = json_list(raid, "units");
    // The drawn raider lends its units when the raid lists none; the right side is built in full
    // before raider is overwritten.
    raider = Json{{"name", Profile::trim_cut(json_str(raid, "by"), 20)},
                  {"units", units.empty() ? raider["units"] : units},
                  {"level", std::clamp<int64_t>(json_int(raid, "level", 1), 1, 20)},
                  {"revenge", true}};
  } else {
    std::string name;
    rival = pick_rival(s, uid, seed, name);
    // Without a rival the drawn name stays, and pay later has nobody to raid or credit.
    if (!rival.empty()) raider["name"] = Profile::trim_cut(name, 20);
  }
  // The binds follow the column order. seated and paid are left out: they default to 0 and NULL,
  // which load_run reads as not seated and unpaid.
  Stmt* q = s.db().q(
      "INSERT INTO trail_runs(id, uid, chapter, daily, captive, raider, created, rival, revenge)"
      " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)");
  if (!q || !q->bind(*id).bind(uid).bind(chapter).bind(curse).bind(captive).bind(json_dump(raider))
                 .bind(clock::unix_now()).bind(rival).bind(revenge).run()) {
    return error(500, "storage");
  }
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"result", Json{{"captive", captive}, {"raider", raider}, {"daily", curse}, {"run", *id}}}});
}

// The request body doubles as the report. Refusals such as "ad_wait" pass through unchanged, and
// the reward is nested under "result", unlike in report.
Reply end(Service& s, const std::string& uid, const Json& body) {
  const Json out = pay(s, uid, json_str(body, "run"), body, json_bool(body, "doubled"), json_str(body, "ad"));
  if (json_str(out, "why") == "storage") return error(500, "storage");  // rolled back whole
  if (!json_bool(out, "ok")) return ok_json(out);
  return ok_json(Json{{"ok", true}, {"result", Json{{"given", out["given"]}, {"state", out["state"]}}}});
}

// Hands out the run exactly as start stored it, so the match is played with the raider, curse and
// captive the player was shown. A run can be seated once, and not after it has been paid.
Reply seat(Service& s, const Json& body) {
  Run r;
  const std::string uid = json_str(body, "user");
  if (!load_run(s, json_str(body, "run"), r) || r.uid != uid) return refused("run");
  if (r.seated) return refused("seated");
  if (!r.paid.empty()) return refused("paid");  // ended on the device already
  Stmt* q = s.db().q("UPDATE trail_runs SET seated=1 WHERE id=?");
  if (!q || !q->bind(r.id).run()) return error(500, "storage");
  return ok_json(Json{{"ok", true},
                      {"seat", Json{{"raider", r.raider}, {"chapter", r.chapter}, {"daily", r.daily},
                                    {"captive", r.captive}, {"run", r.id}}}});
}

Reply report(Service& s, const Json& body) {
  // A missing report counts as an empty one: nothing cleared, no raider met. The run is still paid
  // on those terms and thereby closed.
  const Json rep = body.contains("report") && body["report"].is_object() ? body["report"] : Json::object();
  const Json out = pay(s, json_str(body, "user"), json_str(body, "run"), rep, json_bool(body, "doubled"),
                       json_str(body, "ad"));
  // A failed write answers an error, so the request is rolled back whole
  // and the match server's retry finds the run unpaid.
  if (json_str(out, "why") == "storage") return error(500, "storage");
  return ok_json(out);
}

Reply ad_ticket(Service& s, const std::string& uid, const Json& body) {
  const std::string purpose = json_str(body, "purpose");
  if (purpose != "trail_double" && purpose != "mini_try") return refused("purpose");
  auto& tickets = s.state().tickets;
  // One open ticket per purpose and user: a new ask replaces the old one.
  for (auto it = tickets.begin(); it != tickets.end();) {
    it = it->second.uid == uid && it->second.purpose == purpose ? tickets.erase(it) : std::next(it);
  }
  // Full: the used tickets go first, then the oldest; never everyone's open one.
  if (tickets.size() >= kTicketsKept) {
    // One pass drops the used tickets and remembers the oldest unused one. The size is then
    // checked again: with 3 used among 100000, 99997 remain and no open ticket is lost; with none
    // used, the oldest goes to make room.
    auto oldest = tickets.end();
    for (auto it = tickets.begin(); it != tickets.end();) {
      if (it->second.used) {
        it = tickets.erase(it);
        continue;
      }
      if (oldest == tickets.end() || it->second.issued_ms < oldest->second.issued_ms) oldest = it;
      ++it;
    }
    if (tickets.size() >= kTicketsKept && oldest != tickets.end()) tickets.erase(oldest);
  }
  auto t = net::random_hex(16);
  if (!t) return error(500, "no random source");
  // The issue time is in milliseconds of the monotonic clock, the same unit ticket_state
  // subtracts.
  tickets[*t] = ProcState::Ticket{uid, purpose, clock::mono_usec() / 1000, false};
  return ok_json(Json{{"ok", true}, {"result", Json{{"ticket", *t}}}});
}

}  // namespace qv::backend::trail
