// The load test without a server: names, the filler word, launches and the
// refill of a failed slot, and the server figures read from its status rows.
#include "server/fake_players.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "net/net_client.hpp"
#include "sim/defs.hpp"

namespace qv {
namespace {

TEST(FakePlayers, NamesAvoidLivePlayersUntilAllAreTaken) {
  Rng rng(3);
  std::set<std::string> taken;
  for (std::size_t i = 0; i < Defs::BOT_NAMES.size(); ++i) {
    const std::string n = FakePlayers::pick_name(rng, taken);
    EXPECT_FALSE(taken.count(n)) << i;
    taken.insert(n);
  }
  EXPECT_EQ(taken.size(), Defs::BOT_NAMES.size());
  // Every name in use: names repeat rather than fail.
  const std::string again = FakePlayers::pick_name(rng, taken);
  EXPECT_TRUE(taken.count(again));
  // One free name left is the one drawn.
  taken.erase(std::string(Defs::BOT_NAMES[40]));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(FakePlayers::pick_name(rng, taken), Defs::BOT_NAMES[40]);
}

TEST(FakePlayers, FillerWordTakesTheLastLine) {
  const auto path = std::filesystem::temp_directory_path() / ("qv_filler_" + std::to_string(::getpid()));
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {"HTTP_KEY=k\n  FILLER=aaaa  \nFILLER=bbbb\r\n", "bbbb"},
      {"# nothing here\nFILLER\n", ""},
      {"FILLER=\n", ""},
  };
  for (const Case& c : cases) {
    std::ofstream(path) << c.text;
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(FakePlayers::filler_of(path.string()), c.want) << c.text;
  }
  std::filesystem::remove(path);
  EXPECT_EQ(FakePlayers::filler_of(path.string()), "");  // missing: plain guests
}

// Launches at k × stagger; the join payload names no battle and carries the
// filler word; a failed slot is refilled in the same frame with `repeat`.
TEST(FakePlayers, LaunchesAndRefills) {
  std::vector<std::string> urls;
  auto refuse = [&](const std::string& url, std::size_t) -> std::unique_ptr<NetSocket> {
    urls.push_back(url);
    return nullptr;
  };
  FakePlayers::Options o;
  o.n = 3;
  o.stagger = 0.2;
  std::vector<std::string> lines;
  FakePlayers fp(o, [&](const std::string& l) { lines.push_back(l); }, refuse);
  fp.filler = "f00d";
  fp.frame(0.0);
  for (int i = 0; i < 30; ++i) fp.frame(1.0 / 30.0);
  ASSERT_EQ(fp.launch_times.size(), 3u);
  EXPECT_EQ(fp.launch_times[0], 0.0);
  EXPECT_NEAR(fp.launch_times[1], 0.2, 1e-9);
  EXPECT_NEAR(fp.launch_times[2], 0.4, 1e-9);
  EXPECT_TRUE(fp.done());
  EXPECT_EQ(fp.failed, 3);
  EXPECT_EQ(fp.exit_code(), 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], fp.players[0]->name + ": failed (connect)");
  const Json& join = fp.players[0]->client->join;
  EXPECT_EQ(join["avatar"], "rami");
  EXPECT_EQ(join["filler"], "f00d");
  EXPECT_EQ(join["bot_level"], 3);
  EXPECT_EQ(join["levels"].size(), Defs::UNITS.size());
  EXPECT_EQ(join["allowed"].size(), Defs::UNITS.size());
  EXPECT_FALSE(join.contains("battle"));

  o.repeat = true;
  o.n = 2;
  o.stagger = 0.0;
  FakePlayers again(o, [&](const std::string&) {}, refuse);
  again.frame(0.0);
  EXPECT_EQ(again.launched, 4);  // both failed and both came back in the same frame
  EXPECT_EQ(again.players[0]->slot, 0);
  EXPECT_EQ(again.players[1]->slot, 1);
  EXPECT_FALSE(again.players[0]->closed);
  EXPECT_FALSE(again.done());
}

// A share of the players (as each thread of a run plays): its slots keep
// their launch times and bot seeds, and it is done when its own are.
TEST(FakePlayers, AShareOfThePlayersLaunchesItsOwnSlotsOnTime) {
  auto refuse = [](const std::string&, std::size_t) -> std::unique_ptr<NetSocket> { return nullptr; };
  const struct {
    int n, first, step;
    std::vector<int> slots;
  } cases[] = {{7, 1, 3, {1, 4}}, {7, 0, 3, {0, 3, 6}}, {2, 2, 3, {}}, {3, 0, 1, {0, 1, 2}}};
  for (const auto& c : cases) {
    FakePlayers::Options o;
    o.n = c.n;
    o.first = c.first;
    o.step = c.step;
    o.stagger = 0.1;
    FakePlayers fp(o, [](const std::string&) {}, refuse);
    EXPECT_EQ(fp.threads(), 1) << "a test's sockets stay on one thread";
    fp.frame(0.0);
    for (int i = 0; i < 40; ++i) fp.frame(1.0 / 40.0);
    ASSERT_EQ(fp.players.size(), c.slots.size()) << c.first;
    ASSERT_EQ(fp.launch_times.size(), c.slots.size());
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      EXPECT_EQ(fp.players[i]->slot, c.slots[i]);
      EXPECT_NEAR(fp.launch_times[i], 0.1 * c.slots[i], 0.026) << "within a frame of its time";
    }
    EXPECT_TRUE(fp.done());
  }
  // Without a test's sockets: one thread a 250 players unless told.
  FakePlayers::Options o;
  o.n = 3;
  EXPECT_EQ(FakePlayers(o).threads(), 1);
  o.threads = 4;
  EXPECT_EQ(FakePlayers(o).threads(), 3) << "never more threads than players";
}

}  // namespace
}  // namespace qv

namespace {

qv::Json status_row(int matches, double rss, double p50, double p99, double max) {
  static int64_t t = 0;
  t += 5;
  return qv::Json{{"now", qv::Json{{"t", t}, {"matches", matches}, {"rss_mb", rss}, {"tick_ms_p50", p50}, {"tick_ms_p99", p99},
                                   {"tick_ms_max", max}}}};
}

}  // namespace

TEST(FakePlayers, ServerWatchSumsTheStatusRowsOfARun) {
  using W = qv::FakePlayers::ServerWatch;
  W w;
  EXPECT_EQ(w.line(30.0), "");
  w.read(status_row(0, 10.0, 0.0, 0.0, 0.0), W::Before);
  // Rows with no live match (the ramp, the linger) count for memory only.
  const struct {
    int matches;
    double rss, p50, p99, max;
  } during[] = {{0, 12.0, 0.0, 0.0, 0.1}, {30, 40.0, 1.0, 3.0, 4.0}, {30, 44.0, 3.0, 9.0, 12.0}, {30, 43.0, 2.0, 5.0, 6.0},
                {0, 41.0, 0.0, 0.0, 99.0}};
  for (const auto& r : during) w.read(status_row(r.matches, r.rss, r.p50, r.p99, r.max), W::During);
  w.read(qv::Json::array(), W::During);             // a torn or odd file is skipped
  w.read(qv::Json{{"now", "x"}}, W::During);
  qv::Json again = status_row(30, 90.0, 50.0, 50.0, 50.0);
  w.read(again, W::During);
  w.read(again, W::During);  // the same window read twice counts once
  w.read(status_row(0, 13.0, 0.0, 0.0, 0.0), W::After);
  EXPECT_EQ(w.rows, 8);
  EXPECT_EQ(w.line(30.0),
            "server: tick p50 3.00 ms (median of 4 windows), worst window p99 50.00 ms, max 50.00 ms;  memory idle 10 MB, "
            "peak 90 MB, 30 s after 13 MB");
  W unread_after;
  unread_after.read(status_row(5, 20.0, 1.0, 2.0, 3.0), W::During);
  EXPECT_EQ(unread_after.line(30.0),
            "server: tick p50 1.00 ms (median of 1 windows), worst window p99 2.00 ms, max 3.00 ms;  memory idle ?, "
            "peak 20 MB, 30 s after ?");
  // A server that reports its ticks' CPU on their path gets a part of its own.
  W cpu;
  const double cpus[][3] = {{0.5, 1.5, 2.0}, {0.7, 3.5, 4.0}, {0.6, 1.0, 9.0}};
  for (const auto& c : cpus) {
    qv::Json row = status_row(5, 20.0, 1.0, 2.0, 3.0);
    row["now"]["tick_cpu_ms_p50"] = c[0];
    row["now"]["tick_cpu_ms_p99"] = c[1];
    row["now"]["tick_cpu_ms_max"] = c[2];
    cpu.read(row, W::During);
  }
  EXPECT_EQ(cpu.line(30.0),
            "server: tick p50 1.00 ms (median of 3 windows), worst window p99 2.00 ms, max 3.00 ms;  memory idle ?, "
            "peak 20 MB, 30 s after ?;  tick CPU on its path p50 0.60 ms, worst window p99 3.50 ms, max 9.00 ms");
}
