// The Asio side of the client half: the loop, the HTTP client and the
// WebSocket client. Beast is compiled here and in server.cpp only.
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <deque>
#include <mutex>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "core/log.hpp"
#include "platform/net/asio_detail.hpp"
#include "platform/net/http.hpp"
#include "platform/net/inflate.hpp"
#include "platform/net/url.hpp"
#include "platform/net/websocket.hpp"

namespace qv::net {

namespace asio = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;
using error_code = boost::system::error_code;

// ---------------------------------------------------------------- loop

Loop::Loop() : _impl(std::make_unique<Impl>()) {}
Loop::~Loop() = default;

Loop& Loop::main() {
  // Never destroyed: sockets of static owners may outlive the end of main().
  static Loop* loop = new Loop;
  return *loop;
}

size_t Loop::poll() {
  size_t n = _impl->io.poll();
  if (_impl->io.stopped()) _impl->io.restart();
  return n;
}

size_t Loop::wait(int max_ms) {
  size_t n = _impl->io.run_one_for(std::chrono::milliseconds(max_ms < 0 ? 0 : max_ms));
  n += _impl->io.poll();
  if (_impl->io.stopped()) _impl->io.restart();
  return n;
}

std::string header_value(const Headers& h, std::string_view name) {
  for (const auto& [k, v] : h) {
    if (k.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i)
      same = std::tolower(static_cast<unsigned char>(k[i])) == std::tolower(static_cast<unsigned char>(name[i]));
    if (same) return v;
  }
  return {};
}

// ---------------------------------------------------------------- TLS

namespace detail {

std::shared_ptr<ssl::context> client_tls(const std::string& extra_ca_pem) {
  static std::mutex mu;
  static std::shared_ptr<ssl::context> system_only;
  std::lock_guard<std::mutex> lock(mu);
  if (extra_ca_pem.empty() && system_only) return system_only;
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
  ctx->set_options(ssl::context::default_workarounds | ssl::context::no_compression);
  error_code ec;
  ctx->set_default_verify_paths(ec);
  if (ec) qv::log::f("NET", "no system certificate store: %s", ec.message());
  ctx->set_verify_mode(ssl::verify_peer | ssl::verify_fail_if_no_peer_cert, ec);
  if (!extra_ca_pem.empty()) {
    ctx->add_certificate_authority(asio::buffer(extra_ca_pem), ec);
    if (ec) return nullptr;
    return ctx;
  }
  system_only = ctx;
  return ctx;
}

// SNI and the host-name (or address) check of one connection.
bool bind_host(SSL* ssl, const Url& u) {
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  if (u.numeric_host()) return X509_VERIFY_PARAM_set1_ip_asc(param, u.host.c_str()) == 1;
  if (SSL_set_tlsext_host_name(ssl, u.host.c_str()) != 1) return false;
  return X509_VERIFY_PARAM_set1_host(param, u.host.c_str(), 0) == 1;
}

}  // namespace detail

namespace {

bool clean_header(std::string_view s) {
  return s.find('\r') == std::string_view::npos && s.find('\n') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

bool header_name_ok(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= 32 || u >= 127 || c == ':') return false;
  }
  return true;
}

std::string lower_trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
  std::string out;
  for (size_t i = a; i < b; ++i) out += char(std::tolower(static_cast<unsigned char>(s[i])));
  return out;
}

// A socket, plain or under TLS.
struct Conn : detail::EitherStream<tcp::socket, beast::ssl_stream<tcp::socket>> {
  ~Conn() { tls.reset(); }  // before the context it was made from
  std::shared_ptr<ssl::context> ctx;
  beast::flat_buffer buf;
  std::string key;
  bool reused = false;
  std::optional<asio::steady_timer> idle;

  void close() {
    error_code ec;
    lowest().close(ec);
    if (idle) idle->cancel();
  }
  // A pooled socket that the server closed (or that has stray bytes) is not reused.
  bool dead() {
    if (buf.size() > 0) return true;
    if (tls && SSL_pending(tls->native_handle()) > 0) return true;
    char b;
    ssize_t r = ::recv(lowest().native_handle(), &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r >= 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK;
  }
};

}  // namespace

// ---------------------------------------------------------------- HTTP client

namespace {
struct Pending {
  explicit Pending(asio::io_context& io) : timer(io) {}
  HttpClient::Id id = 0;
  HttpRequest req;
  Url url;
  HttpClient::Done done;
  std::shared_ptr<Conn> conn;
  asio::steady_timer timer;
  std::optional<tcp::resolver> resolver;
  http::request<http::string_body> msg;
  std::optional<http::response_parser<http::string_body>> parser;
  bool stopped = false;   // no further progress
  bool finished = false;  // the callback has had its answer
  bool retried = false;
};
}  // namespace

struct HttpClient::State : std::enable_shared_from_this<HttpClient::State> {
  explicit State(Loop& l) : io(l.impl().io) {}
  asio::io_context& io;
  bool alive = true;
  std::string extra_ca;
  std::shared_ptr<ssl::context> tls;
  Id next = 1;
  std::unordered_map<Id, std::shared_ptr<Pending>> pending;
  std::unordered_map<std::string, std::vector<std::shared_ptr<Conn>>> idle;
  uint64_t made = 0;

  using P = std::shared_ptr<Pending>;

  void finish(const P& p, HttpResult r) {
    if (p->finished) return;
    p->finished = true;
    p->stopped = true;
    p->timer.cancel();
    if (p->resolver) p->resolver->cancel();
    pending.erase(p->id);
    Done done = std::move(p->done);
    p->done = nullptr;
    if (!r.error.empty() && r.error != "cancelled")
      qv::log::f("NET", "%s %s%s failed: %s", p->req.method, p->url.host, p->url.path(), r.error);
    if (alive && done) done(std::move(r));
  }

  void fail(const P& p, const std::string& word) {
    if (p->conn) p->conn->close();
    p->conn.reset();
    HttpResult r;
    r.error = word;
    finish(p, std::move(r));
  }

  // For failures found while a request is being started: the callback
  // still comes from the loop.
  void fail_later(const P& p, const std::string& word) {
    p->stopped = true;
    if (p->conn) p->conn->close();
    p->conn.reset();
    auto self = shared_from_this();
    asio::post(io, [self, p, word] { self->fail(p, word); });
  }

  std::shared_ptr<Conn> take_idle(const std::string& key) {
    auto it = idle.find(key);
    if (it == idle.end() || it->second.empty()) return nullptr;
    auto c = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) idle.erase(it);
    if (c->idle) c->idle->cancel();
    return c;
  }

  void pool(const std::shared_ptr<Conn>& c) {
    c->reused = true;
    if (!c->idle) c->idle.emplace(io);
    c->idle->expires_after(std::chrono::seconds(4));
    std::weak_ptr<State> ws = shared_from_this();
    c->idle->async_wait([ws, c](const error_code& ec) {
      if (ec) return;
      auto s = ws.lock();
      if (!s) return;
      auto it = s->idle.find(c->key);
      if (it == s->idle.end()) return;
      auto& v = it->second;
      for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == c) {
          v.erase(v.begin() + long(i));
          break;
        }
      }
      if (v.empty()) s->idle.erase(it);
      error_code e;
      c->lowest().close(e);
    });
    idle[c->key].push_back(c);
  }

  void start(const P& p) {
    auto self = shared_from_this();
    p->timer.expires_after(std::chrono::milliseconds(p->req.timeout_ms));
    p->timer.async_wait([self, p](const error_code& ec) {
      if (ec || p->stopped) return;
      self->fail(p, "timeout");
    });
    std::string key = p->url.scheme + "://" + p->url.host + ":" + std::to_string(p->url.port);
    if (auto c = take_idle(key)) {
      p->conn = c;
      write(p);
    } else {
      connect_new(p, key);
    }
  }

  void connect_new(const P& p, const std::string& key) {
    auto c = std::make_shared<Conn>();
    c->key = key;
    if (p->url.secure()) {
      if (!tls) tls = detail::client_tls(extra_ca);
      if (!tls) return fail_later(p, "tls");
      c->ctx = tls;
      c->tls.emplace(io, *tls);
      if (!detail::bind_host(c->tls->native_handle(), p->url)) return fail_later(p, "tls");
    } else {
      c->plain.emplace(io);
    }
    p->conn = c;
    ++made;
    auto self = shared_from_this();
    auto on_connect = [self, p, c](const error_code& ec) {
      if (p->stopped) return;
      if (ec) return self->fail(p, "connect");
      error_code e;
      c->lowest().set_option(tcp::no_delay(true), e);
      if (!c->tls) return self->write(p);
      c->tls->async_handshake(ssl::stream_base::client, [self, p](const error_code& hec) {
        if (p->stopped) return;
        if (hec) return self->fail(p, "tls");
        self->write(p);
      });
    };
    if (p->url.numeric_host()) {
      error_code ec;
      auto addr = asio::ip::make_address(p->url.host, ec);
      if (ec) return fail_later(p, "bad_url");
      c->lowest().async_connect(tcp::endpoint(addr, p->url.port), on_connect);
      return;
    }
    p->resolver.emplace(io);
    p->resolver->async_resolve(
        p->url.host, std::to_string(p->url.port),
        [self, p, c, on_connect](const error_code& ec, tcp::resolver::results_type results) {
          if (p->stopped) return;
          if (ec) return self->fail(p, "connect");
          asio::async_connect(c->lowest(), results,
                              [on_connect](const error_code& e, const tcp::endpoint&) { on_connect(e); });
        });
  }

  void build(const P& p) {
    auto& m = p->msg;
    m.method_string(p->req.method);
    m.target(p->url.target);
    m.version(11);
    m.set(http::field::host, p->url.host_header());
    m.set(http::field::user_agent, "qorvane");
    if (p->req.accept_gzip) m.set(http::field::accept_encoding, "gzip, deflate");
    for (const auto& [k, v] : p->req.headers) m.set(k, v);
    m.body() = p->req.body;
    m.prepare_payload();
    if (!p->req.body.empty() || p->req.method == "POST" || p->req.method == "PUT")
      m.content_length(p->req.body.size());
  }

  void write(const P& p) {
    auto c = p->conn;
    if (c->reused && c->dead()) {
      // Found dead in the pool: one fresh connection instead.
      c->close();
      p->conn.reset();
      if (p->retried) return fail_later(p, "connect");
      p->retried = true;
      return connect_new(p, c->key);
    }
    auto self = shared_from_this();
    c->with([&](auto& stream) {
      http::async_write(stream, p->msg, [self, p, c](const error_code& ec, size_t) {
        if (p->stopped) return;
        if (ec) {
          if (c->reused && !p->retried) {
            c->close();
            p->retried = true;
            return self->connect_new(p, c->key);
          }
          return self->fail(p, "connect");
        }
        self->read(p);
      });
    });
  }

  void read(const P& p) {
    auto c = p->conn;
    p->parser.emplace();
    p->parser->body_limit(p->req.max_body);
    p->parser->header_limit(64 * 1024);
    if (p->req.method == "HEAD") p->parser->skip(true);
    auto self = shared_from_this();
    // The header first: a length over the limit stops here, before any
    // room is made for the body.
    c->with([&](auto& stream) {
      http::async_read_header(stream, c->buf, *p->parser, [self, p, c](const error_code& ec, size_t) {
        if (p->stopped) return;
        if (ec) return self->read_failed(p, ec);
        auto len = p->parser->content_length();
        if (len && *len > p->req.max_body) return self->fail(p, "too_large");
        if (p->parser->is_done()) return self->answer(p);
        c->with([&](auto& s) {
          http::async_read(s, c->buf, *p->parser, [self, p](const error_code& e, size_t) {
            if (p->stopped) return;
            if (e) return self->read_failed(p, e);
            self->answer(p);
          });
        });
      });
    });
  }

  void read_failed(const P& p, const error_code& ec) {
    if (ec == http::error::body_limit || ec == http::error::header_limit) return fail(p, "too_large");
    fail(p, "protocol");
  }

  void answer(const P& p) {
    auto c = p->conn;
    auto& res = p->parser->get();
    HttpResult r;
    r.status = int(res.result_int());
    for (const auto& f : res) r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    auto ce = res[http::field::content_encoding];
    std::string enc = lower_trim(std::string_view(ce.data(), ce.size()));
    if (p->req.accept_gzip && (enc == "gzip" || enc == "deflate")) {
      std::string why = inflate_body(enc, res.body(), p->req.max_body, r.body);
      if (!why.empty()) return fail(p, why);
    } else {
      r.body = std::move(res.body());
    }
    bool keep = res.keep_alive() && c->buf.size() == 0;
    p->conn.reset();
    if (keep && alive)
      pool(c);
    else
      c->close();
    finish(p, std::move(r));
  }
};

HttpClient::HttpClient(Loop& loop) : _s(std::make_shared<State>(loop)) {}

HttpClient::~HttpClient() {
  _s->alive = false;
  for (auto& [id, p] : _s->pending) {
    p->stopped = true;
    p->done = nullptr;
    p->timer.cancel();
    if (p->resolver) p->resolver->cancel();
    if (p->conn) p->conn->close();
  }
  _s->pending.clear();
  for (auto& [k, v] : _s->idle)
    for (auto& c : v) c->close();
  _s->idle.clear();
}

HttpClient::Id HttpClient::request(HttpRequest req, Done done) {
  auto p = std::make_shared<Pending>(_s->io);
  p->id = _s->next++;
  p->done = std::move(done);
  std::string refusal;
  auto url = parse_url(req.url);
  if (!url || url->secure() != (url->scheme == "https") || (url->scheme != "http" && url->scheme != "https"))
    refusal = "bad_url";
  else
    p->url = *url;
  if (refusal.empty()) {
    if (!clean_header(req.method) || !header_name_ok(req.method)) refusal = "protocol";
    for (const auto& [k, v] : req.headers)
      if (!header_name_ok(k) || !clean_header(v)) refusal = "protocol";
  }
  if (req.timeout_ms <= 0) req.timeout_ms = 1;
  p->req = std::move(req);
  _s->pending[p->id] = p;
  auto s = _s;
  if (!refusal.empty()) {
    qv::log::f("NET", "%s request refused: %s", p->req.method, refusal);
    p->stopped = true;
    asio::post(s->io, [s, p, refusal] { s->fail(p, refusal); });
    return p->id;
  }
  s->build(p);
  s->start(p);
  return p->id;
}

void HttpClient::cancel(Id id) {
  auto it = _s->pending.find(id);
  if (it == _s->pending.end()) return;
  auto p = it->second;
  if (p->stopped) return;
  // No further progress from here; the callback comes at the next poll.
  p->stopped = true;
  p->timer.cancel();
  if (p->resolver) p->resolver->cancel();
  if (p->conn) p->conn->close();
  p->conn.reset();
  auto s = _s;
  asio::post(s->io, [s, p] {
    HttpResult r;
    r.error = "cancelled";
    s->finish(p, std::move(r));
  });
}

bool HttpClient::trust_ca(const std::string& pem) {
  auto ctx = detail::client_tls(pem);
  if (!ctx) return false;
  _s->extra_ca = pem;
  _s->tls = ctx;
  return true;
}

size_t HttpClient::in_flight() const { return _s->pending.size(); }
size_t HttpClient::idle_connections() const {
  size_t n = 0;
  for (const auto& [k, v] : _s->idle) n += v.size();
  return n;
}
uint64_t HttpClient::connections_made() const { return _s->made; }

// ---------------------------------------------------------------- WebSocket client

namespace {
struct Link : detail::EitherStream<websocket::stream<tcp::socket>,
                                    websocket::stream<beast::ssl_stream<tcp::socket>>> {
  explicit Link(asio::io_context& io) : resolver(io), timer(io) {}
  ~Link() { tls.reset(); }  // before the context it was made from
  std::shared_ptr<ssl::context> ctx;
  tcp::resolver resolver;
  asio::steady_timer timer;
  beast::flat_buffer rbuf;
  std::deque<WsMessage> out;
  size_t out_bytes = 0;
  bool stopped = false;
  bool writing = false;
  bool reading = false;
  bool close_asked = false;
  bool close_sent = false;
  int close_code = 1000;
  std::string close_reason;
};

std::string ws_error_word(const error_code& ec) {
  if (ec == websocket::error::message_too_big || ec == http::error::buffer_overflow) return "too_large";
  if (ec.category() == websocket::make_error_code(websocket::error::closed).category()) return "protocol";
  return "lost";
}
}  // namespace

struct WebSocket::State : std::enable_shared_from_this<WebSocket::State> {
  explicit State(Loop& l) : io(l.impl().io) {}
  asio::io_context& io;
  std::string state = "closed";
  int code = 1006;
  std::string reason;
  std::string error;
  WsOptions opt;
  Url url;
  std::shared_ptr<Link> link;
  std::deque<WsMessage> in;
  size_t in_bytes = 0;

  using L = std::shared_ptr<Link>;

  void end(const L& l, const std::string& word, int close_code, std::string why) {
    if (l->stopped) return;
    l->stopped = true;
    l->timer.cancel();
    l->resolver.cancel();
    error_code e;
    l->lowest().close(e);
    if (link != l) return;
    state = "closed";
    error = word;
    code = close_code;
    reason = std::move(why);
    if (!word.empty() && word != "cancelled")
      qv::log::f("NET", "socket %s%s closed: %s", url.host, url.path(), word);
  }

  void fail(const L& l, const std::string& word) { end(l, word, 1006, {}); }

  void connect(const L& l) {
    auto self = shared_from_this();
    l->timer.expires_after(std::chrono::milliseconds(opt.connect_timeout_ms));
    l->timer.async_wait([self, l](const error_code& ec) {
      if (ec || l->stopped || self->state != "connecting") return;
      self->fail(l, "timeout");
    });
    auto on_connect = [self, l](const error_code& ec) {
      if (l->stopped) return;
      if (ec) return self->fail(l, "connect");
      error_code e;
      l->lowest().set_option(tcp::no_delay(true), e);
      if (!l->tls) return self->handshake(l);
      l->tls->next_layer().async_handshake(ssl::stream_base::client, [self, l](const error_code& hec) {
        if (l->stopped) return;
        if (hec) return self->fail(l, "tls");
        self->handshake(l);
      });
    };
    if (url.numeric_host()) {
      error_code ec;
      auto addr = asio::ip::make_address(url.host, ec);
      if (ec) return fail(l, "bad_url");
      l->lowest().async_connect(tcp::endpoint(addr, url.port), on_connect);
      return;
    }
    l->resolver.async_resolve(url.host, std::to_string(url.port),
                              [self, l, on_connect](const error_code& ec, tcp::resolver::results_type r) {
                                if (l->stopped) return;
                                if (ec) return self->fail(l, "connect");
                                asio::async_connect(l->lowest(), r,
                                                    [on_connect](const error_code& e, const tcp::endpoint&) {
                                                      on_connect(e);
                                                    });
                              });
  }

  void handshake(const L& l) {
    auto self = shared_from_this();
    Headers extra = opt.headers;
    l->with([&](auto& w) {
      w.set_option(websocket::stream_base::decorator([extra](websocket::request_type& req) {
        req.set(http::field::user_agent, "qorvane");
        for (const auto& [k, v] : extra) req.set(k, v);
      }));
      w.read_message_max(opt.max_message);
      w.async_handshake(url.host_header(), url.target, [self, l](const error_code& ec) {
        if (l->stopped) return;
        if (ec) return self->fail(l, "protocol");
        l->timer.cancel();
        l->with([&](auto& s) {
          websocket::stream_base::timeout t{};
          t.handshake_timeout = std::chrono::seconds(5);  // the closing handshake
          t.idle_timeout = websocket::stream_base::none();
          t.keep_alive_pings = false;
          s.set_option(t);
        });
        self->state = "open";
        self->read(l);
        self->pump(l);
      });
    });
  }

  void read(const L& l) {
    if (l->stopped || l->reading) return;
    if (in_bytes >= opt.max_unread) return;  // take() starts it again
    l->reading = true;
    auto self = shared_from_this();
    l->with([&](auto& w) {
      w.async_read(l->rbuf, [self, l, &w](const error_code& ec, size_t) {
        l->reading = false;
        if (l->stopped) return;
        if (ec) return self->closed(l, ec);
        WsMessage m;
        m.binary = !w.got_text();
        m.data = beast::buffers_to_string(l->rbuf.data());
        l->rbuf.consume(l->rbuf.size());
        self->in_bytes += m.data.size();
        self->in.push_back(std::move(m));
        self->read(l);
      });
    });
  }

  void closed(const L& l, const error_code& ec) {
    int c = 1006;
    std::string why;
    l->with([&](auto& w) { std::tie(c, why) = detail::close_of(w); });
    // After our own close frame the read may end as aborted: still clean
    // once the peer has answered it.
    if (ec == websocket::error::closed || (l->close_sent && c != 1006)) return end(l, "", c, why);
    if (ec == websocket::error::message_too_big) return end(l, "too_large", 1009, why);
    end(l, ws_error_word(ec), c, why);
  }

  void pump(const L& l) {
    if (l->stopped || l->writing || state == "connecting") return;
    auto self = shared_from_this();
    if (l->out.empty()) {
      if (!l->close_asked || l->close_sent) return;
      l->close_sent = true;
      l->writing = true;
      l->with([&](auto& w) {
        w.async_close(websocket::close_reason(websocket::close_code(l->close_code), l->close_reason),
                      [self, l](const error_code& ec) {
                        l->writing = false;
                        if (l->stopped) return;
                        if (ec) return self->closed(l, ec);
                        if (!l->reading) self->closed(l, websocket::error::closed);
                      });
      });
      return;
    }
    l->writing = true;
    l->with([&](auto& w) {
      w.binary(l->out.front().binary);
      w.async_write(asio::buffer(l->out.front().data), [self, l](const error_code& ec, size_t) {
        l->writing = false;
        if (l->stopped) return;
        if (ec) return self->closed(l, ec);
        l->out_bytes -= l->out.front().data.size();
        l->out.pop_front();
        self->pump(l);
      });
    });
  }

  bool send(std::string_view data, bool binary) {
    if (state != "open" || !link) return false;
    if (link->out_bytes + data.size() > opt.max_outbound) return false;
    link->out.push_back(WsMessage{binary, std::string(data)});
    link->out_bytes += data.size();
    pump(link);
    return true;
  }

  void drop() {
    if (!link) return;
    bool was = state != "closed";
    end(link, "cancelled", 1006, {});
    if (!was) return;
  }
};

WebSocket::WebSocket(Loop& loop) : _s(std::make_shared<State>(loop)) {}
WebSocket::~WebSocket() { _s->drop(); }

bool WebSocket::open(const std::string& text, WsOptions opt) {
  if (_s->link && _s->state != "closed") _s->drop();
  _s->in.clear();
  _s->in_bytes = 0;
  _s->code = 1006;
  _s->reason.clear();
  _s->error.clear();
  _s->opt = std::move(opt);
  auto url = parse_url(text);
  if (!url || (url->scheme != "ws" && url->scheme != "wss")) {
    _s->state = "closed";
    _s->error = "bad_url";
    _s->link.reset();
    qv::log::line("NET", "socket refused: bad_url");
    return false;
  }
  for (const auto& [k, v] : _s->opt.headers) {
    if (!header_name_ok(k) || !clean_header(v)) {
      _s->state = "closed";
      _s->error = "protocol";
      _s->link.reset();
      return false;
    }
  }
  _s->url = *url;
  auto l = std::make_shared<Link>(_s->io);
  if (url->secure()) {
    auto ctx = detail::client_tls(_s->opt.ca_pem);
    if (!ctx) {
      _s->state = "closed";
      _s->error = "tls";
      return false;
    }
    l->ctx = ctx;
    l->tls.emplace(_s->io, *ctx);
    if (!detail::bind_host(l->tls->next_layer().native_handle(), *url)) {
      _s->state = "closed";
      _s->error = "tls";
      return false;
    }
  } else {
    l->plain.emplace(_s->io);
  }
  _s->link = l;
  _s->state = "connecting";
  _s->connect(l);
  return true;
}

const std::string& WebSocket::state() const { return _s->state; }
int WebSocket::close_code() const { return _s->code; }
const std::string& WebSocket::close_reason() const { return _s->reason; }
const std::string& WebSocket::error() const { return _s->error; }
bool WebSocket::send_text(std::string_view text) { return _s->send(text, false); }
bool WebSocket::send_binary(std::string_view bytes) { return _s->send(bytes, true); }

bool WebSocket::take(WsMessage& out) {
  if (_s->in.empty()) return false;
  out = std::move(_s->in.front());
  _s->in.pop_front();
  _s->in_bytes -= out.data.size();
  if (_s->link && !_s->link->stopped && !_s->link->reading && _s->state != "connecting" &&
      _s->in_bytes < _s->opt.max_unread)
    _s->read(_s->link);
  return true;
}

size_t WebSocket::unread() const { return _s->in.size(); }
size_t WebSocket::queued_bytes() const { return _s->link ? _s->link->out_bytes : 0; }

void WebSocket::close(int code, std::string_view reason) {
  if (!_s->link || _s->state == "closed" || _s->state == "closing") return;
  if (_s->state == "connecting") return _s->drop();
  _s->state = "closing";
  _s->link->close_asked = true;
  _s->link->close_code = detail::sendable_close(code);
  _s->link->close_reason = std::string(reason.substr(0, 123));
  _s->pump(_s->link);
}

void WebSocket::drop() { _s->drop(); }

}  // namespace qv::net
