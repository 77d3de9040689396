// The web page's entry. The browser drives the frames (no loop of our own, no
// threads); the user arguments come from the page query "args".
//   page.html?args=--signature%20--seed=7%20--map=oasis
// runs a bot-only squad battle a slice per frame and hands its signature line
// to the page (window.qvBattle) and the console.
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

}  // namespace

int main() {
  char* raw = qv_page_query_args();
  const std::string query = raw ? raw : "";
  std::free(raw);
  qv::Args::set_user(qv::Args(split_blanks(query)));
  const qv::Args& args = qv::Args::user();
  qv::log::line("APP", "qorvane starting in the browser; args \"" + query + "\"");
  if (args.has("signature")) {
    g_battle = std::make_unique<qv::BattleCheck>(args.get_int("seed", 7), args.get("map", "oasis"));
    emscripten_set_main_loop(battle_frame, 0, 0);
  }
  return 0;
}
