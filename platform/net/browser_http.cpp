// The web build's event loop and HTTP client: requests go through the
// browser (emscripten_fetch), whose answers arrive between frames and wait
// in the loop until the game polls it, as natively. The browser follows
// redirects and decodes compressed answers itself; the page's origin rules
// (CORS) apply to every request.
#if defined(__EMSCRIPTEN__)

#include <emscripten/fetch.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

#include "core/log.hpp"
#include "platform/net/browser_loop.hpp"
#include "platform/net/http.hpp"
#include "platform/net/url.hpp"

namespace qv::net {

Loop::Loop() : _impl(std::make_unique<Impl>()) {}
Loop::~Loop() = default;

Loop& Loop::main() {
  static Loop* loop = new Loop;
  return *loop;
}

size_t Loop::poll() {
  // Only what was ready when the poll began: a handler that queues another
  // waits for the next poll, so a poll always ends.
  size_t n = _impl->ready.size(), ran = 0;
  while (ran < n && !_impl->ready.empty()) {
    auto f = std::move(_impl->ready.front());
    _impl->ready.pop_front();
    f();
    ++ran;
  }
  return ran;
}

// The browser cannot be waited on inside a frame: a wait is a poll.
size_t Loop::wait(int) { return poll(); }

namespace {

using Clock = std::chrono::steady_clock;

bool token_ok(std::string_view s) {
  if (s.empty()) return false;
  for (unsigned char c : s)
    if (c <= 32 || c >= 127 || std::strchr("()<>@,;:\\\"/[]?={}", c)) return false;
  return true;
}
bool value_ok(std::string_view s) { return s.find_first_of("\r\n", 0) == std::string_view::npos && s.find('\0') == std::string_view::npos; }

}  // namespace

struct HttpClient::State : std::enable_shared_from_this<HttpClient::State> {
  struct Pending {
    Id id = 0;
    HttpRequest req;
    Done done;
    emscripten_fetch_t* fetch = nullptr;
    std::vector<std::string> header_text;  // kept alive while the browser reads them
    std::vector<const char*> header_ptrs;
    Clock::time_point start;
  };
  Loop* loop = nullptr;
  Id next = 1;
  std::map<Id, std::shared_ptr<Pending>> pending;
  bool alive = true;

  // Hands the result to the owner at the next poll, unless the client is gone.
  void finish(Id id, HttpResult r) {
    auto it = pending.find(id);
    if (it == pending.end()) return;
    auto p = it->second;
    pending.erase(it);
    if (p->fetch) {
      emscripten_fetch_close(p->fetch);
      p->fetch = nullptr;
    }
    std::weak_ptr<State> weak = shared_from_this();
    loop->impl().ready.push_back([weak, p, r = std::move(r)]() mutable {
      auto s = weak.lock();
      if (s && s->alive && p->done) p->done(std::move(r));
    });
  }

  static void on_done(emscripten_fetch_t* f) {
    auto* token = static_cast<std::pair<std::weak_ptr<State>, Id>*>(f->userData);
    auto s = token->first.lock();
    const Id id = token->second;
    delete token;
    f->userData = nullptr;
    if (!s) {
      emscripten_fetch_close(f);
      return;
    }
    auto it = s->pending.find(id);
    if (it == s->pending.end()) {
      emscripten_fetch_close(f);
      return;
    }
    auto& p = *it->second;
    HttpResult r;
    r.status = f->status;
    if (f->status == 0) {
      const double spent = std::chrono::duration<double, std::milli>(Clock::now() - p.start).count();
      r.error = spent >= p.req.timeout_ms * 0.95 ? "timeout" : "connect";
    } else if (uint64_t(f->numBytes) > p.req.max_body) {
      r.error = "too_large";
      r.status = 0;
    } else {
      r.body.assign(f->data, size_t(f->numBytes));
      const size_t n = emscripten_fetch_get_response_headers_length(f);
      std::string raw(n + 1, '\0');
      emscripten_fetch_get_response_headers(f, raw.data(), n + 1);
      raw.resize(n);
      size_t at = 0;
      while (at < raw.size()) {
        size_t end = raw.find('\n', at);
        if (end == std::string::npos) end = raw.size();
        std::string line = raw.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t colon = line.find(':');
        if (colon != std::string::npos) {
          size_t v = colon + 1;
          while (v < line.size() && line[v] == ' ') ++v;
          r.headers.emplace_back(line.substr(0, colon), line.substr(v));
        }
        at = end + 1;
      }
    }
    p.fetch = f;
    s->finish(id, std::move(r));
  }
};

HttpClient::HttpClient(Loop& loop) : _s(std::make_shared<State>()) { _s->loop = &loop; }

HttpClient::~HttpClient() {
  _s->alive = false;
  for (auto& [id, p] : _s->pending)
    if (p->fetch) emscripten_fetch_close(p->fetch);
  _s->pending.clear();
}

HttpClient::Id HttpClient::request(HttpRequest req, Done done) {
  auto p = std::make_shared<State::Pending>();
  p->id = _s->next++;
  p->done = std::move(done);
  std::string refusal;
  auto url = parse_url(req.url);
  if (!url || (url->scheme != "http" && url->scheme != "https")) refusal = "bad_url";
  if (refusal.empty()) {
    if (!token_ok(req.method) || req.method.size() >= 32) refusal = "protocol";
    for (const auto& [k, v] : req.headers)
      if (!token_ok(k) || !value_ok(v)) refusal = "protocol";
  }
  if (req.timeout_ms <= 0) req.timeout_ms = 1;
  p->req = std::move(req);
  p->start = Clock::now();
  _s->pending[p->id] = p;
  if (!refusal.empty()) {
    log::f("NET", "%s request refused: %s", p->req.method, refusal);
    HttpResult r;
    r.error = refusal;
    _s->finish(p->id, std::move(r));
    return p->id;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strncpy(attr.requestMethod, p->req.method.c_str(), sizeof attr.requestMethod - 1);
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = unsigned(p->req.timeout_ms);
  for (const auto& [k, v] : p->req.headers) {
    p->header_text.push_back(k);
    p->header_text.push_back(v);
  }
  for (const auto& t : p->header_text) p->header_ptrs.push_back(t.c_str());
  p->header_ptrs.push_back(nullptr);
  attr.requestHeaders = p->header_ptrs.data();
  if (!p->req.body.empty() || p->req.method == "POST" || p->req.method == "PUT") {
    attr.requestData = p->req.body.data();
    attr.requestDataSize = p->req.body.size();
  }
  attr.userData = new std::pair<std::weak_ptr<State>, Id>(_s, p->id);
  attr.onsuccess = &State::on_done;
  attr.onerror = &State::on_done;
  p->fetch = emscripten_fetch(&attr, p->req.url.c_str());
  return p->id;
}

void HttpClient::cancel(Id id) {
  auto it = _s->pending.find(id);
  if (it == _s->pending.end()) return;
  HttpResult r;
  r.error = "cancelled";
  _s->finish(id, std::move(r));
}

// The browser keeps its own trust store; a page cannot add to it.
bool HttpClient::trust_ca(const std::string&) { return false; }
size_t HttpClient::in_flight() const { return _s->pending.size(); }
size_t HttpClient::idle_connections() const { return 0; }
uint64_t HttpClient::connections_made() const { return 0; }

}  // namespace qv::net

#endif  // __EMSCRIPTEN__
