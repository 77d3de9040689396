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
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/vec2.hpp"
#include "net/proto.hpp"
#include "sim/sim_event.hpp"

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

// What every seated battle keeps alike whatever its seat record: the match
// shell's limits and input timing, its settings, its cost figures and the
// emote limit. Its non-template part lives in server_session.cpp.
class SessionShell : public MatchSession {
 public:
  static constexpr int POS_EPS = 3;
  static constexpr double INPUT_MARGIN_MAX = 0.1;
  static constexpr double INPUT_WINDOW = 20.0;
  static constexpr double CLOCK_SLIP = 0.15;
  static constexpr double ABANDON = 60.0;
  static constexpr double SILENT_STOP = 0.6;
  static constexpr double SILENT_BOT = 2.5;
  static constexpr std::size_t INPUTS_MAX = 16;
  static constexpr double EMOTE_GAP = 1.2;
  static constexpr double EMOTE_WINDOW = 20.0;
  static constexpr std::size_t EMOTE_MAX_N = 6;

  // Process-wide: silence handling (the server turns it on).
  static inline bool hear_check = false;

  // The session time at which an input sent at client time `sent` (seconds)
  // and arrived at `arrived` takes effect.
  static double input_when(SeatRecord& p, double clock, double sent, double arrived);
  // The first n code points of a UTF-8 text.
  static std::string first_chars(std::string_view s, std::size_t n);

  std::map<std::string, double> stats;
  int64_t seed_value = 0;
  int64_t tick = 0;
  int tick_rate = 30;
  int snap_every = 2;
  double aoi = 0.0;
  double wait = 0.0;
  bool friendly = false;
  std::vector<BattleEvent> events;  // gathered since the last snapshot round

  bool done() const override { return done_; }
  double linger() const override { return linger_; }
  bool bot_only() const override { return bot_only_; }
  bool abandoned() const override { return abandoned_; }
  std::vector<int> bots() const override { return bot_order_; }
  const std::string& battle() const override { return battle_; }
  int64_t id() const override { return id_; }
  double clock() const override { return clock_; }

 protected:
  static double _us_since(std::chrono::steady_clock::time_point t0);
  // A finite number of the settings, else `def`.
  static double _setting(const Json& set, const char* key, double def);
  // The tick and snapshot pace and the friendly flag from the settings.
  void _pace(const Json& set);
  // Every cost and traffic figure at zero, `extra` too, and the start time.
  void _zero_stats(std::initializer_list<const char*> extra = {});
  // The summary's cost figures over `game_s` seconds of battle.
  void _cost_figures(Json& out, double game_s) const;
  // A fresh rejoin ticket for the seat; none (with a line) without a secure
  // random source.
  void _draw_ticket(SeatRecord& p, const char* kind);
  // The seat's emote (`w` of the action), masked and within the limits, as
  // an "emote" event naming the seat under `who`; false when refused.
  bool _emote(SeatRecord& p, const Json& a, const char* who, int who_value);

  int64_t id_ = 0;
  std::string battle_;
  bool bot_only_ = false;
  bool done_ = false;
  bool abandoned_ = false;
  double linger_ = 0.0;
  double clock_ = 0.0;
  std::vector<int> bot_order_;  // squads (knights) in the order their bots were added
};

// The match shell both battles run the same way over their own seat record:
// seats by connection, message counters, a refused send making the next
// snapshot whole, the rejoin, silence and abandon, the input queue, the tick
// with its cost figures and snapshot cadence, and the end. A battle kind
// brings its set-up, its battle step and its snapshots through the hooks.
template <class P>
class SeatedSession : public SessionShell {
 public:
  std::vector<std::unique_ptr<P>> players;
  std::map<ConnKey, P*> by_key;

  std::size_t seat_count() const override { return players.size(); }
  SeatRecord& seat(std::size_t i) override { return *players[i]; }
  SeatRecord* seat_of(ConnKey key) override {
    auto it = by_key.find(key);
    return it == by_key.end() ? nullptr : it->second;
  }
  void refused(ConnKey key) override {
    auto it = by_key.find(key);
    if (it == by_key.end()) return;
    it->second->whole = true;
    ++it->second->refused;
    stats["refused"] += 1;
  }

  void begin() override {
    for (auto& p : players) _send(*p, NetProto::json_msg(NetProto::S_START, start_record(*p)));
  }

  TakeBack take_back(ConnKey key, const std::string& ticket, SendFn send) override {
    TakeBack out;
    P* p = _rebind(key, ticket, std::move(send), out);
    if (!p) return out;
    _rejoined(*p);
    _send(*p, NetProto::json_msg(NetProto::S_START, start_record(*p)));
    return out;
  }

  void update(double dt) override {
    if (done_) {
      linger_ += dt;
      return;
    }
    if (!_takes(dt)) return;
    if (!bot_only_ && std::all_of(players.begin(), players.end(), [&](const auto& p) {
          return !p->connected && p->gone_at >= 0.0 && clock_ - p->gone_at > ABANDON;
        })) {
      _abandon();
      return;
    }
    const auto t0 = std::chrono::steady_clock::now();
    _silence();
    for (auto& p : players) _apply_due(*p, clock_ + dt / 2.0);
    double bot_us = 0.0;
    if (wait > 0.0) {
      wait -= dt;
      _waiting();
    } else {
      bot_us = _play(dt, t0);
    }
    ++tick;
    clock_ += dt;
    stats["ticks"] += 1;
    const double pre = _us_since(t0);
    stats["bot_us"] += bot_us;
    stats["sim_us"] += pre - bot_us;
    const auto t1 = std::chrono::steady_clock::now();
    if (!players.empty() && (tick % snap_every == 0 || _over())) {
      _snapshots();
    } else if (players.empty()) {
      events.clear();
    }
    stats["net_us"] += _us_since(t1);
    stats["max_tick_us"] = std::max(stats["max_tick_us"], _us_since(t0));
    if (_over() && !done_) {
      _finish();
      const std::vector<uint8_t> msg = NetProto::json_msg(NetProto::S_OVER, _over_record());
      for (auto& p : players) _send(*p, msg);
      done_ = true;
    }
  }

  // The seat's start record (S_START).
  virtual Json start_record(const P& p) const = 0;
  // Every seat's end figures and result row, once each.
  virtual void _finish() = 0;

 protected:
  // ---- what a battle kind brings ----------------------------------------------
  // One message to the seat, counted.
  virtual void _send(P& p, std::span<const uint8_t> msg) = 0;
  // False: the tick is skipped whole.
  virtual bool _takes(double) const { return true; }
  // The battle has ended.
  virtual bool _over() const = 0;
  // Applies the seat's queued inputs due by `until`.
  virtual void _apply_due(P& p, double until) = 0;
  // One tick of the start's wait, after `wait` went down.
  virtual void _waiting() {}
  // One tick of battle: the bots, then the step; its bots' time in µs.
  virtual double _play(double dt, std::chrono::steady_clock::time_point t0) = 0;
  // One snapshot round for every connected seat.
  virtual void _snapshots() = 0;
  // The S_OVER record.
  virtual Json _over_record() const = 0;
  // The seat is still in the battle (counts its time away).
  virtual bool _in_play(const P& p) const = 0;
  // A bot plays the seat now.
  virtual bool _stood_in(const P& p) const = 0;
  // A silent seat: its queue goes and its fighter stops.
  virtual void _hush(P& p) = 0;
  // A seat silent long enough gets a bot.
  virtual void _stand_in(P& p) = 0;
  // A silent seat is heard again: its bot leaves.
  virtual void _play_again(P& p) = 0;
  // A seat taken back by ticket, before its start record goes out.
  virtual void _rejoined(P& p) = 0;

  // ---- the shell's own steps ----------------------------------------------------
  // One seat's snapshot of a round, with its size in the seat's figures.
  void _send_snapshot(P& p, std::span<const uint8_t> msg) {
    p.snap_bytes += int64_t(msg.size());
    p.snaps += 1;
    p.max_snap = std::max<int64_t>(p.max_snap, int64_t(msg.size()));
    _send(p, msg);
  }
  // The seat of a message's connection, counted and heard; null for an
  // unknown connection or an empty message.
  P* _heard(ConnKey key, std::span<const uint8_t> msg) {
    auto it = by_key.find(key);
    if (it == by_key.end() || msg.empty()) return nullptr;
    P& p = *it->second;
    _count_in(p, msg.size());
    p.heard = clock_;
    if (p.silent) _heard_again(p);
    return &p;
  }
  // The seat of a closing connection, marked gone; null when none is live.
  P* _leaving(ConnKey key) {
    auto it = by_key.find(key);
    if (it == by_key.end() || !it->second->connected) return nullptr;
    P& p = *it->second;
    p.connected = false;
    p.gone_at = clock_;
    return &p;
  }
  void _abandon_if_empty() {
    if (!done_ && !bot_only_ && _everyone_gone()) _abandon();
  }
  void _abandon() {
    abandoned_ = true;
    _finish();
    done_ = true;
  }
  void _silence() {
    if (!hear_check) return;
    if (wait > 0.0 || _over()) {
      for (auto& p : players) p->heard = clock_;
      return;
    }
    for (auto& pp : players) {
      P& p = *pp;
      if (!p.connected) continue;
      const double q = clock_ - p.heard;
      if (q > SILENT_STOP && !p.silent) {
        p.silent = true;
        _hush(p);
      }
      if (q > SILENT_BOT && p.silent && !_stood_in(p)) _stand_in(p);
    }
  }
  void _heard_again(P& p) {
    p.silent = false;
    if (done_ || !p.connected) return;
    _play_again(p);
    _restart_timing(p);
  }
  // Time away: a seat still in the battle while gone or played by its bot.
  void _count_away(double dt) {
    for (auto& pp : players) {
      P& p = *pp;
      if (_in_play(p) && (!p.connected || (p.silent && _stood_in(p)))) p.away += dt;
    }
  }
  // Queues an input; past the cap the oldest is applied at once.
  template <class In, class Apply>
  static void _queue_input(std::deque<In>& queue, const In& in, Apply&& apply) {
    queue.push_back(in);
    if (queue.size() > INPUTS_MAX) {
      const In first = queue.front();
      queue.pop_front();
      apply(first);
    }
  }
  template <class In, class Apply>
  static void _apply_queue(std::deque<In>& queue, double until, Apply&& apply) {
    while (!queue.empty() && queue.front().when <= until) {
      const In in = queue.front();
      queue.pop_front();
      apply(in);
    }
  }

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
  // holds the ticket. `take_back` then hands it to `_rejoined` and sends the start.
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
};

}  // namespace qv
