/*
 * Plays whole matches in one process and turns their measurements into report lines. Flags become
 * Options, run() hands the match numbers out to worker threads, and _play steps a server session
 * and its players' replicas in lockstep, with _deliver carrying the server's messages from the
 * mailbox to the replicas. A replica's own messages go straight into the session by a direct call.
 * Each match leaves a Played record; run() merges these in match order once the pool has finished
 * and passes them to report().
 */
#include "server/bench.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/format.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "server/match_workers.hpp"
#include "server/server_match.hpp"
#include "sim/bot.hpp"
#include "sim/defs.hpp"

namespace qv {

namespace {

using clk = std::chrono::steady_clock;

double us_since(clk::time_point t0) { return std::chrono::duration<double, std::micro>(clk::now() - t0).count(); }

double round2(double v) { return std::round(v * 100.0) / 100.0; }

std::string yes_no(bool b) { return b ? "true" : "false"; }

// 36 reads "36.0", 36.5 "36.5".
std::string real_word(double v) {
  const std::string s = real_text(v);
  return s.find_first_of(".eEn") == std::string::npos ? s + ".0" : s;
}

// Names of summary fields that report() averages and then reads back by the same words. A field
// that no row carries averages to 0 instead of failing.
constexpr const char* AVG_KEYS[] = {"cpu_ms_per_game_s", "sim_ms_per_s",           "bots_ms_per_s",
                                    "net_ms_per_s",      "down_B_per_s_per_player", "up_B_per_s_per_player",
                                    "avg_snapshot_B",    "max_snapshot_B",          "max_tick_ms"};

Json join_payload(int slot) {
  Json levels = Json::object();
  Json allowed = Json::array();
  for (const auto& u : Defs::UNITS) {
    levels[std::string(u.id)] = 3;
    allowed.push_back(std::string(u.id));
  }
  return Json{{"name", format("Player%d", slot + 1)},
              {"avatar", "sayyaf"},
              {"levels", levels},
              {"allowed", allowed},
              {"bot_level", 3}};
}

}  // namespace

// The JSON type of a default decides what its flag accepts: 36.0 makes aoi a real, where 36 would
// make it a whole-number flag. The table is static because the returned span only points at it.
std::span<const ToolFlag> MatchBench::flag_table() {
  static const ToolFlag table[] = {
      {"matches", 6, "squad matches to play"},
      {"humans", 3, "simulated players a match (the rest are bots)"},
      {"tick", 30, "match steps a second"},
      {"snap", 2, "ticks between snapshots"},
      {"aoi", 36.0, "metres around a player that its snapshots cover"},
      {"full", false, "every snapshot whole, no area of interest"},
      {"compress", false, "snapshots sent compressed"},
      {"prof", false, "the simulation's own timings too"},
      {"check", false, "fail when a replica ends away from the server"},
      {"seed", 100, "the first match's seed"},
      {"label", "", "a name for the run in the report"},
      {"workers", 1, "threads playing matches at once (--prof plays on one)"},
  };
  return table;
}

Json MatchBench::defaults() { return tool_defaults(flag_table()); }

// Starts from the Options defaults and overwrites a field when the JSON holds a fitting value, so
// a missing or mistyped key leaves its default. The label alone takes any type, kept as JSON text
// if it isn't a string.
MatchBench::Options MatchBench::options_of(const Json& j) {
  Options o;
  auto whole = [&](const char* k, auto& out) {
    if (j.contains(k) && j[k].is_number()) out = j[k].get<int64_t>();
  };
  auto flag = [&](const char* k, bool& out) {
    if (j.contains(k) && j[k].is_boolean()) out = j[k].get<bool>();
  };
  // The numbers are read and clamped as 64-bit values and only then narrowed to int, so 5000000000
  // matches becomes 100000 and doesn't wrap.
  int64_t n = o.matches, h = o.humans, t = o.tick, s = o.snap;
  whole("matches", n);
  whole("humans", h);
  whole("tick", t);
  whole("snap", s);
  whole("seed", o.seed);
  int64_t w = o.workers;
  whole("workers", w);
  o.workers = int(std::clamp<int64_t>(w, 1, 256));
  // Values that could stop the loop or overflow a match are held in range.
  o.matches = int(std::clamp<int64_t>(n, 0, 100000));
  o.humans = int(std::clamp<int64_t>(h, 0, 10));
  o.tick = int(std::clamp<int64_t>(t, 1, 240));
  o.snap = int(std::clamp<int64_t>(s, 1, 1000));
  // An infinite or NaN radius is passed over and keeps the default; a negative one becomes 0.
  if (j.contains("aoi") && j["aoi"].is_number() && std::isfinite(j["aoi"].get<double>()))
    o.aoi = std::max(0.0, j["aoi"].get<double>());
  flag("full", o.full);
  flag("compress", o.compress);
  flag("prof", o.prof);
  flag("check", o.check);
  if (j.contains("label")) o.label = j["label"].is_string() ? j["label"].get<std::string>() : j["label"].dump();
  return o;
}

MatchBench::MatchBench(Options o) : o_(std::move(o)) {}
MatchBench::~MatchBench() = default;

MatchBench::Result MatchBench::run() {
  Result r;
  Sim::prof_on = o_.prof;
  // The timings of the simulation's parts are one process-wide table.
  const int workers = o_.prof ? 1 : std::clamp(o_.workers, 1, std::max(1, o_.matches));
  // One record per match, sized before the threads start: a worker writes only to the index it has
  // claimed, so no lock is needed and the report keeps match order whichever worker finishes
  // first.
  std::vector<Played> played(std::size_t(o_.matches));
  std::vector<double> client_us(std::size_t(workers), 0.0);
  std::atomic<int> next{0};
  const auto t0 = clk::now();
  WorkerPool pool(workers);
  pool.run([&](int w) {
    Game g;
    // fetch_add hands each index out once. With 6 matches on 2 workers, a long match holds up one
    // worker while the other takes the rest; a claim of 6 or more ends the loop.
    for (int i = next.fetch_add(1); i < o_.matches; i = next.fetch_add(1)) _play(i, g, played[std::size_t(i)]);
    client_us[std::size_t(w)] = g.client_us;
  });
  const double wall = us_since(t0) / 1e6;
  Sim::prof_on = false;
  for (double us : client_us) client_us_ += us;
  for (Played& p : played) {
    r.rows.push_back(std::move(p.row));
    r.mismatches.insert(r.mismatches.end(), p.mismatches.begin(), p.mismatches.end());
    r.decode_errors += p.decode_errors;
    r.capped = r.capped || p.capped;
  }
  r.lines = report(o_, r.rows, client_us_, r.decode_errors, r.mismatches, wall, workers);
  // A replica that disagrees fails the run only under check, while decode errors and a capped
  // match fail it in any case.
  r.exit_code = (r.decode_errors > 0 || (o_.check && !r.mismatches.empty()) || r.capped) ? 1 : 0;
  return r;
}

// Plays match i from the joins to the teardown and leaves its row and findings in out. Id and seed
// come from i, not from the worker: with a first seed of 100, match 2 has id 3 and seed 102 on any
// thread.
void MatchBench::_play(int i, Game& g, Played& out) {
  g.reps.clear();
  // Clearing and then resizing leaves null pointers: a replica and its bot exist only once
  // _deliver has seen the slot's start message.
  g.reps.resize(std::size_t(o_.humans));
  g.bots.clear();
  g.bots.resize(std::size_t(o_.humans));
  g.mail.clear();
  std::vector<JoinEntry> joins;
  for (int slot = 0; slot < o_.humans; ++slot) {
    // The bytes are copied because the span doesn't own them and the message is opened later, in
    // _deliver.
    joins.push_back({slot, join_payload(slot), [&g, slot](std::span<const uint8_t> b) {
                       g.mail.emplace_back(slot, std::vector<uint8_t>(b.begin(), b.end()));
                       return true;
                     }});
  }
  const Json cfg{{"tick", o_.tick}, {"snap", o_.snap}, {"aoi", o_.full ? 0.0 : o_.aoi}, {"delay", 0}};
  g.m = std::make_unique<ServerMatch>(int64_t(i) + 1, o_.seed + i, std::move(joins), cfg);
  ServerMatch& m = *g.m;
  m.full = o_.full;
  m.compress = o_.compress;
  m.begin();
  _deliver(g);
  const double dt = 1.0 / double(o_.tick);
  int steps = 0;
  while (!m.done() && steps < step_cap) {
    m.update(dt);
    _deliver(g);
    const auto c0 = clk::now();
    for (std::size_t s = 0; s < g.reps.size(); ++s) {
      NetSim* rep = g.reps[s].get();
      if (!rep) continue;
      // The replica moves first so that its bot decides on the state of this step. The bot of a
      // knocked-out squad or a finished match isn't run.
      rep->update(dt);
      if (g.bots[s] && rep->squads[std::size_t(rep->you)]->alive && !rep->over) g.bots[s]->update(dt);
      // The screen takes a replica's events each frame; kept, a match's
      // whole history would stay in every replica.
      rep->events.clear();
    }
    g.client_us += us_since(c0);
    ++steps;
  }
  // The hook and the check need the session and the replicas as the last step left them, so both
  // come before the teardown below.
  if (at_end) at_end(i, m, g.reps);
  if (o_.check)
    for (int slot = 0; slot < o_.humans; ++slot) check_slot(i, slot, m, g.reps[std::size_t(slot)].get(), out.mismatches);
  out.row = m.summary();
  if (!m.done()) {
    out.row["capped"] = true;
    out.capped = true;
  }
  for (const auto& rep : g.reps)
    if (rep) out.decode_errors += rep->decode_errors;
  // Torn down from the users to the used: a bot is built on its replica, and the replica's send
  // callback holds a bare pointer to the session.
  g.bots.clear();
  g.reps.clear();
  g.m.reset();
}

// Opens the waiting mail in the order it was sent. A start message creates the slot's replica and
// bot; any other kind that comes before it is dropped.
void MatchBench::_deliver(Game& g) {
  // Taken whole first: what the session sends while mail is opened waits for
  // the next delivery.
  g.open.clear();
  // The swap also keeps the loop below valid: a send during it appends to mail, not to the vector
  // being walked.
  g.open.swap(g.mail);
  for (auto& [slot, msg] : g.open) {
    if (filter) filter(slot, msg);
    // The clock starts after the filter, so a hook's own time isn't counted as the players' cost.
    const auto c0 = clk::now();
    auto& rep = g.reps[std::size_t(slot)];
    const uint8_t kind = msg.empty() ? 0 : msg[0];
    if (kind == NetProto::S_START) {
      const Json start = NetProto::json_of(msg);
      ServerMatch* m = g.m.get();
      rep = std::make_unique<NetSim>(start, [m, seat = slot](std::span<const uint8_t> b) { m->on_message(seat, b); });
      rep->interpolate_on = false;
      const int64_t seed = start.value("seed", int64_t(0));
      // The factor 13 is larger than the ten slots options_of allows, so neighbouring seeds don't
      // share bots: seed 100 gives slots 0 to 9 the bot seeds 1300 to 1309, and seed 101 starts at
      // 1313.
      g.bots[std::size_t(slot)] = std::make_unique<BotBrain>(*rep, rep->you, seed * 13 + slot);
    } else if (rep && kind == NetProto::S_SNAP) {
      rep->apply(msg);
    } else if (rep && kind == NetProto::S_SNAPZ) {
      const std::vector<uint8_t> plain = NetProto::unzip(msg);
      if (plain.empty()) ++rep->decode_errors;
      else rep->apply(plain);
    } else if (rep && kind == NetProto::S_STATS) {
      rep->apply_stats(NetProto::json_of(msg));
    }
    g.client_us += us_since(c0);
  }
  g.open.clear();
}

// Compares one replica with the server: the ranking and the totals of all squads first, then the
// fighters and purse of the player's own squad. Findings are appended to out, so one slot can add
// several.
void MatchBench::check_slot(int i, int slot, const ServerMatch& m, const NetSim* rep, std::vector<std::string>& out) {
  if (!rep) {
    out.push_back(format("match %d player %d never started", i, slot));
    return;
  }
  const Sim& srv = *m.sim;
  const auto a = rep->ranking(), b = srv.ranking();
  if (a != b) out.push_back(format("match %d player %d ranking %s vs %s", i, slot, Json(a).dump(), Json(b).dump()));
  const std::size_t n = std::min(rep->squads.size(), srv.squads.size());
  for (std::size_t s = 0; s < n; ++s) {
    const auto& x = *rep->squads[s];
    const auto& y = *srv.squads[s];
    if (x.gems != y.gems || x.alive != y.alive)
      out.push_back(format("match %d player %d squad %d gems %d/%d alive %s/%s", i, slot, int(s), x.gems, y.gems,
                           yes_no(x.alive), yes_no(y.alive)));
    if (x.stat_busts != y.stat_busts)
      out.push_back(format("match %d player %d squad %d knockouts %d/%d", i, slot, int(s), x.stat_busts, y.stat_busts));
  }
  const int own = rep->you;
  // Past this point the player's squad must exist on both sides and be alive on the server; the
  // fighters and purse of a knocked-out squad aren't compared.
  if (own < 0 || std::size_t(own) >= n || !srv.squads[std::size_t(own)]->alive) return;
  const auto& mine = *rep->squads[std::size_t(own)];
  const auto& theirs = *srv.squads[std::size_t(own)];
  if (mine.units.size() != theirs.units.size())
    out.push_back(format("match %d player %d has %d fighters, server %d", i, slot, int(mine.units.size()),
                         int(theirs.units.size())));
  for (const auto& u : theirs.units) {
    // A fighter the replica lacks and one more than 0.06 away from the server's give the same
    // finding.
    auto it = rep->units_by_id.find(u->id);
    if (it == rep->units_by_id.end() || it->second->pos.distance_to(u->pos) > 0.06)
      out.push_back(format("match %d player %d fighter %d off", i, slot, u->id));
  }
  if (mine.coins != theirs.coins || mine.spell != theirs.spell || mine.spell2 != theirs.spell2)
    out.push_back(format("match %d player %d coins %d/%d", i, slot, mine.coins, theirs.coins));
}

std::vector<std::string> MatchBench::report(const Options& o, const std::vector<Json>& rows, double client_us,
                                            int decode_errors, const std::vector<std::string>& mismatches,
                                            double wall_s, int workers) {
  Json avg = Json::object();
  for (const char* k : AVG_KEYS) {
    double sum = 0.0;
    int n = 0;
    for (const Json& r : rows)
      if (r.contains(k) && r[k].is_number()) sum += r[k].get<double>(), ++n;
    avg[k] = n ? round2(sum / n) : 0.0;
  }
  double game_s = 0.0;
  int64_t top_id = 0;
  for (const Json& r : rows) {
    game_s += r.value("game_s", 0.0);
    top_id = std::max(top_id, r.value("next_id", int64_t(0)));
  }
  const double cpu = avg["cpu_ms_per_game_s"].get<double>();
  // CPU milliseconds per game second over 1000 is the share of one core: 6 ms gives 0.006, shown
  // as 0.60%, and 1 / 0.006 is floored to 166 matches a core.
  const double share = cpu / 1000.0;
  const double per_s = std::max(1.0, game_s);
  std::vector<std::string> L;
  L.push_back(format("BENCH %s matches=%d humans=%d tick=%d snap_every=%d aoi=%s full=%s compress=%s", o.label,
                     o.matches, o.humans, o.tick, o.snap, real_word(o.aoi), yes_no(o.full), yes_no(o.compress)));
  L.push_back(format("  server CPU per match: %.2f ms per game second = %.2f%% of one core  (simulation %.2f, bots "
                     "%.2f, snapshots %.2f)",
                     cpu, share * 100.0, avg["sim_ms_per_s"].get<double>(), avg["bots_ms_per_s"].get<double>(),
                     avg["net_ms_per_s"].get<double>()));
  // The lower bound on share keeps the result finite when no cost was measured, at about 100000
  // matches.
  const int64_t per_core = int64_t(std::floor(1.0 / std::max(share, 0.00001)));
  L.push_back(format("  matches one core could run: %d   worst single tick: %.2f ms", per_core,
                     avg["max_tick_ms"].get<double>()));
  // Each match's cost was measured on its worker (with `workers` playing at
  // once); the server steps matches on every core but the socket thread's.
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  // hardware_concurrency may return 0 when it can't tell, so cores is held at 1 or more, and so is
  // the count less one. At 166 matches a core, 8 cores give 7 * 166 = 1162.
  L.push_back(format("  workers %d: matches this machine could run: %d (%d cores less one)", workers,
                     per_core * std::max(1, cores - 1), cores));
  if (o.humans > 0) {
    const double down = avg["down_B_per_s_per_player"].get<double>();
    L.push_back(format("  per player: down %d B/s (%.1f kbit/s), up %d B/s;  snapshot avg %d B, max %d B",
                       int64_t(down), down * 8.0 / 1000.0, int64_t(avg["up_B_per_s_per_player"].get<double>()),
                       int64_t(avg["avg_snapshot_B"].get<double>()), int64_t(avg["max_snapshot_B"].get<double>())));
    L.push_back(format("  client decode + its bot: %.2f ms per game second per player",
                       client_us / 1000.0 / per_s / double(o.humans)));
  }
  if (o.compress) {
    // These are static counters shared by the process's matches, so the line covers all workers
    // together.
    const int64_t raw = ServerMatch::zip_raw.load(), out = ServerMatch::zip_out.load();
    L.push_back(format("  compression: %d -> %d bytes (%.0f%%), %.2f ms per game second", raw, out,
                       double(out) * 100.0 / double(std::max<int64_t>(1, raw)), ServerMatch::zip_us.load() / 1000.0 / per_s));
  }
  L.push_back(format("  highest entity id: %d (ids are sent in 16 bits)   decode errors: %d   wall %.1f s for %.0f game s",
                     top_id, decode_errors, wall_s, game_s));
  if (o.prof) {
    std::vector<std::pair<std::string, double>> parts(Sim::prof().begin(), Sim::prof().end());
    std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string line = "  inside a simulation step (ms per game second):";
    for (const auto& [k, us] : parts) line += format("  %s %.2f", k, us / 1000.0 / per_s);
    L.push_back(line);
    if (!ServerMatch::enc_prof().empty()) {
      std::string s = "  inside the snapshots (ms per game second, all players):";
      for (const auto& [k, us] : ServerMatch::enc_prof()) s += format("  %s %.2f", k, us / 1000.0 / per_s);
      L.push_back(s);
    }
  }
  if (o.check) {
    L.push_back(format("  check: %s", mismatches.empty() ? std::string("every player's copy agreed with the server")
                                                          : format("%d MISMATCHES", int(mismatches.size()))));
    // Prints at most eight findings; the count above and the JSON line give the full number.
    for (std::size_t k = 0; k < mismatches.size() && k < 8; ++k) L.push_back("    " + mismatches[k]);
  }
  for (const Json& r : rows) L.push_back(format("SIG %s %s", r.value("match", int64_t(0)), r.value("sig", std::string())));
  // The last line is the whole result as one JSON object. Its aoi is the option as given, even
  // when full made the matches run with 0.
  Json j{{"label", o.label},       {"humans", o.humans}, {"tick", o.tick},        {"snap", o.snap},
         {"aoi", o.aoi},           {"full", o.full},     {"compress", o.compress}, {"avg", avg},
         {"matches", int(rows.size())}, {"decode_errors", decode_errors}, {"mismatches", int(mismatches.size())}};
  L.push_back("JSON " + json_dump(j));
  return L;
}

}  // namespace qv
