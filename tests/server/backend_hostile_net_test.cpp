// The backend stand-in against hostile callers and long runs: deep bodies,
// credentials ahead of the body, and records and files that stay bounded.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "server/backend/procs.hpp"
#include "server/backend/realtime.hpp"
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

// One socket holds a bounded number of channels and joins at a bounded
// rate; refusals are the usual error envelope and the socket stays open.
TEST(BackendHostile, ChannelJoinsAreCappedPerSocketAndInRate) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("joiner");
  backendtest::Socket s(st);
  ASSERT_TRUE(s.open(token));
  int cid = 0;
  auto join = [&](const std::string& target) {
    return s.ask(Json{{"channel_join", Json{{"target", target}, {"type", 1}, {"persistence", true}, {"hidden", false}}}},
                 std::to_string(++cid));
  };
  auto refusal = [](const Json& a) { return qv::json_str(qv::json_obj(a, "error"), "message"); };
  using qv::backend::Realtime;
  for (size_t i = 0; i < Realtime::MAX_CHANNELS; ++i) {
    ASSERT_EQ(qv::json_str(qv::json_obj(join("room" + std::to_string(i)), "channel"), "id"), "2.room" + std::to_string(i));
  }
  // The burst is spent: every further join waits for the rate.
  EXPECT_EQ(refusal(join("room0")), "joining too fast");
  st.clock_.advance_usec(10 * Realtime::JOIN_EVERY_MS * 1000);
  Json over = join("one-more");
  EXPECT_EQ(refusal(over), "too many channels");
  EXPECT_EQ(qv::json_int(qv::json_obj(over, "error"), "code"), 7);
  EXPECT_EQ(qv::json_str(qv::json_obj(join("room5"), "channel"), "id"), "2.room5");  // already held
  s.ask(Json{{"channel_leave", Json{{"channel_id", "2.room5"}}}}, std::to_string(++cid));
  EXPECT_EQ(qv::json_str(qv::json_obj(join("one-more"), "channel"), "id"), "2.one-more");
  EXPECT_EQ(s.ws.state(), "open");
  // Joins of a channel already held count against the rate just the same.
  st.clock_.advance_usec(Realtime::JOIN_BURST * Realtime::JOIN_EVERY_MS * 1000);
  for (int i = 0; i < Realtime::JOIN_BURST; ++i) join("one-more");
  EXPECT_EQ(refusal(join("one-more")), "joining too fast");
}

// Under a steady stream of writes the log is folded back into the database
// as it goes: its file stays a few megabytes however long the run.
TEST(BackendHostile, TheWriteAheadLogStaysSmallUnderABurst) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("writer");
  auto [other, other_uid] = st.player("reader");
  backendtest::Socket s(st);  // a realtime sign-in reads outside any request
  ASSERT_TRUE(s.open(other));
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(st.rpc(token, "progress", Json::object()).status, 200) << i;
  const int64_t size = st.server->service().db().log_bytes();
  EXPECT_GT(size, 0);
  EXPECT_LT(size, 8 << 20) << "the log holds " << size << " bytes";
  EXPECT_EQ(st.server->service().db().integrity(), "ok");
}

// The database and its log hold sessions and device digests: the owner's
// alone from the moment they exist, whatever the process's mask.
TEST(BackendHostile, TheDatabaseFilesAreTheOwnersFromTheStart) {
  const mode_t was = ::umask(022);
  Stand st;
  std::string seen;
  qv::backend::Db::after_create_for_tests([&](const std::string& path) {
    for (const char* suffix : {"", "-wal"}) {
      struct stat info {};
      if (::stat((path + suffix).c_str(), &info) == 0 && (info.st_mode & 0777) != 0600) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%o", static_cast<unsigned>(info.st_mode & 0777));
        seen += "backend.db" + std::string(suffix) + " made with mode " + mode + "; ";
      }
    }
  });
  ASSERT_TRUE(st.start());
  qv::backend::Db::after_create_for_tests({});
  EXPECT_EQ(seen, "");
  EXPECT_EQ(::umask(was), 022u);  // the open gave the process's mask back
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat((st.cfg.db_path + suffix).c_str(), &info), 0) << suffix;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "backend.db" << suffix;
  }
}

// Results keep paying chests while none is opened: the queue stops at its
// cap with its oldest chests.
TEST(BackendHostile, TheChestQueueIsCapped) {
  Stand st;
  ASSERT_TRUE(st.start());
  auto [token, uid] = st.player("hoarder");
  ASSERT_EQ(st.result("m-first", uid, 1).status, 200);
  Json rec = st.record(uid);
  ASSERT_FALSE(qv::json_list(rec, "chests").empty());
  const Json one = rec["chests"].back();
  const size_t cap = qv::backend::Procs::MAX_CHESTS;
  rec["chests"] = Json::array();
  for (size_t i = 0; i + 2 < cap; ++i) rec["chests"].push_back(one);
  rec["chests"].push_back(Json::array({Json{{"kind", "coins"}, {"id", "oldest-marker"}, {"n", 1}}}));
  st.set_record(uid, rec);
  for (int i = 0; i < 6; ++i) {
    ASSERT_EQ(st.result("m" + std::to_string(i), uid, 1).status, 200);
    EXPECT_EQ(qv::json_list(st.record(uid), "chests").size(), cap) << i;
  }
  const Json kept = st.record(uid);
  EXPECT_EQ(qv::json_str(kept["chests"][cap - 2][0], "id"), "oldest-marker");
  Answer p = st.rpc(token, "progress", Json::object());
  ASSERT_EQ(p.status, 200);
  EXPECT_LE(qv::json_list(qv::json_obj(p.body, "progress"), "chests").size(), cap);
}
