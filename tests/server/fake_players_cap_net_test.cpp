// The load test from one host against a match server's cap of connections
// from one address: it says before it starts that the server needs
// --per_address=0, and tells the players the cap turned away from players
// that found no server at all.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "net/net_client.hpp"
#include "platform/net/loop.hpp"
#include "server/fake_players.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "tests/platform/net_fixture.hpp"

namespace {

using qv::FakePlayers;

// Counts lines, not occurrences: a line holding the part twice adds one.
int count(const std::vector<std::string>& lines, const std::string& part) {
  return int(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// Frames on the fake clock, which stands still while a socket connects.
bool run(qv::clock::FakeClock& fake, qv::MatchServer* server, FakePlayers& fp, const std::function<bool()>& done) {
  // Gives up after 20000 frames, about 667 s of fake time at the most; the last look at done()
  // covers what the final frame brought.
  for (int i = 0; i < 20000; ++i) {
    if (done()) return true;
    // Slots may be empty and closed players no longer matter, so both are passed over before the
    // client's state is read.
    const bool connecting = std::any_of(fp.players.begin(), fp.players.end(), [](const auto& p) {
      return p && !p->closed && p->client->state == "connecting";
    });
    if (connecting) {
      // A handshake takes real time, so the loop waits for real here; advancing the fake clock
      // meanwhile could time the connection out.
      qv::net::Loop::main().wait(5);
    } else {
      fake.advance_usec(33333);
      qv::net::Loop::main().poll();
    }
    // Null when the test plays without a server.
    if (server) server->pass(false);
    fp.frame(1.0 / 30.0);
  }
  return done();
}

}  // namespace

// Five players against a cap of three: three stay queued and two are turned away.
TEST(FakePlayersCap, PlayersPastTheServersCapAreToldAsRefusedByIt) {
  qv::clock::FakeClock fake(1767225600, 1000000);
  const auto dir = std::filesystem::temp_directory_path() / ("qv_fp_cap_" + std::to_string(::getpid()));
  qv::ServerCfg cfg;
  // The system picks a free port, so the address below can only be built once the server has
  // started.
  cfg.port = 0;
  cfg.bind = "127.0.0.1";
  cfg.wait = 600.0;  // the players stay queued, holding their connections
  cfg.quiet = true;
  cfg.log = dir.string();
  cfg.per_address = 3;
  qv::srv::set_line_sink([](bool, std::string_view) {});
  qv::log::set_sink([](std::string_view) {});
  auto server = std::make_unique<qv::MatchServer>(cfg, qv::make_ws_listener(qv::net::Loop::main(), cfg),
                                                  qv::MatchAccounts::Transport{});
  ASSERT_TRUE(server->start());
  std::vector<std::string> lines;
  FakePlayers::Options o;
  o.n = 5;
  o.url = "ws://127.0.0.1:" + std::to_string(server->port()) + "/";
  // The load test is told the cap, and so can compare 5 with 3 before any player connects.
  o.per_address = cfg.per_address;
  FakePlayers fp(o, [&](const std::string& l) { lines.push_back(l); });
  fp.frame(0.0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "loadtest: 5 connections from this host are more than the 3 the match server takes from one address: "
            "start it with --per_address=0");
  // The three queued players never finish here, so the run waits for the two failures instead of
  // done().
  ASSERT_TRUE(run(fake, server.get(), fp, [&] { return fp.failed == 2; })) << testing::PrintToString(lines);
  EXPECT_EQ(count(lines, ": refused by the server (its 3 connections from one address are taken"), 2);
  EXPECT_EQ(count(lines, "no_server"), 0);
  EXPECT_EQ(fp.refused, 2);
  // The server goes first, while the silent sinks are still set and its log directory still
  // exists.
  server.reset();
  qv::srv::set_line_sink({});
  qv::log::set_sink({});
  std::filesystem::remove_all(dir);
}

TEST(FakePlayersCap, NoServerAtAllIsStillNoServerAndAFittingRunHasNoNote) {
  qv::clock::FakeClock fake(1767225600, 1000000);
  std::vector<std::string> lines;
  FakePlayers::Options o;
  o.n = 3;
  o.url = "ws://127.0.0.1:" + std::to_string(nettest::refused_port()) + "/";
  o.per_address = 2;
  // All three launch in the first frame.
  o.stagger = 0.0;
  FakePlayers fp(o, [&](const std::string& l) { lines.push_back(l); });
  fp.frame(0.0);
  ASSERT_TRUE(run(fake, nullptr, fp, [&] { return fp.done(); })) << testing::PrintToString(lines);
  // The note depends on the numbers alone, so it comes once even though nothing listens.
  EXPECT_EQ(count(lines, "more than the 2"), 1);
  EXPECT_EQ(count(lines, ": failed (no_server)"), 3) << "nothing listens: no cap turned them away";
  EXPECT_EQ(fp.refused, 0);

  // Three players at a cap of three just fit: only more than the cap brings the note, and the
  // first frame would already show it.
  o.per_address = 3;
  std::vector<std::string> fitting;
  FakePlayers fits(o, [&](const std::string& l) { fitting.push_back(l); });
  fits.frame(0.0);
  EXPECT_EQ(count(fitting, "per_address"), 0);
}
