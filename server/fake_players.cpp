/*
 * Plays simulated people against a running match server and sums up how both sides coped. frame()
 * does the work: it starts players when due, polls their connections, lets a bot steer each
 * replica, prints results and replaces finished players under repeat. _play() calls it until
 * done(), on the caller's thread or, through _run_threads(), on one thread and event loop per
 * share of the players. The shares have their own players and counters and meet in the reach_
 * record. The caller's thread reads the server's status file and prints the summary.
 */
#include "server/fake_players.hpp"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <thread>

#include "core/clock.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/net_socket.hpp"
#include "platform/net/loop.hpp"
#include "server/match_server.hpp"
#include "sim/bot.hpp"
#include "sim/defs.hpp"

namespace qv {

namespace {

std::string trim(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  const auto b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

int64_t now_ms() { return clock::mono_usec() / 1000; }

}  // namespace

std::span<const ToolFlag> FakePlayers::flag_table() {
  static const ToolFlag table[] = {
      {"url", "ws://localhost:8070", "the match server"},
      {"n", 3, "simulated players"},
      {"stagger", 0.2, "seconds between two players' starts"},
      {"repeat", false, "replace every finished player at once"},
      {"quiet", false, "no line per player"},
      {"seed", 7, "the bots' seed"},
      {"secrets", "", "a file whose FILLER= line marks the players as fillers"},
      {"status", "", "the server's --status file: its tick and memory figures are reported"},
      {"after", 30.0, "seconds the server's status is still read after the last player"},
      {"threads", 0, "threads the players are shared over (0: one per 250 players, at most the cores)"},
      {"per_address", ServerCfg{}.per_address,
       "the match server's --per_address: connections it takes from one address (0: no cap)"},
  };
  return table;
}

Json FakePlayers::defaults() { return tool_defaults(flag_table()); }

// A missing key or one of the wrong type keeps its default. first and step aren't read here:
// _run_threads sets them for its shares.
FakePlayers::Options FakePlayers::options_of(const Json& j) {
  Options o;
  if (j.contains("url") && j["url"].is_string()) o.url = j["url"].get<std::string>();
  if (j.contains("n") && j["n"].is_number_integer()) o.n = int(std::clamp<int64_t>(j["n"].get<int64_t>(), 0, 100000));
  if (j.contains("stagger") && j["stagger"].is_number()) o.stagger = std::max(0.0, j["stagger"].get<double>());
  if (j.contains("repeat") && j["repeat"].is_boolean()) o.repeat = j["repeat"].get<bool>();
  if (j.contains("quiet") && j["quiet"].is_boolean()) o.quiet = j["quiet"].get<bool>();
  if (j.contains("seed") && j["seed"].is_number_integer()) o.seed = j["seed"].get<int64_t>();
  if (j.contains("secrets") && j["secrets"].is_string()) o.secrets = j["secrets"].get<std::string>();
  if (j.contains("status") && j["status"].is_string()) o.status = j["status"].get<std::string>();
  if (j.contains("after") && j["after"].is_number() && std::isfinite(j["after"].get<double>()))
    o.after = std::clamp(j["after"].get<double>(), 0.0, 3600.0);
  if (j.contains("threads") && j["threads"].is_number_integer())
    o.threads = int(std::clamp<int64_t>(j["threads"].get<int64_t>(), 0, 256));
  if (j.contains("per_address") && j["per_address"].is_number_integer())
    o.per_address = int(std::clamp<int64_t>(j["per_address"].get<int64_t>(), 0, 1000000));
  return o;
}

// Folds one reading of the status file into the figures. The file is polled more often than it is
// rewritten, so a reading with the same t as the last is skipped; otherwise one window would enter
// the medians several times.
void FakePlayers::ServerWatch::read(const Json& status, Phase phase) {
  if (!status.is_object() || !status.contains("now") || !status["now"].is_object()) return;
  const Json& now = status["now"];
  const double rss = json_num(now, "rss_mb", -1.0);
  const int64_t t = json_int(now, "t", -1);
  if (t >= 0 && t == last_t) return;
  last_t = t;
  ++rows;
  if (phase == Before) {
    idle_mb = rss;
    return;
  }
  if (phase == After) {
    after_mb = rss;
    return;
  }
  peak_mb = std::max(peak_mb, rss);
  // A window without a match has no load to measure and would distort the median; its memory still
  // counts for the peak.
  if (json_int(now, "matches") <= 0) return;
  worst_ms = std::max(worst_ms, json_num(now, "tick_ms_max"));
  worst_p99_ms = std::max(worst_p99_ms, json_num(now, "tick_ms_p99"));
  p50s.push_back(json_num(now, "tick_ms_p50"));
  if (!now.contains("tick_cpu_ms_p50")) return;
  cpu_worst_ms = std::max(cpu_worst_ms, json_num(now, "tick_cpu_ms_max"));
  cpu_worst_p99_ms = std::max(cpu_worst_p99_ms, json_num(now, "tick_cpu_ms_p99"));
  cpu_p50s.push_back(json_num(now, "tick_cpu_ms_p50"));
}

std::string FakePlayers::ServerWatch::line(double after_s) const {
  if (rows == 0) return "";
  // Sorts a copy and takes the upper middle of an even count: of 1, 2, 3 and 4 ms it gives 3.
  const auto median = [](std::vector<double> s) {
    std::sort(s.begin(), s.end());
    return s.empty() ? 0.0 : s[s.size() / 2];
  };
  const auto mb = [](double v) { return v < 0.0 ? std::string("?") : format("%.0f MB", v); };
  std::string out = format("server: tick p50 %.2f ms (median of %d windows), worst window p99 %.2f ms, max %.2f ms;  "
                           "memory idle %s, peak %s, %.0f s after %s",
                           median(p50s), int(p50s.size()), worst_p99_ms, worst_ms, mb(idle_mb), mb(peak_mb), after_s,
                           mb(after_mb));
  if (!cpu_p50s.empty())
    out += format(";  tick CPU on its path p50 %.2f ms, worst window p99 %.2f ms, max %.2f ms", median(cpu_p50s),
                  cpu_worst_p99_ms, cpu_worst_ms);
  return out;
}

// Prefers a name that isn't taken. Once all are taken the whole list is open again, so more
// players than names can still start, with repeats.
std::string FakePlayers::pick_name(Rng& rng, const std::set<std::string>& taken) {
  std::vector<std::string_view> free;
  for (auto n : Defs::BOT_NAMES)
    if (!taken.count(std::string(n))) free.push_back(n);
  if (free.empty()) free.assign(Defs::BOT_NAMES.begin(), Defs::BOT_NAMES.end());
  return std::string(free[std::size_t(rng.randi_range(0, int64_t(free.size()) - 1))]);
}

// Returns the text after FILLER=, from the last such line when there are several, and an empty
// string when the file can't be opened or has none.
std::string FakePlayers::filler_of(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "";
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077))
    std::fprintf(stderr, "loadtest: %s can be read by others; keep it to its owner (chmod 600)\n", path.c_str());
  std::string word, line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.rfind("FILLER=", 0) == 0) word = line.substr(7);
  }
  return word;
}

FakePlayers::FakePlayers(Options o, std::function<void(const std::string&)> out, SocketMaker maker)
    : o_(std::move(o)), out_(std::move(out)), maker_(std::move(maker)), names_(std::random_device{}()) {
  if (!maker_) own_loop(net::Loop::main());
  if (!o_.secrets.empty()) filler = filler_of(o_.secrets);
  // step divides below and drives the launch loop in frame(), so it must be at least 1.
  o_.step = std::max(1, o_.step);
  o_.first = std::max(0, o_.first);
  // One place per slot of this share, with the division rounded up: n 10, first 1 and step 4 give
  // (9 + 3) / 4 = 3 places, for slots 1, 5 and 9.
  players.resize(o_.n > o_.first ? std::size_t((o_.n - o_.first + o_.step - 1) / o_.step) : 0);
}

FakePlayers::~FakePlayers() = default;

// One poll of the loop a frame reads every socket: a poll from each player
// ran the whole loop once per player.
void FakePlayers::own_loop(net::Loop& loop) {
  loop_ = &loop;
  maker_ = websocket_maker(loop, true);
}

void FakePlayers::_poll_loop() {
  if (loop_) loop_->poll();
}

void FakePlayers::_print(const std::string& line) {
  if (out_) {
    out_(line);
  } else {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
}

// Builds a player for the slot and opens its connection; the caller must store the result. The
// name is kept apart only from this object's open players, so two shares can use the same one.
std::unique_ptr<FakePlayers::Player> FakePlayers::_launch(int slot) {
  std::set<std::string> taken;
  for (const auto& p : players)
    if (p && !p->closed) taken.insert(p->name);
  auto p = std::make_unique<Player>();
  p->name = pick_name(names_, taken);
  p->slot = slot;
  Json levels = Json::object();
  Json allowed = Json::array();
  for (const auto& u : Defs::UNITS) {
    levels[std::string(u.id)] = 3;
    allowed.push_back(std::string(u.id));
  }
  Json join{{"name", p->name}, {"avatar", "rami"}, {"levels", levels}, {"allowed", allowed}, {"bot_level", 3},
            {"filler", filler}};
  p->client = std::make_unique<NetClient>(o_.url, std::move(join), maker_);
  p->client->open();
  p->start_ms = p->launched_ms = now_ms();
  ++reach_->alive;
  ++launched;
  launch_times.push_back(clock);
  return p;
}

// Place counts from 1; 0 means there is no replica or its squad is missing from the ranking. The
// time is held at 1 second or more to keep the rate finite.
void FakePlayers::_result(Player& p) {
  const NetSim* sim = p.client->sim.get();
  int place = 0;
  if (sim) {
    const auto rank = sim->ranking();
    const auto it = std::find(rank.begin(), rank.end(), sim->you);
    if (it != rank.end()) place = int(it - rank.begin()) + 1;
  }
  const double kb_in = double(p.client->bytes_in) / 1024.0;
  const double secs = std::max(1.0, double(now_ms() - p.start_ms) / 1000.0);
  _print(format("%s: finished %d   snapshots %d  received %.1f kB (%.2f kB/s)  sent %.1f kB  ping %.0f ms  decode errors %d",
                p.name, place, sim ? sim->snaps : 0, kb_in, kb_in / secs, double(p.client->bytes_out) / 1024.0,
                p.client->rtt_ms, sim ? sim->decode_errors : -1));
  p.printed = true;
}

void FakePlayers::frame(double dt) {
  clock += dt;
  _poll_loop();
  // A replaced player is polled for one more second so that its close can go out. After an erase
  // the next one has moved to index i, so i stays.
  for (std::size_t i = 0; i < leaving_.size();) {
    leaving_[i].second->client->poll(dt);
    leaving_[i].first -= dt;
    if (leaving_[i].first <= 0.0) leaving_.erase(leaving_.begin() + std::ptrdiff_t(i));
    else ++i;
  }
  // Printed before the first launch and only by the share holding slot 0, so several threads don't
  // repeat it.
  if (launched == 0 && o_.first == 0) {
    const std::string note = load_cap::note(o_.n, o_.per_address);
    if (!note.empty()) _print("loadtest: " + note);
  }
  for (;;) {
    const int slot = o_.first + launched * o_.step;
    // The start time hangs on the slot's number among all players, so shares interleave: with
    // stagger 0.2 and 4 shares, share 1 starts slots 1, 5 and 9 at 0.2, 1.0 and 1.8 s. The 1e-9
    // absorbs rounding in the summed clock.
    if (slot >= o_.n || clock + 1e-9 < double(slot) * o_.stagger) break;
    const std::size_t at = std::size_t(launched);  // _launch counts it
    players[at] = _launch(slot);
  }
  for (auto& pp : players) {
    if (!pp) continue;
    Player& p = *pp;
    NetClient& c = *p.client;
    c.poll(dt);
    if (p.closed) continue;
    if (!p.opened && c.state != "connecting" && c.state != "failed") {
      p.opened = true;
      reach_->met = true;
    }
    NetSim* sim = c.sim.get();
    // Runs once per player, at the first frame that has a replica in play. start_ms moves here so
    // that the time in _result starts with the match. With seed 7, slot 3 gets the bot seed 703.
    if (c.state == "playing" && sim && !p.bot) {
      sim->interpolate_on = false;
      p.bot = std::make_unique<BotBrain>(*sim, sim->you, o_.seed * 100 + p.slot);
      p.start_ms = now_ms();
      if (!o_.quiet)
        _print(format("%s: in match %d as squad %d with %d people", p.name, c.start.value("match", int64_t(0)), sim->you,
                      c.start.contains("humans") && c.start["humans"].is_array() ? int(c.start["humans"].size()) : 0));
    }
    const bool alive = sim && sim->you >= 0 && std::size_t(sim->you) < sim->squads.size() &&
                       sim->squads[std::size_t(sim->you)]->alive;
    if (c.state == "playing" && p.bot && alive) {
      // The bot runs in fixed ticks whatever the frame took: a frame of 2.5 ticks updates it twice
      // and carries half a tick over.
      p.acc += dt;
      while (p.acc >= Defs::TICK) {
        p.bot->update(Defs::TICK);
        p.acc -= Defs::TICK;
      }
    }
    // The replica's events are the screen's to take once a frame; with no
    // screen they piled up for the whole match (most of a player's memory).
    if (sim) sim->events.clear();
    // A knocked-out player is reported as soon as its stats are in but stays connected until the
    // match is over; printed keeps it to one line.
    if (!p.printed && (c.state == "over" || (c.state == "playing" && sim && !alive && !c.stats.empty())))
      _result(p);
    if (c.state == "over") {
      c.close();
      p.closed = true;
      --reach_->alive;
      ++finished;
    } else if (c.state == "failed") {
      p.closed = true;
      ++finished;
      ++failed;
      // This player is still counted in alive here, hence the - 1. With the decrement moved above
      // this test, it would be taken off twice.
      if (load_cap::refused(c.error, now_ms() - p.launched_ms, NetClient::CONNECT_MS, reach_->met.load(),
                            reach_->alive.load() - 1, o_.per_address)) {
        ++refused;
        _print(load_cap::refused_line(p.name, o_.per_address));
      } else {
        _print(format("%s: failed (%s)", p.name, c.error));
      }
      --reach_->alive;
    }
  }
  if (o_.repeat) {
    for (auto& pp : players)
      if (pp && pp->closed) {
        // The slot is read before the move empties pp. _launch then skips the empty place when it
        // collects the names in use, while the old player lives on in leaving_.
        const int slot = pp->slot;
        leaving_.emplace_back(1.0, std::move(pp));
        pp = _launch(slot);
      }
  }
  _poll_loop();  // what the frame sent leaves now
}

int FakePlayers::threads() const {
  if (!loop_) return 1;  // a test's sockets live on its own loop
  if (o_.threads > 0) return std::min(o_.threads, std::max(1, o_.n));
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cores = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  // The affinity mask gives the cores this process may use, not all that the machine has. Rounded
  // up, 1000 players give 4 threads and 1001 give 5, cut to those cores.
  return std::clamp((o_.n + 249) / 250, 1, std::max(1, cores));
}

void FakePlayers::_play(const std::function<void()>& each_second) {
  using clk = std::chrono::steady_clock;
  auto last = clk::now(), last_read = last;
  frame(0.0);
  while (!done()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
    const auto now = clk::now();
    frame(std::chrono::duration<double>(now - last).count());
    last = now;
    if (each_second && now - last_read >= std::chrono::seconds(1)) {
      last_read = now;
      each_second();
    }
  }
  // A closed connection says goodbye on later polls: let it go out.
  for (int i = 0; i < 50; ++i) {
    _poll_loop();
    for (auto& p : players)
      if (p) p->client->poll(0.004);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
}

void FakePlayers::_summary(ServerWatch& watch, const std::function<void(ServerWatch::Phase)>& read_status,
                           int failed_all, int refused_all) {
  // On Linux ru_maxrss is in KiB. Like the CPU time it covers the whole process, so all shares are
  // in it.
  rusage ru{};
  ::getrusage(RUSAGE_SELF, &ru);
  const double cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
  const std::string turned =
      refused_all > 0 ? format(" (%d refused at the server's cap from one address)", refused_all) : std::string();
  _print(format("loadtest: %d players, %d failed%s;  own CPU %.1f s, memory peak %.0f MB (%.0f kB a player)", o_.n,
                failed_all, turned, cpu, double(ru.ru_maxrss) / 1024.0, double(ru.ru_maxrss) / double(std::max(1, o_.n))));
  if (!o_.status.empty()) {
    // The server rewrites its status every 5 s: its memory once the load has gone.
    std::this_thread::sleep_for(std::chrono::duration<double>(o_.after));
    read_status(ServerWatch::After);
    const std::string l = watch.line(o_.after);
    _print(l.empty() ? format("server: no status could be read from %s", o_.status) : l);
  }
}

int FakePlayers::run() {
  const int k = threads();
  if (k > 1) return _run_threads(k);
  ServerWatch watch;
  const auto read_status = [&](ServerWatch::Phase phase) {
    if (o_.status.empty()) return;
    if (auto text = files::read_text(o_.status)) watch.read(json_parse(*text), phase);
  };
  // Must come before any player connects: this reading gives the idle memory.
  read_status(ServerWatch::Before);
  _play([&] { read_status(ServerWatch::During); });
  _summary(watch, read_status, failed, refused);
  return exit_code();
}

// One loop for thousands of sockets made the tool a single thread that read
// late, and every server thread woke that one waiter: each share of the
// players plays on a thread and loop of its own.
int FakePlayers::_run_threads(int k) {
  // loop is declared first so that it is destroyed last: the players' sockets run on it.
  struct Part {
    std::unique_ptr<net::Loop> loop;
    std::unique_ptr<FakePlayers> players;
  };
  std::vector<Part> parts(static_cast<std::size_t>(k));
  for (int g = 0; g < k; ++g) {
    // The slots are dealt out like cards: 10 players over 4 threads give 0, 4, 8, then 1, 5, 9,
    // then 2, 6, then 3, 7. The status path is cleared because the calling thread alone reads the
    // file.
    Options o = o_;
    o.threads = 1;
    o.first = g;
    o.step = k;
    o.status.clear();
    Part& part = parts[std::size_t(g)];
    part.loop = std::make_unique<net::Loop>();
    part.players = std::make_unique<FakePlayers>(o, out_, nullptr);
    // One shared record lets a share judge a failed connection by the players the whole tool has
    // open, not just its own.
    part.players->reach_ = reach_;
    // Replaces the main loop the constructor chose, which must happen before the share's first
    // frame opens a socket.
    part.players->own_loop(*part.loop);
  }
  ServerWatch watch;
  const auto read_status = [&](ServerWatch::Phase phase) {
    if (o_.status.empty()) return;
    if (auto text = files::read_text(o_.status)) watch.read(json_parse(*text), phase);
  };
  read_status(ServerWatch::Before);
  // The counter lets this thread keep reading the status while the shares play. It doesn't replace
  // the joins below, after which the shares' plain counters can be read.
  std::atomic<int> playing{k};
  std::vector<std::thread> threads;
  for (Part& part : parts)
    threads.emplace_back([&part, &playing] {
      part.players->_play({});
      playing.fetch_sub(1);
    });
  using clk = std::chrono::steady_clock;
  auto last_read = clk::now();
  while (playing.load() > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (clk::now() - last_read >= std::chrono::seconds(1)) {
      last_read = clk::now();
      read_status(ServerWatch::During);
    }
  }
  for (auto& t : threads) t.join();
  int failed_all = 0, refused_all = 0;
  for (const Part& part : parts) {
    failed_all += part.players->failed;
    refused_all += part.players->refused;
  }
  // Copied here because exit_code() is asked of this object, which played no one itself.
  failed = failed_all;
  refused = refused_all;
  _summary(watch, read_status, failed_all, refused_all);
  return exit_code();
}

}  // namespace qv
