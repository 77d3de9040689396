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
#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/log.hpp"
#include "platform/net/asio_detail.hpp"
#include "platform/net/http.hpp"
#include "platform/net/inflate.hpp"
#include "platform/net/url.hpp"
#include "platform/net/websocket.hpp"
#include "platform/net/ws_frame.hpp"

namespace qv::net {

// ---------------------------------------------------------------- loop

Loop::Loop() : _impl(std::make_unique<Impl>()) {}
Loop::~Loop() = default;

Loop& Loop::main() {
  // Never destroyed: sockets of static owners may outlive the end of main().
  static Loop* loop = new Loop;
  return *loop;
}

size_t Loop::poll() {
  // pump() compares turns to allow one immediate write in each, so the handlers run here get a
  // turn of their own.
  ++_impl->turn;
  size_t n = _impl->io.poll();
  // An io_context that ran out of work stops, and would run nothing more until restarted.
  if (_impl->io.stopped()) _impl->io.restart();
  ++_impl->turn;  // what the caller does until the next call is a turn too
  return n;
}

// Sleeps until one handler has run or max_ms has passed, then runs whatever else is ready without
// waiting. A negative time counts as zero, and the result counts both parts.
size_t Loop::wait(int max_ms) {
  ++_impl->turn;
  size_t n = _impl->io.run_one_for(std::chrono::milliseconds(max_ms < 0 ? 0 : max_ms));
  n += _impl->io.poll();
  if (_impl->io.stopped()) _impl->io.restart();
  ++_impl->turn;
  return n;
}

// ---------------------------------------------------------------- TLS

namespace detail {

// Builds a verifying client context for TLS 1.2 or later. The one without an extra authority is
// built once and shared; a call with a PEM builds a new one each time, so HttpClient holds on to
// its result. Null means the PEM could not be added.
std::shared_ptr<ssl::context> client_tls(const std::string& extra_ca_pem) {
  static std::mutex mu;
  static std::shared_ptr<ssl::context> system_only;
  // Held through the build, so two threads that ask first do not each make a context.
  std::lock_guard<std::mutex> lock(mu);
  if (extra_ca_pem.empty() && system_only) return system_only;
  auto ctx = std::make_shared<ssl::context>(ssl::context::tls_client);
  SSL_CTX_set_min_proto_version(ctx->native_handle(), TLS1_2_VERSION);
  ctx->set_options(ssl::context::default_workarounds | ssl::context::no_compression);
  error_code ec;
  ctx->set_default_verify_paths(ec);
  // Not fatal here: a certificate signed by the extra authority can still pass, while others fail
  // their handshake.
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
  // The context's verify mode checks the certificate's chain; these parameters tie the certificate
  // to the host that was asked for. They must be set before the handshake.
  X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
  X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
  // SNI carries host names only, so an address sends none and is matched against the addresses in
  // the certificate.
  if (u.numeric_host()) return X509_VERIFY_PARAM_set1_ip_asc(param, u.host.c_str()) == 1;
  if (SSL_set_tlsext_host_name(ssl, u.host.c_str()) != 1) return false;
  // A length of 0 makes OpenSSL measure the string itself.
  return X509_VERIFY_PARAM_set1_host(param, u.host.c_str(), 0) == 1;
}

}  // namespace detail

namespace {

// A CR or LF would end the header line early and turn the rest into another header, so values with
// either are refused, as are zero bytes.
bool clean_header(std::string_view s) {
  return s.find('\r') == std::string_view::npos && s.find('\n') == std::string_view::npos &&
         s.find('\0') == std::string_view::npos;
}

// Accepts printable ASCII without space or colon: "X-Id" passes, while "X Id", "X:" and an empty
// name do not. request() puts the method through it too.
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
  // By way of unsigned char, because tolower() is undefined for negative values other than EOF.
  for (size_t i = a; i < b; ++i) out += char(std::tolower(static_cast<unsigned char>(s[i])));
  return out;
}

// A socket, plain or under TLS.
struct Conn : detail::EitherStream<tcp::socket, beast::ssl_stream<tcp::socket>> {
  // Members are destroyed before the base that holds the stream, so without the reset `ctx` would
  // be let go first. `gone` runs when the last holder drops the connection: that, not close(),
  // gives back its place under the host's limit.
  ~Conn() {
    tls.reset();  // before the context it was made from
    if (gone) gone();
  }
  std::function<void()> gone;  // tells the client its count of connections fell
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
    // Bytes that are already decrypted no longer show on the socket, so OpenSSL is asked for them.
    if (tls && SSL_pending(tls->native_handle()) > 0) return true;
    char b;
    // A peek that does not wait. 0 means the server closed, 1 means bytes nobody asked for, and
    // only "nothing yet" marks a quiet socket that can be used again.
    ssize_t r = ::recv(lowest().native_handle(), &b, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r >= 0) return true;
    return errno != EAGAIN && errno != EWOULDBLOCK;
  }
};

}  // namespace

// ---------------------------------------------------------------- HTTP client

namespace {
// One request, from request() to its callback. The handlers share it and check `stopped` first, so
// one that completes after a time-out or cancel() goes no further.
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

// The client's working half. Handlers still in the loop keep it alive after the HttpClient is
// gone, and `alive` tells them so.
struct HttpClient::State : std::enable_shared_from_this<HttpClient::State> {
  explicit State(Loop& l) : io(l.impl().io) {}
  asio::io_context& io;
  bool alive = true;
  std::string extra_ca;
  std::shared_ptr<ssl::context> tls;
  Id next = 1;
  std::unordered_map<Id, std::shared_ptr<Pending>> pending;
  std::unordered_map<std::string, std::vector<std::shared_ptr<Conn>>> idle;
  // Connections alive per host (busy or pooled), and the requests waiting
  // for one of them once a host has MAX_PER_HOST.
  std::unordered_map<std::string, size_t> open;
  std::unordered_map<std::string, std::deque<std::shared_ptr<Pending>>> waiting;
  uint64_t made = 0;

  using P = std::shared_ptr<Pending>;

  // The one place where a callback is run. The request is erased and `done` moved out before the
  // call, so the callback may start or cancel requests, or destroy the client. A second finish()
  // is ignored.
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

  // Closes the connection instead of pooling it, since part of an answer may still be on its way.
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
    // Keeps the request's handlers and time-out from acting meanwhile. finish() looks at
    // `finished` instead, so the posted fail() still delivers the word.
    p->stopped = true;
    if (p->conn) p->conn->close();
    p->conn.reset();
    auto self = shared_from_this();
    asio::post(io, [self, p, word] { self->fail(p, word); });
  }

  std::shared_ptr<Conn> take_idle(const std::string& key) {
    auto it = idle.find(key);
    if (it == idle.end() || it->second.empty()) return nullptr;
    // The one pooled last, which has had the least time to be closed by the server.
    auto c = it->second.back();
    it->second.pop_back();
    if (it->second.empty()) idle.erase(it);
    if (c->idle) c->idle->cancel();
    return c;
  }

  void pool(const std::shared_ptr<Conn>& c) {
    c->reused = true;
    if (!c->idle) c->idle.emplace(io);
    // How long a connection may sit unused before it is closed and leaves the pool.
    c->idle->expires_after(std::chrono::seconds(4));
    std::weak_ptr<State> ws = shared_from_this();
    // The wait holds the connection and the connection owns the timer; this circle ends when the
    // timer fires or is cancelled by take_idle() or close(). The state is held weakly, so a pooled
    // connection does not keep it alive.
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
    later_kick(c->key);
  }

  // Starts the requests waiting for a host while it has a pooled connection
  // or room for a new one; ones stopped meanwhile are dropped.
  void kick(const std::string& key) {
    // The iterator stays good through the loop because write() and connect_new() run no callback
    // here: their early failures are posted. A callback could call request(), which adds to
    // `waiting` and may move the table.
    auto it = waiting.find(key);
    while (it != waiting.end() && !it->second.empty()) {
      P p = it->second.front();
      if (p->stopped) {
        it->second.pop_front();
        continue;
      }
      if (auto c = take_idle(key)) {
        it->second.pop_front();
        p->conn = c;
        write(p);
      } else if (open[key] < HttpClient::MAX_PER_HOST) {
        it->second.pop_front();
        connect_new(p, key);
      } else {
        // At the limit. The next connection that is pooled or destroyed brings another kick.
        return;
      }
    }
    if (it != waiting.end()) waiting.erase(it);
  }

  // Posted, because this is also reached from a connection's destructor, which can run in the
  // middle of kick(), for instance when connect_new() gives up on TLS.
  void later_kick(const std::string& key) {
    if (waiting.find(key) == waiting.end()) return;
    std::weak_ptr<State> ws = shared_from_this();
    asio::post(io, [ws, key] {
      if (auto s = ws.lock(); s && s->alive) s->kick(key);
    });
  }

  void start(const P& p) {
    auto self = shared_from_this();
    // One clock for the whole request: waiting for a place, lookup, connect, a retry and the body
    // all run against it.
    p->timer.expires_after(std::chrono::milliseconds(p->req.timeout_ms));
    p->timer.async_wait([self, p](const error_code& ec) {
      if (ec || p->stopped) return;
      self->fail(p, "timeout");
    });
    std::string key = p->url.scheme + "://" + p->url.host + ":" + std::to_string(p->url.port);
    if (auto c = take_idle(key)) {
      p->conn = c;
      write(p);
    } else if (open[key] < HttpClient::MAX_PER_HOST) {
      connect_new(p, key);
    } else {
      // Its time-out runs while it waits; a stopped one is dropped when reached.
      waiting[key].push_back(p);
    }
  }

  void connect_new(const P& p, const std::string& key) {
    auto c = std::make_shared<Conn>();
    c->key = key;
    // Counted before anything can fail. The matching decrease is in `gone`, which the early
    // returns below reach too, when the connection is destroyed.
    ++open[key];
    // Weak, because a connection held by a handler can outlive the client's state.
    std::weak_ptr<State> owner = shared_from_this();
    c->gone = [owner, key] {
      auto s = owner.lock();
      if (!s) return;
      auto it = s->open.find(key);
      if (it != s->open.end() && --it->second == 0) s->open.erase(it);
      s->later_kick(key);
    };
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
    // Counts attempts that got past the TLS setup, whether or not they connect. A reused
    // connection does not add to it.
    ++made;
    auto self = shared_from_this();
    auto on_connect = [self, p, c](const error_code& ec) {
      if (p->stopped) return;
      if (ec) return self->fail(p, "connect");
      error_code e;
      // Without this, small writes may be held back until earlier data is acknowledged. Failing to
      // set it does not stop the request.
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
    // Kept in the request so that finish() and cancel() can stop the lookup.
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
    // After the defaults, so a caller's Host, User-Agent or Accept-Encoding replaces ours. Of two
    // headers with the same name the last one stays.
    for (const auto& [k, v] : p->req.headers) m.set(k, v);
    m.body() = p->req.body;
    m.prepare_payload();
    // An empty POST or PUT still states its length, as Content-Length: 0; an empty GET states
    // none.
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
          // A pooled socket can close between the check above and the write, so a failed write on
          // one gets a fresh connection, once. After the request is written there is no second
          // try: a failed read ends it.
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
    // A parser reads one message, so each answer gets a new one, with its limits set before the
    // first byte is read.
    p->parser.emplace();
    p->parser->body_limit(p->req.max_body);
    p->parser->header_limit(64 * 1024);
    // The answer to a HEAD may state a length though no body follows; without this the parser
    // would expect one.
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
    // The same word as for a stated length over the limit, so callers see one error for both.
    if (ec == http::error::body_limit || ec == http::error::header_limit) return fail(p, "too_large");
    fail(p, "protocol");
  }

  void answer(const P& p) {
    auto c = p->conn;
    auto& res = p->parser->get();
    HttpResult r;
    r.status = int(res.result_int());
    // Copied as received: Content-Encoding and Content-Length stay in the list even when the body
    // is unpacked below.
    for (const auto& f : res) r.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    auto ce = res[http::field::content_encoding];
    std::string enc = lower_trim(std::string_view(ce.data(), ce.size()));
    if (p->req.accept_gzip && (enc == "gzip" || enc == "deflate")) {
      // The limit is passed on because the parser's own counted packed bytes, and a few kilobytes
      // can unpack to megabytes. An empty string means success.
      std::string why = inflate_body(enc, res.body(), p->req.max_body, r.body);
      if (!why.empty()) return fail(p, why);
    } else {
      r.body = std::move(res.body());
    }
    // Bytes beyond this answer would be read as the start of the next one, so a connection that
    // has them is not kept.
    bool keep = res.keep_alive() && c->buf.size() == 0;
    p->conn.reset();
    // Before finish(), so a request made from the callback can already use this connection.
    if (keep && alive)
      pool(c);
    else
      c->close();
    finish(p, std::move(r));
  }
};

HttpClient::HttpClient(Loop& loop) : _s(std::make_shared<State>(loop)) {}

// No callback starts after this: each pending request loses its `done`. Handlers still in the loop
// share the state and find nothing left to call.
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
  _s->waiting.clear();
  for (auto& [k, v] : _s->idle)
    for (auto& c : v) c->close();
  _s->idle.clear();
}

// Even a refusal is posted to the loop, so the callback never runs before the caller has the id.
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
  // Zero or less means 1 ms, not "no limit".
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
  // A failure is already on its way to the callback, and its word stands.
  if (p->stopped) return;
  // No further progress from here; the callback comes at the next poll.
  p->stopped = true;
  p->timer.cancel();
  if (p->resolver) p->resolver->cancel();
  if (p->conn) p->conn->close();
  p->conn.reset();
  auto s = _s;
  // Until this runs, the request still counts in in_flight(). The connection is closed by now, so
  // finish() is enough.
  asio::post(s->io, [s, p] {
    HttpResult r;
    r.error = "cancelled";
    s->finish(p, std::move(r));
  });
}

// A PEM that cannot be used changes nothing. Otherwise connections made from here on use the new
// context, while open ones keep theirs through Conn::ctx.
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
// Beast's HTTP reads the handshake's answer; the frames after it are our own
// (ws_frame), so queued messages leave in one write.
struct Link : detail::EitherStream<tcp::socket, beast::ssl_stream<tcp::socket>> {
  Link(asio::io_context& io, size_t max_message) : resolver(io), timer(io), reader(false, max_message) {}
  ~Link() { tls.reset(); }  // before the context it was made from
  std::shared_ptr<ssl::context> ctx;
  tcp::resolver resolver;
  asio::steady_timer timer;  // connecting, then the closing handshake
  std::string key;
  std::string request;
  beast::flat_buffer hbuf;
  std::optional<http::response_parser<http::empty_body>> head;
  ws::Inbox in;
  ws::Reader reader;
  ws::Outbox out;
  ws::MaskSource masks;
  size_t read_size = 4096;
  bool stopped = false;
  bool reading = false;
  bool resume_posted = false;
  bool due_posted = false;
  uint64_t wrote_turn = 0;  // the loop's turn of the last write made at once
  bool close_sent = false;
  bool got_close = false;
  int peer_code = 1006;
  std::string peer_reason;
  // Set when the reader reports a failure. When the connection breaks or the last frame is out, it
  // is looked at before the server's close code.
  int fail_code = 0;
  std::string fail_word;
};

// What a failed connect or handshake says of the far end, in the socket's
// error words. A host that answered and turned the link away: "connect" (it
// refused the connection) or "rejected" (it closed on the upgrade, or answered
// it with an error status). No way to a host at all, whatever stands there:
// "resolve" (the name lookup failed) or "unreachable".
bool network_lost(const error_code& ec) {
  return ec == asio::error::network_unreachable || ec == asio::error::host_unreachable ||
         ec == asio::error::network_down || ec == asio::error::network_reset || ec == asio::error::timed_out;
}

bool cut_by_peer(const error_code& ec) {
  // stream_truncated is a TLS stream that ended without its closing alert.
  return ec == asio::error::eof || ec == asio::error::connection_reset || ec == asio::error::broken_pipe ||
         ec == asio::error::connection_aborted || ec == http::error::end_of_stream ||
         ec == http::error::partial_message || ec == ssl::error::stream_truncated;
}

std::string connect_word(const error_code& ec) {
  return ec == asio::error::connection_refused || ec == asio::error::connection_reset ? "connect" : "unreachable";
}

// A failure between the connect and the upgrade's answer; `otherwise` for one
// that is neither the host's nor the network's (a malformed answer, a bad
// certificate).
std::string unanswered_word(const error_code& ec, const char* otherwise) {
  // A reset during the TLS handshake gives "rejected", a lost route "unreachable", and a
  // certificate that fails its check the caller's "tls".
  if (cut_by_peer(ec)) return "rejected";
  if (network_lost(ec)) return "unreachable";
  return otherwise;
}

// handshake() writes these itself, and a second copy would spoil the request. Compared in lower
// case, so "Host" is caught as well.
bool reserved_handshake_header(std::string_view k) {
  for (const char* r : {"host", "upgrade", "connection", "sec-websocket-key", "sec-websocket-version"})
    if (lower_trim(k) == r) return true;
  return false;
}
}  // namespace

// Everything runs from the game's calls or from the loop's handlers, and the handlers share this
// state, so it outlives a WebSocket destroyed with work still queued.
struct WebSocket::State : std::enable_shared_from_this<WebSocket::State> {
  explicit State(Loop& l) : loop(l.impl()), io(l.impl().io) {}
  Loop::Impl& loop;
  asio::io_context& io;
  std::string state = "closed";
  int code = 1006;
  std::string reason;
  std::string error;
  WsOptions opt;
  Url url;
  std::shared_ptr<Link> link;
  std::deque<WsMessage> in;
  // Bytes received but not yet taken. At opt.max_unread reading pauses.
  size_t in_bytes = 0;

  using L = std::shared_ptr<Link>;

  // The first reason stands. `stopped` is set before the cancels and the close, so the handlers
  // they abort do nothing. Messages already received stay for take().
  void end(const L& l, const std::string& word, int close_code, std::string why) {
    if (l->stopped) return;
    l->stopped = true;
    l->timer.cancel();
    l->resolver.cancel();
    error_code e;
    l->lowest().close(e);
    // An old link must not change the state of the one that took its place.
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
    // Covers lookup, connect, TLS and the upgrade; answered() cancels it.
    l->timer.expires_after(std::chrono::milliseconds(opt.connect_timeout_ms));
    l->timer.async_wait([self, l](const error_code& ec) {
      // A cancel cannot recall a handler that is already due, so the state is checked too: the
      // link may have opened meanwhile.
      if (ec || l->stopped || self->state != "connecting") return;
      self->fail(l, "timeout");
    });
    auto on_connect = [self, l](const error_code& ec) {
      if (l->stopped) return;
      if (ec) return self->fail(l, connect_word(ec));
      error_code e;
      l->lowest().set_option(tcp::no_delay(true), e);
      if (!l->tls) return self->handshake(l);
      l->tls->async_handshake(ssl::stream_base::client, [self, l](const error_code& hec) {
        if (l->stopped) return;
        if (hec) return self->fail(l, unanswered_word(hec, "tls"));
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
                                if (ec) return self->fail(l, "resolve");
                                asio::async_connect(l->lowest(), r,
                                                    [on_connect](const error_code& e, const tcp::endpoint&) {
                                                      on_connect(e);
                                                    });
                              });
  }

  void handshake(const L& l) {
    l->key = ws::new_key();
    if (l->key.empty()) return fail(l, "protocol");
    // Built inside the link, because the text must last until the asynchronous write is done.
    std::string& r = l->request;
    r = "GET " + url.target + " HTTP/1.1\r\nHost: " + url.host_header() +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + l->key +
        "\r\nSec-WebSocket-Version: 13\r\n";
    // A caller's own User-Agent, in whatever case, replaces the default.
    bool agent = false;
    for (const auto& [k, v] : opt.headers) {
      if (reserved_handshake_header(k)) continue;
      agent |= lower_trim(k) == "user-agent";
      r += k + ": " + v + "\r\n";
    }
    if (!agent) r += "User-Agent: qorvane\r\n";
    r += "\r\n";
    auto self = shared_from_this();
    l->with([&](auto& stream) {
      asio::async_write(stream, asio::buffer(l->request), [self, l](const error_code& ec, size_t) {
        if (l->stopped) return;
        if (ec) return self->fail(l, unanswered_word(ec, "protocol"));
        l->head.emplace();
        l->head->header_limit(16 * 1024);
        l->with([&](auto& s) {
          http::async_read_header(s, l->hbuf, *l->head, [self, l](const error_code& e, size_t) {
            if (l->stopped) return;
            if (e) return self->fail(l, unanswered_word(e, "protocol"));
            self->answered(l);
          });
        });
      });
    });
  }

  void answered(const L& l) {
    auto& res = l->head->get();
    auto field = [&](http::field f) {
      auto v = res[f];
      return std::string_view(v.data(), v.size());
    };
    // A proxy before a server that is gone answers for it, 502 and the like.
    if (res.result_int() >= 400) return fail(l, "rejected");
    // The accept value is derived from our key, so a match shows that the answer belongs to this
    // request. Another status below 400, such as a redirect, is "protocol".
    if (res.result_int() != 101 || !ws::has_token(field(http::field::upgrade), "websocket") ||
        !ws::has_token(field(http::field::connection), "upgrade") ||
        field(http::field::sec_websocket_accept) != ws::accept_key(l->key))
      return fail(l, "protocol");
    // A server may send its first frames right behind the answer.
    auto rest = l->hbuf.data();
    l->in.append(static_cast<const char*>(rest.data()), rest.size());
    l->hbuf = {};
    l->head.reset();
    std::string().swap(l->request);
    l->timer.cancel();
    // Set before process() and pump(), because pump() writes nothing while connecting.
    state = "open";
    if (l->plain) {
      error_code e;
      l->plain->non_blocking(true, e);  // for the writes made at once
    }
    // Frames that came with the answer go first. They may already end the link; read() and pump()
    // check for that and return.
    process(l);
    read(l);
    pump(l);
  }

  void read(const L& l) {
    // One read at a time: it writes straight into the inbox, whose storage must stay put until it
    // completes. Nothing more is read after the server's close.
    if (l->stopped || l->reading || l->got_close) return;
    // With a limit of 1000 and 900 bytes unread, a message of 300 is still taken whole; at 1200
    // reading pauses until take() brings the count below 1000. Further data waits in the system's
    // buffers, which slows the sender.
    if (in_bytes >= opt.max_unread) return;  // take() starts it again
    l->reading = true;
    size_t room = make_room(l);
    char* at = l->in.data() + l->in.size();
    auto self = shared_from_this();
    l->with([&](auto& stream) {
      stream.async_read_some(asio::buffer(at, room), [self, l, room](const error_code& ec, size_t n) {
        l->reading = false;
        if (l->stopped) return;
        if (ec) return self->lost(l);
        self->took(l, n, room);
        self->read(l);
      });
    });
  }

  size_t make_room(const L& l) {
    size_t want = l->read_size;
    // If the reader wants 10000 bytes and 1000 are here, this asks for 9000 instead of a smaller
    // read_size, so a large frame needs fewer reads.
    if (l->reader.wanted() > l->in.size()) want = std::max(want, l->reader.wanted() - l->in.size());
    l->in.prepare(want);
    return l->in.room();
  }

  void took(const L& l, size_t n, size_t room) {
    l->in.commit(n);
    // A read that filled its room suggests that more is waiting. Four such reads take the size
    // from 4096 to 65536, where it stays.
    if (n == room && l->read_size < (64u << 10)) l->read_size *= 2;
    process(l);
  }

  // Queues a control frame; false (and the socket closed) when no masking
  // key can be drawn.
  bool queue(const L& l, ws::Op op, std::string_view payload) {
    uint32_t key;
    if (!l->masks.next(key)) {
      fail(l, "lost");
      return false;
    }
    // A client must mask each frame it sends, with a fresh key.
    l->out.add(op, payload, true, key);
    return true;
  }

  // Takes frames from the inbox until more bytes are needed, the unread limit is reached or the
  // link closes. An event's data is copied before consume() gives up the bytes it was read from.
  void process(const L& l) {
    while (!l->stopped) {
      // What follows a failure or the server's close is thrown away.
      if (l->reader.failed() || l->got_close) return l->in.consume(l->in.size());
      if (in_bytes >= opt.max_unread) return;  // take() goes on from here
      size_t used = 0;
      ws::Event e = l->reader.next(l->in.data(), l->in.size(), used);
      switch (e.kind) {
        case ws::Event::kNone:
          l->in.consume(used);
          return;
        case ws::Event::kMessage:
          in_bytes += e.data.size();
          in.push_back(WsMessage{e.binary, std::string(e.data)});
          break;
        case ws::Event::kPing:
          // Once our close frame is queued, pings go unanswered, so that frame stays the last.
          if (!l->close_sent && queue(l, ws::kPong, e.data)) pump(l);
          break;
        case ws::Event::kPong:
          break;
        case ws::Event::kClose:
          l->got_close = true;
          l->peer_code = e.code;
          l->peer_reason = std::string(e.data);
          l->in.consume(used);
          if (l->close_sent) return end(l, "", l->peer_code, l->peer_reason);  // the answer to ours
          l->close_sent = true;
          // 1005 stands for a close frame without a code and may not be sent itself, so the answer
          // is empty too. Other codes are sent back.
          if (queue(l, ws::kClose, e.code == 1005 ? std::string() : ws::close_payload(e.code, {}))) pump(l);
          return;  // closed once the answer is written
        case ws::Event::kFail:
          l->fail_code = e.code;
          l->fail_word = e.code == 1009 ? "too_large" : "protocol";
          l->in.consume(l->in.size());
          // Only one close frame is sent. If ours is already out, the failure is kept in fail_code
          // and reported when the connection ends.
          if (!l->close_sent) {
            l->close_sent = true;
            if (!queue(l, ws::kClose, ws::close_payload(e.code, {}))) return;
          }
          return pump(l);
      }
      l->in.consume(used);
    }
  }

  // The connection broke: clean only when the close frames were exchanged.
  void lost(const L& l) {
    if (l->fail_code) return end(l, l->fail_word, l->fail_code, {});
    if (l->got_close) return end(l, "", l->peer_code, l->peer_reason);
    fail(l, "lost");
  }

  // Sends what is queued, one write at a time. Frames added during an asynchronous write leave
  // with the next, as its handler calls pump() again.
  void pump(const L& l, bool batch = false) {
    if (l->stopped || state == "connecting" || l->out.writing || l->out.pending.empty()) return;
    // Only a plain link writes at once. After close_sent it must take the asynchronous path, whose
    // handler ends the link when the last frame is out.
    if (l->plain && !l->close_sent) {
      if (!batch && l->wrote_turn == loop.turn) return defer(l);
      l->wrote_turn = loop.turn;
      // Straight to the socket while it takes everything (see the server's
      // peers); a failure is left to the loop.
      error_code ec;
      size_t n = l->plain->write_some(asio::buffer(l->out.pending), ec);
      if (ec && ec != asio::error::would_block && ec != asio::error::try_again) {
        // Empties the queue, so nothing is tried again. lost() is posted, so the state does not
        // change inside the caller's send().
        l->out.took_now(l->out.pending.size());
        auto self = shared_from_this();
        asio::post(io, [self, l] { self->lost(l); });
        return;
      }
      l->out.took_now(n);
      // `writing` is still set when the socket took only a part; the asynchronous write below
      // sends the rest.
      if (!l->out.writing) return;
    } else if (!l->out.start()) {
      return;
    }
    auto self = shared_from_this();
    l->with([&](auto& w) {
      asio::async_write(w, asio::buffer(l->out.flight), [self, l](const error_code& ec, size_t) {
        l->out.written();
        if (l->stopped) return;
        if (ec) return self->lost(l);
        // Frames still pending, perhaps the close frame itself, must go out before the link ends.
        if (l->out.pending.empty()) {
          // Our failure's close frame, or the answer to the server's, is out.
          if (l->fail_code) return self->end(l, l->fail_word, l->fail_code, {});
          if (l->got_close) return self->end(l, "", l->peer_code, l->peer_reason);
        }
        self->pump(l);
      });
    });
  }

  // A second write in one turn waits for the loop, so a burst of sends
  // leaves as one.
  void defer(const L& l) {
    // Of three sends in one turn, the first is written at once, the second posts this and the
    // third finds it posted: the last two leave in one write.
    if (l->due_posted) return;
    l->due_posted = true;
    auto self = shared_from_this();
    asio::post(io, [self, l] {
      l->due_posted = false;
      // `batch` skips the turn check, so a write already put off is not put off again.
      self->pump(l, true);
    });
  }

  // True means queued, not delivered. A message that does not fit under max_outbound is refused
  // whole and the link stays open.
  bool send(std::string_view data, bool binary) {
    if (state != "open" || !link || link->close_sent) return false;
    if (link->out.bytes() + data.size() > opt.max_outbound) return false;
    uint32_t key;
    // Without a key the message is refused but the link stays, unlike queue(), which closes it.
    if (!link->masks.next(key)) return false;
    link->out.add(binary ? ws::kBinary : ws::kText, data, true, key);
    pump(link);
    return true;
  }

  void close(int close_code, std::string_view why) {
    const L l = link;
    state = "closing";
    l->close_sent = true;
    // When this fails, queue() has already ended the link, and no timer is needed.
    if (!queue(l, ws::kClose, ws::close_payload(detail::sendable_close(close_code), why))) return;
    // The connect time-out's timer, free again since answered() cancelled it.
    l->timer.expires_after(std::chrono::seconds(5));  // for the server's answer
    auto self = shared_from_this();
    l->timer.async_wait([self, l](const error_code& ec) {
      if (ec || l->stopped) return;
      self->fail(l, "timeout");
    });
    pump(l);
  }

  // take() made room: go on with what waits, from the loop.
  void resume() {
    const L l = link;
    // A read in flight goes on by itself from its handler; only reading that paused at the limit
    // needs this push.
    if (!l || l->stopped || l->reading || l->resume_posted || state == "connecting" || in_bytes >= opt.max_unread)
      return;
    l->resume_posted = true;
    auto self = shared_from_this();
    asio::post(io, [self, l] {
      l->resume_posted = false;
      // open() may have put another link in place before this ran.
      if (l->stopped || self->link != l) return;
      // Frames already in the inbox come before new bytes. If they fill the limit again, read()
      // returns without reading.
      self->process(l);
      self->read(l);
    });
  }

  void drop() {
    if (!link) return;
    // Closes the socket without a close frame, so it works at any stage, connecting included. On a
    // link that has already ended it changes nothing.
    end(link, "cancelled", 1006, {});
  }
};

WebSocket::WebSocket(Loop& loop) : _s(std::make_shared<State>(loop)) {}
WebSocket::~WebSocket() { _s->drop(); }

// False means refused before any connection was tried, with the word in error(). After true,
// state() and error() tell how it goes on.
bool WebSocket::open(const std::string& text, WsOptions opt) {
  if (_s->link && _s->state != "closed") _s->drop();
  // Messages and results of the last connection are cleared here, not when it closed, so they can
  // be read until the next open().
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
  auto l = std::make_shared<Link>(_s->io, _s->opt.max_message);
  if (url->secure()) {
    auto ctx = detail::client_tls(_s->opt.ca_pem);
    if (!ctx) {
      _s->state = "closed";
      _s->error = "tls";
      return false;
    }
    l->ctx = ctx;
    l->tls.emplace(_s->io, *ctx);
    if (!detail::bind_host(l->tls->native_handle(), *url)) {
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
  // The bytes just taken may bring the count below the limit, and nothing else restarts a paused
  // read.
  _s->resume();
  return true;
}

size_t WebSocket::unread() const { return _s->in.size(); }
size_t WebSocket::queued_bytes() const { return _s->link ? _s->link->out.bytes() : 0; }

void WebSocket::close(int code, std::string_view reason) {
  if (!_s->link || _s->state == "closed" || _s->state == "closing") return;
  // There is no upgrade to close politely yet, so it ends at once as "cancelled".
  if (_s->state == "connecting") return _s->drop();
  if (_s->link->close_sent) return;  // already answering the server's close
  _s->close(code, reason);
}

void WebSocket::drop() { _s->drop(); }

}  // namespace qv::net
