#include "server/backend/mini_board.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend_rules.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "platform/net/crypto.hpp"

namespace qv::backend::mini_board {

namespace {

constexpr std::string_view kMine = "mini_srv";   // the account's tries of the day
constexpr std::string_view kPaid = "mini_paid";  // payouts not shown yet

Json& tries_of(Json& record, int64_t day) {
  Json& t = record[std::string(kMine)];
  if (!t.is_object() || json_int(t, "day", -1) != day) t = Json{{"day", day}, {"tries", 0}, {"ads", 0}, {"run", ""}};
  return t;
}

struct Row {
  std::string uid;
  int64_t best, at;
};

std::vector<Row> board(Service& s, int64_t day) {
  std::vector<Row> out;
  Stmt* q = s.db().q("SELECT uid, best, at FROM mini_scores WHERE day=? ORDER BY best DESC, at ASC");
  if (!q) return out;
  q->bind(day);
  while (q->step()) out.push_back(Row{q->col_text(0), q->col_int(1), q->col_int(2)});
  return out;
}

std::string game_of(int64_t day) { return std::string(MiniGames::ORDER[static_cast<size_t>(((day % 12) + 12) % 12)]); }

// The board state for the account; takes the payouts not shown yet. The
// game, day and tries are today's; the board is `board_day`'s (a score's own
// day; today's when below 0), named in "board_day" and "board_game".
Json view(Service& s, Account& a, int64_t board_day = -1) {
  const int64_t day = MiniGames::day_number();
  Json& t = tries_of(a.record, day);
  const int64_t shown = board_day < 0 ? day : board_day;
  const auto rows = board(s, shown);
  Json top = Json::array();
  int me = 0;
  int64_t best = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].uid == a.id) {
      me = static_cast<int>(i) + 1;
      best = rows[i].best;
    }
    if (i < 10) {
      Account o;
      if (!Procs::load(s, rows[i].uid, o)) continue;
      top.push_back(Json{{"id", rows[i].uid}, {"name", o.name}, {"face", json_str(o.record, "avatar", "sayyaf")},
                         {"score", rows[i].best}, {"rank", static_cast<int>(i) + 1}});
    }
  }
  const int64_t ads = json_int(t, "ads");
  const int64_t now = clock::unix_now();
  Json out{{"game", game_of(day)},
           {"tries_left", std::max<int64_t>(0, MiniGames::TRIES + ads - json_int(t, "tries"))},
           {"ads_left", MiniGames::AD_TRIES - ads},
           {"players", static_cast<int64_t>(rows.size())},
           {"run", json_str(t, "run")},
           {"day", day},
           {"ends_in", 86400 - ((now + 3 * 3600) % 86400 + 86400) % 86400},
           {"best", best},
           {"top", top},
           {"me", me},
           {"paid", json_list(a.record, kPaid)},
           {"board_day", shown},
           {"board_game", game_of(shown)}};
  a.record[std::string(kPaid)] = Json::array();
  return out;
}

Reply answer(Service& s, Account& a, bool ok, std::string_view why = "", int64_t board_day = -1) {
  Json v = view(s, a, board_day);
  if (!Procs::store(s, a)) return error(500, "storage");
  Json out{{"ok", ok}, {"result", v}};
  if (!ok) out["why"] = std::string(why);
  return ok_json(out);
}

constexpr size_t kBoundsKept = 64;

// The most a round of the day's try can score with that count, worked out
// once: on some days a bound takes milliseconds, and a day's players play
// the same seven layouts.
int64_t most_of(Service& s, const MiniGames::Round& round, int64_t day, int64_t try_no, int64_t count) {
  auto& kept = s.state().mini_bounds;
  for (const auto& b : kept) {
    if (b.day == day && b.try_no == try_no && b.count == count) return b.most;
  }
  const int64_t most = round.most(MiniGames::try_seed(day, try_no), count);
  ++s.state().mini_bounds_worked;
  if (kept.size() >= kBoundsKept) kept.pop_front();
  kept.push_back(ProcState::Bound{day, try_no, count, most});
  return most;
}

// A run recorded without its try is judged by the loosest of the day's tries.
int64_t most_for(Service& s, const MiniGames::Round& round, int64_t day, int64_t try_no, int64_t count) {
  if (try_no >= 0) return most_of(s, round, day, try_no, count);
  int64_t most = -1;
  for (int64_t n = 0; n <= MiniGames::TRIES + MiniGames::AD_TRIES; ++n)
    most = std::max(most, most_of(s, round, day, n, count));
  return most;
}

// A whole number that fits a signed 64-bit one; a larger one (JSON reads it
// unsigned) is no such number rather than 0.
bool whole(const Json& body, std::string_view key, int64_t& out) {
  const auto v = body.find(key);
  if (v == body.end() || !v->is_number_integer()) return false;
  if (v->is_number_unsigned() && v->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) return false;
  out = v->get<int64_t>();
  return true;
}

}  // namespace

bool settle(Service& s) {
  // A day is paid once its last run can no longer score.
  const int64_t today = MiniGames::day_of(clock::unix_now() - RUN_LIFE);
  std::vector<int64_t> days;
  Stmt* q = s.db().q(
      "SELECT DISTINCT day FROM mini_scores WHERE day<? AND day NOT IN (SELECT day FROM mini_days WHERE paid=1)");
  if (!q) return false;
  q->bind(today);
  while (q->step()) days.push_back(q->col_int(0));
  for (int64_t day : days) {
    const auto rows = board(s, day);
    const int64_t players = static_cast<int64_t>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      Account a;
      if (!Procs::load(s, rows[i].uid, a)) continue;
      const auto p = MiniGames::prize(players, static_cast<int64_t>(i) + 1);
      const int64_t coins = p.coins > 0 ? p.coins : MiniGames::PLAYED_COINS;
      backend_rules::run(a.record, a.rng, [&] {
        Json& d = Profile::data;
        d["coins"] = json_int(d, "coins") + coins;
        if (p.cards > 0) Profile::queue_chest(p.cards);
        Json paid = json_list(d, kPaid);
        paid.push_back(Json{{"rank", static_cast<int64_t>(i) + 1}, {"game", game_of(day)}, {"coins", coins},
                            {"cards", p.cards}});
        d[std::string(kPaid)] = paid;
      });
      if (!Procs::store(s, a)) return false;
    }
    Stmt* w = s.db().q("INSERT OR REPLACE INTO mini_days(day, paid) VALUES(?, 1)");
    if (!w || !w->bind(day).run()) return false;
  }
  return true;
}

Reply state(Service& s, const std::string& uid) {
  if (!settle(s)) return error(500, "storage");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  return answer(s, a, true);
}

Reply start(Service& s, const std::string& uid) {
  if (!settle(s)) return error(500, "storage");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int64_t day = MiniGames::day_number();
  Json& t = tries_of(a.record, day);
  if (json_int(t, "tries") >= MiniGames::TRIES + json_int(t, "ads")) return answer(s, a, false, "tries");
  auto id = net::random_hex(12);
  if (!id) return error(500, "no random source");
  // The client seeds the round by the tries taken so far, this one with them.
  const int64_t try_no = json_int(t, "tries") + 1;
  t["tries"] = try_no;
  t["run"] = *id;
  Stmt* q = s.db().q("INSERT INTO mini_runs(id, uid, day, created, try) VALUES(?, ?, ?, ?, ?)");
  if (!q || !q->bind(*id).bind(uid).bind(day).bind(clock::unix_now()).bind(try_no).run()) {
    return error(500, "storage");
  }
  return answer(s, a, true);
}

Reply score(Service& s, const std::string& uid, const Json& body) {
  if (!settle(s)) return error(500, "storage");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const std::string run = json_str(body, "run");
  Stmt* q = s.db().q("SELECT uid, day, created, scored, try FROM mini_runs WHERE id=?");
  if (!q || !q->bind(run).step()) return answer(s, a, false, "run");
  const bool mine = q->col_text(0) == uid;
  const int64_t day = q->col_int(1), created = q->col_int(2);
  const bool scored = q->col_int(3) != 0;
  const int64_t try_no = q->col_null(4) ? -1 : q->col_int(4);
  const int64_t now = clock::unix_now();
  // A run counts for the day it began on, while it lives.
  if (!mine || scored || now - created > RUN_LIFE) return answer(s, a, false, "run");
  // The score is the client's word: it must come no sooner than a round of
  // the day's game can end, and fit what such a round on the try's layout
  // can make with the count sent beside it (without a usable count, by the
  // layout alone). What is cheap to judge is judged first. A refusal uses
  // the run up, so it is settled for good.
  const MiniGames::Round* round = MiniGames::round_of(game_of(day));
  int64_t value = 0, count = -1;
  if (!whole(body, "count", count) || count < 0) count = -1;
  std::string_view why;
  if (!round || !whole(body, "score", value) || value < 0) {
    why = "score";
  } else if (double(now - created) < MiniGames::READY + round->shortest - MiniGames::ROUND_SLACK) {
    why = "early";
  } else if (value > most_for(s, *round, day, try_no, count)) {
    why = "score";
  }
  if (!why.empty()) {
    log::f("BACKEND", "mini score refused (%s): %d (count %d) for %s try %d after %d s", why, value, count,
           game_of(day), try_no, now - created);
    Stmt* m = s.db().q("UPDATE mini_runs SET scored=1 WHERE id=?");
    if (!m || !m->bind(run).run()) return error(500, "storage");
    return answer(s, a, false, why, day);
  }
  Stmt* m = s.db().q("UPDATE mini_runs SET scored=1 WHERE id=?");
  Stmt* w = s.db().q(
      "INSERT INTO mini_scores(day, uid, best, at) VALUES(?, ?, ?, ?) ON CONFLICT(day, uid) DO UPDATE SET "
      "at=CASE WHEN excluded.best>best THEN excluded.at ELSE at END, best=MAX(best, excluded.best)");
  if (!m || !m->bind(run).run() || !w || !w->bind(day).bind(uid).bind(value).bind(now).run()) {
    return error(500, "storage");
  }
  return answer(s, a, true, "", day);
}

Reply ad(Service& s, const std::string& uid, const Json& body) {
  if (!settle(s)) return error(500, "storage");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int64_t day = MiniGames::day_number();
  Json& t = tries_of(a.record, day);
  if (json_int(t, "ads") >= MiniGames::AD_TRIES) return answer(s, a, false, "ads");
  auto& tickets = s.state().tickets;
  auto it = tickets.find(json_str(body, "ticket"));
  if (it == tickets.end() || it->second.uid != uid || it->second.purpose != "mini_try" || it->second.used) {
    return answer(s, a, false, "ticket");
  }
  if (clock::mono_usec() / 1000 - it->second.issued_ms < s.config().ad_confirm_ms) return answer(s, a, false, "ad_wait");
  it->second.used = true;
  t["ads"] = json_int(t, "ads") + 1;
  return answer(s, a, true);
}

}  // namespace qv::backend::mini_board
