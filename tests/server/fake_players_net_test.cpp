// The load test against the real match server on a free loopback port:
// three players play a short match, and a killed server fails them all.
#include <gtest/gtest.h>

#include <algorithm>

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

struct Rig {
  Rig() : fake(1767225600, 1000000) {
    dir = std::filesystem::temp_directory_path() / ("qv_fp_" + std::to_string(::getpid()));
    qv::ServerCfg cfg;
    cfg.port = 0;
    cfg.bind = "*";  // "localhost" must reach it whichever address it names first
    cfg.short_s = 20.0;
    cfg.wait = 2.0;
    cfg.quiet = true;
    cfg.log = dir.string();
    qv::srv::set_line_sink([](bool, std::string_view l) { if (std::getenv("FP_LOG")) fprintf(stderr, "%.*s\n", int(l.size()), l.data()); });
    qv::log::set_sink([](std::string_view l) { if (std::getenv("FP_LOG")) fprintf(stderr, "%.*s\n", int(l.size()), l.data()); });
    server = std::make_unique<qv::MatchServer>(cfg, qv::make_ws_listener(qv::net::Loop::main()),
                                               [](qv::net::HttpRequest, qv::MatchAccounts::HttpDone) {});
  }
  ~Rig() {
    server.reset();
    qv::srv::set_line_sink({});
    qv::log::set_sink({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  FakePlayers::Options opts(int n) const {
    FakePlayers::Options o;
    o.n = n;
    o.url = "ws://localhost:" + std::to_string(server->port()) + "/";
    return o;
  }
  // Frames of `dt` on the fake clock: the loop, the server (while it lives), the players.
  bool run(FakePlayers& fp, const std::function<bool()>& done, double dt = 1.0 / 30.0, int max = 20000) {
    for (int i = 0; i < max; ++i) {
      if (done()) return true;
      // The fake clock stands still while a socket connects: name look-up
      // and handshake take real time, and a racing clock would time them out.
      const bool connecting = std::any_of(fp.players.begin(), fp.players.end(), [](const auto& p) {
        return p && !p->closed && p->client->state == "connecting";
      });
      if (connecting) {
        qv::net::Loop::main().wait(5);
      } else {
        fake.advance_usec(int64_t(dt * 1e6));
        qv::net::Loop::main().poll();
      }
      if (server) server->pass(false);
      fp.frame(dt);
    }
    return done();
  }

  qv::clock::FakeClock fake;
  std::filesystem::path dir;
  std::unique_ptr<qv::MatchServer> server;
};

int count(const std::vector<std::string>& lines, const std::string& part) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

TEST(FakePlayersNet, ThreePlayersPlayAShortMatch) {
  Rig rig;
  ASSERT_TRUE(rig.server->start());
  std::vector<std::string> lines;
  FakePlayers fp(rig.opts(3), [&](const std::string& l) { lines.push_back(l); });
  fp.frame(0.0);
  // Between frames no replica keeps events: nothing but a screen would take them.
  std::size_t kept = 0;
  int replica_frames = 0;
  const auto done = [&] {
    for (const auto& p : fp.players)
      if (p && p->client->sim) {
        kept = std::max(kept, p->client->sim->events.size());
        ++replica_frames;
      }
    return fp.done();
  };
  ASSERT_TRUE(rig.run(fp, done)) << (lines.empty() ? "" : lines.back());
  EXPECT_GT(replica_frames, 100);
  EXPECT_EQ(kept, 0u);
  EXPECT_EQ(fp.exit_code(), 0);
  ASSERT_EQ(fp.launch_times.size(), 3u);
  EXPECT_NEAR(fp.launch_times[1], 0.2, 1e-9);
  EXPECT_NEAR(fp.launch_times[2], 0.4, 1e-9);
  EXPECT_EQ(count(lines, ": in match 1 as squad "), 3);
  EXPECT_EQ(count(lines, " with 3 people"), 3);
  EXPECT_EQ(count(lines, ": finished "), 3);
  EXPECT_EQ(count(lines, "decode errors 0"), 3);
  EXPECT_EQ(count(lines, "failed"), 0);
  for (const auto& p : fp.players) {
    EXPECT_TRUE(p->closed);
    EXPECT_GT(p->client->sim->snaps, 100);
  }
}

TEST(FakePlayersNet, KilledServerFailsEveryPlayer) {
  Rig rig;
  ASSERT_TRUE(rig.server->start());
  std::vector<std::string> lines;
  FakePlayers::Options o = rig.opts(3);
  o.stagger = 0.0;
  FakePlayers fp(o, [&](const std::string& l) { lines.push_back(l); });
  fp.frame(0.0);
  ASSERT_TRUE(rig.run(fp, [&] { return count(lines, ": in match") == 3; })) << testing::PrintToString(lines);
  rig.server.reset();
  // Each tries to rejoin for its whole allowance, then gives up.
  ASSERT_TRUE(rig.run(fp, [&] { return fp.done(); }, 0.25, 2000));
  EXPECT_EQ(count(lines, ": failed (lost)"), 3);
  EXPECT_EQ(fp.exit_code(), 1);
}

}  // namespace
