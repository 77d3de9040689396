/*
 * Answers one HTTP request at a time inside one database transaction. handle opens it, route picks
 * the method by path, and the status of the answer decides between commit and rollback. Messages
 * for the sockets gather in out_ during the request and go out only after the commit. Sign-ins
 * yield signed tokens that are also stored as session rows, and later requests must satisfy both
 * the signature and the row. open must succeed before requests are handled.
 */
#include "server/backend/service.hpp"

#include <optional>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend_rules.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/crypto.hpp"
#include "server/backend/content.hpp"
#include "server/backend/procs.hpp"

namespace qv::backend {

namespace {

// Lengths in bytes. The error texts of authenticate and link_custom repeat these numbers and must
// change with them.
constexpr size_t kDeviceMin = 10, kDeviceMax = 128, kCustomMin = 6, kCustomMax = 128;

// Tests for the key alone, so a parameter with an empty value counts as present.
bool query_has(const net::Query& q, std::string_view key) {
  for (const auto& [k, v] : q) {
    if (k == key) return true;
  }
  return false;
}

std::string query_str(const net::Query& q, std::string_view key) {
  const std::string* v = net::query_get(q, key);
  return v ? *v : std::string();
}

// A device id is a credential: only its digest is kept.
std::string device_key(std::string_view id) { return net::sha256_hex(std::string("device:") + std::string(id)); }

// Parses a body that must be a JSON object; an empty body is {}. Nesting past
// the limit is refused from the bytes alone, before any value is built.
std::optional<Reply> body_object(const std::string& body, Json& out) {
  // Set before the early return, so an empty body leaves an object and not the caller's old value.
  // No value returned means success.
  out = Json::object();
  if (body.empty()) return std::nullopt;
  if (!json_depth_ok(body)) return error(400, "JSON nested too deep");
  bool ok = false;
  out = json_parse(body, &ok);
  if (!ok || !out.is_object()) return error(400, "broken JSON");
  return std::nullopt;
}

}  // namespace

// The HTTP status is repeated as "code" in the body. Any status other than 200 also makes handle
// roll the request back.
Reply error(int status, std::string_view message) {
  return Reply{status, json_dump(Json{{"code", status}, {"message", std::string(message)}})};
}

// Status 200 makes handle commit. That includes refusals sent as {"ok": false}, so a procedure
// must not leave half-done writes behind one.
Reply ok_json(const Json& body) { return Reply{200, json_dump(body)}; }

// Defined here and not in the header, where ProcState is only declared and unique_ptr could not
// destroy it.
Service::Service() = default;
Service::~Service() { Procs::close(*this); }

bool Service::open(const Config& cfg) {
  cfg_ = cfg;
  // An empty HTTP key would equal an empty http_key parameter, so the service does not open
  // without both keys.
  if (cfg_.server_key.empty() || cfg_.http_key.empty()) {
    log::line("BACKEND", "no server key or HTTP key");
    return false;
  }
  if (!db_.open(cfg_.db_path)) return false;
  // The token secret lives with the accounts it signs.
  Stmt* s = db_.q("SELECT v FROM meta WHERE k='token_secret'");
  // A stored secret is used again, so tokens stay valid over a restart. A new one is made only on
  // the first start or when the stored text is empty.
  if (s && s->step()) token_secret_ = s->col_text(0);
  if (token_secret_.empty()) {
    auto r = net::random_hex(32);
    if (!r) {
      log::line("BACKEND", "no secure random source");
      return false;
    }
    token_secret_ = *r;
    Stmt* w = db_.q("INSERT OR REPLACE INTO meta(k, v) VALUES('token_secret', ?)");
    // Without a stored secret the tokens signed now would fail after a restart, so a failed write
    // stops the opening.
    if (!w || !w->bind(token_secret_).run()) return false;
  }
  return Procs::open(*this);
}

// Needs an open database and runs its own transaction, since it is not called through handle.
// seed_ is filled before that transaction and stays filled when the house accounts fail.
bool Service::load_seed(const std::string& path) {
  bool ok = false;
  Json j = json_read_file(path, &ok);
  if (!ok || !j.is_object()) {
    log::line("BACKEND", "seed file missing or not a JSON object");
    return false;
  }
  seed_ = std::move(j);
  if (!db_.begin()) return false;
  if (!content::seed_house(*this) || !db_.commit()) {
    db_.rollback();
    log::line("BACKEND", "house accounts of the seed not made");
    return false;
  }
  return true;
}

// Builds a JWT of the form head.body.signature and stores its session. An empty result means
// failure. The row belongs to the running transaction, so the token is good only if that request
// commits.
std::string Service::make_token(const std::string& uid) {
  auto sid = net::random_hex(16);
  if (!sid) return {};
  const int64_t now = clock::unix_now();
  // A life of zero or less becomes one second. With now at 1000 and a life of 7200, exp is 8200.
  const int64_t exp = now + std::max<int64_t>(1, cfg_.token_life);
  Stmt* s = db_.q("INSERT INTO sessions(sid, uid, exp) VALUES(?, ?, ?)");
  if (!s || !s->bind(*sid).bind(uid).bind(exp).run()) return {};
  const std::string head = net::base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
  const std::string body =
      net::base64url_encode(json_dump(Json{{"uid", uid}, {"sid", *sid}, {"iat", now}, {"exp", exp}}));
  // The signature covers the encoded text, so check_token can verify the bytes as received, before
  // decoding them.
  const std::string signed_part = head + "." + body;
  return signed_part + "." + net::base64url_encode(net::hmac_sha256(token_secret_, signed_part));
}

// The signature is checked before the payload is decoded or parsed. The head is not read for its
// "alg": HMAC-SHA256 is used whatever the token names.
std::string Service::check_token(std::string_view token) {
  const size_t a = token.find('.');
  const size_t b = a == std::string_view::npos ? a : token.find('.', a + 1);
  // Exactly two dots are required; with none, b takes over npos from a and is caught here.
  if (b == std::string_view::npos || token.find('.', b + 1) != std::string_view::npos) return {};
  const std::string_view signed_part = token.substr(0, b);
  const auto sig = net::base64url_decode(token.substr(b + 1));
  if (!sig || !net::constant_time_equal(*sig, net::hmac_sha256(token_secret_, signed_part))) return {};
  const auto body = net::base64url_decode(token.substr(a + 1, b - a - 1));
  if (!body) return {};
  const Json p = json_parse(*body);
  const std::string uid = json_str(p, "uid"), sid = json_str(p, "sid");
  // A missing exp reads as 0 and so counts as expired. A token is already invalid in the second
  // that equals its exp.
  if (uid.empty() || sid.empty() || json_int(p, "exp", 0) <= clock::unix_now()) return {};
  Stmt* s = db_.q("SELECT uid, exp FROM sessions WHERE sid=?");
  if (!s || !s->bind(sid).step()) return {};
  // The row must agree with the signed payload, so removing or expiring it ends a session whose
  // signature still holds.
  if (s->col_text(0) != uid || s->col_int(1) <= clock::unix_now()) return {};
  return uid;
}

bool Service::basic_ok(const net::ServerRequest& req) const {
  const std::string h = req.header("authorization");
  if (h.rfind("Basic ", 0) != 0) return false;
  const auto dec = net::base64_decode(h.substr(6));
  // The server key is the user name and the password is empty, hence the colon at the end.
  return dec && net::constant_time_equal(*dec, cfg_.server_key + ":");
}

// Gives an empty text for a missing header, another scheme or a bad token alike, so callers test
// one thing.
std::string Service::bearer_uid(const net::ServerRequest& req) {
  const std::string h = req.header("authorization");
  if (h.rfind("Bearer ", 0) != 0) return {};
  return check_token(std::string_view(h).substr(7));
}

bool Service::limited(const std::string& addr, int64_t now) { return fails_.blocked(addr, now); }

// The failure is added before the count, so the tenth recent one starts the block itself: at
// second 109 it blocks until 169. The table is kept outside the database, so the rollback of the
// refused sign-in does not erase it.
void Service::failed(const std::string& addr, int64_t now) {
  fails_.add(addr, now);
  if (static_cast<int>(fails_.recent(addr, now).size()) >= FAIL_MAX) fails_.block(addr, now, now + FAIL_WINDOW);
}

// Clears both queues at the start and the end, so nothing from one request reaches the next.
Reply Service::handle(const net::ServerRequest& req) {
  if (!db_.begin()) return error(500, "storage unavailable");
  gone_.clear();
  out_.clear();
  Reply r = route(req);
  if (r.status == 200) {
    if (!db_.commit()) {
      db_.rollback();
      return error(500, "not stored");
    }
    // Runs after the commit, so sockets hear only of stored changes. A callback must not call
    // post: it would grow out_ while this loop walks it.
    for (const auto& o : out_) {
      if (deliver) deliver(o);
    }
    for (const auto& uid : gone_) {
      if (on_deleted) on_deleted(uid);
    }
  } else {
    db_.rollback();
  }
  gone_.clear();
  out_.clear();
  return r;
}

Reply Service::route(const net::ServerRequest& req) {
  const std::string& p = req.path;
  if (req.body.size() > cfg_.max_body) return error(413, "body too large");
  if (p == "/v2/account/authenticate/device" && req.method == "POST") return authenticate(req, true);
  if (p == "/v2/account/authenticate/custom" && req.method == "POST") return authenticate(req, false);
  // The substring lives only until this call returns, so rpc must not keep the name.
  if (p.rfind("/v2/rpc/", 0) == 0 && (req.method == "POST" || req.method == "GET")) return rpc(req, p.substr(8));
  if (p == "/v2/account/session/refresh" && req.method == "POST") {
    if (!basic_ok(req)) return error(401, "bad server key");
    Json body;
    if (auto bad = body_object(req.body, body)) return *bad;
    const std::string uid = check_token(json_str(body, "token"));
    if (uid.empty()) return error(401, "bad session");
    const std::string t = make_token(uid);
    if (t.empty()) return error(500, "no session");
    return ok_json(Json{{"token", t}});
  }
  // The token is checked here, but an unknown path is answered with 404 before a bad session gets
  // its 401. The prefix matches are wide and leave the exact path to Procs::rest.
  const std::string uid = bearer_uid(req);
  const bool known = p == "/v2/account" || p == "/v2/account/link/custom" || p.rfind("/v2/friend", 0) == 0 ||
                     p.rfind("/v2/notification", 0) == 0 || p.rfind("/v2/channel/", 0) == 0;
  if (!known) return error(404, "no such path");
  if (uid.empty()) return error(401, "bad session");
  if (p == "/v2/account") {
    if (req.method == "GET") return account(uid);
    if (req.method == "DELETE") return remove(uid);
    return error(404, "no such method");
  }
  if (p == "/v2/account/link/custom" && req.method == "POST") {
    Json body;
    if (auto bad = body_object(req.body, body)) return *bad;
    return link_custom(uid, body);
  }
  return Procs::rest(*this, req, uid);
}

// Finds or creates the account of a device or custom id and opens a session. Only custom ids are
// held to the failure limit, and only a missing account counts as a failure.
Reply Service::authenticate(const net::ServerRequest& req, bool device) {
  const int64_t now = clock::unix_now();
  // Counted as the connection caps count: a host holds its whole IPv6 /64.
  std::string who = net::address_key(req.remote);
  if (who.empty()) who = req.remote;
  if (!device && limited(who, now)) return error(429, "too many attempts");
  if (!basic_ok(req)) return error(401, "bad server key");
  Json body;
  if (auto bad = body_object(req.body, body)) return *bad;
  const std::string id = json_str(body, "id");
  const size_t lo = device ? kDeviceMin : kCustomMin, hi = device ? kDeviceMax : kCustomMax;
  if (id.size() < lo || id.size() > hi) return error(400, device ? "device id of 10 to 128 bytes" : "custom id of 6 to 128 bytes");
  const bool create = query_str(req.query, "create") == "true";
  Stmt* s = db_.q(device ? "SELECT id FROM accounts WHERE device=?" : "SELECT id FROM accounts WHERE custom=?");
  if (!s) return error(500, "storage");
  std::string uid;
  // A device id is looked up by its digest, the same form create_account is given below; a custom
  // id is compared as it is.
  if (s->bind(device ? device_key(id) : id).step()) uid = s->col_text(0);
  bool created = false;
  if (uid.empty()) {
    if (!create) {
      if (!device) failed(who, now);
      return error(404, "no such account");
    }
    // One of the two ids is passed and the other is left empty.
    uid = Procs::create_account(*this, device ? device_key(id) : std::string(), device ? std::string() : id);
    if (uid.empty()) return error(500, "storage");
    created = true;
  }
  const std::string token = make_token(uid);
  if (token.empty()) return error(500, "no session");
  return ok_json(Json{{"token", token}, {"created", created}});
}

// Linking the id the account already has succeeds again without a write; an id held by another
// account gives 409. A new id replaces the account's earlier one.
Reply Service::link_custom(const std::string& uid, const Json& body) {
  const std::string id = json_str(body, "id");
  if (id.size() < kCustomMin || id.size() > kCustomMax) return error(400, "custom id of 6 to 128 bytes");
  Stmt* s = db_.q("SELECT id FROM accounts WHERE custom=?");
  if (!s) return error(500, "storage");
  if (s->bind(id).step()) {
    if (s->col_text(0) == uid) return ok_json(Json::object());
    return error(409, "custom id taken");
  }
  Stmt* u = db_.q("UPDATE accounts SET custom=? WHERE id=?");
  if (!u || !u->bind(id).bind(uid).run()) return error(500, "storage");
  return ok_json(Json::object());
}

Reply Service::account(const std::string& uid) {
  Stmt* s = db_.q("SELECT custom, name, created, record FROM accounts WHERE id=?");
  if (!s || !s->bind(uid).step()) return error(404, "no such account");
  const std::string custom = s->col_text(0), name = s->col_text(1);
  const int64_t created = s->col_int(2);
  const Json record = json_parse(s->col_text(3));
  Json user{{"id", uid},
            {"username", uid.substr(0, 8)},
            {"display_name", name},
            {"metadata", json_dump(Procs::metadata_of(record))},
            {"create_time", created}};
  Json out{{"user", user}};
  if (!custom.empty()) out["custom_id"] = custom;
  return ok_json(out);
}

Reply Service::remove(const std::string& uid) {
  // The error status makes handle roll back, so a failed deletion does not stay half done.
  if (!Procs::drop_account(*this, uid)) return error(500, "storage");
  return ok_json(Json::object());
}

Reply Service::rpc(const net::ServerRequest& req, std::string_view name) {
  if (!query_has(req.query, "unwrap")) return error(400, "only unwrapped calls");
  // Who calls is settled before the body is read: no stranger's bytes are parsed.
  std::string uid;
  if (Procs::is_server(name)) {
    // Server procedures answer to the HTTP key alone, never to a player.
    const std::string* key = net::query_get(req.query, "http_key");
    // The key must come without an Authorization header: a request with both is refused even when
    // the key is right.
    if (!key || !req.header("authorization").empty() || !net::constant_time_equal(*key, cfg_.http_key)) {
      return error(401, "bad HTTP key");
    }
  } else {
    if (!Procs::is_player(name)) return error(404, "no such procedure");
    uid = bearer_uid(req);
    if (uid.empty()) return error(401, "bad session");
  }
  Json body;
  if (auto bad = body_object(req.body, body)) return *bad;
  // The player branch above has returned on an empty uid, so here an empty one can only mean a
  // server procedure.
  if (uid.empty()) return Procs::server_call(*this, name, body);
  return Procs::player_call(*this, name, uid, body);
}

}  // namespace qv::backend
