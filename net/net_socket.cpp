/*
 * Wraps the platform's WebSocket as a NetSocket: the maker opens each socket, then the owner calls
 * poll to let network work run and take to fetch what arrived.
 */
#include "net/net_socket.hpp"

#include "platform/net/websocket.hpp"

namespace qv {
namespace {

class WsSocket final : public NetSocket {
 public:
  WsSocket(net::Loop& loop, bool owner_polls) : loop_(loop), ws_(loop), owner_polls_(owner_polls) {}
  bool open(const std::string& url, std::size_t max_in, int open_ms) {
    net::WsOptions o;
    o.max_message = max_in;
    o.connect_timeout_ms = open_ms;
    return ws_.open(url, o);
  }
  // One poll runs the whole loop, so it also moves other sockets on it. With owner_polls_ set this
  // only reads the status, and nothing advances until the owner polls the loop.
  Status poll() override {
    if (!owner_polls_) loop_.poll();
    return status();
  }
  Status status() const override {
    const std::string& s = ws_.state();
    if (s == "open") return Status::open;
    if (s == "connecting") return Status::connecting;
    return Status::closed;
  }
  bool send(std::span<const uint8_t> msg) override {
    return ws_.send_binary({reinterpret_cast<const char*>(msg.data()), msg.size()});
  }
  bool take(std::vector<uint8_t>& out) override {
    if (!ws_.take(m_)) return false;
    out.assign(m_.data.begin(), m_.data.end());
    return true;
  }
  void close() override { ws_.close(); }
  void drop() override { ws_.drop(); }
  bool refused() const override {
    return ws_.state() == "closed" && (ws_.error() == "connect" || ws_.error() == "rejected");
  }

 private:
  net::Loop& loop_;
  net::WebSocket ws_;
  net::WsMessage m_;
  bool owner_polls_ = false;
};

}  // namespace

SocketMaker websocket_maker() { return websocket_maker(net::Loop::main()); }

// The maker and its sockets keep a reference to loop, so the loop must outlive them all.
SocketMaker websocket_maker(net::Loop& loop, bool owner_polls, int open_ms) {
  return [&loop, owner_polls, open_ms](const std::string& url, std::size_t max_in) -> std::unique_ptr<NetSocket> {
    auto s = std::make_unique<WsSocket>(loop, owner_polls);
    if (!s->open(url, max_in, open_ms)) return nullptr;
    return s;
  };
}

}  // namespace qv
