/*
 * Runs the client's side of a match connection, from the join request through play to the end of
 * the match, and gets back into a running match when the link drops. The state string decides what
 * happens next, and most changes to it are made in poll(), which has to be called regularly
 * because sockets, delays, timeouts and retries advance only there. Arriving bytes go from the
 * socket, through a delay queue when test lag is on, to _handle(), which passes them to the match
 * replica (sim or brawl) or stores them for the screens. Replicas send through a callback into
 * send(), so their messages share the same delay and byte counting.
 */
#include "net/net_client.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "net/brawl_proto.hpp"
#include "net/net_brawl.hpp"
#include "net/net_sim.hpp"
#include "net/proto.hpp"

namespace qv {
namespace {

// poll() times a connect with CONNECT_MS, so its own limit has to run out before the socket's.
static_assert(SOCKET_OPEN_MS > NetClient::CONNECT_MS, "the client gives up on a connect before its socket does");

// Both the setter and _on_start() reach the maker through this function. The default is installed
// once, on the first call, before the reference is handed out, so a maker assigned by a test is
// not overwritten by later calls.
NetClient::ArenaMaker& arena_maker() {
  static NetClient::ArenaMaker m;
  // Arena starts build the arena replica unless a test swaps the maker
  static const bool arena_set = [] {
    m = [](const Json& start, NetClient::SendFn send) -> std::unique_ptr<ArenaReplica> {
      return std::make_unique<NetBrawlReplica>(NetBrawl::from_start(start, std::move(send)));
    };
    return true;
  }();
  (void)arena_set;
  return m;
}

bool is_arena(const Json& rec) {
  const std::string b = json_str(rec, "battle", "");
  return std::find(BrawlProto::BATTLES.begin(), BrawlProto::BATTLES.end(), b) != BrawlProto::BATTLES.end();
}

// A seat ticket is 16 lowercase hexadecimal characters; anything else is none.
std::string ticket_of(const Json& rec) {
  std::string t = json_str(rec, "ticket", "");
  if (t.size() != 16) return "";
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return "";
  return t;
}

// The match id of a start record; -1 without a whole number under "match".
int64_t match_of(const Json& rec) {
  if (!rec.is_object() || !rec.contains("match") || !rec["match"].is_number_integer()) return -1;
  return rec["match"].get<int64_t>();
}

// Accepts a text only if all of it is a number from 0 to 60000: "80" passes, while "80ms", "-1"
// and "" fail. out is left untouched on failure.
bool parse_ms(std::string_view s, double& out) {
  if (s.empty()) return false;
  double v = 0.0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v) || v < 0.0 || v > 60000.0)
    return false;
  out = v;
  return true;
}

}  // namespace

// Takes "rtt" or "rtt:jitter" in milliseconds, with or without the prefix. "--netlag=80:20" gives
// test_lag 0.04 s, half the round trip for each direction, and test_jitter 0.02 s. Both numbers
// are parsed before either is stored, so a bad flag changes nothing.
bool NetClient::set_netlag(std::string_view flag) {
  constexpr std::string_view pre = "--netlag=";
  if (flag.substr(0, pre.size()) == pre) flag.remove_prefix(pre.size());
  double rtt = 0.0, jitter = 0.0;
  const auto colon = flag.find(':');
  if (!parse_ms(flag.substr(0, colon), rtt)) return false;
  if (colon != std::string_view::npos && !parse_ms(flag.substr(colon + 1), jitter)) return false;
  test_lag = rtt / 2.0 / 1000.0;
  test_jitter = jitter / 1000.0;
  return true;
}

void NetClient::set_arena_maker(ArenaMaker m) { arena_maker() = std::move(m); }

// A refused server is reported at once while rejoining, but a plain rejoin only after more than
// REJOIN_TOLD, so short drops stay unmentioned.
LinkTold NetClient::told(std::string_view state, double rejoin, bool refused) {
  if (state == "failed") return LinkTold::lost;
  if (state != "rejoining") return LinkTold::nothing;
  if (refused) return LinkTold::no_server;
  return rejoin > REJOIN_TOLD ? LinkTold::rejoining : LinkTold::nothing;
}

int64_t NetClient::_now_us() { return clock::mono_usec(); }

NetClient::NetClient(std::string url_, Json join_, SocketMaker maker)
    : url(std::move(url_)),
      join(join_.is_object() ? std::move(join_) : Json::object()),
      _maker(maker ? std::move(maker) : websocket_maker()),
      _rng(uint64_t(clock::mono_usec()) ^ uint64_t(reinterpret_cast<uintptr_t>(this))) {
  join["v"] = NetProto::VERSION;
  Json mods = Json::array();
  for (auto m : Defs::MODS) mods.push_back(std::string(m));
  join["mods"] = mods;
  // Tested on the join record itself, so only a join that names an arena battle carries the arena
  // protocol version.
  if (is_arena(join)) join["bv"] = BrawlProto::VERSION;
}

NetClient::~NetClient() = default;

// Replaces the socket and everything tied to the old one. Both delay queues are emptied so that
// messages held for the old link can't surface on the new one, and the arrival time restarts so
// that silence is counted from here. Returns false when the maker gives no socket.
bool NetClient::_make_socket() {
  if (_sock) _sock->drop();
  _sock.reset();
  _out_q.clear();
  _in_q.clear();
  _out_last = _in_last = 0;
  _made_us = _last_in_us = _now_us();
  _opened = _timed_out = _judged = false;
  ++sockets_made;
  _sock = _maker(url, INBOUND_MAX);
  return _sock != nullptr;
}

void NetClient::open() {
  if (_closing) return;
  if (!_make_socket()) {
    state = "failed";
    error = "connect";
    return;
  }
  state = "connecting";
}

// Returns to a match using a match id and ticket the caller already holds. Clearing _back_sent
// lets poll() send the return request once the socket opens.
void NetClient::open_back(int64_t match, std::string ticket_) {
  if (_closing) return;
  match_id = match;
  ticket = std::move(ticket_);
  _back_sent = false;
  if (!_make_socket()) {
    state = "failed";
    error = "connect";
    return;
  }
  state = "returning";
}

void NetClient::drop() {
  if (_sock) _sock->drop();
}

// The leave message goes straight to _put(), because send() refuses everything once _closing is
// set and the delay queue is emptied below. An open socket is then kept for LEAVE_GRACE, so poll()
// must go on being called after this for the socket to be closed.
void NetClient::close() {
  if (_closing) return;
  _closing = true;
  if (state != "failed") state = "closed";
  if (_sock && _sock->status() == NetSocket::Status::open) {
    const uint8_t leave = NetProto::C_LEAVE;
    _put(std::span<const uint8_t>(&leave, 1));
    _grace = LEAVE_GRACE;
  } else if (_sock) {
    _sock->drop();
    _sock.reset();
  }
  _out_q.clear();
  _in_q.clear();
}

// Picks the time a delayed message is released, never earlier than the one before it in the same
// direction, so jitter can't reorder messages. With 40 ms lag and 20 ms jitter, a message at 0 ms
// drawing 0.9 is due at 58 ms; one at 5 ms drawing 0.1 would be due at 47 ms and is held to 58 ms.
int64_t NetClient::_due(int64_t& last) {
  const double r = _rng.randf();
  const int64_t at = _now_us() + int64_t(std::llround((test_lag + r * test_jitter) * 1e6));
  last = std::max(at, last);
  return last;
}

void NetClient::send(std::span<const uint8_t> msg) {
  if (_closing || msg.empty()) return;
  if (_lagged()) {
    _out_q.push_back(Due{_due(_out_last), std::vector<uint8_t>(msg.begin(), msg.end())});
    return;
  }
  _put(msg);
}

// Messages are dropped without notice unless the socket is open, and only those the socket accepts
// are counted.
void NetClient::_put(std::span<const uint8_t> msg) {
  if (!_sock || _sock->status() != NetSocket::Status::open) return;
  if (!_sock->send(msg)) return;
  bytes_out += msg.size();
  _win_out += msg.size();
}

void NetClient::trail_choice(const Json& a) {
  const std::vector<uint8_t> m = NetProto::json_msg(NetProto::C_TRAIL, a);
  send(m);
}

void NetClient::_send_back() {
  const Json j = {{"v", NetProto::VERSION}, {"back", {{"match", match_id}, {"ticket", ticket}}}};
  send(NetProto::json_msg(NetProto::C_JOIN, j));
  _back_sent = true;
  _back_sent_us = _now_us();
}

void NetClient::poll(double dt) {
  // A bad dt would otherwise stick in the running sums and countdowns below.
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  if (_closing) {
    // Only the leave's grace runs: then the socket closes for good.
    if (_sock) {
      _sock->poll();
      _grace -= dt;
      if (_grace <= 0.0) {
        _sock->close();
        _sock.reset();
      }
    }
    return;
  }
  // Rejoining has to continue without a socket, since the maker may have given none and the retry
  // countdown runs further down.
  if (!_sock && state != "rejoining") return;
  const int64_t now = _now_us();

  // 1. Outgoing messages whose delay is over.
  while (!_out_q.empty() && _out_q.front().at_us <= now) {
    _put(_out_q.front().msg);
    _out_q.pop_front();
  }
  // 2. The socket.
  const NetSocket::Status st = _sock ? _sock->poll() : NetSocket::Status::closed;
  // 3. Arrivals.
  while (_sock && _sock->take(_buf)) {
    // Stamped on real arrival, before any test delay, so the quiet check measures the link itself.
    _last_in_us = now;
    bytes_in += _buf.size();
    _win_in += _buf.size();
    ++msgs_in;
    if (_lagged())
      _in_q.push_back(Due{_due(_in_last), _buf});
    else
      _handle(_buf);
  }
  // 4. Arrivals whose delay is over.
  while (!_in_q.empty() && _in_q.front().at_us <= now) {
    Due d = std::move(_in_q.front());
    _in_q.pop_front();
    _handle(d.msg);
  }

  // 5. State rules.
  const bool connected = st == NetSocket::Status::open;
  const bool sock_closed = st == NetSocket::Status::closed;
  if (connected) {
    _opened = true;
    // Any successful connect clears the count, so it holds refusals since the last one.
    back_refused = 0;
  }
  const int64_t age_ms = (now - _made_us) / 1000;
  if (state == "connecting") {
    if (connected) {
      send(NetProto::json_msg(NetProto::C_JOIN, join));
      state = "queued";
    } else if (sock_closed || age_ms >= CONNECT_MS) {
      state = "failed";
      error = "no_server";
      return;
    }
  } else if (state == "queued") {
    if (sock_closed) {
      state = "failed";
      error = "lost";
    }
  } else if (state == "returning") {
    if (connected && !_back_sent) _send_back();
    // The limit also covers a socket that opened: the start record must arrive within CONNECT_MS
    // of the socket being made, as only _on_start() leaves this state.
    if (sock_closed || age_ms >= CONNECT_MS) {
      state = "failed";
      error = "no_server";
      return;
    }
  } else if (state == "playing") {
    const bool running = sim ? !sim->over : (brawl ? !brawl->over() : true);
    // A dead link can still look open, so long silence counts as a loss too. Rejoining needs a
    // ticket and a battle that isn't over; otherwise only a closed socket ends the match, as lost.
    const bool quiet = (now - _last_in_us) > int64_t(QUIET_MAX * 1e6);
    if (!ticket.empty() && running && (sock_closed || quiet)) {
      if (_sock) _sock->drop();
      state = "rejoining";
      _back_time = 0.0;
      _back_next = 0.0;
      _back_us = now;
      log::f("NET", "match %d: link lost, rejoining", match_id);
      return;
    }
    if (sock_closed) {
      state = "failed";
      error = "lost";
    }
  } else if (state == "rejoining") {
    // Wall time rather than dt, so the retry spacing and the give-up limit don't depend on what
    // the caller passes.
    const double wall = std::max(0.0, double(now - _back_us) / 1e6);
    _back_us = now;
    _back_time += wall;
    if (connected) {
      if (!_back_sent) _send_back();
      // A server that takes the socket but never seats us again is as good
      // as none: close it and try again on the countdown.
      if ((now - _back_sent_us) / 1000 >= CONNECT_MS) {
        _sock->drop();
        log::f("NET", "match %d: no start within %d ms of rejoining, trying again", match_id, CONNECT_MS);
      }
    } else {
      if (!sock_closed && _sock && age_ms >= CONNECT_MS) {  // never connected
        _sock->drop();
        _timed_out = true;
      }
      const bool gone = !_sock || _sock->status() == NetSocket::Status::closed;
      if (gone && _sock && !_judged) {
        // Only a connection turned away says nothing listens there; one that
        // timed out (by our limit or the socket's own) may still have a
        // server behind it that plays on.
        _judged = true;
        if (!_opened && !_timed_out && _sock->refused()) ++back_refused;
      }
      _back_next -= wall;
      if (_back_time >= back_max) {
        state = "failed";
        error = "lost";
        log::f("NET", "match %d: rejoin gave up after %s s", match_id, back_max);
        return;
      }
      // Needs both the countdown to be over and the last socket to be gone, so a slow attempt
      // isn't cut short by the next. If no socket can be made, gone stays true and another try
      // follows after BACK_EVERY.
      if (_back_next <= 0.0 && gone) {
        _back_next = BACK_EVERY;
        _back_sent = false;
        _make_socket();
      }
    }
  }

  // 6. The replica, by the wall clock, while its server runs it: a lost
  // match stays as it froze.
  if ((sim || brawl) && state != "rejoining" && state != "failed") {
    double step = dt;
    // The first step after a start uses dt, because _step_us may date from before a rejoin and
    // would hand the replica the whole outage as one step. _on_start() clears _stepped for this.
    if (_stepped) step = std::max(0.0, double(now - _step_us) / 1e6);
    _step_us = now;
    _stepped = true;
    if (sim) sim->update(step);
    if (brawl) brawl->update(step);
  }
  // 7. Pings.
  if (state == "playing") {
    _ping_in -= dt;
    if (_ping_in <= 0.0) {
      _ping_in = 1.0;
      // The low 32 bits of the millisecond clock, sent lowest byte first; the pong handler
      // rebuilds them in the same order.
      const uint32_t ms = uint32_t(uint64_t(now / 1000));
      const uint8_t m[5] = {NetProto::C_PING, uint8_t(ms), uint8_t(ms >> 8), uint8_t(ms >> 16),
                            uint8_t(ms >> 24)};
      send(std::span<const uint8_t>(m, 5));
    }
  }
  // 8. Traffic rates.
  _win += dt;
  if (_win >= 1.0) {
    // Divided by the window's real length, which can overshoot a second: 2048 bytes in 1.25 s give
    // 1.6.
    kb_in_s = double(_win_in) / 1024.0 / _win;
    kb_out_s = double(_win_out) / 1024.0 / _win;
    _win = 0.0;
    _win_in = _win_out = 0;
  }
}

// Once a message has set the state to failed, the rest of the same batch is ignored.
void NetClient::_handle(std::span<const uint8_t> msg) {
  if (msg.empty() || state == "failed" || _closing) return;
  switch (msg[0]) {
    case NetProto::S_QUEUE:
      queue = NetProto::json_of(msg);
      break;
    case NetProto::S_ROOM:
      room = NetProto::json_of(msg);
      break;
    case NetProto::S_START:
      _on_start(NetProto::json_of(msg));
      break;
    case NetProto::S_SNAP:
      if (sim) sim->apply(msg);
      break;
    case NetProto::S_SNAPZ:
      if (sim) {
        const std::vector<uint8_t> inner = NetProto::unzip(msg);
        if (!inner.empty()) sim->apply(inner);
      }
      break;
    case NetProto::S_BSNAP:
      if (brawl) brawl->apply(msg);
      break;
    case NetProto::S_STATS:
      stats = NetProto::json_of(msg);
      if (sim) sim->apply_stats(stats);
      if (brawl) brawl->apply_stats(stats);
      break;
    case NetProto::S_OVER: {
      const Json body = NetProto::json_of(msg);
      if (body.contains("results") && body["results"].is_array())
        results = body["results"];
      else if (body.contains("board") && body["board"].is_array())
        results = body["board"];
      else
        results = Json::array();
      if (brawl) brawl->apply_over(body);
      state = "over";
      break;
    }
    case NetProto::S_PONG: {
      if (msg.size() < 5) break;
      const uint32_t echo = uint32_t(msg[1]) | (uint32_t(msg[2]) << 8) | (uint32_t(msg[3]) << 16) |
                            (uint32_t(msg[4]) << 24);
      const uint32_t now_ms = uint32_t(uint64_t(_now_us() / 1000));
      // Unsigned subtraction stays right when the 32-bit clock wraps: an echo of 0xFFFFFFF0 read
      // at 0x10 gives 32 ms.
      rtt_ms = double(uint32_t(now_ms - echo));
      const double s = rtt_ms / 1000.0;
      if (sim) {
        // The first sample is taken whole, later ones move the value by 30 percent of the
        // difference: 100 ms followed by a 200 ms sample gives 130 ms.
        sim->rtt = sim->rtt_measured ? sim->rtt + 0.3 * (s - sim->rtt) : s;
        sim->rtt_measured = true;
      }
      if (brawl) brawl->set_rtt(brawl->rtt_measured() ? brawl->rtt() + 0.3 * (s - brawl->rtt()) : s);
      break;
    }
    case NetProto::S_TRAIL:
      _on_trail(NetProto::json_of(msg));
      break;
    case NetProto::S_FULL: {
      const Json body = NetProto::json_of(msg);
      std::string why = json_str(body, "reason", "");
      // A missing or overlong reason becomes "full", so error is never empty here and stays within
      // 64 characters.
      if (why.empty() || why.size() > 64) why = "full";
      state = "failed";
      error = why;
      log::f("NET", "refused: %s", why);
      break;
    }
    default:
      break;
  }
}

void NetClient::_on_start(const Json& rec) {
  const int64_t m = match_of(rec);
  // A start for the match already held is a rejoin: the replica and ticket are kept and the
  // replica is only told. A record without a valid id gives -1 and always builds a new replica.
  const bool same = m >= 0 && m == match_id;
  if (is_arena(rec)) {
    start = rec;
    if (brawl && same) {
      brawl->rejoined();
      ++rejoins;
      _stepped = false;
    } else {
      match_id = m;
      ticket = ticket_of(rec);
      brawl.reset();
      if (arena_maker())
        brawl = arena_maker()(rec, [this](std::span<const uint8_t> b) { send(b); });
      else
        log::line("NET", "arena start without an arena replica: its snapshots are dropped");
      _stepped = false;
    }
  } else {
    if (json_str(rec, "battle", "") == "trail") back_max = BACK_MAX_TRAIL;
    start = rec;
    if (sim && same) {
      sim->rejoined();
      ++rejoins;
      _stepped = false;
    } else {
      match_id = m;
      ticket = ticket_of(rec);
      // The callback holds this client's address, so the replica must not send after the client is
      // gone.
      sim = std::make_unique<NetSim>(rec, [this](std::span<const uint8_t> b) { send(b); });
      _stepped = false;
    }
  }
  if (state == "rejoining") log::f("NET", "match %d: rejoined", match_id);
  state = "playing";
  _ping_in = 0.0;
}

// A run may come without its ground, in which case the last one is carried over; ground_new is set
// only when the run brought its own or none was held. Cues and events are appended for the reader
// to consume, while run and paid replace the previous values.
void NetClient::_on_trail(const Json& body) {
  if (body.contains("run") && body["run"].is_object()) {
    Json run = body["run"];
    const bool had = trail.is_object() && trail.contains("ground");
    if (!run.contains("ground") && had) {
      run["ground"] = trail["ground"];
    } else {
      run["ground_new"] = true;
    }
    trail = std::move(run);
    ++trail_n;
  }
  if (body.contains("cues") && body["cues"].is_array())
    for (const Json& c : body["cues"]) trail_cues.push_back(c);
  if (body.contains("ev") && body["ev"].is_array())
    for (const Json& e : body["ev"]) trail_events.push_back(e);
  if (body.contains("paid") && body["paid"].is_object()) trail_paid = body["paid"];
}

}  // namespace qv
