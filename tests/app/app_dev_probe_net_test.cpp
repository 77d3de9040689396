// The raw account-server call against a loopback server: the authorization
// it sends (Basic before Bearer), its body, and what it answers for an
// object, a body that is not one, and no server at all.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "app/dev/probe.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "platform/net/server.hpp"

namespace qv {
namespace {

// Drives the loop on the test's own thread until done() holds. done() is asked before the clock,
// so a condition that already holds returns true at once; after ten seconds on the steady clock it
// gives up with false, so a lost answer fails a test instead of hanging it.
bool pump(net::Loop& loop, const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    loop.wait(5);
  }
  return true;
}

class DevNk : public ::testing::Test {
 protected:
  void SetUp() override {
    net::ServerHandlers hs;
    // Keeps a copy of the request for the checks. The fallback answer carries its own "_code" of
    // 999 beside a 201 status, so a merge that let the body win would show.
    hs.request = [this](const net::ServerRequest& r, net::Responder resp) {
      last = r;
      if (r.path == "/text")
        resp.send({200, {}, "not json"});
      else if (r.path == "/list")
        resp.send({200, {}, "[1, 2]"});
      else
        resp.send({201, {{"Content-Type", "application/json"}}, R"({"token": "t0", "_code": 999})"});
    };
    server.set_handlers(hs);
    ASSERT_TRUE(server.listen(net::ServerOptions{}));
    base = "http://127.0.0.1:" + std::to_string(server.port());
  }
  Json call(const std::string& b, const std::string& method, const std::string& path, const std::string& token,
            const Json& body, const std::string& key) {
    // Turns the callback into a return value: the callback fills got while pump runs the loop. A
    // timeout is recorded as a failure and gives a null Json.
    std::optional<Json> got;
    dev::nk(http, b, method, path, token, body, key, [&](Json j) { got = std::move(j); });
    EXPECT_TRUE(pump(loop, [&] { return got.has_value(); }));
    return got.value_or(Json());
  }
  // Declared before the server and the client, which are built on it and so are destroyed before
  // it.
  net::Loop loop;
  net::Server server{loop};
  net::HttpClient http{loop};
  std::string base;
  net::ServerRequest last;
};

TEST_F(DevNk, BasicKeyGoesBeforeTheTokenAndTheAnswerMergesIntoTheCode) {
  Json a = call(base, "POST", "/v2/account/authenticate/device?create=true", "tok", Json{{"id", "d-trmk-1"}}, "sk");
  EXPECT_EQ(last.method, "POST");
  // Both a token and a key were passed. The key wins and is sent as the user name with an empty
  // password, hence the colon after "sk".
  EXPECT_EQ(last.header("Authorization"), "Basic " + net::base64_encode("sk:"));
  EXPECT_EQ(last.header("Content-Type"), "application/json");
  EXPECT_EQ(json_parse(last.body), (Json{{"id", "d-trmk-1"}}));
  EXPECT_EQ(a["_code"], 201);  // the status, not the body's own "_code"
  EXPECT_EQ(a["token"], "t0");

  Json b = call(base, "DELETE", "/v2/account", "tok", Json(), "");
  EXPECT_EQ(last.method, "DELETE");
  EXPECT_EQ(last.header("Authorization"), "Bearer tok");
  EXPECT_TRUE(last.body.empty());
  EXPECT_EQ(b["_code"], 201);
}

TEST_F(DevNk, BodiesThatAreNotObjectsAndNoServerGiveTheCodeAlone) {
  EXPECT_EQ(call(base, "GET", "/text", "", Json(), ""), (Json{{"_code", 200}}));
  // A list is valid JSON but has no fields to merge, so it ends like plain text.
  EXPECT_EQ(call(base, "GET", "/list", "", Json(), ""), (Json{{"_code", 200}}));
  EXPECT_TRUE(last.header("Authorization").empty());
  // A port nobody listens on: nothing came back.
  net::Server gone{loop};
  // Listening first and then stopping yields a port number that was free a moment ago; 0 is the
  // code for no answer.
  ASSERT_TRUE(gone.listen(net::ServerOptions{}));
  const std::string closed = "http://127.0.0.1:" + std::to_string(gone.port());
  gone.stop();
  EXPECT_EQ(call(closed, "POST", "/v2/rpc/act?unwrap", "t", Json::object(), ""), (Json{{"_code", 0}}));
}

}  // namespace
}  // namespace qv
