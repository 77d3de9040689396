#pragma once
// An HTTP/1.1 and WebSocket server on one port, driven by the loop's poll or
// wait. Every size and time below is a limit: nothing a client sends makes
// the server crash or grow without bound.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/coding.hpp"
#include "platform/net/http.hpp"
#include "platform/net/loop.hpp"

namespace qv::net {

struct ServerOptions {
  std::string bind = "127.0.0.1";  // "*" binds every address
  int port = 0;                    // 0 picks a free port (see Server::port)
  size_t max_header = 16 * 1024;
  size_t max_body = 1u << 20;       // larger bodies get 413 from the headers alone
  int request_ms = 10000;           // to finish a begun request's body
  // For a new connection to finish its TLS handshake, and for any request's
  // head (an upgrade's included) to arrive; never more than the two above.
  int header_ms = 5000;
  int idle_ms = 60000;              // a keep-alive connection after a finished request
  size_t max_connections = 3000;    // beyond it new connections close at once
  // Open connections from one address; beyond it its new ones close at once.
  // 0: no such cap (the server programs set one).
  size_t max_per_address = 0;
  // Reverse proxies in front of the server, each an address or a range of
  // them (proxy_range_ok): a connection from one of these counts under, and
  // reports as its remote, the client its requests' X-Forwarded-For names:
  // the list read from the right, the first address that is no listed proxy
  // (the leftmost when all are). An entry is an address, IPv4 with a port,
  // or IPv6 in brackets with a port or without; any other entry, or no
  // header, counts the proxy itself. From any other address the header is
  // ignored.
  std::vector<std::string> proxies;
  size_t ws_max_message = 1u << 20;  // inbound; above it the peer is closed with 1009
  size_t ws_max_outbound = 262144;   // bytes queued per peer
  int ws_stuck_ms = 10000;           // a peer over its outbound limit this long is closed
  int ws_silence_ms = 30000;         // closed after this much silence; pinged at half of it
  // TLS: both PEM texts set serves https and wss.
  std::string tls_cert_pem;
  std::string tls_key_pem;
};

// The key an address is counted under for the per-address cap: an IPv4
// address as it is (also when it comes mapped into IPv6), an IPv6 one by its
// /64 prefix ("2001:db8:1:2::/64"), since one host holds a whole /64.
// Empty for text that is no address.
std::string address_key(std::string_view address);

// The address one X-Forwarded-For entry names, as address_key and a
// request's remote write it: "10.0.3.1:5123" is 10.0.3.1, "[2001:db8::1]"
// and "[2001:db8::1]:443" are 2001:db8::1, a bare address is itself. Empty
// for any other text.
std::string forwarded_address(std::string_view entry);

// Whether `text` is a proxy as ServerOptions::proxies takes it: an address,
// or a range written as an address and a prefix length whose host bits are
// zero ("10.0.0.0/8", "2001:db8::/32"). An IPv4 range mapped into IPv6
// ("::ffff:10.0.0.0/104") is that IPv4 range.
bool proxy_range_ok(std::string_view text);

struct ServerRequest {
  std::string method;
  std::string path;   // decoded
  Query query;        // ordered, repeated keys kept
  Headers headers;
  std::string body;
  std::string remote;  // peer address
  std::string header(std::string_view name) const { return header_value(headers, name); }
};

struct ServerResponse {
  int status = 200;
  Headers headers;
  std::string body;
};

// Answers one request, now or later; later calls do nothing. A responder
// dropped without answering answers 500.
class Responder {
 public:
  struct State;
  Responder() = default;
  explicit Responder(std::shared_ptr<State> s) : _s(std::move(s)) {}
  void send(ServerResponse r);
  void send(int status, std::string body, std::string content_type = "application/json");
  bool answered() const;

 private:
  std::shared_ptr<State> _s;
};

using PeerId = uint64_t;

struct UpgradeRequest {
  PeerId peer = 0;  // the key the peer gets when accepted
  std::string path;
  Query query;
  Headers headers;
  std::string remote;
  std::string header(std::string_view name) const { return header_value(headers, name); }
};

struct ServerHandlers {
  std::function<void(const ServerRequest&, Responder)> request;  // unset: 404
  // 101 accepts; any other status is sent as the answer. Unset: 404.
  std::function<int(const UpgradeRequest&)> upgrade;
  std::function<void(PeerId)> opened;
  std::function<void(PeerId, std::string_view data, bool binary)> message;
  // code 1006 when no close frame came; reason as the peer gave it.
  std::function<void(PeerId, int code, std::string_view reason)> closed;
};

class Server {
 public:
  explicit Server(Loop& loop = Loop::main());
  ~Server();  // closes everything; no handler runs afterwards
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void set_handlers(ServerHandlers h);
  // False with `why` (the system's error text) when it cannot listen.
  bool listen(const ServerOptions& opt, std::string* why = nullptr);
  int port() const;  // the bound port, 0 before listen
  void stop();       // closes the listener and every connection

  // False when the peer is unknown or closing, or when the message would
  // pass its outbound limit.
  bool send_text(PeerId peer, std::string_view text);
  bool send_binary(PeerId peer, std::string_view bytes);
  // Between hold and release a send only queues its frame; release writes
  // each peer's queued frames in one write. A holder that sends many
  // messages at once (a tick's snapshots) pays one write per peer, not one
  // per message. Holds nest; the outermost release writes.
  void hold();
  void release();
  // Sends made on another thread. While the loop's thread does none of the
  // server's work (it waits for these threads), each thread may fill a batch
  // of its own for peers no other batch names: a send only queues its frame
  // and write() then makes one write a peer at once, on that thread, so the
  // cost of the writes spreads over the threads. What cannot finish there (a
  // TLS peer, a full socket, an error, a peer over its limit) waits for
  // finish(), called on the loop's thread before the loop runs again.
  // Refusals are those of send_binary.
  class Batch {
   public:
    explicit Batch(Server& server);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    bool send_binary(PeerId peer, std::string_view bytes);
    void write();
    void finish();

   private:
    struct Impl;
    std::unique_ptr<Impl> _i;
  };

  // Sends what is queued, then the close frame.
  void close(PeerId peer, int code = 1000, std::string_view reason = {});
  size_t queued_bytes(PeerId peer) const;

  size_t connections() const;  // HTTP connections and peers
  size_t peers() const;
  // Peers still in memory, open or closed: once every peer has closed and
  // its handlers have run, none is held.
  size_t peers_held() const;
  uint64_t accepted() const;   // connections taken in so far (refused ones too)

  struct State;

 private:
  std::shared_ptr<State> _s;
};

}  // namespace qv::net
