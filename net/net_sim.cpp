/*
 * Keeps a local copy of a squad battle that the match server runs. The start record builds the
 * battle once; after that `apply` reads each snapshot and sets where things glide to, and `update`
 * moves them there frame by frame on the clocks of `ReplicaLink`. The own squad is also predicted
 * ahead from the stick last sent, and `_reconcile` pulls that prediction towards the server's word
 * using a short history of predicted places. Player actions go out as small messages, and what
 * they change here at once is a guess that later snapshots overwrite. `rejoined` must run before
 * the first snapshot of a new link, so that it is taken as a jump and not glided to.
 */
#include "net/net_sim.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "net/proto.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

constexpr double EPS = 1e-9;

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// A number under `key` within lo..hi, else `def` (with a line when present).
double num_in(const Json& j, const char* key, double def, double lo, double hi, bool whole) {
  // A missing key takes the default without a line, as optional keys may be left out; a key that
  // is present but unusable is logged.
  if (!j.is_object() || !j.contains(key)) return def;
  const Json& v = j[key];
  if (!v.is_number()) {
    log::f("NET", "start record: \"%s\" is not a number, %s used", key, def);
    return def;
  }
  const double d = v.get<double>();
  // `whole` also turns away fractions: 2.5 for "you" gives the default and is not cut to 2.
  if (!std::isfinite(d) || d < lo || d > hi || (whole && d != std::floor(d))) {
    log::f("NET", "start record: \"%s\" out of range, %s used", key, def);
    return def;
  }
  return d;
}

std::string str_of(const Json& j, const char* key, std::string_view def) {
  if (!j.is_object() || !j.contains(key)) return std::string(def);
  if (!j[key].is_string()) {
    log::f("NET", "start record: \"%s\" is not a text", key);
    return std::string(def);
  }
  return j[key].get<std::string>();
}

double turn_lerp(double from, double to, double a) {
  // Turns the short way round. `fmod` leaves the difference within one full turn, and the two
  // lines after it bring it within half a turn. From 3.0 to -3.0 the difference is -6.0, which
  // becomes about 0.28, so halfway is about 3.14 and not 0. The result may run past half a turn.
  double d = std::fmod(to - from, m::TAU);
  if (d > m::TAU / 2) d -= m::TAU;
  if (d < -m::TAU / 2) d += m::TAU;
  return from + d * a;
}

}  // namespace

// The start record read and checked once, before the base classes are built, since `Sim` needs its
// seed, squad and options in its constructor.
struct NetSim::Start {
  int64_t seed = 1;
  int you = 0;
  Sim::Options opts;
  double snap = 2.0, tick = 30.0, delay = 0.0;
  int64_t tick0 = 0;
  Json names = Json::array();
  Json skins = Json::array();

  static Start of(const Json& j) {
    Start s;
    if (!j.is_object()) log::line("NET", "start record is not an object: defaults used");
    // The bounds stay below 2 to the power of 53, so a double holds each whole seed in this range
    // exactly. A rounded seed would be another seed.
    s.seed = int64_t(num_in(j, "seed", 1, -9.0e15, 9.0e15, true));
    s.you = int(num_in(j, "you", 0, 0, Defs::SQUAD_COUNT - 1, true));
    s.opts.map = str_of(j, "map", "oasis");
    s.opts.mod = str_of(j, "mod", "");
    if (j.is_object() && j.contains("humans")) {
      if (j["humans"].is_array()) {
        for (const Json& h : j["humans"]) {
          if (!h.is_number()) continue;
          const double d = h.get<double>();
          // A bad entry is skipped alone and the rest of the list still counts. The checks come
          // before the cast to int, which is undefined for NaN or a value too large.
          if (!std::isfinite(d) || d < 0 || d >= Defs::SQUAD_COUNT || d != std::floor(d)) continue;
          Sim::Human hu;
          hu.name = "";
          s.opts.humans[int(d)] = hu;
        }
      } else {
        log::line("NET", "start record: \"humans\" is not a list");
      }
    }
    if (str_of(j, "battle", "") == "trail") {
      s.opts.solo = true;
      s.opts.trail = true;
    }
    s.snap = num_in(j, "snap", 2, 1, 1e6, false);
    s.tick = num_in(j, "tick", 30, 1, 1e6, false);
    s.delay = num_in(j, "delay", 0, 0, 1e6, false);
    // The upper bound is the largest 32-bit number, as snapshots carry their tick in 32 bits and
    // `wait_left` subtracts the two.
    s.tick0 = int64_t(num_in(j, "tick0", 0, 0, 4294967295.0, true));
    if (j.is_object() && j.contains("names") && j["names"].is_array()) s.names = j["names"];
    if (j.is_object() && j.contains("skins") && j["skins"].is_array()) s.skins = j["skins"];
    return s;
  }
};

// Delegates so that the record is parsed once and the same `Start` feeds both base classes.
NetSim::NetSim(const Json& start, SendFn send_fn) : NetSim(FromStart{}, Start::of(start), std::move(send_fn)) {}

NetSim::NetSim(FromStart, Start&& st, SendFn send_fn) : Sim(st.seed, st.you, st.opts), ReplicaLink(std::move(send_fn)) {
  you = st.you;
  // The record's number was checked against `SQUAD_COUNT` only, while the battle just built may
  // hold fewer squads. `squads[you]` is used without a check from here on, so it must name a squad
  // that exists.
  if (you >= int(squads.size())) {
    log::f("NET", "start record: \"you\" %d names no squad, 0 used", you);
    you = 0;
    human = 0;
  }
  // Seconds from one snapshot to the next: 2 ticks at 30 a second give about 0.067.
  snap_interval = st.snap / st.tick;
  tick_rate = std::max(1, int(st.tick));
  start_wait = st.delay;
  // Both start equal, so `wait_left` begins with the whole delay and shrinks as snapshots bring
  // later ticks.
  start_tick = last_tick = st.tick0;
  const bool english = T::lang() == "en";
  for (std::size_t i = 0; i < st.names.size() && i < squads.size(); ++i)
    if (st.names[i].is_string()) squads[i]->name = Defs::shown_name(st.names[i].get<std::string>(), english);
  for (std::size_t i = 0; i < st.skins.size() && i < squads.size(); ++i)
    if (st.skins[i].is_object() && !st.skins[i].empty()) skins[int(i)] = st.skins[i];
  for (auto& s : squads) {
    s->pending.reset();
    // One glide entry for each squad at the same index; `_add_squad` keeps the two lists the same
    // length.
    _squad_glide.push_back({s->pos, s->pos});
  }
  // The battle's own start (its monsters and their events) is not kept: the
  // snapshots bring the server's, and a replica keeps no room for it.
  decltype(monsters)().swap(monsters);
  pickups.clear();
  projs.clear();
  decltype(events)().swap(events);
  delayed.clear();
  _msg.reserve(16);
}

NetSim::~NetSim() = default;

// ---- logging ------------------------------------------------------------------

void NetSim::_log(std::string_view what) {
  // Each line costs one token. `update` gives back one every five seconds up to ten, so a stream
  // of bad messages cannot flood the log; the lines held back are still counted.
  if (_log_tokens >= 1.0) {
    _log_tokens -= 1.0;
    ++log_lines;
    log::f("NET", "squad replica: %s", what);
  } else {
    ++log_held;
  }
}

float NetSim::_f32(ByteReader& r, std::string_view what) {
  // The four bytes are consumed even when the value is refused, so the fields behind it still read
  // from their right places. A NaN let through would spread into each sum it touches.
  const uint32_t u = r.u32();
  float f;
  std::memcpy(&f, &u, 4);
  if (std::isfinite(f)) return f;
  _log(std::string(what) + " is not a finite number: 0 used");
  return 0.0f;
}

// ---- reading questions -----------------------------------------------------

const std::vector<int>& NetSim::ranking() const { return snaps > 0 ? _ranking : Sim::ranking(); }

// ---- actions ----------------------------------------------------------------

void NetSim::_send_action(const Json& a) {
  if (!send) return;
  const std::vector<uint8_t> m = NetProto::json_msg(NetProto::C_ACTION, a);
  send(m);
}

void NetSim::set_move(int idx, Vec2 dir, bool turbo) {
  if (idx != you) return;
  if (!std::isfinite(dir.x) || !std::isfinite(dir.y)) dir = Vec2();
  // Limiting the length comes before the rounding to a byte's range: a stick at (1, 1) becomes
  // about (0.707, 0.707) and goes out as 90, 90.
  const Vec2 d = dir.limit_length(1.0);
  auto q = [](double v) { return int(std::clamp<long>(std::lround(v * 127.0), -127, 127)); };
  _want = {q(d.x), q(d.y), turbo ? 1 : 0};
  Squad& me = *squads[you];
  me.move = d;
  me.turbo_held = turbo;
  // Offers the change at once. If the last input is too recent, `_want` keeps it and a later
  // `update` sends it.
  _offer_input();
}

void NetSim::_offer_input() {
  if (!over && _stick_due(_want != _sent, EPS)) _send_input();
}

void NetSim::_send_input() {
  _sent = _want;
  // Numbers the input before the message is built, as the message carries `_seq` and the send time
  // kept under it is what `_reconcile` looks up.
  _number_input();
  // The prediction moves by the rounded values that go out, not by the raw stick, so both ends
  // work from the same numbers. It also changes only here, so a stick that is still held back does
  // not move the squad yet.
  _pmove = Vec2(float(_want[0] / 127.0), float(_want[1] / 127.0)).limit_length(1.0);
  _pturbo = _want[2] != 0;
  // The send time in milliseconds, cut to 32 bits and written lowest byte first: 1.5 s is 1500,
  // sent as 220, 5, 0, 0.
  const uint32_t ms = uint32_t(uint64_t(std::llround(_clock * 1000.0)));
  std::array<uint8_t, 9> m = {NetProto::C_INPUT, uint8_t(int8_t(_want[0])), uint8_t(int8_t(_want[1])),
                              uint8_t(_want[2]), uint8_t(_seq), uint8_t(ms), uint8_t(ms >> 8),
                              uint8_t(ms >> 16), uint8_t(ms >> 24)};
  if (send) send(m);
}

void NetSim::choose(int idx, int n) {
  if (idx != you || !squads[you]->pending) return;
  _send_action(Json{{"a", "choose"}, {"i", n}});
  // The offer closes here without waiting for the server, so a second press finds nothing pending
  // and sends nothing.
  squads[you]->pending.reset();
  squads[you]->started = true;
}

void NetSim::reroll(int idx) {
  if (idx != you) return;
  // Nothing changes here: the new options arrive as the offer of a later snapshot.
  _send_action(Json{{"a", "reroll"}});
}

void NetSim::cast(int idx, int slot) {
  if (idx != you || (slot != 0 && slot != 1) || wait_left() > 0.0) return;
  Squad& s = *squads[you];
  const std::string& k = slot == 0 ? s.spell : s.spell2;
  if (k.empty()) return;
  if (k.rfind(HERO_PREFIX, 0) == 0 && !hero_here(s, k)) return;
  _send_action(Json{{"a", "cast"}, {"s", slot}});
  // Casting the first slot moves the second spell up: A and B become B and empty. Casting the
  // second slot leaves A and empty.
  if (slot == 0) s.spell = s.spell2;
  s.spell2.clear();
}

void NetSim::use_power(int idx, Vec2 aim, int slot) {
  if (idx != you || wait_left() > 0.0) return;
  Squad& s = *squads[you];
  if (!power_ready(s, slot)) return;
  // Aims go out with two decimals, and a value that is not finite becomes 0.
  auto r2 = [](double v) { return std::isfinite(v) ? std::round(v * 100.0) / 100.0 : 0.0; };
  _send_action(Json{{"a", "power"}, {"s", slot}, {"x", r2(aim.x)}, {"y", r2(aim.y)}});
  const FighterPower& p = power_def(s, slot);
  // The cooldown starts here so that it shows without waiting for the round trip; the next
  // snapshot writes the server's value over it.
  const double cd = p.cd > 0.0 ? p.cd : 5.0;
  (slot == 0 ? s.power_cd : s.power_cd2) = cd;
  ++s.stat_powers;
}

void NetSim::emote(std::string_view word) { _send_action(Json{{"a", "emote"}, {"w", std::string(word)}}); }

// ---- the frame ------------------------------------------------------------------

void NetSim::update(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) dt = 0.0;
  // Must come first: the glide reads `_since`, and `clock_dt` expects this frame to be counted in
  // it already.
  _frame(dt);
  _log_tokens = std::min(10.0, _log_tokens + dt / 5.0);
  if (!map.gates.empty()) map.shut_gates(map.gates_due(remaining()));
  if (interpolate_on) {
    // The share of the glide that has passed: 0.05 s into a span of 0.1 s puts everything halfway.
    // At 1 things stand at their last known place and wait for the next snapshot, never running
    // beyond it.
    const double a = clamp01(_since / glide_span());
    for (NetUnit* u : _order) {
      u->pos = u->from.lerp(u->to, a);
      u->facing = turn_lerp(u->face_from, u->face_to, a);
    }
    for (std::size_t i = 0; i < squads.size() && i < _squad_glide.size(); ++i)
      squads[i]->pos = _squad_glide[i].from.lerp(_squad_glide[i].to, a);
    for (auto& [id, sh] : _shots) sh.p->pos = sh.from.lerp(sh.to, a);
  }
  Squad& me = *squads[you];
  // Keeps the place the server's glide gives the own squad, before `_predict` writes its own over
  // `me.pos`. The glide has to run first, as `_predict` adds its offset to the units' freshly
  // glided places.
  _glided = me.pos;
  // The step is capped so that one very long frame does not carry the squad far in a single move.
  _predict(std::min(dt, 0.25));
  if (!over && wait_left() <= 0.0) {
    // The battle's countdowns run with its clock, which a silence holds.
    const double run = clock_dt(dt);
    time += run;
    me.power_cd = std::max(0.0, me.power_cd - run);
    me.power_cd2 = std::max(0.0, me.power_cd2 - run);
    if (me.pending) me.pending->timer = std::max(0.0, me.pending->timer - run);
  }
  for (auto& p : pickups) p->age += dt;
  _offer_input();
}

double NetSim::_ground(const Squad& s, std::string_view zone, Vec2 p) const {
  // Quicksand and the river bed are decided before the units are asked, so a unit with
  // `squad_speed` lifts only the 0.8 of the remaining zones. A sprint lifts them all.
  if (s.sprint > 0.0 || zone.empty()) return 1.0;
  if (zone == "quicksand") return 0.65;
  if (zone == "bed") return map.wet(p, time).z >= 0.0 ? MapData::FLOOD_WADE : MapData::BED_SPEED;
  for (const auto& u : s.units)
    if (u->d && u->d->squad_speed) return 1.0;
  return 0.8;
}

void NetSim::_forget_prediction() {
  // The next `_predict` that may run starts again from the glided place with an empty history.
  _have_pred = false;
  _hist_n = 0;
  _hist_at0 = 0;
  _offset = Vec2();
}

void NetSim::_predict(double s) {
  Squad& me = *squads[you];
  // Without a snapshot, or with a squad that is dead or has not started, there is nothing sound to
  // predict from; the squad then stays where the glide put it.
  if (!predict || !interpolate_on || _first || !me.alive || !me.started) {
    _forget_prediction();
    return;
  }
  if (!_have_pred) {
    _pred = _glided;
    _have_pred = true;
  }
  const bool moves = _pmove.length() > 0.1 && !over && !squad_frozen(me);
  const Vec2 before = _pred;
  double speed = 0.0;
  if (moves) {
    // The server's speed already holds the turbo and the ground of the server's position. Both are
    // divided out, and those of the predicted place are multiplied in. At 5.2 in quicksand without
    // turbo the base is 5.2 / 0.65 = 8, so a squad predicted onto open ground already moves at 8.
    double base = _server_speed;
    if (me.turbo_on) base /= Defs::TURBO_MULT;
    base /= _ground(me, _srv_zone, _pred);
    const bool turbo = _pturbo && (me.turbo_fuel > 0.0 || me.boots > 0);
    speed = base * _ground(me, map.zone_at(_pred), _pred) * (turbo ? Defs::TURBO_MULT : 1.0);
    _pred = map.push_out(_pred + _pmove * float(speed * s), 0.7);
  }
  // Flowing water carries the squad even with the stick at rest, so this stands apart from the
  // stick's move.
  if (!map.flow.empty() && !over) {
    const FlowTriple w = map.wet(_pred, time);
    if (w.z >= 0.0) _pred = map.push_out(_pred + map.carry(_pred, w) * float(MapData::FLOOD_PUSH * s), 0.7);
  }
  // Keeps the prediction within `PRED_MAX` of the glided place, so a held stick on a silent link
  // cannot walk the squad away without end.
  const Vec2 d = _pred - _glided;
  if (d.length() > PRED_MAX) _pred = map.push_out(_glided + d.normalized() * float(PRED_MAX), 0.7);
  // History: a ring of the newest entries.
  if (_hist_n == HIST_MAX) {
    // With the ring full, the oldest entry gives way by moving the start one on; index 0 of `_h`
    // stays the oldest and `_hist_n - 1` the newest.
    _hist_at0 = (_hist_at0 + 1) % HIST_MAX;
    --_hist_n;
  }
  _h(_hist_n) = Hist{_clock, _pred};
  ++_hist_n;
  _offset = _pred - _glided;
  me.pos = _pred;
  const Vec2 stepv = _pred - before;
  // The squad counts as going only when it covers more than a quarter of the step it should. At
  // speed 8 and a frame of 1/60 s the full step is 0.133 m, so one pressed against a wall and
  // moving under 0.033 m stands.
  const bool going = moves && stepv.length() > 0.25 * speed * s;
  if (_going && !going) _stop_at = _clock;
  _going = going;
  // For about one round trip and one snapshot after a stop, the server's flags may still tell of
  // walking. The units are held still meanwhile, or they would walk on the spot.
  const bool settling = !going && _clock - _stop_at < rtt + snap_interval;
  const double face = going ? m::atan2(stepv.x, stepv.y) : 0.0;
  for (const auto& u : me.units) {
    // Shifts the whole formation by the same offset. This does not add up over frames, as the
    // glide has set `pos` anew in this one.
    u->pos = u->pos + _offset;
    if (going) {
      u->moving = true;
      u->facing = face;
    } else if (settling || over) {
      u->moving = false;
    } else {
      // The cast rests on `apply` filling the squads' lists from `units_by_id`, whose entries are
      // `NetUnit`s.
      u->moving = static_cast<NetUnit&>(*u).srv_moving;
    }
  }
}

Vec2 NetSim::_hist_at(double t) const {
  // Needs at least one entry, which `_reconcile` checks. A time outside the history gets the
  // nearest end; one between two entries is blended, so 1.005 between 1.00 and 1.02 lies a quarter
  // of the way.
  const Hist& newest = _h(_hist_n - 1);
  if (t >= newest.t) return newest.p;
  if (t < _h(0).t) return _h(0).p;
  for (std::size_t i = _hist_n - 1; i-- > 0;) {
    const Hist& a = _h(i);
    if (a.t <= t) {
      const Hist& b = _h(i + 1);
      // Two entries can share a time after a frame of zero length; the floor avoids a division by
      // zero.
      const double gap = std::max(b.t - a.t, 0.0001);
      return a.p.lerp(b.p, (t - a.t) / gap);
    }
  }
  return _h(0).p;
}

void NetSim::_reconcile(Vec2 server) {
  if (!_have_pred || _hist_n == 0) return;
  // The snapshot tells of a past moment, so it is compared with the prediction of that moment and
  // not with the newest. This first estimate goes by the round trip alone.
  double t = _clock - rtt - 0.02;
  if (const double sent = _sent_time(_ack_seq); sent >= 0.0) {
    // Better where known: the send time of the input the server acknowledged, plus the age it
    // gives. An input sent at 10.00 with an age of 0.05 is compared at 10.05. A time in the future
    // or older than the history is not used.
    const double t2 = sent + _ack_age;
    if (t2 <= _clock && t2 >= _h(0).t) t = t2;
  }
  const Vec2 err = server - _hist_at(t);
  last_err = err;
  const Pull pull = _pull_back(err);
  if (pull.jumped) ++jumps;
  if (!pull.moves) return;
  _pred = _pred + pull.shift;
  // The history moves along with the prediction. Otherwise the next snapshot would be compared
  // with uncorrected places and the same error would be pulled back again.
  for (std::size_t i = 0; i < _hist_n; ++i) _h(i).p = _h(i).p + pull.shift;
}

// ---- snapshots ----------------------------------------------------------------

NetSim::Squad& NetSim::_add_squad() {
  auto s = std::make_shared<Squad>();
  s->idx = int(squads.size());
  // Units of this team number that came before the squad existed were listed among the monsters,
  // so the lists must be rebuilt.
  _members_dirty = true;
  s->is_bot = true;
  s->started = true;
  s->name.clear();
  s->color = std::string(Defs::SQUAD_COLORS[std::size_t(s->idx + 2) % Defs::SQUAD_COLORS.size()]);
  squads.push_back(s);
  _squad_glide.push_back({});
  return *s;
}

void NetSim::_stats_of(NetUnit& u, bool keep_share) {
  // A known unit keeps its share of health when its level or form changes: 50 of 100 becomes 75 of
  // 150. A new one starts full.
  const double share = keep_share && u.max_hp > 0.0 ? u.hp / u.max_hp : 1.0;
  if (u.d) {
    const double hp = u.d->hp > 0.0 ? u.d->hp : 100.0;
    const double dmg = u.d->dmg > 0.0 ? u.d->dmg : 10.0;
    u.max_hp = hp * (u.fused ? 3.3 : 1.0) * Defs::hp_mult(u.def_id, u.level);
    u.dmg = dmg * (u.fused ? 2.9 : 1.0) * Defs::dmg_mult(u.def_id, u.level);
    u.radius = u.fused ? 0.68 : 0.45;
  } else if (u.md) {
    const double hp = u.md->hp > 0.0 ? u.md->hp : 100.0;
    u.max_hp = hp * Defs::level_mult(u.level);
    u.dmg = u.md->dmg * Defs::level_mult(u.level);
    u.radius = u.md->radius > 0.0 ? u.md->radius : 0.45;
  }
  u.hp = std::clamp(share, 0.0, 1.0) * u.max_hp;
}

// Reads the sections in the fixed order of the message, so each field is consumed even where its
// value is not wanted; skipping one would shift all that follow. Units and pickups come as
// changes, and what is not sent keeps its last value, except that a whole snapshot lists
// everything there is.
void NetSim::apply(std::span<const uint8_t> msg) {
  ByteReader r(msg);
  if (r.u8() != NetProto::S_SNAP) {
    _log("a message that is no squad snapshot was dropped");
    return;
  }
  // Things listed in this snapshot are stamped with this number, which is how unlisted ones are
  // found later.
  ++_snap_no;
  // On a first snapshot, or with interpolation off, things are set straight to their places
  // instead of gliding.
  const bool jump = _first || !interpolate_on;
  const int nsq0 = int(squads.size());
  (void)nsq0;

  // 1. Head.
  last_tick = int64_t(r.u32());
  time = _f32(r, "battle time");
  const uint8_t flags = r.u8();
  over = flags & 1;
  mine_open = flags & 2;
  mine_done = flags & 4;
  const bool whole = flags & 8;
  storm_radius = r.u16() / 100.0;
  if (r.u8()) {
    event.kind.assign(NetProto::get_word(r));
    event.pos = NetProto::get_v2(r);
    event.left = r.u16() / 10.0;
    event.chest = r.i8();
  } else {
    event = MapEvent{};
  }
  _ranking.clear();
  for (int i = 0, n = r.u8(); i < n && r.entry(); ++i) _ranking.push_back(r.u8());

  // 2. Squads.
  for (int i = 0, n = r.u8(); i < n && r.entry(); ++i) {
    const uint8_t f = r.u8();
    const int gems = r.u16();
    const Vec2 pos = NetProto::get_v2(r);
    if (i >= int(squads.size())) _add_squad();
    Squad& s = *squads[std::size_t(i)];
    s.alive = f & NetProto::Q_ALIVE;
    s.started = f & NetProto::Q_STARTED;
    s.turbo_on = f & NetProto::Q_TURBO;
    s.slowed = (f & NetProto::Q_SLOW) ? 1.0 : 0.0;
    s.gems = gems;
    if (i != you) {
      // For other squads just a flag is sent, so 1.0 stands for "active" and is no count of
      // seconds. The own squad's real times follow in section 6.
      s.sprint = (f & NetProto::Q_SPRINT) ? 1.0 : 0.0;
      s.rage = (f & NetProto::Q_RAGE) ? 1.0 : 0.0;
      s.guard = (f & NetProto::Q_GUARD) ? 1.0 : 0.0;
      s.spell.assign((f & NetProto::Q_SPELL) ? "fire" : "");
    } else {
      _centre = pos;
    }
    Glide& g = _squad_glide[std::size_t(i)];
    if (jump) {
      g.from = g.to = pos;
      s.pos = pos;
    } else {
      // The own squad's `pos` holds the prediction, so its glide goes on from `_glided`; starting
      // from `pos` would mix the prediction into the server's path.
      g.from = (i == you && _have_pred) ? _glided : s.pos;
      g.to = pos;
    }
  }
  // Done after the squads are read, as this snapshot may have added some that the ranking names.
  std::erase_if(_ranking, [&](int q) { return q >= int(squads.size()); });
  if (over) results = _ranking;

  // 3. Chests.
  for (int i = 0, n = r.u8(); i < n && r.entry(); ++i) {
    const uint8_t f = r.u8();
    if (f & 4) {
      // Position and tier are read whenever they are sent, also for a chest already known, but
      // fill in only a new one.
      const Vec2 p = NetProto::get_v2(r);
      const int tier = r.u8();
      if (i >= int(chests.size())) {
        while (int(chests.size()) <= i) {
          Chest c;
          c.idx = int(chests.size());
          chests.push_back(c);
        }
        chests[std::size_t(i)].pos = p;
        chests[std::size_t(i)].tier = tier;
      }
    }
    if (i < int(chests.size())) {
      chests[std::size_t(i)].ready = f & 1;
      chests[std::size_t(i)].royal = f & 2;
    }
  }

  // 4. Caches.
  for (int i = 0, n = r.u8(); i < n && r.entry(); ++i) {
    const int cd = r.u8();
    const int prog = r.u8();
    if (i < int(caches.size())) {
      caches[std::size_t(i)].cooldown = cd ? 1.0 : 0.0;
      caches[std::size_t(i)].progress = prog / 255.0;
    }
  }

  // 5. Flood.
  if (!map.flow.empty()) map.flood_at = _f32(r, "flood start");

  // 6. The own squad.
  {
    Squad& me = *squads[std::size_t(you)];
    me.coins = r.u16();
    me.keys = r.u8();
    me.boots = r.u8();
    me.turbo_fuel = r.u8() / 255.0 * Defs::TURBO_SECONDS;
    me.spell.assign(NetProto::get_word(r));
    me.spell2.assign(NetProto::get_word(r));
    me.rerolls = r.u8();
    me.power_cd = r.u16() / 100.0;
    me.power_cd2 = r.u16() / 100.0;
    // Only the ids are kept here; the units they name may still be to come in section 7 and are
    // looked up after it.
    _cap1 = r.u16();
    _cap2 = r.u16();
    me.rage = r.u16() / 100.0;
    me.sprint = r.u16() / 100.0;
    me.guard = r.u16() / 100.0;
    me.guard_cut = r.u8() / 100.0;
    me.haste = r.u8() / 100.0;
    _srv_zone.assign(NetProto::get_word(r));
    me.zone = _srv_zone;
    me.discount = r.u8() & 1;
    me.idle_time = _f32(r, "idle time");
    _server_speed = r.u16() / 100.0;
    me.speed = _server_speed;
    _ack_seq = r.u8();
    _ack_age = r.u16() / 1000.0;
    const int n = r.u8();
    if (n > 0) {
      Offer o;
      for (int i = 0; i < n && r.entry(); ++i) o.options.emplace_back(NetProto::get_word(r));
      o.timer = r.u16() / 100.0;
      const int tb = r.u8();
      // One byte holds both: the low seven bits are the tier and the top bit tells fused, so 130
      // is a fused offer of tier 2.
      o.tier = tb & 127;
      o.fused = tb & 128;
      me.pending = std::move(o);
    } else {
      me.pending.reset();
    }
  }

  // 7. Units.
  for (NetUnit* u : _order) {
    // Each unit starts its new glide from where it stands now, so nothing jumps. The own units
    // have the prediction's offset taken off first, as `_predict` adds it again each frame.
    u->from = u->team == you && _have_pred ? u->pos - _offset : u->pos;
    u->face_from = u->facing;
  }
  for (int i = 0, n = r.u16(); i < n && r.entry(); ++i) {
    const int64_t id = r.u16();
    const uint8_t mask = r.u8();
    int team = 0, defi = 0, level = 1, fl = 0, fb = 0, hb = 0, sq = 0;
    Vec2 p;
    if (mask & NetProto::U_ID) {
      team = r.i8();
      defi = r.u8();
      level = r.u8();
    }
    if (mask & NetProto::U_FLAGS) fl = r.u8();
    if (mask & NetProto::U_POS) p = NetProto::get_v2(r);
    if (mask & NetProto::U_FACE) fb = r.u8();
    if (mask & NetProto::U_HP) hb = r.u8();
    if (mask & NetProto::U_SEQ) sq = r.u8();
    // An entry cut short is left out whole, before any of its values touch a unit.
    if (r.overrun()) break;

    const UnitDef* d = nullptr;
    const MonsterDef* md = nullptr;
    std::string_view name;
    if (mask & NetProto::U_ID) {
      name = NetProto::str_at(defi);
      d = Defs::UNITS.find(name);
      if (!d) md = Defs::MONSTERS.find(name);
    }
    auto it = units_by_id.find(id);
    const bool fresh = it == units_by_id.end();
    if (fresh && !d && !md) {
      // Its fields have been read by now, so the entries after it still line up.
      ++decode_errors;
      _log("a new unit without a known definition was skipped");
      continue;
    }
    NetUnit* u;
    if (fresh) {
      auto nu = std::make_shared<NetUnit>();
      nu->id = id;
      u = nu.get();
      units_by_id.emplace(id, std::move(nu));
      _members_dirty = true;
    } else {
      u = it->second.get();
    }
    bool restat = fresh;
    if (d || md) {
      if (team != u->team || name != u->def_id || level != u->level) restat = true;
      if (team != u->team) _members_dirty = true;
      u->team = team;
      u->def_id.assign(name);
      u->d = d;
      u->md = md;
      u->level = level;
    }
    if (mask & NetProto::U_FLAGS) {
      const bool fused = fl & NetProto::F_FUSED;
      if (fused != u->fused) restat = true;
      u->fused = fused;
      // `moving` may be overwritten by the prediction; `srv_moving` keeps the server's word for
      // when the squad has settled.
      u->srv_moving = u->moving = fl & NetProto::F_MOVING;
      u->frozen = (fl & NetProto::F_FROZEN) ? 0.5 : 0.0;
      u->veteran = fl & NetProto::F_VETERAN;
    }
    if (mask & NetProto::U_POS) {
      u->to = p;
      if (fresh || jump) u->pos = u->from = p;
    } else if (fresh) {
      u->from = u->to = u->pos;
    }
    if (mask & NetProto::U_FACE) {
      const double a = NetProto::byte_angle(fb);
      u->face_to = a;
      if (fresh || jump) u->facing = u->face_from = a;
    } else if (fresh) {
      u->face_from = u->face_to = u->facing;
    }
    // Comes before the health, which is sent as a share of `max_hp`: a byte of 51 is a fifth, so
    // 40 of 200.
    if (restat) _stats_of(*u, !fresh);
    if (mask & NetProto::U_HP) u->hp = hb / 255.0 * u->max_hp;
    if (mask & NetProto::U_SEQ) u->attack_seq = sq;
    u->alive = true;
    u->listed = _snap_no;
  }

  // 8. Gone units; a whole snapshot also drops every unit it does not list.
  auto drop_unit = [&](std::map<int64_t, NetUnitRef>::iterator it) {
    // Returns the iterator after the erased one, so the loop over a whole snapshot can go on while
    // it drops units. Setting `_members_dirty` also matters for `_order`, which holds bare
    // pointers to these units and is rebuilt just below.
    it->second->alive = false;
    removed.push_back(it->first);
    _members_dirty = true;
    return units_by_id.erase(it);
  };
  for (int i = 0, n = r.u16(); i < n && r.entry(); ++i) {
    auto it = units_by_id.find(r.u16());
    if (it != units_by_id.end() && !r.overrun()) drop_unit(it);
  }
  if (whole)
    for (auto it = units_by_id.begin(); it != units_by_id.end();)
      it = it->second->listed == _snap_no ? std::next(it) : drop_unit(it);

  // 9. Unit lists in ascending id order; captains by id.
  if (_members_dirty) {
    _members_dirty = false;
    for (auto& s : squads) s->units.clear();
    monsters.clear();
    _order.clear();
    for (auto& [id, u] : units_by_id) {
      _order.push_back(u.get());
      if (u->team >= 0 && u->team < int(squads.size()))
        squads[std::size_t(u->team)]->units.push_back(u);
      else
        monsters.push_back(u);
    }
  }
  {
    Squad& me = *squads[std::size_t(you)];
    auto c1 = units_by_id.find(_cap1);
    auto c2 = units_by_id.find(_cap2);
    // An id of 0 means no captain, and an id that names no known unit also leaves the captain
    // empty.
    me.captain = _cap1 && c1 != units_by_id.end() ? UnitRef(c1->second) : UnitRef();
    me.captain2 = _cap2 && c2 != units_by_id.end() ? UnitRef(c2->second) : UnitRef();
  }

  // 10. Pickups.
  for (int i = 0, n = r.u16(); i < n && r.entry(); ++i) {
    const int64_t id = r.u16();
    const bool fresh = r.u8() == 1;
    std::string_view kind;
    if (fresh) kind = NetProto::get_word(r);
    const Vec2 p = NetProto::get_v2(r);
    const double age = fresh ? r.u8() / 100.0 : 0.0;
    if (r.overrun()) break;
    auto it = _picks.find(id);
    if (fresh) {
      if (it == _picks.end()) {
        auto np = std::make_shared<Pickup>();
        np->id = id;
        it = _picks.emplace(id, Pick{std::move(np), 0}).first;
      }
      Pickup& pk = *it->second.p;
      // A spell's name travels inside the kind: "spell:fire" becomes kind "spell" with spell
      // "fire".
      if (kind.rfind("spell:", 0) == 0) {
        pk.kind.assign("spell");
        pk.spell.assign(kind.substr(6));
      } else {
        pk.kind.assign(kind);
        pk.spell.clear();
      }
      pk.age = age;
    } else if (it == _picks.end()) {
      // A move of a pickup whose kind was never told cannot be shown, so it is passed over.
      continue;
    }
    it->second.p->pos = p;
    it->second.listed = _snap_no;
  }
  for (int i = 0, n = r.u16(); i < n && r.entry(); ++i) {
    const int64_t id = r.u16();
    if (!r.overrun()) _picks.erase(id);
  }
  if (whole) std::erase_if(_picks, [&](const auto& kv) { return kv.second.listed != _snap_no; });
  pickups.clear();
  for (auto& [id, pk] : _picks) pickups.push_back(pk.p);

  // 11. Shots: every live one is listed each time.
  for (int i = 0, n = r.u8(); i < n && r.entry(); ++i) {
    const int64_t id = r.u16();
    const std::string_view kind = NetProto::get_word(r);
    const Vec2 p = NetProto::get_v2(r);
    const Vec2 aim = NetProto::get_v2(r);
    if (r.overrun()) break;
    auto it = _shots.find(id);
    const bool fresh = it == _shots.end();
    if (fresh) {
      Shot sh;
      sh.p = std::make_shared<Proj>();
      sh.p->id = id;
      sh.p->kind.assign(kind);
      sh.p->pos = p;
      it = _shots.emplace(id, std::move(sh)).first;
    }
    Shot& sh = it->second;
    if (fresh || jump) {
      sh.from = sh.to = sh.p->pos = p;
    } else {
      // Starts from the place shown now, so a shot whose last glide was not finished does not
      // jump.
      sh.from = sh.p->pos;
      sh.to = p;
    }
    sh.p->aim = aim;
    sh.listed = _snap_no;
  }
  std::erase_if(_shots, [&](const auto& kv) { return kv.second.listed != _snap_no; });
  projs.clear();
  for (auto& [id, sh] : _shots) projs.push_back(sh.p);

  // 12. Events.
  for (int i = 0, n = r.u16(); i < n && r.entry(); ++i) {
    BattleEvent e;
    NetProto::get_event(r, e);
    if (e.size() == 0) continue;
    if (e.is("bust")) {
      const double by = e.num("by", -1.0);
      // Once the end statistics are in, the own total already comes from the server, and counting
      // the event too would add that bust twice.
      const bool counted = _stats_in && by == double(you);
      if (by >= 0.0 && by < double(squads.size()) && !counted) ++squads[std::size_t(by)]->stat_busts;
    }
    events.push_back(std::move(e));
  }

  // 13. Nothing may follow the events.
  if (r.ok() && r.left() > 0) {
    ++decode_errors;
    _log("bytes left over after a snapshot");
  }

  // 14. Reconcile, time the gap, rebuild the grid.
  if (_have_pred && !jump) _reconcile(_squad_glide[std::size_t(you)].to);
  // The gap before a first snapshot is not measured: after a rejoin it would hold the whole drop
  // and stretch the glide. So `_first` may be cleared only after this call.
  _snapshot_in(!_first);
  ++snaps;
  if (_first) ++fresh;
  _first = false;
  _rebuild_grid();
}

// ---- end statistics and rejoins ----------------------------------------------

void NetSim::apply_stats(const Json& st) {
  if (!st.is_object()) return;
  Squad& me = *squads[std::size_t(you)];
  // Missing numbers take the default and all are held within -1 and 2 to the power of 30, so the
  // cast to int cannot overflow.
  auto n = [&](const char* k, int def) { return int(std::clamp<int64_t>(json_int(st, k, def), -1, 1 << 30)); };
  me.gems = n("gems", me.gems);
  me.stat_monsters = n("monsters", 0);
  me.stat_chests = n("chests", 0);
  me.stat_fusions = n("fusions", 0);
  me.stat_powers = n("powers", 0);
  me.stat_busts = n("busts", 0);
  _stats_in = true;
  me.stat_rampages = n("rampages", 0);
  me.stat_bosses = n("bosses", 0);
  me.stat_most = n("most", 0);
  me.stat_gems = n("got", 0);
  me.stat_spells = n("spells", 0);
  me.stat_coins = n("coins_got", 0);
  me.stat_royal = n("royal", 0);
  me.stat_thieves = n("thieves", 0);
  const double bt = json_num(st, "bust_time", -1.0);
  me.bust_time = std::isfinite(bt) ? bt : -1.0;
  me.stat_picks.clear();
  const Json& picks = json_obj(st, "picks");
  for (auto it = picks.begin(); it != picks.end(); ++it)
    if (it.value().is_number_integer()) me.stat_picks[it.key()] = int(std::clamp<int64_t>(it.value().get<int64_t>(), 0, 1 << 30));
}

void NetSim::rejoined() {
  // The next snapshot is placed without a glide, without a reconcile and without its gap being
  // measured.
  _first = true;
  _forget_prediction();
  _relink();
  _ack_seq = -1;
  _ack_age = 0.0;
  // No real stick equals this, as its third value is 0 or 1, so the stick counts as changed and
  // goes out again on the new link.
  _sent = {9, 9, 9};
  // Far enough back that the hold after a stop is not taken to be running.
  _stop_at = -100.0;
  _going = false;
}

}  // namespace qv
