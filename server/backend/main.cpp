// qorvane-backend: the game backend stand-in on one port (--help lists the flags).
#include <csignal>
#include <span>
#include <vector>
#include <sstream>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/net/loop.hpp"
#include "platform/net/server.hpp"
#include "server/backend/secrets.hpp"
#include "server/backend/service.hpp"
#include "server/flag_table.hpp"
#include "server/server_dirs.hpp"

namespace {
// The type a signal handler may write; main() reads it between waits.
volatile std::sig_atomic_t g_stop = 0;
// Only sets the flag, so the shutdown itself runs in main() and not inside the handler.
void on_signal(int) { g_stop = 1; }

// The flags as given. An empty db or secrets path stands for the default one, which main() fills
// in.
struct Settings {
  int port = 7350;
  std::string bind = "127.0.0.1";
  std::string db;
  std::string secrets;
  std::string seed;
  int token_life = 7200;
  std::string origins;
  int per_address = 32;
  std::vector<std::string> proxy;
  double header_time = 5.0;
};

// Ties each flag to the Settings field it fills; --proxy also brings its own check of the value.
std::span<const qv::Flag<Settings>> flag_table() {
  using S = Settings;
  static const qv::Flag<S> table[] = {
      {"port", &S::port, "the port to listen on (0: one the system picks)"},
      {"bind", &S::bind, "the address to listen on"},
      {"db", &S::db, "the database (empty: backend.db in the server's data folder)"},
      {"secrets", &S::secrets, "the keys, made when missing (empty: ~/.config/talvek/nakama.env)"},
      {"seed", &S::seed, "a JSON file of accounts to load at start"},
      {"token-life", &S::token_life, "seconds a session token lasts"},
      {"origins", &S::origins, "browser origins that may call, comma-separated (empty: loopback only)"},
      {"per-address", &S::per_address, "open connections from one address (0: no cap; load tests on one host)"},
      {"proxy", &S::proxy, qv::PROXY_ABOUT, qv::net::proxy_range_ok, qv::PROXY_WANTS},
      {"header-time", &S::header_time, "seconds a new connection has to send its request or upgrade"},
  };
  return table;
}

// A default path inside `dir`, the folder made (0700) when missing; empty
// when there is no such folder, with the reason logged.
std::string default_in(const std::filesystem::path& dir, const char* file, const char* flag) {
  if (dir.empty()) {
    qv::log::f("BACKEND", "HOME is not set: give --%s=<file>", flag);
    return {};
  }
  std::string why;
  if (!qv::make_private_dir(dir, &why)) {
    qv::log::f("BACKEND", "folder for --%s cannot be made: %s", flag, why);
    return {};
  }
  return (dir / file).string();
}
}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  if (help_asked(argc, argv)) {
    print_help(help_lines(flag_table()));
    return 0;
  }
  std::vector<std::string> problems;
  Settings set;
  read_flags(flag_table(), Args::parse(argc, argv), set, &problems);
  if (!problems.empty()) return refuse_flags("qorvane-backend", problems);
  backend::Config cfg;
  // The default folder is made only when no --db is given.
  cfg.db_path = set.db.empty() ? default_in(server_data_dir(), "backend.db", "db") : set.db;
  if (cfg.db_path.empty()) return 1;
  cfg.token_life = set.token_life;
  // A negative number becomes 0, which means no cap.
  cfg.per_address = std::max(0, set.per_address);
  cfg.proxies = set.proxy;
  // Zero or less falls back to the default of 5 seconds.
  cfg.header_time = set.header_time > 0.0 ? set.header_time : 5.0;
  // Splits at commas and drops empty pieces, so "a,,b" gives "a" and "b". Spaces are kept as part
  // of an origin.
  std::stringstream origins(set.origins);
  for (std::string o; std::getline(origins, o, ',');) {
    if (!o.empty()) cfg.origins.push_back(o);
  }
  const std::string secrets_path = set.secrets.empty() ? default_in(server_secrets_dir(), "nakama.env", "secrets") : set.secrets;
  backend::Secrets keys;
  // An empty path means default_in() failed and has logged why.
  if (secrets_path.empty() || !backend::load_secrets(secrets_path, keys)) return 2;
  cfg.server_key = keys.server_key;
  cfg.http_key = keys.http_key;

  backend::BackendServer server;
  if (!server.start(cfg, set.bind, set.port)) return 1;
  // Loaded after the start, which sets up the service, and before the first wait of the loop
  // below.
  if (!set.seed.empty() && !server.service().load_seed(set.seed)) return 3;
  // Asks the server for the port, since --port=0 lets the system pick one.
  log::f("BACKEND", "listening on port %d", server.port());
  // From here on a signal ends the loop below, and the server is stopped in order. Before this
  // line a signal has its default effect.
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  while (!g_stop) net::Loop::main().wait(100);
  server.stop();
  log::line("BACKEND", "stopped");
  return 0;
}
