#pragma once
// Private to the two Asio sources of this folder (client and server): the
// loop's innards, the names both use for Boost's namespaces and the TLS
// set-up both sides share. No public header includes it.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/system/error_code.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/net/loop.hpp"

namespace qv::net {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

struct Loop::Impl {
  asio::io_context io{1};
  asio::executor_work_guard<asio::io_context::executor_type> guard{io.get_executor()};
  // A call of poll or wait is a turn, and so is the caller's time between
  // two calls. A socket writes at once the first time in a turn; what it
  // sends again in the same turn leaves together, from the loop.
  uint64_t turn = 1;
};

namespace detail {

using Clock = std::chrono::steady_clock;

// A client context: TLS 1.2 or later, peers checked against the system store
// plus `extra_ca_pem` when given. Nothing when the extra CA does not load.
std::shared_ptr<ssl::context> client_tls(const std::string& extra_ca_pem);

// A stream that is plain or under TLS, chosen when the connection is made;
// `with` hands the one in use to generic code.
template <class Plain, class Tls>
struct EitherStream {
  std::optional<Plain> plain;
  std::optional<Tls> tls;
  template <class F>
  void with(F&& f) {
    if (tls)
      f(*tls);
    else
      f(*plain);
  }
  auto& lowest() {
    if (tls) return beast::get_lowest_layer(*tls);
    return beast::get_lowest_layer(*plain);
  }
};

// Close codes a peer may be sent (the ones a reader accepts); anything else
// becomes a normal close.
inline int sendable_close(int code) {
  bool ok = (code >= 3000 && code <= 4999) || (code >= 1000 && code <= 1014 && code != 1004 && code != 1005 && code != 1006);
  return ok ? code : 1000;
}

}  // namespace detail
}  // namespace qv::net
