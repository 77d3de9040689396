#pragma once
// The byte pipe under a match connection: a small interface so the client can
// run over the platform's WebSocket in the game and over a scripted fake in
// tests (net_socket_fake.hpp).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace qv::net {
class Loop;
}

namespace qv {

class NetSocket {
 public:
  enum class Status { connecting, open, closed };
  virtual ~NetSocket() = default;
  // Lets the socket do its work (never blocks) and tells where it stands.
  virtual Status poll() = 0;
  virtual Status status() const = 0;
  // False when not open (nothing is sent then).
  virtual bool send(std::span<const uint8_t> msg) = 0;
  // The oldest received message; false when none waits.
  virtual bool take(std::vector<uint8_t>& out) = 0;
  // Sends what is queued, then closes.
  virtual void close() = 0;
  // Closes at once, without a word to the peer.
  virtual void drop() = 0;
  // Closed because a host that answered turned the connection away: nothing
  // listens there, or a proxy in front answers for a server that is gone. A
  // connect that found no network (a failed name lookup, an unreachable
  // network or host, a timeout) says nothing of the server.
  virtual bool refused() const = 0;
};

// The socket's own limit on opening. Longer than its owners' (NetClient's
// CONNECT_MS), which give up by their own clock and so tell an unanswered
// connect from a refused one.
inline constexpr int SOCKET_OPEN_MS = 8000;

// Makes a socket connecting to `url` with an inbound limit of `max_in` bytes;
// null when the address cannot be used.
using SocketMaker =
    std::function<std::unique_ptr<NetSocket>(const std::string& url, std::size_t max_in)>;

// The platform's WebSocket, polled through the process's network loop.
SocketMaker websocket_maker();
// The same on a loop of the caller's (one thread's sockets on their own loop).
// With `owner_polls` a socket's poll leaves the loop alone: its owner polls
// it once for all of them (thousands of sockets on one loop).
// `open_ms` is the socket's own opening limit (tests shorten it).
SocketMaker websocket_maker(net::Loop& loop, bool owner_polls = false, int open_ms = SOCKET_OPEN_MS);

}  // namespace qv
