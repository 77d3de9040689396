// The match server's workers: every worker runs once a round (worker 0 on the caller),
// its sends are handed over in worker order, matches go to the least loaded worker, and neither the worker a
// match runs on nor the number of workers changes a battle or what reaches
// its players.
#include "server/match_workers.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "server/bench.hpp"
#include "server/server_match.hpp"
#include "tests/server/match_server_fixture.hpp"

namespace {

using mstest::Rig;
using qv::Json;

TEST(WorkerPool, EveryWorkerRunsOnceARoundWorkerZeroOnTheCaller) {
  for (int n : {1, 4}) {
    qv::WorkerPool pool(n);
    ASSERT_EQ(pool.size(), n);
    std::vector<int> runs(std::size_t(n), 0);  // each slot written by its worker only
    std::mutex mu;
    std::set<std::thread::id> threads;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> runs_on_caller{0};
    for (int round = 0; round < 200; ++round) {
      std::vector<int> order;
      pool.run(
          [&](int w) {
            ++runs[std::size_t(w)];
            if (std::this_thread::get_id() == caller) runs_on_caller += w == 0 ? 1 : 1000;
            std::lock_guard<std::mutex> lock(mu);
            threads.insert(std::this_thread::get_id());
          },
          [&](int w) {
            // On the caller, in worker order, after that worker's job.
            EXPECT_EQ(runs[std::size_t(w)], round + 1);
            order.push_back(w);
          });
      for (int c : runs) ASSERT_EQ(c, round + 1);
      std::vector<int> want(static_cast<std::size_t>(n), 0);
      for (int w = 0; w < n; ++w) want[std::size_t(w)] = w;
      ASSERT_EQ(order, want);
    }
    // Worker 0 runs on the caller (it would only wait); the others are
    // threads of their own.
    EXPECT_EQ(int(threads.size()), n);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u);
    EXPECT_EQ(runs_on_caller, 200);
  }
  EXPECT_GE(qv::WorkerPool::default_count(), 1);
}

TEST(MatchWorkers, TheBenchPlaysTheSameBattlesOnOneAndOnThreeWorkers) {
  std::map<int, std::vector<std::string>> sigs;
  for (int workers : {1, 3}) {
    qv::MatchBench::Options o;
    o.matches = 4;
    o.humans = 3;
    o.check = true;
    o.workers = workers;
    qv::MatchBench bench(o);
    const auto r = bench.run();
    EXPECT_EQ(r.exit_code, 0) << workers;
    EXPECT_TRUE(r.mismatches.empty()) << workers;
    for (const auto& l : r.lines)
      if (l.rfind("SIG ", 0) == 0) sigs[workers].push_back(l);
  }
  ASSERT_EQ(sigs[1].size(), 4u);
  EXPECT_EQ(sigs[1], sigs[3]);
}

// Bot matches of fixed seeds played through the server to the end: the
// signature of each by its seed, and the worker loads seen on the way.
struct Played {
  std::map<int64_t, std::string> sig;
  std::vector<int> first_loads;
};

Played play_seeds(int workers, const std::vector<int64_t>& seeds) {
  qv::ServerCfg cfg;
  cfg.workers = workers;
  cfg.quiet = true;
  Rig r(cfg);
  EXPECT_TRUE(r.server->start());
  auto& s = *r.server;
  EXPECT_EQ(s.workers(), workers);
  std::map<int64_t, int64_t> seed_of;
  for (int64_t seed : seeds) {
    seed_of[s.next_id] = seed;
    s.matches.push_back(std::make_unique<qv::ServerMatch>(s.next_id++, seed, std::vector<qv::JoinEntry>{},
                                                          Json{{"delay", 0.0}, {"time_left", 12.0}}));
  }
  Played out;
  for (int tick = 0; tick < 30 * 60 && !s.matches.empty(); ++tick) {
    r.clock.advance_usec(s.tick_us);
    r.pass();
    if (tick == 0) {
      out.first_loads.assign(std::size_t(workers), 0);
      for (const auto& m : s.matches) ++out.first_loads[std::size_t(s.worker_of(m.get()))];
    }
  }
  EXPECT_TRUE(s.matches.empty()) << "every match ends and retires";
  for (const Json& row : r.rows("matches.jsonl")) out.sig[seed_of[row["match"].get<int64_t>()]] = row["sig"].get<std::string>();
  return out;
}

TEST(MatchWorkers, ServerBattlesDoNotDependOnTheWorkerCount) {
  const std::vector<int64_t> seeds{11, 12, 13, 14};
  const Played one = play_seeds(1, seeds);
  const Played three = play_seeds(3, seeds);
  ASSERT_EQ(one.sig.size(), seeds.size());
  EXPECT_EQ(one.sig, three.sig);
  // Four matches over three workers: the least loaded takes each new one.
  EXPECT_EQ(one.first_loads, (std::vector<int>{4}));
  EXPECT_EQ(three.first_loads, (std::vector<int>{2, 1, 1}));
}

// Both ways a tick's sends leave: from the loop's thread after each worker,
// or written by each worker itself (the socket listener's way).
class MatchWorkersSends : public ::testing::TestWithParam<bool> {};

// Connections 1 and 2 in one match of layout 5, begun.
qv::ServerMatch& two_player_match(Rig& r, const Json& opts) {
  auto& s = *r.server;
  std::vector<qv::JoinEntry> joins;
  for (qv::ConnKey k : {1, 2}) {
    r.open(k);
    joins.push_back({k, Json{{"name", "p" + std::to_string(k)}}, [&s, k](std::span<const uint8_t> b) { return s.send(k, b); }});
  }
  r.pass();
  auto m = std::make_unique<qv::ServerMatch>(s.next_id++, 5, std::move(joins), opts);
  qv::ServerMatch& match = *m;
  s.matches.push_back(std::move(m));
  s.by_peer[1] = s.by_peer[2] = &match;
  match.begin();
  return match;
}

TEST_P(MatchWorkersSends, WhatMatchesSendReachesTheSocketsAndARefusalMakesTheNextSnapshotWhole) {
  qv::ServerCfg cfg;
  cfg.workers = 3;
  cfg.quiet = true;
  Rig r(cfg);
  r.fake->batches = GetParam();
  ASSERT_TRUE(r.server->start());
  auto& s = *r.server;
  qv::ServerMatch& match = two_player_match(r, Json{{"delay", 0.0}});
  r.run(1.0);
  for (qv::ConnKey k : {1, 2}) {
    const auto& got = r.fake->sent[k];
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front()[0], qv::NetProto::S_START);
    EXPECT_GE(std::count_if(got.begin(), got.end(), [](const auto& b) { return b[0] == qv::NetProto::S_SNAP; }), 10);
  }
  // The listener refuses connection 2 for a while: its seat counts it and
  // its next snapshot after that goes whole.
  r.fake->accept = false;
  r.clock.advance_usec(2 * s.tick_us);
  r.pass();
  r.fake->accept = true;
  qv::SeatRecord* seat = match.seat_of(2);
  ASSERT_NE(seat, nullptr);
  EXPECT_GE(seat->refused, 1);
  EXPECT_TRUE(seat->whole);
  const std::size_t before = r.fake->sent[2].size();
  r.run(0.2);
  ASSERT_GT(r.fake->sent[2].size(), before);
  const auto& next = r.fake->sent[2][before];
  ASSERT_EQ(next[0], qv::NetProto::S_SNAP);
  EXPECT_TRUE(next[9] & 8) << "the snapshot after a refusal is whole";
  EXPECT_FALSE(seat->whole);
  if (GetParam()) {
    // One match, on the least loaded worker (0, the loop's own thread):
    // one worker wrote, through its batch.
    ASSERT_EQ(s.worker_of(&match), 0);
    ASSERT_EQ(r.fake->writers.size(), 1u);
    EXPECT_EQ(*r.fake->writers.begin(), std::this_thread::get_id());
  }
  EXPECT_GT(s.win.out_msgs, 0);
}

// A busy tick's outboxes keep their room while matches run; once the last
// match is gone it goes back, though its players are still connected.
TEST(MatchWorkers, TheOutboxesGiveTheirRoomBackWhenTheLastMatchIsGone) {
  qv::ServerCfg cfg;
  cfg.workers = 2;
  cfg.quiet = true;
  Rig r(cfg);
  ASSERT_TRUE(r.server->start());
  auto& s = *r.server;
  two_player_match(r, Json{{"delay", 0.0}, {"time_left", 1.0}});
  r.run(0.5);
  EXPECT_GT(s.outbox_room(), 0u);
  r.run(6.0);  // the battle ends, lingers and is retired
  ASSERT_TRUE(s.matches.empty());
  EXPECT_EQ(s.outbox_room(), 0u);
  EXPECT_EQ(s.connected, 2);
}

INSTANTIATE_TEST_SUITE_P(Ways, MatchWorkersSends, ::testing::Values(false, true),
                         [](const auto& i) { return i.param ? "WorkersWrite" : "LoopWrites"; });

}  // namespace
