#pragma once
// The game backend stand-in: accounts, sessions, the game's procedures under
// its own progression rules and the match server's procedures, on one
// SQLite file. Service answers one HTTP request at a time, inside one
// transaction that is committed before the answer leaves; BackendServer puts
// it on a port with the realtime socket.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "platform/net/server.hpp"
#include "server/backend/rate_table.hpp"
#include "server/backend/store.hpp"

namespace qv::backend {

struct Config {
  std::string db_path;
  std::string server_key;  // Basic auth of the two sign-ins
  std::string http_key;    // server procedures
  int64_t token_life = 7200;
  // Origins a browser page may call from; empty: loopback origins only.
  std::vector<std::string> origins;
  size_t max_body = 256 * 1024;
  // Open connections from one address (0: no cap), and the seconds a new
  // connection has for its request's head or its upgrade.
  int per_address = 32;
  double header_time = 5.0;
  // Reverse proxies whose X-Forwarded-For names the client counted and
  // reported (read from the right, past every listed proxy).
  std::vector<std::string> proxies;
  // An ad ticket counts as confirmed this long after it was issued.
  int64_t ad_confirm_ms = 3000;
};

struct Reply {
  int status = 200;
  std::string body;
};

class Service {
 public:
  Service();
  ~Service();
  Service(const Service&) = delete;
  Service& operator=(const Service&) = delete;

  // Opens the database and takes the keys. False when it cannot.
  bool open(const Config& cfg);
  const Config& config() const { return cfg_; }
  Db& db() { return db_; }
  struct ProcState& state() { return *st_; }

  // Everything but CORS, which the server adds.
  Reply handle(const net::ServerRequest& req);
  // The user id of a valid, unexpired session token; "" otherwise.
  std::string check_token(std::string_view token);
  // A new session token for an account (stored, so deletion revokes it).
  std::string make_token(const std::string& uid);

  // The operator's content: news posts, pictures, house accounts and their
  // config. False when the file is missing or not a JSON object.
  bool load_seed(const std::string& path);
  const Json& seed() const { return seed_; }

  // What a request sends on the realtime socket, delivered only after its
  // commit: a channel message to a channel's sockets, or a notification to
  // a user's sockets.
  struct Out {
    bool note;
    std::string to;  // channel id or user id
    Json body;
    // Set: not a message; the presence follows between the user `to` and
    // this one end (a friendship ended).
    std::string unfollow = {};
  };
  void post(Out o) { out_.push_back(std::move(o)); }
  std::function<void(const Out&)> deliver;
  // Whether a user has a present socket; unset: nobody is.
  std::function<bool(const std::string& uid)> online;

  // Called after the commit that deleted an account.
  std::function<void(const std::string& uid)> on_deleted;

  // Sign-in failures (custom ids) within the last minute, by the address key
  // of the connection caps (net::address_key).
  static constexpr int FAIL_MAX = 10;
  static constexpr int64_t FAIL_WINDOW = 60;
  static constexpr size_t FAIL_KEYS = 10000;  // addresses counted at once

 private:
  friend struct Procs;
  Reply route(const net::ServerRequest& req);
  Reply authenticate(const net::ServerRequest& req, bool device);
  Reply link_custom(const std::string& uid, const Json& body);
  Reply account(const std::string& uid);
  Reply remove(const std::string& uid);
  Reply rpc(const net::ServerRequest& req, std::string_view name);
  bool basic_ok(const net::ServerRequest& req) const;
  std::string bearer_uid(const net::ServerRequest& req);
  bool limited(const std::string& addr, int64_t now);
  void failed(const std::string& addr, int64_t now);

  Config cfg_;
  Db db_;
  std::unique_ptr<struct ProcState> st_;
  std::vector<std::string> gone_;
  Json seed_ = Json::object();
  std::vector<Out> out_;  // accounts deleted by the running request
  std::string token_secret_;
  RateTable fails_{FAIL_KEYS, FAIL_WINDOW};
};

// {"code": status, "message": text}
Reply error(int status, std::string_view message);
Reply ok_json(const Json& body);

class BackendServer {
 public:
  explicit BackendServer(net::Loop& loop = net::Loop::main());
  ~BackendServer();
  // Opens the database and listens (port 0 picks one). False when either fails.
  bool start(const Config& cfg, const std::string& bind = "127.0.0.1", int port = 0);
  int port() const;
  void stop();
  Service& service() { return service_; }
  size_t sockets() const;

  // Realtime limits.
  static constexpr size_t WS_MAX_FRAME = 16 * 1024;
  static constexpr size_t WS_MAX_QUEUED = 256;

 private:
  struct Rt;
  net::Server server_;
  Service service_;
  std::unique_ptr<Rt> rt_;
};

}  // namespace qv::backend
