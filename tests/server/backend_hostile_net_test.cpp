// The backend stand-in against hostile callers and long runs: deep bodies,
// credentials ahead of the body, and records and files that stay bounded.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;

namespace {

// {"a":[[[…0…]]],"b":0} nested `depth` levels under "a".
std::string deep_body(int depth) {
  return "{\"a\":" + std::string(depth, '[') + "0" + std::string(depth, ']') + ",\"b\":0}";
}

}  // namespace

// Each body is far deeper than a value can be built from on the stack and
// still under the 256 KiB cap: refused with 400, and the backend keeps answering.
TEST(BackendHostile, DeepBodiesAre400WithTheBackendAlive) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("deep");
  const std::string http_key = "&http_key=" + std::string(backendtest::kHttpKey);
  struct Case {
    const char* what;
    std::string path;
    std::string body;
    qv::net::Headers headers;
  } cases[] = {
      {"unknown procedure, no credentials", "/v2/rpc/x?unwrap", deep_body(95000), {}},
      {"player procedure, signed in", "/v2/rpc/events?unwrap", deep_body(95000), Stand::bearer(token)},
      {"begin, signed in", "/v2/rpc/act?unwrap", "{\"do\":\"begin\",\"name\":" + deep_body(120000) + "}",
       Stand::bearer(token)},
      {"server procedure with its key", "/v2/rpc/match_result?unwrap" + http_key, deep_body(95000), {}},
      {"link, signed in", "/v2/account/link/custom", deep_body(95000), Stand::bearer(token)},
      {"sign-in with the server key", "/v2/account/authenticate/device?create=true", deep_body(95000),
       Stand::basic()},
      {"one past the limit", "/v2/rpc/events?unwrap", deep_body(qv::JSON_MAX_DEPTH), Stand::bearer(token)},
  };
  for (const auto& c : cases) {
    ASSERT_LT(c.body.size(), st.cfg.max_body) << c.what;
    Answer a = st.call("POST", c.path, c.body, c.headers);
    EXPECT_EQ(a.status, c.what == std::string("unknown procedure, no credentials") ? 404 : 400) << c.what;
    EXPECT_EQ(st.call("GET", "/v2/account", "", Stand::bearer(token)).status, 200) << c.what;
  }
  // At the limit a body is read as usual.
  EXPECT_EQ(st.rpc(token, "events", Json{{"events", Json::array()}, {"deep", qv::json_parse(std::string(62, '[') +
                                                                                           std::string(62, ']'))}})
                .status,
            200);
}

// A caller without credentials never has its body parsed: the answer is the
// one its credentials earn, whatever the body holds.
TEST(BackendHostile, CredentialsAreCheckedBeforeTheBody) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("creds");
  struct Case {
    const char* what;
    std::string path;
    qv::net::Headers headers;
    int status;
  } cases[] = {
      {"player procedure, no token", "/v2/rpc/progress?unwrap", {}, 401},
      {"player procedure, bad token", "/v2/rpc/act?unwrap", Stand::bearer("a.b.c"), 401},
      {"server procedure, wrong key", "/v2/rpc/match_result?unwrap&http_key=nope", {}, 401},
      {"server procedure, token instead", "/v2/rpc/match_result?unwrap", Stand::bearer(token), 401},
      {"no such procedure", "/v2/rpc/nothing?unwrap", Stand::bearer(token), 404},
      {"player procedure, signed in", "/v2/rpc/progress?unwrap", Stand::bearer(token), 400},
  };
  for (const auto& c : cases) {
    for (const std::string& body : {std::string("{\"moves\": ["), deep_body(1000)}) {
      EXPECT_EQ(st.call("POST", c.path, body, c.headers).status, c.status) << c.what << ": " << body.substr(0, 12);
    }
  }
}
