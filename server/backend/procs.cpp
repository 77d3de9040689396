/*
 * Routes named calls from the match server and from players to their handlers, and keeps the
 * account rows those handlers work on. A record changes along one path here: Procs::load reads the
 * row, backend_rules::run applies rules to the record and its rng, and Procs::store writes both
 * back, so a handler that returns before store leaves the row as it was. Repeats are caught by
 * rows in the moves and results tables, keyed by move id and by match and user. State that lives
 * only in memory hangs off the Service from Procs::open until Procs::close.
 */
#include "server/backend/procs.hpp"

#include <algorithm>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend_rules.hpp"
#include "game/league.hpp"
#include "game/league_rules.hpp"
#include "game/profile.hpp"
#include "platform/net/crypto.hpp"
#include "server/backend/content.hpp"
#include "server/backend/league_table.hpp"
#include "server/backend/mini_board.hpp"
#include "server/backend/party.hpp"
#include "server/backend/rooms.hpp"
#include "server/backend/tribes.hpp"
#include "server/backend/social.hpp"
#include "server/backend/trail.hpp"

namespace qv::backend {

namespace {

// A longer batch is turned down whole, before any of its moves runs.
constexpr size_t kMovesMax = 100;

// Goes out through ok_json, so a refusal reaches the caller as an ordinary reply with ok false,
// unlike the error() replies.
Reply refused(std::string_view why) { return ok_json(Json{{"ok", false}, {"why", std::string(why)}}); }

// The name a rename move would store, as the rules cut it.
std::string stored_name(const Json& move) { return Profile::trim_cut(json_str(move, "name"), Profile::NAME_LONGEST); }

// An empty name is never taken, since create_account gives every new row an empty one. The
// caller's own row is left out, so a rename to the name it already has passes.
bool name_taken(Service& s, const std::string& uid, const std::string& name) {
  if (name.empty()) return false;
  Stmt* q = s.db().q("SELECT 1 FROM accounts WHERE name=? AND id<>? LIMIT 1");
  return q && q->bind(name).bind(uid).step();
}

// An empty reason means success, the same convention apply_move's result is read by in act.
Json answer_of(const std::string& why) {
  return why.empty() ? Json{{"ok", true}, {"why", ""}} : Json{{"ok", false}, {"why", why}};
}

// Reading progress also writes: the deal may change the record and the rng, so both are stored
// before the reply is built from them.
Reply progress(Service& s, const std::string& uid) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  backend_rules::run(a.record, a.rng, [] { backend_rules::deal(); });
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"progress", backend_rules::progress_of(a.record)}});
}

// A "begin" is a single move carried by the body itself and gets one answer; anything else is read
// as a list under "moves". Either way the account is loaded once and stored once.
Reply act(Service& s, const std::string& uid, const Json& body) {
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  Json answers = Json::array();
  if (json_str(body, "do") == "begin") {
    const bool taken = name_taken(s, uid, stored_name(body));
    Json move = body;
    // A taken name does not stop the begin: the move goes on without its name, and the answer
    // "taken" tells the player to choose another.
    if (taken) move.erase("name");
    backend_rules::run(a.record, a.rng, [&] {
      backend_rules::deal();
      // Inside run, Profile::data is the record being worked on, so a begin sent again for a
      // record already begun is skipped.
      if (!json_bool(Profile::data, "begun")) backend_rules::begin(move);
    });
    answers.push_back(answer_of(taken ? "taken" : ""));
  } else {
    const Json& moves = json_list(body, "moves");
    if (moves.size() > kMovesMax) return error(400, "too many moves");
    bool failed = false;
    // One rules run for the whole batch, in order; a known mid answers what
    // it answered the first time and changes nothing.
    backend_rules::run(a.record, a.rng, [&] {
      backend_rules::deal();
      for (const auto& m : moves) {
        const std::string mid = json_str(m, "mid");
        // A move without a mid has nothing to be recognised by and is applied each time it is
        // sent.
        if (!mid.empty()) {
          // The answer row is written as soon as a move is done, so a mid that occurs twice within
          // one batch is also caught here the second time.
          Stmt* q = s.db().q("SELECT answer FROM moves WHERE uid=? AND mid=?");
          if (q && q->bind(uid).bind(mid).step()) {
            answers.push_back(json_parse(q->col_text(0)));
            continue;
          }
        }
        std::string why;
        if (!m.is_object()) {
          why = "refused";
        } else if (json_str(m, "do") == "rename" && name_taken(s, uid, stored_name(m))) {
          why = "taken";
        } else {
          why = backend_rules::apply_move(m);
          if (why == "unknown") why = "refused";
        }
        const Json ans = answer_of(why);
        if (!mid.empty()) {
          Stmt* w = s.db().q("INSERT INTO moves(uid, mid, answer) VALUES(?, ?, ?)");
          // Inside the lambda a return could not leave act, so the failure is noted and turned
          // into a 500 after the run, ahead of store.
          if (!w || !w->bind(uid).bind(mid).bind(json_dump(ans)).run()) failed = true;
        }
        // Each move adds exactly one answer, repeats included, so answers line up with moves by
        // position.
        answers.push_back(ans);
      }
    });
    if (failed) return error(500, "storage");
  }
  if (!Procs::store(s, a)) return error(500, "storage");
  return ok_json(Json{{"ok", true}, {"progress", backend_rules::progress_of(a.record)}, {"answers", answers}});
}

// Each listed user is handled on its own: load, mark as counted, run the rules, then league,
// record and tribe. Users already counted are passed over, so a report can be sent again.
Reply match_result(Service& s, const Json& body) {
  const std::string match = json_str(body, "match");
  const std::string mode = json_str(body, "mode");
  if (match.empty()) return error(400, "no match id");
  for (const auto& r : json_list(body, "results")) {
    const std::string uid = json_str(r, "user");
    if (uid.empty()) continue;
    Account a;
    if (!Procs::load(s, uid, a)) continue;  // an unknown user changes nothing
    // The insert doubles as the test for a repeat: it relies on match and uid being unique
    // together, so a second report of the pair changes no row and changes() is 0. It comes after
    // load, so an unknown user leaves no row behind.
    Stmt* q = s.db().q("INSERT OR IGNORE INTO results(match, uid) VALUES(?, ?)");
    if (!q || !q->bind(match).bind(uid).run()) return error(500, "storage");
    if (s.db().changes() == 0) continue;  // counted before
    // The mode on the user's own entry wins over the one for the whole match, and "squad" stands
    // in when both are empty.
    std::string m = json_str(r, "mode", mode);
    if (m.empty()) m = "squad";
    // Clamped while still 64 bits wide, so a huge rank cannot wrap when narrowed to int: 250
    // becomes 100, and 5000000000 does too.
    const int rank = static_cast<int>(std::clamp<int64_t>(json_int(r, "rank", 0), 1, 100));
    const int64_t gems = std::max<int64_t>(0, json_int(r, "gems", 0));
    const Json stats = r.contains("stats") && r["stats"].is_object() ? r["stats"] : Json::object();
    backend_rules::run(a.record, a.rng, [&] {
      backend_rules::deal();
      // Gems are passed on for squad matches only; other modes record the rank and stats under
      // their mode name.
      if (m == "squad") {
        Profile::record_match(rank, gems, stats);
      } else {
        Profile::record_battle(m, rank, stats);
      }
      backend_rules::keep_streak(match);
    });
    // The league count comes first and store is skipped if it fails, so the record is not written
    // without its league count.
    if (!league_table::count(s, a, match, m, rank) || !Procs::store(s, a)) return error(500, "storage");
    if (m == "squad" && !tribes::on_match(s, uid, rank)) return error(500, "storage");
  }
  return ok_json(Json{{"ok", true}});
}

}  // namespace

// Starts with empty parties, tickets and rate tables; nothing is read back from the database.
bool Procs::open(Service& s) {
  s.st_ = std::make_unique<ProcState>();
  return true;
}

void Procs::close(Service& s) { s.st_.reset(); }

// Must list the same names as server_call: one listed here without a branch there would be
// answered "later".
bool Procs::is_server(std::string_view n) {
  return n == "match_result" || n == "party_seat" || n == "trail_seat" || n == "trail_report" || n == "ac_flag" ||
         n == "admin";
}

bool Procs::is_player(std::string_view n) {
  return n == "progress" || n == "act" || n == "events" || n == "social";
}

Reply Procs::server_call(Service& s, std::string_view name, const Json& body) {
  if (name == "match_result") return match_result(s, body);
  if (name == "ac_flag") {
    // A flag is only logged; no account or table changes.
    log::f("BACKEND", "flag %s from %s", json_str(body, "kind"), json_str(body, "from"));
    return ok_json(Json{{"ok", true}});
  }
  if (name == "party_seat") return party::seat(s, body);
  if (name == "trail_seat") return trail::seat(s, body);
  if (name == "admin") return content::admin(s, body);
  if (name == "trail_report") return trail::report(s, body);
  return refused("later");
}

Reply Procs::player_call(Service& s, std::string_view name, const std::string& uid, const Json& body) {
  if (name == "progress") {
    // Has to come before the account is loaded: store writes the whole record, so a change made to
    // it by closing the league in between would be overwritten by the older copy.
    if (!league_table::close_due(s)) return error(500, "storage");
    return progress(s, uid);
  }
  if (name == "act") {
    if (!league_table::close_due(s)) return error(500, "storage");
    return act(s, uid, body);
  }
  if (name == "events") {
    // Stored as sent, capped per call; the uploader retries what fails.
    const Json& rows = json_list(body, "events");
    // Checked before the first insert, so an oversized upload stores nothing.
    if (rows.size() > 200) return error(400, "too many rows");
    for (const auto& r : rows) {
      Stmt* q = s.db().q("INSERT INTO events(uid, at, row) VALUES(?, ?, ?)");
      if (!q || !q->bind(uid).bind(clock::unix_now()).bind(json_dump(r)).run()) return error(500, "storage");
    }
    return ok_json(Json{{"ok", true}});
  }
  if (name == "social") {
    const std::string w = json_str(body, "do");
    if (w == "league") return league_table::view(s, uid);
    if (w == "chat") return social::chat(s, uid, body);
    if (w == "invite") return rooms::invite(s, uid, body);
    if (w == "board") return social::board(s, uid);
    if (w == "suggest") return social::suggest(s, uid);
    if (w == "card") return social::card(s, body);
    if (w == "trail_state") return trail::state(s, uid);
    if (w == "trail_start") return trail::start(s, uid, body);
    if (w == "trail_end") return trail::end(s, uid, body);
    if (w == "trail_held_claim") return trail::held_claim(s, uid);
    if (w == "ad_ticket") return trail::ad_ticket(s, uid, body);
    // rfind from position 0 can only match at the start, so this is a prefix test. "party" takes
    // in any word that begins so, while the tribe test below wants "tribe", "tribes" or the prefix
    // "tribe_", and "tribesman" would end as "unknown".
    if (w.rfind("party", 0) == 0) return party::call(s, uid, w, body);
    if (w == "tribe" || w == "tribes" || w.rfind("tribe_", 0) == 0) return tribes::call(s, uid, w, body);
    if (w == "news") return content::news(s, uid);
    if (w == "mini_state") return mini_board::state(s, uid);
    if (w == "mini_start") return mini_board::start(s, uid);
    if (w == "mini_score") return mini_board::score(s, uid, body);
    if (w == "mini_ad") return mini_board::ad(s, uid, body);
    if (w == "news_image") return content::news_image(s, body);
    if (w == "news_take") return content::news_take(s, uid, body);
    if (w == "contact_list") return content::contact_list(s, uid, body);
    if (w == "contact_reply") return content::contact_reply(s, uid, body);
    if (w == "report") return content::report(s, uid, body);
    if (w == "contact_send") return content::contact_send(s, uid, body);
    // An unknown word within "social" is an ordinary refusal, while an unknown procedure name is a
    // 404.
    return refused("unknown");
  }
  return error(404, "no such procedure");
}

Reply Procs::rest(Service& s, const net::ServerRequest& req, const std::string& uid) { return social::rest(s, req, uid); }

Json Procs::metadata_of(const Json& record) {
  const Json& on = json_obj(json_obj(record, "style"), "on");
  return Json{{"f", json_str(record, "avatar", "sayyaf")},
              {"t", json_int(record, "trophies", 0)},
              {"ti", json_str(on, "title")},
              {"fr", json_str(on, "frame")}};
}

// The tribe is left first, while the account's rows still exist. Any failing step returns false at
// once, and the in-memory party and gone_ are touched only after every delete has run. A new table
// that keeps rows by user needs a line in kDrops.
bool Procs::drop_account(Service& s, const std::string& uid) {
  // Each statement takes the uid as its single parameter, so a table that names users in two
  // columns, such as friends, appears twice.
  static constexpr std::string_view kDrops[] = {
      "DELETE FROM accounts WHERE id=?",       "DELETE FROM sessions WHERE uid=?",
      "DELETE FROM moves WHERE uid=?",         "DELETE FROM results WHERE uid=?",
      "DELETE FROM league_members WHERE uid=?", "DELETE FROM notes WHERE uid=?",
      "DELETE FROM friends WHERE uid=?",       "DELETE FROM friends WHERE other=?",
      "DELETE FROM tribe_asks WHERE uid=?",    "DELETE FROM tribe_points WHERE uid=?",
      "DELETE FROM tribe_claims WHERE uid=?",   "DELETE FROM trail_runs WHERE uid=?",
      "DELETE FROM trail_players WHERE uid=?", "DELETE FROM mini_runs WHERE uid=?",
      "DELETE FROM mini_scores WHERE uid=?",   "DELETE FROM reports WHERE uid=?",
      "DELETE FROM reports WHERE user=?",
  };
  if (!tribes::leave(s, uid, false)) return false;
  for (auto sql : kDrops) {
    Stmt* q = s.db().q(sql);
    if (!q || !q->bind(uid).run()) return false;
  }
  party::forget(s, uid);
  s.gone_.push_back(uid);
  return true;
}

std::string Procs::create_account(Service& s, const std::string& device, const std::string& custom) {
  auto b = net::random_bytes(16);
  if (!b) return {};
  std::string& r = *b;
  // Sets the version and variant bits of a random UUID (version 4): a byte 6 of 0xab becomes 0x4b,
  // and a byte 8 of 0xff becomes 0xbf.
  r[6] = static_cast<char>((r[6] & 0x0f) | 0x40);
  r[8] = static_cast<char>((r[8] & 0x3f) | 0x80);
  const std::string h = net::to_hex(r);
  // The 32 hex digits are split 8-4-4-4-12, the usual UUID form.
  const std::string uid =
      h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20);
  uint64_t rng = 0;
  if (!net::random_fill(&rng, sizeof rng)) return {};
  Json record = Json::object();
  // No rule is called, so the first record is whatever run itself makes of an empty object. The
  // insert follows, as it stores both record and rng.
  backend_rules::run(record, rng, [] {});
  Stmt* ins = s.db().q("INSERT INTO accounts(id, device, custom, name, created, record, rng) VALUES(?, ?, ?, '', ?, ?, ?)");
  if (!ins) return {};
  ins->bind(uid);
  // Binds go by position, so a missing id still has to fill its place. NULL is used because,
  // unlike empty strings, two NULLs do not compare equal in SQL.
  if (device.empty()) {
    ins->bind_null();
  } else {
    ins->bind(device);
  }
  if (custom.empty()) {
    ins->bind_null();
  } else {
    ins->bind(custom);
  }
  if (!ins->bind(clock::unix_now()).bind(json_dump(record)).bind(static_cast<int64_t>(rng)).run()) return {};
  return uid;
}

// Returns false both for an unknown user and for a failed query, and leaves the Account untouched
// in either case.
bool Procs::load(Service& s, const std::string& uid, Account& a) {
  Stmt* q = s.db().q("SELECT name, record, rng FROM accounts WHERE id=?");
  if (!q || !q->bind(uid).step()) return false;
  a.id = uid;
  a.name = q->col_text(0);
  a.record = json_parse(q->col_text(1));
  // The column is signed, so the generator's state is cast on the way in and back here; the 64
  // bits stay the same.
  a.rng = static_cast<uint64_t>(q->col_int(2));
  return true;
}

bool Procs::store(Service& s, Account& a) {
  auto chests = a.record.find("chests");
  // With 103 chests the last 3 are erased. The cut is made in the caller's Account, so a progress
  // reply built after store shows the shortened queue.
  if (chests != a.record.end() && chests->is_array() && chests->size() > MAX_CHESTS) {
    log::f("BACKEND", "chest queue of %s full at %d: %d newer chests not kept", a.id.substr(0, 8),
           static_cast<int>(MAX_CHESTS), static_cast<int>(chests->size() - MAX_CHESTS));
    chests->erase(chests->begin() + static_cast<std::ptrdiff_t>(MAX_CHESTS), chests->end());
  }
  Stmt* q = s.db().q("UPDATE accounts SET name=?, record=?, rng=? WHERE id=?");
  // The name column is a copy of the record's name, kept so that name_taken can search it.
  // Account::name is not written, so a rename must go into the record.
  return q && q->bind(json_str(a.record, "name")).bind(json_dump(a.record)).bind(static_cast<int64_t>(a.rng)).bind(a.id).run();
}

}  // namespace qv::backend
