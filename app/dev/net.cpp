// The developer modes that play an online squad battle from the lobby: the
// return probe (--returnprobe=1 dies in a match, any other value comes back
// into it), the network probe (--netprobe, --probe_end), the online match
// shots (--netshot, --drop) and the account probe (--acctprobe). No line
// carries a ticket, a key, a token, a restore code or an address's query.
#include <cxxabi.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "game/social.hpp"
#include "net/backend.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/online.hpp"
#include "ui/settings.hpp"
#include "ui/transition.hpp"
#include "view/battle/hud.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/menu/menu_yard_api.hpp"

namespace qv::dev {

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

const char* tf(bool b) { return b ? "true" : "false"; }

// An address as a line may show it: no query, no fragment, no user part.
std::string shown_url(const std::string& url) {
  std::string u = url.substr(0, url.find_first_of("?#"));
  if (const size_t scheme = u.find("://"); scheme != std::string::npos) {
    const size_t host = scheme + 3;
    const size_t at = u.find('@', host);
    if (at != std::string::npos && at < u.find('/', host)) u.erase(host, at + 1 - host);
  }
  return u;
}

// The built-in class name of the screen on show, "-" without one.
std::string screen_class(const App& app) {
  if (!app._screen) return "-";
  const Node& n = *app._screen;
  const char* raw = typeid(n).name();
  int status = 0;
  char* nice = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
  std::string out = status == 0 && nice ? nice : raw;
  std::free(nice);
  if (const size_t colons = out.rfind("::"); colons != std::string::npos) out.erase(0, colons + 2);
  return out;
}

bool resume_kept(const App& app) {
  std::error_code ec;
  return !app._resume_file.empty() && fs::exists(app._resume_file, ec);
}

// The squad battle on show when it is online, with its replica.
struct Seated {
  MatchView* mv = nullptr;
  NetSim* ns = nullptr;
  Sim::Squad* me = nullptr;
  explicit operator bool() const { return mv && ns && me; }
};

Seated online_battle(App& app) {
  Seated o;
  MatchView* mv = app._battle();
  if (!mv || !mv->net || !mv->sim || !mv->net->sim) return o;
  o.mv = mv;
  o.ns = mv->net->sim.get();
  o.me = mv->me();
  return o;
}

int fighters(const Sim::Squad& s, bool moving_only) {
  int n = 0;
  for (const auto& u : s.units)
    if (u && u->alive && (!moving_only || u->moving)) ++n;
  return n;
}

void choose_first_card(const Seated& o) {
  if (o && o.me->pending) o.mv->sim->choose(o.mv->player, 0);
}

double dist(Vec2 a, Vec2 b) { return std::hypot(double(a.x) - b.x, double(a.y) - b.y); }

// The save as a player has it, with the lesson, the film and today's login
// reward behind them; then the lobby.
void into_lobby(App& app) {
  app._analytics_off();
  Analytics::enabled = false;
  Profile::load_data();
  Profile::ensure_daily();
  Profile::claim_login();
  Profile::data["tutorial_done"] = true;
  Profile::data["intro_seen"] = true;
  app._show_menu();
}

void start_from_lobby(App& app) {
  if (MenuYardApi* lobby = app._lobby()) lobby->start.emit();
}

// The probes that never end the process: the mode stays, waiting, while the
// game plays on.
Task stay(Harness& h) {
  for (;;) co_await h._wait(3600.0);
}

std::string mm_words(const App& app) {
  if (!app._mm) return "- -";
  return app._mm->state + " " + (app._mm->error.empty() ? std::string("-") : app._mm->error);
}

}  // namespace

// ---- the return probe ------------------------------------------------------------------

Task run_returnprobe(App& app, Harness& h) {
  const bool first = app._arg_value("--returnprobe") == "1";
  into_lobby(app);
  if (first) {
    app._forget_match();
    co_await h._wait(1.0);
    start_from_lobby(app);
  } else {
    h.line(std::string("RETURN kept on the device: ") + tf(resume_kept(app)));
    app._try_return();
  }
  for (int poll = 0; poll < 80; ++poll) {
    co_await h._wait(0.5);
    Seated o = online_battle(app);
    if (!o) continue;
    if (first) choose_first_card(o);
    const bool in = o.ns->wait_left() <= 0.0 && o.mv->sim->time > (first ? 4.0 : 0.0) && o.me->started &&
                    o.mv->intro_left <= 0.0;
    if (!in) continue;
    co_await h._wait(1.5);
    o = online_battle(app);
    if (!o) continue;
    h.line(qv::format("RETURN %s: match %d, squad %d, match clock %.1f s, fighters %d, intro %s, kept %s",
                      first ? "in a match" : "back in", o.mv->net->match_id, o.mv->player, o.mv->sim->time,
                      fighters(*o.me, false), tf(o.mv->intro), tf(resume_kept(app))));
    if (first) {
      // As a crash would: no clean-up, the record stays for the second run.
      std::fflush(stdout);
      ::kill(::getpid(), SIGKILL);
      co_return;
    }
    co_await h._save("return_back.png");
    app._forget_match();
    h.quit(0);
    co_return;
  }
  h.line(qv::format("RETURN did not get into a match: screen %s, mm %s", screen_class(app), mm_words(app)));
  app._forget_match();
  h.quit(1);
}

// ---- the network probe -----------------------------------------------------------------

namespace {

Task end_probe(App& app, Harness& h) {
  int held = Hud::Scan::D;
  h._key(held, true);
  for (int poll = 0; poll < 400; ++poll) {
    Seated o = online_battle(app);
    if (!o || o.mv->sim->over) break;
    co_await h._wait(0.5);
    if ((poll + 1) % 3 == 0) {
      h._key(held, false);
      held = held == Hud::Scan::D ? Hud::Scan::A : Hud::Scan::D;
      h._key(held, true);
    }
  }
  Seated o = online_battle(app);
  h.line(qv::format("PROBE end over=%s, still pressing %s, alive=%s", tf(!o || o.mv->sim->over),
                    held == Hud::Scan::D ? "D" : "A", tf(o && o.me->alive)));
  for (int i = 0; i < 10; ++i) {
    co_await h._wait(0.5);
    o = online_battle(app);
    if (!o) continue;
    const Vec2 cam{o.mv->cam_target.x, o.mv->cam_target.z};
    h.line(qv::format("PROBE after end %.1f s: squad %.2f m from the server's, camera %.2f m from the squad",
                      (i + 1) * 0.5, dist(o.me->pos, o.ns->_centre), dist(cam, o.me->pos)));
  }
  h._key(held, false);
}

}  // namespace

Task run_netprobe(App& app, Harness& h) {
  into_lobby(app);
  // A fresh folder's next battle would be the guided one, played on the
  // device: the probe is for the match server, so it skips it.
  if (!app._has("--guided")) Profile::mark_tip("guided_match");
  for (int poll = 0; poll < 20; ++poll) {
    co_await h._wait(0.5);
    const std::string custom = Social::custom.is_object() ? Social::custom.dump() : std::string("{}");
    h.line(qv::format("PROBE %.1fs url='%s' enabled=%s profile=%s tutorial=%s custom=%s", poll * 0.5,
                      shown_url(Online::url), tf(Online::enabled()), tf(Profile::enabled),
                      tf(json_bool(Profile::data, "tutorial_done")), custom.substr(0, 200)));
    if (Online::enabled()) break;
  }
  h.line(std::string("PROBE online_match=") + tf(app._online_match()));
  start_from_lobby(app);
  bool seated = false;
  for (int poll = 0; poll < 60 && !seated; ++poll) {
    co_await h._wait(0.5);
    const NetClient* mm = app._mm.get();
    h.line(qv::format("PROBE %.1fs mm=%s state=%s error=%s screen=%s", poll * 0.5, tf(mm != nullptr),
                      mm ? mm->state : std::string("-"), mm && !mm->error.empty() ? mm->error : std::string("-"),
                      screen_class(app)));
    seated = bool(online_battle(app));
  }
  if (!seated) {
    co_await stay(h);  // the lines above say why; the game plays on
    co_return;
  }

  const Steady::time_point wall0 = Steady::now();
  double clock0 = online_battle(app).ns->_clock;
  const int64_t frame0 = h.frames();
  for (int poll = 0; poll < 30; ++poll) {
    Seated o = online_battle(app);
    if (!o) break;
    // The countdown too: keys held before the go move nothing.
    if (!o.mv->before_go() && o.me->started) break;
    choose_first_card(o);
    co_await h._wait(0.25);
  }
  if (app._has("--probe_end")) {
    co_await end_probe(app, h);
    co_await stay(h);
    co_return;
  }
  struct Leg {
    int key;  // 0: none
    const char* name;
    double seconds;
  };
  constexpr Leg LEGS[] = {{Hud::Scan::D, "D", 2.0}, {Hud::Scan::W, "W", 1.5}, {0, "none", 1.5}};
  for (const Leg& leg : LEGS) {
    if (leg.key) h._key(leg.key, true);
    for (int i = 0; i < int(std::floor(leg.seconds / 0.5)); ++i) {
      co_await h._wait(0.5);
      const Seated o = online_battle(app);
      if (!o) {
        h.line(qv::format("PROBE key=%s: the battle is gone (screen %s)", leg.name, screen_class(app)));
        continue;
      }
      const NetSim& ns = *o.ns;
      h.line(qv::format(
          "PROBE key=%s rtt=%d ms ahead=%.2f m corrected=%.2f m jumps=%d decode_errors=%d fighters_running=%d/%d",
          leg.name, int(std::lround(ns.rtt * 1000.0)), dist(o.me->pos, ns._centre), ns.corrected, ns.jumps,
          ns.decode_errors, fighters(*o.me, true), fighters(*o.me, false)));
      const double real = std::max(0.01, std::chrono::duration<double>(Steady::now() - wall0).count());
      h.line(qv::format("PROBE   clock %.2f s in %.2f s real, %.0f fps; speed %.1f m/s; input #%d due %d ms ago "
                        "(sent #%d); last gap (%.2f, %.2f)",
                        ns._clock - clock0, real, double(h.frames() - frame0) / real, ns._server_speed, ns._ack_seq,
                        int(std::lround(ns._ack_age * 1000.0)), ns._seq, ns.last_err.x, ns.last_err.y));
    }
    if (leg.key) h._key(leg.key, false);
  }
  // The match plays on; the process keeps running.
  co_await stay(h);
}

// ---- online match shots ------------------------------------------------------------------

namespace {

// Where the battle screen's stick rests: by the left edge, by the right one
// for the left-handed layout (never moved by the language).
Vec2 stick_home(const MatchView& mv) {
  const float x = Settings::on("lefty") ? mv.content.x - 176.0f : 176.0f;
  return {x, mv.content.y - 170.0f};
}

std::string client_line(const App& app) {
  MatchView* mv = app._battle();
  const NetClient* c = mv ? mv->net : nullptr;
  if (!c) return "NET client: no connection";
  const NetSim* ns = c->sim.get();
  const Sim::Squad* me = mv->me();
  return qv::format("NET client: snapshots %d, in %.1f kB (%.1f kB/s), out %.1f kB (%.1f kB/s), ping %d ms, "
                    "fighters %d, units %d, decode errors %d",
                    ns ? ns->snaps : 0, double(c->bytes_in) / 1024.0, c->kb_in_s, double(c->bytes_out) / 1024.0,
                    c->kb_out_s, int(std::lround(c->rtt_ms)), me ? fighters(*me, false) : 0,
                    ns ? int(ns->units_by_id.size()) : 0, ns ? ns->decode_errors : 0);
}

}  // namespace

Task run_netshot(App& app, Harness& h) {
  Transition::enabled = false;
  sound_off();
  Profile::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  Profile::reset();
  Profile::ensure_daily();
  Profile::claim_login();
  Profile::data["tutorial_done"] = true;
  Profile::data["intro_seen"] = true;
  Profile::data["name"] = "Samir";
  app._show_menu();
  co_await h._wait(1.0);
  if (!Online::enabled() || !app.seams.connect) {
    h.line("NET no match server: --server=ws://<host>:<port> names one");
    h.quit(1);
    co_return;
  }
  // The search's own connection, shown by the lobby's overlay; the root
  // takes it into the battle when it is seated.
  app._mm = app.seams.connect(Online::url, Online::join_payload());
  if (!app._mm) {
    h.line("NET no connection could be made");
    h.quit(1);
    co_return;
  }
  app._mm->open();
  app._mm_going = false;
  if (MenuUi* ui = app._lobby_ui()) ui->searching = app._mm.get();
  // The search and the intro end by the server's clock, however few frames
  // a loaded machine draws in them: each picture is taken on the first frame
  // seen in it.
  co_await h._frames(1);
  co_await h._save_next("net_search.png");
  for (int f = 0; f < 1200 && !online_battle(app); ++f) co_await h._frames(1);
  if (!online_battle(app)) {
    h.line(qv::format("NET no battle: screen %s, mm %s", screen_class(app), mm_words(app)));
    h.quit(1);
    co_return;
  }
  co_await h._save_next("net_intro.png");
  co_await h._wait(5.2);  // the first card's offer, past the intro
  choose_first_card(online_battle(app));
  co_await h._wait(3.0);
  if (Seated o = online_battle(app)) {
    const Vec2 home = stick_home(*o.mv);
    const Vec2 to = home + Vec2{0.8f, -0.4f} * Hud::JOY_R;
    h._touch(0, home, true);
    co_await h._frames(1);
    h._drag(0, to);
    co_await h._wait(2.5);
    h._touch(0, to, false);
  }
  co_await h._wait(3.0);
  co_await h._save("net_match.png");
  if (app._has("--drop")) {
    Seated o = online_battle(app);
    if (!o) {
      h.line(qv::format("NET no battle to drop: screen %s", screen_class(app)));
      h.quit(1);
      co_return;
    }
    NetClient* c = o.mv->net;
    c->drop();
    co_await h._until([&app, c] { return app._battle() && app._battle()->net == c && c->state == "rejoining"; });
    if (!app._battle() || app._battle()->net != c || c->state != "rejoining") {
      h.line("NET the dropped link never said rejoining");
      h.quit(1);
      co_return;
    }
    c->_back_next = HOLD_BACK_S;  // cut until its picture is taken
    co_await h._wait(1.0);
    co_await h._save("net_rejoining.png");
    if (app._battle() && app._battle()->net == c && c->state == "rejoining") c->_back_next = 0.0;
    co_await h._until([&app, c] { return app._battle() && app._battle()->net == c && c->state == "playing"; });
    if (!app._battle() || app._battle()->net != c) {
      h.line("NET the battle went while rejoining");
      h.quit(1);
      co_return;
    }
    co_await h._wait(1.5);
    co_await h._save("net_back.png");
    h.line(qv::format("NET back in: state %s, rejoins %d", c->state, c->rejoins));
    c->state = "failed";
    c->error = "match_over";
    co_await h._wait(0.5);
    co_await h._save("net_lost.png");
  }
  h.line(client_line(app));
  h.quit(0);
}

// ---- the account probe -------------------------------------------------------------------

namespace {

std::string short_user() { return LiveBackend::user.substr(0, 8); }

// The third battle word changed to one of two sample words, so every run
// changes it whatever the last one left.
bool change_third_word() {
  const Json& words = Profile::emotes();
  const std::string now = words.size() == 3 && words[2].is_string() ? words[2].get<std::string>() : "";
  return Profile::set_emote(2, now == "Yalla" ? "Hayya" : "Yalla");
}

std::string third_word() {
  const Json& words = Profile::emotes();
  return words.size() == 3 && words[2].is_string() ? words[2].get<std::string>() : "";
}

}  // namespace

Task run_acctprobe(App& app, Harness& h) {
  const std::string code = app._arg_value("--restore");
  Profile::load_data();
  co_await h._wait(3.0);
  h.line(qv::format("ACCT before a name: state=%s user=%s", LiveBackend::account_state, short_user()));
  if (code.empty() && Profile::trim_cut(json_str(Profile::data, "name"), std::string::npos).empty()) {
    Profile::data["name"] = "Tester";
    Profile::save();
  }
  co_await h._until(
      [restoring = !code.empty()] {
        const std::string& s = LiveBackend::account_state;
        return s == "ready" || s == "offline" || (restoring && s == "waiting");
      },
      15.0);
  const std::string mine = LiveBackend::code;
  const bool code_ok = mine.size() == 14 && LiveBackend::clean_code(mine) == mine;
  h.line(qv::format("ACCT state=%s user=%s code=%s device=%s", LiveBackend::account_state, short_user(),
                    code_ok ? "ok" : "missing", LiveBackend::device_id().substr(0, 6)));
  LiveBackend* b = dynamic_cast<LiveBackend*>(Backend::me);
  if (!code.empty()) {
    if (!b) {
      h.line("ACCT restore=offline user=- word=-");
    } else {
      auto word = std::make_shared<std::string>();
      auto came = std::make_shared<bool>(false);
      b->restore(code, [word, came](const std::string& w) {
        *word = w;
        *came = true;
      });
      co_await h._until([came] { return *came; }, 30.0);
      h.line(qv::format("ACCT restore=%s user=%s word=%s", !*came ? "no answer" : word->empty() ? "ok" : *word,
                        short_user(), third_word()));
    }
    co_await stay(h);
    co_return;
  }
  if (app._has("--quicksave")) {
    h.line(qv::format("ACCT changed the third battle word: %s", change_third_word() ? "yes" : "no"));
    co_await stay(h);
    co_return;
  }
  change_third_word();
  co_await h._until([] { return LiveBackend::moves.empty(); }, 10.0);
  h.line(qv::format("ACCT saved=%s", tf(LiveBackend::moves.empty())));
  // The socket, then the global channel joined by the probe itself.
  const Steady::time_point live_from = Steady::now();
  co_await h._until([b] { return b && b->rt && b->rt->state() == "open"; }, 10.0);
  auto channel = std::make_shared<std::string>();
  auto answered = std::make_shared<bool>(false);
  if (b && b->rt && b->rt->state() == "open") {
    b->rt->join("acct_probe", "global", 1, [channel, answered](const std::string& id) {
      *channel = id;
      *answered = true;
    });
    const double left = 10.0 - std::chrono::duration<double>(Steady::now() - live_from).count();
    co_await h._until([answered] { return *answered; }, std::max(0.5, left));
  }
  const bool live = !channel->empty();
  const Json lines = Social::chat_list("global");
  h.line(qv::format("ACCT live=%s chat_lines=%d", tf(live), lines.is_array() ? int(lines.size()) : 0));
  co_await stay(h);
}

}  // namespace qv::dev
