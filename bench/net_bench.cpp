// Loopback throughput of the network layer, both ends on one thread: HTTP
// keep-alive and fresh connections, HTTPS, WebSocket one way and round trip,
// a broadcast to 1,000 peers, a poll with 1,000 idle peers and a tick's inputs
// read from 1,000 peers.
#include <benchmark/benchmark.h>
#include <netinet/tcp.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/net/server.hpp"
#include "platform/net/websocket.hpp"
#include "tests/platform/net_fixture.hpp"

using namespace qv::net;

namespace {

using nettest::pump;

// The test chain maker: a CA and a certificate for the loopback address.
const nettest::Chain& pems() {
  static nettest::Chain c = nettest::make_chain("IP:127.0.0.1");
  return c;
}

struct HttpRig {
  explicit HttpRig(bool tls) {
    ServerHandlers h;
    h.request = [](const ServerRequest&, Responder r) { r.send(200, "{\"ok\":true}"); };
    server.set_handlers(h);
    ServerOptions o;
    if (tls) {
      o.tls_cert_pem = pems().cert_pem;
      o.tls_key_pem = pems().key_pem;
      client.trust_ca(pems().ca_pem);
    }
    server.listen(o);
    url = std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(server.port()) + "/v2/rpc/x";
  }
  Loop loop;
  Server server{loop};
  HttpClient client{loop};
  std::string url;
};

void run_http(benchmark::State& state, bool tls, bool fresh) {
  HttpRig rig(tls);
  const int inflight = int(state.range(0));
  int done = 0, failed = 0;
  HttpRequest req;
  req.url = rig.url;
  if (fresh) req.headers = {{"Connection", "close"}};
  for (auto _ : state) {
    int target = done + inflight;
    for (int i = 0; i < inflight; ++i)
      rig.client.request(req, [&](HttpResult r) {
        ++done;
        failed += !r.ok();
      });
    pump(rig.loop, [&] { return done >= target; });
  }
  state.SetItemsProcessed(done);
  state.counters["failed"] = failed;
  state.counters["connections"] = double(rig.client.connections_made());
}

void BM_HttpKeepAlive(benchmark::State& s) { run_http(s, false, false); }
void BM_HttpNewConnection(benchmark::State& s) { run_http(s, false, true); }
void BM_HttpsKeepAlive(benchmark::State& s) { run_http(s, true, false); }
void BM_TlsHandshake(benchmark::State& s) { run_http(s, true, true); }
BENCHMARK(BM_HttpKeepAlive)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_HttpNewConnection)->Arg(1)->UseRealTime();
BENCHMARK(BM_HttpsKeepAlive)->Arg(1)->Arg(16)->UseRealTime();
BENCHMARK(BM_TlsHandshake)->Arg(1)->UseRealTime();

struct WsRig {
  explicit WsRig(int clients, bool echo) {
    ServerHandlers h;
    h.upgrade = [](const UpgradeRequest&) { return 101; };
    h.opened = [this](PeerId p) { peers.push_back(p); };
    h.message = [this, echo](PeerId p, std::string_view d, bool) {
      ++received;
      if (echo) server.send_binary(p, d);
    };
    server.set_handlers(h);
    ServerOptions o;
    o.max_connections = 5000;
    server.listen(o);
    std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
    for (int i = 0; i < clients; ++i) {
      sockets.push_back(std::make_unique<WebSocket>(loop));
      sockets.back()->open(url);
    }
    pump(loop, [&] { return int(peers.size()) == clients; });
  }
  Loop loop;
  Server server{loop};
  std::vector<std::unique_ptr<WebSocket>> sockets;
  std::vector<PeerId> peers;
  int64_t received = 0;
};

void BM_WsOneWay64(benchmark::State& state) {
  WsRig rig(1, false);
  const std::string msg(64, 'm');
  const int batch = 1000;
  for (auto _ : state) {
    int64_t target = rig.received + batch;
    for (int i = 0; i < batch; ++i)
      if (!rig.sockets[0]->send_binary(msg)) rig.loop.poll();
    pump(rig.loop, [&] { return rig.received >= target; });
  }
  state.SetItemsProcessed(rig.received);
}
BENCHMARK(BM_WsOneWay64)->UseRealTime();

void BM_WsRoundTrip64(benchmark::State& state) {
  WsRig rig(1, true);
  const std::string msg(64, 'r');
  WsMessage m;
  int64_t trips = 0;
  for (auto _ : state) {
    rig.sockets[0]->send_binary(msg);
    pump(rig.loop, [&] { return rig.sockets[0]->take(m); });
    ++trips;
  }
  state.SetItemsProcessed(trips);
}
BENCHMARK(BM_WsRoundTrip64)->UseRealTime();

// One round of 200-byte messages to each of 1,000 peers; at 15 rounds a
// second the share of a core is 15 times the round's time. Both ends run
// here; the sends alone (each writes at once, the kernel's loopback delivery
// included) are the server's part, the rest is mostly the clients' reads.
void BM_Broadcast1000Peers(benchmark::State& state) {
  WsRig rig(1000, false);
  const std::string msg(200, 'b');
  WsMessage m;
  double seconds = 0, sending = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (PeerId p : rig.peers) rig.server.send_binary(p, msg);
    sending += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    size_t got = 0;
    pump(rig.loop, [&] {
      for (auto& s : rig.sockets)
        while (s->take(m)) ++got;
      return got >= rig.peers.size();
    });
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ++rounds;
  }
  state.counters["peers"] = double(rig.peers.size());
  state.counters["core_share_at_15Hz"] = rounds ? seconds / double(rounds) * 15.0 : 0;
  state.counters["sends_share_at_15Hz"] = rounds ? sending / double(rounds) * 15.0 : 0;
  state.SetItemsProcessed(rounds * int64_t(rig.peers.size()));
}
BENCHMARK(BM_Broadcast1000Peers)->UseRealTime()->Unit(benchmark::kMillisecond);

// 1,000 peers whose clients read on a thread and loop of their own, so the
// CPU column is the server's work alone (queueing, framing, writing).
struct FramesRig {
  static constexpr int kPeers = 1000;
  Loop loop;
  Server server{loop};
  std::vector<PeerId> peers;
  std::atomic<int64_t> got{0};
  std::atomic<bool> stop{false};
  std::atomic<int> open{0};
  std::thread readers;
  int64_t sent = 0;

  FramesRig() {
    ServerHandlers h;
    h.upgrade = [](const UpgradeRequest&) { return 101; };
    h.opened = [this](PeerId p) { peers.push_back(p); };
    server.set_handlers(h);
    ServerOptions o;
    o.max_connections = 5000;
    server.listen(o);
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
    readers = std::thread([this, url] {
      Loop cl;
      std::vector<std::unique_ptr<WebSocket>> sockets;
      for (int i = 0; i < kPeers; ++i) {
        sockets.push_back(std::make_unique<WebSocket>(cl));
        sockets.back()->open(url);
      }
      WsMessage m;
      while (!stop.load()) {
        cl.wait(1);
        int up = 0;
        for (auto& s : sockets) {
          up += s->state() == "open";
          while (s->take(m)) got.fetch_add(1);
        }
        open.store(up);
      }
    });
    pump(loop, [&] { return int(peers.size()) == kPeers && open.load() == kPeers; }, 60000);
  }
  ~FramesRig() {
    stop.store(true);
    readers.join();
  }
  // Blocks rather than spins: the thread's CPU stays the server's own.
  void wait_all(int64_t more) {
    sent += more;
    while (got.load() < sent) loop.wait(1);
  }
};

// A tick's worth of frames to each of 1,000 peers: a snapshot and two small
// messages. Unheld, the first frame of a turn writes at once and the rest go
// in a batch from the loop (two writes a peer); held, one write a peer at the
// release.
void BM_TickFrames1000Peers(benchmark::State& state) {
  const bool held = state.range(0) == 1;
  FramesRig rig;
  const std::string snap(600, 's'), small(40, 'e');
  for (auto _ : state) {
    if (held) rig.server.hold();
    for (PeerId p : rig.peers) {
      rig.server.send_binary(p, snap);
      rig.server.send_binary(p, small);
      rig.server.send_binary(p, small);
    }
    if (held) rig.server.release();
    rig.wait_all(3 * int64_t(rig.peers.size()));
  }
  state.SetItemsProcessed(rig.sent);
}
BENCHMARK(BM_TickFrames1000Peers)->ArgName("held")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same frames from batches on `threads` threads (each its share of the
// peers, as the match server's workers write theirs), the loop finishing
// them. Wall time of the sends alone: the writes are spread, so the calling
// thread's CPU is not the measure.
void BM_TickFrames1000PeersOnThreads(benchmark::State& state) {
  const int threads = int(state.range(0));
  FramesRig rig;
  std::vector<std::unique_ptr<Server::Batch>> batches;
  for (int t = 0; t < threads; ++t) batches.push_back(std::make_unique<Server::Batch>(rig.server));
  const std::string snap(600, 's'), small(40, 'e');
  const auto fill = [&](int t) {
    Server::Batch& b = *batches[std::size_t(t)];
    for (std::size_t i = std::size_t(t); i < rig.peers.size(); i += std::size_t(threads)) {
      b.send_binary(rig.peers[i], snap);
      b.send_binary(rig.peers[i], small);
      b.send_binary(rig.peers[i], small);
    }
    b.write();
  };
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(fill, t);
    fill(0);
    for (auto& th : pool) th.join();
    for (auto& b : batches) b->finish();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    rig.wait_all(3 * int64_t(rig.peers.size()));
  }
  state.SetItemsProcessed(rig.sent);
}
BENCHMARK(BM_TickFrames1000PeersOnThreads)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A tick's inputs: each of 1,000 clients (a thread and loop of their own)
// sends one small message, and the server's loop reads them all. The CPU
// column is the server's thread alone: its reads and framing.
void BM_ReadsFrom1000Peers(benchmark::State& state) {
  constexpr int kPeers = 1000;
  Loop loop;
  Server server{loop};
  int opened = 0;
  int64_t received = 0;
  ServerHandlers h;
  h.upgrade = [](const UpgradeRequest&) { return 101; };
  h.opened = [&](PeerId) { ++opened; };
  h.message = [&](PeerId, std::string_view, bool) { ++received; };
  server.set_handlers(h);
  ServerOptions o;
  o.max_connections = 5000;
  server.listen(o);
  const std::string url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws";
  std::atomic<int64_t> rounds{0};
  std::atomic<bool> stop{false};
  std::atomic<int> open{0};
  std::thread senders([&] {
    Loop cl;
    std::vector<std::unique_ptr<WebSocket>> sockets;
    for (int i = 0; i < kPeers; ++i) {
      sockets.push_back(std::make_unique<WebSocket>(cl));
      sockets.back()->open(url);
    }
    const std::string input(24, 'i');
    int64_t done = 0;
    while (!stop.load()) {
      cl.wait(1);
      int up = 0;
      for (auto& s : sockets) up += s->state() == "open";
      open.store(up);
      for (; done < rounds.load(); ++done)
        for (auto& s : sockets) s->send_binary(input);
    }
  });
  pump(loop, [&] { return opened == kPeers && open.load() == kPeers; }, 60000);
  int64_t want = 0;
  for (auto _ : state) {
    want += kPeers;
    rounds.fetch_add(1);
    while (received < want) loop.wait(1);  // blocks rather than spins
  }
  stop.store(true);
  senders.join();
  state.SetItemsProcessed(received);
}
BENCHMARK(BM_ReadsFrom1000Peers)->Unit(benchmark::kMillisecond);

// The machine's own floor, no loop and no framing: one blocking send and
// one receive over a loopback connection, then the same both ways. What the
// WebSocket figures above pay beyond these is ours.
void BM_LoopbackFloor(benchmark::State& state) {
  const bool round_trip = state.range(0) == 1;
  nettest::SilentListener l;
  int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(l.port));
  ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int s = ::accept(l.fd, nullptr, nullptr);
  int one = 1;
  ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  char buf[512] = {};
  for (auto _ : state) {
    ::send(c, buf, 200, 0);
    ::recv(s, buf, sizeof buf, 0);
    if (round_trip) {
      ::send(s, buf, 66, 0);
      ::recv(c, buf, sizeof buf, 0);
    }
  }
  ::close(c);
  ::close(s);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LoopbackFloor)->ArgName("round_trip")->Arg(0)->Arg(1)->UseRealTime();

void BM_PollIdle1000Peers(benchmark::State& state) {
  WsRig rig(1000, false);
  for (auto _ : state) benchmark::DoNotOptimize(rig.loop.poll());
  state.counters["peers"] = double(rig.peers.size());
}
BENCHMARK(BM_PollIdle1000Peers)->Unit(benchmark::kMicrosecond);

}  // namespace
