// The client against the platform's WebSocket server on loopback: a scripted
// match server plays a start, snapshots, a killed socket and the rejoin.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "platform/net/server.hpp"
#include "tests/net/net_snap_fixture.hpp"

namespace qv {
namespace {

using Clock = std::chrono::steady_clock;

struct Script {
  net::Server server;
  std::vector<net::PeerId> peers;
  std::vector<Json> joins;
  int leaves = 0, pings = 0, inputs = 0;

  bool listen() {
    net::ServerHandlers h;
    h.upgrade = [](const net::UpgradeRequest&) { return 101; };
    h.opened = [this](net::PeerId p) { peers.push_back(p); };
    h.message = [this](net::PeerId p, std::string_view d, bool) {
      const std::vector<uint8_t> m(d.begin(), d.end());
      if (m.empty()) return;
      if (m[0] == NetProto::C_JOIN) joins.push_back(NetProto::json_of(m));
      if (m[0] == NetProto::C_LEAVE) ++leaves;
      if (m[0] == NetProto::C_INPUT) ++inputs;
      if (m[0] == NetProto::C_PING) {
        ++pings;
        std::string pong(d);
        pong[0] = char(NetProto::S_PONG);
        server.send_binary(p, pong);
      }
    };
    server.set_handlers(h);
    net::ServerOptions o;
    o.port = 0;
    return server.listen(o);
  }
  void send(const std::vector<uint8_t>& m) {
    server.send_binary(peers.back(), std::string_view(reinterpret_cast<const char*>(m.data()), m.size()));
  }
};

// Polls the client frame by frame on the wall clock until `done` holds; the
// deadline only keeps a broken build from hanging the suite.
bool run(NetClient& c, const std::function<bool()>& done, int deadline_ms = 10000) {
  const auto end = Clock::now() + std::chrono::milliseconds(deadline_ms);
  auto last = Clock::now();
  while (!done()) {
    if (Clock::now() > end) return false;
    net::Loop::main().wait(2);
    const auto now = Clock::now();
    c.poll(std::chrono::duration<double>(now - last).count());
    last = now;
  }
  return true;
}

TEST(NetClientLoopback, StartSnapshotsKilledSocketAndRejoin) {
  Script s;
  ASSERT_TRUE(s.listen());
  NetClient c("ws://127.0.0.1:" + std::to_string(s.server.port()) + "/", Json{{"battle", "squad"}});
  c.open();
  ASSERT_TRUE(run(c, [&] { return s.joins.size() == 1; })) << c.state << " " << c.error << " peers " << s.peers.size();
  EXPECT_EQ(c.state, "queued");
  EXPECT_EQ(s.joins[0]["v"], 7);

  s.send(NetProto::json_msg(NetProto::S_START, Json{{"match", 12}, {"ticket", "00ff00ff00ff00ff"}, {"battle", "squad"}}));
  testing::SquadSnap snap;
  snap.squads[0].pos = Vec2(10.0f, 10.0f);
  s.send(snap.bytes());
  snap.tick = 2;
  s.send(NetProto::zip(snap.bytes()));
  ASSERT_TRUE(run(c, [&] { return c.sim && c.sim->snaps == 2 && s.pings > 0 && c.rtt_ms >= 0; }));
  EXPECT_EQ(c.state, "playing");
  EXPECT_EQ(c.match_id, 12);
  NetSim* replica = c.sim.get();
  c.sim->set_move(0, Vec2(1.0f, 0.0f));
  ASSERT_TRUE(run(c, [&] { return s.inputs > 0; }));

  // The server kills the socket: the client comes back with its ticket.
  s.server.close(s.peers.back(), 1011);
  ASSERT_TRUE(run(c, [&] { return s.joins.size() == 2; }));
  EXPECT_EQ(c.state, "rejoining");
  EXPECT_EQ(s.joins[1], (Json{{"v", 7}, {"back", {{"match", 12}, {"ticket", "00ff00ff00ff00ff"}}}}));
  s.send(NetProto::json_msg(NetProto::S_START, Json{{"match", 12}, {"ticket", "00ff00ff00ff00ff"}, {"battle", "squad"}}));
  snap.tick = 9;
  s.send(snap.bytes());
  ASSERT_TRUE(run(c, [&] { return c.sim && c.sim->snaps == 3; }));
  EXPECT_EQ(c.state, "playing");
  EXPECT_EQ(c.rejoins, 1);
  EXPECT_EQ(c.sim.get(), replica);
  EXPECT_EQ(c.sim->last_tick, 9);

  s.send(NetProto::json_msg(NetProto::S_OVER, Json{{"results", {0, 1}}}));
  ASSERT_TRUE(run(c, [&] { return c.state == "over"; }));
  EXPECT_EQ(c.results, Json::array({0, 1}));
  c.close();
  EXPECT_EQ(c.state, "closed");
  ASSERT_TRUE(run(c, [&] { return s.leaves == 1 && s.server.peers() == 0; }));
  EXPECT_GT(c.bytes_in, 0u);
  EXPECT_GT(c.bytes_out, 0u);
  s.server.stop();
}

// The match server goes away in play: nothing listens on its port any more,
// so the client's reconnects are refused outright and it says so, while it
// keeps trying until its limit.
TEST(NetClientLoopback, AKilledServerRefusesTheReconnects) {
  Script s;
  ASSERT_TRUE(s.listen());
  NetClient c("ws://127.0.0.1:" + std::to_string(s.server.port()) + "/", Json{{"battle", "squad"}});
  c.open();
  ASSERT_TRUE(run(c, [&] { return s.joins.size() == 1; })) << c.state << " " << c.error;
  s.send(NetProto::json_msg(NetProto::S_START, Json{{"match", 3}, {"ticket", "00ff00ff00ff00ff"}, {"battle", "squad"}}));
  ASSERT_TRUE(run(c, [&] { return c.state == "playing"; }));
  s.server.stop();
  ASSERT_TRUE(run(c, [&] { return c.back_refused > 0 || c.state == "failed"; })) << c.state;
  EXPECT_EQ(c.state, "rejoining");
  EXPECT_GE(c.sockets_made, 2);
  EXPECT_LT(c._back_time, NetClient::BACK_MAX);
}

// A loopback port that takes connections and meets each upgrade in its own
// way: never a word (a relay whose far side went silent), an answer of 502
// (a proxy left in front of a killed server), or a close before any answer.
struct RawPort {
  enum class Way { silent, bad_gateway, hang_up };
  Way way;
  int fd = -1, port = 0;
  struct Taken {
    int fd;
    std::string got;
  };
  std::vector<Taken> taken;
  explicit RawPort(Way w = Way::silent) : way(w) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), n) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0)
      return;
    port = ntohs(a.sin_port);
  }
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;
  // Takes what waits and, once a whole upgrade has come, answers it its way.
  void serve() {
    for (int c; (c = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) taken.push_back({c, ""});
    if (way == Way::silent) return;
    for (Taken& t : taken) {
      char buf[4096];
      for (ssize_t n; t.fd >= 0 && (n = ::recv(t.fd, buf, sizeof buf, 0)) > 0;) t.got.append(buf, size_t(n));
      if (t.fd < 0 || t.got.find("\r\n\r\n") == std::string::npos) continue;
      if (way == Way::bad_gateway) {
        const std::string_view no = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)::send(t.fd, no.data(), no.size(), MSG_NOSIGNAL);
      }
      ::close(t.fd);
      t.fd = -1;
    }
  }
  ~RawPort() {
    for (const Taken& t : taken)
      if (t.fd >= 0) ::close(t.fd);
    if (fd >= 0) ::close(fd);
  }
};

Json start_of(const std::string& battle, int match) {
  const char* ticket = "00ff00ff00ff00ff";
  if (battle == "squad") return Json{{"match", match}, {"ticket", ticket}, {"battle", "squad"}};
  const int n = 6;
  return Json{{"match", match},
              {"ticket", ticket},
              {"battle", "gems"},
              {"seed", 3},
              {"you", 0},
              {"picks", std::vector<std::string>(n, "")},
              {"opts", {{"mode", "gems"}, {"map", "arena"}, {"duo", false}, {"twist", ""}}},
              {"names", std::vector<std::string>(n, "n")},
              {"humans", {0}},
              {"tick", 30},
              {"snap", 2},
              {"delay", 0.0},
              {"tick0", 0}};
}

// The link is cut while the server plays on, in both battles, and the
// reconnects meet one far end each. One that never answers, a name that does
// not resolve or a network with no way to the address says nothing of the
// server: the client keeps trying, the battle's line that it fights on shows,
// until the rejoin's window ends. Only a host that turns the reconnect away
// tells that no server plays on, at once: nothing listens on the port, or
// what stands before it answers the upgrade 502 or closes it unanswered.
TEST(NetClientLoopback, OnlyARefusedReconnectSaysTheServerIsGone) {
  enum class End { silent, no_name, no_route, no_listener, bad_gateway, hang_up };
  struct Case {
    const char* name;
    End end;
    bool gone;  // no server plays on, else the network (or the relay) failed
  };
  const Case cases[] = {
      {"a silent listener", End::silent, false},
      // A reserved name: no resolver knows it.
      {"a name that does not resolve", End::no_name, false},
      // The kernel routes no TCP to the broadcast address: the connect fails
      // at once with "network unreachable", as on a phone with no network.
      {"no route to the address", End::no_route, false},
      {"nothing listens on the port", End::no_listener, true},
      {"a proxy answers 502", End::bad_gateway, true},
      {"a proxy closes unanswered", End::hang_up, true},
  };
  // Every battle and far end at once, so the rejoin windows run side by side.
  struct Trial {
    std::string battle, what;
    const Case* k;
    Script s;
    std::unique_ptr<RawPort> far;
    std::unique_ptr<NetClient> c;
    int made0 = 0, most = 0;
    bool said_no_server = false, said_plays_on = false;
    double fell_at = -1.0;
  };
  std::vector<std::unique_ptr<Trial>> trials;
  for (const char* battle : {"squad", "arena"})
    for (const Case& k : cases) {
      auto t = std::make_unique<Trial>();
      t->battle = battle;
      t->what = std::string(battle) + ", " + k.name;
      t->k = &k;
      ASSERT_TRUE(t->s.listen());
      const RawPort::Way way = k.end == End::bad_gateway ? RawPort::Way::bad_gateway
                               : k.end == End::hang_up   ? RawPort::Way::hang_up
                                                         : RawPort::Way::silent;
      t->far = std::make_unique<RawPort>(way);
      ASSERT_GT(t->far->port, 0);
      t->c = std::make_unique<NetClient>("ws://127.0.0.1:" + std::to_string(t->s.server.port()) + "/",
                                         Json{{"battle", t->battle == "squad" ? "squad" : "gems"}},
                                         websocket_maker(net::Loop::main(), false, 300));
      trials.push_back(std::move(t));
    }
  // Polls every client frame by frame until `done` holds for all.
  auto run_all = [&](const std::function<bool(Trial&)>& done) {
    const auto end = Clock::now() + std::chrono::seconds(20);
    auto last = Clock::now();
    for (;;) {
      bool all = true;
      for (auto& t : trials) all = done(*t) && all;
      if (all) return true;
      if (Clock::now() > end) return false;
      net::Loop::main().wait(2);
      const auto now = Clock::now();
      for (auto& t : trials) {
        t->far->serve();
        t->c->poll(std::chrono::duration<double>(now - last).count());
      }
      last = now;
    }
  };

  for (auto& t : trials) t->c->open();
  ASSERT_TRUE(run_all([](Trial& t) { return t.s.joins.size() == 1; }));
  for (auto& t : trials) t->s.send(NetProto::json_msg(NetProto::S_START, start_of(t->battle, 4)));
  ASSERT_TRUE(run_all([](Trial& t) { return t.c->state == "playing"; }));
  ASSERT_TRUE(trials.back()->c->brawl) << "the arena's replica";

  int dead = 0;
  {
    RawPort gone;
    dead = gone.port;
  }
  for (auto& t : trials) {
    std::string url;
    switch (t->k->end) {
      case End::no_name: url = "ws://qorvane.invalid/"; break;
      case End::no_route: url = "ws://255.255.255.255:" + std::to_string(t->far->port) + "/"; break;
      case End::no_listener: url = "ws://127.0.0.1:" + std::to_string(dead) + "/"; break;
      default: url = "ws://127.0.0.1:" + std::to_string(t->far->port) + "/"; break;
    }
    t->c->url = url;
    if (!t->k->gone) t->c->back_max = 2.6;
    t->s.server.close(t->s.peers.back(), 1011);
  }
  ASSERT_TRUE(run_all([](Trial& t) { return t.c->state == "rejoining"; }));
  const auto t0 = Clock::now();
  for (auto& t : trials) t->made0 = t->c->sockets_made;
  // The lost links run their window out; a gone server is told on the first
  // refused reconnect, and all along.
  ASSERT_TRUE(run_all([&](Trial& t) {
    NetClient& c = *t.c;
    t.most = std::max(t.most, c.back_refused);
    const LinkTold told = c.told();
    t.said_no_server |= told == LinkTold::no_server;
    t.said_plays_on |= told == LinkTold::rejoining;
    const double in = std::chrono::duration<double>(Clock::now() - t0).count();
    if (c.state != "rejoining" && t.fell_at < 0.0) t.fell_at = in;
    return c.state != "rejoining" || (t.k->gone && (t.most > 0 || in > 3.0));
  }));
  for (auto& t : trials) {
    SCOPED_TRACE(t->what);
    NetClient& c = *t->c;
    const End e = t->k->end;
    if (e == End::silent || e == End::bad_gateway || e == End::hang_up) {
      EXPECT_FALSE(t->far->taken.empty()) << "the reconnects never reached the port";
    }
    if (t->k->gone) {
      EXPECT_EQ(c.state, "rejoining");
      EXPECT_GT(c.back_refused, 0);
      EXPECT_EQ(c.told(), LinkTold::no_server);
      EXPECT_FALSE(t->said_plays_on) << "told a gone server plays on";
    } else {
      EXPECT_EQ(t->most, 0) << "a reconnect that found no network was counted as refused";
      EXPECT_FALSE(t->said_no_server);
      EXPECT_TRUE(t->said_plays_on);
      EXPECT_EQ(c.error, "lost");
      EXPECT_GE(t->fell_at, 2.6 - 0.05) << "gave up before the window ended";
      EXPECT_GE(c.sockets_made - t->made0, 2) << "stopped trying";
    }
  }
  for (auto& t : trials) t->s.server.stop();
}

TEST(NetClientLoopback, NoServerOnThePort) {
  // A port that was just free: nothing listens there any more.
  int port = 0;
  {
    Script s;
    ASSERT_TRUE(s.listen());
    port = s.server.port();
    s.server.stop();
  }
  NetClient c("ws://127.0.0.1:" + std::to_string(port) + "/", Json::object());
  c.open();
  ASSERT_TRUE(run(c, [&] { return c.state != "connecting"; }));
  EXPECT_EQ(c.state, "failed");
  EXPECT_EQ(c.error, "no_server");
  NetClient bad("not a url", Json::object());
  bad.open();
  EXPECT_EQ(bad.error, "connect");
}

}  // namespace
}  // namespace qv
