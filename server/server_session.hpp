#pragma once
// What every running match on the match server answers, whatever its battle
// (squad, trail, arena), and the seat record they share. A session is a plain
// object: the server process makes it, hands it its seats' messages and one
// update per tick from its single loop, reads its result rows and retires it
// once it has lingered. Sessions never open sockets or call the backend: a
// seat's `send` is the process's, the rows in `results` go to the backend
// through the process, and the trail's paid answer comes back by `paid_by`.
// Battle time follows the updates; the cost figures read core's monotonic
// clock (a `clock::FakeClock` in tests).
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"

namespace qv {

// The process's name for one connection.
using ConnKey = int64_t;
// Delivers one message to a connection; false when the listener refused it
// (a full outbound queue, a closed socket).
using SendFn = std::function<bool(std::span<const uint8_t>)>;

// One join handed to a session: the connection, the join record as the
// server cleaned it, and the connection's send operation.
struct JoinEntry {
  ConnKey key = 0;
  Json join = Json::object();
  SendFn send;
};

// The seat of one joined player (the arena's seat record derives from it).
struct SeatRecord {
  virtual ~SeatRecord() = default;

  // What this viewer was last sent of a unit (the snapshot's memory).
  struct Known {
    int team = 0, def = 0, level = 0, flags = 0, x = 0, y = 0, face = 0, hp = 0, seq = 0;
    uint32_t seen = 0;  // snapshot round that last had it in view
  };
  struct KnownPick {
    int64_t id = 0;
    int x = 0, y = 0;
    uint32_t seen = 0;
  };
  struct Input {
    double when = 0.0;
    Vec2 move;
    bool turbo = false;
    int seq = 0;
  };
  struct Offset {
    double clock = 0.0, offset = 0.0;
  };

  ConnKey key = 0;
  int idx = 0;
  std::string name = "?";
  SendFn send;
  // What this viewer knows of each unit, by the match's unit slot (id -1: empty).
  struct KnownSlot {
    Known rec;
    int64_t id = -1;
  };
  std::vector<KnownSlot> known;
  uint32_t known_frame = 0;  // the match's frame round of the last snapshot
  std::vector<KnownPick> known_picks;  // in id order
  bool connected = true;
  bool told_stats = false;
  std::string user;
  std::string ticket;
  bool whole = false;
  double gone_at = -1.0;
  double heard = 0.0;
  bool silent = false;
  int64_t bytes_out = 0, bytes_in = 0, msgs_out = 0, msgs_in = 0;
  int64_t snap_bytes = 0, snaps = 0, max_snap = 0;
  // Sends the listener refused (each makes the next snapshot whole).
  int64_t refused = 0;
  int in_seq = 0;
  double in_when = 0.0;
  std::deque<Input> inputs;
  std::deque<Offset> offs;
  double late = 0.0, late_dev = 0.0;
  double delay = -1.0;
  double last_when = 0.0;
  double away = 0.0;
  bool quit = false;
  double left_t = -1.0;
  std::deque<double> emotes;
  std::vector<std::string> mods;
};

// The answer of a rejoin by ticket.
struct TakeBack {
  bool ok = false;
  std::optional<ConnKey> old;  // the seat's previous connection, when still live
};

class MatchSession {
 public:
  virtual ~MatchSession() = default;

  // Sends every seat its start record; once, right after creation.
  virtual void begin() = 0;
  // One message of a connection; `at` its arrival on this session's clock
  // (absent: the clock now). Unknown keys and empty messages are ignored.
  virtual void on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at = {}) = 0;
  // One tick; once done it only counts `linger`.
  virtual void update(double dt) = 0;
  // Moves the seat holding `ticket` to `key`, with the start record again.
  virtual TakeBack take_back(ConnKey key, const std::string& ticket, SendFn send) = 0;
  // The connection closed (`for_good` false keeps the ticket) or the player quit.
  virtual void leave(ConnKey key, bool for_good) = 0;

  // Result rows made since the process last emptied the list.
  std::vector<Json> results;

  virtual bool done() const = 0;
  virtual double linger() const = 0;
  virtual bool bot_only() const = 0;
  virtual bool abandoned() const = 0;
  // Seats in join order, and by connection key (null when none).
  virtual std::size_t seat_count() const = 0;
  virtual SeatRecord& seat(std::size_t i) = 0;
  virtual SeatRecord* seat_of(ConnKey key) = 0;
  // Squad (arena: knight) indices a bot plays now, in the order they were added.
  virtual std::vector<int> bots() const = 0;
  // "squad", "trail", "gems", "last" or "duo".
  virtual const std::string& battle() const = 0;
  virtual int64_t id() const = 0;
  virtual double clock() const = 0;
  virtual std::string map_key() const = 0;
  virtual std::string twist_name() const = 0;
  virtual double left_s() const = 0;
  virtual Json summary() const = 0;
  virtual std::string signature() const = 0;
  // A message to `key` that the listener refused after the session had sent it.
  virtual void refused(ConnKey key) = 0;
};

// The seat and traffic bookkeeping both battles keep the same way: seats by
// connection, message counters, a refused send making the next snapshot
// whole, the rejoin rebinding, the start record's common keys and the
// traffic figures of the summary.
template <class P>
class SeatedSession : public MatchSession {
 public:
  std::vector<std::unique_ptr<P>> players;
  std::map<ConnKey, P*> by_key;
  std::map<std::string, double> stats;
  int64_t seed_value = 0;
  int64_t tick = 0;
  int tick_rate = 30;
  int snap_every = 2;
  double aoi = 0.0;
  double wait = 0.0;
  bool friendly = false;

  bool done() const override { return done_; }
  double linger() const override { return linger_; }
  bool bot_only() const override { return bot_only_; }
  bool abandoned() const override { return abandoned_; }
  std::size_t seat_count() const override { return players.size(); }
  SeatRecord& seat(std::size_t i) override { return *players[i]; }
  SeatRecord* seat_of(ConnKey key) override {
    auto it = by_key.find(key);
    return it == by_key.end() ? nullptr : it->second;
  }
  std::vector<int> bots() const override { return bot_order_; }
  void refused(ConnKey key) override {
    auto it = by_key.find(key);
    if (it == by_key.end()) return;
    it->second->whole = true;
    ++it->second->refused;
    stats["refused"] += 1;
  }
  const std::string& battle() const override { return battle_; }
  int64_t id() const override { return id_; }
  double clock() const override { return clock_; }

 protected:
  // Counts and hands one message to the seat's connection; false when the
  // listener refused it: a lost delta would leave the replica stale, so the
  // next snapshot goes whole.
  bool _deliver(P& p, std::span<const uint8_t> msg) {
    if (!p.connected || !p.send) return true;
    p.bytes_out += int64_t(msg.size());
    p.msgs_out += 1;
    stats["bytes_out"] += double(msg.size());
    stats["msgs_out"] += 1;
    if (p.send(msg)) return true;
    p.whole = true;
    ++p.refused;
    return false;
  }
  void _count_in(P& p, std::size_t n) {
    p.bytes_in += int64_t(n);
    p.msgs_in += 1;
    stats["bytes_in"] += double(n);
    stats["msgs_in"] += 1;
  }
  static void _restart_timing(SeatRecord& p) {
    p.offs.clear();
    p.delay = -1.0;
    p.late = p.late_dev = 0.0;
  }
  // The seat holding `ticket`, moved to `key` (its live connection leaves
  // first, named in `out.old`); null when the match is over or no seat
  // holds the ticket. The caller clears its input queue and sends the start.
  P* _rebind(ConnKey key, const std::string& ticket, SendFn send, TakeBack& out) {
    if (done_ || ticket.empty()) return nullptr;
    P* p = nullptr;
    for (auto& q : players)
      if (q->ticket == ticket) p = q.get();
    if (!p) return nullptr;
    out.ok = true;
    if (p->connected) {
      out.old = p->key;
      leave(p->key, false);
    }
    by_key.erase(p->key);
    p->key = key;
    by_key[key] = p;
    p->send = std::move(send);
    p->connected = true;
    p->gone_at = -1.0;
    p->heard = clock_;
    p->silent = false;
    p->whole = true;
    _restart_timing(*p);
    return p;
  }
  // No seat is connected or holds a ticket to come back with.
  bool _everyone_gone() const {
    for (const auto& q : players)
      if (q->connected || !q->ticket.empty()) return false;
    return true;
  }
  // The start record's closing keys, the same for every battle.
  void _start_tail(Json& rec, const SeatRecord& p) const {
    rec["tick"] = tick_rate;
    rec["snap"] = snap_every;
    rec["delay"] = wait > 0.0 ? wait : 0.0;
    rec["tick0"] = tick;
    rec["aoi"] = aoi;
    rec["ranked"] = !p.user.empty();
    rec["friendly"] = friendly;
    rec["ticket"] = p.ticket;
  }
  // The summary's traffic figures over `game_s` seconds of battle.
  void _traffic(Json& out, double game_s) const {
    if (players.empty()) return;
    int64_t down = 0, up = 0, snap_b = 0, snaps = 0, big = 0;
    for (const auto& p : players) {
      down += p->bytes_out;
      up += p->bytes_in;
      snap_b += p->snap_bytes;
      snaps += p->snaps;
      big = std::max(big, p->max_snap);
    }
    const double n = double(players.size());
    out["down_B_per_s_per_player"] = int64_t(double(down) / n / game_s);
    out["up_B_per_s_per_player"] = int64_t(double(up) / n / game_s);
    out["avg_snapshot_B"] = snap_b / std::max<int64_t>(1, snaps);
    out["max_snapshot_B"] = big;
  }

  int64_t id_ = 0;
  std::string battle_;
  bool bot_only_ = false;
  bool done_ = false;
  bool abandoned_ = false;
  double linger_ = 0.0;
  double clock_ = 0.0;
  std::vector<int> bot_order_;  // squads (knights) in the order their bots were added
};

}  // namespace qv
