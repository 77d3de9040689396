// The live shots' two plain rules: which addresses they take (they post
// made-up results, so only a backend and a match server on this machine) and
// how the secrets file reads.
#include <gtest/gtest.h>

#include "app/dev/dev.hpp"
#include "app/dev/probe.hpp"

namespace qv::dev {
namespace {

TEST(LiveShotRules, OnlyAddressesOnThisMachineAreTaken) {
  struct Case {
    const char *backend, *match;
    bool taken;
  };
  const Case cases[] = {
      {"http://127.0.0.1:7350", "", true},
      {"http://localhost:7351", "ws://127.0.0.1:8070", true},
      {"http://[::1]:7350", "ws://[::1]:8071", true},
      {"http://192.0.2.7:7350", "", false},
      {"https://api.example.com", "ws://127.0.0.1:8070", false},
      {"http://127.0.0.1:7350", "wss://play.example.com", false},
      {"", "", false},
      {"not a url", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(live_guard(c.backend, c.match).empty(), c.taken) << c.backend << " " << c.match;
}

TEST(LiveShotRules, SecretsFileReadsTrimmedKeyValueLines) {
  const auto env = read_env_text(
      "SERVER_KEY=abc\n  HTTP_KEY =  s3cr=et  \r\n=nokey\n# a comment line\nEMPTY=\nnot a pair\nK=last");
  EXPECT_EQ(env.at("SERVER_KEY"), "abc");
  EXPECT_EQ(env.at("HTTP_KEY"), "s3cr=et");  // only the first "=" splits
  EXPECT_EQ(env.at("EMPTY"), "");
  EXPECT_EQ(env.at("K"), "last");
  EXPECT_EQ(env.count(""), 0u);
  EXPECT_EQ(env.size(), 4u);
  EXPECT_TRUE(read_env_text("").empty());
}

}  // namespace
}  // namespace qv::dev
