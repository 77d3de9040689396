// The web build's WebSocket client over the page's WebSocket
// (emscripten/websocket.h). The browser's events arrive between frames; the
// state changes and messages they bring wait in the loop until the game polls
// it, as natively. The browser owns the handshake, TLS and framing.
#if defined(__EMSCRIPTEN__)

#include <emscripten/em_js.h>
#include <emscripten/websocket.h>

#include <chrono>
#include <deque>

#include "core/log.hpp"
#include "platform/net/browser_loop.hpp"
#include "platform/net/url.hpp"
#include "platform/net/websocket.hpp"

// The page's socket tells no reason for a failed open. Offline, the network
// is lost, not the server; online, the host (or a proxy before it) turned us
// away.
EM_JS(int, qv_browser_offline, (), { return self.navigator && !self.navigator.onLine ? 1 : 0; });

namespace qv::net {
namespace {

const char* open_failed_word() { return qv_browser_offline() ? "unreachable" : "connect"; }

}  // namespace

// The callbacks reach this through a token and a weak pointer, and queue their effect in the loop.
// So the state and inbox change at a poll, apart from the game's own calls and the connect
// time-out, which act at once.
struct WebSocket::State : std::enable_shared_from_this<WebSocket::State> {
  Loop* loop = nullptr;
  WsOptions opt;
  EMSCRIPTEN_WEBSOCKET_T sock = 0;
  std::string state = "closed";
  std::string error;
  std::string reason;
  int code = 1006;
  std::deque<WsMessage> inbox;
  size_t unread_bytes = 0;
  uint64_t generation = 0;  // events of an earlier socket are ignored
  std::chrono::steady_clock::time_point opened;

  // Handed back to each callback as `user`. It carries the generation its socket was opened under:
  // an event of generation 3, polled after another open() has raised the count to 5, is dropped.
  struct Token {
    std::weak_ptr<State> s;
    uint64_t generation;
  };
  Token* token = nullptr;

  // Runs `f` at the next poll while this socket is still the current one.
  template <class F>
  void later(uint64_t gen, F f) {
    // Weak, so the socket may be destroyed with events still queued: lock() then gives null and
    // the event does nothing.
    std::weak_ptr<State> weak = shared_from_this();
    loop->impl().ready.push_back([weak, gen, f = std::move(f)]() mutable {
      auto s = weak.lock();
      if (s && s->generation == gen) f(*s);
    });
  }

  // The socket goes before the token, because its callbacks point at the token. A second call
  // finds both cleared and does nothing.
  void release() {
    if (sock > 0) {
      emscripten_websocket_delete(sock);
      sock = 0;
    }
    delete token;
    token = nullptr;
  }

  // The first caller's code and word stand. A failed open can bring an error event and a close
  // event, and the second finds the state closed. The inbox is kept, so take() still hands out
  // what came before.
  void finish(int with_code, std::string why, std::string word) {
    if (state == "closed") return;
    state = "closed";
    code = with_code;
    reason = std::move(why);
    error = std::move(word);
    release();
  }

  static EM_BOOL on_open(int, const EmscriptenWebSocketOpenEvent*, void* user) {
    auto* t = static_cast<Token*>(user);
    if (auto s = t->s.lock()) s->later(t->generation, [](State& st) {
        // A time-out closes the socket without raising the generation, so an open event already
        // queued must not bring it back.
        if (st.state == "connecting") st.state = "open";
      });
    return EM_TRUE;
  }

  static EM_BOOL on_message(int, const EmscriptenWebSocketMessageEvent* e, void* user) {
    auto* t = static_cast<Token*>(user);
    auto s = t->s.lock();
    if (!s) return EM_TRUE;
    WsMessage m;
    m.binary = !e->isText;
    // Text arrives with its terminating zero counted.
    size_t n = e->numBytes;
    if (e->isText && n > 0) --n;
    // The event's buffer lasts only for this callback, so the bytes are copied before the handler
    // is queued.
    m.data.assign(reinterpret_cast<const char*>(e->data), n);
    s->later(t->generation, [m = std::move(m)](State& st) mutable {
      // Messages still count while closing, since the server may send until it answers our close.
      if (st.state != "open" && st.state != "closing") return;
      if (m.data.size() > st.opt.max_message) {
        log::f("NET", "websocket message of %d bytes is over the limit", int(m.data.size()));
        if (st.sock > 0) emscripten_websocket_close(st.sock, 1009, "too large");
        st.finish(1009, "", "too_large");
        return;
      }
      st.unread_bytes += m.data.size();
      st.inbox.push_back(std::move(m));
    });
    return EM_TRUE;
  }

  static EM_BOOL on_error(int, const EmscriptenWebSocketErrorEvent*, void* user) {
    auto* t = static_cast<Token*>(user);
    // Whether the browser is offline when it happens, not at the next poll.
    const std::string failed = open_failed_word();
    if (auto s = t->s.lock())
      s->later(t->generation, [failed](State& st) { st.finish(1006, "", st.state == "connecting" ? failed : "lost"); });
    return EM_TRUE;
  }

  static EM_BOOL on_close(int, const EmscriptenWebSocketCloseEvent* e, void* user) {
    auto* t = static_cast<Token*>(user);
    auto s = t->s.lock();
    if (!s) return EM_TRUE;
    const int c = e->code;
    const bool clean = e->wasClean;
    std::string why = e->reason;
    const std::string failed = open_failed_word();
    s->later(t->generation, [c, clean, why = std::move(why), failed](State& st) mutable {
      // Read before finish(), which sets the state to closed. A clean close leaves the error
      // empty.
      const bool was_connecting = st.state == "connecting";
      st.finish(c, std::move(why), clean ? "" : was_connecting ? failed : "lost");
    });
    return EM_TRUE;
  }
};

WebSocket::WebSocket(Loop& loop) : _s(std::make_shared<State>()) { _s->loop = &loop; }
WebSocket::~WebSocket() {
  ++_s->generation;
  _s->release();
}

bool WebSocket::open(const std::string& url, WsOptions opt) {
  // Raises the generation if a socket was in use. The raise below also covers the case where
  // drop() found the state closed and returned early.
  drop();
  State& s = *_s;
  ++s.generation;
  s.opt = std::move(opt);
  s.inbox.clear();
  s.unread_bytes = 0;
  s.error.clear();
  s.reason.clear();
  s.code = 1006;
  auto u = parse_url(url);
  if (!u || (u->scheme != "ws" && u->scheme != "wss") || !emscripten_websocket_is_supported()) {
    s.state = "closed";
    s.error = "bad_url";
    return false;
  }
  EmscriptenWebSocketCreateAttributes attr;
  emscripten_websocket_init_create_attributes(&attr);
  attr.url = url.c_str();
  attr.protocols = nullptr;
  attr.createOnMainThread = EM_TRUE;
  s.sock = emscripten_websocket_new(&attr);
  if (s.sock <= 0) {
    s.sock = 0;
    s.state = "closed";
    s.error = "bad_url";
    return false;
  }
  // Made once the socket exists, so the refusals above have nothing to free. release() deletes it.
  s.token = new State::Token{_s, s.generation};
  emscripten_websocket_set_onopen_callback(s.sock, s.token, &State::on_open);
  emscripten_websocket_set_onmessage_callback(s.sock, s.token, &State::on_message);
  emscripten_websocket_set_onerror_callback(s.sock, s.token, &State::on_error);
  emscripten_websocket_set_onclose_callback(s.sock, s.token, &State::on_close);
  s.state = "connecting";
  s.opened = std::chrono::steady_clock::now();
  // The browser has no connect time-out of its own: one here.
  const uint64_t gen = s.generation;
  const int limit = s.opt.connect_timeout_ms;
  std::weak_ptr<State> weak = _s;
  // Runs from the browser's timer, not from poll(), and frees its pair whether or not the socket
  // is still there. The generation keeps an old timer from closing a newer socket.
  struct Check {
    static void run(void* p) {
      auto* c = static_cast<std::pair<std::weak_ptr<State>, uint64_t>*>(p);
      auto st = c->first.lock();
      if (st && st->generation == c->second && st->state == "connecting") st->finish(1006, "", "timeout");
      delete c;
    }
  };
  emscripten_async_call(&Check::run, new std::pair<std::weak_ptr<State>, uint64_t>(weak, gen), limit > 0 ? limit : 1);
  return true;
}

const std::string& WebSocket::state() const { return _s->state; }
int WebSocket::close_code() const { return _s->code; }
const std::string& WebSocket::close_reason() const { return _s->reason; }
const std::string& WebSocket::error() const { return _s->error; }

size_t WebSocket::queued_bytes() const {
  unsigned long long n = 0;
  if (_s->sock > 0) emscripten_websocket_get_buffered_amount(_s->sock, &n);
  return size_t(n);
}

bool WebSocket::send_text(std::string_view text) {
  // With a limit of 1000 and 900 bytes waiting, 100 more are taken and 101 refused. A refusal
  // leaves the socket open.
  if (_s->state != "open" || queued_bytes() + text.size() > _s->opt.max_outbound) return false;
  // The page's text send takes a zero-terminated string.
  if (text.find('\0') != std::string_view::npos) return false;
  // A string_view need not end in a zero; the copy does.
  const std::string copy(text);
  return emscripten_websocket_send_utf8_text(_s->sock, copy.c_str()) == EMSCRIPTEN_RESULT_SUCCESS;
}

bool WebSocket::send_binary(std::string_view bytes) {
  if (_s->state != "open" || queued_bytes() + bytes.size() > _s->opt.max_outbound) return false;
  return emscripten_websocket_send_binary(_s->sock, const_cast<char*>(bytes.data()), uint32_t(bytes.size())) ==
         EMSCRIPTEN_RESULT_SUCCESS;
}

bool WebSocket::take(WsMessage& out) {
  if (_s->inbox.empty()) return false;
  out = std::move(_s->inbox.front());
  _s->inbox.pop_front();
  // Counted from `out`, since the queue's own message was moved from and removed.
  _s->unread_bytes -= out.data.size();
  return true;
}

size_t WebSocket::unread() const { return _s->inbox.size(); }

void WebSocket::close(int code, std::string_view reason) {
  State& s = *_s;
  if (s.state != "open" && s.state != "connecting") return;
  // Before the open there is no link to close politely, so this is a cancel: error "cancelled",
  // code 1006.
  if (s.state == "connecting") {
    drop();
    return;
  }
  s.state = "closing";
  // A close frame has room for 123 bytes of reason after its two-byte code; 120 stays below that.
  const std::string r(reason.substr(0, 120));
  emscripten_websocket_close(s.sock, uint16_t(code), r.c_str());
}

void WebSocket::drop() {
  State& s = *_s;
  if (s.state == "closed") return;
  // Raised first, so the events this close brings are ignored. finish() then reports at once,
  // without a poll.
  ++s.generation;
  if (s.sock > 0) emscripten_websocket_close(s.sock, 1000, "");
  s.finish(1006, "", "cancelled");
}

}  // namespace qv::net

#endif  // __EMSCRIPTEN__
