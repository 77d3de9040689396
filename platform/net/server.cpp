// The Asio side of the server: HTTP/1.1 with keep-alive and WebSocket peers
// on one listener. Beast is compiled here and in client.cpp only.
#include <openssl/ssl.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "core/log.hpp"
#include "platform/net/asio_detail.hpp"
#include "platform/net/server.hpp"

namespace qv::net {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

namespace {

struct Session;
struct Peer;

// One counted connection; the count falls when the last holder lets go.
struct Slot {
  std::weak_ptr<Server::State> server;
  ~Slot();
};

std::string_view sv(beast::string_view s) { return {s.data(), s.size()}; }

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
  explicit State(Loop& l) : io(l.impl().io) {}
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
  PeerId next_peer = 1;
  std::unordered_map<PeerId, std::shared_ptr<Peer>> peers;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;

  void accept_next();
};

struct Responder::State {
  std::shared_ptr<Session> session;  // held until answered: nothing else keeps it
  uint64_t serial = 0;
  bool answered = false;
  ~State();
};

Slot::~Slot() {
  if (auto s = server.lock()) {
    if (s->conns > 0) --s->conns;
    if (s->conns < s->opt.max_connections) s->cap_logged = false;
  }
}

namespace {

// ---------------------------------------------------------------- WebSocket peer

struct Peer : std::enable_shared_from_this<Peer>,
              detail::EitherStream<websocket::stream<tcp::socket>,
                                   websocket::stream<beast::ssl_stream<tcp::socket>>> {
  explicit Peer(asio::io_context& io) : stuck(io) {}
  ~Peer() { tls.reset(); }  // before the context it was made from
  PeerId id = 0;
  std::weak_ptr<Server::State> server;
  std::shared_ptr<Slot> slot;
  std::shared_ptr<ssl::context> ctx;
  beast::flat_buffer rbuf;
  std::deque<std::pair<std::string, bool>> out;
  size_t out_bytes = 0;
  size_t limit = 0;
  int stuck_ms = 10000;
  bool opened = false;
  bool ended = false;
  bool writing = false;
  bool reading = false;
  bool closing = false;
  bool close_sent = false;
  bool over = false;
  int close_code = 1000;
  std::string close_reason;
  asio::steady_timer stuck;

  void kill() {
    error_code e;
    lowest().close(e);
    stuck.cancel();
  }

  void end(const error_code& ec) {
    if (ended) return;
    ended = true;
    int code = 1006;
    std::string why;
    with([&](auto& w) { std::tie(code, why) = detail::close_of(w); });
    if (ec == websocket::error::message_too_big) code = 1009;
    if (ec == websocket::condition::protocol_violation) code = 1002;
    if (code == 1006 && close_sent) code = close_code;
    kill();
    auto s = server.lock();
    if (!s) return;
    s->peers.erase(id);
    slot.reset();
    if (ec == beast::error::timeout) qv::log::f("NET", "peer %d closed: silent", int(id));
    if (ec == websocket::error::message_too_big) qv::log::f("NET", "peer %d closed: message over the limit", int(id));
    if (opened && s->alive && s->h.closed) s->h.closed(id, code, why);
  }

  void read() {
    if (ended || reading) return;
    reading = true;
    auto self = shared_from_this();
    with([&](auto& w) {
      w.async_read(rbuf, [self, &w](const error_code& ec, size_t) {
        self->reading = false;
        if (self->ended) return;
        if (ec) return self->end(ec);
        auto s = self->server.lock();
        if (!s || !s->alive) return;
        auto data = rbuf_view(self->rbuf);
        if (s->h.message) s->h.message(self->id, data, !w.got_text());
        self->rbuf.consume(self->rbuf.size());
        self->read();
      });
    });
  }

  static std::string_view rbuf_view(beast::flat_buffer& b) {
    auto d = b.data();
    return std::string_view(static_cast<const char*>(d.data()), d.size());
  }

  bool send(std::string_view data, bool binary) {
    if (ended || !opened || closing) return false;
    if (out_bytes + data.size() > limit) {
      if (!over) {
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
      return false;
    }
    out.emplace_back(std::string(data), binary);
    out_bytes += data.size();
    pump();
    return true;
  }

  void pump() {
    if (ended || writing) return;
    auto self = shared_from_this();
    if (out.empty()) {
      if (!closing || close_sent) return;
      close_sent = true;
      writing = true;
      with([&](auto& w) {
        w.async_close(websocket::close_reason(websocket::close_code(close_code), close_reason),
                      [self](const error_code& ec) {
                        self->writing = false;
                        if (self->ended) return;
                        if (ec || !self->reading) self->end(ec ? ec : websocket::error::closed);
                      });
      });
      return;
    }
    writing = true;
    with([&](auto& w) {
      w.binary(out.front().second);
      w.async_write(asio::buffer(out.front().first), [self](const error_code& ec, size_t) {
        self->writing = false;
        if (self->ended) return;
        if (ec) return self->end(ec);
        self->out_bytes -= self->out.front().first.size();
        self->out.pop_front();
        if (self->over && self->out_bytes <= self->limit / 2) {
          self->over = false;
          self->stuck.cancel();
        }
        self->pump();
      });
    });
  }

  void close(int code, std::string_view reason) {
    if (ended || closing) return;
    closing = true;
    close_code = detail::sendable_close(code);
    close_reason = std::string(reason.substr(0, 123));
    pump();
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
  std::string remote;
  uint64_t serial = 0;
  bool keep = false;
  bool done = false;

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
    remote = [&] {
      error_code e;
      auto ep = lowest().remote_endpoint(e);
      return e ? std::string() : ep.address().to_string();
    }();
    error_code e;
    lowest().set_option(tcp::no_delay(true), e);
    if (!tls) return idle(s->opt);
    arm(s->opt.request_ms);
    auto self = shared_from_this();
    tls->async_handshake(ssl::stream_base::server, [self](const error_code& ec) {
      if (self->done) return;
      if (ec) return self->close();
      auto s = self->server.lock();
      if (!s) return self->close();
      self->idle(s->opt);
    });
  }

  // Keep-alive: nothing begun yet, so only the idle limit runs. The first
  // bytes are read rather than waited for: under TLS they may already sit
  // in the stream's own buffer, where the socket shows nothing.
  void idle(const ServerOptions& opt) {
    if (done) return;
    if (buf.size() > 0) return begin(opt);
    arm(opt.idle_ms);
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
    arm(opt.request_ms);  // a begun request must be finished in time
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
    if (websocket::is_upgrade(req)) return upgrade(s);
    if (head->content_length() && *head->content_length() > s->opt.max_body) return reply(413, "", false);
    full.emplace(std::move(*head));
    head.reset();
    full->body_limit(s->opt.max_body);
    if (full->is_done()) return on_body({});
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
        auto s = self->server.lock();
        if (!s || !s->alive) return self->close();
        self->idle(s->opt);
      });
    });
  }

  void upgrade(const std::shared_ptr<Server::State>& s) {
    auto& req = head->get();
    UpgradeRequest u;
    if (!split_target(sv(req.target()), u.path, u.query)) return reply(400, "", false);
    u.headers = headers_of(req);
    u.remote = remote;
    u.peer = s->next_peer;
    int status = s->h.upgrade ? s->h.upgrade(u) : 404;
    if (done || !s->alive) return;
    if (status != 101) return reply(status < 100 || status > 999 ? 403 : status, "", false);
    ++s->next_peer;
    timer.cancel();
    auto p = std::make_shared<Peer>(s->io);
    p->id = u.peer;
    p->server = s;
    p->slot = std::move(slot);
    p->limit = s->opt.ws_max_outbound;
    p->stuck_ms = s->opt.ws_stuck_ms;
    p->ctx = ctx;
    if (tls)
      p->tls.emplace(std::move(*tls));
    else
      p->plain.emplace(std::move(*plain));
    done = true;  // the socket now belongs to the peer
    s->peers[p->id] = p;
    websocket::stream_base::timeout t{};
    t.handshake_timeout = std::chrono::milliseconds(s->opt.request_ms);
    t.idle_timeout = std::chrono::milliseconds(s->opt.ws_silence_ms);
    t.keep_alive_pings = true;
    size_t max_message = s->opt.ws_max_message;
    auto taken = head->release();
    p->with([&](auto& w) {
      w.set_option(t);
      w.read_message_max(max_message);
      w.async_accept(taken, [p](const error_code& ec) {
        if (p->ended) return;
        auto srv = p->server.lock();
        if (ec || !srv || !srv->alive) {
          p->ended = true;
          p->kill();
          if (srv) srv->peers.erase(p->id);
          return;
        }
        p->opened = true;
        if (srv->h.opened) srv->h.opened(p->id);
        p->read();
        p->pump();
      });
    });
  }
};

}  // namespace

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
      if (self->conns >= self->opt.max_connections) {
        if (!self->cap_logged) {
          qv::log::f("NET", "connection cap %d reached: new connections are closed", int(self->opt.max_connections));
          self->cap_logged = true;
        }
        error_code e;
        sock.close(e);
      } else {
        ++self->conns;
        auto slot = std::make_shared<Slot>();
        slot->server = self;
        auto sess = std::make_shared<Session>(self->io);
        sess->server = self;
        sess->slot = slot;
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
  _s->port = 0;
}

bool Server::send_text(PeerId peer, std::string_view text) {
  auto it = _s->peers.find(peer);
  return it != _s->peers.end() && it->second->send(text, false);
}

bool Server::send_binary(PeerId peer, std::string_view bytes) {
  auto it = _s->peers.find(peer);
  return it != _s->peers.end() && it->second->send(bytes, true);
}

void Server::close(PeerId peer, int code, std::string_view reason) {
  auto it = _s->peers.find(peer);
  if (it != _s->peers.end()) it->second->close(code, reason);
}

size_t Server::queued_bytes(PeerId peer) const {
  auto it = _s->peers.find(peer);
  return it == _s->peers.end() ? 0 : it->second->out_bytes;
}

size_t Server::connections() const { return _s->conns; }
size_t Server::peers() const { return _s->peers.size(); }
uint64_t Server::accepted() const { return _s->accepted; }

}  // namespace qv::net
