// An arena battle over a real loopback socket: the match server on a free
// port and a game client that joins a short gems battle and follows it with
// its arena replica to the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "platform/net/loop.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "server/server_brawl.hpp"

namespace {

using qv::Json;

// Server and client share one thread and one fake clock. Each round advances time by a server
// tick, polls the socket loop, then steps the server and the client, until the client's state is
// "over". The replica's result is then checked against the server's own battle.
TEST(ServerBrawlNet, AShortGemsBattleOnLoopback) {
  qv::clock::FakeClock fake(1767225600, 1000000);
  std::vector<std::string> out;
  qv::srv::set_line_sink([&](bool, std::string_view l) { out.emplace_back(l); });
  qv::log::set_sink([&](std::string_view l) { out.emplace_back(l); });
  qv::ServerCfg cfg;
  // With port 0 the system picks the port, so the client's address can only be built from
  // server->port() after start().
  cfg.port = 0;
  cfg.bind = "127.0.0.1";
  cfg.short_s = 8.0;
  cfg.wait = 0.5;
  cfg.log = (std::filesystem::temp_directory_path() / ("qv_brawl_net_" + std::to_string(::getpid()))).string();
  auto server = std::make_unique<qv::MatchServer>(cfg, qv::make_ws_listener(qv::net::Loop::main()),
                                                  [](qv::net::HttpRequest, qv::MatchAccounts::HttpDone) {});
  ASSERT_TRUE(server->start());
  qv::NetClient c("ws://127.0.0.1:" + std::to_string(server->port()) + "/", Json{{"battle", "gems"}, {"name", "Rana"}});
  c.open();
  auto* seen_arena = static_cast<qv::ServerBrawl*>(nullptr);
  // The bound turns a stalled connection into a failed assertion instead of an endless loop.
  for (int i = 0; i < 20000 && c.state != "over"; ++i) {
    fake.advance_usec(server->tick_us);
    qv::net::Loop::main().poll();
    server->pass(false);
    c.poll(double(server->tick_us) / 1e6);
    for (auto& m : server->matches)
      if (auto* b = dynamic_cast<qv::ServerBrawl*>(m.get())) seen_arena = b;
  }
  ASSERT_EQ(c.state, "over") << c.error;
  ASSERT_TRUE(seen_arena);
  EXPECT_EQ(seen_arena->battle(), "gems");
  auto* rep = dynamic_cast<qv::NetBrawlReplica*>(c.brawl.get());
  ASSERT_TRUE(rep);
  const qv::NetBrawl& r = rep->battle();
  EXPECT_EQ(r.decode_errors, 0);
  // 8 s at 15 snapshots a second would be 120; half of that, 60, is the bar.
  EXPECT_GT(r.snaps, 8 * 15 / 2);
  EXPECT_TRUE(r.over);
  EXPECT_EQ(r.stats_end["battle"], "gems");
  EXPECT_EQ(r.board.size(), 6u);
  EXPECT_EQ(r.winner, seen_arena->sim->winner);
  EXPECT_TRUE(r.rtt_measured);
  // seen_arena points into a match the server owns, so it is read before this reset. The sinks
  // hold a reference to the local `out` and must be cleared before it goes out of scope.
  server.reset();
  qv::srv::set_line_sink({});
  qv::log::set_sink({});
  std::filesystem::remove_all(cfg.log);
}

}  // namespace
