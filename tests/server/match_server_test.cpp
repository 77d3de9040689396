#include <gtest/gtest.h>

#include "core/format.hpp"
#include "server/server_match.hpp"
#include "tests/server/match_server_fixture.hpp"

using mstest::Rig;
using qv::Json;
using qv::NetProto;

namespace {

std::vector<uint8_t> json_kind(uint8_t kind, std::size_t size) {
  std::vector<uint8_t> m(size, ' ');
  m[0] = kind;
  return m;
}

TEST(MatchServerProcess, StartLineAndListenFailure) {
  {
    Rig r;
    ASSERT_TRUE(r.server->start());
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0],
              "match server on port 8070: tick 30/s, snapshot every 2 ticks, area of interest 36.0 m, wait 15 s, no "
              "backend (every match is practice)");
    EXPECT_EQ(r.server->tick_us, 33333);
  }
  Rig r;
  r.fake->fail = true;
  EXPECT_FALSE(r.server->start());
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0], "could not listen on port 8070 (Address already in use)");
}

TEST(MatchServerProcess, FlagsKeepTheirTypes) {
  std::vector<std::string> notes;
  auto c = qv::ServerCfg::from_args(qv::Args({"--port=9001", "--tick=fast", "--aoi=40.5", "--quiet", "--bind=127.0.0.1",
                                              "--short=20", "--nakama=http://x/", "--wait_max=3"}),
                                    &notes);
  EXPECT_EQ(c.port, 9001);
  EXPECT_EQ(c.tick, 30);
  EXPECT_DOUBLE_EQ(c.aoi, 40.5);
  EXPECT_TRUE(c.quiet);
  EXPECT_FALSE(c.hold);
  EXPECT_EQ(c.bind, "127.0.0.1");
  EXPECT_DOUBLE_EQ(c.short_s, 20.0);
  EXPECT_DOUBLE_EQ(c.wait_max, 3.0);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "--tick wants a whole number, not \"fast\"");
}

TEST(MatchServerProcess, RateLimitBucket) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  auto& s = *r.server;
  const auto action = NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "emote"}});
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(s.allow(1, action)) << i;
  EXPECT_FALSE(s.allow(1, action));
  r.clock.advance_sec(1.0);
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(s.allow(1, action)) << i;
  EXPECT_FALSE(s.allow(1, action));
  // Over-long JSON kinds are refused with a full bucket and cost nothing; a
  // long input costs one token.
  EXPECT_FALSE(s.allow(2, json_kind(NetProto::C_JOIN, 4097)));
  EXPECT_TRUE(s.allow(2, json_kind(NetProto::C_JOIN, 4096)));
  EXPECT_NEAR(s.rate[2].tokens, 117.0, 1e-9);
  EXPECT_TRUE(s.allow(2, json_kind(NetProto::C_INPUT, 20000)));
  EXPECT_NEAR(s.rate[2].tokens, 116.0, 1e-9);
}

TEST(MatchServerProcess, FloodClosesOnThe240thRefusal) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  for (qv::ConnKey k : {1, 2}) r.open(k);
  r.pass();
  auto& s = *r.server;
  const auto input = json_kind(NetProto::C_INPUT, 12);
  for (qv::ConnKey k : {1, 2}) {
    for (int i = 0; i < 120; ++i) s.allow(k, input);
    const int refusals = k == 1 ? 239 : 240;
    for (int i = 0; i < refusals; ++i) EXPECT_FALSE(s.allow(k, input));
  }
  EXPECT_FALSE(r.fake->closed.count(1));
  EXPECT_TRUE(r.fake->closed.count(2));
  const auto flags = r.rows("flags.jsonl");
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_EQ(flags[0]["kind"], "flood");
  EXPECT_EQ(flags[0]["detail"], (Json{{"dropped", 240}}));
  EXPECT_EQ(flags[0]["user"], "");
}

TEST(MatchServerProcess, PingEchoesItsBytes) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  r.open(5);
  r.msg(5, {NetProto::C_PING, 0xde, 0xad, 0xbe, 0xef});
  r.pass();
  ASSERT_EQ(r.fake->sent[5].size(), 1u);
  EXPECT_EQ(r.fake->sent[5][0], (std::vector<uint8_t>{NetProto::S_PONG, 0xde, 0xad, 0xbe, 0xef}));
}

TEST(MatchServerProcess, HostileMessagesAreDropped) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  r.open(1);
  for (auto m : std::vector<std::vector<uint8_t>>{{},
                                                  {NetProto::C_JOIN},
                                                  {NetProto::C_JOIN, '{', '"', 'v'},
                                                  {NetProto::C_START, '[', ']'},
                                                  {NetProto::C_INPUT, 1, 2},
                                                  {NetProto::C_LEAVE},
                                                  {NetProto::C_TRAIL, 0xff},
                                                  {200, 1}})
    r.msg(1, m);
  r.join(1, Json{{"v", "7"}, {"back", 5}, {"room", "x"}, {"battle", 3}});
  r.run(0.2);
  EXPECT_TRUE(r.server->matches.empty());
}

TEST(MatchServerProcess, StallsCatchUpFiveTicksAPass) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  auto& s = *r.server;
  r.clock.advance_sec(2.0);
  r.pass();
  EXPECT_EQ(s.win.ticks, 5);
  EXPECT_EQ(s.next_due_us, r.clock.mono);  // the rest of the backlog dropped
  s.win = {};
  r.clock.advance_usec(400000);  // 13 ticks due: the one at the drop and 12 more
  std::vector<int64_t> per_pass;
  for (int i = 0; i < 4; ++i) {
    const int64_t before = s.win.ticks;
    r.pass();
    per_pass.push_back(s.win.ticks - before);
  }
  EXPECT_EQ(per_pass, (std::vector<int64_t>{5, 5, 3, 0}));
}

TEST(MatchServerProcess, BotMatchesRetireOnThe91stTickAndAreReplacedAtOnce) {
  qv::ServerCfg cfg;
  cfg.bot_matches = 2;
  Rig r(cfg);
  ASSERT_TRUE(r.server->start());
  auto& s = *r.server;
  r.pass();
  ASSERT_EQ(s.matches.size(), 2u);
  // A short-lived bot match of its own to watch the linger.
  s.matches.push_back(std::make_unique<qv::ServerMatch>(s.next_id++, 7, std::vector<qv::JoinEntry>{},
                                                        Json{{"delay", 0.0}, {"time_left", 0.3}}));
  qv::MatchSession* watched = s.matches.back().get();
  const int64_t id = watched->id();
  int after_done = -1;
  for (int tick = 0; tick < 3000; ++tick) {
    r.clock.advance_usec(s.tick_us);
    r.pass();
    const bool there = std::any_of(s.matches.begin(), s.matches.end(), [id](const auto& m) { return m->id() == id; });
    if (!there) break;
    if (after_done >= 0) ++after_done;
    else if (watched->done()) after_done = 0;
    int live = 0;
    for (const auto& m : s.matches) live += m->bot_only() && !m->done() && m->id() != id;
    ASSERT_GE(live, 2);
  }
  EXPECT_EQ(after_done + 1, 91);
  const auto rows = r.rows("matches.jsonl");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_TRUE(s.recent.empty());  // bot-only matches are not recent
}

TEST(MatchServerProcess, The3001stConnectionIsClosedAtOnce) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  for (qv::ConnKey k = 1; k <= 3001; ++k) r.open(k);
  r.msg(3001, {NetProto::C_PING, 1});
  r.pass();
  EXPECT_EQ(r.fake->closed.size(), 1u);
  EXPECT_TRUE(r.fake->closed.count(3001));
  EXPECT_FALSE(r.server->rate.count(3001));
  r.pass();
  EXPECT_EQ(r.server->connected, 3000);
}

TEST(MatchServerProcess, ReportRowAndStatusFile) {
  qv::ServerCfg cfg;
  cfg.quiet = true;
  Rig r(cfg);
  r.server->cfg.status = (r.dir / "status.json").string();
  ASSERT_TRUE(r.server->start());
  r.run(5.1);
  auto rows = r.rows("server.jsonl");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["cpu_pct"], -1.0);
  EXPECT_EQ(rows[0]["down_kB_s_per_person"], rows[0]["down_kB_s"]);
  EXPECT_EQ(rows[0].size(), 30u);
  // The tick percentiles and the worker count the load tool reads.
  for (const char* k : {"tick_ms_p50", "tick_ms_p99", "tick_cpu_ms_p50", "tick_cpu_ms_p99", "tick_cpu_ms_max", "workers"})
    EXPECT_TRUE(rows[0].contains(k)) << k;
  EXPECT_LE(rows[0]["tick_cpu_ms_p50"].get<double>(), rows[0]["tick_cpu_ms_p99"].get<double>());
  EXPECT_LE(rows[0]["tick_cpu_ms_p99"].get<double>(), rows[0]["tick_cpu_ms_max"].get<double>());
  EXPECT_LE(rows[0]["tick_ms_p50"].get<double>(), rows[0]["tick_ms_p99"].get<double>());
  EXPECT_LE(rows[0]["tick_ms_p99"].get<double>(), rows[0]["tick_ms_max"].get<double>());
  EXPECT_TRUE(r.lines.size() == 1);  // quiet and nothing live: the start line only
  const Json st = qv::json_read_file(r.dir / "status.json");
  EXPECT_TRUE(st["live"].empty());
  EXPECT_EQ(st["cfg"]["tick"], 30);
}

// The status line's tick is the matches' step time, the figure a match's
// over line and the tick's budget speak of; a figure it cannot have yet (no
// match stepped, the first CPU reading) is a dash, never -1 or 0.
TEST(MatchServerProcess, StatusLineTimesTheMatchesStepsAndShowsNoFigureBeforeItHasOne) {
  for (const int bots : {0, 1}) {
    SCOPED_TRACE(bots);
    qv::ServerCfg cfg;
    cfg.bot_matches = bots;
    Rig r(cfg);
    ASSERT_TRUE(r.server->start());
    r.run(5.1);
    ASSERT_EQ(r.lines.size(), 2u);
    const std::string first = r.lines[1];
    EXPECT_NE(first.find("CPU \u2014  RAM "), std::string::npos) << first;
    EXPECT_EQ(first.find("-1"), std::string::npos) << first;
    const Json row = r.rows("server.jsonl").at(0);
    // The match's own longest step so far: read after the line, so its
    // steps since the line's window closed belong to the next window.
    double match_max = -1.0;
    if (bots > 0 && r.server->matches.size() == 1u)
      match_max = qv::json_num(r.server->matches[0]->summary(), "max_tick_ms");
    if (bots == 0) {
      EXPECT_NE(first.find("|  tick \u2014  |"), std::string::npos) << first;
      EXPECT_EQ(first.find("budget"), std::string::npos) << first;
      for (const char* k : {"step_ms_avg", "step_ms_p50", "step_ms_p99", "step_ms_max", "step_budget_used_pct"})
        EXPECT_EQ(row.at(k), -1.0) << k;
    } else {
      // The line prints the row's step figures, and no step of the match
      // took longer than the longest the line reports.
      const double avg = row.at("step_ms_avg"), max = row.at("step_ms_max");
      EXPECT_GE(avg, 0.0);
      EXPECT_LE(row.at("step_ms_p50").get<double>(), row.at("step_ms_p99").get<double>());
      EXPECT_LE(row.at("step_ms_p99").get<double>(), max);
      const std::string want = qv::format("tick %.2f ms avg, %.2f p50, %.2f p99, %.2f max (%.0f%% of budget)", avg,
                                          row.at("step_ms_p50").get<double>(), row.at("step_ms_p99").get<double>(),
                                          max, row.at("step_budget_used_pct").get<double>());
      EXPECT_NE(first.find(want), std::string::npos) << first << "\n" << want;
      EXPECT_NEAR(row.at("step_budget_used_pct").get<double>(), avg / (1000.0 / 30) * 100.0, 0.06);
      ASSERT_EQ(r.server->matches.size(), 1u);
      EXPECT_LE(max, row.at("tick_ms_max").get<double>());  // a step is part of its tick
    }
    // The second line has a CPU reading.
    r.run(5.0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_EQ(r.lines[2].find("CPU \u2014"), std::string::npos) << r.lines[2];
    EXPECT_EQ(r.lines[2].find("% of budget") != std::string::npos, bots > 0) << r.lines[2];
    if (bots > 0) {
      // No step of the match took longer than the longest the two lines
      // report, the windows its steps so far fell in. Both figures are
      // hundredths of a millisecond rounded from two clocks read a few
      // microseconds apart (the server's in whole microseconds), so the
      // same step may round to neighbouring hundredths.
      const double lines_max =
          std::max(qv::json_num(row, "step_ms_max"), qv::json_num(r.rows("server.jsonl").at(1), "step_ms_max"));
      EXPECT_LE(match_max, lines_max + 0.01 + 1e-9);
      EXPECT_GE(match_max, 0.0);
    }
  }
}

TEST(MatchServerProcess, UnwritableLogLosesRowsWithOneLine) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  std::filesystem::remove_all(r.dir);
  {
    std::ofstream block(r.dir);  // a file where the folder was
  }
  r.open(1);
  r.pass();
  const std::vector<uint8_t> input{NetProto::C_INPUT};
  for (int i = 0; i < 360; ++i) r.server->allow(1, input);
  r.run(10.1);
  int lines = 0;
  for (const auto& e : r.errors) lines += e.find("cannot be written") != std::string::npos;
  EXPECT_EQ(lines, 2);  // flags.jsonl once, server.jsonl once in the minute
}

}  // namespace

namespace {

// The fuzz target's driver on seeded random bytes: nothing may crash.
TEST(MatchServerProcess, RandomEventsNeverCrash) {
  qv::Rng rng(48);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> bytes(64 + rng.randi() % 400);
    for (auto& b : bytes) b = uint8_t(rng.randi());
    // Plant real joins and pings among the noise.
    const auto j = NetProto::json_msg(NetProto::C_JOIN, mstest::guest(int(rng.randi() % 300)));
    std::vector<uint8_t> rec{uint8_t(0), 0, uint8_t(4 << 2), uint8_t(j.size())};
    rec.insert(rec.end(), j.begin(), j.end());
    bytes.insert(bytes.begin(), rec.begin(), rec.end());
    qv::ServerCfg cfg;
    cfg.quiet = true;
    cfg.wait = 1.0;
    mstest::Rig r(cfg);
    ASSERT_TRUE(r.server->start());
    mstest::feed(r, bytes.data(), bytes.size());
    EXPECT_GE(r.server->connected, 0);
    EXPECT_LE(r.server->connected, 4);
  }
}

}  // namespace

namespace {

TEST(MatchServerProcess, IdleConnectionsCloseAfterAMinute) {
  Rig r;
  ASSERT_TRUE(r.server->start());
  r.open(1);
  r.open(2);
  r.join(2, mstest::guest());
  r.open(3);
  r.join(3, Json{{"v", 7}, {"director", "not the word"}});  // used up, no seat
  r.run(5.5);
  EXPECT_EQ(r.server->matches.size(), 1u);  // 2 started a match of its own
  r.run(60.0);
  EXPECT_TRUE(r.fake->closed.count(1));
  EXPECT_TRUE(r.fake->closed.count(3));
  EXPECT_FALSE(r.fake->closed.count(2));
}

}  // namespace
