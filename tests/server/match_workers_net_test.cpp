// The match server on four workers against the load tool on loopback: forty
// players, each alone in a short match, all finish, and once they have left
// the server keeps no match, seat link or connection record, and its memory
// comes back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "platform/net/loop.hpp"
#include "server/fake_players.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"

namespace {

using qv::FakePlayers;

// Resident memory of this process in kB (-1 when unreadable).
int64_t rss_kb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  return -1;
}

int count(const std::vector<std::string>& lines, const std::string& part) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(MatchWorkersNet, FortyShortMatchesOnFourWorkersLeaveNothingBehind) {
  qv::clock::FakeClock fake(1767225600, 1000000);
  const auto dir = std::filesystem::temp_directory_path() / ("qv_mw_" + std::to_string(::getpid()));
  qv::ServerCfg cfg;
  cfg.port = 0;
  cfg.bind = "*";
  cfg.workers = 4;
  cfg.max_humans = 1;  // every player alone with bots: forty matches
  cfg.short_s = 6.0;
  cfg.wait = 0.5;
  cfg.quiet = true;
  cfg.per_address = 0;
  cfg.log = dir.string();
  qv::srv::set_line_sink([](bool, std::string_view) {});
  qv::log::set_sink([](std::string_view) {});
  const int64_t idle_kb = rss_kb();
  auto server = std::make_unique<qv::MatchServer>(cfg, qv::make_ws_listener(qv::net::Loop::main(), cfg),
                                                  [](qv::net::HttpRequest, qv::MatchAccounts::HttpDone) {});
  ASSERT_TRUE(server->start());
  ASSERT_EQ(server->workers(), 4);

  std::vector<std::string> lines;
  int64_t most_matches = 0;
  {
    FakePlayers::Options o;
    o.n = 40;
    o.stagger = 0.02;
    o.url = "ws://localhost:" + std::to_string(server->port()) + "/";
    FakePlayers fp(o, [&](const std::string& l) { lines.push_back(l); });
    fp.frame(0.0);
    const double dt = 1.0 / 30.0;
    for (int i = 0; i < 20000 && !fp.done(); ++i) {
      // The clock stands still while sockets connect (real time).
      const bool connecting = std::any_of(fp.players.begin(), fp.players.end(), [](const auto& p) {
        return p && !p->closed && p->client->state == "connecting";
      });
      if (connecting) {
        qv::net::Loop::main().wait(5);
      } else {
        fake.advance_usec(int64_t(dt * 1e6));
        qv::net::Loop::main().poll();
      }
      server->pass(false);
      fp.frame(dt);
      most_matches = std::max<int64_t>(most_matches, int64_t(server->matches.size()));
    }
    ASSERT_TRUE(fp.done()) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(fp.exit_code(), 0);
    EXPECT_EQ(count(lines, ": finished "), 40);
    EXPECT_EQ(count(lines, "decode errors 0"), 40);
    EXPECT_EQ(count(lines, "failed"), 0);
    // The goodbyes go out before the players are dropped.
    for (int i = 0; i < 60; ++i) {
      for (auto& p : fp.players) p->client->poll(dt);
      qv::net::Loop::main().wait(2);
      server->pass(false);
    }
  }
  EXPECT_GE(most_matches, 10) << "the matches ran side by side";
  // Lingering matches retire; closed connections leave no record.
  for (int i = 0; i < 30 * 6; ++i) {
    fake.advance_usec(33333);
    qv::net::Loop::main().wait(1);
    server->pass(false);
  }
  EXPECT_TRUE(server->matches.empty());
  EXPECT_TRUE(server->by_peer.empty());
  EXPECT_TRUE(server->rate.empty());
  EXPECT_TRUE(server->queue.empty());
  EXPECT_EQ(server->connected, 0);
  // What the matches and the players took has gone back to the system.
  const int64_t after_kb = rss_kb();
  ASSERT_GT(idle_kb, 0);
  ASSERT_GT(after_kb, 0);
  EXPECT_LT(after_kb, idle_kb + std::max<int64_t>(idle_kb / 10, 20 * 1024));
  server.reset();
  qv::srv::set_line_sink({});
  qv::log::set_sink({});
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
