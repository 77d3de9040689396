// WebSocket both ends: our client against our server, and raw peers that
// fragment, overrun, stall or fall silent.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/log.hpp"
#include "net_fixture.hpp"
#include "platform/net/server.hpp"
#include "platform/net/websocket.hpp"

using namespace qv::net;
using nettest::pump;
using nettest::RawClient;

namespace {

struct Event {
  std::string kind;  // "open", "msg", "close"
  PeerId peer = 0;
  std::string data;
  bool binary = false;
  int code = 0;
};

class WsTest : public ::testing::Test {
 protected:
  void start(ServerOptions o = {}) {
    ServerHandlers h;
    h.upgrade = [this](const UpgradeRequest& u) {
      upgrade = u;
      if (u.path != "/ws") return 404;
      const std::string* t = query_get(u.query, "token");
      return t && *t == "good" ? 101 : 401;
    };
    h.opened = [this](PeerId p) {
      events.push_back({"open", p, "", false, 0});
      if (greet) server.send_text(p, "welcome");
    };
    h.message = [this](PeerId p, std::string_view d, bool bin) {
      events.push_back({"msg", p, std::string(d), bin, 0});
      if (echo) bin ? server.send_binary(p, d) : server.send_text(p, d);
    };
    h.closed = [this](PeerId p, int code, std::string_view reason) {
      events.push_back({"close", p, std::string(reason), false, code});
    };
    server.set_handlers(h);
    o.ws_max_message = o.ws_max_message == (1u << 20) ? 1000 : o.ws_max_message;
    ASSERT_TRUE(server.listen(o));
    url = "ws://127.0.0.1:" + std::to_string(server.port()) + "/ws?token=good";
  }
  int count(const std::string& kind) const {
    int n = 0;
    for (const auto& e : events) n += e.kind == kind;
    return n;
  }
  const Event* find(const std::string& kind) const {
    for (const auto& e : events)
      if (e.kind == kind) return &e;
    return nullptr;
  }
  bool open_client(WebSocket& ws, WsOptions o = {}) {
    if (!ws.open(url, o)) return false;
    return pump(loop, [&] { return ws.state() != "connecting"; }) && ws.state() == "open";
  }

  Loop loop;
  Server server{loop};
  std::string url;
  UpgradeRequest upgrade;
  std::vector<Event> events;
  bool echo = true;
  bool greet = false;
};

}  // namespace

TEST_F(WsTest, MessagesBothWaysInOrderWithTheirKind) {
  start();
  WebSocket ws(loop);
  ASSERT_TRUE(open_client(ws));
  EXPECT_EQ(upgrade.peer, 1u);
  EXPECT_EQ(upgrade.remote, "127.0.0.1");
  ASSERT_TRUE(ws.send_text("hello"));
  ASSERT_TRUE(ws.send_binary(std::string("\0\x01\x02", 3)));
  ASSERT_TRUE(ws.send_text("مرحبا"));
  ASSERT_TRUE(pump(loop, [&] { return ws.unread() == 3; }));
  std::vector<WsMessage> got(3);
  for (auto& m : got) ASSERT_TRUE(ws.take(m));
  WsMessage none;
  EXPECT_FALSE(ws.take(none));
  EXPECT_EQ(got[0].data, "hello");
  EXPECT_FALSE(got[0].binary);
  EXPECT_EQ(got[1].data, std::string("\0\x01\x02", 3));
  EXPECT_TRUE(got[1].binary);
  EXPECT_EQ(got[2].data, "مرحبا");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, "open");
  EXPECT_EQ(events[1].data, "hello");
  EXPECT_TRUE(events[2].binary);
  EXPECT_EQ(server.peers(), 1u);
}

// Under a hold nothing is written: every frame waits for the release, which
// writes each peer's frames in order; the outbound limit and closed peers
// still refuse, and a nested hold writes only at the outermost release.
TEST_F(WsTest, HeldSendsLeaveAtTheReleaseInOrder) {
  ServerOptions o;
  o.ws_max_outbound = 4096;
  start(o);
  WebSocket a(loop), b(loop), c(loop);
  ASSERT_TRUE(open_client(a));
  ASSERT_TRUE(open_client(b));
  ASSERT_TRUE(open_client(c));
  ASSERT_TRUE(pump(loop, [&] { return count("open") == 3; }));
  const PeerId pa = events[0].peer, pb = events[1].peer, pc = events[2].peer;
  c.close();
  ASSERT_TRUE(pump(loop, [&] { return count("close") == 1; }));

  server.hold();
  server.hold();
  EXPECT_TRUE(server.send_binary(pa, "a1"));
  EXPECT_TRUE(server.send_text(pb, "b1"));
  EXPECT_TRUE(server.send_binary(pa, std::string(3000, 'x')));
  EXPECT_FALSE(server.send_binary(pa, std::string(2000, 'y'))) << "over the limit while held";
  EXPECT_TRUE(server.send_binary(pb, "b2"));
  EXPECT_FALSE(server.send_binary(pc, "gone")) << "closed peer";
  EXPECT_FALSE(server.send_binary(999, "unknown"));
  EXPECT_EQ(server.queued_bytes(pa), 3002u);
  EXPECT_EQ(server.queued_bytes(pb), 4u);
  server.release();
  EXPECT_EQ(server.queued_bytes(pa), 3002u) << "the inner release writes nothing";
  server.release();
  EXPECT_EQ(server.queued_bytes(pa), 0u) << "written at once at the outer release";
  EXPECT_EQ(server.queued_bytes(pb), 0u);

  ASSERT_TRUE(pump(loop, [&] { return a.unread() == 2 && b.unread() == 2; }));
  WsMessage m;
  ASSERT_TRUE(a.take(m));
  EXPECT_EQ(m.data, "a1");
  EXPECT_TRUE(m.binary);
  ASSERT_TRUE(a.take(m));
  EXPECT_EQ(m.data, std::string(3000, 'x'));
  ASSERT_TRUE(b.take(m));
  EXPECT_EQ(m.data, "b1");
  EXPECT_FALSE(m.binary);
  ASSERT_TRUE(b.take(m));
  EXPECT_EQ(m.data, "b2");
  EXPECT_FALSE(a.take(m));

  // Unheld again: a send writes at once.
  EXPECT_TRUE(server.send_binary(pa, "after"));
  ASSERT_TRUE(pump(loop, [&] { return a.take(m); }));
  EXPECT_EQ(m.data, "after");
}

// Batches filled and written on threads of their own while the loop waits:
// every peer's frames arrive whole and in order, after what the loop sent
// before; refusals are those of a plain send, and a peer that stops reading
// has its partial writes finished and its limit kept by the loop, until it is
// closed as stuck.
TEST_F(WsTest, BatchesWrittenOnOtherThreadsArriveWholeAndInOrder) {
  ServerOptions o;
  o.ws_max_outbound = 64 * 1024;
  o.ws_stuck_ms = 200;
  start(o);
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  constexpr int kPeers = 6, kThreads = 3, kRounds = 4, kPerRound = 12;
  std::vector<std::unique_ptr<WebSocket>> clients;
  for (int i = 0; i < kPeers; ++i) {
    clients.push_back(std::make_unique<WebSocket>(loop));
    ASSERT_TRUE(open_client(*clients.back()));
  }
  WebSocket gone(loop);
  ASSERT_TRUE(open_client(gone));
  RawClient slow(server.port(), 4096);
  slow.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good"));
  ASSERT_TRUE(pump(loop, [&] { return count("open") == kPeers + 2; }));
  std::vector<PeerId> ids;
  for (const auto& e : events) ids.push_back(e.peer);
  const PeerId gone_id = ids[kPeers], slow_id = ids[kPeers + 1];
  gone.close();
  ASSERT_TRUE(pump(loop, [&] { return count("close") == 1; }));

  // Message j of round r to peer i: its size runs from a few bytes to 5 KB.
  auto body = [](int i, int r, int j) {
    std::string b = std::to_string(i) + "/" + std::to_string(r) + "/" + std::to_string(j) + ":";
    b.append(std::size_t((i * 977 + r * 131 + j * 419) % 5000), char('a' + j % 26));
    return b;
  };
  std::vector<std::unique_ptr<Server::Batch>> batches;
  for (int t = 0; t <= kThreads; ++t) batches.push_back(std::make_unique<Server::Batch>(server));
  int slow_refused = 0;
  std::atomic<int> wrong{0};
  const std::string chunk(8 * 1024, 's');
  for (int r = 0; r < kRounds; ++r) {
    ASSERT_TRUE(server.send_text(ids[0], "loop " + std::to_string(r))) << "the loop's own send comes first";
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        Server::Batch& b = *batches[std::size_t(t)];
        for (int j = 0; j < kPerRound; ++j)
          for (int i = t; i < kPeers; i += kThreads) wrong += !b.send_binary(ids[std::size_t(i)], body(i, r, j));
        wrong += b.send_binary(gone_id, "closed peer");
        wrong += b.send_binary(9999, "unknown peer");
        b.write();
      });
    for (auto& th : threads) th.join();
    for (auto& b : batches) b->finish();
    ASSERT_EQ(wrong.load(), 0);
    ASSERT_TRUE(pump(loop, [&] {
      for (const auto& c : clients)
        if (c->unread() < kPerRound + 0u) return false;
      return clients[0]->unread() >= kPerRound + 1u;
    }));
    for (int i = 0; i < kPeers; ++i) {
      WsMessage m;
      if (i == 0) {
        ASSERT_TRUE(clients[0]->take(m));
        EXPECT_EQ(m.data, "loop " + std::to_string(r));
      }
      for (int j = 0; j < kPerRound; ++j) {
        ASSERT_TRUE(clients[std::size_t(i)]->take(m));
        EXPECT_TRUE(m.binary);
        EXPECT_EQ(m.data, body(i, r, j)) << "peer " << i << " round " << r;
      }
      EXPECT_FALSE(clients[std::size_t(i)]->take(m));
    }
  }
  // The slow reader's batches: its kernel buffers fill, then its queue, and
  // it stays over its limit.
  ASSERT_TRUE(pump(loop, [&] {
    std::thread th([&] {
      Server::Batch& b = *batches.back();
      for (int j = 0; j < 16; ++j) slow_refused += !b.send_binary(slow_id, chunk);
      b.write();
    });
    th.join();
    batches.back()->finish();
    return count("close") == 2;
  }, 20000));
  EXPECT_GT(slow_refused, 0) << "over its limit";
  EXPECT_EQ(events.back().peer, slow_id);
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("stuck over its outbound limit") != std::string::npos;
  EXPECT_TRUE(logged);
  qv::log::set_sink({});
  EXPECT_EQ(server.peers(), std::size_t(kPeers));
}

TEST_F(WsTest, UpgradeRefusalsAreStatuses) {
  start();
  struct Case {
    std::string request;
    const char* status;
  };
  auto with = [&](std::string_view from, std::string_view to) {
    std::string r = nettest::ws_upgrade(server.port(), "/ws?token=good");
    return r.replace(r.find(from), from.size(), to);
  };
  const Case cases[] = {
      {nettest::ws_upgrade(server.port(), "/ws?token=bad"), "HTTP/1.1 401"},
      {nettest::ws_upgrade(server.port(), "/other"), "HTTP/1.1 404"},
      {with("Sec-WebSocket-Version: 13", "Sec-WebSocket-Version: 8"), "HTTP/1.1 426"},
      {with("dGhlIHNhbXBsZSBub25jZQ==", "c2hvcnQ="), "HTTP/1.1 400"},
  };
  for (const Case& c : cases) {
    RawClient raw(server.port());
    raw.send(loop, c.request);
    raw.read_until_closed(loop);
    EXPECT_EQ(raw.got.substr(0, 12), c.status) << c.request;
  }
  EXPECT_EQ(upgrade.path, "/other") << "malformed upgrades never reach the handler";
  WebSocket ws(loop);
  ASSERT_TRUE(ws.open("ws://127.0.0.1:" + std::to_string(server.port()) + "/ws?token=bad"));
  ASSERT_TRUE(pump(loop, [&] { return ws.state() == "closed"; }));
  EXPECT_EQ(ws.error(), "rejected");
  EXPECT_EQ(count("open"), 0);
}

TEST_F(WsTest, CloseCodesBothWaysAndCloseFlushesTheQueue) {
  start();
  echo = false;
  WebSocket a(loop);
  ASSERT_TRUE(open_client(a));
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(a.send_text("m" + std::to_string(i)));
  a.close(4001, "bye");
  EXPECT_EQ(a.state(), "closing");
  EXPECT_FALSE(a.send_text("after close"));
  ASSERT_TRUE(pump(loop, [&] { return a.state() == "closed" && count("close") == 1; }));
  EXPECT_EQ(count("msg"), 50);
  EXPECT_EQ(events.back().kind, "close");
  EXPECT_EQ(events.back().code, 4001);
  EXPECT_EQ(events.back().data, "bye");
  EXPECT_EQ(a.error(), "");

  WebSocket b(loop);
  ASSERT_TRUE(open_client(b));
  PeerId pb = events.back().peer;
  server.send_text(pb, "last words");
  server.close(pb, 4002, "later");
  EXPECT_FALSE(server.send_text(pb, "too late"));
  ASSERT_TRUE(pump(loop, [&] { return b.state() == "closed" && count("close") == 2; }));
  WsMessage m;
  ASSERT_TRUE(b.take(m));
  EXPECT_EQ(m.data, "last words");
  EXPECT_EQ(b.close_code(), 4002);
  EXPECT_EQ(b.close_reason(), "later");
  EXPECT_EQ(b.error(), "");

  WebSocket c(loop);
  ASSERT_TRUE(open_client(c));
  c.drop();
  EXPECT_EQ(c.state(), "closed");
  EXPECT_EQ(c.error(), "cancelled");
  ASSERT_TRUE(pump(loop, [&] { return count("close") == 3; }));
  EXPECT_EQ(events.back().code, 1006);
  EXPECT_EQ(server.peers(), 0u);
}

TEST_F(WsTest, InboundLimitsCloseWith1009) {
  start();  // server takes at most 1000 bytes a message
  WebSocket ws(loop);
  ASSERT_TRUE(open_client(ws));
  ASSERT_TRUE(ws.send_text(std::string(1000, 'a')));
  ASSERT_TRUE(ws.send_text(std::string(1001, 'b')));
  ASSERT_TRUE(pump(loop, [&] { return ws.state() == "closed" && count("close") == 1; }));
  EXPECT_EQ(count("msg"), 1);
  EXPECT_EQ(find("close")->code, 1009);
  EXPECT_EQ(ws.close_code(), 1009);

  // And the client's own limit.
  WebSocket small(loop);
  WsOptions o;
  o.max_message = 10;
  ASSERT_TRUE(open_client(small, o));
  ASSERT_TRUE(small.send_text("0123456789"));
  ASSERT_TRUE(small.send_text("0123456789!"));  // echoed: one byte over
  ASSERT_TRUE(pump(loop, [&] { return small.state() == "closed"; }));
  EXPECT_EQ(small.error(), "too_large");
  EXPECT_EQ(small.close_code(), 1009);
  EXPECT_EQ(small.unread(), 1u);
}

TEST_F(WsTest, RawFramesFragmentsPingsAndGarbage) {
  ServerOptions o;
  o.ws_silence_ms = 300;
  start(o);
  echo = false;
  RawClient raw(server.port());
  raw.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good"));
  ASSERT_TRUE(raw.read_until(loop, "\r\n\r\n"));
  EXPECT_EQ(raw.got.substr(0, 12), "HTTP/1.1 101");
  raw.send(loop, nettest::ws_frame(0x01, "frag") + nettest::ws_frame(0x89, "ping!") +
                     nettest::ws_frame(0x00, "ment") + nettest::ws_frame(0x80, "ed"));
  ASSERT_TRUE(pump(loop, [&] { return count("msg") == 1; }));
  EXPECT_EQ(find("msg")->data, "fragmented");
  // An unmasked client frame breaks the protocol: the server sends close
  // 1002, and the peer is gone once it hangs up.
  raw.send(loop, nettest::ws_frame(0x81, "bare", false));
  ASSERT_TRUE(raw.read_until(loop, std::string("\x88\x02\x03\xea", 4)));
  ::shutdown(raw.fd, SHUT_WR);
  ASSERT_TRUE(pump(loop, [&] { return count("close") == 1; }));
  EXPECT_EQ(find("close")->code, 1002);
  EXPECT_TRUE(raw.read_until_closed(loop));
  // One that never hangs up is cut off at the silence limit.
  RawClient stubborn(server.port());
  stubborn.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good"));
  ASSERT_TRUE(stubborn.read_until(loop, "\r\n\r\n"));
  stubborn.send(loop, nettest::ws_frame(0x81, "bare", false));
  EXPECT_TRUE(stubborn.read_until_closed(loop));
  ASSERT_TRUE(pump(loop, [&] { return count("close") == 2; }));
}

// Never reads: the kernel buffers fill, then the peer's queue, then it stays
// over its limit and is closed. Its silence limit is far off, so on a slow
// machine the silence check cannot close it first.
TEST_F(WsTest, SlowPeerIsClosed) {
  ServerOptions o;
  o.ws_max_outbound = 64 * 1024;
  o.ws_stuck_ms = 100;
  o.ws_silence_ms = 10 * 60 * 1000;
  start(o);
  std::vector<std::string> lines;
  qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
  RawClient slow(server.port(), 4096);
  slow.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good"));
  ASSERT_TRUE(pump(loop, [&] { return count("open") == 1; }));
  PeerId p = find("open")->peer;
  std::string chunk(16 * 1024, 'z');
  int refused = 0;
  ASSERT_TRUE(pump(loop, [&] {
    while (server.send_binary(p, chunk)) {
    }
    ++refused;
    return count("close") == 1;
  }, 60000));
  EXPECT_GT(refused, 0);
  bool logged = false;
  for (const auto& l : lines) logged |= l.find("stuck over its outbound limit") != std::string::npos;
  EXPECT_TRUE(logged);
  qv::log::set_sink({});
}

// A peer that reads but never answers pings is closed after the silence;
// peers that answer (ours, and a raw one that counts the pings it answers)
// outlive several silences. The wait is three answered pings, not a span of
// the wall clock, and the silence is long beside a loaded machine's stalls.
TEST_F(WsTest, SilentPeerIsClosedAndAnsweringPeersStay) {
  ServerOptions o;
  o.ws_silence_ms = 1200;
  start(o);
  WebSocket ws(loop);
  ASSERT_TRUE(open_client(ws));
  RawClient answering(server.port());
  answering.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good"));
  RawClient silent(server.port());
  silent.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good"));
  ASSERT_TRUE(pump(loop, [&] { return count("open") == 3; }));
  const std::string ping("\x89\x00", 2);
  int answered = 0;
  size_t seen = 0;
  ASSERT_TRUE(pump(loop, [&] {
    silent.drain();
    answering.drain();
    for (size_t at; (at = answering.got.find(ping, seen)) != std::string::npos; seen = at + ping.size()) {
      answering.send(loop, nettest::ws_frame(0x8A, ""));
      ++answered;
    }
    return answered >= 3;
  }, 60000));
  // The silent one went at its first silence; the answering ones are open.
  ASSERT_EQ(count("close"), 1);
  EXPECT_EQ(find("close")->code, 1006);
  EXPECT_NE(silent.got.find(ping), std::string::npos) << "a ping came first";
  EXPECT_FALSE(answering.closed);
  EXPECT_EQ(ws.state(), "open");
}

TEST_F(WsTest, ConnectFailuresAreWords) {
  start();
  WebSocket ws(loop);
  EXPECT_FALSE(ws.open("http://127.0.0.1/ws"));
  EXPECT_EQ(ws.error(), "bad_url");
  EXPECT_FALSE(ws.send_text("x"));
  // Turned away by the host, or no way to one: a reserved name that no
  // resolver knows, and the broadcast address, where the kernel routes no TCP.
  struct Case {
    std::string url;
    const char* word;
  };
  const Case cases[] = {{"ws://127.0.0.1:" + std::to_string(nettest::refused_port()) + "/", "connect"},
                        {"ws://qorvane.invalid/", "resolve"},
                        {"ws://255.255.255.255:9/", "unreachable"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(ws.open(c.url));
    ASSERT_TRUE(pump(loop, [&] { return ws.state() == "closed"; }));
    EXPECT_EQ(ws.error(), c.word) << c.url;
  }
  nettest::SilentListener silent;
  WsOptions o;
  o.connect_timeout_ms = 100;
  ASSERT_TRUE(ws.open("ws://127.0.0.1:" + std::to_string(silent.port) + "/", o));
  ASSERT_TRUE(pump(loop, [&] { return ws.state() == "closed"; }));
  EXPECT_EQ(ws.error(), "timeout");
}

TEST_F(WsTest, UnreadMessagesPauseReading) {
  start();
  WebSocket ws(loop);
  WsOptions o;
  o.max_unread = 2000;
  ASSERT_TRUE(open_client(ws, o));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(ws.send_text(std::string(500, char('a' + i))));
  ASSERT_TRUE(pump(loop, [&] { return ws.unread() >= 4; }));
  for (int i = 0; i < 30; ++i) loop.wait(2);
  EXPECT_LE(ws.unread(), 5u);
  int taken = 0;
  WsMessage m;
  ASSERT_TRUE(pump(loop, [&] {
    while (ws.take(m)) {
      EXPECT_EQ(m.data[0], char('a' + taken));
      ++taken;
    }
    return taken == 20;
  }));
}

TEST_F(WsTest, FramesRightBehindTheHandshakeBothWays) {
  start();
  greet = true;
  // The client's first frame in the same write as its upgrade request, and
  // the server's greeting in the same write as its answer.
  RawClient raw(server.port());
  raw.send(loop, nettest::ws_upgrade(server.port(), "/ws?token=good") + nettest::ws_frame(0x81, "early"));
  ASSERT_TRUE(pump(loop, [&] { return count("msg") == 1; }));
  EXPECT_EQ(find("msg")->data, "early");
  ASSERT_TRUE(raw.read_until(loop, "welcome"));
  WebSocket ws(loop);
  ASSERT_TRUE(open_client(ws));
  ASSERT_TRUE(pump(loop, [&] { return ws.unread() == 1; }));
  WsMessage m;
  ASSERT_TRUE(ws.take(m));
  EXPECT_EQ(m.data, "welcome");
  // Text that is not UTF-8 is refused with 1007.
  raw.send(loop, nettest::ws_frame(0x81, "\xC3\x28"));
  EXPECT_TRUE(raw.read_until(loop, std::string("\x88\x02\x03\xef", 4)));
}

TEST_F(WsTest, BurstsOfEverySizeArriveWholeAndInOrder) {
  ServerOptions o;
  o.ws_max_message = 1u << 17;
  o.ws_max_outbound = 16u << 20;
  start(o);
  WebSocket ws(loop);
  ASSERT_TRUE(open_client(ws));
  // Sizes across the three length forms, queued faster than they are
  // written, so writes carry many frames and reads cut frames anywhere.
  std::vector<std::string> sent;
  for (int i = 0; i < 100; ++i) {
    size_t n = i < 4 ? size_t(124 + i) : size_t(i) * 7919 % 70001;
    std::string msg(n, char('A' + i % 26));
    if (n > 0) msg[n - 1] = char(i);
    ASSERT_TRUE(ws.send_binary(msg)) << i;
    sent.push_back(std::move(msg));
  }
  std::vector<std::string> back;
  WsMessage m;
  ASSERT_TRUE(pump(loop, [&] {
    while (ws.take(m)) back.push_back(m.data);
    return back.size() == sent.size();
  }));
  ASSERT_EQ(count("msg"), 100);
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(events[i + 1].data, sent[i]) << i;
    EXPECT_EQ(back[i], sent[i]) << i;
  }
}

// Peers whose writes were held for the loop's batch are let go once they
// close: many cycles of joiners leave no peer behind in memory.
TEST_F(WsTest, ClosedPeersAreNotKept) {
  echo = false;
  start();
  server.set_handlers([&] {
    ServerHandlers h;
    h.upgrade = [](const UpgradeRequest&) { return 101; };
    // Two writes in one turn: the second waits for the batch.
    h.opened = [this](PeerId p) {
      server.send_text(p, "one");
      server.send_text(p, "two");
    };
    h.closed = [this](PeerId p, int code, std::string_view) { events.push_back({"close", p, "", false, code}); };
    return h;
  }());
  for (int cycle = 0; cycle < 3; ++cycle) {
    std::vector<std::unique_ptr<WebSocket>> clients;
    for (int i = 0; i < 40; ++i) {
      clients.push_back(std::make_unique<WebSocket>(loop));
      ASSERT_TRUE(clients.back()->open(url));
    }
    int got = 0;
    ASSERT_TRUE(pump(loop, [&] {
      WsMessage m;
      for (auto& c : clients)
        while (c->take(m)) got += m.data == "two";
      return got == 40;
    }));
    EXPECT_GT(server.peers_held(), 0u);
    for (auto& c : clients) c->close();
    ASSERT_TRUE(pump(loop, [&] { return count("close") == 40 * (cycle + 1); }));
    clients.clear();
    EXPECT_TRUE(pump(loop, [&] { return server.peers_held() == 0; })) << server.peers_held() << " held";
    EXPECT_EQ(server.peers(), 0u);
  }
}
