// The match server on a free loopback port with the backend stand-in: real
// WebSocket clients sign in, join with their tokens and play a short match.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "core/log.hpp"
#include "net/net_client.hpp"
#include "net/proto.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "platform/net/server.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "tests/platform/net_fixture.hpp"
#include "tests/server/backend_fixture.hpp"

namespace {

using backendtest::Stand;
using qv::Json;

struct Live {
  explicit Live(Stand& st, qv::ServerCfg cfg) : fake(backendtest::kSunday, 1000000) {
    secrets = (st.dir() / "match.env").string();
    {
      // The block closes the stream so that the keys are on disk before the server is built.
      // Inside it `out` is this stream and hides the member that collects the log lines.
      std::ofstream out(secrets);
      out << "SERVER_KEY=x\nHTTP_KEY=" << backendtest::kHttpKey << "\n";
    }
    ::chmod(secrets.c_str(), 0600);
    // Port 0 lets the system pick a free one; client() asks the server which it got.
    cfg.port = 0;
    cfg.bind = "127.0.0.1";
    cfg.nakama = st.base() + "/";
    cfg.secrets = secrets;
    cfg.log = (st.dir() / "logs").string();
    // Both sinks fill the same list, so the search for leaked keys covers the server's lines and
    // the general log alike.
    qv::srv::set_line_sink([this](bool, std::string_view l) { out.emplace_back(l); });
    qv::log::set_sink([this](std::string_view l) { out.emplace_back(l); });
    server = std::make_unique<qv::MatchServer>(
        cfg, qv::make_ws_listener(qv::net::Loop::main(), cfg),
        [this](qv::net::HttpRequest r, qv::MatchAccounts::HttpDone d) { http.request(std::move(r), std::move(d)); });
  }
  ~Live() {
    // Clients go before the server they talk to, and the sinks are cleared last because they point
    // into this object and the server may still write lines while closing.
    clients.clear();
    server.reset();
    qv::srv::set_line_sink({});
    qv::log::set_sink({});
  }
  // One tick of fake time per step: the server, the clients and both loops.
  bool run(Stand& st, const std::function<bool()>& done, int max_steps = 20000) {
    // The condition is checked before each step and once more after the last. At 33333 µs a step,
    // the default 20000 steps are about 667 s of fake time and 600 steps about 20 s.
    for (int i = 0; i < max_steps; ++i) {
      if (done()) return true;
      fake.advance_usec(server->tick_us);
      qv::net::Loop::main().poll();
      st.loop.poll();
      server->pass(false);
      for (auto& c : clients) c->poll(double(server->tick_us) / 1e6);
    }
    return done();
  }
  // Call it after start(), since the address needs the port. The reference stays valid when more
  // clients are added, because the vector moves only the pointers.
  qv::NetClient& client(const Json& join) {
    clients.push_back(std::make_unique<qv::NetClient>("ws://127.0.0.1:" + std::to_string(server->port()) + "/", join));
    clients.back()->open();
    return *clients.back();
  }

  qv::clock::FakeClock fake;
  std::string secrets;
  // Declared before server so that it is destroyed after it: the server's transport sends through
  // this client.
  qv::net::HttpClient http{qv::net::Loop::main()};
  std::unique_ptr<qv::MatchServer> server;
  std::vector<std::unique_ptr<qv::NetClient>> clients;
  std::vector<std::string> out;
};

int64_t results_of(Stand& st, const std::string& uid) {
  qv::backend::Stmt* q = st.server->service().db().q("SELECT count(*) FROM results WHERE uid=?");
  if (!q || !q->bind(uid).step()) return -1;
  return q->col_int(0);
}

TEST(MatchServerNet, SignedInPlayerIsRecordedAndAGuestIsNot) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Sami");
  ASSERT_FALSE(uid.empty());
  qv::ServerCfg cfg;
  cfg.short_s = 20.0;
  cfg.wait = 0.5;
  Live live(st, cfg);
  ASSERT_TRUE(live.server->start());
  ASSERT_TRUE(live.server->accounts.enabled());
  qv::NetClient& me = live.client(Json{{"battle", "squad"}, {"token", token}, {"name", "x"}});
  qv::NetClient& guest = live.client(Json{{"battle", "squad"}, {"name", "Guest"}});
  ASSERT_TRUE(live.run(st, [&] { return me.state == "over" && guest.state == "over"; })) << me.state << " " << me.error;
  // The clients see the end of the match before the backend has the result, so this goes on until
  // a report is sent and none is waiting.
  ASSERT_TRUE(live.run(st, [&] { return live.server->accounts.sent >= 1 && live.server->accounts.waiting() == 0; }));
  // 20 s at 30 ticks a second are 600 passes.
  EXPECT_GT(live.server->passes, 20 * 30);  // the whole short match was played
  EXPECT_EQ(live.server->accounts.sent, 1);  // the guest's row carries no user
  EXPECT_EQ(results_of(st, uid), 1);
  EXPECT_EQ(live.server->accounts.failed, 0);
  // Neither the server's key nor the player's token may appear in a logged line.
  for (const auto& line : live.out) {
    EXPECT_EQ(line.find(backendtest::kHttpKey), std::string::npos) << line;
    EXPECT_EQ(line.find(token), std::string::npos) << line;
  }
}

TEST(MatchServerNet, RefusalsReachTheClient) {
  Stand st;
  ASSERT_TRUE(st.start());
  Live live(st, qv::ServerCfg{});
  ASSERT_TRUE(live.server->start());
  qv::NetClient& gone = live.client(Json{{"battle", "squad"}, {"back", Json{{"match", 99}, {"ticket", "t"}}}});
  qv::NetClient& room = live.client(Json{{"battle", "squad"}, {"room", Json{{"code", "abc"}, {"host", true}}}});
  // The reason word given by the server must arrive as the client's error, over a real socket.
  ASSERT_TRUE(live.run(st, [&] { return gone.state == "failed" && room.state == "failed"; }, 600));
  EXPECT_EQ(gone.error, "match_over");
  EXPECT_EQ(room.error, "room_taken");
}

// Silent sockets from one address: all but its share are closed at once,
// those kept are closed when their upgrade does not come in time, and a
// player from another address joins meanwhile.
TEST(MatchServerNet, SilentConnectionsFromOneAddressLeaveRoomForPlayers) {
  Stand st;
  ASSERT_TRUE(st.start());
  qv::ServerCfg cfg;
  cfg.per_address = 32;
  cfg.header_time = 2.0;
  Live live(st, cfg);
  ASSERT_TRUE(live.server->start());
  std::vector<std::unique_ptr<nettest::RawClient>> silent;
  for (int i = 0; i < 200; ++i) silent.push_back(std::make_unique<nettest::RawClient>(live.server->port(), 0, "127.0.0.2"));
  auto closed = [&] {
    int n = 0;
    for (auto& c : silent) {
      // A raw client notices that it was closed only by reading, so each count drains every socket
      // first.
      c->drain();
      n += c->closed;
    }
    return n;
  };
  qv::NetClient& me = live.client(Json{{"battle", "squad"}, {"name", "Real"}});
  // With 32 kept for the address, at least 168 of the 200 must be closed while the player still
  // gets into the queue.
  ASSERT_TRUE(live.run(st, [&] { return closed() >= 200 - 32 && me.state == "queued"; })) << me.state;
  EXPECT_LT(closed(), 200);  // the share of the address is still held here
  // The rest go when their time runs out on the socket's own clock.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (closed() < 200 && std::chrono::steady_clock::now() < end) qv::net::Loop::main().wait(5);
  EXPECT_EQ(closed(), 200);
  EXPECT_TRUE(me.state == "queued" || me.state == "playing") << me.state;
}

TEST(MatchServerNet, CannotListenOnATakenPort) {
  qv::net::Server taken;
  qv::net::ServerOptions o;
  o.port = 0;
  ASSERT_TRUE(taken.listen(o));
  qv::ServerCfg cfg;
  cfg.port = taken.port();
  cfg.bind = "127.0.0.1";
  cfg.log = (std::filesystem::temp_directory_path() / ("qv_ms_taken_" + std::to_string(::getpid()))).string();
  std::vector<std::string> errors;
  // The sink refers to the local vector and is therefore taken away again before the test ends.
  qv::srv::set_line_sink([&](bool err, std::string_view l) { if (err) errors.emplace_back(l); });
  qv::MatchServer s(cfg, qv::make_ws_listener(qv::net::Loop::main()), {});
  EXPECT_FALSE(s.start());
  qv::srv::set_line_sink({});
  ASSERT_EQ(errors.size(), 1u);
  // rfind from position 0 tests for a prefix. The system's own reason follows the bracket and is
  // not compared, as its wording varies.
  EXPECT_EQ(errors[0].rfind("could not listen on port " + std::to_string(cfg.port) + " (", 0), 0u) << errors[0];
  std::filesystem::remove_all(cfg.log);
}

}  // namespace
