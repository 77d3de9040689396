#pragma once
// The match server process: one thread that polls the WebSocket listener,
// holds every connection to a rate limit, dispatches messages, runs the
// queue, rooms and trail seats, and steps every match at a fixed tick. The
// listener is an interface so tests can drive the loop with a fake one and
// core's fake clock.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "core/json.hpp"
#include "core/rng.hpp"
#include "server/accounts.hpp"
#include "server/flag_table.hpp"
#include "server/house_desk.hpp"
#include "server/match_workers.hpp"
#include "server/matchmaker.hpp"
#include "server/server_session.hpp"

namespace qv {

namespace net {
class Loop;
}

struct ServerCfg {
  int port = 8070;
  std::string bind = "*";
  int tick = 30;
  int snap = 2;
  double aoi = 36.0;
  double wait = 15.0;
  double wait_max = -1.0;
  int max_humans = 10;
  int bot_matches = 0;
  std::string log;  // empty: logs/ in the server's data folder (server_dirs.hpp)
  bool quiet = false;
  bool hold = false;
  std::string status;
  std::string nakama;
  std::string secrets;
  double short_s = 0.0;
  std::string ground;
  std::string twist;
  int trail_level = 0;
  int knight_level = 0;
  double trail_drop = 0.0;
  int per_address = 32;    // open connections from one address (0: no cap)
  std::vector<std::string> proxy;  // reverse proxies: their clients count by X-Forwarded-For
  double header_time = 5.0;  // seconds for a new connection's upgrade request
  int workers = 0;           // threads stepping matches (0: one per core less one)

  // The flags: from_args reads them and --help prints them.
  static std::span<const Flag<ServerCfg>> flag_table();
  // "--key=value" and bare switches; an unknown flag or a value the flag
  // cannot take adds a line to `problems` (a value not taken keeps the
  // default), and the program then does not start.
  static ServerCfg from_args(const Args& args, std::vector<std::string>* problems = nullptr);
};

// Where connections come from. Events are collected by poll and taken by the
// server in arrival order.
class Listener {
 public:
  struct Event {
    enum Kind { Open, Message, Close } kind = Open;
    ConnKey key = 0;
    std::string data;
  };
  virtual ~Listener() = default;
  virtual bool listen(const std::string& bind, int port, std::string* why) = 0;
  virtual int port() const = 0;
  virtual void poll() = 0;
  // Waits up to ms for socket work (a fake returns at once).
  virtual void wait(int ms) = 0;
  virtual bool send(ConnKey key, std::span<const uint8_t> bytes) = 0;
  // Sends between hold and release may leave together, one write a connection.
  virtual void hold() {}
  virtual void release() {}
  // Sends a worker thread makes itself while the loop's thread waits for it
  // (net::Server::Batch): one batch a worker, each for its own connections.
  class Batch {
   public:
    virtual ~Batch() = default;
    virtual bool send(ConnKey key, std::span<const uint8_t> bytes) = 0;
    virtual void write() = 0;   // on the worker
    virtual void finish() = 0;  // on the loop's thread, before it polls again
  };
  // Null: the workers' sends are made from the loop's thread.
  virtual std::unique_ptr<Batch> batch() { return nullptr; }
  virtual void close(ConnKey key) = 0;
  virtual void stop() = 0;
  virtual bool up() const = 0;
  std::deque<Event> events;
};

// The platform's WebSocket server on a loop.
// The listener takes its limits per address and its upgrade time from cfg.
std::unique_ptr<Listener> make_ws_listener(net::Loop& loop, const ServerCfg& cfg = {});

class MatchServer {
 public:
  static constexpr double RATE = 60.0, BURST = 120.0;
  static constexpr std::size_t JSON_MAX = 4096;
  static constexpr int ABUSE_MAX = 240;
  static constexpr int MAX_CONN = 3000;
  static constexpr double ROOM_MAX_AGE = 900.0, CHECK_MAX = 6.0;
  static constexpr double IDLE_MAX = 60.0;  // a connection with nothing going on
  static constexpr int CATCH_UP = 5;
  static constexpr int64_t BACKLOG_MAX_US = 500000;

  MatchServer(ServerCfg cfg, std::unique_ptr<Listener> listener, MatchAccounts::Transport transport);
  ~MatchServer();

  // Start-up steps 2-8; false (the error line printed) when it cannot listen.
  bool start();
  // One loop pass; `sleep` lets step 8 wait on the sockets.
  void pass(bool sleep = true);
  // Stops listening, gives queued results up to `grace_s`, and writes the
  // rest to "unsent.jsonl".
  void shutdown(double grace_s = 10.0);

  int port() const { return listener_->port(); }

  // The arena session maker; unset, arena groups play as squad matches.
  using BrawlMaker = std::function<std::unique_ptr<MatchSession>(int64_t id, int64_t seed, std::vector<JoinEntry>,
                                                                 const Json& settings)>;
  static void set_brawl_maker(BrawlMaker m);
  static BrawlMaker& brawl_maker();

  // State, read by tests and the report.
  ServerCfg cfg;
  MatchAccounts accounts;
  HouseDesk house;
  Entries queue;
  std::map<ConnKey, EntryPtr> checking;
  struct Room {
    ConnKey host = 0;
    Entries members;
    double t = 0.0;
  };
  std::map<std::string, Room> rooms;
  std::map<ConnKey, std::string> by_room;
  std::vector<std::unique_ptr<MatchSession>> matches;
  std::map<ConnKey, MatchSession*> by_peer;
  int64_t next_id = 1;
  struct Rate {
    double tokens = BURST, t = 0.0, since = 0.0;
    int dropped = 0;
  };
  std::map<ConnKey, Rate> rate;
  struct Window {
    int64_t ticks = 0, busy_us = 0, max_us = 0, max_cpu_us = 0, in = 0, out = 0, in_msgs = 0, out_msgs = 0;
    int64_t stepped = 0, step_us = 0, step_max_us = 0;  // ticks that stepped a match, and their step times
  };
  Window win;
  std::vector<int32_t> tick_list;  // this window's tick times (us), for the percentiles
  std::vector<int32_t> step_list;  // the step times of its ticks that stepped a match (us)
  // The same ticks in CPU time along their critical path: the busiest
  // worker's own CPU plus the loop thread's. What a tick costs when every
  // thread has a core of its own (wake-ups and waits for a core left out).
  std::vector<int32_t> tick_cpu_list;
  std::deque<Json> recent;
  int connected = 0;
  int64_t passes = 0;
  int64_t tick_us = 33333;
  int64_t next_due_us = 0;
  Json last_report = Json::object();

  // Handling, public for the fuzz target and tests.
  bool allow(ConnKey key, std::span<const uint8_t> msg);
  void on_message(ConnKey key, std::span<const uint8_t> msg);
  void on_open(ConnKey key);
  void on_close(ConnKey key);
  void flag(ConnKey key, const std::string& kind, const Json& detail, std::string user = "");
  bool send(ConnKey key, std::span<const uint8_t> bytes);
  void refuse(ConnKey key, const std::string& reason);
  void report();
  // What each figure of the status line measures (--help prints it).
  static HelpBlock status_help();
  std::string log_dir() const { return log_dir_; }
  int workers() const { return pool_ ? pool_->size() : 1; }
  // The worker a match was placed on (-1: not placed yet).
  int worker_of(const MatchSession* m) const;
  // Bytes the workers' outboxes hold room for (kept from tick to tick).
  std::size_t outbox_room() const;

 private:
  double _now() const;
  void _ticks();
  void _route(MatchSession& m, Json& row);
  void _matchmake();
  void _start_match(Entries group);
  void _retire();
  void _keep_bot_matches();
  void _old_rooms();
  void _drop_idle();
  void _join(ConnKey key, const Json& j);
  bool _placed(ConnKey key) const;
  void _check(const EntryPtr& e, const std::string& token);
  bool _one_seat(const EntryPtr& e, const std::string& user);
  void _take_back(ConnKey key, const Json& back);
  void _join_trail(ConnKey key, const Json& j);
  void _seat_trail(const EntryPtr& e, const Json& account);
  void _trail_report(MatchSession& m, const Json& row);
  void _enter_room(const EntryPtr& e);
  void _room_told(const std::string& code);
  void _leave_room(ConnKey key);
  void _call_off_join(ConnKey key);
  void _close_room(const std::string& code, const std::string& reason);
  void _start_room(ConnKey key, const Json& order);
  void _unqueue(ConnKey key);
  void _link(ConnKey key, MatchSession* m);
  MatchSession* _match_by_id(int64_t id);
  SendFn _seat_send(ConnKey key);
  void _log(const std::string& file, const Json& row);
  Json _settings() const;
  int64_t _seed() { return int64_t(rng_.randi()); }

  void _place_new();
  void _workers(int n);
  void _flush(Outbox& box);
  void _write(int w);
  void _written(int w);
  // Idle again: buffers sized by the load and the allocator's free pages go back.
  void _give_back();

  std::unique_ptr<Listener> listener_;
  std::unique_ptr<WorkerPool> pool_;
  std::map<const MatchSession*, int> placed_;
  std::vector<int> load_;                          // matches per worker
  std::vector<std::vector<MatchSession*>> lists_;  // each worker's matches this tick
  std::vector<Outbox> outboxes_;
  std::vector<std::unique_ptr<Listener::Batch>> batches_;  // empty when the listener has none
  std::vector<int64_t> job_cpu_us_;                         // each worker's CPU in this tick
  std::string log_dir_;
  Rng rng_;
  int64_t start_us_ = 0, last_pass_us_ = 0, last_report_us_ = 0;
  double report_timer_ = 0.0;
  double prev_cpu_ = -1.0;
  bool trim_due_ = false;  // connections closed since the memory last went back
  std::set<ConnKey> counted_;
  std::map<ConnKey, double> opened_at_;
  std::map<ConnKey, std::shared_ptr<bool>> alive_;  // settling joins see closes
  std::map<std::string, int64_t> log_error_at_;
  std::shared_ptr<bool> self_ = std::make_shared<bool>(true);
};

}  // namespace qv
