// Random and truncated requests and WebSocket frames against the HTTP and
// WebSocket server, on loopback inside this process. The first byte picks
// the shape: raw HTTP bytes, frames after a proper upgrade, or either one
// cut off half-way by a closed socket.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_common.hpp"
#include "platform/net/server.hpp"

namespace {

qv::net::Loop* g_loop = nullptr;
qv::net::Server* g_server = nullptr;

void start_server() {
  g_loop = new qv::net::Loop;
  g_server = new qv::net::Server(*g_loop);
  qv::net::ServerHandlers h;
  h.request = [](const qv::net::ServerRequest& r, qv::net::Responder resp) {
    // Whatever X-Forwarded-For said, the remote is an address the caps count.
    if (qv::net::address_key(r.remote).empty()) std::abort();
    if (r.path == "/later") return;  // dropped unanswered: the responder answers 500
    std::string echo = r.method + " " + r.path;
    for (const auto& [k, v] : r.query) echo += " " + k + "=" + v;
    resp.send({200, {{"X-Len", std::to_string(r.body.size())}}, echo + r.body});
  };
  h.upgrade = [](const qv::net::UpgradeRequest& u) { return u.path == "/ws" ? 101 : 403; };
  h.message = [](qv::net::PeerId p, std::string_view d, bool binary) {
    if (d.size() > 3 && d[0] == 'c') return g_server->close(p, 4000 + uint8_t(d[1]) % 100, d.substr(2, 20));
    binary ? g_server->send_binary(p, d) : g_server->send_text(p, d);
  };
  g_server->set_handlers(h);
  qv::net::ServerOptions o;
  o.max_header = 2048;
  o.max_body = 4096;
  o.request_ms = 300;
  o.idle_ms = 300;
  o.ws_max_message = 4096;
  o.ws_max_outbound = 16384;
  o.ws_silence_ms = 400;
  o.ws_stuck_ms = 200;
  o.max_connections = 64;
  // Loopback is a trusted proxy range, so every request's X-Forwarded-For
  // lines are walked.
  o.proxies = {"127.0.0.0/8"};
  if (!g_server->listen(o)) std::abort();
}

int connect_to(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  return fd;
}

// Reads and drops what the server sent; false once it has closed.
bool drain(int fd) {
  char buf[8192];
  for (;;) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n > 0) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

bool send_all(int fd, const std::string& data) {
  size_t done = 0;
  for (int rounds = 0; done < data.size() && rounds < 2000; ++rounds) {
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += size_t(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    g_loop->wait(1);
    if (!drain(fd)) return false;
  }
  return true;
}

// A masked client frame around `payload`, with the first byte as given.
std::string frame(uint8_t first, const std::string& payload) {
  std::string f(1, char(first));
  if (payload.size() < 126) {
    f += char(0x80 | payload.size());
  } else {
    f += char(0x80 | 126);
    f += char((payload.size() >> 8) & 0xFF);
    f += char(payload.size() & 0xFF);
  }
  f += "\x01\x02\x03\x04";
  for (size_t i = 0; i < payload.size(); ++i) f += char(payload[i] ^ "\x01\x02\x03\x04"[i % 4]);
  return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qv::fuzz::quiet();
  if (!g_server) start_server();
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string wire;
  if (mode & 1) {
    wire = "GET /ws?k=v HTTP/1.1\r\nHost: f\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    // Either the bytes as they are (hostile frames) or wrapped as frames
    // split at '|' (well-formed framing, odd contents and opcodes).
    if (mode & 2) {
      wire += body;
    } else {
      size_t start = 0;
      while (start <= body.size()) {
        size_t bar = body.find('|', start);
        if (bar == std::string::npos) bar = body.size();
        std::string piece = body.substr(start, bar - start);
        uint8_t first = piece.empty() ? 0x81 : uint8_t(piece[0]);
        wire += frame(first, piece);
        start = bar + 1;
      }
    }
  } else {
    wire = body;
  }
  if (mode & 4) wire.resize(wire.size() / 2);  // cut off mid-way

  int fd = connect_to(g_server->port());
  if (fd < 0) return 0;
  bool open = send_all(fd, wire);
  if (mode & 8) {
    ::close(fd);  // gone without a word
    fd = -1;
  } else {
    ::shutdown(fd, SHUT_WR);
  }
  // Until the server has closed its side (bounded: a slow peer's limits may
  // take a few hundred milliseconds).
  for (int i = 0; i < 1000 && open; ++i) {
    g_loop->wait(1);
    if (fd >= 0) open = drain(fd);
    else if (g_server->connections() == 0) break;
  }
  if (fd >= 0) ::close(fd);
  for (int i = 0; i < 1000 && g_server->connections() > 0; ++i) g_loop->wait(1);
  // Closed peers are let go: a few may wait on a handler still, never more.
  for (int i = 0; i < 100 && g_server->connections() == 0 && g_server->peers_held() > 0; ++i) g_loop->wait(1);
  if (g_server->connections() == 0 && g_server->peers_held() > 64) std::abort();
  return 0;
}
