// qorvane-backend: the game backend stand-in on one port.
//   --port=7350 --db=<file> --secrets=<file> --seed=<file> [--bind=127.0.0.1]
//   [--token-life=7200] [--origins=<origin>,<origin>]
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/net/loop.hpp"
#include "server/backend/secrets.hpp"
#include "server/backend/service.hpp"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

std::string default_secrets() {
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.config/talvek/nakama.env";
}
}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const Args args = Args::parse(argc, argv);
  backend::Config cfg;
  cfg.db_path = args.get("db", "backend.db");
  cfg.token_life = args.get_int("token-life", 7200);
  std::stringstream origins(args.get("origins", ""));
  for (std::string o; std::getline(origins, o, ',');) {
    if (!o.empty()) cfg.origins.push_back(o);
  }
  const std::string secrets_path = args.get("secrets", default_secrets());
  backend::Secrets keys;
  if (!backend::load_secrets(secrets_path, keys)) return 2;
  cfg.server_key = keys.server_key;
  cfg.http_key = keys.http_key;

  backend::BackendServer server;
  const int port = static_cast<int>(args.get_int("port", 7350));
  if (!server.start(cfg, args.get("bind", "127.0.0.1"), port)) return 1;
  const std::string seed = args.get("seed", "");
  if (!seed.empty() && !server.service().load_seed(seed)) return 3;
  log::f("BACKEND", "listening on port %d", server.port());
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  while (!g_stop) net::Loop::main().wait(100);
  server.stop();
  log::line("BACKEND", "stopped");
  return 0;
}
