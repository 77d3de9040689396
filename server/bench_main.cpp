// qorvane-bench: squad matches played inside one process, with a report.
#include <cstdio>

#include "server/bench.hpp"
#include "server/bench_options.hpp"

int main(int argc, char** argv) {
  if (qv::help_asked(argc, argv)) {
    qv::print_help(qv::tool_help(qv::MatchBench::flag_table()));
    return 0;
  }
  std::vector<std::string> problems;
  const qv::Json opts = qv::read_tool_flags(qv::MatchBench::defaults(), qv::tool_args(argc, argv), &problems);
  // A bad flag ends the tool here, before any match is played, so a mistyped option can't yield a
  // report on the wrong settings.
  if (!problems.empty()) return qv::refuse_flags("qorvane-bench", problems);
  // Both switches this turns off are process-wide, so it comes before the first match is built.
  qv::tool_quiet_process();
  qv::MatchBench bench(qv::MatchBench::options_of(opts));
  const qv::MatchBench::Result r = bench.run();
  for (const auto& line : r.lines) std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return r.exit_code;
}
