// --proxy may be given more than once, takes ranges, and --help shows it.
#include <gtest/gtest.h>

#include "server/match_server.hpp"

// Each argument list goes through qv::Args into ServerCfg::from_args, and both results are
// compared: the proxy list that was kept and the problems that were reported. The table holds
// accepted input, so its problem list stays empty; a rejected range and the help text follow.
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
      {{"--proxy=10.0.0.0/8", "--proxy=2001:db8::/32"}, {"10.0.0.0/8", "2001:db8::/32"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> problems;
    EXPECT_EQ(qv::ServerCfg::from_args(qv::Args(c.args), &problems).proxy, c.proxies)
        << ::testing::PrintToString(c.args);
    EXPECT_EQ(problems, std::vector<std::string>{});
  }
  std::vector<std::string> problems;
  EXPECT_EQ(qv::ServerCfg::from_args(qv::Args({"--proxy=10.0.0.1/8", "--proxy=10.0.0.2"}), &problems).proxy,
            std::vector<std::string>{"10.0.0.2"});
  EXPECT_EQ(problems,
            std::vector<std::string>{
                "--proxy wants an address or a range such as 10.0.0.0/8 or 2001:db8::/32, not \"10.0.0.1/8\""});
  const std::string help = qv::help_text(qv::help_lines(qv::ServerCfg::flag_table()));
  EXPECT_NE(help.find("--proxy=<address>"), std::string::npos) << help;
}
