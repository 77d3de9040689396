#pragma once
// A polled HTTP/1.1 client: plain and TLS, keep-alive pools, gzip and deflate
// answers, one time-out over the whole request. Redirects are returned, never
// followed. Everything happens inside the loop's poll.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/net/loop.hpp"

namespace qv::net {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The first value of a header, names compared without case; "" when absent.
std::string header_value(const Headers& h, std::string_view name);

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http:// or https://
  Headers headers;  // CR or LF anywhere is refused
  std::string body;
  int timeout_ms = 12000;        // resolve, connect, TLS, send and receive together
  bool accept_gzip = true;
  size_t max_body = 8u << 20;    // decoded size; a larger answer fails "too_large"
};

struct HttpResult {
  int status = 0;  // 0 when nothing usable came back
  Headers headers;
  std::string body;
  // "" or one of "connect", "timeout", "tls", "too_large", "bad_url",
  // "protocol", "cancelled".
  std::string error;
  bool ok() const { return error.empty() && status != 0; }
  std::string header(std::string_view name) const { return header_value(headers, name); }
};

class HttpClient {
 public:
  using Id = uint64_t;
  // Connections open to one host at most; further requests wait for one of
  // them (their time-out runs meanwhile). Servers cap connections per address.
  static constexpr size_t MAX_PER_HOST = 16;
  using Done = std::function<void(HttpResult)>;

  explicit HttpClient(Loop& loop = Loop::main());
  // Pending requests are dropped: no callback runs once the client is gone.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // `done` runs exactly once, inside a later poll (also for a refused URL).
  Id request(HttpRequest req, Done done);
  // The request ends with "cancelled" at the next poll; a finished one is left alone.
  void cancel(Id id);

  // The only TLS switch: trust one more CA (PEM), for tests. Verification
  // itself can't be turned off. False when the PEM does not load.
  bool trust_ca(const std::string& pem);

  size_t in_flight() const;
  size_t idle_connections() const;
  uint64_t connections_made() const;  // every new TCP connection so far

  struct State;

 private:
  std::shared_ptr<State> _s;
};

}  // namespace qv::net
