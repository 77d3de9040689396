// --proxy may be given more than once, and --help shows it.
#include <gtest/gtest.h>

#include "server/match_server.hpp"

TEST(ProxyFlag, EveryOccurrenceIsKeptInOrder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> proxies;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--proxy=10.0.0.1"}, {"10.0.0.1"}},
      {{"--proxy=10.0.0.1", "--port=9", "--proxy=fd00::7"}, {"10.0.0.1", "fd00::7"}},
      {{"--proxy=10.0.0.1", "--", "--proxy=10.0.0.2"}, {"10.0.0.1"}},  // after "--" nothing is a flag
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qv::ServerCfg::from_args(qv::Args(c.args)).proxy, c.proxies) << ::testing::PrintToString(c.args);
  }
  const std::string help = qv::help_text(qv::help_lines(qv::ServerCfg::flag_table()));
  EXPECT_NE(help.find("--proxy=<address>"), std::string::npos) << help;
}
