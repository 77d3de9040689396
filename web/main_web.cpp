// The web page's entry. The browser drives the frames (no loop of our own, no
// threads); the user arguments come from the page query "args". A developer
// page (QV_WEB_DEV) also answers the browser checks' modes:
//   page.html?args=--signature%20--seed=7%20--map=oasis
// runs a bot-only squad battle a slice per frame and hands its signature line
// to the page (window.qvBattle) and the console. Without a check mode the page
// runs the game's own shell in the WebGL2 canvas, the browser calling each
// frame; it counts drawn frames in window.qvFrames and names the screen on
// show in window.qvScreen ("title", "lobby", "battle", "minigame").
#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.hpp"
#include "app/app_run.hpp"
#include "core/args.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "core/json.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/net_client.hpp"
#include "net/online.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/input/input.hpp"
#include "platform/net/credentials.hpp"
#include "platform/net/crypto.hpp"
#include "platform/net/http.hpp"
#include "platform/net/websocket.hpp"
#include "platform/os/device.hpp"
#include "platform/text/font.hpp"
#include "platform/window/window.hpp"
#include "text/text.hpp"
#include "ui/settings.hpp"
#include "ui/sfx.hpp"
#include "ui/ui.hpp"
#include "view/battle/match_view.hpp"
#include "view/games/minigame.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/yard.hpp"
#include "web/battle_check.hpp"

#if defined(QV_WEB_DEV)
constexpr bool kDevPage = true;
#else
constexpr bool kDevPage = false;
#endif

// page_lib.js: pulls in what SDL's audio needs from emscripten's library.
extern "C" void qv_page_keep_audio();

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

std::string page_query() {
  char* raw = qv_page_query_args();
  std::string s = raw ? raw : "";
  std::free(raw);
  return s;
}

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
EM_JS(double, qv_page_now_ms, (), { return performance.now(); });
// Set by the page on the first press or key: browsers refuse sound before one.
EM_JS(int, qv_page_gestured, (), { return self.qvGestured ? 1 : 0; });
EM_JS(void, qv_page_publish_screen, (const char* name, double lobby_ms), {
  self.qvScreen = UTF8ToString(name);
  if (lobby_ms >= 0 && self.qvLobbyMs === undefined) self.qvLobbyMs = lobby_ms;
});
EM_JS(void, qv_page_publish_addresses, (const char* server, const char* backend), {
  self.qvAddresses = {server : UTF8ToString(server), backend : UTF8ToString(backend)};
});
EM_JS(void, qv_page_publish_account, (const char* state), { self.qvAccount = UTF8ToString(state); });
// The lobby's open panel ("" none, or no lobby on show).
EM_JS(void, qv_page_publish_panel, (const char* name), { self.qvPanel = UTF8ToString(name); });
// The battle on show: played over the match server or on the device (and
// then its match id), how far its simulation has run (s) and whether its
// results are up.
EM_JS(void, qv_page_publish_match, (int online, int match, double time, int results), {
  var m = {online : online != 0, match : match};
  m.time = time;
  m.results = results != 0;
  self.qvMatch = m;
});
// The minigame on show: a daily round or not, its state and its score so far.
EM_JS(void, qv_page_publish_mini, (int daily, int running, int over, int score, int count), {
  var m = {daily : daily != 0, running : running != 0, over : over != 0};
  m.score = score;
  m.count = count;
  self.qvMini = m;
});
// Set by a check: the minigame on show plays itself.
EM_JS(int, qv_page_mini_autoplay, (), { return self.qvMiniAutoplay ? 1 : 0; });
EM_JS(int, qv_page_hidden, (), { return document.visibilityState === "hidden" ? 1 : 0; });
EM_JS(char*, qv_page_origin, (), {
  var o = "";
  try {
    o = self.location.origin;
    if (!o || o === "null") o = "";
  } catch (e) {
  }
  var n = lengthBytesUTF8(o) + 1;
  var p = _malloc(n);
  stringToUTF8(o, p, n);
  return p;
});
// The keep-alive POST lives in the page (talvekSend): the strings cross as
// values, never as script text.
EM_JS(void, qv_page_send, (const char* url, const char* token, const char* body), {
  if (typeof self.talvekSend === "function") self.talvekSend(UTF8ToString(url), UTF8ToString(token), UTF8ToString(body));
});

// The hosting page as the backend sees it.
class BrowserPage : public qv::PageHooks {
 public:
  bool web() const override { return true; }
  bool hidden() const override { return qv_page_hidden() != 0; }
  std::string origin() const override {
    char* raw = qv_page_origin();
    std::string s = raw ? raw : "";
    std::free(raw);
    return s;
  }
  void send(const std::string& url, const std::string& token, const std::string& body) override {
    qv_page_send(url.c_str(), token.c_str(), body.c_str());
  }
};
BrowserPage g_page;

// The real game shell, one frame per browser frame.
struct WebGame {
  qv::Shell shell;
  qv::Input in;
  std::weak_ptr<qv::Node> backend;
  double last_ms = -1.0;
  double start_ms = 0.0;
  bool audio_wanted = false, audio_open = false;
  std::string screen, server_url, backend_url, account, panel = "-";
  double match_told_ms = -1e9;
  bool lost = false;  // the WebGL context is gone: no frame runs until the reload
};
std::unique_ptr<WebGame> g_game;

std::string screen_name(const WebGame& g) {
  if (!g.shell.app) return "";
  if (g.shell.app->find("title_card", false)) return "title";
  qv::Node* s = g.shell.app->_screen.get();
  if (dynamic_cast<qv::Menu*>(s)) return "lobby";
  if (dynamic_cast<qv::MatchView*>(s)) return "battle";
  if (dynamic_cast<qv::MiniGame*>(s)) return "minigame";
  return s ? "other" : "";
}

void game_frame() {
  WebGame& g = *g_game;
  // Behind a lost context nothing would show: the battle, the sound and the
  // network wait for the reload rather than run on unseen.
  if (g.lost) return;
  const double now = qv_page_now_ms();
  // The browser calls at its display's rate; the settings' cap (60, or 30
  // with the battery saver) skips the ticks that come too soon. A little
  // slack keeps a 60 Hz display at 60.
  if (qv::Settings::max_fps > 0 && g.last_ms >= 0 && now - g.last_ms < 1000.0 / qv::Settings::max_fps - 2.0) return;
  g.last_ms = now;
  if (g.audio_wanted && !g.audio_open && qv_page_gestured()) {
    g.audio_open = true;
    qv_page_keep_audio();
    qv::Sfx::open_device();
  }
  g.shell.frame(g.in);
  g.shell.end();
  qv_page_frame_drawn();
#if defined(QV_WEB_DEV)
  // The addresses found so far (never the key).
  if (qv::Online::url != g.server_url || qv::Backend::url != g.backend_url) {
    g.server_url = qv::Online::url;
    g.backend_url = qv::Backend::url;
    qv_page_publish_addresses(g.server_url.c_str(), g.backend_url.c_str());
  }
  if (qv::LiveBackend::account_state != g.account) {
    g.account = qv::LiveBackend::account_state;
    qv_page_publish_account(g.account.c_str());
  }
  const qv::MenuUi* ui = g.shell.app ? g.shell.app->_lobby_ui() : nullptr;
  if (const std::string& panel = ui ? ui->_panel : std::string(); panel != g.panel) {
    g.panel = panel;
    qv_page_publish_panel(panel.c_str());
  }
  // Twice a second is plenty for a check that waits on it.
  if (auto* mv = g.shell.app ? dynamic_cast<qv::MatchView*>(g.shell.app->_screen.get()) : nullptr) {
    if (now - g.match_told_ms >= 500.0) {
      g.match_told_ms = now;
      qv_page_publish_match(mv->net != nullptr, mv->net ? int(mv->net->match_id) : -1, mv->sim ? mv->sim->time : 0.0,
                            mv->_results_open);
    }
  }
  // Every frame: a check reads the score the moment it loses the context.
  if (auto* mg = g.shell.app ? dynamic_cast<qv::MiniGame*>(g.shell.app->_screen.get()) : nullptr) {
    if (qv_page_mini_autoplay()) mg->autoplaying = true;
    qv_page_publish_mini(mg->daily, mg->running(), mg->over, int(mg->score), int(mg->count));
  }
#endif
  const std::string name = screen_name(g);
  if (name != g.screen) {
    g.screen = name;
    qv_page_publish_screen(name.c_str(), name == "lobby" ? now - g.start_ms : -1.0);
  }
}

}  // namespace

// The page's "visibilitychange" and "pagehide": the backend puts its moves
// away (a keep-alive send while the page is hidden).
// --page-send=<url>: the page's own half of the hidden-page send, checked on
// its own (the backend's half is the same PageHooks its tests fake).
std::string g_page_send_url;

extern "C" EMSCRIPTEN_KEEPALIVE void qv_page_put_away() {
  if (!g_page_send_url.empty()) {
    if (g_page.hidden()) g_page.send(g_page_send_url, "t0k\"<'en", "{\"moves\":[{\"mid\":\"m1\",\"k\":\"قفل\"}]}");
    return;
  }
  if (!g_game) return;
  if (auto node = g_game->backend.lock())
    if (auto* b = dynamic_cast<qv::LiveBackend*>(node.get())) b->put_away();
}

// A check's change of the save right before it drops the context: the coins
// set to a value of its own, written at once or left for whatever writes the
// save next. Developer pages only.
extern "C" EMSCRIPTEN_KEEPALIVE void qv_page_check_coins(int coins, int write) {
  if (!kDevPage || !g_game) return;
  qv::Profile::data["coins"] = coins;
  if (write) qv::Profile::save();
}

namespace {

// The line over the page while its graphics are gone, in both languages: the
// page may have lost them before the player ever picked one. A second line,
// when given, goes under each.
EM_JS(void, qv_page_show_lost, (const char* ar, const char* en, const char* ar2, const char* en2), {
  var box = document.getElementById("qv-lost");
  if (box) {
    var a2 = UTF8ToString(ar2), e2 = UTF8ToString(en2);
    box.querySelector("[lang=ar]").textContent = UTF8ToString(ar) + (a2 ? "\n" + a2 : "");
    box.querySelector("[lang=en]").textContent = UTF8ToString(en) + (e2 ? "\n" + e2 : "");
    box.hidden = false;
  }
  // What a lost context leaves in the canvas is the browser's: the page's
  // own black shows behind the line instead.
  if (Module.canvas) Module.canvas.style.visibility = "hidden";
  self.qvLost = {frames : self.qvFrames || 0};
});
// Every GL object died with the old context; the page comes back whole by a
// reload, once the folder it starts from is stored. Once only, whether the
// context came back or the wait for it ran out.
EM_JS(void, qv_page_reload_when_stored, (int restored), {
  self.qvLost = self.qvLost || {};
  if (self.qvLost.reloading) return;
  self.qvLost.reloading = true;
  self.qvLost.restored = restored != 0;
  if (Module.qvSyncUser) Module.qvSyncUser();
  (function go() {
    var st = self.qvStore;
    if (st && (st.running || st.again)) return setTimeout(go, 50);
    self.location.reload();
  })();
});

// A browser may never give a lost context back (a dead GPU process, a tab
// it starves): the page reloads on its own after this long.
constexpr double kLostWaitMs = 10000.0;

void give_up_on_context(void*) {
  if (!g_game || !g_game->lost) return;
  qv::log::f("WINDOW", "no WebGL context came back within %d s; reloading the page", int(kLostWaitMs / 1000));
  qv_page_reload_when_stored(0);
}

// Both languages of a text key ("" for a missing one).
std::pair<std::string, std::string> both_langs(std::string_view key) {
  const qv::TextEntry* e = qv::T::S.find(key);
  if (!e) return {};
  return {std::string(e->ar), std::string(e->en)};
}

EM_BOOL on_context_lost(int, const void*, void*) {
  if (!g_game || g_game->lost) return EM_TRUE;
  WebGame& g = *g_game;
  g.lost = true;
  qv::gl::set_has_context(false);
  qv::log::line("WINDOW", "the page's WebGL context was lost; the save is stored and the page comes back with it");
  // A daily round can't go on unseen, and its try is spent: it ends here and
  // its score so far counts, before the save is written below.
  const int64_t early = g.shell.app ? g.shell.app->_end_minigame_early() : -1;
  if (g.shell.app) g.shell.app->_notification(qv::App::Notice::GraphicsLost);
  // The page's store may be mid-sync or idle: either way it writes now.
  EM_ASM({
    if (Module.qvSyncUser) Module.qvSyncUser();
  });
  const auto line = both_langs("gl_lost");
  std::pair<std::string, std::string> ended;
  if (early >= 0) {
    const auto [ar, en] = both_langs("mg_lost_early");
    ended = {qv::format(ar, early), qv::format(en, early)};
  }
  qv_page_show_lost(line.first.c_str(), line.second.c_str(), ended.first.c_str(), ended.second.c_str());
  emscripten_set_timeout(give_up_on_context, kLostWaitMs, nullptr);
  return EM_TRUE;  // the default would keep the context from ever coming back
}

EM_BOOL on_context_restored(int, const void*, void*) {
  qv::log::line("WINDOW", "the page's WebGL context is back; reloading the page");
  qv_page_reload_when_stored(1);
  return EM_TRUE;
}

bool open_game() {
  g_game = std::make_unique<WebGame>();
  WebGame& g = *g_game;
  g.start_ms = qv_page_now_ms();
  qv::Ui::set_asset_dir("/assets");
  qv::Fonts::set_dir("/assets/fonts");
  qv::WindowConfig cfg;
  cfg.gles = true;
  cfg.width = 1280;
  cfg.height = 720;
  cfg.fps_cap = 0;  // the browser paces the frames
  cfg.auto_content = false;
  if (!g.shell.open(cfg)) {
    qv::log::line("APP", "no WebGL2 window: " + g.shell.win.error());
    return false;
  }
  emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_FALSE, on_context_lost);
  emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_FALSE, on_context_restored);
  qv::AppSeams seams = qv::AppSeams::live();
  seams.web = true;
#if defined(QV_WEB_DEV)
  seams.debug = true;  // a developer page: its query may pick modes
#endif
  seams.page_args = [] { return page_query(); };
  seams.discover = [](const std::vector<std::string>& a) { qv::Online::discover(a, &g_page); };
  seams.backend = [] {
    auto b = std::make_shared<qv::LiveBackend>(qv::net::Loop::main(), &g_page);
    qv::LiveBackend* raw = b.get();
    b->tree_entered.connect([raw] { raw->start(); });
    g_game->backend = b;
    return qv::AppBackend{b, &b->adopted};
  };
  // No sound device before the player's first gesture.
  seams.start_audio = [] { g_game->audio_wanted = true; };
  g.shell.start(std::move(seams), {});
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

EM_JS(void, qv_page_publish_store, (const char* json), { self.qvStoreCheck = JSON.parse(UTF8ToString(json)); });

// The stored folder's checks. --store-churn rewrites one record of a known
// shape every frame (its generation, a fill of one letter, a check sum) and
// counts them in window.qvStoreCheck; --store-read reports what a fresh page
// finds there: a record is "whole" when every part agrees with its generation.
constexpr const char* kChurnFile = "churn.json";
constexpr size_t kChurnFill = 200000;
int g_churn_gen = 0;

void churn_frame() {
  ++g_churn_gen;
  const std::string fill(kChurnFill, char('a' + g_churn_gen % 26));
  const qv::Json rec{{"gen", g_churn_gen}, {"fill", fill}, {"sum", g_churn_gen * 7 + 3}};
  std::string why;
  const bool ok = qv::files::atomic_write(qv::files::user_path(kChurnFile), qv::json_dump(rec), &why);
  if (!ok) qv::log::line("FILES", "churn write failed: " + why);
  qv_page_publish_store(qv::json_dump(qv::Json{{"gen", g_churn_gen}, {"ok", ok}}).c_str());
}

void read_churn() {
  qv::Json out{{"found", false}, {"whole", false}, {"gen", 0}};
  if (auto text = qv::files::read_text(qv::files::user_path(kChurnFile))) {
    out["found"] = true;
    bool parsed = false;
    const qv::Json rec = qv::json_parse(*text, &parsed);
    if (parsed && rec.is_object()) {
      const int64_t gen = qv::json_int(rec, "gen", -1);
      const std::string fill = qv::json_str(rec, "fill");
      const bool whole = gen > 0 && qv::json_int(rec, "sum", -1) == gen * 7 + 3 && fill.size() == kChurnFill &&
                         fill.find_first_not_of(char('a' + gen % 26)) == std::string::npos;
      out["whole"] = whole;
      out["gen"] = gen;
    }
  }
  // Temporary files are never stored: the folder holds only finished records.
  int strays = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(qv::files::user_dir(), ec))
    if (e.path().filename().string().find(".tmp-") != std::string::npos) ++strays;
  out["strays"] = strays;
  // The sign-in store kept by --seed-player.
  out["credential"] = qv::net::FileCredentialStore().get("check").value_or("");
  qv_page_publish_store(qv::json_dump(out).c_str());
}

// --seed-player: a returning player's save (film seen, tutorial done,
// today's reward taken), so the next page opens on the lobby.
void seed_player() {
  qv::Profile::load_data();
  qv::returning_player();
  const bool kept = qv::net::FileCredentialStore().put("check", "مفتاح-1");
  qv_page_publish_store(qv::json_dump(qv::Json{{"seeded", true}, {"credential", kept}}).c_str());
}

EM_JS(int, qv_page_was_reloaded, (), {
  try {
    var n = performance.getEntriesByType("navigation")[0];
    return n && n.type === "reload" ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
EM_JS(void, qv_page_publish_reloaded, (int asked), { self.qvReload = {asked : asked != 0}; });

// --reload-once: the update button's reload, through the device as the
// panel calls it; the page it brings back says so (and asks no further).
void reload_once() {
  if (qv_page_was_reloaded()) {
    qv_page_publish_reloaded(0);
    return;
  }
  qv_page_publish_reloaded(qv::Device::get().reload_page() ? 1 : 0);
}

// The developer page's checks, picked by the query; false: none asked for.
bool run_check(const qv::Args& args) {
  if (args.has("digests")) {
    publish_digests();
  } else if (args.has("ws")) {
    g_ws = std::make_unique<SocketCheck>();
    g_ws->ws.open(args.get("ws"));
    emscripten_set_main_loop(ws_frame, 0, 0);
  } else if (args.has("fetch")) {
    start_fetch(args.get("fetch"));
  } else if (args.has("store-churn")) {
    emscripten_set_main_loop(churn_frame, 0, 0);
  } else if (args.has("store-read")) {
    read_churn();
  } else if (args.has("seed-player")) {
    seed_player();
  } else if (args.has("page-send")) {
    g_page_send_url = args.get("page-send");
  } else if (args.has("reload-once")) {
    reload_once();
  } else if (args.has("signature")) {
    g_battle = std::make_unique<qv::BattleCheck>(args.get_int("seed", 7), args.get("map", "oasis"));
    emscripten_set_main_loop(battle_frame, 0, 0);
  } else {
    return false;
  }
  return true;
}

}  // namespace

EM_JS(int, qv_page_folder_held, (), { return self.qvFolderHeld === false ? 0 : 1; });

int main() {
  // IndexedDB's copy of the player's folder, read in before main (page_store.js).
  qv::files::set_user_dir("/user");
  // Tabs share that folder: the page's Web Lock says whether this one may write.
  qv::files::set_folder_lock([] { return qv_page_folder_held() != 0; });
  const std::string query = page_query();
  qv::Args::set_user(qv::Args(split_blanks(query)));
  const qv::Args& args = qv::Args::user();
  qv::log::line("APP", "qorvane starting in the browser; args \"" + query + "\"");
  // A page for players runs only the game: no link picks a check, and none
  // rewrites the player's folder.
  if (kDevPage && run_check(args)) return 0;
  if (open_game()) emscripten_set_main_loop(game_frame, 0, 0);
  return 0;
}
