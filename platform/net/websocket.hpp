#pragma once
// A polled WebSocket client (ws and wss). Received messages wait in order for
// take(); sends queue up to an outbound limit.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"

namespace qv::net {

struct WsOptions {
  int connect_timeout_ms = 6000;   // resolve, connect, TLS and handshake
  size_t max_message = 1u << 20;   // inbound; a larger one closes with 1009
  size_t max_outbound = 4u << 20;  // bytes queued and not yet written
  // Received and not yet taken; reading pauses above it until take() drains.
  size_t max_unread = 8u << 20;
  Headers headers;                 // extra handshake headers
  std::string ca_pem;              // one more trusted CA (tests)
};

struct WsMessage {
  bool binary = false;
  std::string data;
};

class WebSocket {
 public:
  explicit WebSocket(Loop& loop = Loop::main());
  ~WebSocket();  // drops the connection without a handshake
  WebSocket(const WebSocket&) = delete;
  WebSocket& operator=(const WebSocket&) = delete;

  // Starts connecting; false (state "closed", error "bad_url") when the URL
  // can't be used. A socket that is open or connecting is dropped first.
  bool open(const std::string& url, WsOptions opt = {});

  // "connecting", "open", "closing" or "closed".
  const std::string& state() const;
  // Once closed: the peer's close code (1006 when none came), its reason and
  // "" for a clean close or "connect", "rejected", "resolve", "unreachable",
  // "timeout", "tls", "bad_url", "too_large", "protocol", "lost" or
  // "cancelled" (drop). Before opening, a host that answered turned us away
  // with "connect" (it refused the connection) or "rejected" (it closed on the
  // upgrade or answered it with an error status: a proxy before a server that
  // is gone); "resolve" (the name lookup failed), "unreachable" (no way to the
  // host) and "timeout" tell nothing of a server, only of the network. The
  // browser's socket says "connect" for any failure while the browser is
  // online and "unreachable" while it is offline.
  int close_code() const;
  const std::string& close_reason() const;
  const std::string& error() const;

  // False when not open or when the message would pass the outbound limit.
  bool send_text(std::string_view text);
  bool send_binary(std::string_view bytes);
  // The oldest received message; false when none waits.
  bool take(WsMessage& out);
  size_t unread() const;
  size_t queued_bytes() const;

  // Sends what is queued, then the close frame.
  void close(int code = 1000, std::string_view reason = {});
  // Closes the socket at once, without a handshake.
  void drop();

  struct State;

 private:
  std::shared_ptr<State> _s;
};

}  // namespace qv::net
