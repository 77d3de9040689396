// qorvane-loadtest: simulated players against a running match server.
#include <csignal>
#include <cstdio>

#include "server/bench_options.hpp"
#include "server/fake_players.hpp"

int main(int argc, char** argv) {
  // Answered before the flags are read, so help prints even beside a flag that would be refused.
  if (qv::help_asked(argc, argv)) {
    qv::print_help(qv::tool_help(qv::FakePlayers::flag_table()));
    return 0;
  }
  std::vector<std::string> problems;
  const qv::Json opts = qv::read_tool_flags(qv::FakePlayers::defaults(), qv::tool_args(argc, argv), &problems);
  if (!problems.empty()) return qv::refuse_flags("qorvane-loadtest", problems);
  qv::tool_quiet_process();
  qv::tool_raise_fd_limit("loadtest");
  // A write to a connection the server has closed then returns an error instead of ending the
  // process.
  std::signal(SIGPIPE, SIG_IGN);
  qv::FakePlayers players(qv::FakePlayers::options_of(opts));
  return players.run();
}
