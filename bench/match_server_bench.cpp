// The match server's loop: the queue pass over 3,000 waiting searchers, the
// rate limit with dispatch per message, the workers' fork-join alone, a tick of 300 matches on 1 to 8
// workers, the heap one player's replica of a squad match holds, the heap
// of one running squad and arena match, and that of one idle connection.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>

#include "bench/alloc_counter.hpp"
#include "bench/scratch_dir.hpp"
#include "bench/smoke.hpp"
#include "core/clock.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"
#include "server/match_workers.hpp"
#include "server/server_brawl.hpp"
#include "server/server_match.hpp"
#include "tests/platform/net_fixture.hpp"

namespace {

class NullListener : public qv::Listener {
 public:
  bool listen(const std::string&, int, std::string*) override { return true; }
  int port() const override { return 1; }
  void poll() override {}
  void wait(int) override {}
  bool send(qv::ConnKey, std::span<const uint8_t>) override { return true; }
  void close(qv::ConnKey) override {}
  void stop() override {}
  bool up() const override { return true; }
};

std::unique_ptr<qv::MatchServer> make_server() {
  qv::srv::set_line_sink([](bool, std::string_view) {});
  qv::ServerCfg cfg;
  cfg.quiet = true;
  cfg.log = (qv::bench::scratch_dir() / "logs").string();
  auto s = std::make_unique<qv::MatchServer>(cfg, std::make_unique<NullListener>(), qv::MatchAccounts::Transport{});
  s->start();
  return s;
}

// The matching of one queue pass over 3,000 searchers spread evenly over
// 0..100,000 trophies, one second after they joined: pick groups them all
// (about 300 full groups). pick leaves the queue as it is, so every
// iteration does the same work.
void BM_Pick3000(benchmark::State& state) {
  qv::Entries q;
  for (int i = 0; i < 3000; ++i) {
    auto e = std::make_shared<qv::QueueEntry>();
    e->key = i + 1;
    e->t = 0.0;
    e->join = qv::Json{{"trophies", (i * 7919) % 3000 * 33}, {"battle", "squad"}};
    q.push_back(e);
  }
  std::size_t groups = 0;
  for (auto _ : state) {
    const double wait = qv::Matchmaker::wait_for(q, 15.0, false);
    groups = qv::Matchmaker::pick(q, 1.0, wait, 10, false, 22.0).size();
    benchmark::DoNotOptimize(groups);
  }
  state.counters["groups"] = double(groups);
}
BENCHMARK(BM_Pick3000)->Unit(benchmark::kMicrosecond);

void BM_AllowAndDispatch(benchmark::State& state) {
  qv::clock::FakeClock clock(1767225600, 1000000);
  auto s = make_server();
  const std::vector<uint8_t> input(12, qv::NetProto::C_INPUT);
  int64_t n = 0;
  for (auto _ : state) {
    clock.advance_usec(20);  // 50,000 messages a second: the bucket keeps up
    const qv::ConnKey key = 1 + (n++ & 1023);
    if (s->allow(key, input)) s->on_message(key, input);
  }
  state.SetItemsProcessed(n);
}
BENCHMARK(BM_AllowAndDispatch);

// The fork-join alone: state.range(0) workers each run an empty job and are
// waited for, as once a tick. What the tick pays before any match is stepped.
void BM_WorkerRound(benchmark::State& state) {
  qv::WorkerPool pool(int(state.range(0)));
  std::vector<int64_t> runs(std::size_t(pool.size()), 0);
  const std::function<void(int)> job = [&runs](int w) { ++runs[std::size_t(w)]; };
  for (auto _ : state) pool.run(job);
  benchmark::DoNotOptimize(runs.data());
}
BENCHMARK(BM_WorkerRound)->Arg(2)->Arg(8)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One tick of 300 bot-only squad matches (what 3,000 players bring) on
// state.range(0) workers, after a minute of play so the battles are busy.
void BM_Tick300Matches(benchmark::State& state) {
  qv::clock::FakeClock clock(1767225600, 1000000);
  qv::srv::set_line_sink([](bool, std::string_view) {});
  qv::ServerCfg cfg;
  cfg.quiet = true;
  cfg.workers = int(state.range(0));
  cfg.log = (qv::bench::scratch_dir() / "logs").string();
  auto s = std::make_unique<qv::MatchServer>(cfg, std::make_unique<NullListener>(), qv::MatchAccounts::Transport{});
  s->start();
  for (int i = 0; i < 300; ++i)
    s->matches.push_back(std::make_unique<qv::ServerMatch>(s->next_id++, 1000 + i, std::vector<qv::JoinEntry>{},
                                                           qv::Json{{"delay", 0.0}}));
  // The smoke run only shows the case runs and reports: a second of play.
  const int warm = qv::bench::smoke_run() ? 30 : 30 * 60;
  for (int t = 0; t < warm; ++t) {
    clock.advance_usec(s->tick_us);
    s->pass(false);
  }
  const long a0 = g_allocs.load();
  int64_t ticks = 0;
  for (auto _ : state) {
    clock.advance_usec(s->tick_us);
    s->pass(false);
    ++ticks;
  }
  state.counters["workers"] = double(s->workers());
  // Every thread's allocations, the battles' own records among them.
  state.counters["allocs_per_tick"] = double(g_allocs.load() - a0) / double(std::max<int64_t>(1, ticks));
}
BENCHMARK(BM_Tick300Matches)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// The live heap one player's replica of a squad match holds once started.
void BM_ReplicaBytes(benchmark::State& state) {
  std::vector<uint8_t> start;
  std::vector<qv::JoinEntry> joins{{1, qv::Json{{"name", "p"}}, [&start](std::span<const uint8_t> b) {
                                      if (start.empty() && !b.empty() && b[0] == qv::NetProto::S_START)
                                        start.assign(b.begin(), b.end());
                                      return true;
                                    }}};
  qv::ServerMatch m(1, 77, std::move(joins), qv::Json{{"delay", 0.0}});
  m.begin();
  const qv::Json rec = qv::NetProto::json_of(start);
  double bytes = 0.0;
  for (auto _ : state) {
    const std::size_t before = ::mallinfo2().uordblks;
    auto rep = std::make_unique<qv::NetSim>(rec, [](std::span<const uint8_t>) {});
    bytes = double(::mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(rep.get());
  }
  state.counters["bytes"] = bytes;
}
BENCHMARK(BM_ReplicaBytes)->Unit(benchmark::kMillisecond);

// The live heap of one match with `people` seats, made and played for ten
// seconds of battle; state.range(0): 0 squad, 1 arena.
void BM_RunningMatchBytes(benchmark::State& state) {
  const bool arena = state.range(0) == 1;
  double bytes = 0.0;
  for (auto _ : state) {
    const std::size_t before = ::mallinfo2().uordblks;
    std::vector<qv::JoinEntry> joins;
    for (int k = 1; k <= 3; ++k)
      joins.push_back({k, qv::Json{{"name", "p" + std::to_string(k)}}, [](std::span<const uint8_t>) { return true; }});
    std::unique_ptr<qv::MatchSession> m;
    if (arena) m = std::make_unique<qv::ServerBrawl>(1, 77, std::move(joins), qv::Json{{"delay", 0.0}, {"battle", "gems"}});
    else m = std::make_unique<qv::ServerMatch>(1, 77, std::move(joins), qv::Json{{"delay", 0.0}});
    m->begin();
    for (int t = 0; t < 300; ++t) m->update(1.0 / 30.0);
    bytes = double(::mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(m.get());
  }
  state.counters["bytes"] = bytes;
  state.SetLabel(arena ? "arena (gems), 3 people" : "squad, 3 people");
}
BENCHMARK(BM_RunningMatchBytes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The live heap one idle WebSocket connection costs the match server (the
// socket layer's peer and the server's own records), over 200 connections
// that upgraded and then say nothing. The clients are bare sockets, so
// their side holds no heap here.
void BM_IdleConnectionBytes(benchmark::State& state) {
  qv::srv::set_line_sink([](bool, std::string_view) {});
  constexpr int kConns = 200;
  double bytes = 0.0;
  for (auto _ : state) {
    qv::net::Loop loop;
    qv::ServerCfg cfg;
    cfg.port = 0;
    cfg.bind = "127.0.0.1";
    cfg.quiet = true;
    cfg.per_address = 0;
    cfg.workers = 1;
    cfg.log = (qv::bench::scratch_dir() / "logs").string();
    auto s = std::make_unique<qv::MatchServer>(cfg, qv::make_ws_listener(loop, cfg), qv::MatchAccounts::Transport{});
    if (!s->start()) {
      state.SkipWithError("cannot listen");
      return;
    }
    for (int i = 0; i < 5; ++i) s->pass(false);
    const std::size_t before = ::mallinfo2().uordblks;
    std::vector<std::unique_ptr<nettest::RawClient>> clients;
    for (int i = 0; i < kConns; ++i) {
      clients.push_back(std::make_unique<nettest::RawClient>(s->port()));
      clients.back()->send(loop, nettest::ws_upgrade(s->port()));
    }
    const std::size_t clients_heap = ::mallinfo2().uordblks - before;
    while (s->connected < kConns) {
      loop.wait(1);
      s->pass(false);
    }
    for (int i = 0; i < 5; ++i) s->pass(false);
    bytes = (double(::mallinfo2().uordblks - before) - double(clients_heap)) / kConns;
    clients.clear();
    s->shutdown(0.0);
  }
  state.counters["bytes_per_conn"] = bytes;
}
BENCHMARK(BM_IdleConnectionBytes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
