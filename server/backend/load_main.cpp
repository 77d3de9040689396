// qorvane-backend-load: a bounded loopback load on the backend stand-in
// (--help lists the flags). The paced load: each client calls "progress",
// "act" (10 moves), "social" (league) and the board in turn, one call every
// `every` seconds, with p50 and p99 per procedure; --saturate then keeps 16
// "act" calls in flight for the same time and gives calls a second.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <unistd.h>
#include <vector>

#include "core/args.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "server/backend/secrets.hpp"
#include "server/backend/service.hpp"
#include "server/flag_table.hpp"

namespace {

using qv::Json;
using Clock = std::chrono::steady_clock;

// Steady clock, so a change of the wall clock during a run cannot bend the timings.
double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// One simulated player. A call's callback holds a reference to its Client, so the vector of
// clients must not grow or move while calls are in flight.
struct Client {
  std::string token;
  int step = 0;
  // Counts the moves made so far, so that each move of this client gets an id of its own.
  uint64_t mids = 0;
  // The paced load sends the next call at this time, or later if the last one is still unanswered.
  Clock::time_point due;
  bool busy = false;
};

struct Load {
  qv::net::Loop& loop;
  qv::net::HttpClient http;
  std::string base;
  std::string server_key;
  // Milliseconds from send to answer, kept by procedure name. Calls that failed are timed as well.
  std::map<std::string, std::vector<double>> lat;
  // Counts answers other than 200 to calls made through send(); sign_in() judges its own.
  int failures = 0;

  Load(qv::net::Loop& l, std::string b, std::string k) : loop(l), http(l), base(std::move(b)), server_key(std::move(k)) {}

  // Returns at once; `done` runs later, when the loop delivers the answer, so whatever it captures
  // must live until then.
  void post(const std::string& path, const std::string& auth, const Json& body,
            std::function<void(int, const Json&)> done) {
    qv::net::HttpRequest req;
    req.method = "POST";
    req.url = base + path;
    req.headers = {{"Authorization", auth}, {"Content-Type", "application/json"}};
    req.body = qv::json_dump(body);
    req.timeout_ms = 10000;
    http.request(req, [done = std::move(done)](qv::net::HttpResult r) { done(r.status, qv::json_parse(r.body)); });
  }

  // Works in two rounds, each waited out in full: first every client gets a token, then every
  // client sends "begin". The callbacks hold references to `left` and `clients`, so the function
  // may not return while an answer is outstanding. False when a client got no token.
  bool sign_in(std::vector<Client>& clients) {
    size_t left = clients.size();
    for (size_t i = 0; i < clients.size(); ++i) {
      // The server key goes as the user name of Basic authentication, with an empty password. The
      // device id carries the process id, so a later run against the same backend does not
      // normally meet this run's accounts.
      post("/v2/account/authenticate/device?create=true", "Basic " + qv::net::base64_encode(server_key + ":"),
           Json{{"id", "d-load-client-" + std::to_string(i) + "-" + std::to_string(::getpid())}},
           [&, i](int status, const Json& a) {
             if (status == 200) clients[i].token = qv::json_str(a, "token");
             --left;
           });
    }
    while (left > 0) loop.wait(10);
    // All answers are in by now, so returning here leaves no callback pointing at `left`.
    for (auto& c : clients) {
      if (c.token.empty()) return false;
    }
    // Only the arrival of these answers is counted; their status does not change the result.
    left = clients.size();
    for (auto& c : clients) {
      post("/v2/rpc/act?unwrap", "Bearer " + c.token, Json{{"do", "begin"}, {"name", ""}, {"tutorial", true}},
           [&](int, const Json&) { --left; });
    }
    while (left > 0) loop.wait(10);
    return true;
  }

  // Ten moves that alternate between an emote and an avatar, the emote first. Even i gives emote
  // slots 0, 2, 1, 0, 2 for i = 0, 2, 4, 6, 8.
  Json moves(Client& c) {
    Json list = Json::array();
    for (int i = 0; i < 10; ++i) {
      // Sixteen hex digits and the closing zero. A client's first batch has the ids
      // 0000000000000001 to 000000000000000a.
      char mid[17];
      std::snprintf(mid, sizeof mid, "%016llx", static_cast<unsigned long long>(++c.mids));
      list.push_back(i % 2 ? Json{{"do", "set_avatar"}, {"id", i % 4 ? "rami" : "sayyaf"}, {"mid", mid}}
                           : Json{{"do", "set_emote"}, {"i", i % 3}, {"word", "w" + std::to_string(i)}, {"mid", mid}});
    }
    return Json{{"moves", list}};
  }

  // Sends one call and records its time under the procedure's name. `after` runs once the answer
  // is counted and the client is free again, so it may send the next call itself.
  void send(Client& c, int step, std::function<void()> after) {
    // In the order of the switch below. "league" and "mini_state" both go to "social" but are
    // timed apart.
    static const char* names[] = {"progress", "act", "league", "mini_state"};
    std::string path;
    Json body;
    switch (step % 4) {
      case 0: path = "progress"; body = Json{{"quests", 2}}; break;
      case 1: path = "act"; body = moves(c); break;
      case 2: path = "social"; body = Json{{"do", "league"}}; break;
      default: path = "social"; body = Json{{"do", "mini_state"}}; break;
    }
    const std::string name = names[step % 4];
    // Taken after the body is built, so making the moves is not part of the measured time.
    const auto t0 = Clock::now();
    c.busy = true;
    post("/v2/rpc/" + path + "?unwrap", "Bearer " + c.token, body, [this, &c, name, t0, after](int status, const Json&) {
      lat[name].push_back(ms_since(t0));
      if (status != 200) ++failures;
      c.busy = false;
      after();
    });
  }
};

// The values as given on the command line; main() clamps the numbers before using them.
struct Settings {
  std::string url;
  std::string secrets;
  bool self = false;
  int clients = 200;
  double every = 0.5;
  double seconds = 20;
  bool saturate = false;
};

std::span<const qv::Flag<Settings>> flag_table() {
  using S = Settings;
  // Static, because the returned span only points at the table.
  static const qv::Flag<S> table[] = {
      {"url", &S::url, "a running backend (empty: one started in this process)"},
      {"secrets", &S::secrets, "the running backend's secrets file"},
      {"self", &S::self, "start a backend in this process, in a temporary folder"},
      {"clients", &S::clients, "clients of the paced load (1 to 2000)"},
      {"every", &S::every, "seconds between one client's calls"},
      {"seconds", &S::seconds, "seconds the load lasts (and the saturation after it)"},
      {"saturate", &S::saturate, "then as many act calls as answered, 16 in flight"},
  };
  return table;
}

// The in-process backend's folder, gone however the run ends.
struct TempDir {
  // Empty until main() starts its own backend, and then there is nothing to remove.
  std::filesystem::path path;
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
};

// Takes a copy, so sorting leaves the caller's order alone. The index is p times the count,
// rounded down: of 10 values, 0.5 picks index 5 and 0.99 picks index 9, the largest. No values
// give 0.
double pct(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  if (help_asked(argc, argv)) {
    print_help(help_lines(flag_table()));
    return 0;
  }
  Settings set;
  std::vector<std::string> problems;
  read_flags(flag_table(), Args::parse(argc, argv), set, &problems);
  if (!problems.empty()) return refuse_flags("qorvane-backend-load", problems);
  // At least one client, since the code below divides by the number of clients.
  const int clients_n = std::clamp(set.clients, 1, 2000);
  const double every = std::clamp(set.every, 0.01, 10.0);
  const double seconds = std::clamp(set.seconds, 1.0, 600.0);
  net::Loop& loop = net::Loop::main();
  // Declared before `own`, so on every return the backend is destroyed first and its folder
  // removed after.
  TempDir tmp;
  std::unique_ptr<backend::BackendServer> own;
  std::string base = set.url;
  std::string key;
  // --self wins over a given --url.
  if (set.self || base.empty()) {
    tmp.path = std::filesystem::temp_directory_path() / ("qv_backend_load_" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::create_directories(tmp.path, ec);
    backend::Config cfg;
    cfg.db_path = (tmp.path / "load.db").string();
    cfg.server_key = "load-server-key";
    cfg.http_key = "load-http-key";
    cfg.per_address = 0;  // every client of the load is on this host
    // Shares the loop with the clients, so the waits below drive both sides and the times include
    // the backend's work in this same process.
    own = std::make_unique<backend::BackendServer>(loop);
    if (!own->start(cfg)) return 1;
    base = "http://127.0.0.1:" + std::to_string(own->port());
    key = cfg.server_key;
  } else {
    backend::Secrets s;
    if (!backend::load_secrets(set.secrets, s)) return 2;
    key = s.server_key;
  }
  Load load(loop, base, key);
  std::vector<Client> clients(static_cast<size_t>(clients_n));
  if (!load.sign_in(clients)) {
    std::fprintf(stderr, "sign-in failed\n");
    return 3;
  }
  // Paced: client i starts at i * every / n, then one call every `every`.
  const auto start = Clock::now();
  for (size_t i = 0; i < clients.size(); ++i) {
    // Spreads the first calls over one interval instead of sending them in a burst: with 200
    // clients and 0.5 s, client 1 starts 2500 microseconds after client 0.
    clients[i].due = start + std::chrono::microseconds(static_cast<int64_t>(every * 1e6 * i / clients.size()));
  }
  while (ms_since(start) < seconds * 1000) {
    const auto now = Clock::now();
    for (auto& c : clients) {
      if (!c.busy && now >= c.due) {
        // Moves on from the planned time, not from now, so a late answer does not lower the rate:
        // the client catches up, one call at a time.
        c.due += std::chrono::microseconds(static_cast<int64_t>(every * 1e6));
        load.send(c, c.step++, [] {});
      }
    }
    loop.wait(1);
  }
  while (std::any_of(clients.begin(), clients.end(), [](const Client& c) { return c.busy; })) loop.wait(5);
  std::printf("paced: %d clients, a call every %.2f s, %.0f s; failures %d\n", clients_n, every, seconds, load.failures);
  for (const auto& [name, v] : load.lat) {
    std::printf("  %-9s calls %6zu  p50 %7.2f ms  p99 %7.2f ms\n", name.c_str(), v.size(), pct(v, 0.5), pct(v, 0.99));
  }
  if (set.saturate) {
    // Drops the paced times, so that "act" below holds only the saturated calls. The failure count
    // runs on over both parts.
    load.lat.clear();
    const int in_flight = 16;
    size_t done = 0;
    const auto t0 = Clock::now();
    // Each answer sends the next call of its chain until the time is up; 16 chains keep 16 calls
    // in flight. A chain steps by 16, so chain 3 uses clients 3, 19, 35 and so on, wrapping at the
    // end.
    std::function<void(size_t)> again = [&](size_t i) {
      if (ms_since(t0) >= seconds * 1000) return;
      Client& c = clients[i % clients.size()];
      // Step 1 is "act" in send().
      load.send(c, 1, [&, i] {
        ++done;
        again(i + in_flight);
      });
    };
    for (int i = 0; i < in_flight; ++i) again(static_cast<size_t>(i));
    // Also waits for the last answers, as their callbacks refer to `again` and `done` in this
    // block.
    while (ms_since(t0) < seconds * 1000 || std::any_of(clients.begin(), clients.end(), [](const Client& c) { return c.busy; })) {
      loop.wait(1);
    }
    // Divides by the time really passed, since answers that came after the deadline are in `done`
    // too: 4000 calls in 20 s give 200.
    std::printf("saturated: %.0f act calls/s (10 moves each), p50 %.2f ms, p99 %.2f ms\n",
                static_cast<double>(done) / (ms_since(t0) / 1000), pct(load.lat["act"], 0.5), pct(load.lat["act"], 0.99));
  }
  own.reset();
  // One failed call in either part is enough for exit code 4.
  return load.failures == 0 ? 0 : 4;
}
