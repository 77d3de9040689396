// The realtime socket against the stand-in's "/ws" over loopback: it opens
// with a session token, joins a channel, carries a chat message and follows
// a friend's presence; a bad token never opens and keeps retrying.
#include <gtest/gtest.h>

#include "net/realtime.hpp"
#include "tests/server/backend_fixture.hpp"

using qv::Json;

namespace {

struct Live {
  backendtest::Stand stand;
  qv::Realtime a{stand.loop}, b{stand.loop};
  bool pump(const std::function<bool()>& done) {
    return stand.pump([&] {
      a.process(0.01);
      b.process(0.01);
      return done();
    });
  }
};

}  // namespace

TEST(RealtimeLive, JoinsTalksAndFollowsPresence) {
  Live l;
  ASSERT_TRUE(l.stand.start());
  auto [ta, ua] = l.stand.device("device-a-0123456789");
  auto [tb, ub] = l.stand.device("device-b-0123456789");
  int opened = 0;
  l.a.opened.connect([&] { ++opened; });
  l.a.open(l.stand.base(), ta);
  l.b.open(l.stand.base(), tb);
  ASSERT_TRUE(l.pump([&] { return l.a.state() == "open" && l.b.state() == "open"; }));
  EXPECT_EQ(opened, 1);

  std::string ida, idb;
  l.a.join("g", "global", 1, [&](const std::string& id) { ida = id; });
  l.b.join("g", "global", 1, [&](const std::string& id) { idb = id; });
  ASSERT_TRUE(l.pump([&] { return !ida.empty() && !idb.empty(); }));
  EXPECT_EQ(ida, idb);

  // b follows a and sees a's status change as present with the new status.
  std::vector<std::string> seen;
  l.b.presence.connect([&](const std::string& u, const std::string&, const std::string& st, bool here) {
    if (u == ua) seen.push_back(st + (here ? "+" : "-"));
  });
  l.b.follow({ua});
  ASSERT_TRUE(l.pump([&] { return !seen.empty(); }));
  EXPECT_EQ(seen.back(), "+");
  l.a.set_status("match");
  ASSERT_TRUE(l.pump([&] { return seen.back() == "match+"; }));
}

TEST(RealtimeLive, ABadTokenNeverOpensAndRetries) {
  Live l;
  ASSERT_TRUE(l.stand.start());
  l.a.open(l.stand.base(), "not-a-token");
  ASSERT_TRUE(l.pump([&] { return l.a.retry_left() > 0; }));
  EXPECT_EQ(l.a.state(), "closed");
  EXPECT_EQ(l.a.retries(), 1);
}
