// qorvane-loadtest: simulated players against a running match server.
#include <csignal>
#include <cstdio>

#include "server/bench_options.hpp"
#include "server/fake_players.hpp"

int main(int argc, char** argv) {
  if (qv::help_asked(argc, argv)) {
    qv::print_help(qv::tool_help(qv::FakePlayers::flag_table()));
    return 0;
  }
  qv::tool_quiet_process();
  qv::tool_raise_fd_limit("loadtest");
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> notes;
  const qv::Json opts = qv::ToolOptions{}.read(qv::FakePlayers::defaults(), qv::tool_args(argc, argv), &notes);
  for (const auto& n : notes) std::fprintf(stderr, "loadtest: %s\n", n.c_str());
  qv::FakePlayers players(qv::FakePlayers::options_of(opts));
  return players.run();
}
