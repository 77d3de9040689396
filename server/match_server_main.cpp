// qorvane-server: the headless match server.
#include <csignal>
#include <memory>

#include "core/args.hpp"
#include "core/format.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "server/bench_options.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"

namespace {
// The handler does nothing but set this flag, since little else is allowed inside a signal
// handler. The main loop reads it between passes.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// Three thousand sockets need more descriptors than the usual soft limit.
void raise_descriptors() {
  const int64_t n = qv::raise_fd_limit();
  // A negative result gives no warning. The server starts either way, with room for fewer players.
  if (n >= 0 && n < qv::FD_WANTED)
    qv::srv::warn(qv::format("descriptor limit %d is under %d: fewer players can connect", n, qv::FD_WANTED));
}
}  // namespace

int main(int argc, char** argv) {
  if (qv::help_asked(argc, argv)) {
    qv::print_help(qv::help_lines(qv::ServerCfg::flag_table()), {qv::MatchServer::status_help()});
    return 0;
  }
  const qv::Args args = qv::Args::parse(argc, argv);
  std::vector<std::string> problems;
  qv::ServerCfg cfg = qv::ServerCfg::from_args(args, &problems);
  if (!problems.empty()) return qv::refuse_flags("qorvane-server", problems);
  // Raised before the listener is made, so the new limit already holds when sockets open.
  raise_descriptors();
  qv::net::Loop& loop = qv::net::Loop::main();
  // The request callback below holds a copy of this pointer, so the client lives as long as the
  // callback does.
  auto http = std::make_shared<qv::net::HttpClient>(loop);
  qv::MatchServer server(cfg, qv::make_ws_listener(loop, cfg),
                         [http](qv::net::HttpRequest r, qv::MatchAccounts::HttpDone d) { http->request(std::move(r), std::move(d)); });
  if (!server.start()) return 1;
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  // Writing to a socket whose peer has gone then fails with an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  while (!g_stop) server.pass();
  server.shutdown(10.0);
  return 0;
}
