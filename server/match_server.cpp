/*
 * Runs many matches from one loop: a pass drains the listener's events, runs the ticks that are
 * due, makes and retires matches, then updates the accounts and, every five seconds, reports. A
 * tick spreads the matches over worker threads, and what a match sends while it is stepped waits
 * in that worker's outbox. Refused sends and match results are handled back on the loop's thread
 * once the workers are done, so the shared maps are changed there and not by the jobs. Connections
 * and workers are tied to matches by raw pointers, which have to be dropped before a match is
 * destroyed.
 */
#include "server/match_server.hpp"

#include <malloc.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/brawl_proto.hpp"
#include "net/proto.hpp"
#include "platform/net/server.hpp"
#include "server/match_server_lines.hpp"
#include "server/server_brawl.hpp"
#include "server/server_dirs.hpp"
#include "server/server_match.hpp"
#include "server/server_trail.hpp"
#include "sim/defs.hpp"
#include "sim/map_data.hpp"

namespace qv {

// The default maker is put in once, by the initialiser of a second static, before the reference is
// first returned. A maker set later through set_brawl_maker is therefore not overwritten by the
// default.
MatchServer::BrawlMaker& MatchServer::brawl_maker() {
  static MatchServer::BrawlMaker m;
  // Arena groups play arena sessions unless a test swaps the maker
  static const bool arena_set = [] {
    m = [](int64_t id, int64_t seed, std::vector<JoinEntry> joins, const Json& settings) -> std::unique_ptr<MatchSession> {
      return std::make_unique<ServerBrawl>(id, seed, std::move(joins), settings);
    };
    return true;
  }();
  (void)arena_set;
  return m;
}

namespace {

// Rounds to the nearest multiple of step: 12.3456 with step 0.01 gives round(1234.56) = 1235
// steps, so 12.35.
double round_to(double v, double step) { return std::round(v / step) * step; }

// CPU time of the calling thread alone, so a difference means something only between two readings
// taken on the same thread.
int64_t thread_cpu_us() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Nearest-rank percentile of a window's ticks, in ms.
double percentile_ms(std::vector<int32_t>& v, double q) {
  if (v.empty()) return 0.0;
  // Ten values at q 0.5 give ceil(5) - 1 = 4, the fifth smallest; at 0.99 they give ceil(9.9) - 1
  // = 9, the largest. The min keeps the index inside the window.
  const std::size_t k = std::min(v.size() - 1, std::size_t(std::ceil(q * double(v.size()))) - 1);
  // Only the k-th value is put in its sorted place, which is cheaper than a full sort but shuffles
  // the caller's vector: its time order is lost.
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
  return double(v[k]) / 1000.0;
}

// Set while a worker steps its matches: what they send waits in its outbox.
thread_local Outbox* t_outbox = nullptr;

// Wall-clock seconds to the millisecond, for stamping rows. The system clock can be set back, so
// intervals are measured with the monotonic clock instead.
double unix_frac() {
  using namespace std::chrono;
  return double(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()) / 1000.0;
}

}  // namespace

void MatchServer::set_brawl_maker(BrawlMaker m) { brawl_maker() = std::move(m); }

// ---- flags ------------------------------------------------------------------------

std::span<const Flag<ServerCfg>> ServerCfg::flag_table() {
  using C = ServerCfg;
  // Static, because the returned span points into the table and has to outlive the call.
  static const Flag<C> table[] = {
      {"port", &C::port, "the port to listen on (0: one the system picks)"},
      {"bind", &C::bind, "the address to listen on (*: every one)"},
      {"tick", &C::tick, "match steps a second"},
      {"snap", &C::snap, "ticks between snapshots"},
      {"aoi", &C::aoi, "metres around a player that its snapshots cover"},
      {"wait", &C::wait, "seconds a queue waits for more players"},
      {"wait_max", &C::wait_max, "seconds a queue waits at most (below 0: wait + 7)"},
      {"max_humans", &C::max_humans, "people in one match at most"},
      {"bot_matches", &C::bot_matches, "bot-only matches kept running"},
      {"log", &C::log, "the folder of the .jsonl logs (empty: logs/ in the server's data folder)"},
      {"quiet", &C::quiet, "no line per match"},
      {"hold", &C::hold, "load-test fillers do not start a match alone"},
      {"status", &C::status, "a JSON file rewritten with the live status at each report"},
      {"nakama", &C::nakama, "the backend's address; results go there when given"},
      {"secrets", &C::secrets, "the backend's secrets file (empty: ~/.config/talvek/nakama.env)"},
      {"short", &C::short_s, "seconds a match lasts (0: the usual length)"},
      {"ground", &C::ground, "the arena map every arena battle plays on"},
      {"twist", &C::twist, "the twist of every arena battle (none: no twist)"},
      {"trail_level", &C::trail_level, "the fighter level of every trail run"},
      {"knight_level", &C::knight_level, "the fighter level of every arena battle"},
      {"trail_drop", &C::trail_drop, "seconds a dropped trail runner is kept"},
      {"per_address", &C::per_address, "open connections from one address (0: no cap; load tests on one host)"},
      {"proxy", &C::proxy, PROXY_ABOUT, net::proxy_range_ok, PROXY_WANTS},
      {"header_time", &C::header_time, "seconds a new connection has to send its upgrade request"},
      {"workers", &C::workers, "threads stepping matches (0: one per core less one)"},
  };
  return table;
}

ServerCfg ServerCfg::from_args(const Args& args, std::vector<std::string>* problems) {
  ServerCfg c;
  read_flags(flag_table(), args, c, problems);
  // Values that would stop the loop or the matches outright.
  c.tick = std::clamp(c.tick, 1, 1000);
  // A snapshot interval of at least one tick: 0 or a negative value becomes 1.
  c.snap = std::max(1, c.snap);
  c.max_humans = std::clamp(c.max_humans, 1, Defs::SQUAD_COUNT);
  c.bot_matches = std::clamp(c.bot_matches, 0, 1000);
  c.per_address = std::max(0, c.per_address);
  // Written as a negated comparison so that a NaN falls back to 5 seconds too, as 0 and negative
  // values do; a plain <= 0 test would let it through.
  if (!(c.header_time > 0.0)) c.header_time = 5.0;
  c.header_time = std::min(c.header_time, 60.0);
  // 0 stays 0 here: start() reads it as a request for the default worker count.
  c.workers = std::clamp(c.workers, 0, 256);
  return c;
}

// ---- start-up ---------------------------------------------------------------------

MatchServer::MatchServer(ServerCfg c, std::unique_ptr<Listener> listener, MatchAccounts::Transport transport)
    : cfg(std::move(c)),
      accounts(cfg.nakama, cfg.secrets, std::move(transport)),
      house(accounts, [this](ConnKey k, std::span<const uint8_t> b) { send(k, b); }),
      listener_(std::move(listener)) {
  // The process id goes into the upper 32 bits, so two servers that read the same clock value
  // still seed differently.
  const auto bytes = std::chrono::steady_clock::now().time_since_epoch().count();
  rng_.seed(uint64_t(bytes) ^ (uint64_t(::getpid()) << 32));
}

MatchServer::~MatchServer() { *self_ = false; }

// Returns false when there is no folder for the logs or the port cannot be opened; a log folder
// that cannot be made is only warned about. The workers are made after listen succeeds, and the
// clocks are set last, so the time spent starting does not count as overdue ticks.
bool MatchServer::start() {
  // These switches are static, so they hold for the whole process and not just for this server.
  Profile::enabled = false;
  Analytics::enabled = false;
  ServerMatch::hear_check = true;
  if (!cfg.nakama.empty() && !accounts.enabled())
    srv::warn("--nakama given but no HTTP_KEY in the secrets file: results will not be recorded");
  std::filesystem::path dir(cfg.log);
  std::string why;
  if (dir.empty()) {
    // Never a folder of the source tree, wherever the server is started.
    dir = server_data_dir();
    if (dir.empty()) {
      srv::warn("no data folder for the logs (HOME is not set): give --log=<folder>");
      return false;
    }
    dir /= "logs";
    if (!make_private_dir(dir, &why)) srv::warn(format("log folder %s cannot be made (%s): rows are lost", dir.string(), why));
  } else {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  // Made absolute now, so a later change of the working directory does not move the logs.
  if (dir.is_relative()) dir = std::filesystem::current_path() / dir;
  log_dir_ = dir.string();
  if (!listener_->listen(cfg.bind, cfg.port, &why)) {
    srv::warn(format("could not listen on port %d (%s)", cfg.port, why));
    return false;
  }
  // Whole microseconds, rounded down: 30 ticks a second give 33333. The clamp of the tick flag to
  // 1..1000 keeps this between 1000 and 1000000.
  tick_us = 1000000 / cfg.tick;
  _workers(cfg.workers > 0 ? cfg.workers : WorkerPool::default_count());
  tick_list.reserve(256);
  tick_cpu_list.reserve(256);
  // One reading for all four: the first tick is due at once, and the first pass and report measure
  // their time from here.
  start_us_ = last_pass_us_ = last_report_us_ = next_due_us = clock::mono_usec();
  srv::say(format("match server on port %d: tick %d/s, snapshot every %d ticks, area of interest %s m, wait %.0f s%s",
                  listener_->port(), cfg.tick, cfg.snap, format("%.1f", cfg.aoi), cfg.wait,
                  accounts.enabled() ? ", results to " + accounts.url : std::string(", no backend (every match is practice)")));
  return true;
}

// Monotonic seconds cut to whole milliseconds: 1234567 us becomes 1234 ms, then 1.234.
double MatchServer::_now() const { return double(clock::mono_usec() / 1000) / 1000.0; }

Json MatchServer::_settings() const {
  return Json{{"tick", cfg.tick}, {"snap", cfg.snap}, {"aoi", cfg.aoi}, {"time_left", cfg.short_s}};
}

// ---- the loop ---------------------------------------------------------------------

void MatchServer::pass(bool sleep) {
  ++passes;
  listener_->poll();
  while (!listener_->events.empty()) {
    // Taken out of the queue before its handler runs, so the handler may cause events to be added
    // or removed without touching the one in hand.
    Listener::Event ev = std::move(listener_->events.front());
    listener_->events.pop_front();
    switch (ev.kind) {
      case Listener::Event::Open: on_open(ev.key); break;
      case Listener::Event::Close: on_close(ev.key); break;
      case Listener::Event::Message: {
        // Counted before any check, so messages that are dropped below still show in the report's
        // incoming traffic.
        win.in += int64_t(ev.data.size());
        win.in_msgs += 1;
        if (!opened_at_.count(ev.key)) break;  // closed at once, or never opened
        const auto* p = reinterpret_cast<const uint8_t*>(ev.data.data());
        std::span<const uint8_t> msg(p, ev.data.size());
        // The empty test has to come first: allow() reads the first byte.
        if (!msg.empty() && allow(ev.key, msg)) on_message(ev.key, msg);
        break;
      }
    }
  }
  // The count is compared within one pass. report() sets it back to zero, but only further down,
  // after the comparison.
  const int64_t ticks_before = win.ticks;
  _ticks();
  _matchmake();
  // Lingering only grows with the ticks.
  if (win.ticks != ticks_before) {
    const bool had = !matches.empty();
    _retire();
    // The allocator keeps the freed pages of finished matches unless asked:
    // hand them back once the last match is gone.
    if (had && matches.empty()) _give_back();
  }
  if (cfg.bot_matches > 0) _keep_bot_matches();
  const int64_t now_us = clock::mono_usec();
  // Real time since the last pass, sleep included, unlike the fixed step the matches get.
  const double dt = double(now_us - last_pass_us_) / 1e6;
  last_pass_us_ = now_us;
  accounts.update(dt);
  house.update(dt);
  report_timer_ += dt;
  if (report_timer_ >= 5.0) {
    report_timer_ = 0.0;
    report();
    // Housekeeping rides on the report's timer, so an idle connection may stay open some five
    // seconds past its limit.
    _old_rooms();
    _drop_idle();
    // Players leave after their match is gone: their connections' memory
    // goes back once the last one has closed.
    if (trim_due_ && matches.empty() && connected == 0) _give_back();
  }
  if (sleep) {
    // Nothing to step or settle: sleep until a socket stirs or the report is due.
    const bool idle = matches.empty() && queue.empty() && rooms.empty() && checking.empty() && alive_.empty() &&
                      accounts.waiting() == 0;
    if (idle) {
      // With 2.0 s on the timer this waits 3000 + 1 ms; the extra millisecond makes up for the cut
      // to an int. The clamp keeps a wait of at least 1 ms and at most 5 s.
      listener_->wait(std::clamp(int((5.0 - report_timer_) * 1000.0) + 1, 1, 5000));
      // Ticks that fell due during the sleep had nothing to step. Without this they would count as
      // a backlog and be run in a burst on waking.
      next_due_us = std::max(next_due_us, clock::mono_usec());
    } else {
      // Rounded up: a tick starts at most a millisecond late instead of the loop spinning.
      const int64_t left = next_due_us - clock::mono_usec();
      // With 2300 us left, (2300 + 999) / 1000 gives 3 ms. The cap of 5 ms brings the loop back
      // for its other work even at a slow tick rate.
      if (left > 0) listener_->wait(int(std::min<int64_t>((left + 999) / 1000, 5)));
    }
  }
}

void MatchServer::_give_back() {
  // A busy tick's outboxes held every snapshot of a worker's matches.
  for (Outbox& box : outboxes_) box = Outbox{};
  ::malloc_trim(0);
  // The next closed connection sets it again, so the reports do not trim over and over on an empty
  // server.
  trim_due_ = false;
}

// Adds up capacities, not sizes: an emptied vector keeps its memory, and that is what this
// measures.
std::size_t MatchServer::outbox_room() const {
  std::size_t n = 0;
  for (const Outbox& box : outboxes_)
    n += box.bytes.capacity() + box.msgs.capacity() * sizeof(Outbox::Msg) + box.refused.capacity() * sizeof(int64_t);
  return n;
}

// Gives -1 for a match that no tick has placed yet, as well as for an unknown one.
int MatchServer::worker_of(const MatchSession* m) const {
  auto it = placed_.find(m);
  return it == placed_.end() ? -1 : it->second;
}

// Matches made since the last tick go to the worker with the fewest.
void MatchServer::_place_new() {
  if (!pool_) _workers(1);  // stepped before start(): everything on the caller
  // Equal sizes mean nothing new, because _retire takes a match out of both containers together.
  if (placed_.size() == matches.size()) return;
  for (const auto& m : matches) {
    auto [it, fresh] = placed_.try_emplace(m.get(), 0);
    if (!fresh) continue;
    // On a tie the lowest worker wins: loads 2, 1, 1 pick worker 1 and become 2, 2, 1. The load is
    // a count of matches, not their cost, and a placed match is not moved when the loads change.
    const auto least = std::min_element(load_.begin(), load_.end());
    it->second = int(least - load_.begin());
    ++*least;
  }
}

// Sizes everything that is indexed by worker number in one place, so that slot w means the same
// worker in each list.
void MatchServer::_workers(int n) {
  pool_ = std::make_unique<WorkerPool>(n);
  load_.assign(std::size_t(n), 0);
  lists_.assign(std::size_t(n), {});
  outboxes_.assign(std::size_t(n), {});
  job_cpu_us_.assign(std::size_t(n), 0);
  batches_.clear();
  for (int w = 0; w < n; ++w) {
    auto b = listener_->batch();
    // Batches are held for every worker or for none: the rest of the code tests only whether the
    // list is empty, then indexes it by worker. Without them the loop's thread writes for everyone
    // through _flush.
    if (!b) {
      batches_.clear();
      break;
    }
    batches_.push_back(std::move(b));
  }
}

// On the worker: its matches' sends, one write a connection. Nothing of the
// server is changed here but the worker's own outbox.
void MatchServer::_write(int w) {
  Outbox& box = outboxes_[std::size_t(w)];
  // With the listener down the messages stay unsent and are not counted as refused; _ticks still
  // clears the box afterwards.
  if (box.msgs.empty() || !listener_->up()) return;
  Listener::Batch& b = *batches_[std::size_t(w)];
  for (const Outbox::Msg& msg : box.msgs) {
    if (b.send(msg.key, box.of(msg))) {
      // Counted in the box because win belongs to the loop's thread; _written adds the sums there,
      // with no lock needed.
      box.sent_bytes += int64_t(msg.size);
      box.sent_msgs += 1;
    } else {
      box.refused.push_back(msg.key);
    }
  }
  b.write();
}

// Back on the loop's thread: what the worker's writes left.
void MatchServer::_written(int w) {
  // The second callback of the pool's run calls this for worker w after that worker's job, so the
  // box and the batch are no longer in use by it.
  Outbox& box = outboxes_[std::size_t(w)];
  batches_[std::size_t(w)]->finish();
  win.out += box.sent_bytes;
  win.out_msgs += box.sent_msgs;
}

// The way out when there are no batches. It relies on t_outbox being null on this thread:
// otherwise send() would put each message back into an outbox instead of giving it to the
// listener.
void MatchServer::_flush(Outbox& box) {
  if (box.msgs.empty()) return;
  // A tick's messages to one connection leave in one write.
  listener_->hold();
  for (const Outbox::Msg& msg : box.msgs)
    if (!send(msg.key, box.of(msg))) box.refused.push_back(msg.key);
  listener_->release();
}

// Runs the overdue ticks, at most CATCH_UP in one call so that the sockets get their turn again.
// Each tick places new matches, steps them on the workers, tells refusals, routes results and then
// records its times, in that order.
void MatchServer::_ticks() {
  int n = 0;
  while (clock::mono_usec() >= next_due_us && n < CATCH_UP) {
    const auto t0 = std::chrono::steady_clock::now();
    // Worker 0's share is taken out of this thread's CPU below and the busiest job put in: with
    // 900 us on this thread, 600 of them in job 0, and 800 us in the busiest job, the path is 900
    // - 600 + 800 = 1100 us.
    const int64_t cpu0 = thread_cpu_us();
    // Has to come before the lists are filled: the lookup by operator[] below would quietly give
    // an unplaced match worker 0 without counting it in the load.
    _place_new();
    for (auto& l : lists_) l.clear();
    for (const auto& m : matches) lists_[std::size_t(placed_[m.get()])].push_back(m.get());
    // The jobs capture only `this`: a std::function holds that in place, so
    // a tick allocates nothing to start its workers. With no match there is
    // nothing to wake them for.
    if (!matches.empty()) {
      pool_->run(
          [this](int w) {
            // A fixed step, however late the tick runs: at 20 ticks a second it is 0.05 s. A
            // catch-up tick thus advances a match exactly as much as one on time.
            const double dt = double(tick_us) / 1e6;
            const bool own = !batches_.empty();
            const int64_t c0 = thread_cpu_us();
            Outbox& box = outboxes_[std::size_t(w)];
            t_outbox = &box;
            const auto s0 = std::chrono::steady_clock::now();
            for (MatchSession* m : lists_[std::size_t(w)]) m->update(dt);
            box.step_us =
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - s0).count();
            // Cleared before any writing. Worker 0 shares the loop's thread, whose later sends
            // would otherwise end up in the box.
            t_outbox = nullptr;
            // Each worker writes its own connections: the socket writes of a
            // tick are most of its cost, and they spread over the workers.
            if (own) _write(w);
            // Covers the step and the socket writes, while step_us above covers the step alone.
            job_cpu_us_[std::size_t(w)] = thread_cpu_us() - c0;
          },
          // A worker's sends go out while the slower ones still step.
          [this](int w) {
            if (!batches_.empty()) return _written(w);
            _flush(outboxes_[std::size_t(w)]);
          });
    } else {
      // Without this the CPU figure of an empty tick would use the jobs of the last tick that had
      // matches.
      std::fill(job_cpu_us_.begin(), job_cpu_us_.end(), 0);
    }
    // The tick's step took as long as its slowest worker's share.
    int64_t step = 0;
    for (const Outbox& box : outboxes_) step = std::max(step, box.step_us);
    if (!matches.empty()) {
      win.stepped += 1;
      win.step_us += step;
      win.step_max_us = std::max(win.step_max_us, step);
      // The list stops at 4096 entries. At 1000 ticks a second a five-second window has about
      // 5000, so the percentiles miss the last ones while the average and the maximum still count
      // them.
      if (step_list.size() < 4096) step_list.push_back(int32_t(std::min<int64_t>(step, INT32_MAX)));
    }
    // Refusals are told once every worker is done: a connection's match may
    // be another worker's.
    for (Outbox& box : outboxes_) {
      // The lookup comes after the stepping, and a connection no longer linked to a match is
      // passed over.
      for (ConnKey key : box.refused)
        if (auto m = by_peer.find(key); m != by_peer.end()) m->second->refused(key);
      box.clear();
    }
    // Walked by index, which stays usable if handling a result were to add a match; an iterator
    // might not.
    for (std::size_t i = 0; i < matches.size(); ++i) {
      MatchSession& m = *matches[i];
      if (m.results.empty()) continue;
      // The rows are moved out before they are routed, so the match's own list is not being walked
      // meanwhile. The clear that follows is needed because a moved-from vector has no promised
      // content.
      std::vector<Json> rows = std::move(m.results);
      m.results.clear();
      for (Json& row : rows) _route(m, row);
    }
    const int64_t us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    // Worker 0's job ran on this thread: the path is the rest of this
    // thread's CPU and the busiest job.
    const int64_t cpu =
        thread_cpu_us() - cpu0 - job_cpu_us_[0] + *std::max_element(job_cpu_us_.begin(), job_cpu_us_.end());
    win.ticks += 1;
    win.busy_us += us;
    win.max_us = std::max(win.max_us, us);
    win.max_cpu_us = std::max(win.max_cpu_us, cpu);
    if (tick_list.size() < 4096) {
      tick_list.push_back(int32_t(std::min<int64_t>(us, INT32_MAX)));
      tick_cpu_list.push_back(int32_t(std::min<int64_t>(cpu, INT32_MAX)));
    }
    // Counted from the time the tick was due, not from now: a tick that starts 3 ms late is
    // followed by one on the old schedule, and the rate does not drift.
    next_due_us += tick_us;
    ++n;
  }
  // If the loop is still too far behind, the remaining ticks are given up and the schedule starts
  // again from now. The matches then run slower than real time for that stretch instead of being
  // chased by an ever longer backlog.
  if (clock::mono_usec() - next_due_us > BACKLOG_MAX_US) next_due_us = clock::mono_usec();
}

// A row with a "trail" key takes its own path. For the others a missing mode and an empty one both
// count as "squad".
void MatchServer::_route(MatchSession& m, Json& row) {
  if (row.contains("trail")) return _trail_report(m, row);
  const std::string mode = json_str(row, "mode", "squad");
  accounts.report(m.id(), json_str(row, "user"), json_int(row, "rank"), json_int(row, "gems"), json_obj(row, "stats"),
                  mode.empty() ? "squad" : mode);
}

// A finished match stays until its linger() passes 3.0. Then its summary is logged and the
// pointers to it are removed before it is destroyed.
void MatchServer::_retire() {
  for (auto it = matches.begin(); it != matches.end();) {
    MatchSession& m = **it;
    if (!(m.done() && m.linger() > 3.0)) {
      ++it;
      continue;
    }
    const Json sum = m.summary();
    _log("matches.jsonl", sum);
    if (!m.bot_only()) {
      // Newest first, six at most; the status file shows them.
      recent.push_front(sum);
      while (recent.size() > 6) recent.pop_back();
      if (!cfg.quiet) srv::say(format("match %d over: %s", m.id(), json_dump(sum)));
    }
    for (std::size_t i = 0; i < m.seat_count(); ++i) {
      auto f = by_peer.find(m.seat(i).key);
      // The link goes only if it still points at this match: the player may already be in another
      // one.
      if (f != by_peer.end() && f->second == &m) by_peer.erase(f);
    }
    // The map is keyed by address. A stale entry would leave the worker's load too high, and a new
    // match made at the same address would look already placed.
    if (auto p = placed_.find(&m); p != placed_.end()) {
      --load_[std::size_t(p->second)];
      placed_.erase(p);
    }
    it = matches.erase(it);
  }
}

void MatchServer::_keep_bot_matches() {
  int live = 0;
  // A finished match that still lingers does not count, so its replacement starts without waiting
  // for it to be retired.
  for (const auto& m : matches) live += (m->bot_only() && !m->done()) ? 1 : 0;
  while (live < cfg.bot_matches) {
    // These matches get settings of their own: no time_left from the short flag, and a delay of
    // 0.0.
    Json s{{"tick", cfg.tick}, {"snap", cfg.snap}, {"aoi", cfg.aoi}, {"delay", 0.0}};
    matches.push_back(std::make_unique<ServerMatch>(next_id++, _seed(), std::vector<JoinEntry>{}, s));
    ++live;
  }
}

// ---- connections and messages -----------------------------------------------------

void MatchServer::on_open(ConnKey key) {
  // A second open event for the same key is ignored, which keeps the connected count right.
  if (!counted_.insert(key).second) return;
  ++connected;
  // A connection over the limit is counted too, and on_close takes it off again. It gets no
  // opened_at_ entry, so pass() drops anything it sends before it is closed.
  if (connected > MAX_CONN) {
    listener_->close(key);
    return;
  }
  opened_at_[key] = _now();
}

// A connection can be queued, in the middle of a join, in a room or in a match, so it is taken out
// of each of these places; those it is not in are left as they are.
void MatchServer::on_close(ConnKey key) {
  if (!counted_.erase(key)) return;  // never opened, or told twice
  --connected;
  trim_due_ = true;
  opened_at_.erase(key);
  rate.erase(key);
  house.gone(key);
  _unqueue(key);
  _call_off_join(key);
  _leave_room(key);
  if (auto m = by_peer.find(key); m != by_peer.end()) {
    m->second->leave(key, false);
    by_peer.erase(m);
  }
}

// Each connection has a budget that starts at BURST and refills with the time passed, RATE a
// second, up to BURST again. A message is let through if the budget covers its cost; the caller
// makes sure it is not empty.
bool MatchServer::allow(ConnKey key, std::span<const uint8_t> msg) {
  const double now = _now();
  auto [it, fresh] = rate.try_emplace(key);
  Rate& r = it->second;
  if (fresh) {
    r.tokens = BURST;
    r.t = r.since = now;
  }
  r.tokens = std::min(BURST, r.tokens + (now - r.t) * RATE);
  r.t = now;
  const uint8_t kind = msg[0];
  const bool json_kind = kind == NetProto::C_JOIN || kind == NetProto::C_ACTION || kind == NetProto::C_START ||
                         kind == NetProto::C_TRAIL;
  // Messages of the JSON kinds cost three times as much: a budget of 6 lets two of them through,
  // or six others.
  const double cost = json_kind ? 3.0 : 1.0;
  // A JSON message over JSON_MAX is dropped whatever the budget holds. It costs no tokens but
  // counts as a drop below.
  if (r.tokens >= cost && !(json_kind && msg.size() > JSON_MAX)) {
    r.tokens -= cost;
    return true;
  }
  // Drops are counted over a stretch of a little more than 10 seconds, which starts anew at the
  // first drop after it has run out.
  if (now - r.since > 10.0) {
    r.since = now;
    r.dropped = 0;
  }
  // Tested for equality, so one stretch flags and closes the connection once, even if more
  // messages arrive before the close is seen.
  if (++r.dropped == ABUSE_MAX) {
    flag(key, "flood", Json{{"dropped", ABUSE_MAX}});
    listener_->close(key);
  }
  return false;
}

void MatchServer::on_message(ConnKey key, std::span<const uint8_t> msg) {
  if (msg.empty()) return;
  switch (msg[0]) {
    case NetProto::C_JOIN: return _join(key, NetProto::json_of(msg));
    case NetProto::C_START: return _start_room(key, NetProto::json_of(msg));
    case NetProto::C_PING: {
      // The whole message goes back with just its first byte changed, so whatever the client put
      // after it returns untouched.
      std::vector<uint8_t> back(msg.begin(), msg.end());
      back[0] = NetProto::S_PONG;
      send(key, back);
      return;
    }
    case NetProto::C_LEAVE: {
      _unqueue(key);
      _call_off_join(key);
      _leave_room(key);
      if (auto m = by_peer.find(key); m != by_peer.end()) {
        MatchSession* s = m->second;
        // Unlinked before the match hears of it: the close event that may follow finds no link and
        // does not make the player leave a second time.
        by_peer.erase(m);
        s->on_message(key, msg);
      }
      return;
    }
    default: {
      auto m = by_peer.find(key);
      if (m == by_peer.end()) return;
      // Negative while the next tick is still ahead. With 50 ms ticks and 20 ms to go, the message
      // is stamped at the match's clock less 0.02 s; with the tick 10 ms overdue, at the clock
      // plus 0.01 s. It is not stamped more than one tick back.
      const double late = double(clock::mono_usec() - next_due_us) / 1e6;
      const double at = m->second->clock() + std::max(-double(tick_us) / 1e6, late);
      m->second->on_message(key, msg, at);
    }
  }
}

// While a worker steps its matches, true means only that the message was put in the outbox; a
// refusal reaches the match later through refused(). Elsewhere the result is the listener's own
// answer, and only accepted bytes are counted.
bool MatchServer::send(ConnKey key, std::span<const uint8_t> bytes) {
  if (t_outbox) {
    t_outbox->add(key, bytes);
    return true;
  }
  if (!listener_->up()) return false;
  if (!listener_->send(key, bytes)) return false;
  win.out += int64_t(bytes.size());
  win.out_msgs += 1;
  return true;
}

SendFn MatchServer::_seat_send(ConnKey key) {
  std::weak_ptr<bool> alive = self_;
  // The weak pointer is tested before this is used, so a sender kept longer than the server
  // returns false instead of reaching into a destroyed object.
  return [this, key, alive](std::span<const uint8_t> b) { return !alive.expired() && send(key, b); };
}

void MatchServer::refuse(ConnKey key, const std::string& reason) {
  send(key, NetProto::json_msg(NetProto::S_FULL, Json{{"reason", reason}}));
}

// Without a user given, the name is sought in the connection's match seat, then in its queue
// entry. If neither has one, the row is still logged with an empty user, but the accounts are not
// told.
void MatchServer::flag(ConnKey key, const std::string& kind, const Json& detail, std::string user) {
  if (user.empty()) {
    if (auto m = by_peer.find(key); m != by_peer.end())
      if (SeatRecord* s = m->second->seat_of(key)) user = s->user;
  }
  if (user.empty())
    for (const auto& e : queue)
      if (e->key == key && !json_str(e->join, "user").empty()) user = json_str(e->join, "user");
  _log("flags.jsonl", Json{{"t", unix_frac()}, {"kind", kind}, {"user", user}, {"detail", detail}});
  if (!user.empty()) accounts.flag(user, kind, detail);
}

void MatchServer::_link(ConnKey key, MatchSession* m) { by_peer[key] = m; }

// Gives null for an id whose match has been retired, so callers have to test the result.
MatchSession* MatchServer::_match_by_id(int64_t id) {
  for (auto& m : matches)
    if (m->id() == id) return m.get();
  return nullptr;
}

void MatchServer::_unqueue(ConnKey key) {
  queue.erase(std::remove_if(queue.begin(), queue.end(), [key](const EntryPtr& e) { return e->key == key; }),
              queue.end());
}

bool MatchServer::_placed(ConnKey key) const {
  if (by_peer.count(key) || by_room.count(key) || checking.count(key) || alive_.count(key)) return true;
  return std::any_of(queue.begin(), queue.end(), [key](const EntryPtr& e) { return e->key == key; });
}

void MatchServer::_drop_idle() {
  const double now = _now();
  std::vector<ConnKey> idle;
  for (auto& [key, since] : opened_at_) {
    // The time is pushed forward while the connection has a place, so its idle period starts when
    // it loses that place and not when it was opened.
    if (_placed(key) || key == house.director) since = now;
    else if (now - since > IDLE_MAX) idle.push_back(key);
  }
  // Closed in a second loop, because erasing from opened_at_ while walking it would break the
  // walk. With the entry gone, pass() drops any message still under way.
  for (ConnKey k : idle) {
    opened_at_.erase(k);
    listener_->close(k);
  }
}

// ---- logs and report ----------------------------------------------------------------

void MatchServer::_log(const std::string& file, const Json& row) {
  // The file is opened for each row, so one that was moved away while the server runs is made
  // again at the next row.
  const std::string path = log_dir_ + "/" + file;
  std::ofstream out(path, std::ios::app);
  if (out) {
    out << json_dump(row) << '\n';
    if (out) return;
  }
  const int64_t now = clock::mono_usec();
  // The first failure on a file warns at once, later ones at most once a minute per file, so a
  // full disk does not flood the output.
  auto [it, fresh] = log_error_at_.try_emplace(file, now);
  if (fresh || now - it->second >= 60000000) {
    it->second = now;
    srv::warn(format("log %s cannot be written: rows are lost", path));
  }
}

namespace {
// [CPU seconds, resident MB], each -1 when unreadable.
std::pair<double, double> proc_stats() {
  double cpu = -1.0, rss = -1.0;
  const int pid = int(::getpid());
  if (auto stat = files::read_text(format("/proc/%d/stat", pid))) {
    const std::string& s = *stat;
    // The process name stands in brackets and may itself hold spaces or brackets, so the fields
    // are counted from the last closing one.
    const auto close = s.rfind(')');
    if (close != std::string::npos && close + 2 <= s.size()) {
      std::vector<std::string> items;
      std::string cur;
      for (char ch : std::string_view(s).substr(close + 2)) {
        if (ch == ' ' || ch == '\n') {
          items.push_back(cur);
          cur.clear();
        } else {
          cur += ch;
        }
      }
      if (!cur.empty()) items.push_back(cur);
      double u = 0, k = 0;
      // The list starts at the third field of the stat line, so items 11 and 12 are fields 14 and
      // 15, user and system time. They are divided by 100 ticks a second: 250 and 50 give 3.0 s.
      if (items.size() > 13 && parse_real(items[11], u) && parse_real(items[12], k)) cpu = (u + k) / 100.0;
    }
  }
  std::ifstream in(format("/proc/%d/status", pid));
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) {
      double kb = 0;
      std::string num;
      // Only the digits are kept: "20480 kB" becomes 20480, which is 20.0 MB.
      for (char ch : line.substr(6))
        if (ch >= '0' && ch <= '9') num += ch;
      if (parse_real(num, kb)) rss = kb / 1024.0;
      break;
    }
  return {cpu, rss};
}
}  // namespace

// Explains the figures that report() prints and logs, so a change to either one calls for a change
// to the other.
HelpBlock MatchServer::status_help() {
  return {"The status line, every 5 s (a row of server.jsonl in the log folder too); a figure not measured yet is \u2014:",
          {{"[t s]", "seconds since the server started"},
           {"matches", "live matches, the bot-only ones in brackets"},
           {"people", "players connected to live matches (house accounts left out)"},
           {"queue", "players waiting for a match"},
           {"CPU", "the process's CPU time over the last 5 s, in % of one core (above 100 with busy workers); "
                   "\u2014 on the first line"},
           {"RAM", "the process's resident memory"},
           {"tick", "how long the matches' steps took in one tick: the slowest worker's share, in wall time, over the "
                    "ticks that stepped a match (average, median, 99th percentile, longest), and the average as a share "
                    "of the tick's budget (1000 / --tick ms); \u2014 while no match runs. A match's over line gives "
                    "its own longest step (max_tick_ms)"},
           {"down, up", "kB a second sent to and received from the players; per person: down over the people"},
           {"server.jsonl", "also times whole ticks: tick_ms_* with the socket writes and results, tick_cpu_ms_* the "
                            "CPU of their busiest path; step_ms_* are the line's tick figures"}}};
}

// Turns the counters gathered since the last report into one row, logs it, writes the status file
// if one is set, prints the line and starts a new window.
void MatchServer::report() {
  const int64_t now_us = clock::mono_usec();
  // The floor keeps the divisions below from dividing by zero when two reports fall on the same
  // microsecond.
  const double window = std::max(1e-6, double(now_us - last_report_us_) / 1e6);
  last_report_us_ = now_us;
  const auto [cpu_s, rss] = proc_stats();
  // Needs two good readings, so the first report gives -1. 1.5 s of CPU over a window of 5 s is
  // 30.0; several busy threads can take it past 100.
  const double cpu_pct = (cpu_s >= 0.0 && prev_cpu_ >= 0.0) ? round_to((cpu_s - prev_cpu_) / window * 100.0, 0.1) : -1.0;
  prev_cpu_ = cpu_s;
  int live = 0, bots = 0, people = 0;
  for (const auto& m : matches) {
    if (m->done()) continue;
    ++live;
    bots += m->bot_only() ? 1 : 0;
    for (std::size_t i = 0; i < m->seat_count(); ++i)
      if (m->seat(i).connected && !house.is_house(m->seat(i).user)) ++people;
  }
  const double avg = double(win.busy_us) / 1000.0 / double(std::max<int64_t>(1, win.ticks));
  // Has to run before the lists are cleared below.
  const double p50 = percentile_ms(tick_list, 0.50), p99 = percentile_ms(tick_list, 0.99);
  const double cpu50 = percentile_ms(tick_cpu_list, 0.50), cpu99 = percentile_ms(tick_cpu_list, 0.99);
  // The matches' step times, what the tick's budget is for; none while no
  // match ran.
  const bool stepped = win.stepped > 0;
  // The time one tick may take: 50 ms at 20 ticks a second, so an average step of 5 ms uses 10 %
  // of it.
  const double budget_ms = 1000.0 / cfg.tick;
  const double step_avg = stepped ? double(win.step_us) / 1000.0 / double(win.stepped) : -1.0;
  const double step50 = stepped ? percentile_ms(step_list, 0.50) : -1.0;
  const double step99 = stepped ? percentile_ms(step_list, 0.99) : -1.0;
  const double step_max = stepped ? double(win.step_max_us) / 1000.0 : -1.0;
  tick_list.clear();
  tick_cpu_list.clear();
  step_list.clear();
  const double down = double(win.out) / 1024.0 / window;
  Json row{{"t", (now_us - start_us_) / 1000000},
           {"matches", live},
           {"bot_matches", bots},
           {"people", people},
           {"queue", int64_t(queue.size())},
           {"connections", connected},
           {"cpu_pct", cpu_pct},
           {"rss_mb", rss >= 0.0 ? round_to(rss, 0.1) : -1.0},
           {"tick_ms_avg", round_to(avg, 0.01)},
           {"tick_ms_max", round_to(double(win.max_us) / 1000.0, 0.01)},
           {"tick_ms_p50", round_to(p50, 0.01)},
           {"tick_ms_p99", round_to(p99, 0.01)},
           {"tick_cpu_ms_p50", round_to(cpu50, 0.01)},
           {"tick_cpu_ms_p99", round_to(cpu99, 0.01)},
           {"tick_cpu_ms_max", round_to(double(win.max_cpu_us) / 1000.0, 0.01)},
           {"workers", workers()},
           {"tick_budget_used_pct", round_to(avg / budget_ms * 100.0, 0.1)},
           {"step_ms_avg", stepped ? round_to(step_avg, 0.01) : -1.0},
           {"step_ms_p50", stepped ? round_to(step50, 0.01) : -1.0},
           {"step_ms_p99", stepped ? round_to(step99, 0.01) : -1.0},
           {"step_ms_max", stepped ? round_to(step_max, 0.01) : -1.0},
           {"step_budget_used_pct", stepped ? round_to(step_avg / budget_ms * 100.0, 0.1) : -1.0},
           {"down_kB_s", round_to(down, 0.1)},
           {"up_kB_s", round_to(double(win.in) / 1024.0 / window, 0.1)},
           {"down_kB_s_per_person", round_to(down / std::max(1, people), 0.1)},
           {"msgs_out_s", int64_t(double(win.out_msgs) / window)},
           {"msgs_in_s", int64_t(double(win.in_msgs) / window)},
           {"results_sent", accounts.sent},
           {"results_waiting", accounts.waiting()},
           {"results_failed", accounts.failed}};
  _log("server.jsonl", row);
  last_report = row;
  if (!cfg.status.empty()) {
    Json lives = Json::array();
    for (const auto& m : matches) {
      if (m->done() || m->bot_only()) continue;
      Json names = Json::array();
      for (std::size_t i = 0; i < m->seat_count(); ++i)
        if (m->seat(i).connected) names.push_back(m->seat(i).name);
      lives.push_back(Json{{"match", m->id()},
                           {"people", names},
                           {"bots", int64_t(m->bots().size())},
                           {"map", m->map_key()},
                           {"mod", m->twist_name()},
                           {"battle", m->battle()},
                           {"left_s", int64_t(m->left_s())},
                           {"cost", m->summary()}});
    }
    Json rec = Json::array();
    for (const auto& r : recent) rec.push_back(r);
    const Json status{{"now", row},
                      {"live", lives},
                      {"recent", rec},
                      {"cfg", Json{{"tick", cfg.tick}, {"snap", cfg.snap}, {"aoi", cfg.aoi}, {"wait", cfg.wait}}}};
    files::atomic_write(cfg.status, json_dump(status, 1));
  }
  // Quiet silences the line only while no match is live; the log row and the status file above are
  // written either way.
  if (!cfg.quiet || live > 0) {
    // A figure not measured yet is a dash, never a number.
    const std::string none = "\u2014";
    const std::string cpu_text = cpu_pct < 0.0 ? none : format("%.1f%%", cpu_pct);
    const std::string ram_text = rss < 0.0 ? none : format("%.0f MB", rss);
    const std::string tick_text =
        stepped ? format("%.2f ms avg, %.2f p50, %.2f p99, %.2f max (%.0f%% of budget)", json_num(row, "step_ms_avg"),
                         json_num(row, "step_ms_p50"), json_num(row, "step_ms_p99"), json_num(row, "step_ms_max"),
                         json_num(row, "step_budget_used_pct"))
                : none;
    srv::say(format("[%4ds] matches %d (bot-only %d)  people %d  queue %d  |  CPU %s  RAM %s  |  tick %s  |  down %.1f "
                    "kB/s (%.1f per person)  up %.1f kB/s",
                    json_int(row, "t"), live, bots, people, int64_t(queue.size()), cpu_text, ram_text, tick_text,
                    json_num(row, "down_kB_s"), json_num(row, "down_kB_s_per_person"), json_num(row, "up_kB_s")));
  }
  // Last, since the figures above are read from win.
  win = Window{};
}

// ---- shutting down -------------------------------------------------------------------

void MatchServer::shutdown(double grace_s) {
  // The listener stops first and the events it left are thrown away, so no handler runs during the
  // wait that follows.
  listener_->stop();
  listener_->events.clear();
  const int64_t end = clock::mono_usec() + int64_t(grace_s * 1e6);
  int64_t last = clock::mono_usec();
  // Only the accounts are updated here, no match is stepped. The loop ends as soon as nothing is
  // waiting, or when the grace time is over.
  while (accounts.waiting() > 0 && clock::mono_usec() < end) {
    listener_->wait(5);
    const int64_t now = clock::mono_usec();
    accounts.update(double(now - last) / 1e6);
    last = now;
  }
  // Of the requests still out, those with an empty path are kept in unsent.jsonl; the ones given
  // up earlier are all added after them.
  for (const auto& q : accounts.outgoing)
    if (q->path.empty()) _log("unsent.jsonl", q->body);
  for (const auto& b : accounts.given_up) _log("unsent.jsonl", b);
}

// A join still being settled (its account check or seat request out) is
// called off: the answer, when it comes, finds the connection gone.
void MatchServer::_call_off_join(ConnKey key) {
  // The flag is set through the entry before it is erased, as the entry is the way to reach it
  // from here.
  if (auto c = checking.find(key); c != checking.end()) {
    c->second->gone = true;
    checking.erase(c);
  }
  if (auto s = alive_.find(key); s != alive_.end()) {
    *s->second = false;
    alive_.erase(s);
  }
}

}  // namespace qv
