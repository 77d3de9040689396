/*
 * Keeps the day's board in one static state object, filled from backend answers when live and from
 * the save otherwise. Backend answers to refresh, start, ad and a sent score go through took,
 * which decides what may replace the state and moves payouts into their own list. A live score is
 * first written to the save, then flush sends it with repeated tries. Requests and timed waits
 * carry the epoch, so after a reset a late answer leaves the state alone. Local changes edit
 * today's record, save the profile and then rebuild the state from it.
 */
#include "net/mini_daily.hpp"

#include <algorithm>
#include <cmath>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "game/backend.hpp"
#include "game/mini_games.hpp"
#include "game/profile.hpp"
#include "sim/defs.hpp"

namespace qv {

Json MiniDaily::state = Json::object();
Json MiniDaily::paid = Json::array();
bool MiniDaily::busy = false;
bool MiniDaily::fake_board = false;
FrameLoop* MiniDaily::loop = nullptr;
bool MiniDaily::flushing_ = false;
double MiniDaily::answered_at_ = 0;
int64_t MiniDaily::answered_ends_ = -1;
uint64_t MiniDaily::epoch_ = 0;

namespace {

double seconds() { return static_cast<double>(clock::mono_usec()) / 1e6; }

const std::string kLocal(MiniDaily::LOCAL_KEY);
const std::string kPending(MiniDaily::PENDING_KEY);

// Returns a reference into the save, so callers change the record in place and then save. A record
// from another day, or one that is not an object, is replaced with zero counts first.
Json& today_record() {
  Json& d = Profile::data[kLocal];
  const int64_t today = MiniGames::day_number();
  if (!d.is_object() || json_int(d, "day", -1) != today) {
    d = Json{{"day", today}, {"tries", 0}, {"ads", 0}, {"best", 0}};
  }
  return d;
}

// A made-up top ten around the player, who stands fourth.
Json fake_top(int64_t best, std::string& mine) {
  const auto names = Defs::match_names(MiniGames::day_number(), 9);
  // With a best of 500 the step is 50: rank 1 shows 650, rank 5 shows 450 and rank 10 shows 200.
  // With a best of 0 the lower ranks are held at 0.
  const int64_t step = std::max<int64_t>(10, best / 10);
  Json top = Json::array();
  size_t k = 0;
  for (int rank = 1; rank <= 10; ++rank) {
    const int64_t score = std::max<int64_t>(0, best + (4 - rank) * step);
    if (rank == 4) {
      mine = "me";
      top.push_back(Json{{"id", mine}, {"name", Profile::display_name()},
                         {"face", json_str(Profile::data, "avatar", "sayyaf")}, {"score", best}, {"rank", rank}});
      continue;
    }
    const std::string name = k < names.size() ? names[k] : "player" + std::to_string(rank);
    top.push_back(Json{{"id", "fake" + std::to_string(rank)}, {"name", name},
                       {"face", std::string(MiniGames::ORDER[(k * 5) % MiniGames::ORDER.size()])},
                       {"score", score}, {"rank", rank}});
    // Counts the invented rows alone, so rank 5 takes the fourth name and the player's row uses
    // none up.
    ++k;
  }
  return top;
}

// Appends, so payouts from several answers gather until they are shown.
void take_paid(const Json& result) {
  const auto p = result.find("paid");
  if (p == result.end() || !p->is_array()) return;
  for (const auto& row : *p)
    if (row.is_object()) MiniDaily::paid.push_back(row);
}

}  // namespace

void MiniDaily::reset() {
  state = Json::object();
  paid = Json::array();
  busy = false;
  fake_board = false;
  flushing_ = false;
  answered_at_ = 0;
  answered_ends_ = -1;
  ++epoch_;
}

FrameLoop& MiniDaily::frames() { return loop ? *loop : FrameLoop::main(); }

bool MiniDaily::live() { return Profile::server_owned() && Backend::me != nullptr; }

Json MiniDaily::local() {
  const Json d = today_record();
  const int64_t tries = json_int(d, "tries"), ads = json_int(d, "ads"), best = json_int(d, "best");
  Json s{{"game", MiniGames::today()},
         {"tries_left", std::max<int64_t>(0, MiniGames::TRIES + ads - tries)},
         {"ads_left", MiniGames::AD_TRIES - ads},
         {"best", best},
         {"top", Json::array()},
         {"me", 0}};
  if (fake_board) {
    std::string mine;
    s["top"] = fake_top(best, mine);
    s["me"] = 4;
    s["mine"] = mine;
  }
  return s;
}

std::string MiniDaily::game() {
  const std::string g = json_str(state, "game");
  return g.empty() ? MiniGames::today() : g;
}
int64_t MiniDaily::tries_left() { return json_int(state, "tries_left", MiniGames::TRIES); }
int64_t MiniDaily::ads_left() { return json_int(state, "ads_left", MiniGames::AD_TRIES); }
// Tries granted so far, ads included, minus those left. After the first start of a day this gives
// 1, and a watched ad raises both sides and leaves it unchanged.
int64_t MiniDaily::try_no() { return MiniGames::TRIES + (MiniGames::AD_TRIES - ads_left()) - tries_left(); }
int64_t MiniDaily::day() { return json_int(state, "day", MiniGames::day_number()); }

int64_t MiniDaily::ends_in() {
  if (state.is_object() && state.contains("ends_in") && state["ends_in"].is_number()) {
    // A value that differs from the one being counted restarts the clock. An answer of 3600 read
    // 90.5 seconds later gives 3510.
    if (json_int(state, "ends_in") != answered_ends_) {
      answered_ends_ = json_int(state, "ends_in");
      answered_at_ = seconds();
    }
    const int64_t passed = static_cast<int64_t>(std::floor(std::max(0.0, seconds() - answered_at_)));
    return std::max<int64_t>(0, json_int(state, "ends_in") - passed);
  }
  const int64_t now = clock::unix_now();
  // The day turns at midnight in UTC+3: at 20:00 UTC, 3600 seconds are left. The second modulo
  // keeps the remainder from going negative.
  return 86400 - ((now + 3 * 3600) % 86400 + 86400) % 86400;
}

Json MiniDaily::rewards() { return MiniGames::rewards(json_int(state, "players", 0)); }

bool MiniDaily::took(const Json& a) {
  if (!a.is_object() || !a.contains("result") || !a["result"].is_object()) {
    if (json_int(a, "_code") == 200) log::line("MINI", "board answer without a state");
    return false;
  }
  const bool ok = json_bool(a, "ok");
  const Json& r = a["result"];
  // A score that went on the day before comes back with that day's board
  // beside today's tries: today's state keeps today's board.
  if (json_int(r, "board_day", json_int(r, "day")) != json_int(r, "day")) {
    take_paid(r);
    // When today's state is already held it stays whole. Otherwise the tries come from this answer
    // and the board fields are emptied, so the other day's best and ranking do not show as
    // today's.
    if (json_int(state, "day", -1) == json_int(r, "day")) return ok;
    Json today = r;
    for (const char* k : {"paid", "board_day", "board_game"}) today.erase(k);
    today["players"] = 0;
    today["best"] = 0;
    today["top"] = Json::array();
    today["me"] = 0;
    state = today;
    answered_at_ = seconds();
    answered_ends_ = json_int(state, "ends_in", -1);
    return ok;
  }
  // A refused answer may carry no run; the old one is put back because submit sends it along with
  // the score.
  const std::string run = json_str(state, "run");
  state = r;
  if (json_str(state, "run").empty() && !ok) state["run"] = run;
  answered_at_ = seconds();
  answered_ends_ = json_int(state, "ends_in", -1);
  take_paid(state);
  state.erase("paid");
  return ok;
}

void MiniDaily::refresh(std::function<void()> done) {
  if (!live()) {
    state = local();
    if (done) done();
    return;
  }
  const uint64_t epoch = epoch_;
  // A waiting score goes first, so the board read afterwards can include it. If another flush is
  // under way, the read does not wait for it.
  flush([epoch, done] {
    if (epoch != epoch_ || !Backend::me) {
      if (done) done();
      return;
    }
    Backend::me->social(Json{{"do", "mini_state"}}, [epoch, done](const Json& a) {
      if (epoch == epoch_) took(a);
      if (done) done();
    });
  });
}

void MiniDaily::start(std::function<void(bool)> done) {
  if (busy) return done(false);
  if (!live()) {
    state = local();
    if (json_int(state, "tries_left") <= 0) return done(false);
    Json& d = today_record();
    // The try is counted and saved before play begins, so leaving the game midway does not give it
    // back.
    d["tries"] = json_int(d, "tries") + 1;
    Profile::save();
    state = local();
    return done(true);
  }
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "mini_start"}}, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    done(took(a));
  });
}

void MiniDaily::submit(int64_t score, int64_t count, std::function<void()> done) {
  if (!live()) {
    state = local();
    Json& d = today_record();
    d["best"] = std::max(json_int(d, "best"), score);
    Profile::save();
    state = local();
    if (done) done();
    return;
  }
  // Written to the save before sending, so the score outlasts a lost connection or a restart and a
  // later flush can pick it up.
  Profile::data[kPending] = Json{{"run", json_str(state, "run")}, {"score", score}, {"count", count}, {"t", clock::unix_now()}};
  Profile::save();
  flush(std::move(done));
}

void MiniDaily::flush(std::function<void()> done) {
  // With nothing waiting, or a send already running, done is called at once.
  if (flushing_ || !Profile::data.contains(kPending)) {
    if (done) done();
    return;
  }
  flushing_ = true;
  send_score(0, std::move(done));
}

void MiniDaily::send_score(int n, std::function<void()> done) {
  auto stop = [&done] {
    flushing_ = false;
    if (done) done();
  };
  const Json p = Profile::data.contains(kPending) ? Profile::data[kPending] : Json();
  // The age is tested before each send: a score 840 seconds old still goes out, one of 841 is
  // dropped.
  if (!p.is_object() || p.empty() || clock::unix_now() - json_int(p, "t") > RUN_KEPT) {
    if (!p.is_null()) log::line("MINI", "pending score too old: dropped");
    Profile::data.erase(kPending);
    Profile::save();
    return stop();
  }
  if (n >= SCORE_SENDS || !Backend::me) return stop();
  const uint64_t epoch = epoch_;
  Backend::me->social(
      Json{{"do", "mini_score"}, {"run", json_str(p, "run")}, {"score", json_int(p, "score")}, {"count", json_int(p, "count")}},
      [epoch, n, done](const Json& a) {
        if (epoch != epoch_) return;
        // Code 200 settles the score whether or not the answer says ok, so it is not sent again.
        if (json_int(a, "_code") == 200) {
          Profile::data.erase(kPending);
          Profile::save();
          took(a);
          flushing_ = false;
          if (done) done();
          return;
        }
        // n starts at 0, so n = 7 is the eighth and last send. The score stays in the save.
        if (n + 1 >= SCORE_SENDS) {
          log::f("MINI", "score not taken after %d sends: kept", SCORE_SENDS);
          flushing_ = false;
          if (done) done();
          return;
        }
        frames().after(SCORE_EVERY).then([epoch, n, done] {
          // Checked again because a reset may have come during the wait.
          if (epoch == epoch_) send_score(n + 1, done);
        });
      });
}

void MiniDaily::ad(const std::string& ticket, std::function<void(bool)> done) {
  if (!live()) {
    state = local();
    // An ad grants a try only when none are left and the day's ad allowance is not used up.
    if (json_int(state, "tries_left") > 0 || json_int(state, "ads_left") <= 0) return done(false);
    Json& d = today_record();
    d["ads"] = json_int(d, "ads") + 1;
    Profile::save();
    state = local();
    return done(true);
  }
  if (busy) return done(false);
  busy = true;
  ask_ad(0, ticket, std::move(done));
}

void MiniDaily::ask_ad(int n, std::string ticket, std::function<void(bool)> done) {
  const uint64_t epoch = epoch_;
  if (!Backend::me) {
    busy = false;
    return done(false);
  }
  Backend::me->social(Json{{"do", "mini_ad"}, {"ticket", ticket}}, [epoch, n, ticket, done](const Json& a) {
    if (epoch != epoch_) return;
    // "ad_wait" means asking again with the same ticket, at most 8 asks with 2 seconds between
    // them. busy stays set throughout, so start and a second ad are refused meanwhile.
    if (json_str(a, "why") == "ad_wait" && n + 1 < AD_ASKS) {
      frames().after(AD_EVERY).then([epoch, n, ticket, done] {
        if (epoch == epoch_) ask_ad(n + 1, ticket, done);
      });
      return;
    }
    busy = false;
    done(took(a));
  });
}

}  // namespace qv
