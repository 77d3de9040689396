// The platform's WebSocket server as the match server's listener.
#include <algorithm>
#include <memory>

#include "platform/net/loop.hpp"
#include "platform/net/server.hpp"
#include "server/match_server.hpp"

namespace qv {
namespace {

// Passes each call straight to the socket layer's own batch; the bytes are viewed as characters
// here, not copied.
class WsBatch : public Listener::Batch {
 public:
  explicit WsBatch(net::Server& s) : b_(s) {}
  bool send(ConnKey key, std::span<const uint8_t> b) override {
    return b_.send_binary(net::PeerId(key), std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }
  void write() override { b_.write(); }
  void finish() override { b_.finish(); }

 private:
  net::Server::Batch b_;
};

// Turns socket callbacks into entries of the events list, in the order they come, so the match
// server can work through them after a poll. It owns the socket server but only refers to the
// loop, which must outlive it.
class WsListener : public Listener {
 public:
  // Keeps just the config values listen() needs. The header time is turned from seconds to whole
  // milliseconds, so 2.5 becomes 2500.
  WsListener(net::Loop& loop, const ServerCfg& cfg)
      : loop_(loop), server_(std::make_unique<net::Server>(loop)), per_address_(cfg.per_address), proxies_(cfg.proxy),
        header_ms_(static_cast<int>(cfg.header_time * 1000.0)) {}

  bool listen(const std::string& bind, int port, std::string* why) override {
    net::ServerHandlers h;
    // Every upgrade request is accepted; the limits set below do the turning away.
    h.upgrade = [](const net::UpgradeRequest&) { return 101; };
    h.opened = [this](net::PeerId p) { events.push_back({Event::Open, ConnKey(p), {}}); };
    // The event takes its own copy of the bytes, so it can be read after the callback has returned
    // and the view is gone.
    h.message = [this](net::PeerId p, std::string_view data, bool) {
      events.push_back({Event::Message, ConnKey(p), std::string(data)});
    };
    h.closed = [this](net::PeerId p, int, std::string_view) { events.push_back({Event::Close, ConnKey(p), {}}); };
    // Set before listening, so no connection can open without its handlers. They capture this
    // object, which is why it must stay where it is while the server runs.
    server_->set_handlers(std::move(h));
    net::ServerOptions o;
    o.bind = bind;
    o.port = port;
    // The server counts and closes past MAX_CONN itself; the socket layer's cap sits above it.
    o.max_connections = MatchServer::MAX_CONN + 100;
    o.ws_max_message = 64 * 1024;
    o.ws_max_outbound = 262144;
    o.request_ms = 10000;  // handshakes that never finish
    // One address cannot hold the slots of everyone else, nor hold a slot
    // long without upgrading.
    o.max_per_address = static_cast<size_t>(per_address_);
    o.proxies = proxies_;
    // A header time of 0, or under a millisecond, becomes 1, so the socket layer is never handed
    // 0.
    o.header_ms = std::max(1, header_ms_);
    // On failure up() stays false and the reason is left to the socket layer to put in why.
    up_ = server_->listen(o, why);
    return up_;
  }
  int port() const override { return server_->port(); }
  void poll() override { loop_.poll(); }
  void wait(int ms) override { loop_.wait(ms); }
  bool send(ConnKey key, std::span<const uint8_t> b) override {
    return server_->send_binary(net::PeerId(key), std::string_view(reinterpret_cast<const char*>(b.data()), b.size()));
  }
  std::unique_ptr<Batch> batch() override { return std::make_unique<WsBatch>(*server_); }
  void hold() override { server_->hold(); }
  void release() override { server_->release(); }
  void close(ConnKey key) override { server_->close(net::PeerId(key)); }
  void stop() override {
    // Cleared first, so up() is already false during anything that stop() sets off.
    up_ = false;
    server_->stop();
  }
  bool up() const override { return up_; }

 private:
  net::Loop& loop_;
  std::unique_ptr<net::Server> server_;
  bool up_ = false;
  int per_address_;
  std::vector<std::string> proxies_;
  int header_ms_;
};

}  // namespace

std::unique_ptr<Listener> make_ws_listener(net::Loop& loop, const ServerCfg& cfg) {
  return std::make_unique<WsListener>(loop, cfg);
}

}  // namespace qv
