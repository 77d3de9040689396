// The backend stand-in over loopback: sign-in, sessions, refusals, the
// account and its deletion, CORS.
#include <sqlite3.h>

#include <regex>
#include <string_view>
#include <vector>

#include "core/log.hpp"
#include "server/backend/procs.hpp"
#include "tests/server/backend_fixture.hpp"

using backendtest::Answer;
using backendtest::Stand;
using qv::Json;
using qv::json_dump;
using qv::json_str;

namespace {

// A token signed with another secret, or with its payload changed.
std::string forged(const std::string& token) {
  // The first and last dots cut the token into three parts; the middle one is the payload.
  const size_t a = token.find('.'), b = token.rfind('.');
  Json p = qv::json_parse(*qv::net::base64url_decode(token.substr(a + 1, b - a - 1)));
  // Pushing the expiry later leaves a well-formed payload that would still be in date, so the
  // signature is the one thing wrong with it.
  p["exp"] = qv::json_int(p, "exp") + 100000;
  // The first and last parts are kept as they were, so the signature still belongs to the old
  // payload and no longer fits the new one.
  return token.substr(0, a) + "." + qv::net::base64url_encode(json_dump(p)) + token.substr(b);
}

}  // namespace

// Each row is one request that must be refused, run against a single server. The rows share one
// live player, so a row that changed that account would upset the ones after it and the check at
// the end.
TEST(BackendNet, RefusalsAnswerTheirStatusWithCodeAndMessage) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("refusals");
  auto [gone_token, gone_uid] = st.player("deleted");
  // This token was good when it was issued, so its 401 in the table comes from the deletion and
  // not from a bad signature or its age. The deletion has to happen before the table runs.
  ASSERT_EQ(st.call("DELETE", "/v2/account", "", Stand::bearer(gone_token)).status, 200);
  std::string expired;
  {
    // The token is made under a clock 8000 s before kSunday. With the default life of 7200 s it
    // ran out 800 s before kSunday. The block ends that clock before any request is sent.
    qv::clock::FakeClock earlier(backendtest::kSunday - 8000);
    expired = st.server->service().make_token(uid);
  }
  // One byte over the limit: 256 * 1024 + 1 = 262145.
  const std::string big(256 * 1024 + 1, ' ');
  // A valid credential of the wrong kind is refused like a bad one: a player's token opens neither
  // sign-in, which wants the server key, nor match_result, which wants the HTTP key. The id rows
  // sit outside the accepted lengths: 9 and 129 characters for a device, 5 for a custom id.
  struct Case {
    const char* what;
    std::string method, path, body;
    qv::net::Headers headers;
    int status;
  } cases[] = {
      {"bad token", "POST", "/v2/rpc/progress?unwrap", "{}", Stand::bearer("a.b.c"), 401},
      {"forged token", "POST", "/v2/rpc/progress?unwrap", "{}", Stand::bearer(forged(token)), 401},
      {"expired token", "POST", "/v2/rpc/progress?unwrap", "{}", Stand::bearer(expired), 401},
      {"revoked token", "POST", "/v2/rpc/progress?unwrap", "{}", Stand::bearer(gone_token), 401},
      {"wrong server key", "POST", "/v2/account/authenticate/device?create=true", R"({"id":"some-device-id-1"})",
       Stand::basic("nope"), 401},
      {"token on sign-in", "POST", "/v2/account/authenticate/device?create=true", R"({"id":"some-device-id-1"})",
       Stand::bearer(token), 401},
      {"wrong HTTP key", "POST", "/v2/rpc/match_result?unwrap&http_key=nope", R"({"match":"m"})", {}, 401},
      {"token on match_result", "POST", "/v2/rpc/match_result?unwrap&http_key=" + std::string(backendtest::kHttpKey),
       R"({"match":"m"})", Stand::bearer(token), 401},
      {"token without HTTP key", "POST", "/v2/rpc/match_result?unwrap", R"({"match":"m"})", Stand::bearer(token), 401},
      {"over 256 KiB", "POST", "/v2/rpc/progress?unwrap", big, Stand::bearer(token), 413},
      {"broken JSON", "POST", "/v2/rpc/act?unwrap", "{\"moves\": [", Stand::bearer(token), 400},
      {"JSON not an object", "POST", "/v2/rpc/act?unwrap", "[1]", Stand::bearer(token), 400},
      {"unknown procedure", "POST", "/v2/rpc/nothing?unwrap", "{}", Stand::bearer(token), 404},
      {"no unwrap", "POST", "/v2/rpc/progress", "{}", Stand::bearer(token), 400},
      {"unknown path", "GET", "/v2/nothing", "", Stand::bearer(token), 404},
      {"short device id", "POST", "/v2/account/authenticate/device?create=true", R"({"id":"123456789"})",
       Stand::basic(), 400},
      {"long device id", "POST", "/v2/account/authenticate/device?create=true",
       json_dump(Json{{"id", std::string(129, 'd')}}), Stand::basic(), 400},
      {"short custom id", "POST", "/v2/account/authenticate/custom?create=false", R"({"id":"ABCDE"})", Stand::basic(),
       400},
  };
  for (const auto& c : cases) {
    Answer a = st.call(c.method, c.path, c.body, c.headers);
    EXPECT_EQ(a.status, c.status) << c.what;
    // An oversized body is judged by its status alone; the other refusals must also repeat the
    // status as "code" in the JSON and give a message.
    if (c.status != 413) {
      EXPECT_EQ(qv::json_int(a.body, "code"), c.status) << c.what;
      EXPECT_FALSE(json_str(a.body, "message").empty()) << c.what;
    }
  }
  // The refusals changed nothing: the player still answers.
  EXPECT_EQ(st.rpc(token, "progress", Json{{"quests", 2}}).status, 200);
}

// Follows one account through its whole life: created by device, linked to a code, restored by
// that code, then deleted. The steps build on each other, so their order matters.
TEST(BackendNet, DeviceAndCustomSignInLinkAndDelete) {
  Stand st;
  ASSERT_TRUE(st.start());
  const std::string dev = R"({"id":"d-0123456789abcdef"})";
  // Asked before the account exists: with create=false an unknown device is a 404 and nothing is
  // made. After the next call the same request would succeed.
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/device?create=false", dev, Stand::basic()).status, 404);
  Answer first = st.call("POST", "/v2/account/authenticate/device?create=true", dev, Stand::basic());
  ASSERT_EQ(first.status, 200);
  const std::string token = json_str(first.body, "token");
  // Three base64url parts whose middle one carries the session's fields.
  const size_t a = token.find('.'), b = token.rfind('.');
  // With a single dot, or none, both searches would give the same position and there would be no
  // middle part to decode.
  ASSERT_NE(a, b);
  const Json payload = qv::json_parse(*qv::net::base64url_decode(token.substr(a + 1, b - a - 1)));
  // This Stand leaves token_life alone, so 7200 s is the default life.
  EXPECT_EQ(qv::json_int(payload, "exp") - qv::json_int(payload, "iat"), 7200);
  EXPECT_FALSE(json_str(payload, "sid").empty());

  // The same request that got 404 above now finds the account.
  Answer again = st.call("POST", "/v2/account/authenticate/device?create=false", dev, Stand::basic());
  ASSERT_EQ(again.status, 200);
  Answer acc = st.call("GET", "/v2/account", "", Stand::bearer(token));
  ASSERT_EQ(acc.status, 200);
  const std::string uid = json_str(qv::json_obj(acc.body, "user"), "id");
  // The shape of a random (version 4) UUID: the third group starts with 4 and the fourth with 8,
  // 9, a or b.
  EXPECT_TRUE(std::regex_match(uid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(json_str(payload, "uid"), uid);
  // The field is absent until a code is linked, not present and empty.
  EXPECT_FALSE(acc.body.contains("custom_id"));
  const Json meta = qv::json_parse(json_str(qv::json_obj(acc.body, "user"), "metadata"));
  EXPECT_EQ(json_str(meta, "f"), "sayyaf");
  // The fallback of -1 makes a missing "t" fail here; with a fallback of 0 it would pass unseen.
  EXPECT_EQ(qv::json_int(meta, "t", -1), 0);

  const std::string code = R"({"id":"ABCD-EFGH-JKMN"})";
  EXPECT_EQ(st.call("POST", "/v2/account/link/custom", code, Stand::bearer(token)).status, 200);
  auto [other, other_uid] = st.device("d-another-device-42");
  // A code belongs to one account: a second player asking for it gets a conflict, and the first
  // keeps it, as the next read shows.
  EXPECT_EQ(st.call("POST", "/v2/account/link/custom", code, Stand::bearer(other)).status, 409);
  acc = st.call("GET", "/v2/account", "", Stand::bearer(token));
  EXPECT_EQ(json_str(acc.body, "custom_id"), "ABCD-EFGH-JKMN");

  Answer restored = st.call("POST", "/v2/account/authenticate/custom?create=false", code, Stand::basic());
  ASSERT_EQ(restored.status, 200);
  // The code signs in to the very same account, not a copy: the id matches the one the device
  // sign-in gave.
  acc = st.call("GET", "/v2/account", "", Stand::bearer(json_str(restored.body, "token")));
  EXPECT_EQ(json_str(qv::json_obj(acc.body, "user"), "id"), uid);

  ASSERT_EQ(st.call("DELETE", "/v2/account", "", Stand::bearer(token)).status, 200);
  // The deletion was asked for with the device session's token, yet the session opened by the code
  // ends too.
  EXPECT_EQ(st.call("GET", "/v2/account", "", Stand::bearer(json_str(restored.body, "token"))).status, 401);
  // Neither the code nor the device leads to an account any more. create=false matters here, since
  // create=true could make a new one and hide a leftover.
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/custom?create=false", code, Stand::basic()).status, 404);
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/device?create=false", dev, Stand::basic()).status, 404);
  // The other account is untouched.
  EXPECT_EQ(st.call("GET", "/v2/account", "", Stand::bearer(other)).status, 200);
}

TEST(BackendNet, TokenLifeAndRenewal) {
  Stand st;
  st.cfg.token_life = 600;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.device("d-renewal-device-1");
  // At 590 s the token has 10 s left, so it can still be exchanged for a new one.
  st.clock_.advance_sec(590);
  // Renewal carries the old token in the body and the server key in the header, as sign-in does.
  Answer fresh = st.call("POST", "/v2/account/session/refresh", json_dump(Json{{"token", token}}), Stand::basic());
  ASSERT_EQ(fresh.status, 200);
  // Now 610 s in: the first token ended at 600, while the one renewed at 590 runs until 1190.
  // Renewal gives a full new life and does not stretch the old token.
  st.clock_.advance_sec(20);
  EXPECT_EQ(st.call("GET", "/v2/account", "", Stand::bearer(token)).status, 401);
  EXPECT_EQ(st.call("GET", "/v2/account", "", Stand::bearer(json_str(fresh.body, "token"))).status, 200);
}

TEST(BackendNet, TenFailedCustomSignInsFromOneAddressWaitAMinute) {
  Stand st;
  ASSERT_TRUE(st.start());
  // Each try uses a different code, 1000 to 1009, so what adds up is the address's failures and
  // not those of one code.
  for (int i = 0; i < 10; ++i) {
    const std::string body = json_dump(Json{{"id", "NOPE-NOPE-" + std::to_string(1000 + i)}});
    EXPECT_EQ(st.call("POST", "/v2/account/authenticate/custom?create=false", body, Stand::basic()).status, 404);
  }
  const std::string body = R"({"id":"NOPE-NOPE-9999"})";
  // The eleventh try is turned away before its code gets an answer: 429 in place of the 404 an
  // unknown code gives.
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/custom?create=false", body, Stand::basic()).status, 429);
  // Device sign-in is not held back.
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/device?create=true", R"({"id":"d-still-works-1"})",
                    Stand::basic()).status, 200);
  // One second past the minute the same body is looked up again and gets its plain 404.
  st.clock_.advance_sec(61);
  EXPECT_EQ(st.call("POST", "/v2/account/authenticate/custom?create=false", body, Stand::basic()).status, 404);
}

// A flood of new addresses (one IPv6 /48 holds 65,536 /64s) must not wipe out
// the count of an address near its limit: the table lets go of the newcomers.
TEST(BackendNet, AFloodOfNewAddressesKeepsTheFailuresOfOneNearItsLimit) {
  Stand st;
  // The test calls from loopback, so loopback has to be a listed proxy for X-Forwarded-For to
  // count. Otherwise all these sign-ins would fall on one address.
  st.cfg.proxies = {"127.0.0.1"};
  ASSERT_TRUE(st.start());
  int n = 0;
  // Makes one failing custom sign-in as if from the given address and returns its status. The code
  // is new each time, so only the address ties failures together.
  auto sign_in = [&](const std::string& from) {
    qv::net::Headers h = Stand::basic();
    h.push_back({"X-Forwarded-For", from});
    const std::string body = json_dump(Json{{"id", "NOPE-NOPE-" + std::to_string(++n)}});
    return st.call("POST", "/v2/account/authenticate/custom?create=false", body, h).status;
  };
  const std::string near = "2001:db8:ffff:1::7";
  // Counting from 1 leaves the address one failure short of FAIL_MAX.
  for (int i = 1; i < qv::backend::Service::FAIL_MAX; ++i) ASSERT_EQ(sign_in(near), 404);
  char other[64];
  // The loop runs up to and including FAIL_KEYS, so it brings one address more than that. The
  // number goes in the fourth group, which puts each address in a /64 of its own.
  for (size_t i = 0; i <= qv::backend::Service::FAIL_KEYS; ++i) {
    std::snprintf(other, sizeof other, "2001:db8:1:%zx::1", i);
    ASSERT_EQ(sign_in(other), 404) << other;
  }
  EXPECT_EQ(sign_in(near), 404) << "its tenth failure";
  // Had the flood wiped the count, this would be only the second failure and answer 404.
  EXPECT_EQ(sign_in(near), 429);
  // A newcomer is still counted: the table made room rather than turning it away.
  for (int i = 0; i < qv::backend::Service::FAIL_MAX; ++i) EXPECT_EQ(sign_in("2001:db8:2::1"), 404);
  EXPECT_EQ(sign_in("2001:db8:2::1"), 429);
}

// An operator upgrading sees in one line which layout the file had and which it has now.
TEST(BackendNet, AMigratedDatabaseSaysFromWhichVersionToWhich) {
  const auto& list = qv::backend::Db::migrations();
  const int newest = static_cast<int>(list.size());
  // Two versions back must still be at least version 1, or the "older" case would be the same as
  // the fresh one.
  ASSERT_GE(newest, 3);
  struct Case {
    int had;
    const char* line;  // "" when nothing is migrated
  };
  const std::string older = "BACKEND database migrated from version " + std::to_string(newest - 2) + " to " +
                            std::to_string(newest);
  const std::string fresh = "BACKEND database migrated from version 0 to " + std::to_string(newest);
  // The cases hold bare pointers into the two strings above, which must outlive them.
  const Case cases[] = {{newest - 2, older.c_str()}, {0, fresh.c_str()}, {newest, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.had);
    Stand st;
    // Version 0 means no file prepared: the server starts on a new database.
    if (c.had > 0) {
      // The file as the program of that version left it.
      sqlite3* raw = nullptr;
      ASSERT_EQ(sqlite3_open(st.cfg.db_path.c_str(), &raw), SQLITE_OK);
      // Migration i takes the layout from version i to i + 1, so running the first c.had of them
      // in order gives version c.had.
      for (int i = 0; i < c.had; ++i)
        ASSERT_EQ(sqlite3_exec(raw, std::string(list[size_t(i)]).c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      // A new SQLite file has user_version 0, so the number must be set by hand to match the
      // migrations just run.
      const std::string version = "PRAGMA user_version=" + std::to_string(c.had) + ";";
      ASSERT_EQ(sqlite3_exec(raw, version.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
      sqlite3_close(raw);
    }
    std::vector<std::string> lines;
    // The sink writes into a local vector, so it is cleared once the start is over; that also
    // keeps later log lines out of the comparison.
    qv::log::set_sink([&](std::string_view l) { lines.emplace_back(l); });
    ASSERT_TRUE(st.start());
    qv::log::set_sink({});
    std::vector<std::string> said;
    for (const auto& l : lines)
      if (l.find("migrat") != std::string::npos) said.push_back(l);
    // Comparing whole lists also catches a second migration line, or one printed when the file was
    // already up to date.
    EXPECT_EQ(said, std::string(c.line).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    EXPECT_EQ(st.server->service().db().version(), newest);
  }
}

TEST(BackendNet, CorsAnswersLoopbackOriginsAndTheSetOnes) {
  // With no origins set, loopback pages are let in on any port shown here; once a list is set it
  // replaces that rule, so loopback is refused too. The "127.0.0.1.evil.example" row needs the
  // whole host compared, since a prefix match would let it in.
  struct Case {
    std::vector<std::string> origins;
    std::string origin;
    bool allowed;
  } cases[] = {
      {{}, "http://127.0.0.1:8080", true},
      {{}, "http://localhost:5173", true},
      {{}, "http://127.0.0.1.evil.example", false},
      {{}, "https://game.example", false},
      {{"https://game.example"}, "https://game.example", true},
      {{"https://game.example"}, "http://127.0.0.1:8080", false},
  };
  for (const auto& c : cases) {
    Stand st;
    st.cfg.origins = c.origins;
    ASSERT_TRUE(st.start());
    // The preflight a browser sends by itself before a cross-origin POST with an Authorization
    // header.
    Answer pre = st.call("OPTIONS", "/v2/rpc/act?unwrap", "",
                         {{"Origin", c.origin}, {"Access-Control-Request-Method", "POST"},
                          {"Access-Control-Request-Headers", "authorization, content-type"}});
    EXPECT_EQ(pre.status, c.allowed ? 204 : 403) << c.origin;
    EXPECT_EQ(qv::net::header_value(pre.headers, "access-control-allow-origin"), c.allowed ? c.origin : "")
        << c.origin;
    if (c.allowed) {
      EXPECT_NE(qv::net::header_value(pre.headers, "access-control-allow-headers").find("Authorization"),
                std::string::npos);
    }
    Answer signin = st.call("POST", "/v2/account/authenticate/device?create=true", R"({"id":"d-web-browser-1"})",
                            {{"Origin", c.origin}, Stand::basic()[0]});
    // The request itself is served for any of these origins. Only the allow header differs, and it
    // is the browser that keeps the answer from a page without it.
    EXPECT_EQ(signin.status, 200);
    EXPECT_EQ(qv::net::header_value(signin.headers, "access-control-allow-origin"), c.allowed ? c.origin : "");
  }
}

TEST(BackendNet, AnalyticsRowsAreStoredBeforeTheAnswer) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("Rows");
  Json rows = Json::array();
  for (int i = 0; i < 3; ++i) rows.push_back(Json{{"t", 1798977600 + i}, {"e", "ping"}});
  ASSERT_EQ(st.rpc(token, "events", Json{{"platform", "linux"}, {"lang", "ar"}, {"ver", "0.1.1"}, {"events", rows}}).status,
            200);
  // Read straight from the database once the answer is in, with no wait, so rows written later
  // would be missed.
  qv::backend::Stmt* q = st.server->service().db().q("SELECT COUNT(*) FROM events WHERE uid=?");
  ASSERT_TRUE(q && q->bind(uid).step());
  EXPECT_EQ(q->col_int(0), 3);
  // Ends the finished read, so the statement holds nothing open while the server handles the next
  // call.
  q->reset();
  Json many = Json::array();
  for (int i = 0; i < 201; ++i) many.push_back(Json{{"e", "x"}});
  // 201 events are one batch too many, and the batch is refused whole: the count below is still 3,
  // not 203 or 204.
  EXPECT_EQ(st.rpc(token, "events", Json{{"events", many}}).status, 400);
  q = st.server->service().db().q("SELECT COUNT(*) FROM events WHERE uid=?");
  ASSERT_TRUE(q && q->bind(uid).step());
  EXPECT_EQ(q->col_int(0), 3);
  q->reset();
}
