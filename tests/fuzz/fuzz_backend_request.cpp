// Hostile requests straight into the backend stand-in's service: the first
// byte picks the route and the auth, the rest is the body. Nothing may crash,
// every answer must be JSON with a status the service gives, and the
// database must stay sound.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_common.hpp"
#include "core/json.hpp"
#include "platform/net/coding.hpp"
#include "server/backend/service.hpp"

namespace {

qv::backend::Service* g = nullptr;
std::string g_token;

void setup() {
  // The database grows by a hundred megabytes and more in a run: on disk rather
  // than in memory, and gone at exit.
  qv::backend::Config cfg;
  cfg.db_path = (qv::fuzz::temp_dir("qv_fuzz_backend") / "fuzz.db").string();
  cfg.server_key = "fuzz-server-key";
  cfg.http_key = "fuzz-http-key";
  g = new qv::backend::Service;
  if (!g->open(cfg)) std::abort();
  qv::net::ServerRequest r;
  r.method = "POST";
  r.path = "/v2/account/authenticate/device";
  r.query = {{"create", "true"}};
  r.headers = {{"Authorization", "Basic " + qv::net::base64_encode("fuzz-server-key:")}};
  r.body = R"({"id":"d-fuzz-device-000001"})";
  g_token = qv::json_str(qv::json_parse(g->handle(r).body), "token");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (!g) setup();
  if (size == 0) return 0;
  static const char* kPaths[] = {"/v2/rpc/act",     "/v2/rpc/progress", "/v2/rpc/social", "/v2/rpc/match_result",
                                 "/v2/rpc/admin",   "/v2/rpc/trail_report", "/v2/friend",  "/v2/notification",
                                 "/v2/account/authenticate/custom", "/v2/account/link/custom", "/v2/channel/2.global",
                                 "/v2/rpc/party_seat"};
  const uint8_t pick = data[0];
  qv::net::ServerRequest r;
  r.method = (pick & 0x80) ? "GET" : ((pick & 0x40) ? "DELETE" : "POST");
  r.path = kPaths[(pick & 0x0f) % (sizeof kPaths / sizeof kPaths[0])];
  r.query = {{"unwrap", ""}};
  if (pick & 0x10) r.query.push_back({"http_key", "fuzz-http-key"});
  if (pick & 0x20) {
    r.headers = {{"Authorization", "Bearer " + g_token}};
  } else {
    r.headers = {{"Authorization", "Basic " + qv::net::base64_encode("fuzz-server-key:")}};
  }
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  // Half the inputs name the social "do" words through a prefix.
  if ((pick & 0x0f) == 2 && !body.empty() && body[0] != '{') {
    static const char* kWords[] = {"chat", "league", "trail_start", "trail_end", "mini_start", "mini_score",
                                   "party_invite", "party_go", "news_take", "contact_send", "ad_ticket", "mini_ad",
                                   "invite", "trail_held_claim", "contact_reply", "report"};
    constexpr size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
    body = R"({"do":")" + std::string(kWords[static_cast<uint8_t>(body[0]) % kCount]) + R"(","x":)" +
           qv::json_dump(body.substr(1)) + "}";
  }
  r.body = std::move(body);
  r.remote = "127.0.0.1";
  const qv::backend::Reply a = g->handle(r);
  bool ok = false;
  const qv::Json j = qv::json_parse(a.body, &ok);
  if (!ok || !j.is_object() || a.status < 200 || a.status > 500) std::abort();
  if (g->db().in_tx()) std::abort();
  return 0;
}
