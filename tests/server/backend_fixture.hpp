#pragma once
// The backend stand-in in-process for tests: a fresh database in a temporary
// folder, a free loopback port, a fake clock, known keys, and makers of
// accounts and calls. Its rules run on their own records; the test's own
// save and session are never read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "core/clock.hpp"
#include "core/json.hpp"
#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"
#include "platform/net/websocket.hpp"
#include "server/backend/service.hpp"

namespace backendtest {

inline constexpr const char* kServerKey = "server-key-for-tests";
inline constexpr const char* kHttpKey = "http-key-for-tests";
// Sunday 2027-01-03 12:00 UTC; its league week ends Saturday 2027-01-09 21:00 UTC.
inline constexpr int64_t kSunday = 1798977600;
inline constexpr int64_t kWeekEnd = 1799528400;

struct Answer {
  int status = 0;
  qv::Json body;
  qv::net::Headers headers;
};

class Stand {
 public:
  // Sunday 2027-01-03 12:00 UTC unless told.
  explicit Stand(int64_t unix_now = kSunday) : clock_(unix_now) {
    static int n = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_backend_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    cfg.db_path = (dir_ / "backend.db").string();
    cfg.server_key = kServerKey;
    cfg.http_key = kHttpKey;
  }
  ~Stand() {
    server.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  bool start() {
    server = std::make_unique<qv::backend::BackendServer>(loop);
    return server->start(cfg);
  }
  void restart() {
    server.reset();
    ASSERT_TRUE(start());
  }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(server->port()); }
  std::filesystem::path dir() const { return dir_; }

  // Runs the loop until done holds; the deadline only stops a broken build hanging.
  bool pump(const std::function<bool()>& done, int deadline_ms = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      loop.wait(5);
    }
    return true;
  }

  Answer call(const std::string& method, const std::string& path, const std::string& body,
              const qv::net::Headers& headers) {
    qv::net::HttpRequest req;
    req.method = method;
    req.url = base() + path;
    req.body = body;
    req.headers = headers;
    req.headers.push_back({"Content-Type", "application/json"});
    Answer a;
    bool done = false;
    http.request(req, [&](qv::net::HttpResult r) {
      a.status = r.status;
      a.headers = r.headers;
      a.body = qv::json_parse(r.body);
      done = true;
    });
    EXPECT_TRUE(pump([&] { return done; }));
    return a;
  }
  static qv::net::Headers basic(const std::string& key = kServerKey) {
    return {{"Authorization", "Basic " + qv::net::base64_encode(key + ":")}};
  }
  static qv::net::Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

  // Signs a new device in (create=true): {token, user id}.
  std::pair<std::string, std::string> device(const std::string& id) {
    Answer a = call("POST", "/v2/account/authenticate/device?create=true", qv::json_dump(qv::Json{{"id", id}}), basic());
    const std::string token = qv::json_str(a.body, "token");
    Answer acc = call("GET", "/v2/account", "", bearer(token));
    return {token, qv::json_str(qv::json_obj(acc.body, "user"), "id")};
  }
  // A player procedure with a token.
  Answer rpc(const std::string& token, const std::string& name, const qv::Json& body) {
    return call("POST", "/v2/rpc/" + name + "?unwrap", qv::json_dump(body), bearer(token));
  }
  // A server procedure with the HTTP key.
  Answer server_rpc(const std::string& name, const qv::Json& body, const std::string& key = kHttpKey) {
    return call("POST", "/v2/rpc/" + name + "?unwrap&http_key=" + qv::net::uri_encode(key), qv::json_dump(body), {});
  }
  // A begun account with a name: {token, uid}.
  std::pair<std::string, std::string> player(const std::string& name, bool tutorial = false) {
    auto [token, uid] = device("device-" + name + "-0123456789");
    rpc(token, "act", qv::Json{{"do", "begin"}, {"name", name}, {"avatar", "sayyaf"},
                               {"emotes", qv::Json::array({"a", "b", "c"})}, {"tutorial", tutorial}});
    return {token, uid};
  }

  // The account's stored record, read and written straight in the database
  // (operator content and test set-ups).
  qv::Json record(const std::string& uid) {
    qv::backend::Stmt* q = server->service().db().q("SELECT record FROM accounts WHERE id=?");
    if (!q || !q->bind(uid).step()) return qv::Json::object();
    return qv::json_parse(q->col_text(0));
  }
  void set_record(const std::string& uid, const qv::Json& record) {
    qv::backend::Stmt* q = server->service().db().q("UPDATE accounts SET record=? WHERE id=?");
    ASSERT_TRUE(q && q->bind(qv::json_dump(record)).bind(uid).run());
  }
  void set_rng(const std::string& uid, uint64_t state) {
    qv::backend::Stmt* q = server->service().db().q("UPDATE accounts SET rng=? WHERE id=?");
    ASSERT_TRUE(q && q->bind(static_cast<int64_t>(state)).bind(uid).run());
  }
  // Operator content: writes a seed file (news, pictures, house accounts
  // and their config) and loads it.
  bool seed(const qv::Json& content) {
    const std::string path = (dir_ / "seed.json").string();
    std::ofstream(path) << qv::json_dump(content);
    return server->service().load_seed(path);
  }
  // Two players become friends: a asks, b accepts.
  void befriend(const std::pair<std::string, std::string>& a, const std::pair<std::string, std::string>& b) {
    call("POST", "/v2/friend?ids=" + b.second, "", bearer(a.first));
    call("POST", "/v2/friend?ids=" + a.second, "", bearer(b.first));
  }
  // One ranked result as the match server reports it.
  Answer result(const std::string& match, const std::string& uid, int rank, const std::string& mode = "squad") {
    qv::Json r{{"user", uid}, {"rank", rank}, {"gems", 3}, {"stats", qv::Json::object()}, {"mode", mode}};
    return server_rpc("match_result", qv::Json{{"match", match}, {"mode", mode}, {"results", qv::Json::array({r})}});
  }

  qv::net::Loop loop;
  qv::net::HttpClient http{loop};
  qv::backend::Config cfg;
  std::unique_ptr<qv::backend::BackendServer> server;
  qv::clock::FakeClock clock_;

 private:
  std::filesystem::path dir_;
};

// A realtime socket to the stand-in, as the game opens it.
struct Socket {
  explicit Socket(Stand& st) : st(st), ws(st.loop) {}
  bool open(const std::string& token, bool status = true) {
    ws.open("ws://127.0.0.1:" + std::to_string(st.server->port()) + "/ws?lang=ar&status=" +
            (status ? "true" : "false") + "&token=" + qv::net::uri_encode(token));
    return st.pump([&] { return ws.state() == "open" || ws.state() == "closed"; }) && ws.state() == "open";
  }
  // The next envelope holding key; null when the socket closed first.
  qv::Json next(const std::string& key) {
    qv::Json found;
    st.pump([&] {
      qv::net::WsMessage m;
      while (ws.take(m)) {
        qv::Json j = qv::json_parse(m.data);
        if (j.contains(key)) {
          found = j;
          return true;
        }
      }
      return ws.state() == "closed";
    });
    return found;
  }
  // Sends an envelope with a cid and waits for the envelope answering it.
  qv::Json ask(qv::Json env, const std::string& cid) {
    env["cid"] = cid;
    ws.send_text(qv::json_dump(env));
    qv::Json found;
    st.pump([&] {
      qv::net::WsMessage m;
      while (ws.take(m)) {
        qv::Json j = qv::json_parse(m.data);
        if (qv::json_str(j, "cid") == cid) {
          found = j;
          return true;
        }
        seen.push_back(j);
      }
      return ws.state() == "closed";
    });
    return found;
  }
  bool closed() {
    return st.pump([&] {
      qv::net::WsMessage m;
      while (ws.take(m)) {
      }
      return ws.state() == "closed";
    });
  }
  Stand& st;
  qv::net::WebSocket ws;
  std::vector<qv::Json> seen;  // envelopes passed over by ask()
};

}  // namespace backendtest
