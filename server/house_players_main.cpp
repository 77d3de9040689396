// qorvane-house: plays the house accounts beside the match server.
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <cstdio>

#include "core/format.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "server/accounts.hpp"
#include "server/bench_options.hpp"
#include "server/house_players.hpp"
#include "server/server_dirs.hpp"

namespace {
// The handler does no more than set this flag, the kind of object a signal handler may write; the
// callback given to run reads it after each poll, so a signal ends the loop between polls.
volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

// Pool and secrets files hold sign-in ids and keys: only their owner should read them.
void warn_open(const std::string& path, bool quiet) {
  struct stat st {};
  // The mask keeps the group and other bits: mode 0640 leaves 0040 and warns, 0600 leaves 0 and
  // does not. A path that stat cannot find, an empty one included, gives no warning here.
  if (!quiet && ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0077) != 0)
    std::printf("house: %s can be read by others: chmod 600 it\n", path.c_str());
}
}  // namespace

int main(int argc, char** argv) {
  if (qv::help_asked(argc, argv)) {
    qv::print_help(qv::tool_help(qv::HousePlayers::flag_table()));
    return 0;
  }
  std::vector<std::string> problems;
  const qv::Json flags = qv::read_tool_flags(qv::HousePlayers::flag_defaults(), qv::tool_args(argc, argv), &problems);
  if (!problems.empty()) return qv::refuse_flags("qorvane-house", problems);
  qv::tool_quiet_process();
  qv::tool_raise_fd_limit("house");
  // Writing to a connection the peer has closed raises SIGPIPE, which ends the process by default;
  // ignored, the write fails with an error instead.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  const bool quiet = qv::json_bool(flags, "quiet", false);
  const std::filesystem::path dir = qv::server_secrets_dir();
  std::string pool = qv::json_str(flags, "pool", ""), secrets = qv::json_str(flags, "secrets", "");
  // A path given by flag wins; with neither a flag nor a secrets folder the path stays empty.
  if (pool.empty() && !dir.empty()) pool = (dir / "house.json").string();
  if (secrets.empty() && !dir.empty()) secrets = (dir / "nakama.env").string();
  warn_open(pool, quiet);
  warn_open(secrets, quiet);
  qv::net::HttpClient http(qv::net::Loop::main());
  qv::HousePlayers house(flags, qv::HousePlayers::read_pool(pool), qv::HousePlayers::read_lines("server/house_lines.json"),
                         qv::MatchAccounts::read_key(secrets),
                         qv::HousePlayers::read_server_key(qv::json_str(flags, "online", "")),
                         qv::HousePlayers::real_io(http));
  house.run([] {
    qv::net::Loop::main().poll();
    return g_stop != 0;
  });
  return 0;
}
