// The HTTP side of the server against raw clients: limits, malformed input,
// keep-alive and late answers. Also checks this binary links no window library.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "net_fixture.hpp"
#include "platform/net/server.hpp"

using namespace qv::net;
using nettest::pump;
using nettest::RawClient;

namespace {

// Runs a real Server and raw socket clients on one Loop in one thread, so a test has to pump the
// loop, mostly through the client's own waiting calls, before it can see an effect. start installs
// a handler that echoes what was parsed and then listens; only after it does server.port() lead
// anywhere. The handler leaves its traces in last, served and held, which the tests read next to
// the bytes each client got. Two paths are special: /later parks its responder in held, and /drop
// lets it go unanswered.
class ServerTest : public ::testing::Test {
 protected:
  // A failed listen ends only this helper; the calling test runs on with the failure recorded.
  void start(ServerOptions o = {}) {
    ServerHandlers h;
    h.request = [this](const ServerRequest& r, Responder resp) {
      last = r;
      ++served;
      if (r.path == "/later") {
        held = resp;
        return;
      }
      if (r.path == "/drop") return;  // the responder goes out of scope unanswered
      std::string q;
      // Repeated keys each keep their own entry, so ids=a&ids=b comes out as "ids=a;ids=b;".
      for (const auto& [k, v] : r.query) q += k + "=" + v + ";";
      resp.send(200, r.method + " " + r.path + " " + q + " " + std::to_string(r.body.size()), "text/plain");
    };
    server.set_handlers(h);
    ASSERT_TRUE(server.listen(o));
  }
  // Reads until the server closes, so it suits only requests that end the connection: refused
  // ones, or those sent with "Connection: close".
  std::string exchange(const std::string& request) {
    RawClient c(server.port());
    c.send(loop, request);
    c.read_until_closed(loop);
    return c.got;
  }

  Loop loop;
  // Takes loop by reference, so it must be declared after it; destruction in reverse order then
  // ends the server first.
  Server server{loop};
  ServerRequest last;
  int served = 0;
  // Keeps the /later responder alive after the handler returns; without this copy the request
  // would end like /drop.
  Responder held;
};

std::string status_line(const std::string& reply) { return reply.substr(0, reply.find("\r\n")); }

}  // namespace

TEST_F(ServerTest, RequestFieldsAndKeepAlive) {
  start();
  RawClient c(server.port());
  // Both requests go out in one send, and the second starts right after "hello", so it parses only
  // if exactly 5 body bytes are taken.
  c.send(loop,
         "POST /v2/rpc/a%20b?ids=a&ids=b&x=%D8%B9 HTTP/1.1\r\nHost: h\r\nX-Key: v\r\nContent-Length: 5\r\n\r\nhello"
         "GET /second HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(c.read_until(loop, "GET /second"));
  EXPECT_EQ(served, 2);
  EXPECT_FALSE(c.closed);
  // The echo shows decoded values: %20 became a space, and %D8%B9 the two UTF-8 bytes of one
  // letter.
  EXPECT_NE(c.got.find("POST /v2/rpc/a b ids=a;ids=b;x=ع; 5"), std::string::npos);
  EXPECT_EQ(last.method, "GET");
  EXPECT_EQ(last.remote, "127.0.0.1");
  EXPECT_EQ(last.header("host"), "h");
  EXPECT_EQ(server.accepted(), 1u);
}

TEST_F(ServerTest, LimitsAndMalformedRequests) {
  ServerOptions o;
  o.max_body = 1000;
  start(o);
  struct Case {
    std::string request;
    const char* status;
  };
  // The chunk size 7d0 is hexadecimal for 2000, over the limit of 1000. Only the last case is well
  // formed, which is why served ends at 1.
  const Case cases[] = {
      // Refused from the headers alone: the body never comes.
      {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 10485760\r\n\r\n", "HTTP/1.1 413"},
      {"POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n7d0\r\n" + std::string(2000, 'a') +
           "\r\n0\r\n\r\n",
       "HTTP/1.1 413"},
      {"GET / HTTP/1.1\r\nHost: h\r\nX-Big: " + std::string(17000, 'b') + "\r\n\r\n", "HTTP/1.1 431"},
      {"\x16\x03\x01garbage request line\r\n\r\n", "HTTP/1.1 400"},
      {"GET / HTTP/1.1\r\nHost: h\r\nBad Header\r\n\r\n", "HTTP/1.1 400"},
      {"GET /%zz HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400"},
      {"GET /?a=%G0 HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400"},
      {"GET nopath HTTP/1.1\r\nHost: h\r\n\r\n", "HTTP/1.1 400"},
      {"POST / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\nContent-Length: 7\r\n\r\nhello", "HTTP/1.1 400"},
      {"GET / HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", "HTTP/1.1 200"},
  };
  for (const auto& c : cases) {
    std::string reply = exchange(c.request);
    // Twelve characters cover "HTTP/1.1 " and the three-digit code, leaving the reason phrase out.
    EXPECT_EQ(status_line(reply).substr(0, 12), c.status) << c.request.substr(0, 60);
  }
  EXPECT_EQ(served, 1);
  ASSERT_TRUE(pump(loop, [&] { return server.connections() == 0; }));
}

TEST_F(ServerTest, UnfinishedRequestAndIdleConnectionAreClosed) {
  ServerOptions o;
  o.request_ms = 100;
  o.idle_ms = 150;
  start(o);
  RawClient begun(server.port());
  begun.send(loop, "GET / HTTP/1.1\r\nHost:");  // never finished
  RawClient idle(server.port());
  EXPECT_TRUE(begun.read_until_closed(loop));
  EXPECT_TRUE(idle.read_until_closed(loop));
  // A timed-out request is closed without a reply, not answered with an error status.
  EXPECT_TRUE(begun.got.empty());
  EXPECT_EQ(served, 0);
}

TEST_F(ServerTest, AnswersLaterAndDroppedResponderGives500) {
  start();
  RawClient c(server.port());
  c.send(loop, "GET /later HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(pump(loop, [&] { return served == 1; }));
  // The handler has already run here, so an empty client proves that nothing is sent until held is
  // used.
  c.drain();
  EXPECT_TRUE(c.got.empty());
  held.send({201, {{"X-Late", "yes"}}, "done"});
  // A responder answers once: this second send must not disturb the 201 checked below.
  held.send(500, "ignored");
  ASSERT_TRUE(c.read_until(loop, "done"));
  EXPECT_EQ(status_line(c.got), "HTTP/1.1 201 Created");
  EXPECT_NE(c.got.find("X-Late: yes"), std::string::npos);
  EXPECT_EQ(status_line(exchange("GET /drop HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n")),
            "HTTP/1.1 500 Internal Server Error");
}

TEST_F(ServerTest, ConnectionCapClosesNewcomersAtOnce) {
  ServerOptions o;
  o.max_connections = 2;
  start(o);
  RawClient a(server.port()), b(server.port());
  // Both connections must be counted before the third arrives, or it could take a free slot.
  ASSERT_TRUE(pump(loop, [&] { return server.connections() == 2; }));
  RawClient c(server.port());
  EXPECT_TRUE(c.read_until_closed(loop));
  EXPECT_EQ(server.connections(), 2u);
  a.send(loop, "GET /ok HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_TRUE(a.read_until(loop, "GET /ok"));
}

// Silent connections from one address fill its own share and no more: with
// far more of them than the whole server takes, a client elsewhere is served.
TEST_F(ServerTest, OneAddressCannotHoldEverySlot) {
  ServerOptions o;
  o.max_connections = 100;
  o.max_per_address = 32;
  start(o);
  std::vector<std::unique_ptr<RawClient>> silent;
  for (int i = 0; i < 200; ++i) silent.push_back(std::make_unique<RawClient>(server.port(), 0, "127.0.0.2"));
  // accepted also counts connections that are closed straight away, so it reaches 200 though only
  // 32 stay.
  ASSERT_TRUE(pump(loop, [&] { return server.accepted() == 200; }));
  int closed = 0;
  ASSERT_TRUE(pump(loop, [&] {
    // pump calls this again and again, so the count restarts from zero each time.
    closed = 0;
    for (auto& c : silent) {
      c->drain();
      closed += c->closed;
    }
    return closed == 200 - 32;
  })) << closed;
  EXPECT_EQ(server.connections(), 32u);
  RawClient real(server.port());
  real.send(loop, "GET /real HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_TRUE(real.read_until(loop, "GET /real"));
  EXPECT_EQ(server.connections(), 33u);
  // A slot given back is taken again by the same address.
  for (auto& c : silent) {
    if (c && !c->closed) {
      c.reset();
      break;
    }
  }
  // The server must have noticed the closed socket first; until then the address still holds its
  // 32 and the newcomer would be refused.
  ASSERT_TRUE(pump(loop, [&] { return server.connections() == 32u; }));  // 31 silent and the real one
  RawClient again(server.port(), 0, "127.0.0.2");
  again.send(loop, "GET /again HTTP/1.1\r\nHost: h\r\n\r\n");
  EXPECT_TRUE(again.read_until(loop, "GET /again"));
}

// A new connection has the head's few seconds to send its request; a kept-
// alive one that was answered waits for the long idle limit instead.
TEST_F(ServerTest, NewConnectionsHaveTheShortHeadTime) {
  // The other two limits are a minute long, so a close within the 3 seconds waited below can only
  // come from header_ms.
  ServerOptions o;
  o.header_ms = 150;
  o.request_ms = 60000;
  o.idle_ms = 60000;
  start(o);
  RawClient kept(server.port());
  kept.send(loop, "GET /kept HTTP/1.1\r\nHost: h\r\n\r\n");
  ASSERT_TRUE(kept.read_until(loop, "GET /kept"));
  RawClient silent(server.port());
  RawClient begun(server.port());
  begun.send(loop, "GET / HTTP/1.1\r\nHost:");
  RawClient upgrading(server.port());
  // The blank line that ends the headers never comes, so asking for an upgrade doesn't escape the
  // head time.
  upgrading.send(loop, "GET /ws HTTP/1.1\r\nUpgrade: websocket\r\n");
  EXPECT_TRUE(silent.read_until_closed(loop, 3000));
  EXPECT_TRUE(begun.read_until_closed(loop, 3000));
  EXPECT_TRUE(upgrading.read_until_closed(loop, 3000));
  kept.drain();
  // By now kept is older than the 150 ms that ended the others, so its answered request is what
  // spares it.
  EXPECT_FALSE(kept.closed);
  EXPECT_EQ(served, 1);
}

TEST_F(ServerTest, ListenFailuresAndEveryAddress) {
  ServerOptions o;
  o.bind = "*";
  start(o);
  EXPECT_GT(server.port(), 0);
  Server second(loop);
  ServerOptions same;
  same.port = server.port();
  same.bind = "127.0.0.1";
  std::string why;
  EXPECT_FALSE(second.listen(same, &why));
  EXPECT_FALSE(why.empty());
  same.bind = "not an address";
  EXPECT_FALSE(second.listen(same, &why));
  // A good address and a port of the system's choice leave the junk certificate and key as the
  // only cause of failure.
  same.bind = "127.0.0.1";
  same.port = 0;
  same.tls_cert_pem = "junk";
  same.tls_key_pem = "junk";
  EXPECT_FALSE(second.listen(same, &why));
}

TEST(ServerBuild, BinaryNamesNoWindowLibrary) {
  // The process id is spelled out because /proc/self would name the readelf process instead of
  // this test.
  std::string cmd = "readelf -d /proc/" + std::to_string(::getpid()) + "/exe";
  FILE* p = ::popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ASSERT_EQ(::pclose(p), 0) << "readelf failed";
  // Without this check, output with no library entries would pass the loop below.
  ASSERT_NE(out.find("NEEDED"), std::string::npos);
  for (const char* lib : {"libSDL", "libGL", "libEGL", "libepoxy", "libfreetype", "libharfbuzz"})
    EXPECT_EQ(out.find(lib), std::string::npos) << lib << " in\n" << out;
}
