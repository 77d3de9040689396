// The Asio side of the server: HTTP/1.1 with keep-alive and WebSocket peers
// on one listener. Beast is compiled here and in client.cpp only; its HTTP
// parser reads the upgrade, the frames after it are our own (ws_frame).
#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "platform/net/asio_detail.hpp"
#include "platform/net/server.hpp"
#include "platform/net/ws_frame.hpp"

namespace qv::net {

namespace {

struct Session;
struct Peer;

// One counted connection; the count falls when the last holder lets go.
struct Slot {
  std::weak_ptr<Server::State> server;
  std::string addr;  // counted under its address when not empty
  ~Slot();
};

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

// An IPv4 address that came mapped into IPv6 (a dual-stack listener) as itself.
asio::ip::address plain(const asio::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

std::string key_of(const asio::ip::address& a0) {
  const asio::ip::address a = plain(a0);
  if (a.is_v4()) return a.to_string();
  auto bytes = a.to_v6().to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return asio::ip::address_v6(bytes).to_string() + "/64";
}

std::optional<asio::ip::address> parse_address(std::string_view text) {
  error_code e;
  auto a = asio::ip::make_address(std::string(text), e);
  if (e) return std::nullopt;
  return plain(a);
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool port_ok(std::string_view p) { return all_digits(p) && p.size() <= 5 && std::stoi(std::string(p)) <= 65535; }

// One X-Forwarded-For entry: a bare address, IPv4 with a port, or IPv6 in
// brackets with a port or without (proxies write all of these).
std::optional<asio::ip::address> entry_address(std::string_view v) {
  if (v.empty() || v.size() > 64) return std::nullopt;
  error_code e;
  if (v.front() == '[') {
    const size_t close = v.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view after = v.substr(close + 1);
    if (!after.empty() && (after.front() != ':' || !port_ok(after.substr(1)))) return std::nullopt;
    auto a = asio::ip::make_address_v6(std::string(v.substr(1, close - 1)), e);
    if (e) return std::nullopt;
    return plain(a);
  }
  const size_t colon = v.find(':');
  if (colon != std::string_view::npos && v.find(':', colon + 1) == std::string_view::npos) {
    if (!port_ok(v.substr(colon + 1))) return std::nullopt;
    auto a = asio::ip::make_address_v4(std::string(v.substr(0, colon)), e);
    if (e) return std::nullopt;
    return a;
  }
  return parse_address(v);  // a bare IPv6 address has colons of its own
}

// The first `bits` bits of an address's bytes, the rest cleared.
template <class Bytes>
Bytes masked(Bytes b, int bits) {
  for (int i = bits; i < int(b.size()) * 8; ++i) b[size_t(i / 8)] &= uint8_t(~(0x80 >> (i % 8)));
  return b;
}

// A proxy: one address, or every address whose first `bits` bits are those
// of `base`; an IPv4 range is held as IPv4 however it was written.
struct ProxyRange {
  asio::ip::address base;
  int bits = 0;

  bool holds(const asio::ip::address& a0) const {
    const asio::ip::address a = plain(a0);
    if (a.is_v4() != base.is_v4()) return false;
    if (a.is_v4()) return masked(a.to_v4().to_bytes(), bits) == base.to_v4().to_bytes();
    return masked(a.to_v6().to_bytes(), bits) == base.to_v6().to_bytes();
  }
};

std::optional<ProxyRange> parse_range(std::string_view text) {
  const size_t slash = text.find('/');
  error_code e;
  const asio::ip::address raw = asio::ip::make_address(std::string(text.substr(0, slash)), e);
  if (e) return std::nullopt;
  const int width = raw.is_v4() ? 32 : 128;
  ProxyRange r{plain(raw), width};
  if (slash != std::string_view::npos) {
    const std::string_view len = text.substr(slash + 1);
    if (!all_digits(len) || len.size() > 3 || std::stoi(std::string(len)) > width) return std::nullopt;
    r.bits = std::stoi(std::string(len));
  }
  if (r.base.is_v4() && raw.is_v6()) {
    // Mapped: only a range inside the mapped block is an IPv4 one.
    if (r.bits < 96) return std::nullopt;
    r.bits -= 96;
  }
  // Host bits set say something other than what the prefix takes in: such a
  // base is not held by its own range.
  if (!r.holds(r.base)) return std::nullopt;
  return r;
}

bool is_listed(const std::vector<ProxyRange>& proxies, const asio::ip::address& a) {
  return std::any_of(proxies.begin(), proxies.end(), [&](const ProxyRange& r) { return r.holds(a); });
}

// The client a proxy's X-Forwarded-For names. A proxy appends the peer it
// saw to what the client wrote, so the list (its header lines in order) is
// read from the right: listed proxies are passed over and the first other
// address is the client; a list of proxies only names its leftmost. An entry
// that is no address ends the walk with none, since nothing left of it can be
// trusted.
template <class Fields>
std::optional<asio::ip::address> forwarded_client(const Fields& f, const std::vector<ProxyRange>& proxies) {
  std::vector<std::string_view> lines;
  for (auto r = f.equal_range("X-Forwarded-For"); r.first != r.second; ++r.first) lines.push_back(sv(r.first->value()));
  std::optional<asio::ip::address> leftmost;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    std::string_view rest = *line;
    for (;;) {
      const size_t comma = rest.rfind(',');
      std::string_view v = comma == std::string_view::npos ? rest : rest.substr(comma + 1);
      while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
      while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
      auto a = entry_address(v);
      if (!a) return std::nullopt;
      if (!is_listed(proxies, *a)) return a;
      leftmost = a;
      if (comma == std::string_view::npos) break;
      rest = rest.substr(0, comma);
    }
  }
  return leftmost;
}

bool split_target(std::string_view target, std::string& path, Query& query) {
  size_t q = target.find('?');
  auto p = uri_decode(target.substr(0, q));
  if (!p || p->empty() || p->front() != '/') return false;
  path = std::move(*p);
  query.clear();
  if (q == std::string_view::npos) return true;
  auto parsed = query_parse(target.substr(q + 1));
  if (!parsed) return false;
  query = std::move(*parsed);
  return true;
}

template <class Fields>
Headers headers_of(const Fields& f) {
  Headers h;
  for (const auto& field : f) h.emplace_back(std::string(field.name_string()), std::string(field.value()));
  return h;
}

}  // namespace

struct Server::State : std::enable_shared_from_this<Server::State> {
  explicit State(Loop& l) : loop(l.impl()), io(l.impl().io) {}
  Loop::Impl& loop;
  asio::io_context& io;
  ServerOptions opt;
  ServerHandlers h;
  std::optional<tcp::acceptor> acceptor;
  std::shared_ptr<ssl::context> tls;
  bool alive = true;
  int port = 0;
  size_t conns = 0;
  uint64_t accepted = 0;
  bool cap_logged = false;
  // Open connections of each address, and the addresses at their cap whose
  // refusal was logged.
  std::unordered_map<std::string, size_t> per_addr;
  std::unordered_map<std::string, bool> addr_logged;
  std::vector<ProxyRange> proxies;
  // Requests of each proxy that named no usable client, in the minute since
  // the first: one line a minute says how many, not one a connection.
  struct Unnamed {
    int64_t since_us = 0;
    int count = 0;
    std::unique_ptr<asio::steady_timer> timer;
  };
  std::unordered_map<std::string, Unnamed> unnamed;
  PeerId next_peer = 1;
  std::unordered_map<PeerId, std::shared_ptr<Peer>> peers;
  size_t peer_objects = 0;  // alive in memory, closed or not
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  // Peers that wrote once this turn of the loop keep further frames for one
  // batch, written from the loop.
  std::vector<std::shared_ptr<Peer>> due;
  bool due_posted = false;
  // Peers that queued frames under a hold, written at its release.
  int holds = 0;
  std::vector<std::shared_ptr<Peer>> held;

  void accept_next();
  bool is_proxy(const asio::ip::address& a) const { return is_listed(proxies, a); }
  // Whether one more connection of this key fits; logs the first refusal.
  bool fits(const std::string& key) {
    if (opt.max_per_address == 0 || key.empty()) return true;
    auto it = per_addr.find(key);
    if (it == per_addr.end() || it->second < opt.max_per_address) return true;
    bool& logged = addr_logged[key];
    if (!logged) {
      qv::log::f("NET", "%d connections from %s: its new ones are closed", int(opt.max_per_address), key);
      logged = true;
    }
    return false;
  }
  // Counts the slot under `key` instead of the key it had.
  void recount(Slot& slot, const std::string& key);
  void unnamed_request(const std::string& proxy);
  void unnamed_report(const std::string& proxy, Unnamed& u);
  void defer(const std::shared_ptr<Peer>& p);
  bool send(PeerId id, std::string_view bytes, bool binary);
  void release();
};

struct Responder::State {
  std::shared_ptr<Session> session;  // held until answered: nothing else keeps it
  uint64_t serial = 0;
  bool answered = false;
  ~State();
};

namespace {

void uncount(Server::State& s, const std::string& addr) {
  if (addr.empty()) return;
  auto it = s.per_addr.find(addr);
  // Said again only once the address has let go of everything.
  if (it != s.per_addr.end() && --it->second == 0) {
    s.per_addr.erase(it);
    s.addr_logged.erase(addr);
  }
}

}  // namespace

Slot::~Slot() {
  if (auto s = server.lock()) {
    if (s->conns > 0) --s->conns;
    if (s->conns < s->opt.max_connections) s->cap_logged = false;
    uncount(*s, addr);
  }
}

void Server::State::recount(Slot& slot, const std::string& key) {
  if (opt.max_per_address == 0 || slot.addr == key) return;
  uncount(*this, slot.addr);
  slot.addr = key;
  if (!key.empty()) ++per_addr[key];
}

void Server::State::unnamed_request(const std::string& proxy) {
  constexpr int64_t kMinuteUs = 60'000'000;
  const int64_t now = qv::clock::mono_usec();
  Unnamed& u = unnamed[proxy];
  // The timer says it at the minute's end; a clock that moved on first says it here.
  if (u.count > 0 && now - u.since_us >= kMinuteUs) unnamed_report(proxy, u);
  if (u.count++ > 0) return;
  u.since_us = now;
  if (!u.timer) u.timer = std::make_unique<asio::steady_timer>(io);
  u.timer->expires_after(std::chrono::microseconds(kMinuteUs));
  std::weak_ptr<State> ws = shared_from_this();
  u.timer->async_wait([ws, proxy](const error_code& ec) {
    auto s = ws.lock();
    if (ec || !s) return;
    auto it = s->unnamed.find(proxy);
    if (it != s->unnamed.end()) s->unnamed_report(proxy, it->second);
  });
}

void Server::State::unnamed_report(const std::string& proxy, Unnamed& u) {
  if (u.count == 0) return;
  qv::log::f("NET",
             "proxy %s: %d request%s in the last minute had no usable X-Forwarded-For: counted as the proxy's own",
             proxy, u.count, u.count == 1 ? "" : "s");
  u.count = 0;
  if (u.timer) u.timer->cancel();
}

namespace {

// ---------------------------------------------------------------- WebSocket peer

// After the upgrade the peer speaks frames of our own making: whatever is
// queued while a write is under way goes out in one write, and nothing is
// allocated or re-armed per message.
struct Peer : std::enable_shared_from_this<Peer>,
              detail::EitherStream<tcp::socket, beast::ssl_stream<tcp::socket>> {
  Peer(asio::io_context& io, size_t max_message) : reader(true, max_message), stuck(io), tick(io) {}
  ~Peer() {
    tls.reset();  // before the context it was made from
    if (auto s = server.lock()) --s->peer_objects;
  }
  PeerId id = 0;
  std::weak_ptr<Server::State> server;
  std::shared_ptr<Slot> slot;
  std::shared_ptr<ssl::context> ctx;
  ws::Inbox in;
  ws::Reader reader;
  ws::Outbox out;
  static constexpr size_t kFirstRead = 4096, kInboxKeep = 16u << 10;
  size_t read_size = kFirstRead;
  size_t limit = 0;
  int stuck_ms = 10000;
  int silence_ms = 30000;
  int closing_ms = 10000;  // for the peer to answer our close frame
  bool ended = false;
  bool killed = false;
  bool reading = false;
  bool closing = false;     // nothing more may be sent
  bool close_sent = false;  // our close frame is queued
  bool got_close = false;
  bool pinged = false;
  bool silent = false;
  bool over = false;
  bool due = false;          // in the server's batch
  bool held = false;         // in the server's held list
  bool in_batch = false;     // in a Batch's list
  bool over_due = false;     // a batch refused it over its limit: the stuck timer is to arm
  bool flight_due = false;   // a batch's write was partial: the rest is to go out from the loop
  uint64_t wrote_turn = 0;  // the loop's turn of the last write made at once
  int close_code = 1000;  // the one we sent
  int peer_code = 1006;   // the one the peer sent
  int fail_code = 0;      // the peer broke the protocol or a limit
  std::string peer_reason;
  detail::Clock::time_point heard;
  asio::steady_timer stuck;
  asio::steady_timer tick;  // silence, then the closing handshake

  void kill() {
    killed = true;
    error_code e;
    lowest().close(e);
    stuck.cancel();
    tick.cancel();
  }

  void end() {
    if (ended) return;
    ended = true;
    int code = got_close ? peer_code : 1006;
    if (fail_code) code = fail_code;
    if (code == 1006 && close_sent) code = close_code;
    kill();
    auto s = server.lock();
    if (!s) return;
    s->peers.erase(id);
    slot.reset();
    if (silent) qv::log::f("NET", "peer %d closed: silent", int(id));
    if (fail_code == 1009) qv::log::f("NET", "peer %d closed: message over the limit", int(id));
    if (s->alive && s->h.closed) s->h.closed(id, code, peer_reason);
  }

  void start(const std::shared_ptr<Server::State>& s) {
    heard = detail::Clock::now();
    arm(heard + std::chrono::milliseconds(silence_ms / 2));
    if (s->h.opened) s->h.opened(id);
    if (ended || killed) return;
    process();  // frames that came right behind the upgrade request
    read();
    flush();
  }

  void arm(detail::Clock::time_point at) {
    tick.expires_at(at);
    std::weak_ptr<Peer> wp = shared_from_this();
    tick.async_wait([wp](const error_code& ec) {
      auto p = wp.lock();
      if (ec || !p || p->ended || p->killed) return;
      p->on_tick();
    });
  }

  // Pinged after half the silence limit, cut off at the whole; one timer a
  // peer, moved on only when it fires.
  void on_tick() {
    if (close_sent) return kill();  // the closing handshake ran out
    auto now = detail::Clock::now();
    auto half = std::chrono::milliseconds(silence_ms / 2);
    if (now - heard >= std::chrono::milliseconds(silence_ms)) {
      silent = true;
      return kill();
    }
    if (now - heard >= half) {
      if (!pinged) {
        pinged = true;
        out.add(ws::kPing, {});
        flush();
      }
      return arm(heard + std::chrono::milliseconds(silence_ms));
    }
    arm(heard + half);
  }

  void read() {
    if (ended || reading) return;
    reading = true;
    size_t room = make_room();
    char* at = in.data() + in.size();
    auto self = shared_from_this();
    with([&](auto& stream) {
      stream.async_read_some(asio::buffer(at, room), [self, room](const error_code& ec, size_t n) {
        self->reading = false;
        if (self->ended) return;
        if (ec) return self->end();
        self->took(n, room);
        self->read();
      });
    });
  }

  size_t make_room() {
    size_t want = read_size;
    if (reader.wanted() > in.size()) want = std::max(want, reader.wanted() - in.size());
    in.prepare(want);
    return in.room();
  }

  void took(size_t n, size_t room) {
    in.commit(n);
    heard = detail::Clock::now();
    pinged = false;
    if (n == room && read_size < (64u << 10)) read_size *= 2;
    process();
    // Grown by a burst and now empty: the room goes back, reads start small.
    if (in.trim(kInboxKeep)) read_size = kFirstRead;
  }

  void process() {
    auto s = server.lock();
    while (!ended && !killed) {
      if (reader.failed() || got_close) return in.consume(in.size());  // nothing more is taken
      size_t used = 0;
      ws::Event e = reader.next(in.data(), in.size(), used);
      switch (e.kind) {
        case ws::Event::kNone:
          in.consume(used);
          return;
        case ws::Event::kMessage:
          if (s && s->alive && s->h.message) s->h.message(id, e.data, e.binary);
          break;
        case ws::Event::kPing:
          if (!close_sent) {
            out.add(ws::kPong, e.data);
            flush();
          }
          break;
        case ws::Event::kPong:
          break;
        case ws::Event::kClose:
          got_close = true;
          peer_code = e.code;
          peer_reason = std::string(e.data);
          in.consume(used);
          if (close_sent) return end();  // the answer to ours
          closing = close_sent = true;
          close_code = peer_code;
          out.add(ws::kClose, peer_code == 1005 ? std::string() : ws::close_payload(peer_code, {}));
          return flush();  // ends once the answer is written
        case ws::Event::kFail:
          fail_code = e.code;
          in.consume(in.size());
          if (!close_sent) {
            closing = close_sent = true;
            close_code = e.code;
            out.add(ws::kClose, ws::close_payload(e.code, {}));
            arm(detail::Clock::now() + std::chrono::milliseconds(closing_ms));
          }
          return flush();
      }
      in.consume(used);
    }
  }

  bool send(std::string_view data, bool binary) {
    if (!queue(data, binary)) return false;
    flush();
    return true;
  }

  // The frame added to what waits, unless the peer is closing or over its limit.
  bool queue(std::string_view data, bool binary) {
    if (ended || killed || closing) return false;
    if (out.bytes() + data.size() > limit) {
      went_over();
      return false;
    }
    out.add(binary ? ws::kBinary : ws::kText, data);
    return true;
  }

  void went_over() {
    if (over) return;
    over = true;
    stuck.expires_after(std::chrono::milliseconds(stuck_ms));
    std::weak_ptr<Peer> wp = shared_from_this();
    stuck.async_wait([wp](const error_code& ec) {
      auto p = wp.lock();
      if (ec || !p || !p->over || p->ended) return;
      qv::log::f("NET", "peer %d closed: stuck over its outbound limit", int(p->id));
      p->kill();
    });
  }

  // A batch's write on its own thread: only the socket's plain write, which
  // touches nothing shared. False leaves the rest (a partial write, an error,
  // a timer to arm or cancel) to the loop's thread.
  bool write_now(uint64_t turn) {
    if (ended || killed) return true;
    if (over_due || !plain || closing || out.writing) return false;
    if (out.pending.empty()) return !over;
    wrote_turn = turn;
    error_code ec;
    size_t n = plain->write_some(asio::buffer(out.pending), ec);
    if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return false;  // the loop kills it
    out.took_now(n);
    if (out.writing) {
      flight_due = true;
      return false;
    }
    return !over;
  }

  // The rest of a batch's write, on the loop's thread.
  void finish_batch() {
    in_batch = false;
    if (over_due) {
      over_due = false;
      went_over();
    }
    if (flight_due) {
      flight_due = false;
      if (!ended && !killed) write_flight();
      return;
    }
    relieve();
    flush(true);
  }

  void flush(bool batch = false) {
    if (ended || killed || out.writing || out.pending.empty()) return;
    if (plain && !closing) {
      auto s = server.lock();
      if (!s) return;
      if (!batch && wrote_turn == s->loop.turn) return s->defer(shared_from_this());
      wrote_turn = s->loop.turn;
      // Straight to the socket while it takes everything: no operation to
      // start and no handler to run afterwards.
      error_code ec;
      size_t n = plain->write_some(asio::buffer(out.pending), ec);
      if (ec && ec != asio::error::would_block && ec != asio::error::try_again) return kill();  // the read ends it
      out.took_now(n);
      if (!out.writing) return relieve();
      return write_flight();
    }
    if (out.start()) write_flight();
  }

  void write_flight() {
    auto self = shared_from_this();
    with([&](auto& stream) {
      asio::async_write(stream, asio::buffer(out.flight), [self](const error_code& ec, size_t) {
        self->out.written();
        if (self->ended) return;
        if (ec) return self->end();
        self->relieve();
        if (self->got_close && self->out.pending.empty()) return self->end();  // our answer went out
        self->flush();
      });
    });
  }

  void relieve() {
    if (over && out.bytes() <= limit / 2) {
      over = false;
      stuck.cancel();
    }
  }

  void close(int code, std::string_view reason) {
    if (ended || killed || closing) return;
    closing = close_sent = true;
    close_code = detail::sendable_close(code);
    out.add(ws::kClose, ws::close_payload(close_code, reason));
    arm(detail::Clock::now() + std::chrono::milliseconds(closing_ms));
    flush();
  }
};

// ---------------------------------------------------------------- HTTP session

struct Session : std::enable_shared_from_this<Session>,
                 detail::EitherStream<tcp::socket, beast::ssl_stream<tcp::socket>> {
  explicit Session(asio::io_context& io) : timer(io) {}
  ~Session() {
    tls.reset();  // before the context it was made from
    if (auto s = server.lock()) s->sessions.erase(this);
  }
  std::weak_ptr<Server::State> server;
  std::shared_ptr<Slot> slot;
  std::shared_ptr<ssl::context> ctx;
  beast::flat_buffer buf;
  asio::steady_timer timer;
  std::optional<http::request_parser<http::empty_body>> head;
  std::optional<http::request_parser<http::string_body>> full;
  http::response<http::string_body> res;
  std::string remote;  // as reported: the peer's, or the client a proxy names
  std::optional<asio::ip::address> peer;
  bool proxied = false;  // the peer is one of the proxies
  uint64_t serial = 0;
  bool keep = false;
  bool done = false;
  bool served = false;  // a request was answered: the idle limit applies from then on

  void close() {
    if (done) return;
    done = true;
    timer.cancel();
    error_code e;
    lowest().shutdown(tcp::socket::shutdown_both, e);
    lowest().close(e);
  }

  void arm(int ms) {
    timer.expires_after(std::chrono::milliseconds(ms));
    std::weak_ptr<Session> ws = shared_from_this();
    timer.async_wait([ws](const error_code& ec) {
      auto self = ws.lock();
      if (ec || !self) return;
      self->close();
    });
  }

  void start(const std::shared_ptr<Server::State>& s) {
    remote = peer ? peer->to_string() : std::string();
    error_code e;
    lowest().set_option(tcp::no_delay(true), e);
    if (!tls) return idle(s->opt);
    arm(header_time(s->opt));
    auto self = shared_from_this();
    tls->async_handshake(ssl::stream_base::server, [self](const error_code& ec) {
      if (self->done) return;
      if (ec) return self->close();
      auto s = self->server.lock();
      if (!s) return self->close();
      self->idle(s->opt);
    });
  }

  static int header_time(const ServerOptions& opt) {
    return std::max(1, std::min({opt.header_ms, opt.request_ms, opt.idle_ms}));
  }

  // Nothing begun yet: a new connection has the head's short time to start
  // one, a kept-alive one the idle limit. The first bytes are read rather
  // than waited for: under TLS they may already sit in the stream's own
  // buffer, where the socket shows nothing.
  void idle(const ServerOptions& opt) {
    if (done) return;
    if (buf.size() > 0) return begin(opt);
    arm(served ? opt.idle_ms : header_time(opt));
    auto self = shared_from_this();
    with([&](auto& stream) {
      stream.async_read_some(buf.prepare(4096), [self](const error_code& ec, size_t n) {
        if (self->done) return;
        auto s = self->server.lock();
        if (ec || !s || !s->alive) return self->close();
        self->buf.commit(n);
        self->begin(s->opt);
      });
    });
  }

  void begin(const ServerOptions& opt) {
    arm(header_time(opt));  // a begun request's head must be in soon
    head.emplace();
    head->header_limit(std::uint32_t(opt.max_header));
    head->body_limit(opt.max_body);
    auto self = shared_from_this();
    with([&](auto& stream) {
      http::async_read_header(stream, buf, *head, [self](const error_code& ec, size_t) { self->on_header(ec); });
    });
  }

  void on_header(const error_code& ec) {
    if (done) return;
    auto s = server.lock();
    if (!s || !s->alive) return close();
    if (ec == http::error::header_limit) return reply(431, "", false);
    if (ec == http::error::body_limit) return reply(413, "", false);
    if (ec == http::error::end_of_stream || ec == asio::error::operation_aborted || ec == asio::error::eof ||
        ec == asio::error::connection_reset)
      return close();
    if (ec) return reply(400, "", false);
    auto& req = head->get();
    if (proxied && !forwarded(*s, req)) return reply(503, "", false);
    if (is_upgrade(req)) return upgrade(s);
    if (head->content_length() && *head->content_length() > s->opt.max_body) return reply(413, "", false);
    full.emplace(std::move(*head));
    head.reset();
    full->body_limit(s->opt.max_body);
    if (full->is_done()) return on_body({});
    arm(s->opt.request_ms);  // the body has the longer time
    auto self = shared_from_this();
    with([&](auto& stream) {
      http::async_read(stream, buf, *full, [self](const error_code& e, size_t) { self->on_body(e); });
    });
  }

  void on_body(const error_code& ec) {
    if (done) return;
    auto s = server.lock();
    if (!s || !s->alive) return close();
    if (ec == http::error::body_limit) return reply(413, "", false);
    if (ec == http::error::end_of_stream || ec == asio::error::eof || ec == asio::error::connection_reset)
      return close();
    if (ec) return reply(400, "", false);
    timer.cancel();
    auto msg = full->release();
    full.reset();
    ServerRequest r;
    if (!split_target(sv(msg.target()), r.path, r.query)) return reply(400, "", false);
    r.method = std::string(msg.method_string());
    r.headers = headers_of(msg);
    r.body = std::move(msg.body());
    r.remote = remote;
    keep = msg.keep_alive();
    ++serial;
    auto rs = std::make_shared<Responder::State>();
    rs->session = shared_from_this();
    rs->serial = serial;
    if (!s->h.request) {
      rs->answered = true;
      return reply(404, "", keep);
    }
    s->h.request(r, Responder(rs));
  }

  void reply(int status, std::string body, bool keep_alive, const Headers& extra = {},
             std::string content_type = {}) {
    if (done) return;
    timer.cancel();
    res = {};
    res.version(11);
    res.result(unsigned(status >= 100 && status <= 999 ? status : 500));
    for (const auto& [k, v] : extra) res.set(k, v);
    if (!content_type.empty() && res.find(http::field::content_type) == res.end())
      res.set(http::field::content_type, content_type);
    res.body() = std::move(body);
    res.keep_alive(keep_alive);
    res.prepare_payload();
    auto self = shared_from_this();
    with([&](auto& stream) {
      http::async_write(stream, res, [self, keep_alive](const error_code& ec, size_t) {
        if (self->done) return;
        if (ec || !keep_alive) return self->close();
        self->served = true;
        auto s = self->server.lock();
        if (!s || !s->alive) return self->close();
        self->idle(s->opt);
      });
    });
  }

  // A proxy's request: the client its X-Forwarded-For names is the remote
  // and is counted for the cap (a kept-alive connection may carry another
  // client's next request). False when that client is at its cap.
  bool forwarded(Server::State& s, const http::request<http::empty_body>& req) {
    auto client = forwarded_client(req, s.proxies);
    if (!client) {
      s.unnamed_request(peer->to_string());
      client = peer;
    }
    const std::string key = key_of(*client);
    if (slot && slot->addr != key) {
      if (!s.fits(key)) return false;
      s.recount(*slot, key);
    }
    remote = client->to_string();
    return true;
  }

  static bool is_upgrade(const http::request<http::empty_body>& req) {
    auto conn = req[http::field::connection];
    auto up = req[http::field::upgrade];
    return req.method() == http::verb::get && req.version() == 11 &&
           ws::has_token(std::string_view(conn.data(), conn.size()), "upgrade") &&
           ws::has_token(std::string_view(up.data(), up.size()), "websocket");
  }

  void upgrade(const std::shared_ptr<Server::State>& s) {
    auto& req = head->get();
    UpgradeRequest u;
    if (!split_target(sv(req.target()), u.path, u.query)) return reply(400, "", false);
    std::string key(sv(req[http::field::sec_websocket_key]));
    if (!ws::key_ok(key)) return reply(400, "", false);
    if (sv(req[http::field::sec_websocket_version]) != "13")
      return reply(426, "", false, {{"Sec-WebSocket-Version", "13"}});
    u.headers = headers_of(req);
    u.remote = remote;
    u.peer = s->next_peer;
    int status = s->h.upgrade ? s->h.upgrade(u) : 404;
    if (done || !s->alive) return;
    if (status != 101) return reply(status < 100 || status > 999 ? 403 : status, "", false);
    ++s->next_peer;
    timer.cancel();
    auto p = std::make_shared<Peer>(s->io, s->opt.ws_max_message);
    p->id = u.peer;
    p->server = s;
    ++s->peer_objects;
    p->slot = std::move(slot);
    p->limit = s->opt.ws_max_outbound;
    p->stuck_ms = s->opt.ws_stuck_ms;
    p->silence_ms = std::max(2, s->opt.ws_silence_ms);
    p->closing_ms = std::max(1, std::min(s->opt.request_ms, s->opt.ws_silence_ms));
    p->ctx = ctx;
    if (tls) {
      p->tls.emplace(std::move(*tls));
    } else {
      p->plain.emplace(std::move(*plain));
      error_code e;
      p->plain->non_blocking(true, e);  // for the writes made at once
    }
    done = true;  // the socket now belongs to the peer
    // A client may send its first frames right behind the request.
    auto rest = buf.data();
    p->in.append(static_cast<const char*>(rest.data()), rest.size());
    buf.consume(buf.size());
    p->out.pending = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                     "Sec-WebSocket-Accept: " + ws::accept_key(key) + "\r\n\r\n";
    s->peers[p->id] = p;
    p->start(s);
  }
};

}  // namespace

void Server::State::defer(const std::shared_ptr<Peer>& p) {
  if (p->due) return;
  p->due = true;
  due.push_back(p);
  if (due_posted) return;
  due_posted = true;
  std::weak_ptr<State> ws = shared_from_this();
  asio::post(io, [ws] {
    auto s = ws.lock();
    if (!s) return;
    s->due_posted = false;
    auto list = std::move(s->due);
    s->due.clear();
    for (auto& p : list) {
      p->due = false;
      p->flush(true);
    }
    // Keep the room but not the peers: a closed peer must not outlive its turn here.
    list.clear();
    if (s->due.empty() && list.capacity() > s->due.capacity()) s->due.swap(list);
  });
}

bool Server::State::send(PeerId id, std::string_view bytes, bool binary) {
  auto it = peers.find(id);
  if (it == peers.end()) return false;
  Peer& p = *it->second;
  if (holds == 0) return p.send(bytes, binary);
  if (!p.queue(bytes, binary)) return false;
  if (!p.held) {
    p.held = true;
    held.push_back(it->second);
  }
  return true;
}

void Server::State::release() {
  if (holds == 0 || --holds > 0) return;
  auto list = std::move(held);
  held.clear();
  for (auto& p : list) {
    p->held = false;
    p->flush(true);
  }
  // The room stays for the next hold; the peers do not.
  list.clear();
  if (held.empty() && list.capacity() > held.capacity()) held.swap(list);
}

struct Server::Batch::Impl {
  std::shared_ptr<State> s;
  std::vector<std::shared_ptr<Peer>> peers;  // those this batch queued for (or refused over the limit)
  std::vector<std::shared_ptr<Peer>> later;  // what finish() completes
};

Server::Batch::Batch(Server& server) : _i(std::make_unique<Impl>()) { _i->s = server._s; }

Server::Batch::~Batch() {
  for (auto& p : _i->peers) p->in_batch = false;
  for (auto& p : _i->later) p->in_batch = false;
}

bool Server::Batch::send_binary(PeerId id, std::string_view bytes) {
  // Only reads of the server's tables: the loop's thread changes them only
  // while no batch is being filled.
  auto it = _i->s->peers.find(id);
  if (it == _i->s->peers.end()) return false;
  Peer& p = *it->second;
  if (p.ended || p.killed || p.closing) return false;
  bool ok = true;
  if (p.out.bytes() + bytes.size() > p.limit) {
    if (!p.over) p.over_due = true;
    ok = false;
  } else {
    p.out.add(ws::kBinary, bytes);
  }
  if (!p.in_batch) {
    p.in_batch = true;
    _i->peers.push_back(it->second);
  }
  return ok;
}

void Server::Batch::write() {
  const uint64_t turn = _i->s->loop.turn;
  for (auto& p : _i->peers) {
    if (p->write_now(turn)) {
      p->in_batch = false;
      continue;
    }
    _i->later.push_back(std::move(p));
  }
  _i->peers.clear();
}

void Server::Batch::finish() {
  write();  // anything queued since
  for (auto& p : _i->later) p->finish_batch();
  _i->later.clear();
}

Responder::State::~State() {
  if (answered || !session) return;
  if (session->serial == serial) session->reply(500, "", false);
}

void Responder::send(ServerResponse r) {
  if (!_s || _s->answered) return;
  _s->answered = true;
  auto s = std::move(_s->session);
  if (!s || s->serial != _s->serial) return;
  s->reply(r.status, std::move(r.body), s->keep, r.headers);
}

void Responder::send(int status, std::string body, std::string content_type) {
  if (!_s || _s->answered) return;
  _s->answered = true;
  auto s = std::move(_s->session);
  if (!s || s->serial != _s->serial) return;
  s->reply(status, std::move(body), s->keep, {}, std::move(content_type));
}

bool Responder::answered() const { return !_s || _s->answered; }

void Server::State::accept_next() {
  if (!acceptor || !acceptor->is_open()) return;
  auto self = shared_from_this();
  acceptor->async_accept([self](const error_code& ec, tcp::socket sock) {
    if (!self->alive || !self->acceptor || !self->acceptor->is_open()) return;
    if (!ec) {
      ++self->accepted;
      std::optional<asio::ip::address> peer;
      {
        error_code e;
        auto ep = sock.remote_endpoint(e);
        if (!e) peer = plain(ep.address());
      }
      // A proxy's connections are counted once their requests name the client.
      const bool proxied = peer && self->is_proxy(*peer);
      std::string addr;
      if (self->opt.max_per_address > 0 && peer && !proxied) addr = key_of(*peer);
      if (self->conns >= self->opt.max_connections) {
        if (!self->cap_logged) {
          qv::log::f("NET", "connection cap %d reached: new connections are closed", int(self->opt.max_connections));
          self->cap_logged = true;
        }
        error_code e;
        sock.close(e);
      } else if (!self->fits(addr)) {
        error_code e;
        sock.close(e);
      } else {
        ++self->conns;
        auto slot = std::make_shared<Slot>();
        slot->server = self;
        if (!addr.empty()) {
          ++self->per_addr[addr];
          slot->addr = std::move(addr);
        }
        auto sess = std::make_shared<Session>(self->io);
        sess->server = self;
        sess->slot = slot;
        sess->peer = peer;
        sess->proxied = proxied;
        if (self->tls) {
          sess->ctx = self->tls;
          sess->tls.emplace(std::move(sock), *self->tls);
        } else {
          sess->plain.emplace(std::move(sock));
        }
        self->sessions[sess.get()] = sess;
        sess->start(self);
      }
    } else if (ec == asio::error::operation_aborted) {
      return;
    }
    self->accept_next();
  });
}

std::string address_key(std::string_view address) {
  auto a = parse_address(address);
  return a ? key_of(*a) : std::string();
}

std::string forwarded_address(std::string_view entry) {
  auto a = entry_address(entry);
  return a ? a->to_string() : std::string();
}

bool proxy_range_ok(std::string_view text) { return parse_range(text).has_value(); }

Server::Server(Loop& loop) : _s(std::make_shared<State>(loop)) {}

Server::~Server() {
  _s->alive = false;
  stop();
  _s->h = {};
}

void Server::set_handlers(ServerHandlers h) { _s->h = std::move(h); }

bool Server::listen(const ServerOptions& opt, std::string* why) {
  stop();
  _s->opt = opt;
  _s->proxies.clear();
  for (const std::string& p : opt.proxies) {
    if (auto r = parse_range(p)) {
      _s->proxies.push_back(*r);
    } else {
      qv::log::f("NET", "proxy %s is no address or range: left out", p);
    }
  }
  auto fail = [&](const std::string& what) {
    if (why) *why = what;
    qv::log::f("NET", "could not listen on %s:%d: %s", opt.bind, opt.port, what);
    _s->acceptor.reset();
    return false;
  };
  if (opt.port < 0 || opt.port > 65535) return fail("bad port");
  if (!opt.tls_cert_pem.empty() || !opt.tls_key_pem.empty()) {
    auto ctx = std::make_shared<ssl::context>(ssl::context::tls_server);
    SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
    ctx->set_options(ssl::context::default_workarounds | ssl::context::no_compression |
                     ssl::context::single_dh_use);
    error_code ec;
    ctx->use_certificate_chain(asio::buffer(opt.tls_cert_pem), ec);
    if (!ec) ctx->use_private_key(asio::buffer(opt.tls_key_pem), ssl::context::pem, ec);
    if (ec) return fail("bad certificate or key");
    _s->tls = ctx;
  } else {
    _s->tls.reset();
  }
  error_code ec;
  asio::ip::address addr;
  if (opt.bind == "*") {
    addr = asio::ip::address_v6::any();
  } else {
    addr = asio::ip::make_address(opt.bind, ec);
    if (ec) return fail("bad address " + opt.bind);
  }
  tcp::endpoint ep(addr, uint16_t(opt.port));
  _s->acceptor.emplace(_s->io);
  _s->acceptor->open(ep.protocol(), ec);
  if (ec) return fail(ec.message());
  if (opt.bind == "*") _s->acceptor->set_option(asio::ip::v6_only(false), ec);
  _s->acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
  _s->acceptor->bind(ep, ec);
  if (ec && opt.bind == "*") {
    // No IPv6 on this host: every IPv4 address instead.
    _s->acceptor.emplace(_s->io);
    ep = tcp::endpoint(asio::ip::address_v4::any(), uint16_t(opt.port));
    _s->acceptor->open(ep.protocol(), ec);
    if (!ec) _s->acceptor->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) _s->acceptor->bind(ep, ec);
  }
  if (ec) return fail(ec.message());
  _s->acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return fail(ec.message());
  _s->port = _s->acceptor->local_endpoint(ec).port();
  _s->accept_next();
  if (why) why->clear();
  return true;
}

int Server::port() const { return _s->port; }

void Server::stop() {
  if (_s->acceptor) {
    error_code ec;
    _s->acceptor->close(ec);
  }
  auto sessions = _s->sessions;
  for (auto& [raw, w] : sessions)
    if (auto sess = w.lock()) sess->close();
  auto peers = _s->peers;
  for (auto& [id, p] : peers) p->kill();
  for (auto& p : _s->held) p->held = false;
  _s->held.clear();
  for (auto& [proxy, u] : _s->unnamed) _s->unnamed_report(proxy, u);  // what the minute had so far
  _s->port = 0;
}

bool Server::send_text(PeerId peer, std::string_view text) { return _s->send(peer, text, false); }

bool Server::send_binary(PeerId peer, std::string_view bytes) { return _s->send(peer, bytes, true); }

void Server::hold() { ++_s->holds; }

void Server::release() { _s->release(); }

void Server::close(PeerId peer, int code, std::string_view reason) {
  auto it = _s->peers.find(peer);
  if (it != _s->peers.end()) it->second->close(code, reason);
}

size_t Server::queued_bytes(PeerId peer) const {
  auto it = _s->peers.find(peer);
  return it == _s->peers.end() ? 0 : it->second->out.bytes();
}

size_t Server::connections() const { return _s->conns; }
size_t Server::peers() const { return _s->peers.size(); }
size_t Server::peers_held() const { return _s->peer_objects; }
uint64_t Server::accepted() const { return _s->accepted; }

}  // namespace qv::net
