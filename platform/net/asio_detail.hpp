#pragma once
// Private to the two Asio sources of this folder (client and server): the
// loop's innards and the TLS set-up both sides share. No public header
// includes it.
#include <boost/asio/io_context.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/net/loop.hpp"

namespace qv::net {

struct Loop::Impl {
  boost::asio::io_context io{1};
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard{io.get_executor()};
};

namespace detail {

using Clock = std::chrono::steady_clock;

// A client context: TLS 1.2 or later, peers checked against the system store
// plus `extra_ca_pem` when given. Nothing when the extra CA does not load.
std::shared_ptr<boost::asio::ssl::context> client_tls(const std::string& extra_ca_pem);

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
    if (tls) return boost::beast::get_lowest_layer(*tls);
    return boost::beast::get_lowest_layer(*plain);
  }
};

// The close code and reason a WebSocket peer sent; 1006 and "" when none came.
template <class WebSocketStream>
std::pair<int, std::string> close_of(const WebSocketStream& w) {
  if (w.reason().code == boost::beast::websocket::close_code::none) return {1006, {}};
  return {int(w.reason().code), std::string(w.reason().reason.data(), w.reason().reason.size())};
}

// Close codes a peer may be sent; anything else becomes a normal close.
inline int sendable_close(int code) { return code >= 1000 && code <= 4999 && code != 1005 && code != 1006 ? code : 1000; }

}  // namespace detail
}  // namespace qv::net
