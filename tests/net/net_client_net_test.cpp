// The client against the platform's WebSocket server on loopback: a scripted
// match server plays a start, snapshots, a killed socket and the rejoin.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>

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

// A loopback port that takes connections and never says a word, as a relay
// whose far side went silent.
struct SilentPort {
  int fd = -1, port = 0;
  std::vector<int> taken;
  SilentPort() {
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
  void take_all() {
    for (int c; (c = ::accept4(fd, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) taken.push_back(c);
  }
  ~SilentPort() {
    for (int c : taken) ::close(c);
    if (fd >= 0) ::close(fd);
  }
};

// The link is cut while the server plays on. Reconnects that reach a port
// which never answers (the socket gives up on them by itself, well before the
// client would) cannot tell whether the server is there: the client keeps
// trying, and the squad fights on, until its window ends. Only a port where
// nothing listens refuses them.
TEST(NetClientLoopback, OnlyARefusedReconnectSaysTheServerIsGone) {
  struct Case {
    const char* name;
    bool silent;  // the reconnects reach a silent listener, else a dead port
  };
  for (const Case k : {Case{"silent listener", true}, Case{"nothing listens", false}}) {
    SCOPED_TRACE(k.name);
    Script s;
    ASSERT_TRUE(s.listen());
    NetClient c("ws://127.0.0.1:" + std::to_string(s.server.port()) + "/", Json{{"battle", "squad"}},
                websocket_maker(net::Loop::main(), false, 300));
    c.open();
    ASSERT_TRUE(run(c, [&] { return s.joins.size() == 1; })) << c.state << " " << c.error;
    s.send(
        NetProto::json_msg(NetProto::S_START, Json{{"match", 4}, {"ticket", "00ff00ff00ff00ff"}, {"battle", "squad"}}));
    ASSERT_TRUE(run(c, [&] { return c.state == "playing"; }));

    SilentPort quiet;
    ASSERT_GT(quiet.port, 0);
    int dead = 0;
    {
      SilentPort gone;
      dead = gone.port;
    }
    c.url = "ws://127.0.0.1:" + std::to_string(k.silent ? quiet.port : dead) + "/";
    c.back_max = 2.6;
    s.server.close(s.peers.back(), 1011);
    ASSERT_TRUE(run(c, [&] { return c.state == "rejoining"; }));
    const int made0 = c.sockets_made;
    const auto t0 = Clock::now();
    int most = 0;
    double fell_at = -1.0;
    ASSERT_TRUE(run(c, [&] {
      quiet.take_all();
      most = std::max(most, c.back_refused);
      if (c.state != "rejoining" && fell_at < 0.0) fell_at = std::chrono::duration<double>(Clock::now() - t0).count();
      return c.state != "rejoining" || (!k.silent && most > 0);
    }));
    if (k.silent) {
      EXPECT_EQ(most, 0) << "an unanswered reconnect was counted as refused";
      EXPECT_EQ(c.error, "lost");
      EXPECT_GE(fell_at, 2.6 - 0.05) << "gave up before the window ended";
      EXPECT_GE(c.sockets_made - made0, 2) << "stopped trying";
      EXPECT_GE(quiet.taken.size(), 2u);
    } else {
      EXPECT_EQ(c.state, "rejoining");
      EXPECT_GT(c.back_refused, 0);
    }
    s.server.stop();
  }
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
