#pragma once
// The match server's one link to the game backend: token checks, join
// records, party and trail seats, and the queued result and flag calls.
// Every call answers through its callback inside a later loop pass; without a
// backend address or key each answers at once with its "no backend" form and
// nothing is sent. The HTTP key is used only in request queries and never
// printed.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "platform/net/http.hpp"

namespace qv {

class MatchAccounts {
 public:
  static constexpr std::array<double, 6> RETRY = {2.0, 5.0, 10.0, 20.0, 40.0, 80.0};
  static constexpr int TRAIL_AD_WAITS = 8;
  static constexpr int FILLER_LEVEL = 3;
  static constexpr int TIMEOUT_MS = 10000;

  using Done = std::function<void(Json)>;
  using HttpDone = std::function<void(net::HttpResult)>;
  // One HTTP request and its answer, later. The server passes the platform
  // client; tests a scripted fake.
  using Transport = std::function<void(net::HttpRequest, HttpDone)>;

  MatchAccounts(std::string url, const std::string& secrets, Transport transport);

  bool enabled() const { return !url.empty() && !key_.empty(); }
  const std::string& http_key() const { return key_; }
  std::string match_id(int64_t n) const;

  void check(const std::string& token, Done done);
  void party_seat(const std::string& user, const std::string& battle, Done done);
  void trail_seat(const std::string& user, const std::string& run, const std::string& match, Done done);
  void trail_report(const std::string& user, const std::string& run, const std::string& match, const Json& report,
                    bool doubled, const Json& ad, Done done);
  void report(int64_t match, const std::string& user, int64_t rank, int64_t gems, const Json& stats,
              const std::string& mode = "squad");
  void flag(const std::string& user, const std::string& kind, const Json& detail = Json::object());
  int waiting() const;
  // Counts waits down and sends what is due.
  void update(double dt);

  // `_call`: answers {"_code": status (0 on failure), ...the answer's keys}.
  void call(const std::string& method, const std::string& path, const std::string& token, const Json* body,
            Done done);
  // A server procedure with the HTTP key.
  void proc(const std::string& name, const Json& body, Done done);

  static Json guest_join(const Json& payload);
  static Json filler_join(const Json& payload, int level = FILLER_LEVEL);
  static Json join_for(const Json& join, const Json& account);
  static std::string filler_word(const std::string& http_key);
  // The "HTTP_KEY=" value of a secrets file, "" when none (last line wins).
  static std::string read_key(const std::string& path);

  std::string url;
  std::string run;  // 8 hex characters naming this run of the server
  int64_t sent = 0, failed = 0;

  struct Queued {
    std::string path;  // "" for a match result
    Json body;
    int tries = 0;
    double wait = 0.0;
    bool going = false;
  };
  // Results and flags still to go (or in flight).
  std::vector<std::shared_ptr<Queued>> outgoing;
  // Bodies of results given up after every retry (written out at shutdown).
  std::vector<Json> given_up;

 private:
  void _send_queued(const std::shared_ptr<Queued>& q);
  void _later(double seconds, std::function<void()> fn);
  struct TrailJob;
  void _trail_try(const std::shared_ptr<TrailJob>& job);

  std::string key_;
  Transport transport_;
  struct Timer {
    double wait;
    std::function<void()> fn;
  };
  std::vector<Timer> timers_;
  // Lets callbacks that outlive the client do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qv
