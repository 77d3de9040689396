// The HTTP client against loopback servers: our own, silent ones and raw ones
// that answer badly on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "net_fixture.hpp"
#include "platform/net/http.hpp"
#include "platform/net/inflate.hpp"
#include "platform/net/server.hpp"

using namespace qv::net;
using nettest::pump;

namespace {

// Runs the client and a server on one event loop in one thread, so nothing moves unless a test
// pumps that loop. The server picks its answer by path: it can compress, redirect, hold the reply
// back for the test to send, or echo the request. The fetch helper sends one request and pumps
// until its callback has run. Tests that need a broken or silent peer bring their own listener,
// and failures are checked as status 0 with a short error word.
class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServerHandlers h;
    h.request = [this](const ServerRequest& r, Responder resp) {
      ++served;
      if (r.path == "/gzip") {
        resp.send({200, {{"Content-Encoding", "gzip"}}, gzip_body(std::string(5000, 'q'))});
      } else if (r.path == "/bomb") {
        resp.send({200, {{"Content-Encoding", "gzip"}}, gzip_body(std::string(64u << 20, '\0'))});
      } else if (r.path == "/redirect") {
        resp.send({302, {{"Location", "/elsewhere"}}, ""});
      } else if (r.path == "/later") {
        later = resp;
      } else {
        resp.send({200, {{"X-Method", r.method}}, r.method + " " + r.path + " " + r.body});
      }
    };
    server.set_handlers(h);
    ServerOptions o;
    o.idle_ms = 60000;
    ASSERT_TRUE(server.listen(o));
    base = "http://127.0.0.1:" + std::to_string(server.port());
  }

  HttpResult fetch(HttpRequest req) {
    std::optional<HttpResult> got;
    int calls = 0;
    client.request(std::move(req), [&](HttpResult r) {
      ++calls;
      got = std::move(r);
    });
    EXPECT_TRUE(pump(loop, [&] { return got.has_value(); }));
    loop.poll();
    EXPECT_EQ(calls, 1);
    return got.value_or(HttpResult{});
  }
  HttpResult get(const std::string& url, size_t max_body = 8u << 20, int timeout_ms = 5000) {
    HttpRequest r;
    r.url = url;
    r.max_body = max_body;
    r.timeout_ms = timeout_ms;
    return fetch(r);
  }

  Loop loop;
  Server server{loop};
  HttpClient client{loop};
  std::string base;
  int served = 0;
  Responder later;
};

// A raw server that sends one fixed reply to the first request and closes.
std::string raw_reply(Loop& loop, HttpClient& client, const std::string& reply, HttpResult& out) {
  nettest::SilentListener l;
  // Accepting happens inside the same pump that drives the client, so a blocking accept would stop
  // the client from ever connecting.
  l.nonblocking();
  std::optional<HttpResult> got;
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(l.port) + "/x";
  r.timeout_ms = 5000;
  client.request(r, [&](HttpResult res) { got = std::move(res); });
  int c = -1;
  std::string seen;
  pump(loop, [&] {
    if (c < 0) c = l.accept_one();
    // Collects input until the blank line that ends the request headers, then replies and closes
    // once. After that the condition is false, so the closed descriptor is not used again.
    if (c >= 0 && seen.find("\r\n\r\n") == std::string::npos) {
      char buf[4096];
      ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n > 0) seen.append(buf, size_t(n));
      if (seen.find("\r\n\r\n") != std::string::npos) {
        ::send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
        ::close(c);
      }
    }
    return got.has_value();
  });
  out = got.value_or(HttpResult{});
  return seen;
}

}  // namespace

TEST_F(HttpClientTest, MethodsBodiesAndHeadersGoThrough) {
  HttpRequest r;
  r.method = "POST";
  r.url = base + "/v2/rpc/act?unwrap";
  r.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer t0k"}};
  r.body = "{\"moves\":[]}";
  HttpResult res = fetch(r);
  EXPECT_TRUE(res.ok()) << res.error;
  EXPECT_EQ(res.status, 200);
  // The echoed path has no "?unwrap", since the server keeps the query apart from it.
  EXPECT_EQ(res.body, "POST /v2/rpc/act {\"moves\":[]}");
  EXPECT_EQ(res.header("x-method"), "POST");
  HttpResult redirect = get(base + "/redirect");
  EXPECT_EQ(redirect.status, 302);  // returned, never followed
  EXPECT_EQ(redirect.header("Location"), "/elsewhere");
  // One POST and one redirect. A followed redirect would have made it 3.
  EXPECT_EQ(served, 2);
}

// Counts connections on both ends. Five requests in a row must share one, and a pooled connection
// that the server has dropped must be replaced without the caller noticing.
TEST_F(HttpClientTest, KeepAliveReusesOneConnectionAndReplacesADeadOne) {
  for (int i = 0; i < 5; ++i) EXPECT_EQ(get(base + "/a").status, 200);
  EXPECT_EQ(server.accepted(), 1u);
  EXPECT_EQ(client.connections_made(), 1u);
  EXPECT_EQ(client.idle_connections(), 1u);
  // A server that drops idle connections quickly: the pooled one is found
  // dead before the next write and replaced by a fresh one.
  Server quick(loop);
  ServerHandlers h;
  h.request = [](const ServerRequest&, Responder r) { r.send(200, "ok"); };
  quick.set_handlers(h);
  ServerOptions o;
  o.idle_ms = 50;
  ASSERT_TRUE(quick.listen(o));
  std::string q = "http://127.0.0.1:" + std::to_string(quick.port()) + "/q";
  EXPECT_EQ(get(q).status, 200);
  // Waits until the server has closed its side, so the client is left holding a dead connection.
  ASSERT_TRUE(pump(loop, [&] { return quick.connections() == 0; }));
  // One idle connection to the fixture's server and one to the quick server, the latter already
  // dead but still in the pool.
  EXPECT_EQ(client.idle_connections(), 2u);
  EXPECT_EQ(get(q).body, "ok");
  EXPECT_EQ(quick.accepted(), 2u);
  // One for the first server, one for the quick server and one to replace the dead one.
  EXPECT_EQ(client.connections_made(), 3u);
}

TEST_F(HttpClientTest, ManyInFlightAtOnce) {
  int done = 0;
  for (int i = 0; i < 16; ++i) {
    HttpRequest r;
    r.url = base + "/n" + std::to_string(i);
    client.request(r, [&, i](HttpResult res) {
      // The echo puts a space before the body, and a GET has none, so the expected text ends in a
      // space.
      EXPECT_EQ(res.body, "GET /n" + std::to_string(i) + " ");
      ++done;
    });
  }
  // Nothing has pumped the loop yet, so none of the requests can have finished.
  EXPECT_EQ(client.in_flight(), 16u);
  ASSERT_TRUE(pump(loop, [&] { return done == 16; }));
  EXPECT_LE(client.connections_made(), 16u);
}

// Far more requests to one host than it may hold connections: they wait for
// a connection of the client's own, and every one is answered. The server
// holds each answer until a whole batch is in, so the requests overlap.
TEST(HttpClientPerHost, RequestsPastTheHostsShareWaitForAConnection) {
  Loop loop;
  Server server(loop);
  std::vector<Responder> held;
  size_t most = 0;
  int got = 0;
  const int total = 50;
  ServerHandlers h;
  h.request = [&](const ServerRequest& r, Responder resp) {
    most = std::max(most, server.connections());
    held.push_back(resp);
    ++got;
    // Answers go out when a full batch is waiting or the last request is in. Without the second
    // condition, a final batch smaller than the limit would never be answered.
    if (held.size() == HttpClient::MAX_PER_HOST || got == total) {
      for (auto& x : held) x.send(200, r.path, "text/plain");
      held.clear();
    }
  };
  server.set_handlers(h);
  ServerOptions o;
  o.idle_ms = 60000;
  ASSERT_TRUE(server.listen(o));
  HttpClient client(loop);
  int done = 0, ok = 0;
  for (int i = 0; i < total; ++i) {
    HttpRequest r;
    r.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/n" + std::to_string(i);
    client.request(r, [&](HttpResult res) {
      ++done;
      ok += res.status == 200;
    });
  }
  ASSERT_TRUE(pump(loop, [&] { return done == total; }));
  EXPECT_EQ(ok, total);
  EXPECT_LE(most, HttpClient::MAX_PER_HOST);
  EXPECT_LE(client.connections_made(), HttpClient::MAX_PER_HOST);
  // A waiting request still keeps its own time-out.
  HttpRequest slow;
  slow.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/slow";
  slow.timeout_ms = 200;
  std::vector<std::string> errors;
  got = 0;
  // Keeps the responders without using them, so each request has to end by its own time-out.
  h.request = [&](const ServerRequest&, Responder resp) { held.push_back(resp); };
  server.set_handlers(h);
  // The <= sends one request more than the host may have connections, so at least one spends its
  // time waiting in the queue.
  for (size_t i = 0; i <= HttpClient::MAX_PER_HOST; ++i)
    client.request(slow, [&](HttpResult res) { errors.push_back(res.error); });
  ASSERT_TRUE(pump(loop, [&] { return errors.size() == HttpClient::MAX_PER_HOST + 1; }));
  for (const auto& e : errors) EXPECT_EQ(e, "timeout");
}

TEST_F(HttpClientTest, GzipIsDecodedAndABombStopsAtTheLimit) {
  HttpResult g = get(base + "/gzip");
  EXPECT_EQ(g.status, 200);
  EXPECT_EQ(g.body, std::string(5000, 'q'));
  // The body unpacks to 64 MiB against a limit of 1 MiB. The small compressed size must not let it
  // through, and no partial body may be handed over.
  HttpResult bomb = get(base + "/bomb", 1u << 20);
  EXPECT_EQ(bomb.status, 0);
  EXPECT_EQ(bomb.error, "too_large");
  EXPECT_TRUE(bomb.body.empty());
  // The limit holds for plain bodies too: the echo is "GET /", 200 letters and a space, 206 bytes
  // against 100.
  HttpResult big = get(base + "/" + std::string(200, 'x'), 100);
  EXPECT_EQ(big.error, "too_large") << big.status << " " << big.body.size() << " " << big.body.substr(0, 40);
}

TEST_F(HttpClientTest, FailuresAreWords) {
  {
    nettest::SilentListener silent;  // accepts in the kernel, never answers
    HttpResult r = get("http://127.0.0.1:" + std::to_string(silent.port) + "/", 1024, 150);
    EXPECT_EQ(r.error, "timeout");
    EXPECT_EQ(r.status, 0);
  }
  EXPECT_EQ(get("http://127.0.0.1:" + std::to_string(nettest::refused_port()) + "/").error, "connect");
  struct Case {
    const char* url;
    const char* word;
  };
  for (Case c : {Case{"http://user@127.0.0.1/", "bad_url"}, Case{"ws://127.0.0.1/", "bad_url"},
                 Case{"nonsense", "bad_url"}}) {
    EXPECT_EQ(get(c.url).error, c.word) << c.url;
  }
  // A line break inside a header name or value would let the caller add header lines of its own,
  // so the client refuses the request. The count of 0 below shows that nothing reached the server.
  HttpRequest injected;
  injected.url = base + "/";
  injected.headers = {{"X-A", "1\r\nX-Evil: 2"}};
  EXPECT_EQ(fetch(injected).error, "protocol");
  injected.headers = {{"X-A\n", "1"}};
  EXPECT_EQ(fetch(injected).error, "protocol");
  EXPECT_EQ(served, 0);
}

TEST_F(HttpClientTest, RawAnswersChunkedTruncatedAndGarbage) {
  struct Case {
    std::string reply;
    int status;
    std::string body;
    std::string error;
  };
  std::string gz = gzip_body("zipped chunks");
  std::string chunked_gz = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Encoding: gzip\r\n\r\n";
  // Cuts the compressed stream every 7 bytes, so the decoder has to carry its state from one chunk
  // to the next. Chunk sizes are written in hexadecimal, as HTTP asks.
  for (size_t i = 0; i < gz.size(); i += 7) {
    std::string piece = gz.substr(i, 7);
    char len[16];
    std::snprintf(len, sizeof len, "%zx\r\n", piece.size());
    chunked_gz += len + piece + "\r\n";
  }
  chunked_gz += "0\r\n\r\n";
  // The truncated case promises 100 bytes and closes after 11. A 204 has no body and is complete
  // without a length, while an empty reply is a connection closed before any status line.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n", 200,
       "hello world", ""},
      {chunked_gz, 200, "zipped chunks", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly a part", 0, "", "protocol"},
      {"HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nnope", 0, "", "protocol"},
      {"HTTP/1.1 204 No Content\r\n\r\n", 204, "", ""},
      {"garbage\r\n\r\n", 0, "", "protocol"},
      {"", 0, "", "protocol"},
  };
  for (const auto& c : cases) {
    HttpResult r;
    std::string seen = raw_reply(loop, client, c.reply, r);
    EXPECT_EQ(r.status, c.status) << c.reply;
    EXPECT_EQ(r.body, c.body) << c.reply;
    EXPECT_EQ(r.error, c.error) << c.reply;
    EXPECT_NE(seen.find("GET /x HTTP/1.1\r\n"), std::string::npos);
    EXPECT_NE(seen.find("Accept-Encoding: gzip, deflate"), std::string::npos);
  }
}

// A request ends in exactly one callback, even if it is cancelled and answered late, and a
// destroyed client makes none.
TEST_F(HttpClientTest, CancelAnswersOnceAndAGoneClientNeverCalls) {
  int calls = 0;
  std::string word;
  HttpRequest r;
  r.url = base + "/later";
  auto id = client.request(r, [&](HttpResult res) {
    ++calls;
    word = res.error;
  });
  // Waits until the server holds the request, so the cancel hits one that is really under way.
  ASSERT_TRUE(pump(loop, [&] { return served == 1; }));
  client.cancel(id);
  EXPECT_EQ(calls, 0);  // only from the loop
  ASSERT_TRUE(pump(loop, [&] { return calls > 0; }));
  later.send(200, "too late");
  // Gives the late answer time to arrive, so a second callback would be counted.
  for (int i = 0; i < 20; ++i) loop.wait(2);
  // Cancelling a request that has already ended must do nothing.
  client.cancel(id);
  loop.poll();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(word, "cancelled");

  int gone_calls = 0;
  {
    HttpClient short_lived(loop);
    short_lived.request(r, [&](HttpResult) { ++gone_calls; });
    // By now the handler has replaced the stored responder with this request's, and the client is
    // destroyed with the request still open.
    ASSERT_TRUE(pump(loop, [&] { return served == 2; }));
  }
  later.send(200, "nobody listens");
  for (int i = 0; i < 20; ++i) loop.wait(2);
  EXPECT_EQ(gone_calls, 0);
}

// The callback destroys the client that is calling it, so the client must not touch its own
// members once the callback has returned.
TEST(HttpClientAlone, CallbackMayDropTheClient) {
  Loop loop;
  auto client = std::make_unique<HttpClient>(loop);
  bool called = false;
  HttpRequest r;
  r.url = "http://127.0.0.1:" + std::to_string(nettest::refused_port()) + "/";
  client->request(r, [&](HttpResult res) {
    called = true;
    EXPECT_EQ(res.error, "connect");
    client.reset();
  });
  ASSERT_TRUE(pump(loop, [&] { return called; }));
  // Runs whatever is still queued on the loop after the client is gone.
  loop.poll();
}
