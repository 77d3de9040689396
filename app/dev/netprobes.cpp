// The online arena probe (--arenanet) and the online trail probe
// (--trailnet): each plays one battle against a match server on this
// machine and prints what its netcode did. No line carries a key, a token,
// a ticket or an address's query; the trail probe's throw-away account is
// deleted on every path once it has a token.
#include "app/dev/netprobes.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/app.hpp"
#include "app/dev/dev.hpp"
#include "app/dev/probe.hpp"
#include "core/files.hpp"
#include "core/format.hpp"
#include "game/analytics.hpp"
#include "game/profile.hpp"
#include "net/backend.hpp"
#include "net/net_brawl.hpp"
#include "net/net_client.hpp"
#include "net/net_sim.hpp"
#include "net/online.hpp"
#include "net/trail_net.hpp"
#include "platform/net/crypto.hpp"
#include "platform/net/http.hpp"
#include "sim/brawl.hpp"
#include "ui/transition.hpp"
#include "ui/ui.hpp"
#include "view/arena/arena_view.hpp"
#include "view/battle/match_view.hpp"
#include "view/menu/menu_ui.hpp"
#include "view/trail/trail.hpp"

namespace qv::dev {

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

const char* tf(bool b) { return b ? "true" : "false"; }

std::string cut(const std::string& s, size_t n) { return s.size() <= n ? s : s.substr(0, n); }

// Sorts the caller's vector in place, so later calls on the same vector can go straight to
// percentile(). The report builders rely on this: the median is asked for first, and the 90% and
// max figures then read the sorted list.
double sorted_at(std::vector<double>& v, double q) {
  std::sort(v.begin(), v.end());
  return percentile(v, q);
}

// Takes the whole text or nothing: "2.5" gives 2.5, while "2.5s", "nan", "inf" and an empty value
// give the fallback.
double number_or(const std::string& v, double fallback) {
  if (v.empty()) return fallback;
  char* end = nullptr;
  const double d = std::strtod(v.c_str(), &end);
  return end && *end == '\0' && std::isfinite(d) ? d : fallback;
}

// Film pacing: with a film recorded, frame n is held until n / 30 s of real
// time have passed since the loop began, so the film runs at real speed.
struct Pacer {
  bool on = false;
  Steady::time_point from = Steady::now();
  int64_t n = 0;
  // The wait is to a fixed point counted from the start, not a pause added to each frame, so
  // lateness does not build up. Frame 90 is held until 3.0 s; if frame 89 came in late at 3.2 s,
  // frame 90 goes on without sleeping.
  void frame() {
    ++n;
    if (on) std::this_thread::sleep_until(from + std::chrono::duration_cast<Steady::duration>(
                                                     std::chrono::duration<double>(double(n) / 30.0)));
  }
};

}  // namespace

// ---- the books ---------------------------------------------------------------------------

int plates(double armour) {
  // Written as a negated test so that a NaN gives 0 plates as well as zero and negative armour.
  if (!(armour > 0.0)) return 0;
  // The small amount taken off keeps rounding error in an exact multiple from adding a plate. With
  // 700 to a plate, 1400 gives 2 and 1401 gives 3.
  return int(std::ceil(armour / Brawl::ARMOR - 1e-9));
}

// Room is set aside up front so that frame(), which runs on each drawn frame, seldom allocates
// while the run is being measured.
TrailBook::TrailBook() {
  gaps_.reserve(4096);
  downs_.reserve(2048);
  last_.choices.reserve(64);
  last_.state.reserve(16);
  last_.outcome.reserve(16);
  for (std::string& s : seen_) s.reserve(16);
}

bool TrailBook::seen(std::string_view key) const {
  for (int i = 0; i < seen_n_; ++i)
    if (seen_[size_t(i)] == key) return true;
  return false;
}

// Gives the first rule in table order that holds and has not been seen. When two hold on one
// frame, the second gets its turn on a later frame, if it still holds then: on stage 2 with a mode
// word, "fight" comes first and the mode word after it. Nothing is marked here; frame() does that.
std::string_view TrailBook::moment(const TrailFrame& f) const {
  // A fight and an intro end by the server's clock, however few frames a
  // loaded machine draws in them: their moment is the first frame seen. The
  // states a choice of the run's own hand ends wait for it, and the hand
  // waits for their pictures (run_trailnet): their moments come a set time
  // in, by this game's frames.
  const std::string_view st = f.state;
  const double t = f.state_t;
  // An empty record means that the payout has not come yet, so it must not set off the "paid"
  // moment.
  const bool paid = f.paid && f.paid->is_object() && !f.paid->empty();
  struct Rule {
    std::string_view key;
    bool holds;
  };
  const Rule rules[] = {
      {"fight", st == "fight" && f.stage == STAGE_FIGHT},
      {"boon", st == "boon" && t > 0.6},
      {"cage", st == "fight" && f.stage == CAGE_STAGE},
      {"camp", st == "camp" && t > 0.5},
      {"raid", st == "fight" && f.raider_alive},
      {f.mode_word, st == "fight" && !f.mode_word.empty()},
      {"card", st == "intro" && f.stage == LAST_STAGE && f.card_up},
      {"down", st == "down" && t > 0.5},
      {"end", st == "end" && t > 1.0},
      {"paid", st == "end" && paid},
  };
  // The empty test matters for the mode row, whose key is the stage's own word. Each new mode word
  // counts as a moment of its own, and one met again on a later stage is already seen.
  for (const Rule& r : rules)
    if (r.holds && !r.key.empty() && !seen(r.key)) return r.key;
  return {};
}

// Call once per drawn frame. The text, list and payout behind the frame's views are copied here,
// so they need to live only until this returns.
std::string_view TrailBook::frame(const TrailFrame& f) {
  last_.any = true;
  last_.stage = f.stage;
  last_.state.assign(f.state);
  last_.outcome.assign(f.outcome);
  last_.rtt_ms = f.rtt_ms;
  last_.choices.assign(f.choices.begin(), f.choices.end());
  // Compared first so that the record is copied only when it changes; a null pointer leaves the
  // earlier payout in place.
  if (f.paid && *f.paid != last_.paid) last_.paid = *f.paid;
  last_.seconds = f.seconds;

  // Each snapshot gives at most one gap, however many frames are drawn before the next. The first
  // count seen only sets the starting point, as snaps_ begins at -1. The test is for a different
  // count, not a higher one, so a count that starts again after a return is still followed.
  if (f.snaps != snaps_) {
    // A gap counts only while the squad is predicted, alive, steering and in a fight. Samples from
    // a squad standing still would pull the median towards zero.
    if (snaps_ >= 0 && f.predicts && f.state == "fight" && f.steering && f.alive) gaps_.push_back(f.last_err);
    snaps_ = f.snaps;
  }
  // True during the first tenth of each second: at t = 3.04 the floor is 30 and the frame samples,
  // at 3.15 it is 31 and does not. A rate of 0 is left out, so time without a connection does not
  // lower the median.
  const double tenth = std::floor(10.0 * f.t);
  if (std::fmod(tenth, 10.0) == 0.0 && f.kb_in_s > 0.0) downs_.push_back(f.kb_in_s);

  const std::string_view key = moment(f);
  // With every slot taken, a new moment is neither kept nor returned.
  if (key.empty() || seen_n_ >= int(seen_.size())) return {};
  seen_[size_t(seen_n_)].assign(key);
  // The view returned points into the book's own array and not into the frame, whose mode word may
  // be gone later. Filled slots are not written again, so it holds for as long as the book does.
  return seen_[size_t(seen_n_++)];
}

std::string TrailBook::seen_words() const {
  std::string out;
  for (int i = 0; i < seen_n_; ++i) {
    if (i) out += ' ';
    out += seen_[size_t(i)];
  }
  return out;
}

// Needs a non-null book. The sample lists are copied because taking percentiles sorts them and the
// book is read only here.
std::vector<std::string> trail_lines(const TrailReport& r) {
  const TrailBook& b = *r.book;
  const TrailBook::Record& last = b.last();
  std::vector<double> gaps = b.gaps(), choices = last.choices, downs = b.downs();
  // The order inside this declaration counts: sorted_at() sorts the list before the two plain
  // percentile() calls read it. The figure printed as max is the 0.999 percentile.
  const double g50 = sorted_at(gaps, 0.5), g90 = percentile(gaps, 0.9), gmax = percentile(gaps, 0.999);
  const double c50 = sorted_at(choices, 0.5), cmax = percentile(choices, 0.999);
  const double d50 = sorted_at(downs, 0.5), d90 = percentile(downs, 0.9);
  // A missing value stays -1 in every unit.
  const auto ms = [](double s) { return s < 0.0 ? -1.0 : s * 1000.0; };
  const Json& given = json_obj(last.paid, "given");
  std::vector<std::string> out;
  out.push_back(qv::format("TRAILNET lag %.0f ms round trip + %.0f jitter, ping measured %.0f ms; stage %d %s "
                           "outcome '%s'; seen %s",
                           r.lag_ms, r.jitter_ms, last.rtt_ms, last.stage, last.state, last.outcome,
                           b.seen_words()));
  out.push_back(qv::format(
      "TRAILNET own squad: gap to the server's word median %.3f m, 90%% %.3f m, max %.3f m over %d snapshots", g50,
      g90, gmax, int(gaps.size())));
  out.push_back(qv::format("TRAILNET choices: %d, server's word after median %.0f ms, max %.0f ms; down median "
                           "%.2f kB/s, 90%% %.2f kB/s",
                           int(choices.size()), ms(c50), ms(cmax), d50, d90));
  const std::string given_text = last.paid.contains("given") ? json_dump(given) : std::string("{}");
  out.push_back(qv::format("TRAILNET paid: %s; the lobby's word: %s", cut(given_text, 300),
                           cut(json_dump(r.given.is_null() ? Json::object() : r.given), 200)));
  return out;
}

// Takes the report by value, since its sample lists are sorted in place; the caller moves its
// report in.
std::vector<std::string> arena_lines(ArenaReport r) {
  const double g50 = sorted_at(r.gaps, 0.5), g90 = percentile(r.gaps, 0.9), gmax = percentile(r.gaps, 0.999);
  const double s50 = sorted_at(r.strike_lags, 0.5), s90 = percentile(r.strike_lags, 0.9);
  const auto ms = [](double s) { return s < 0.0 ? -1.0 : s * 1000.0; };
  std::vector<std::string> out;
  out.push_back(qv::format("ARENANET ground %s, twist '%s', lag %.0f ms round trip + %.0f jitter, rtt measured %.0f "
                           "ms, snapshots %d, decode errors %d, down %.2f kB/s, rejoins %d, over %s winner %d",
                           r.ground, r.twist, r.lag_ms, r.jitter_ms, r.rtt_ms, r.snaps, r.decode_errors, r.down_kb_s,
                           r.rejoins, tf(r.over), r.winner));
  // The rate divides by at least one second, so a battle stopped at once does not divide by zero:
  // 0.4 m put right in 0.5 s prints as 0.400 a second.
  out.push_back(qv::format("ARENANET own knight: gap to the server's word median %.3f m, 90%% %.3f m, max %.3f m "
                           "over %d snapshots; moved %.2f m in all (%.3f m a second), put right at once %d times",
                           g50, g90, gmax, int(r.gaps.size()), r.corrected, r.corrected / std::max(r.clock, 1.0),
                           r.jumps));
  out.push_back(qv::format("ARENANET strikes: %d, the server's word on one came after median %.0f ms, 90%% %.0f ms "
                           "(the swing is shown at once)",
                           int(r.strike_lags.size()), ms(s50), ms(s90)));
  out.push_back(qv::format("ARENANET relics: own knight (%s, level %d) carries %s and %d plates; %d knights told "
                           "carrying relics",
                           r.hero, r.level, r.relics, plates(r.armour), r.carrying));
  return out;
}

// Gives "" instead of failing when no random bytes come, so the caller has to check the length.
std::string secure_tag() { return net::random_hex(4).value_or(""); }

// ---- the online arena probe ------------------------------------------------------------

namespace {

// Always gives two words, with "-" standing in for no client or no error, so the printed line
// keeps its shape.
std::string net_words(const NetClient* c) {
  if (!c) return "- -";
  return c->state + " " + (c->error.empty() ? std::string("-") : c->error);
}

// Only relics with a count above 0 are listed, so a knight without any gives "{}".
std::string relic_text(const Brawl::Hero& h) {
  Json j = Json::object();
  for (size_t i = 0; i < Brawl::RELICS.size(); ++i)
    if (h.relics[i] > 0) j[std::string(Brawl::RELICS[i].id)] = h.relics[i];
  return json_dump(j);
}

}  // namespace

// Sets up a clean profile, puts an arena screen in place, steps it frame by frame through its
// phases and then reports from the replica. The exit code is 1 when there was no online battle or
// the cut link was not noticed, and 0 otherwise.
Task run_arenanet(App& app, Harness& h) {
  Transition::enabled = false;
  Profile::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  Profile::reset();
  Profile::data["tutorial_done"] = true;
  Profile::data["arena_played"] = 5;

  std::string mode = app._arg_value("--mode");
  if (mode != "gems" && mode != "last" && mode != "duo") mode = "gems";
  std::string hero = app._arg_value("--hero");
  if (hero.empty()) hero = "rami";
  const std::string prefix = app._arg_value("--netshots");
  const bool shots = !prefix.empty();
  const double drop_at = number_or(app._arg_value("--netdrop"), 0.0);
  const double stop_at = number_or(app._arg_value("--netfor"), -1.0);
  // Whether the option was given is kept apart from its value, so that a stop at 0 is still a
  // stop.
  const bool stop_given = !app._arg_value("--netfor").empty();

  std::shared_ptr<ArenaView> screen = app.seams.arena ? app.seams.arena() : std::make_shared<ArenaView>();
  if (!screen) {
    h.line("ARENANET no battle: phase -, net - -");
    h.quit(1);
    co_return;
  }
  screen->mode = mode;
  screen->chosen = true;
  screen->hero_id = hero;
  screen->net_bot_on = true;
  app._arena_wire(*screen);
  screen->net_url = Online::url;  // the probe's battle is online whatever the lobby would pick
  app._swap(screen);

  Pacer pace;
  pace.on = !app._arg_value("--movie").empty();
  bool shot_search = false, shot_versus = false, shot_play = false, dropped = false;
  const double t0 = h.clock();
  // At most 240 s of the harness clock. Running out of time is not a failure in itself: the report
  // is still made if there is a replica and a client.
  while (h.clock() - t0 < 240.0) {
    co_await h._frames(1);
    pace.frame();
    // This and the phase below are references into the live screen, which moves on during any
    // wait. That is why each branch that waits ends in a continue or a return, and the next pass
    // looks afresh.
    ArenaView& s = *screen;
    const std::string& ph = s.phase;
    // The server's clock ends the search, the intro and the landing, however
    // few frames a loaded machine draws in them: each picture is taken on
    // the first frame seen in its phase.
    if (shots) {
      if (!shot_search && ph == "search") {
        shot_search = true;
        co_await h._save_next(prefix + "_search.png");
        continue;
      }
      if (shot_search && !shot_versus && ph == "intro") {
        shot_versus = true;
        co_await h._save_next(prefix + "_versus.png");
        continue;
      }
      if (shot_search && !shot_play && ph == "play" && s.brawl && s.brawl->time > 25.0) {
        shot_play = true;
        co_await h._save(prefix + "_play.png");
        continue;
      }
    }
    if (ph == "land" && !s._land_ready && s.brawl) {
      // The probe picks its own landing spot and then says it is ready. The picture comes between
      // the two so that it is taken before the probe confirms the spot.
      s.choose_land(s.brawl->landing_spot({}));
      if (shots) co_await h._save_next(prefix + "_landing.png");
      screen->land_ready();
      continue;
    }
    if (drop_at > 0.0 && !dropped && ph == "play" && s.brawl && s.brawl->time > drop_at && s.net) {
      dropped = true;
      // The screen may let go of this client during a wait. After each wait below, the pointer is
      // compared with the screen's own before anything is read through it; keep that order.
      NetClient* c = s.net;
      c->drop();
      ArenaView* sp = screen.get();
      std::function<bool()> cut_seen = [sp, c] { return sp->net == c && c->state == "rejoining"; };
      co_await h._until(cut_seen, 30.0);
      if (screen->net != c || c->state != "rejoining") {
        h.line(qv::format("ARENANET the cut link never said rejoining: phase %s, net %s", screen->phase,
                          net_words(screen->net == c ? c : screen->net)));
        h.quit(1);
        co_return;
      }
      c->_back_next = HOLD_BACK_S;  // cut until its picture is taken
      co_await h._wait(1.0);
      if (shots) co_await h._save(prefix + "_rejoining.png");
      // Checked again because time has passed since the hold was set; 0 makes the next attempt to
      // return due at once.
      if (screen->net == c && c->state == "rejoining") c->_back_next = 0.0;
      continue;
    }
    // The end is watched for 5 s so that the result is on screen before its picture is taken.
    if (ph == "over" && s._over_t > 5.0) break;
    if (stop_given && ph == "play" && s.brawl && s.brawl->time > stop_at) break;
  }
  if (shots) co_await h._save(prefix + "_result.png");

  ArenaView& s = *screen;
  NetBrawl* rep = s.online() ? s._replica() : nullptr;
  if (!rep || !s.net) {
    h.line(qv::format("ARENANET no battle: phase %s, net %s", s.phase, net_words(s.net)));
    h.quit(1);
    co_return;
  }
  ArenaReport r;
  r.ground = rep->map.key;
  r.twist = rep->twist;
  // The lag setting is in seconds one way, the report in milliseconds there and back: 0.05 prints
  // as 100. Jitter is not doubled.
  r.lag_ms = NetClient::test_lag * 2000.0;
  r.jitter_ms = NetClient::test_jitter * 1000.0;
  r.rtt_ms = s.net->rtt_ms;
  r.snaps = rep->snaps;
  r.decode_errors = rep->decode_errors;
  r.down_kb_s = s.net->kb_in_s;
  r.rejoins = s.net->rejoins;
  r.over = rep->over;
  r.winner = rep->winner;
  r.gaps.assign(rep->errs.begin(), rep->errs.end());
  r.strike_lags = rep->fire_lag;
  r.corrected = rep->corrected;
  r.jumps = rep->jumps;
  r.clock = rep->time;
  if (const Brawl::Hero* me = s.my_hero()) {
    r.hero = me->def_id;
    r.level = me->level;
    r.relics = relic_text(*me);
    r.armour = me->armor;
  } else {
    // Without an own knight the line is still printed, with these marks, level 1 and no plates.
    r.hero = "-";
    r.relics = "{}";
  }
  for (const auto& k : rep->knights)
    if (k && k->boost > 0) ++r.carrying;
  for (const std::string& l : arena_lines(std::move(r))) h.line(l);
  h.quit(0);
}

// ---- the online trail probe -----------------------------------------------------------

namespace {

// One raw call, awaited: `out` gets its record ({"_code": 0} when nothing came).
Task nk_call(Harness& h, net::HttpClient& http, std::string base, std::string method, std::string path,
             std::string token, Json body, std::string key, Json& out) {
  // The callback shares ownership of the slot, so an answer that comes after the wait has ended
  // still writes to live memory. The text and body arguments are taken by value and so last
  // through the wait, while `out`, `h` and `http` are references that the caller must keep alive
  // until this finishes.
  auto got = std::make_shared<std::optional<Json>>();
  std::function<void(Json)> done = [got](Json j) { *got = std::move(j); };
  nk(http, base, method, path, token, body, key, std::move(done));
  std::function<bool()> came = [got] { return got->has_value(); };
  co_await h._until(came, NK_GIVE_UP_MS / 1000.0 + 1.0);
  out = got->has_value() ? std::move(**got) : Json{{"_code", 0}};
}

// The backend's server key: the packaged online.json's "key" when that file
// holds a record, else the one the command line gave the game.
std::string backend_key() {
  const fs::path path = Ui::asset_dir() / "online.json";
  std::error_code ec;
  if (fs::exists(path, ec)) {
    bool ok = false;
    const Json j = json_read_file(path, &ok);
    if (ok && j.is_object()) return json_str(j, "key");
  }
  return Backend::key;
}

// An answer as a line may show it: no token.
std::string shown_answer(Json a) {
  // Works on its own copy, so the caller's answer keeps its token. The names are erased before the
  // text is made and cut to length.
  if (a.is_object())
    for (const char* k : {"token", "refresh_token"}) a.erase(k);
  return cut(json_dump(a), 200);
}

// Null for no battle and also for a battle whose tutorial slot holds something else or nothing;
// the main loop asks again on each frame until it gets one.
Trail* trail_of(MatchView* mv) { return mv ? dynamic_cast<Trail*>(mv->tutorial.get()) : nullptr; }

}  // namespace

// Checks the target, makes a throw-away account, starts a run with it, plays that run while
// feeding the book, prints the lines and deletes the account. Once a token exists, failures set
// the exit code and fall through to the deletion. A co_return added after that point would leave
// the account behind.
Task run_trailnet(App& app, Harness& h) {
  Transition::enabled = false;
  Profile::enabled = false;
  app._analytics_off();
  Analytics::enabled = false;
  Profile::reset();
  Profile::data["tutorial_done"] = true;
  Profile::ensure_daily();
  Profile::claim_login();
  Profile::data["name"] = "قائد";

  const std::string base = app._arg_value("--trailbackend");
  // Comes before any request is sent, so a refused address is never contacted and there is no
  // account to delete.
  if (const std::string why = trail_guard(base, Online::url); !why.empty()) {
    h.line("TRAILNET refused: " + why);
    h.quit(1);
    co_return;
  }
  // Fractions are dropped and the result is held to 1 to 3: 2.7 gives chapter 2 and 9 gives
  // chapter 3.
  const int chapter = std::clamp(int(number_or(app._arg_value("--chapter"), 1.0)), 1, 3);
  const bool home_given = !app._arg_value("--home").empty();
  const int home = int(number_or(app._arg_value("--home"), 0.0));
  const std::string prefix = app._arg_value("--netshots");
  const double drop_at = number_or(app._arg_value("--netdrop"), 0.0);
  const double close_at = number_or(app._arg_value("--netclose"), 0.0);
  const double run_for = number_or(app._arg_value("--trailfor"), 1e9);
  Pacer pace;
  pace.on = !app._arg_value("--movie").empty();
  // A film turns the pictures off, and with them the pauses of the run's own hand below, which
  // depend on this flag.
  const bool shots = !prefix.empty() && !pace.on;

  const std::string tag = secure_tag();
  // The tag is the only part of the device id that differs between runs. With an empty one, each
  // run would sign in under the same id and could share an account with another.
  if (tag.size() != 8) {
    h.line("TRAILNET no secure random bytes for the test account's tag");
    h.quit(1);
    co_return;
  }
  const std::string name = "درب" + tag.substr(0, 3);
  auto http = std::make_unique<net::HttpClient>();
  Json a1, a2, a3;
  const Json device{{"id", "d-trmk-" + tag}};
  const std::string key = backend_key();
  co_await nk_call(h, *http, base, "POST", "/v2/account/authenticate/device?create=true", "", device, key, a1);
  const std::string token = json_str(a1, "token");
  int code = 0;
  bool report = true;
  std::string run_id;
  // The server key is used only to sign in; from here the calls carry the account's token. The
  // profile is begun before the run is asked for, and the run id in the second answer is what the
  // match is entered with.
  if (!token.empty()) {
    const Json begin{{"do", "begin"}, {"name", name}, {"avatar", "rami"}, {"tutorial", true}};
    co_await nk_call(h, *http, base, "POST", "/v2/rpc/act?unwrap", token, begin, "", a2);
    const Json start{{"do", "trail_start"}, {"chapter", chapter}};
    co_await nk_call(h, *http, base, "POST", "/v2/rpc/social?unwrap", token, start, "", a3);
    run_id = json_str(json_obj(a3, "result"), "run");
  }
  if (token.empty() || run_id.empty()) {
    h.line("TRAILNET no run from the test account server: " + shown_answer(token.empty() ? a1 : a3));
    // Without a token there is nothing to delete, so the probe can leave here. With a token but no
    // run it skips the play and the report and goes on to the deletion with exit code 1.
    if (token.empty()) {
      h.quit(1);
      co_return;
    }
    code = 1;
    report = false;
  }

  TrailBook book;
  if (report) {
    const Json cfg{{"chapter", chapter}, {"run", run_id}};
    app._trail_maker = Json{{"auto", true}, {"auto_home", home_given}, {"auto_finish", true}};
    app._resume_file = files::user_path("maker_trail_resume.json");
    app._show_menu();
    co_await h._frames(20);
    if (MenuUi* ui = app._lobby_ui()) {
      ui->nav.trail_ch = chapter;
      ui->_open("trail");
    }
    co_await h._frames(30);
    app._trail_enter(cfg, Json{{"name", name}, {"avatar", "rami"}, {"token", token}});
    if (shots) {
      co_await h._frames(2);
      co_await h._save(prefix + "_enter.png");
    }

    // Keeps the battle screen alive while the two raw pointers below are in use. The close step
    // drops all three together, and an empty `held` is what makes the loop look for a battle
    // again.
    std::shared_ptr<Node> held;
    MatchView* mv = nullptr;
    Trail* ctl = nullptr;
    bool dropped = false, closed = false;
    const double t0 = h.clock();
    while (h.clock() - t0 < 1500.0) {
      co_await h._frames(1);
      pace.frame();
      if (!held) {
        MatchView* b = app._battle();
        if (!b) {
          // With no battle, no client and no trail waiting, nothing is on its way. The first 3 s
          // are let pass so that the entry has time to begin.
          if (!app._mm && app._mm_trail.empty() && h.clock() - t0 > 3.0) break;
          continue;
        }
        held = app._screen;
        mv = b;
        ctl = trail_of(mv);
        if (!mv->net) {
          h.line("TRAILNET the match server did not seat the run: it is played here as practice");
          break;
        }
      }
      // Another screen in place means that this battle has been left, which is the usual end of a
      // run.
      if (held != app._screen) break;
      if (!ctl) ctl = trail_of(mv);
      if (!ctl || !ctl->run) continue;

      // The timings taken before a return stay with the run.
      if (ctl->choice_times.empty() && !book.last().choices.empty()) ctl->choice_times = book.last().choices;
      NetClient* c = mv->net;
      const NetSim* ns = c ? c->sim.get() : nullptr;
      const Sim::Squad* me = mv->me();
      const TrailRun& run = *ctl->run;
      const Sim::Squad* raider = run.raider >= 0 ? run._raider() : nullptr;
      // Holds views and pointers into the run and its controller, so it has to be used up before
      // the next wait.
      TrailFrame f;
      f.stage = run.stage;
      f.state = run.state;
      f.state_t = run.state_t;
      f.outcome = run.outcome;
      f.rtt_ms = c ? c->rtt_ms : -1.0;
      f.choices = ctl->choice_times;
      f.paid = &ctl->paid;
      f.seconds = run.seconds;
      f.snaps = ns ? ns->snaps : 0;
      f.predicts = ns && ns->predict;
      f.steering = ctl->auto_dir.x != 0.0f || ctl->auto_dir.y != 0.0f;
      f.alive = me && me->alive;
      // The length of the error on both axes: 0.3 and 0.4 give a gap of 0.5 m.
      f.last_err = ns ? std::hypot(double(ns->last_err.x), double(ns->last_err.y)) : 0.0;
      f.kb_in_s = c ? c->kb_in_s : 0.0;
      f.t = h.clock() - t0;
      f.raider_alive = raider && raider->alive;
      f.mode_word = run.mode;
      f.card_up = ctl->_card >= 0.0;
      const std::string key(book.frame(f));
      // Replaces the value set at entry on each frame: with --home 5 it is false through stage 4
      // and true from stage 5. Without the option it stays false.
      ctl->cfg["auto_home"] = home > 0 && run.stage >= home;
      // A state that the run's own hand ends with a choice waits for its
      // picture: the hand is held from the state's first frame until the
      // picture is taken, so the server's answer to the choice cannot come
      // first, however slowly the machine draws.
      const bool chosen_state = run.state == "boon" || run.state == "camp" || run.state == "down";
      // For the first boon this holds from its first frame, through the 0.6 s before its moment,
      // and on the frame the key comes. The hand is let go after the picture, and later boons are
      // already seen and do not wait.
      const bool hold = shots && chosen_state && (key == run.state || !book.seen(run.state));
      ctl->cfg["auto"] = !hold;

      if (!key.empty() && shots) {
        if (key == "end") {
          // Keeps the run's own hand from finishing, and so leaving the end screen, while the
          // picture is being taken.
          ctl->cfg["auto_finish"] = false;
          co_await h._save(prefix + "_end.png");
          co_await h._wait(0.3);
          ctl->cfg["auto_finish"] = true;
        } else if (key == "paid") {
          // Held at the end for both pictures.
          ctl->cfg["auto_finish"] = false;
          co_await h._save(prefix + "_paid.png");
          co_await h._wait(1.4);
          co_await h._save(prefix + "_paid.png");
          ctl->cfg["auto_finish"] = true;
        } else if (key == "boon" || key == "camp" || key == "down") {
          co_await h._save(prefix + "_" + key + ".png");
          ctl->cfg["auto"] = true;
        } else {
          co_await h._save_next(prefix + "_" + key + ".png");
        }
        if (held != app._screen) continue;  // step 3 looks again next frame
      }

      // Read again here, as the pictures above may have taken many frames.
      const std::string state = run.state;
      const double seconds = run.seconds;
      if (drop_at > 0.0 && !dropped && state == "fight" && seconds > drop_at && c) {
        dropped = true;
        c->drop();
        std::function<bool()> cut_seen = [&app, mv, c] { return app._battle() == mv && c->state == "rejoining"; };
        co_await h._until(cut_seen, 30.0);
        if (app._battle() != mv || c->state != "rejoining") {
          h.line("TRAILNET the cut link never said rejoining");
          // Breaks out instead of returning, so that the account is still deleted; the code of 1
          // also holds back the report.
          code = 1;
          break;
        }
        c->_back_next = HOLD_BACK_S;  // cut until its picture is taken
        co_await h._wait(1.2);
        if (shots) co_await h._save(prefix + "_rejoining.png");
        if (app._battle() == mv && c->state == "rejoining") c->_back_next = 0.0;
        // A battle screen that has gone counts as an end to the wait too. The test after it then
        // reports a failure only if the same battle is still rejoining.
        std::function<bool()> back = [&app, mv, c] { return app._battle() != mv || c->state != "rejoining"; };
        co_await h._until(back, 30.0);
        if (app._battle() == mv && c->state == "rejoining") {
          h.line("TRAILNET still rejoining after 30 s");
          code = 1;
          break;
        }
        co_await h._wait(1.0);
        if (shots) co_await h._save(prefix + "_back.png");
        continue;
      }
      if (close_at > 0.0 && !closed && state == "fight" && seconds > close_at) {
        closed = true;
        // As the window being closed: leaving the tree drops the link and keeps the seat.
        mv->quit_request();
        // Inside the next frame, as the game's own swaps are: the battle's
        // connection then outlives the battle screen, which goes at that
        // frame's end.
        app._after(0.0, [&app] { app._show_menu(); });
        held.reset();
        mv = nullptr;
        ctl = nullptr;
        co_await h._wait(4.0);
        if (shots) co_await h._save(prefix + "_closed.png");
        app._try_return();
        // The way back is the server's to time: its picture is the first
        // frame of the battle screen back (or the lobby, when none came).
        for (int i = 0; i < 600 && !app._battle(); ++i) co_await h._frames(1);
        if (shots) co_await h._save_next(prefix + "_return.png");
        const MatchView* b = app._battle();
        // Being back takes all three: a battle, a connection and a filled trail record. A battle
        // without the record is not this run.
        const bool in = b && b->net && b->trail.is_object() && !b->trail.empty();
        // The time is the one last put in the book, since the run it was read from is gone by now.
        h.line(qv::format("TRAILNET closed at %.0f s of the run, back in it: %s", book.last().seconds, tf(in)));
        continue;
      }
      if (seconds > run_for) break;
    }
    held.reset();
  }

  // A cut link that never came back ended the run with its own line.
  if (report && code == 0) {
    const Json given = TrailNet::given;
    if (app._lobby() && shots) {
      co_await h._wait(1.5);
      co_await h._save(prefix + "_lobby.png");
    }
    // The book stays empty when no online run was ever read, so there are no figures to print and
    // the state of the waiting client is shown instead.
    if (!book.last().any) {
      h.line("TRAILNET no run: net " + net_words(app._mm.get()));
    } else {
      TrailReport r;
      r.lag_ms = NetClient::test_lag * 2000.0;
      r.jitter_ms = NetClient::test_jitter * 1000.0;
      r.book = &book;
      r.given = given;
      for (const std::string& l : trail_lines(r)) h.line(l);
    }
  }
  Json gone;
  const Json none;
  // Reached on every path that has a token, whether the run was played, failed or never began.
  co_await nk_call(h, *http, base, "DELETE", "/v2/account", token, none, "", gone);
  const int status = int(json_int(gone, "_code"));
  // A call that got no answer has code 0 and so is reported here as well. The message does not
  // change the exit code.
  if (status < 200 || status >= 300)
    h.line(qv::format("TRAILNET the throw-away account could not be deleted (HTTP %d)", status));
  h.quit(code);
}

}  // namespace qv::dev
