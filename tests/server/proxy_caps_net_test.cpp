// The per-address cap of both servers behind a reverse proxy and for IPv6
// hosts: a proxy's connections count by the client its X-Forwarded-For names
// (read from the right, past the listed proxies), any other peer's header is
// ignored, and IPv6 clients count by their /64. The backend's sign-in limit
// counts by the same key.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "platform/net/loop.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "tests/platform/net_fixture.hpp"
#include "tests/server/backend_fixture.hpp"

namespace {

constexpr const char* kProxy = "127.0.0.1";
constexpr const char* kOther = "127.0.0.2";
constexpr const char* kProxyB = "127.0.0.3";  // a second proxy in front
// Listed proxies seen only in the header: hops between the client and kProxy.
constexpr const char* kHop = "198.51.100.2";
constexpr const char* kHopV6 = "2001:db8:ff::2";
const std::vector<std::string> kProxies = {kProxy, kProxyB, kHop, kHopV6};

// The X-Forwarded-For lines of a request head, in order.
std::string forwarded_lines(const std::vector<std::string>& forwarded) {
  std::string h;
  for (const std::string& f : forwarded) h += "X-Forwarded-For: " + f + "\r\n";
  return h;
}

// One of the two servers, listening on a free loopback port with a cap per
// address and its proxies, its clock a fake one.
struct Target {
  virtual ~Target() = default;
  virtual qv::net::Loop& loop() = 0;
  virtual int port() = 0;
  virtual std::string head(const std::vector<std::string>& forwarded) = 0;
  virtual std::string answer() = 0;  // the status line a let-in request gets
  virtual qv::clock::FakeClock& clock() = 0;
};

struct MatchTarget : Target {
  MatchTarget(int cap, const std::vector<std::string>& proxies) {
    dir = std::filesystem::temp_directory_path() / ("qv_proxy_ms_" + std::to_string(::getpid()));
    qv::ServerCfg cfg;
    cfg.port = 0;
    cfg.bind = "127.0.0.1";
    cfg.log = dir.string();
    cfg.per_address = cap;
    cfg.proxy = proxies;
    qv::srv::set_line_sink([](bool, std::string_view) {});
    server = std::make_unique<qv::MatchServer>(cfg, qv::make_ws_listener(qv::net::Loop::main(), cfg),
                                               qv::MatchAccounts::Transport{});
    started = server->start();
  }
  ~MatchTarget() override {
    server.reset();
    qv::srv::set_line_sink({});
    std::filesystem::remove_all(dir);
  }
  qv::net::Loop& loop() override { return qv::net::Loop::main(); }
  int port() override { return server->port(); }
  std::string head(const std::vector<std::string>& forwarded) override {
    std::string h = nettest::ws_upgrade(port());
    h.insert(h.size() - 2, forwarded_lines(forwarded));
    return h;
  }
  std::string answer() override { return "HTTP/1.1 101"; }
  qv::clock::FakeClock& clock() override { return fake; }
  qv::clock::FakeClock fake;  // before the server, which reads it
  std::filesystem::path dir;
  std::unique_ptr<qv::MatchServer> server;
  bool started = false;
};

struct BackendTarget : Target {
  BackendTarget(int cap, const std::vector<std::string>& proxies) {
    st.cfg.per_address = cap;
    st.cfg.proxies = proxies;
    started = st.start();
  }
  qv::net::Loop& loop() override { return st.loop; }
  int port() override { return st.server->port(); }
  std::string head(const std::vector<std::string>& forwarded) override {
    return "GET /nothing-here HTTP/1.1\r\nHost: h\r\n" + forwarded_lines(forwarded) + "\r\n";
  }
  std::string answer() override { return "HTTP/1.1 404"; }
  qv::clock::FakeClock& clock() override { return st.clock_; }
  backendtest::Stand st;
  bool started = false;
};

class ProxyCaps : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    start(2);
  }
  // A fresh server with this cap per address.
  void start(int cap, const std::vector<std::string>& proxies = kProxies) {
    held.clear();
    target.reset();  // its fake clock goes before the next one comes
    if (std::string(GetParam()) == "match") {
      auto m = std::make_unique<MatchTarget>(cap, proxies);
      ASSERT_TRUE(m->started);
      target = std::move(m);
    } else {
      auto b = std::make_unique<BackendTarget>(cap, proxies);
      ASSERT_TRUE(b->started);
      target = std::move(b);
    }
  }
  void TearDown() override {
    held.clear();
    target.reset();
    qv::log::set_sink({});
  }
  // A connection from `from` sending one request head; true when it is
  // answered and stays open, false when the server refuses it.
  bool let_in(const char* from, const std::string& forwarded) {
    return let_in(from, forwarded.empty() ? std::vector<std::string>{} : std::vector<std::string>{forwarded});
  }
  bool let_in(const char* from, const std::vector<std::string>& forwarded) {
    held.push_back(std::make_unique<nettest::RawClient>(target->port(), 0, from));
    nettest::RawClient& c = *held.back();
    c.send(target->loop(), target->head(forwarded));
    const std::string answer = target->answer();
    EXPECT_TRUE(nettest::pump(target->loop(), [&] {
      c.drain();
      return c.closed || c.got.find("\r\n\r\n") != std::string::npos;
    }));
    return !c.closed && c.got.rfind(answer, 0) == 0;
  }
  bool logged(std::string_view part) const { return count_logged(part) > 0; }
  int count_logged(std::string_view part) const {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
  }

  std::unique_ptr<Target> target;
  std::vector<std::unique_ptr<nettest::RawClient>> held;
  std::vector<std::string> lines;
};

}  // namespace

TEST_P(ProxyCaps, AProxysClientsEachHaveTheirShareAndAnIPv6HostIsOneSlash64) {
  struct Case {
    const char* forwarded;
    bool in;
  };
  const Case cases[] = {
      {"203.0.113.5", true},
      {"10.0.0.1, 203.0.113.5", true},  // the last address is the client: the proxy added it
      {"203.0.113.5", false},
      {"203.0.113.5, 203.0.113.6", true},
      {"2001:db8:1:2::1", true},
      {"2001:db8:1:2:ffff:ffff:ffff:ff00", true},
      {"2001:db8:1:2:abcd::9", false},  // the same /64
      {"2001:db8:1:3::1", true},
      {"::ffff:203.0.113.6", true},  // an IPv4 client written as IPv6 is that IPv4 address
      {"203.0.113.6", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forwarded);
    EXPECT_EQ(let_in(kProxy, c.forwarded), c.in);
  }
  EXPECT_TRUE(logged("2 connections from 2001:db8:1:2::/64"));
}

TEST_P(ProxyCaps, AnyOtherPeersForwardedHeaderIsIgnored) {
  EXPECT_TRUE(let_in(kOther, "203.0.113.7"));
  EXPECT_TRUE(let_in(kOther, "203.0.113.8"));
  EXPECT_FALSE(let_in(kOther, "203.0.113.9")) << "the peer's own address is at its cap";
  EXPECT_TRUE(let_in(kProxy, "203.0.113.9"));
}

TEST_P(ProxyCaps, AMalformedHeaderFromTheProxyCountsAsTheProxy) {
  EXPECT_TRUE(let_in(kProxy, "not an address"));
  EXPECT_TRUE(let_in(kProxy, ""));
  EXPECT_FALSE(let_in(kProxy, "999.1.1.1"));
  // An entry that is no address ends the walk: the client left of it is not believed.
  EXPECT_FALSE(let_in(kProxy, "203.0.113.11, bogus"));
  EXPECT_FALSE(let_in(kProxy, std::string("203.0.113.12, ") + kHop + ", "));
  EXPECT_TRUE(let_in(kProxy, "203.0.113.10"));
}

// The client is the first address from the right that is no listed proxy:
// whatever the client wrote itself lies left of it, and a chain of proxies
// lies right of it. Each case's two connections leave its client at the cap.
TEST_P(ProxyCaps, TheClientIsTheRightmostAddressNoListedProxyWrote) {
  struct Case {
    std::vector<std::string> forwarded;
    const char* client;
  };
  const Case cases[] = {
      {{"203.0.113.20, 10.0.3.1"}, "10.0.3.1"},                  // a forged first address
      {{std::string("203.0.113.21, ") + kHop}, "203.0.113.21"},  // two proxies: kHop, then kProxy
      {{std::string("10.9.9.9, 203.0.113.22, ") + kHopV6 + ", " + kHop}, "203.0.113.22"},
      {{"10.9.9.8", "203.0.113.23", kHop}, "203.0.113.23"},  // several header lines are one list
      {{std::string(kHop) + ", " + kHopV6}, kHop},           // proxies only: the leftmost
      {{std::string("::ffff:203.0.113.24, ") + kHop}, "203.0.113.24"},
      {{"10.9.9.7, 2001:db8:5:6::1"}, "2001:db8:5:6:abcd::1"},  // still by its /64
      // Entries with a port or in brackets are the address inside.
      {{"203.0.113.25:5123"}, "203.0.113.25"},
      {{"[2001:db8:7:8::1]:443"}, "2001:db8:7:8::2"},
      {{"[2001:db8:7:9::1]"}, "2001:db8:7:9::2"},
      {{std::string("10.9.9.6:1, 203.0.113.26:40000, ") + kHop + ":443, [" + kHopV6 + "]:8443"}, "203.0.113.26"},
      {{"10.9.9.5, [::ffff:203.0.113.27]:80"}, "203.0.113.27"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.client);
    EXPECT_TRUE(let_in(kProxy, c.forwarded));
    EXPECT_TRUE(let_in(kProxy, c.forwarded));
    EXPECT_FALSE(let_in(kProxy, c.client)) << "the client is at its cap of 2";
  }
}

// Ranges are proxies as their single addresses are: the peer's, and the hops
// the header lists; a mapped IPv4 range is that IPv4 range.
TEST_P(ProxyCaps, AProxyRangeHoldsEveryAddressInIt) {
  constexpr const char* kInRange = "127.0.0.3";
  constexpr const char* kOutside = "127.0.0.5";  // past 127.0.0.0/30
  start(2, {"127.0.0.0/30", "198.51.100.0/24", "2001:db8:ff::/48", "::ffff:192.0.2.0/120"});
  // Three clients through one proxy of the range: each its own share.
  for (const char* client : {"203.0.113.40", "203.0.113.41", "203.0.113.42"})
    EXPECT_TRUE(let_in(kProxy, client)) << client;
  struct Case {
    std::string forwarded;
    const char* client;
  };
  const Case cases[] = {
      {"203.0.113.43, 198.51.100.77", "203.0.113.43"},  // a hop in the range is passed over
      {"203.0.113.44, [2001:db8:ff:1::9]:443", "203.0.113.44"},
      {"203.0.113.45, 192.0.2.9", "203.0.113.45"},     // in the mapped range
      {"203.0.113.46, 198.51.101.1", "198.51.101.1"},  // just past it: the client
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forwarded);
    EXPECT_TRUE(let_in(kInRange, c.forwarded));
    EXPECT_TRUE(let_in(kProxy, c.forwarded));
    EXPECT_FALSE(let_in(kInRange, c.client)) << "the client is at its cap of 2";
  }
  // A peer outside the range is believed no header.
  EXPECT_TRUE(let_in(kOutside, "203.0.113.47"));
  EXPECT_TRUE(let_in(kOutside, "203.0.113.48"));
  EXPECT_FALSE(let_in(kOutside, "203.0.113.49"));
  EXPECT_FALSE(logged("left out"));
}

// From the proxy, 40 clients claiming 40 addresses in front of the one
// address the proxy saw are that one client, and meet its cap of 32.
TEST_P(ProxyCaps, ForgedFirstAddressesCountAsTheRealClient) {
  start(32);
  int in = 0;
  for (int i = 1; i <= 40; ++i) in += let_in(kProxy, "203.0.113." + std::to_string(i) + ", 10.0.3.1");
  EXPECT_EQ(in, 32);
  EXPECT_TRUE(logged("32 connections from 10.0.3.1"));
  EXPECT_TRUE(let_in(kProxy, "203.0.113.1")) << "the forged addresses hold nothing";
}

// A client that writes a victim's address first fills only its own share.
TEST_P(ProxyCaps, AClientCannotLockOutTheAddressItWrites) {
  EXPECT_TRUE(let_in(kProxy, "10.0.4.99, 10.0.3.1"));
  EXPECT_TRUE(let_in(kProxy, "10.0.4.99, 10.0.3.1"));
  EXPECT_FALSE(let_in(kProxy, "10.0.4.99, 10.0.3.1"));
  EXPECT_TRUE(let_in(kProxy, "10.0.4.99"));
  EXPECT_TRUE(let_in(kProxy, "10.0.4.99"));
}

// A proxy that names no usable client gets a line a minute with the count,
// each proxy its own, not a line a connection.
TEST_P(ProxyCaps, AProxyWithoutAUsableHeaderIsLoggedOnceAMinuteWithTheCount) {
  start(40);
  constexpr const char* kLine = "in the last minute had no usable X-Forwarded-For";
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(let_in(kProxy, i % 2 ? "" : "junk"));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(let_in(kProxyB, ""));
  target->clock().advance_sec(59);
  EXPECT_TRUE(let_in(kProxy, ""));
  EXPECT_EQ(count_logged(kLine), 0) << "the minute is not over";
  target->clock().advance_sec(2);
  EXPECT_TRUE(let_in(kProxy, ""));
  EXPECT_TRUE(let_in(kProxyB, ""));
  EXPECT_EQ(count_logged("proxy 127.0.0.1: 6 requests in the last minute"), 1);
  EXPECT_EQ(count_logged("proxy 127.0.0.3: 3 requests in the last minute"), 1);
  EXPECT_EQ(count_logged(kLine), 2);
  EXPECT_TRUE(let_in(kProxy, "203.0.113.30"));  // a named client is not counted
  target->clock().advance_sec(61);
  EXPECT_TRUE(let_in(kProxy, ""));
  EXPECT_EQ(count_logged("proxy 127.0.0.1: 1 request in the last minute"), 1);
  EXPECT_EQ(count_logged(kLine), 3);
}

INSTANTIATE_TEST_SUITE_P(BothServers, ProxyCaps, ::testing::Values("match", "backend"),
                         [](const auto& info) { return std::string(info.param); });

// Failed sign-ins through the proxy count by the key the caps use: one /64,
// one IPv4 address however written, and the client the proxy saw rather than
// the address it wrote.
TEST(ProxySignIn, FailuresCountByTheAddressKeyOfTheCaps) {
  struct Case {
    const char* failing;  // the X-Forwarded-For of ten failed sign-ins
    const char* then;     // another client's
    bool limited;
  };
  const Case cases[] = {
      {"2001:db8::10", "2001:db8::11", true},  // one /64
      {"2001:db8:1::10", "2001:db8:2::10", false}, {"::ffff:10.0.5.1", "10.0.5.1", true},
      {"10.0.4.99, 10.0.3.1", "10.0.4.99", false},  // the victim written first
      {"10.0.4.98, 10.0.3.2", "10.0.3.2", true},    // the sender itself
  };
  backendtest::Stand st;
  st.cfg.proxies = kProxies;
  ASSERT_TRUE(st.start());
  int n = 0;
  auto sign_in = [&](const char* forwarded) {
    qv::net::Headers h = backendtest::Stand::basic();
    h.push_back({"X-Forwarded-For", forwarded});
    const std::string body = qv::json_dump(qv::Json{{"id", "NOPE-NOPE-" + std::to_string(++n)}});
    return st.call("POST", "/v2/account/authenticate/custom?create=false", body, h).status;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    for (int i = 0; i < qv::backend::Service::FAIL_MAX; ++i) EXPECT_EQ(sign_in(c.failing), 404);
    EXPECT_EQ(sign_in(c.failing), 429);
    EXPECT_EQ(sign_in(c.then), c.limited ? 429 : 404) << c.then;
  }
}
