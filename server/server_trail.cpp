/*
 * Checks and clamps the join and seat records, builds a one-squad match from them, then runs it
 * from `update`. Player choices go through `_choice` to the run, while sim events are fed to the
 * run and queued for the player. `_trail_msg` sends state when it changes or grows old.
 * `_close_run` produces one result row and sets `reported`, which stops play; `paid_by` then sends
 * the closing messages and sets `done_`, after which `update` just counts lingering time.
 */
#include "server/server_trail.hpp"

#include <algorithm>
#include <cmath>

#include "core/format.hpp"
#include "core/log.hpp"
#include "game/profile.hpp"
#include "game/trail_raider.hpp"
#include "sim/trail_rules.hpp"

namespace qv {
namespace {

// Takes JSON of any type, so a missing captive, read as null, simply fails the test.
bool is_fighter(const Json& v) { return v.is_string() && Defs::UNITS.find(v.get<std::string>()) != nullptr; }

}  // namespace

// What the squad match is made with: the run config and the battle's options.
struct ServerTrail::Prep {
  Json cfg;
  Json settings;

  static Prep of(int64_t seed, const Json& join, const Json& seat_in, const Json& settings_in) {
    const Json& seat = seat_in.is_object() ? seat_in : Json::object();
    Prep p;
    // Clamped while still 64 bits wide, so a huge chapter cannot wrap when narrowed to int.
    const int chapter = int(std::clamp<int64_t>(json_int(seat, "chapter", 1), 1, TrailRules::CHAPTERS));
    const std::string daily = json_str(seat, "daily", "");
    const Json captive = seat.contains("captive") ? seat["captive"] : Json();
    const Json raider = seat.contains("raider") && seat["raider"].is_object() ? _raider_of(seat["raider"])
                                                                              : bot_raider(chapter, seed);
    p.cfg = Json{{"chapter", chapter},
                 {"daily", TrailRules::is_curse(daily) ? daily : std::string()},
                 {"captive", is_fighter(captive) ? captive.get<std::string>() : std::string()},
                 {"raider", raider},
                 {"run", json_str(seat, "run", "")}};
    std::vector<std::string> allowed;
    for (const Json& a : json_list(join, "allowed"))
      if (is_fighter(a)) allowed.push_back(a.get<std::string>());
    // An empty list, or one with no known fighter in it, falls back to the starters.
    if (allowed.empty())
      for (auto s : Profile::STARTERS) allowed.emplace_back(s);
    std::map<std::string, int> levels;
    const Json& lv = json_obj(join, "levels");
    // Levels that are not integers are skipped, and the rest are held between 1 and MAX_LEVEL, so
    // 0 becomes 1.
    for (auto it = lv.begin(); it != lv.end(); ++it)
      if (it.value().is_number_integer())
        levels[it.key()] = int(std::clamp<int64_t>(it.value().get<int64_t>(), 1, Defs::MAX_LEVEL));
    Json opts = TrailRun::sim_opts(p.cfg, allowed, levels);
    std::string name = join.contains("name") && join["name"].is_string() ? join["name"].get<std::string>() : "?";
    Json lvj = Json::object();
    for (const auto& [k, v] : levels) lvj[k] = v;
    // The key "0" is the squad index that the run is also built with.
    opts["humans"] = Json{{"0", Json{{"levels", lvj}, {"allowed", allowed}, {"name", first_chars(name, 14)}}}};
    p.settings = settings_in.is_object() ? settings_in : Json::object();
    // Written after the copy, so these two keys override whatever the incoming settings held.
    p.settings["sim_opts"] = opts;
    p.settings["aoi"] = 0;
    return p;
  }
};

ServerTrail::ServerTrail(int64_t match_id, int64_t seed, JoinEntry entry, const Json& seat, const Json& settings)
    : ServerTrail(Prep::of(seed, entry.join, seat, settings), match_id, seed, std::move(entry)) {}

// The base class needs the finished settings before any member here exists, so they arrive in a
// Prep made beforehand.
ServerTrail::ServerTrail(Prep&& prep, int64_t match_id, int64_t seed, JoinEntry entry)
    : ServerMatch(match_id, seed, [&] {
        // Built by hand because a braced initializer list would copy the entry instead of moving
        // it.
        std::vector<JoinEntry> v;
        v.push_back(std::move(entry));
        return v;
      }(), prep.settings) {
  battle_ = "trail";
  const Json& set = prep.settings;
  // A negative or non-finite wait is ignored and DROP_WAIT stays; zero is accepted.
  if (set.contains("drop") && set["drop"].is_number()) {
    const double d = set["drop"].get<double>();
    if (std::isfinite(d) && d >= 0.0) drop_wait = d;
  }
  trail_cfg = prep.cfg;
  ticket = json_str(trail_cfg, "run", "");
  run = std::make_unique<TrailRun>(*sim, 0, trail_cfg);
  // Every step's events go to the run, the trail-only kinds to the player.
  driver_->on_event([this](const Sim::Event& e) {
    run->event(e);
    const std::string_view k = e.kind();
    if (std::find(TRAIL_EVENTS.begin(), TRAIL_EVENTS.end(), k) != TRAIL_EVENTS.end())
      trail_ev_.push_back(NetProto::wire(e));
    events.push_back(e);
  });
  for (const char* k : {"choices", "refused", "state_msgs", "state_bytes", "steps"}) trail_stats[k] = 0;
}

ServerTrail::~ServerTrail() = default;

// ---- raiders ---------------------------------------------------------------------

Json ServerTrail::bot_raider(int chapter, int64_t seed) {
  // The draw starts from a different number than the match seed: seed 7 gives 7 * 13 + 5 = 96.
  return trail_raider::draw(chapter, static_cast<uint64_t>(seed * 13 + 5));
}

// Rebuilds the record field by field, so keys not named here are dropped. Bad rows among the first
// nine use up their place: with two bad ones, at most seven units remain.
Json ServerTrail::_raider_of(const Json& rec) {
  Json units = Json::array();
  const Json& rows = json_list(rec, "units");
  for (std::size_t i = 0; i < rows.size() && i < 9; ++i) {
    const Json& r = rows[i];
    if (!r.is_array() || r.empty() || !is_fighter(r[0])) continue;
    units.push_back(Json::array({r[0], r.size() > 1 && r[1].is_boolean() ? r[1].get<bool>() : false}));
  }
  if (units.empty()) units.push_back(Json::array({"sayyaf", false}));
  const std::string name = rec.contains("name") && rec["name"].is_string() ? rec["name"].get<std::string>() : "؟";
  const double lv = rec.contains("level") && rec["level"].is_number() ? rec["level"].get<double>() : 1.0;
  // NaN or infinity is replaced by 1 before the clamp, because converting NaN to int is undefined.
  // Fractions are cut off.
  return Json{{"name", first_chars(name, 20)},
              {"units", units},
              {"level", int(std::clamp(std::isfinite(lv) ? lv : 1.0, 1.0, double(Defs::MAX_LEVEL)))},
              {"revenge", rec.contains("revenge") && rec["revenge"].is_boolean() && rec["revenge"].get<bool>()}};
}

// ---- start, messages, choices --------------------------------------------------------

Json ServerTrail::start_record(const Player& p) const {
  Json r = _start_record(p);
  r["battle"] = "trail";
  r["ranked"] = true;
  r["trail"] = NetProto::wire(trail_cfg);
  // The next trail message carries the whole state with its ground.
  forget_ = true;
  return r;
}

void ServerTrail::begin() {
  // HARD_END is measured from this moment.
  seated_at_ = clock_;
  ServerMatch::begin();
}

void ServerTrail::on_message(ConnKey key, std::span<const uint8_t> msg, std::optional<double> at) {
  Player* p = seat_of(key);
  if (!p || msg.empty()) return;
  if (msg[0] == NetProto::C_TRAIL) {
    // The base handler is bypassed for trail messages, so traffic and the last-heard time are
    // updated here.
    _count_in(*p, msg.size());
    p->heard = clock_;
    _choice(NetProto::json_of(msg));
    return;
  }
  if (msg[0] == NetProto::C_ACTION) {
    const Json a = NetProto::json_of(msg);
    // Emotes, and actions sent after the run has ended, are counted as traffic but never reach the
    // base match.
    if (json_str(a, "a", "") == "emote" || reported || run->state == "end") {
      _count_in(*p, msg.size());
      return;
    }
  }
  ServerMatch::on_message(key, msg, at);
}

// Each choice that arrives before the run is reported counts once in "choices", and also in
// "refused" if the run turns it down or the word is unknown.
void ServerTrail::_choice(const Json& a) {
  if (reported) return;
  ++trail_stats["choices"];
  const std::string what = json_str(a, "a", "");
  // Picks and rerolls name the offer they answer, so a resent one is void.
  auto same_offer = [&] { return a.contains("key") && a["key"].is_string() && a["key"].get<std::string>() == run->offer_key(); };
  bool took = false;
  if (what == "pick") {
    if (a.contains("i") && a["i"].is_number() && std::isfinite(a["i"].get<double>()) && run->state == "boon" &&
        run->state_t > TrailRun::PICK_AFTER && same_offer()) {
      // Clamped before the cast, since a double outside int's range is undefined there: 5e9
      // becomes 1000. The run still judges whether the index fits the offer.
      took = run->pick(int(std::clamp(a["i"].get<double>(), -1.0, 1000.0)));
    }
  } else if (what == "reroll") {
    if (same_offer()) {
      // The free reroll is tried first; the paid one is used only when that is refused and the
      // player agreed to pay.
      took = run->reroll(false);
      if (!took && json_bool(a, "paid")) took = run->reroll(true);
    }
  } else if (what == "home") {
    took = run->home();
  } else if (what == "onward") {
    took = run->onward();
  } else if (what == "revive") {
    took = run->revive();
  } else if (what == "give_up") {
    took = run->give_up();
  } else if (what == "quit") {
    took = run->quit();
    if (took) fell_by = "left";
  } else if (what == "double") {
    if (run->state == "end" && run->payout > 0) {
      // `doubled` and `ad` must be set before closing, because `_close_run` copies them into the
      // result row. Once it is closed, a later "double" is ignored.
      doubled = true;
      ad = a.contains("ad") && a["ad"].is_string() ? first_chars(a["ad"].get<std::string>(), AD_MAX) : std::string();
      _close_run();
      took = true;
    }
  } else if (what == "done") {
    if (run->state == "end") {
      _close_run();
      took = true;
    }
  }
  if (!took) ++trail_stats["refused"];
}

// ---- leaving and falling ----------------------------------------------------------------

void ServerTrail::leave(ConnKey key, bool for_good) {
  Player* p = seat_of(key);
  if (!p || !p->connected) return;
  p->connected = false;
  p->gone_at = clock_;
  // Leftover inputs and movement are cleared so the squad does not carry on with old orders after
  // a rejoin.
  p->inputs.clear();
  if (sim->squad(p->idx)) sim->set_move(p->idx, Vec2(), false);
  cues_ = Json::array();
  trail_ev_ = Json::array();
  if (for_good) {
    // This is the player's own ticket; the run id in the member `ticket` is kept for the result
    // row.
    p->ticket.clear();
    _fall("left");
  }
}

void ServerTrail::_fall(const std::string& why) {
  // A run that has already ended keeps its earlier reason.
  if (run->state == "end") return;
  fell_by = why;
  // Tries the gentlest ending first: quit, then giving up, and a forced loss only if the run
  // refuses both.
  if (!run->quit() && !run->give_up()) run->_end("lost");
}

// ---- the tick ------------------------------------------------------------------------------

void ServerTrail::update(double dt) {
  if (done_) {
    linger_ += dt;
    return;
  }
  const auto t0 = std::chrono::steady_clock::now();
  ++tick;
  clock_ += dt;
  stats["ticks"] += 1;
  if (reported) return;
  Player& p = *players.front();
  if (run->state == "end") {
    // -1 means the end has not been seen yet. The first update in the end state stamps the time;
    // the player then has END_WAIT seconds to answer before the run closes by itself. An absent
    // player is not waited for.
    if (end_at_ < 0.0) end_at_ = clock_;
    if (!p.connected || clock_ - end_at_ > END_WAIT) {
      _close_run();
      return;
    }
  } else if (!p.connected) {
    // Frozen while away.
    if (clock_ - p.gone_at > drop_wait) _fall("dropped");
    return;
  } else if (clock_ - seated_at_ > HARD_END) {
    _fall("hard_end");
  }
  _apply_due(p, clock_ + dt / 2.0);
  const double bot_us = _us_since(t0);
  // While this countdown runs, neither the sim nor the run advances, but messages still go out.
  if (wait > 0.0) {
    wait -= dt;
  } else {
    acc_ += dt * run->speed;
    int steps = 0;
    // Whole ticks are taken from the saved-up time, and the remainder waits for the next update.
    // The small tolerance keeps rounding error from delaying a due step.
    while (acc_ >= Defs::TICK - 1e-9 && steps < STEPS_MAX) {
      acc_ -= Defs::TICK;
      driver_->step();
      ++steps;
    }
    trail_stats["steps"] += steps;
    // Drops backlog after a stall: with seven ticks saved up, four are stepped and the remaining
    // three are cut to one, so the match does not race to catch up.
    acc_ = std::min(acc_, Defs::TICK);
    run->update(dt, run->speed);
    for (auto& c : run->take_cues()) cues_.push_back(std::move(c));
  }
  const double pre = _us_since(t0);
  // Time spent on the checks and due inputs is booked as "bot_us", and the stepping after it as
  // "sim_us".
  stats["bot_us"] += bot_us;
  stats["sim_us"] += pre - bot_us;
  const auto t1 = std::chrono::steady_clock::now();
  if (tick % snap_every == 0 || run->state == "end") {
    _snapshots();
    _trail_msg();
  }
  stats["net_us"] += _us_since(t1);
  stats["max_tick_us"] = std::max(stats["max_tick_us"], _us_since(t0));
}

// ---- the trail message, closing and paying ------------------------------------------------

std::string ServerTrail::_change_key() const {
  // A text fingerprint of the run. A change in one of these fields sends the state at the next
  // trail message; changes elsewhere can wait up to STATE_EVERY, so add a field here if players
  // must see it promptly.
  const TrailRun& r = *run;
  return qv::format("%s|%d|%d|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d|%s|%.2f", r.state, r.stage, int(r.boons.size()),
                    r.rerolls, r.paid_left, int(r.revived), int(r.rescued), int(r.raid_won), r.camps_passed,
                    r.outcome, r.payout, r.cage_id, r.boss_id(), int(r.furious()), r.mode, r.speed);
}

void ServerTrail::_trail_msg() {
  Player& p = *players.front();
  if (!p.connected) {
    cues_ = Json::array();
    trail_ev_ = Json::array();
    return;
  }
  if (forget_) {
    forget_ = false;
    // A real key contains separators, so it never equals the empty string and the state is sure to
    // be sent. The old times do the same for the ground.
    last_key_.clear();
    state_t_ = ground_t_ = -100.0;
    last_ground_.clear();
  }
  Json out = Json::object();
  const std::string key = _change_key();
  if (key != last_key_ || clock_ - state_t_ >= STATE_EVERY) {
    Json snap = NetProto::wire(TrailRun::to_wire(run->snapshot()));
    const std::string g = json_dump(snap.contains("ground") ? snap["ground"] : Json::object());
    // Unchanged ground is left out until GROUND_EVERY has passed, so a quiet run sends state about
    // each second and ground about every fifth.
    if (g == last_ground_ && clock_ - ground_t_ < GROUND_EVERY) {
      snap.erase("ground");
    } else {
      last_ground_ = g;
      ground_t_ = clock_;
    }
    out["run"] = std::move(snap);
    last_key_ = key;
    state_t_ = clock_;
  }
  if (!cues_.empty()) {
    // Cues are converted here, whereas the queued events were converted when they were caught.
    out["cues"] = NetProto::wire(cues_);
    cues_ = Json::array();
  }
  if (!trail_ev_.empty()) {
    out["ev"] = std::move(trail_ev_);
    // Moving leaves the old value unspecified, so the queue is made an array again.
    trail_ev_ = Json::array();
  }
  if (out.empty()) return;
  const std::vector<uint8_t> msg = NetProto::json_msg(NetProto::S_TRAIL, out);
  ++trail_stats["state_msgs"];
  trail_stats["state_bytes"] += int64_t(msg.size());
  _send(p, msg);
}

void ServerTrail::_close_run() {
  if (reported) return;
  // Set before anything else, so the run yields a single row however many paths lead here.
  reported = true;
  // The final state goes out before "paid", whatever was sent last.
  last_key_.clear();
  _trail_msg();
  Json rep = run->report();
  rep["fell_by"] = fell_by;
  const Player& p = *players.front();
  results.push_back(Json{{"user", p.user}, {"mode", "trail"}, {"run", ticket}, {"trail", rep}, {"doubled", doubled},
                         {"ad", ad}});
}

void ServerTrail::paid_by(const Json& answer) {
  // A repeated answer is ignored, so the player is told once.
  if (done_) return;
  paid = answer.is_object() ? answer : Json::object();
  Player& p = *players.front();
  const Json given = paid.contains("given") ? paid["given"] : Json::object();
  const Json state = paid.contains("state") ? paid["state"] : Json::object();
  const Json told{{"ok", json_bool(paid, "ok")}, {"why", json_str(paid, "why", "")}, {"given", given}, {"state", state}};
  _send(p, NetProto::json_msg(NetProto::S_TRAIL, NetProto::wire(Json{{"paid", told}})));
  // Sent after "paid", with empty results because the outcome has already been delivered there.
  _send(p, NetProto::json_msg(NetProto::S_OVER, Json{{"trail", true}, {"results", Json::array()}}));
  done_ = true;
}

// ---- summary -------------------------------------------------------------------------------

Json ServerTrail::summary() const {
  Json s = ServerMatch::summary();
  auto ts = [&](const char* k) {
    // Looked up with find because this method is const and operator[] would insert; a missing
    // counter reads as 0.
    auto it = trail_stats.find(k);
    return it == trail_stats.end() ? int64_t(0) : it->second;
  };
  s["battle"] = "trail";
  s["trail"] = Json{{"chapter", trail_cfg["chapter"]}, {"stage", run->stage},         {"state", run->state},
                    {"outcome", run->outcome},         {"fell_by", fell_by},          {"steps", ts("steps")},
                    {"state_msgs", ts("state_msgs")},  {"state_bytes", ts("state_bytes")},
                    {"choices", ts("choices")},        {"refused", ts("refused")}};
  return s;
}

}  // namespace qv
