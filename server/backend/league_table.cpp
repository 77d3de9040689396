/*
 * Runs the weekly league: count adds a match's points to the player's group, close_due settles the
 * groups of past weeks, and view shows the player's table. A player gets a seat only when a match
 * is counted, in a group of that week and tier. The group tables hold the points that decide
 * places, while the account's "league" record holds tier, group id, daily points and the last
 * result. Closing blanks the group in that record, so in a new week close_due has to come before
 * count; view calls it itself.
 */
#include "server/backend/league_table.hpp"

#include <algorithm>
#include <vector>

#include "core/clock.hpp"
#include "game/backend_rules.hpp"
#include "game/league.hpp"
#include "game/league_rules.hpp"
#include "game/profile.hpp"

namespace qv::backend::league_table {

namespace {

struct Member {
  std::string uid;
  int64_t pts, at, seat;
};

// Places by points, an earlier gain first, then the earlier seat.
std::vector<Member> ranking(Service& s, int64_t gid) {
  std::vector<Member> out;
  Stmt* q = s.db().q("SELECT uid, pts, at, seat FROM league_members WHERE gid=? ORDER BY pts DESC, at ASC, seat ASC");
  if (!q) return out;
  q->bind(gid);
  while (q->step()) out.push_back(Member{q->col_text(0), q->col_int(1), q->col_int(2), q->col_int(3)});
  return out;
}

// Places start at 1. A 0 means the player is not in the ranking, which is also what an empty list
// from a failed query gives.
int place_of(const std::vector<Member>& r, const std::string& uid) {
  for (size_t i = 0; i < r.size(); ++i) {
    if (r[i].uid == uid) return static_cast<int>(i) + 1;
  }
  return 0;
}

// Falling is measured from a full group of SIZE, not from the members present: if SIZE were 30 and
// five fell, places 26 to 30 would go down and a group of 12 would send nobody down. The top tier
// has no rise and the lowest no fall, so the result stays within the tiers.
int tier_after(int tier, int place) {
  const int up = tier < LeagueRules::TIERS - 1 ? LeagueRules::UP[static_cast<size_t>(tier)] : 0;
  const int down = tier > 0 ? LeagueRules::DOWN[static_cast<size_t>(tier)] : 0;
  if (place <= up) return tier + 1;
  if (down > 0 && place > LeagueRules::SIZE - down) return tier - 1;
  return tier;
}

bool close_group(Service& s, int64_t gid, int64_t week, int tier) {
  const auto r = ranking(s, gid);
  for (size_t i = 0; i < r.size(); ++i) {
    Account a;
    // An account that cannot be loaded is passed over but keeps its place, so the players behind
    // it do not move up.
    if (!Procs::load(s, r[i].uid, a)) continue;
    const int place = static_cast<int>(i) + 1;
    const int to = tier_after(tier, place);
    const Json prize = LeagueRules::prize(tier, place);
    const int64_t pts = r[i].pts;
    backend_rules::run(a.record, a.rng, [&] {
      Json paid = Json::object();
      // A prize left unclaimed from an earlier week is paid in, not lost.
      if (League::claimable()) {
        // The old week is read before claim() runs, and both come before "last" is overwritten
        // below, which would wipe out the unclaimed prize.
        const int64_t old = json_int(json_obj(League::record(), "last"), "week", 0);
        paid = Json{{"week", old}, {"got", League::claim()}};
      }
      Json last{{"week", week}, {"weeks", 1}, {"from", tier}, {"to", to}, {"place", place}, {"pts", pts},
                {"played", pts > 0}};
      if (!prize.empty()) last["prize"] = prize;
      // Without a prize the result counts as claimed at once, so nothing is left waiting to be
      // collected.
      last["claimed"] = prize.empty();
      if (!paid.empty()) last["paid"] = paid;
      Json& lg = Profile::data["league"];
      lg["tier"] = to;
      // The empty group makes count seat the player afresh at the next match, in the tier set just
      // above.
      lg["group"] = "";
      lg["pts"] = 0;
      lg["best"] = std::max<int64_t>(json_int(lg, "best", -1), to);
      lg["last"] = last;
    });
    if (!Procs::store(s, a)) return false;
  }
  // Marked closed only after the members are stored. close_due picks open groups alone, so a
  // closed one is not settled again.
  Stmt* c = s.db().q("UPDATE league_groups SET closed=1 WHERE id=?");
  return c && c->bind(gid).run();
}

std::string name_of(Service& s, const std::string& uid) {
  Stmt* q = s.db().q("SELECT name FROM accounts WHERE id=?");
  return q && q->bind(uid).step() ? q->col_text(0) : std::string();
}

}  // namespace

bool close_due(Service& s) {
  const int64_t week = League::week_of(clock::unix_now());
  struct G {
    int64_t id, week;
    int tier;
  };
  // The groups are gathered before any is closed, because closing updates the same table the query
  // is walking through.
  std::vector<G> due;
  Stmt* q = s.db().q("SELECT id, week, tier FROM league_groups WHERE closed=0 AND week<?");
  if (!q) return false;
  q->bind(week);
  while (q->step()) due.push_back(G{q->col_int(0), q->col_int(1), static_cast<int>(q->col_int(2))});
  // Tells a finished list from a read that broke off, which would otherwise leave groups out
  // unnoticed.
  if (!q->ok()) return false;
  for (const auto& g : due) {
    if (!close_group(s, g.id, g.week, std::clamp(g.tier, 0, LeagueRules::TIERS - 1))) return false;
  }
  return true;
}

// Writes the group tables directly but changes a.record only in memory, so the caller must store
// the account afterwards. False means a database step failed.
bool count(Service& s, Account& a, const std::string& match, const std::string& mode, int rank) {
  const int64_t now = clock::unix_now();
  const int64_t week = League::week_of(now);
  Json lg = json_obj(a.record, "league");
  int64_t gid = 0;
  if (json_int(lg, "week", 0) == week && !json_str(lg, "group").empty()) {
    gid = std::atoll(json_str(lg, "group").c_str());
  }
  int tier = static_cast<int>(json_int(lg, "tier", -1));
  // A negative tier means none has been set yet, so the player's trophies choose the first one.
  if (tier < 0) tier = std::clamp(Profile::league_index(json_int(a.record, "trophies", 0)), 0, LeagueRules::TIERS - 1);
  tier = std::clamp(tier, 0, LeagueRules::TIERS - 1);
  if (gid == 0) {
    // Takes the lowest-numbered open group with room, so groups fill up before a new one is made.
    Stmt* f = s.db().q(
        "SELECT id, members FROM league_groups WHERE week=? AND tier=? AND closed=0 AND members<? ORDER BY id LIMIT 1");
    if (!f) return false;
    int64_t members = 0;
    if (f->bind(week).bind(tier).bind(LeagueRules::SIZE).step()) {
      gid = f->col_int(0);
      members = f->col_int(1);
    } else {
      Stmt* g = s.db().q("INSERT INTO league_groups(week, tier, members) VALUES(?, ?, 0)");
      if (!g || !g->bind(week).bind(tier).run()) return false;
      gid = s.db().last_id();
    }
    Stmt* m = s.db().q("INSERT OR IGNORE INTO league_members(gid, uid, pts, at, seat) VALUES(?, ?, 0, 0, ?)");
    Stmt* u = s.db().q("UPDATE league_groups SET members=members+1 WHERE id=?");
    // The seat is the member count before joining plus one: a group of 7 gives seat 8, and a new
    // group gives seat 1.
    if (!m || !m->bind(gid).bind(a.id).bind(members + 1).run() || !u || !u->bind(gid).run()) return false;
    // Points and days start again from zero. Only "best" and "last" are carried over, read from
    // the old record before it is replaced.
    lg = Json{{"week", week}, {"tier", tier},  {"group", std::to_string(gid)},
              {"pts", 0},     {"day", Json::array({0, 0, 0, 0, 0, 0, 0})},
              {"at", now},    {"idle", 0},     {"best", std::max<int64_t>(json_int(lg, "best", -1), tier)},
              {"gain", Json::object()},        {"last", json_obj(lg, "last")}};
  }
  const int gain = LeagueRules::source_points(mode, rank);
  // Taken after joining, so a newcomer has a place too, and before the points are added, so the
  // two rankings show the move.
  const auto before = ranking(s, gid);
  const int was = place_of(before, a.id);
  Stmt* p = s.db().q("UPDATE league_members SET pts=pts+?, at=? WHERE gid=? AND uid=?");
  if (!p || !p->bind(gain).bind(gain > 0 ? now : 0).bind(gid).bind(a.id).run()) return false;
  const auto after = ranking(s, gid);
  const int now_place = place_of(after, a.id);
  Json passed = Json::array();
  // Lists the players who held the places this one has climbed over. Going from 5 to 3, i runs
  // over 3 and 4 and reads before[2] and before[3]. With no climb the loop does not run.
  for (int i = now_place; i < was && i - 1 < static_cast<int>(before.size()); ++i) {
    const std::string& other = before[static_cast<size_t>(i - 1)].uid;
    if (other != a.id) passed.push_back(name_of(s, other));
  }
  const int64_t pts = now_place > 0 ? after[static_cast<size_t>(now_place - 1)].pts : 0;
  Json days = json_list(lg, "day");
  if (!days.is_array() || days.size() != 7) days = Json::array({0, 0, 0, 0, 0, 0, 0});
  const int64_t day_in_week = (Profile::server_day_number() + 4) % 7;
  days[static_cast<size_t>(day_in_week)] = json_int(Json{{"d", days[static_cast<size_t>(day_in_week)]}}, "d", 0) + gain;
  lg["pts"] = pts;
  lg["day"] = days;
  lg["at"] = now;
  // Holds the latest match only, as each counted match replaces it; view hands it on.
  lg["gain"] = Json{{"match", match}, {"src", mode}, {"pts", gain},      {"t", now},
                    {"before", was},  {"after", now_place}, {"passed", passed}, {"done", true}};
  a.record["league"] = lg;
  return true;
}

Reply view(Service& s, const std::string& uid) {
  // Comes before the load because closing may change this very account; a record loaded earlier
  // would still show the old tier and group.
  if (!close_due(s)) return error(500, "storage");
  Account a;
  if (!Procs::load(s, uid, a)) return error(404, "no such account");
  const int64_t now = clock::unix_now();
  const int64_t week = League::week_of(now);
  const Json& lg = json_obj(a.record, "league");
  const bool joined = json_int(lg, "week", 0) == week && !json_str(lg, "group").empty();
  int tier = static_cast<int>(json_int(lg, "tier", -1));
  // Worked out for showing only; view does not save the tier or seat the player.
  if (tier < 0) tier = std::clamp(Profile::league_index(json_int(a.record, "trophies", 0)), 0, LeagueRules::TIERS - 1);
  tier = std::clamp(tier, 0, LeagueRules::TIERS - 1);
  Json rows = Json::array();
  int me = 0;
  int64_t mine = 0;
  if (joined) {
    const auto r = ranking(s, std::atoll(json_str(lg, "group").c_str()));
    for (size_t i = 0; i < r.size(); ++i) {
      Account o;
      // A member who cannot be loaded leaves a gap in the place numbers, so the other rows keep
      // their true places.
      if (!Procs::load(s, r[i].uid, o)) continue;
      const Json md = Procs::metadata_of(o.record);
      const bool is_me = r[i].uid == uid;
      if (is_me) {
        me = static_cast<int>(i) + 1;
        mine = r[i].pts;
      }
      rows.push_back(Json{{"place", static_cast<int>(i) + 1}, {"id", r[i].uid}, {"name", o.name},
                          {"face", md["f"]}, {"ti", md["ti"]}, {"fr", md["fr"]}, {"pts", r[i].pts}, {"me", is_me}});
    }
  }
  Json prizes = Json::array();
  for (int p = 1; p <= 3; ++p) prizes.push_back(LeagueRules::prize(tier, p));
  const int64_t ends = League::week_start(week + 1);
  // The same limits as in tier_after, so the places shown as rising or falling match what closing
  // does.
  const int up = tier < LeagueRules::TIERS - 1 ? LeagueRules::UP[static_cast<size_t>(tier)] : 0;
  const int down = tier > 0 ? LeagueRules::DOWN[static_cast<size_t>(tier)] : 0;
  Json v{{"week", week},
         {"tier", tier},
         {"id", std::string(Profile::LEAGUES[static_cast<size_t>(tier)].id)},
         {"ends", ends},
         {"left", ends - now},
         {"size", LeagueRules::SIZE},
         {"up", up},
         {"down", down},
         {"prizes", prizes},
         {"sources", LeagueRules::sources()},
         {"pts", mine},
         {"me", me},
         {"rows", rows},
         {"gain", json_obj(lg, "gain")},
         {"last", json_obj(lg, "last")},
         {"best", json_int(lg, "best", -1)},
         {"joined", joined}};
  return ok_json(Json{{"ok", true}, {"result", v}});
}

}  // namespace qv::backend::league_table
