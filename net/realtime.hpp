#pragma once
// The backend's realtime socket: chat channels, friends' presence and pushed
// notifications. A child node of the backend session; it keeps itself
// connected, rejoins its channels and restores the presence status on every
// open. Frames are JSON objects sent as text.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/signal.hpp"
#include "platform/net/loop.hpp"
#include "platform/scene/node.hpp"

namespace qv {

// The socket under Realtime; the live one wraps the platform's WebSocket,
// tests script their own.
class RtSocket {
 public:
  virtual ~RtSocket() = default;
  // False when the attempt cannot even start.
  virtual bool open(const std::string& url, size_t max_inbound) = 0;
  // "connecting", "open", "closing" or "closed".
  virtual std::string state() const = 0;
  virtual bool send(std::string_view text) = 0;
  // The oldest received text frame; false when none waits.
  virtual bool take(std::string& out) = 0;
  virtual void close() = 0;
};

class Realtime : public Node {
 public:
  static constexpr std::array<double, 5> RETRY = {1, 2, 5, 10, 20};
  static constexpr double ANSWER_MAX = 10.0;
  static constexpr size_t INBOUND_MAX = 1048576;

  using Answer = std::function<void(const Json&)>;
  using Maker = std::function<std::unique_ptr<RtSocket>()>;

  explicit Realtime(net::Loop& loop = net::Loop::main());
  ~Realtime() override;

  Signal<const Json&> message;
  Signal<const Json&> noted;
  Signal<const std::string&, const std::string&, const std::string&, bool> presence;
  Signal<> opened;
  Signal<> closed;

  // Backend base address and session token; the socket address is made from
  // both and never logged.
  void open(const std::string& url, const std::string& token);
  void shut();
  // Sends env with a fresh "cid" and hands its answer to done, or {} when
  // not open, cut off or unanswered within ANSWER_MAX.
  void request(const Json& env, Answer done);
  // Joins under a caller's key; done gets the channel id or "".
  void join(const std::string& key, const std::string& target, int type,
            std::function<void(const std::string&)> done = {});
  void leave(const std::string& key);
  void follow(const std::vector<std::string>& user_ids);
  void set_status(const std::string& s);

  void process(double dt) override;

  const std::string& state() const { return state_; }
  bool has_token() const { return !token_.empty(); }
  double retry_left() const { return retry_; }
  int retries() const { return retries_; }
  const std::map<std::string, std::string>& channel_ids() const { return channel_ids_; }
  const std::string& status() const { return status_; }
  size_t waiting_requests() const { return pending_.size(); }

  // Applies one received frame (the keys in their fixed order).
  void handle_frame(std::string_view text);
  // "ws://" or "wss://" for the base address, then the socket path with the
  // URI-encoded token.
  static std::string socket_address(const std::string& url, const std::string& token);

  // Where sockets come from (tests swap in a scripted one).
  Maker make_socket;

 private:
  struct Pending {
    std::string cid;
    double waited = 0;
    Answer done;
  };
  struct Channel {
    std::string target;
    int type = 0;
  };
  void connect();
  void schedule_retry();
  void rejoin();
  void drop_socket();
  std::string send_request(Json env);
  void finish_pending(bool all);

  std::string url_, token_, state_ = "closed", status_;
  std::unique_ptr<RtSocket> sock_;
  double retry_ = -1;
  int retries_ = 0;
  uint64_t counter_ = 0;
  std::map<std::string, Json> answers_;
  std::vector<Pending> pending_;
  std::map<std::string, Channel> joined_;
  std::map<std::string, std::string> channel_ids_;
  std::string frame_;
};

}  // namespace qv
