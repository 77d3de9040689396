#pragma once
// One connection of the game to the match server: it sends the join, keeps
// the link alive with pings, rejoins a running match after a drop, owns the
// replica of the running battle and steps it by the wall clock. A plain
// object without threads, polled once a frame by its owner.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/rng.hpp"
#include "net/net_socket.hpp"

namespace qv {

class NetSim;

// What the client needs of the arena battle's replica; the arena code
// registers its maker (NetClient::set_arena_maker).
class ArenaReplica {
 public:
  virtual ~ArenaReplica() = default;
  virtual void apply(std::span<const uint8_t> msg) = 0;
  virtual void apply_stats(const Json& st) = 0;
  virtual void apply_over(const Json& over) = 0;
  virtual void rejoined() = 0;
  virtual void update(double dt) = 0;
  virtual bool over() const = 0;
  // Round trip in seconds and whether it holds a measurement.
  virtual double rtt() const = 0;
  virtual bool rtt_measured() const = 0;
  virtual void set_rtt(double seconds) = 0;
};

// What a battle's heads-up layer tells of its link: nothing, the rejoin with
// the line that the battle plays on without the player, the rejoin with a
// server that refuses us (nothing plays on), or the lost match.
enum class LinkTold { nothing, rejoining, no_server, lost };

class NetClient {
 public:
  using SendFn = std::function<void(std::span<const uint8_t>)>;
  using ArenaMaker = std::function<std::unique_ptr<ArenaReplica>(const Json& start, SendFn send)>;

  static constexpr double BACK_EVERY = 2.0;
  static constexpr double BACK_MAX = 75.0;
  static constexpr double BACK_MAX_TRAIL = 115.0;
  static constexpr double QUIET_MAX = 4.0;
  static constexpr double LEAVE_GRACE = 0.5;
  static constexpr int64_t CONNECT_MS = 6000;
  static constexpr std::size_t INBOUND_MAX = 1u << 18;
  // A rejoin shorter than this passes unsaid (a blip of the link).
  static constexpr double REJOIN_TOLD = 0.4;

  // The one rule of both battles' heads-up layers: a client in `state`,
  // `rejoin` seconds into a rejoin whose reconnects were `refused` or not.
  // A refusal tells at once, so the line that the battle plays on never
  // shows for a server that is gone.
  static LinkTold told(std::string_view state, double rejoin, bool refused);
  LinkTold told() const { return told(state, _back_time, back_refused > 0); }

  // Test delay shared by every connection: seconds each way and of jitter.
  static inline double test_lag = 0.0;
  static inline double test_jitter = 0.0;
  // "--netlag=RTT[:JITTER]" (milliseconds) or its value alone; false, and
  // nothing changed, when it does not read.
  static bool set_netlag(std::string_view flag);
  static void set_arena_maker(ArenaMaker m);

  // A socket maker other than the platform's WebSocket (tests).
  NetClient(std::string url, Json join, SocketMaker maker = {});
  ~NetClient();
  NetClient(const NetClient&) = delete;
  NetClient& operator=(const NetClient&) = delete;

  void open();
  void open_back(int64_t match, std::string ticket);
  void drop();
  void close();
  void send(std::span<const uint8_t> msg);
  void poll(double dt);
  void trail_choice(const Json& a);

  std::string url;
  Json join;
  std::string state = "idle";
  std::string error;
  Json queue = Json::object();
  Json room = Json::object();
  Json start = Json::object();
  std::unique_ptr<NetSim> sim;
  std::unique_ptr<ArenaReplica> brawl;
  Json stats = Json::object();
  Json results = Json::array();
  Json trail = Json::object();
  Json trail_cues = Json::array();
  Json trail_events = Json::array();
  Json trail_paid = Json::object();
  int trail_n = 0;
  double back_max = BACK_MAX;
  std::string ticket;
  int64_t match_id = -1;
  int rejoins = 0;
  uint64_t bytes_in = 0, bytes_out = 0;
  uint64_t msgs_in = 0;
  double rtt_ms = -1.0;
  double kb_in_s = 0.0, kb_out_s = 0.0;
  // Seconds of wall time until the next reconnect, and spent rejoining: a
  // frame's dt is capped, so slow frames would stretch both.
  double _back_next = 0.0;
  double _back_time = 0.0;
  // Reconnects refused outright (turned away before they opened by a host
  // that answered: nothing listens there, or a proxy has no server behind it)
  // since a socket last opened: no server plays on. One that times out or
  // finds no network is no refusal: the server may play on behind it.
  int back_refused = 0;
  // Sockets made so far (tests read the reconnect rhythm).
  int sockets_made = 0;

 private:
  struct Due {
    int64_t at_us;
    std::vector<uint8_t> msg;
  };
  bool _make_socket();
  void _put(std::span<const uint8_t> msg);
  void _handle(std::span<const uint8_t> msg);
  void _on_start(const Json& rec);
  void _on_trail(const Json& body);
  void _send_back();
  bool _lagged() const { return test_lag > 0.0 || test_jitter > 0.0; }
  int64_t _due(int64_t& last);
  static int64_t _now_us();

  SocketMaker _maker;
  std::unique_ptr<NetSocket> _sock;
  int64_t _made_us = 0, _last_in_us = 0;
  double _ping_in = 0.0;
  double _win = 0.0;
  uint64_t _win_in = 0, _win_out = 0;
  int64_t _step_us = 0;
  bool _stepped = false;
  bool _back_sent = false;
  int64_t _back_sent_us = 0;
  int64_t _back_us = 0;
  // The current socket's fate: it opened, it was given up unanswered, it was
  // counted once closed.
  bool _opened = false, _timed_out = false, _judged = false;
  bool _closing = false;
  double _grace = -1.0;
  std::deque<Due> _out_q, _in_q;
  int64_t _out_last = 0, _in_last = 0;
  Rng _rng;
  std::vector<uint8_t> _buf;
};

}  // namespace qv
