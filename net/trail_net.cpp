/*
 * Keeps the trail state and handles the start, the practice setup and the report of a run, either
 * on the device through Profile or as requests through Backend::me when the server owns the
 * progress. State reads, run starts and held claims share the busy flag, so one of them runs at a
 * time; paid() and finish() work without it. Every request remembers epoch_, and reset() raises it
 * so that late answers are dropped. A run goes from start(), which records the captive, to
 * finish(), which leaves the payout in given.
 */
#include "net/trail_net.hpp"

#include <algorithm>
#include <memory>

#include "core/clock.hpp"
#include "core/log.hpp"
#include "core/rng.hpp"
#include "game/backend.hpp"
#include "game/profile.hpp"
#include "game/trail_raider.hpp"
#include "net/backend.hpp"
#include "net/online.hpp"

namespace qv {

Json TrailNet::state = Json::object();
bool TrailNet::busy = false;
std::string TrailNet::why;
Json TrailNet::given = Json::object();
std::string TrailNet::shown;
FrameLoop* TrailNet::loop = nullptr;
std::string TrailNet::captive_;
// Far enough in the past that the first refresh() is never held back by READ_EVERY.
double TrailNet::last_read_ = -1e18;
uint64_t TrailNet::epoch_ = 0;

namespace {

// Taken from the monotonic clock, so changing the device's time doesn't affect the read interval.
double seconds() { return static_cast<double>(clock::mono_usec()) / 1e6; }

bool is_empty(const Json& j) { return !j.is_object() || j.empty(); }

}  // namespace

// One run report, shared by its retries and timers. Attempts and ad waits are counted separately
// because they have different limits. result stays as the caller passed it, while body gains "do"
// and may lose the doubling.
struct TrailNet::End {
  Json body;
  Json result;
  int attempts = 0;
  int waits = 0;
  uint64_t epoch = 0;
  std::function<void()> done;
};

void TrailNet::reset() {
  state = Json::object();
  // Has to be cleared here: answers from the old epoch return before they would clear it
  // themselves.
  busy = false;
  why.clear();
  given = Json::object();
  shown.clear();
  captive_.clear();
  last_read_ = -1e18;
  ++epoch_;
}

bool TrailNet::owned() { return Profile::server_owned(); }
bool TrailNet::ready() { return Backend::me && Backend::me->ready(); }
FrameLoop& TrailNet::frames() { return loop ? *loop : FrameLoop::main(); }

Json TrailNet::local(int64_t now) { return Profile::trail_state(now); }

bool TrailNet::usable_state(const Json& s) { return s.is_object() && !s.empty(); }

// Replaces the state only with a non-empty object. Null counts as no state sent and passes
// silently; anything else is logged and the old state stays.
void TrailNet::take_state(const Json& s, const char* what) {
  if (usable_state(s)) {
    state = s;
  } else if (!s.is_null()) {
    log::f("TRAIL", "%s: the state is not a record, the old one is kept", what);
  }
}

void TrailNet::refresh(bool now, std::function<void()> done) {
  // Captures done by reference, which is fine only because it runs before refresh() returns. The
  // answer's callback holds its own copy.
  auto finish = [&done] {
    if (done) done();
  };
  if (!owned()) {
    state = local(clock::unix_now());
    return finish();
  }
  // Until the first answer arrives, the page gets a state built from the save.
  if (is_empty(state)) state = local(clock::unix_now());
  // now skips only the interval, not the busy or ready checks. After a read at 100 s, a plain call
  // at 120 s sends nothing and one at 130 s reads again.
  if (busy || !ready() || (!now && seconds() - last_read_ < READ_EVERY)) return finish();
  // Set when sending, so a failed read also waits out the interval before the next plain refresh.
  last_read_ = seconds();
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "trail_state"}}, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    const Json& r = a.contains("result") ? a["result"] : Json();
    if (r.is_object()) {
      take_state(r, "trail_state");
    } else if (json_int(a, "_code") == 200) {
      log::line("TRAIL", "trail_state answered without a state");
    }
    if (done) done();
  });
}

Json TrailNet::trail() {
  if (is_empty(state)) state = local(clock::unix_now());
  const Json& t = json_obj(state, "trail");
  return t.empty() ? Profile::trail() : t;
}

// A non-empty shown decides alone: "on" gives true, any other text false.
bool TrailNet::counts() {
  if (!shown.empty()) return shown == "on";
  if (!owned()) return true;
  return ready() && Online::enabled() && !LiveBackend::session().empty();
}

Json TrailNet::bot_raider(int chapter) {
  // Two draws fill the upper and lower half of the 64-bit seed.
  const uint64_t seed = (static_cast<uint64_t>(Rng::unseeded().randi()) << 32) | Rng::unseeded().randi();
  return trail_raider::draw(std::clamp(chapter, 1, 3), seed);
}

namespace {

// A raider record the run can field: a name and a non-empty list of
// [fighter id, leader] units.
bool raider_ok(const Json& r) {
  if (!r.is_object() || !r.contains("units") || !r["units"].is_array() || r["units"].empty()) return false;
  for (const auto& u : r["units"]) {
    if (!u.is_array() || u.empty() || !u[0].is_string()) return false;
  }
  return true;
}

}  // namespace

// Refusals call done with {} after setting why. On the device the run is set up at once; otherwise
// the answer's callback calls done.
void TrailNet::start(int chapter, bool daily, int revenge, Got done) {
  why.clear();
  if (busy) {
    why = "busy";
    return done(Json::object());
  }
  if (!owned()) {
    if (chapter > Profile::trail_open()) {
      why = "locked";
      return done(Json::object());
    }
    // Taking the try uses it up, so this comes after the lock check: a locked chapter costs no
    // try.
    if (daily && !Profile::trail_take_try(Profile::trail_day())) {
      why = "tries";
      return done(Json::object());
    }
    Profile::save();
    const int c = std::clamp(chapter, 1, 3);
    captive_ = Profile::trail_captive(c);
    // Built after the try is taken, so the state includes it when the curse is read below.
    state = local(clock::unix_now());
    return done(Json{{"chapter", c},
                     {"daily", daily ? json_str(state, "curse") : std::string()},
                     {"captive", captive_},
                     {"raider", bot_raider(c)},
                     {"run", ""}});
  }
  if (!ready()) {
    why = "offline";
    return done(Json::object());
  }
  Json body{{"do", "trail_start"}, {"chapter", chapter}, {"daily", daily}};
  // A negative revenge means none, and the field is then left out.
  if (revenge >= 0) body["revenge"] = revenge;
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(body, [epoch, chapter, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    const Json& r = a.contains("result") ? a["result"] : Json();
    if (!json_bool(a, "ok") || !r.is_object()) {
      why = json_str(a, "why", "offline");
      if (why.empty()) why = "offline";
      return done(Json::object());
    }
    captive_ = json_str(r, "captive");
    Json raider = r.contains("raider") ? r["raider"] : Json();
    // An unusable raider doesn't cancel a run that the server has already started; a bot takes its
    // place.
    if (!raider_ok(raider)) {
      if (!raider.is_null()) log::line("TRAIL", "trail_start raider unusable: a bot raider runs");
      raider = bot_raider(chapter);
    }
    done(Json{{"chapter", chapter},
              {"daily", json_str(r, "daily")},
              {"captive", captive_},
              {"raider", raider},
              {"run", json_str(r, "run")}});
  });
}

// Builds a run config without taking a try, sending a request or touching captive_. With 2
// chapters open, asking for chapter 3 gives chapter 2 and the captive at index 1; a missing
// captive is "".
Json TrailNet::practice_cfg(int chapter, bool daily) {
  if (is_empty(state)) state = local(clock::unix_now());
  const int open = static_cast<int>(std::clamp<int64_t>(json_int(state, "open", 1), 1, 3));
  const int c = std::clamp(chapter, 1, std::max(1, open));
  const Json& caps = json_list(state, "captives");
  std::string captive;
  if (caps.size() >= static_cast<size_t>(c) && caps[static_cast<size_t>(c - 1)].is_string()) {
    captive = caps[static_cast<size_t>(c - 1)].get<std::string>();
  }
  return Json{{"chapter", c},
              {"daily", daily ? json_str(state, "curse") : std::string()},
              {"captive", captive},
              {"raider", bot_raider(c)},
              {"run", ""},
              {"practice", true}};
}

void TrailNet::claim_held(std::function<void(int64_t)> done) {
  if (busy || !ready()) return done(0);
  busy = true;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "trail_held_claim"}}, [epoch, done](const Json& a) {
    if (epoch != epoch_) return;
    busy = false;
    const Json& r = a.contains("result") ? a["result"] : Json();
    if (!json_bool(a, "ok") || !r.is_object()) return done(0);
    // Taken before done runs, so the caller already sees the new state.
    if (r.contains("state") && r["state"].is_object()) take_state(r["state"], "trail_held_claim");
    done(std::max<int64_t>(0, json_int(r, "coins")));
  });
}

// Takes over a payout answer obtained elsewhere. The failed mark replaces given before the result
// is added, so the result is there in both cases. The read that follows ignores busy and the
// interval, but sets last_read_ so the next plain refresh waits.
void TrailNet::paid(const Json& answer, const Json& result) {
  const Json& g = answer.is_object() && answer.contains("given") ? answer["given"] : Json();
  given = g.is_object() ? g : Json::object();
  if (!json_bool(answer, "ok")) given = Json{{"failed", true}};
  given["result"] = result;
  if (answer.is_object() && answer.contains("state") && usable_state(answer["state"])) state = answer["state"];
  if (!ready()) return;
  const uint64_t epoch = epoch_;
  Backend::me->social(Json{{"do", "trail_state"}}, [epoch](const Json& a) {
    if (epoch != epoch_) return;
    const Json& r = a.contains("result") ? a["result"] : Json();
    if (r.is_object()) take_state(r, "trail_state");
    last_read_ = seconds();
  });
}

void TrailNet::finish(const Json& result, std::function<void()> done) {
  // Cleared first, so an earlier run's payout isn't shown while this report is under way.
  given = Json::object();
  if (!owned()) {
    given = Profile::trail_finish(result, captive_);
    if (!given.is_object()) given = Json::object();
    given["result"] = result;
    state = local(clock::unix_now());
    if (done) done();
    return;
  }
  auto e = std::make_shared<End>();
  e->body = result.is_object() ? result : Json::object();
  e->body["do"] = "trail_end";
  e->result = result;
  e->epoch = epoch_;
  e->done = std::move(done);
  end_step(e);
}

// Makes one delivery try and schedules itself again when needed. The epoch is checked here too,
// because a timer may fire after reset().
void TrailNet::end_step(const std::shared_ptr<End>& e) {
  if (e->epoch != epoch_) return;
  // With END_ATTEMPTS at 4, four failed tries spaced 1.5 s apart are followed by a fifth step that
  // gives up. done still runs, and given carries the failed mark.
  if (e->attempts >= END_ATTEMPTS) {
    log::f("TRAIL", "trail_end not delivered after %d attempts", END_ATTEMPTS);
    given = Json{{"failed", true}, {"result", e->result}};
    if (e->done) e->done();
    return;
  }
  auto again = [e] {
    ++e->attempts;
    frames().after(END_RETRY).then([e] { end_step(e); });
  };
  if (!ready()) return again();
  Backend::me->social(e->body, [e, again](const Json& a) {
    if (e->epoch != epoch_) return;
    // Waiting for the ad costs no attempt at first: up to 12 waits of 2 s, about 24 s, with
    // "doubled" set to false from the 8th on. After that the same answer falls through to again()
    // and uses up attempts.
    if (json_str(a, "why") == "ad_wait" && e->waits < WAITS_MAX) {
      ++e->waits;
      if (e->waits >= UNDOUBLE_AFTER) e->body["doubled"] = false;
      frames().after(AD_WAIT).then([e] { end_step(e); });
      return;
    }
    // A code of 200 settles the report even when it is a refusal, so that is logged and not sent
    // again. "ad_wait" is excluded because it is not a final answer; other codes are retried.
    if (json_int(a, "_code") == 200 && json_str(a, "why") != "ad_wait") {
      const Json& r = a.contains("result") ? a["result"] : Json();
      if (r.is_object()) {
        const Json& g = r.contains("given") ? r["given"] : Json();
        given = g.is_object() ? g : Json::object();
        given["result"] = e->result;
        if (r.contains("state") && r["state"].is_object()) take_state(r["state"], "trail_end");
      } else {
        log::f("TRAIL", "trail_end refused: %s", json_str(a, "why", "?"));
      }
      if (e->done) e->done();
      return;
    }
    again();
  });
}

}  // namespace qv
