// TLS for HTTPS and WSS with a chain made in the test: trusted only through
// the one switch, checked against the host name, never switched off.
#include <gtest/gtest.h>

#include <optional>

#include "net_fixture.hpp"
#include "platform/net/http.hpp"
#include "platform/net/server.hpp"
#include "platform/net/websocket.hpp"

using namespace qv::net;
using nettest::pump;

namespace {

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chain = nettest::make_chain("DNS:localhost");
    ServerHandlers h;
    h.request = [](const ServerRequest& r, Responder resp) { resp.send(200, "secure " + r.path); };
    h.upgrade = [](const UpgradeRequest&) { return 101; };
    h.message = [this](PeerId p, std::string_view d, bool) { server.send_text(p, d); };
    server.set_handlers(h);
    ServerOptions o;
    o.bind = "*";
    o.tls_cert_pem = chain.cert_pem;
    o.tls_key_pem = chain.key_pem;
    ASSERT_TRUE(server.listen(o));
    port = std::to_string(server.port());
  }
  HttpResult get(HttpClient& client, const std::string& url) {
    std::optional<HttpResult> got;
    HttpRequest r;
    r.url = url;
    r.timeout_ms = 5000;
    client.request(r, [&](HttpResult res) { got = std::move(res); });
    EXPECT_TRUE(pump(loop, [&] { return got.has_value(); }));
    return got.value_or(HttpResult{});
  }

  nettest::Chain chain;
  Loop loop;
  Server server{loop};
  std::string port;
};

}  // namespace

TEST_F(TlsTest, HttpsNeedsTheTrustedCaAndTheRightName) {
  HttpClient plain(loop);
  EXPECT_EQ(get(plain, "https://localhost:" + port + "/a").error, "tls");  // untrusted

  HttpClient trusting(loop);
  EXPECT_FALSE(trusting.trust_ca("not a certificate"));
  ASSERT_TRUE(trusting.trust_ca(chain.ca_pem));
  HttpResult ok = get(trusting, "https://localhost:" + port + "/a");
  EXPECT_EQ(ok.error, "");
  EXPECT_EQ(ok.body, "secure /a");
  EXPECT_EQ(get(trusting, "https://localhost:" + port + "/b").body, "secure /b");
  EXPECT_EQ(trusting.connections_made(), 1u);  // kept alive under TLS too
  // The certificate names localhost, not the address.
  EXPECT_EQ(get(trusting, "https://127.0.0.1:" + port + "/a").error, "tls");
  // Plain HTTP to a TLS port is not an answer.
  EXPECT_NE(get(trusting, "http://127.0.0.1:" + port + "/a").error, "");
}

TEST_F(TlsTest, WssLikewise) {
  struct Case {
    std::string url;
    bool trust;
    const char* state;
    const char* error;
  };
  const Case cases[] = {
      {"wss://localhost:" + port + "/ws", false, "closed", "tls"},
      {"wss://127.0.0.1:" + port + "/ws", true, "closed", "tls"},
      {"wss://localhost:" + port + "/ws", true, "open", ""},
  };
  for (const auto& c : cases) {
    WebSocket ws(loop);
    WsOptions o;
    if (c.trust) o.ca_pem = chain.ca_pem;
    ASSERT_TRUE(ws.open(c.url, o));
    ASSERT_TRUE(pump(loop, [&] { return ws.state() != "connecting"; }));
    EXPECT_EQ(ws.state(), c.state) << c.url;
    EXPECT_EQ(ws.error(), c.error) << c.url;
    if (ws.state() != "open") continue;
    ASSERT_TRUE(ws.send_text("over tls"));
    WsMessage m;
    ASSERT_TRUE(pump(loop, [&] { return ws.take(m); }));
    EXPECT_EQ(m.data, "over tls");
    ws.close();
    ASSERT_TRUE(pump(loop, [&] { return ws.state() == "closed"; }));
    EXPECT_EQ(ws.error(), "");
  }
}
