// The per-address cap of both servers behind a reverse proxy and for IPv6
// hosts: a proxy's connections count by the client its X-Forwarded-For names,
// any other peer's header is ignored, and IPv6 clients count by their /64.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/log.hpp"
#include "platform/net/loop.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "tests/platform/net_fixture.hpp"
#include "tests/server/backend_fixture.hpp"

namespace {

constexpr const char* kProxy = "127.0.0.1";
constexpr const char* kOther = "127.0.0.2";

// One of the two servers, listening on a free loopback port with a cap of 2
// and kProxy as its proxy.
struct Target {
  virtual ~Target() = default;
  virtual qv::net::Loop& loop() = 0;
  virtual int port() = 0;
  virtual std::string head(const std::string& forwarded) = 0;
  virtual std::string answer() = 0;  // the status line a let-in request gets
};

struct MatchTarget : Target {
  MatchTarget() {
    dir = std::filesystem::temp_directory_path() / ("qv_proxy_ms_" + std::to_string(::getpid()));
    qv::ServerCfg cfg;
    cfg.port = 0;
    cfg.bind = "127.0.0.1";
    cfg.log = dir.string();
    cfg.per_address = 2;
    cfg.proxy = {kProxy};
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
  std::string head(const std::string& forwarded) override {
    std::string h = nettest::ws_upgrade(port());
    if (!forwarded.empty()) h.insert(h.size() - 2, "X-Forwarded-For: " + forwarded + "\r\n");
    return h;
  }
  std::string answer() override { return "HTTP/1.1 101"; }
  std::filesystem::path dir;
  std::unique_ptr<qv::MatchServer> server;
  bool started = false;
};

struct BackendTarget : Target {
  BackendTarget() {
    st.cfg.per_address = 2;
    st.cfg.proxies = {kProxy};
    started = st.start();
  }
  qv::net::Loop& loop() override { return st.loop; }
  int port() override { return st.server->port(); }
  std::string head(const std::string& forwarded) override {
    std::string h = "GET /nothing-here HTTP/1.1\r\nHost: h\r\n";
    if (!forwarded.empty()) h += "X-Forwarded-For: " + forwarded + "\r\n";
    return h + "\r\n";
  }
  std::string answer() override { return "HTTP/1.1 404"; }
  backendtest::Stand st;
  bool started = false;
};

class ProxyCaps : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    qv::log::set_sink([this](std::string_view l) { lines.emplace_back(l); });
    if (std::string(GetParam()) == "match") {
      auto m = std::make_unique<MatchTarget>();
      ASSERT_TRUE(m->started);
      target = std::move(m);
    } else {
      auto b = std::make_unique<BackendTarget>();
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
  bool logged(std::string_view part) const {
    for (const auto& l : lines) {
      if (l.find(part) != std::string::npos) return true;
    }
    return false;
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
      {"203.0.113.5, 10.0.0.1", true},  // the first address is the client
      {"203.0.113.5", false},
      {"203.0.113.6", true},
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
  EXPECT_TRUE(logged("no usable X-Forwarded-For"));
  EXPECT_TRUE(let_in(kProxy, "203.0.113.10"));
}

INSTANTIATE_TEST_SUITE_P(BothServers, ProxyCaps, ::testing::Values("match", "backend"),
                         [](const auto& info) { return std::string(info.param); });
