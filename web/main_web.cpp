// The web page's entry. The browser drives the frames (no loop of our own, no
// threads); the user arguments come from the page query "args".
//   page.html?args=--signature%20--seed=7%20--map=oasis
// runs a bot-only squad battle a slice per frame and hands its signature line
// to the page (window.qvBattle) and the console. Without it the page opens the
// WebGL2 window and draws the title in the chosen language (--ar, --en),
// counting drawn frames in window.qvFrames.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/args.hpp"
#include "core/log.hpp"
#include "platform/gfx/canvas.hpp"
#include "platform/input/input.hpp"
#include "platform/net/crypto.hpp"
#include "platform/net/http.hpp"
#include "platform/net/websocket.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "web/battle_check.hpp"

namespace {

EM_JS(char*, qv_page_query_args, (), {
  var a = "";
  try {
    a = new URLSearchParams(self.location.search).get("args") || "";
  } catch (e) {
  }
  var n = lengthBytesUTF8(a) + 1;
  var p = _malloc(n);
  stringToUTF8(a, p, n);
  return p;
});

EM_JS(void, qv_page_publish_battle, (const char* line, double step_ms), {
  var s = UTF8ToString(line);
  self.qvBattleStepMs = step_ms;
  self.qvBattle = s;
  console.log(s);
});

std::vector<std::string> split_blanks(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::unique_ptr<qv::BattleCheck> g_battle;
// Steps a frame: a slice small enough that a frame stays short.
constexpr int kStepsPerFrame = 120;

void battle_frame() {
  if (!g_battle) return;
  if (g_battle->advance(kStepsPerFrame)) {
    qv_page_publish_battle(g_battle->line().c_str(), g_battle->step_ms() / std::max(1, g_battle->steps()));
    g_battle.reset();
    emscripten_cancel_main_loop();
  }
}

EM_JS(void, qv_page_frame_drawn, (), { self.qvFrames = (self.qvFrames || 0) + 1; });

struct TitlePage {
  qv::Window window;
  qv::Input input;
};
std::unique_ptr<TitlePage> g_title;

void title_frame() {
  TitlePage& p = *g_title;
  if (!p.window.poll(p.input)) return;
  p.window.begin_frame(qv::Color(0.09f, 0.07f, 0.16f, 1.0f));
  qv::Canvas& c = p.window.canvas();
  const qv::Vec2 size = p.window.content_size();
  c.fill_rect_vertical({0, 0, size.x, size.y}, qv::Color(0.22f, 0.12f, 0.36f, 1.0f),
                       qv::Color(0.05f, 0.04f, 0.10f, 1.0f));
  qv::TextStyle st;
  st.outline = 6;
  st.outline_color = qv::Color(0.10f, 0.05f, 0.02f, 1.0f);
  st.shadow = true;
  if (auto font = qv::Fonts::display())
    c.text_centered(*font, 150, qv::T::t("title"), {0, size.y * 0.25f, size.x, size.y * 0.4f}, st);
  p.window.end_frame();
  qv_page_frame_drawn();
}

bool open_title_page() {
  qv::Fonts::set_dir("/assets/fonts");
  g_title = std::make_unique<TitlePage>();
  qv::WindowConfig cfg;
  cfg.gles = true;
  cfg.width = 1280;
  cfg.height = 720;
  cfg.fps_cap = 0;  // the browser paces the frames
  if (!g_title->window.open(cfg)) {
    qv::log::line("APP", "no WebGL2 window: " + g_title->window.error());
    return false;
  }
  return true;
}

EM_JS(void, qv_page_publish_fetch, (int status, const char* error, const char* body, const char* header), {
  self.qvFetch = {status : status, error : UTF8ToString(error), body : UTF8ToString(body), header : UTF8ToString(header)};
});

// --fetch=<path>: one POST through the platform's HTTP client, answered into
// window.qvFetch (the browser check's server echoes it).
std::unique_ptr<qv::net::HttpClient> g_http;

void net_frame() { qv::net::Loop::main().poll(); }

void start_fetch(const std::string& url) {
  g_http = std::make_unique<qv::net::HttpClient>();
  qv::net::HttpRequest req;
  req.method = "POST";
  req.url = url;
  req.headers = {{"Content-Type", "application/json"}, {"X-Qv-Check", "web"}};
  req.body = "{\"hello\":\"مرحبا\"}";
  g_http->request(std::move(req), [](qv::net::HttpResult r) {
    qv_page_publish_fetch(r.status, r.error.c_str(), r.body.c_str(), r.header("X-Qv-Echo").c_str());
  });
  emscripten_set_main_loop(net_frame, 0, 0);
}

EM_JS(void, qv_page_publish_ws, (const char* text, const char* binary_hex, const char* state, int code), {
  self.qvSocket = {text : UTF8ToString(text), binary : UTF8ToString(binary_hex), state : UTF8ToString(state), code : code};
});

// --ws=<url>: the platform's WebSocket sends one text and one binary message,
// reads the echoes, closes, and hands what it saw to window.qvSocket.
struct SocketCheck {
  qv::net::WebSocket ws;
  bool sent = false, closing = false;
  std::string text, binary_hex;
};
std::unique_ptr<SocketCheck> g_ws;

void ws_frame() {
  qv::net::Loop::main().poll();
  SocketCheck& c = *g_ws;
  if (c.ws.state() == "open" && !c.sent) {
    c.sent = c.ws.send_text("أهلاً") && c.ws.send_binary(std::string("\x00\x01\xfe\xff", 4));
  }
  qv::net::WsMessage m;
  while (c.ws.take(m)) {
    if (!m.binary) {
      c.text = m.data;
    } else {
      static const char* hex = "0123456789abcdef";
      for (unsigned char b : m.data) c.binary_hex += {hex[b >> 4], hex[b & 15]};
    }
  }
  if (!c.closing && !c.text.empty() && !c.binary_hex.empty()) {
    c.ws.close(4001, "done");
    c.closing = true;
  }
  if (c.ws.state() == "closed") {
    qv_page_publish_ws(c.text.c_str(), c.binary_hex.c_str(), c.ws.error().c_str(), c.ws.close_code());
    emscripten_cancel_main_loop();
  }
}

EM_JS(void, qv_page_publish_digests, (const char* json), { self.qvDigests = JSON.parse(UTF8ToString(json)); });

// --digests: SHA-256 and HMAC-SHA-256 over inputs at the padding edges and
// keys around the block size, plus two random draws, for the browser check
// to compare with its own digests. Byte i of an input of length n is
// (i * 7 + n) & 255; a key of length m is the same rule.
void publish_digests() {
  auto bytes = [](size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 7 + n) & 255);
    return s;
  };
  std::string json = "{\"sha\":{";
  const size_t lengths[] = {0, 3, 55, 56, 63, 64, 65, 119, 120, 1000, 1u << 20};
  bool first = true;
  for (size_t n : lengths) {
    json += (first ? "\"" : ",\"") + std::to_string(n) + "\":\"" + qv::net::sha256_hex(bytes(n)) + "\"";
    first = false;
  }
  json += "},\"hmac\":{";
  first = true;
  for (size_t m : {0, 4, 64, 65, 100}) {
    json += (first ? "\"" : ",\"") + std::to_string(m) + "\":\"" + qv::net::hmac_sha256_hex(bytes(m), bytes(200)) + "\"";
    first = false;
  }
  const std::string r1 = qv::net::random_hex(16).value_or(""), r2 = qv::net::random_hex(300).value_or("");
  json += "},\"random\":[\"" + r1 + "\",\"" + r2 + "\"],\"same\":" +
          (qv::net::constant_time_equal("abc", "abc") && !qv::net::constant_time_equal("abc", "abd") ? "true" : "false") +
          "}";
  qv_page_publish_digests(json.c_str());
}

}  // namespace

int main() {
  char* raw = qv_page_query_args();
  const std::string query = raw ? raw : "";
  std::free(raw);
  qv::Args::set_user(qv::Args(split_blanks(query)));
  const qv::Args& args = qv::Args::user();
  qv::log::line("APP", "qorvane starting in the browser; args \"" + query + "\"");
  if (args.has("digests")) {
    publish_digests();
  } else if (args.has("ws")) {
    g_ws = std::make_unique<SocketCheck>();
    g_ws->ws.open(args.get("ws"));
    emscripten_set_main_loop(ws_frame, 0, 0);
  } else if (args.has("fetch")) {
    start_fetch(args.get("fetch"));
  } else if (args.has("signature")) {
    g_battle = std::make_unique<qv::BattleCheck>(args.get_int("seed", 7), args.get("map", "oasis"));
    emscripten_set_main_loop(battle_frame, 0, 0);
  } else {
    qv::T::lock_from_args(args);
    if (open_title_page()) emscripten_set_main_loop(title_frame, 0, 0);
  }
  return 0;
}
