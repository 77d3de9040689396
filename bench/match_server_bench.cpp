// The match server's loop: the queue pass over 3,000 waiting searchers, and
// the rate limit with dispatch per message.
#include <benchmark/benchmark.h>

#include "bench/scratch_dir.hpp"
#include "core/clock.hpp"
#include "net/proto.hpp"
#include "server/match_server.hpp"
#include "server/match_server_lines.hpp"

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

}  // namespace
