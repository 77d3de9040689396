#pragma once
// A scriptable stand-in for the match server's socket, for tests of anything
// that holds a NetClient: the script decides when a socket connects, closes or
// fails to be made, pushes server messages, and reads what the client sent.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "net/net_socket.hpp"

namespace qv {

struct FakeSocketState {
  std::string url;
  std::size_t max_in = 0;
  NetSocket::Status status = NetSocket::Status::connecting;
  std::deque<std::vector<uint8_t>> inbox;   // server to client
  std::vector<std::vector<uint8_t>> sent;   // client to server, in order
  bool closed_clean = false;                // close() rather than drop()
  bool ended_by_client = false;             // close() or drop()
  bool timed_out = false;                   // closed by its own opening limit
  int polls = 0;
};

class FakeSocket final : public NetSocket {
 public:
  explicit FakeSocket(std::shared_ptr<FakeSocketState> s) : s_(std::move(s)) {}
  Status poll() override {
    ++s_->polls;
    return s_->status;
  }
  Status status() const override { return s_->status; }
  bool send(std::span<const uint8_t> msg) override {
    if (s_->status != Status::open) return false;
    s_->sent.emplace_back(msg.begin(), msg.end());
    return true;
  }
  bool take(std::vector<uint8_t>& out) override {
    if (s_->inbox.empty()) return false;
    out = std::move(s_->inbox.front());
    s_->inbox.pop_front();
    return true;
  }
  void close() override {
    if (s_->status != Status::closed) s_->closed_clean = s_->ended_by_client = true;
    s_->status = Status::closed;
  }
  void drop() override {
    if (s_->status != Status::closed) s_->ended_by_client = true;
    s_->status = Status::closed;
  }
  // Closed by the script (a dead server), not by the client or a timeout.
  bool refused() const override { return s_->status == Status::closed && !s_->ended_by_client && !s_->timed_out; }

 private:
  std::shared_ptr<FakeSocketState> s_;
};

// Hands out fake sockets and keeps every one it made, newest last.
class FakeNet {
 public:
  bool refuse = false;                       // the next sockets cannot be made
  // How new sockets start: connecting (the script opens them), open, or
  // closed (a dead server).
  NetSocket::Status start = NetSocket::Status::connecting;
  std::vector<std::shared_ptr<FakeSocketState>> made;

  SocketMaker maker() {
    return [this](const std::string& url, std::size_t max_in) -> std::unique_ptr<NetSocket> {
      if (refuse) return nullptr;
      auto s = std::make_shared<FakeSocketState>();
      s->url = url;
      s->max_in = max_in;
      s->status = start;
      made.push_back(s);
      return std::make_unique<FakeSocket>(s);
    };
  }
  FakeSocketState& last() { return *made.back(); }
  void open_last() { last().status = NetSocket::Status::open; }
  void kill_last() { last().status = NetSocket::Status::closed; }
  // The socket gives up on opening by itself, as a real one does at its limit.
  void time_out_last() {
    last().timed_out = true;
    last().status = NetSocket::Status::closed;
  }
  void push(const std::vector<uint8_t>& msg) { last().inbox.push_back(msg); }
};

}  // namespace qv
