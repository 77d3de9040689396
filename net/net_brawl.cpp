/*
 * Keeps the client's copy of a battle that the server runs: step does nothing, and apply writes
 * each snapshot over the local heroes, shots, pickups and world. Between snapshots update glides
 * the other heroes toward their newest positions, moves shots along and predicts the player's own
 * hero from the stick. After a snapshot _reconcile compares that prediction with the server's
 * position and spreads the correction over later frames. Input runs the other way, from set_move
 * and the press methods through _offer to the send function. The lists _glide, _seen and _late
 * share the index of heroes and have to grow with it.
 */
#include "net/net_brawl.hpp"

#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "net/proto.hpp"
#include "sim/defs.hpp"
#include "text/text.hpp"

namespace qv {
namespace {

using BP = BrawlProto;


// fmod leaves a value within one full turn either way, so a single shift is enough: 350 degrees
// becomes -10.
double wrap_pi(double a) {
  a = std::fmod(a, m::TAU);
  if (a > m::TAU / 2) a -= m::TAU;
  if (a < -m::TAU / 2) a += m::TAU;
  return a;
}

// Turns from `a` toward `b` by `share`, the shorter way round.
double turn_to(double a, double b, double share) { return a + wrap_pi(b - a) * share; }

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Full tilt is 127 and 0.5 becomes 64. Whole steps let _offer compare sticks exactly and ignore
// tiny movements.
int stick_axis(double v) { return int(std::clamp(std::round(v * 127.0), -127.0, 127.0)); }

// Clamped before the cast, since converting a double outside the int64 range is undefined. Missing
// numbers, NaN and infinity give the default.
int64_t int_of(const Json& j, int64_t def) {
  if (!j.is_number()) return def;
  const double d = j.get<double>();
  return std::isfinite(d) ? int64_t(std::clamp(d, -9.0e15, 9.0e15)) : def;
}

}  // namespace

// ---- making the replica -----------------------------------------------------------

std::unique_ptr<NetBrawl> NetBrawl::from_start(const Json& start, SendFn send) {
  const Json& st = start.is_object() ? start : Json::object();
  std::vector<std::string> picks;
  // A pick that is not a string becomes an empty one instead of being skipped, so the later picks
  // keep their places.
  for (const Json& p : json_list(st, "picks")) picks.push_back(p.is_string() ? p.get<std::string>() : std::string());
  const Json opts = st.contains("opts") && st["opts"].is_object() ? st["opts"] : Json::object();
  const int64_t seed = st.contains("seed") ? int_of(st["seed"], 1) : 1;
  return std::make_unique<NetBrawl>(seed, -1, std::move(picks), opts, st, std::move(send));
}

NetBrawl::NetBrawl(int64_t seed, int, std::vector<std::string> picks, const Json& opts, const Json& start, SendFn send_fn)
    : Brawl(seed, -1, std::move(picks), Brawl::Options::from_json(opts)), ReplicaLink(std::move(send_fn)) {
  const int nk = int(knights.size());
  // Held inside the knights so it can be used as an index; without knights it is 0 and users have
  // to check that the hero exists.
  you = int(std::clamp<int64_t>(start.contains("you") ? int_of(start["you"], 0) : 0, 0, std::max(0, nk - 1)));
  human = you;
  const int64_t snap = std::max<int64_t>(1, start.contains("snap") ? int_of(start["snap"], 2) : 2);
  tick_rate = int(std::clamp<int64_t>(start.contains("tick") ? int_of(start["tick"], 30) : 30, 1, 1000));
  // A snapshot every 2 ticks at 30 ticks a second gives about 0.067 seconds.
  snap_interval = double(snap) / double(tick_rate);
  start_wait = std::max(0.0, json_num(start, "delay", 0.0));
  if (!std::isfinite(start_wait)) start_wait = 0.0;
  start_tick = start.contains("tick0") ? std::max<int64_t>(0, int_of(start["tick0"], 0)) : 0;
  last_tick = start_tick;
  for (const Json& h : json_list(start, "humans")) {
    // Entries that are not numbers become -1 and fall out with the other indices outside the
    // range.
    const int64_t i = int_of(h, -1);
    if (i >= 0 && i < nk) humans.push_back(int(i));
  }
  const Json& names = json_list(start, "names");
  const Json& sk = json_list(start, "skins");
  const bool english = T::lang() == "en";
  for (int i = 0; i < nk; ++i) {
    Hero& h = *knights[std::size_t(i)];
    // A knight not listed among the humans is a bot. Bot names go through shown_name for the
    // language, while players' names are shown as sent.
    h.is_bot = std::find(humans.begin(), humans.end(), i) == humans.end();
    if (std::size_t(i) < names.size() && names[std::size_t(i)].is_string()) {
      const std::string n = names[std::size_t(i)].get<std::string>();
      h.name = h.is_bot ? Defs::shown_name(n, english) : n;
    }
    if (std::size_t(i) < sk.size() && sk[std::size_t(i)].is_object() && !sk[std::size_t(i)].empty())
      skins[i] = sk[std::size_t(i)];
    if (i != you) h.armor = 0.0;
  }
  const int own_team = knights.empty() ? -1 : knights[std::size_t(you)]->team;
  _glide.resize(heroes.size());
  _seen.resize(heroes.size(), 0);
  _late.resize(heroes.size(), 0);
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    const Hero& h = *heroes[i];
    Glide& g = _glide[i];
    g.has_from = g.has_to = h.unit != nullptr;
    if (h.unit) {
      g.from = g.to = h.unit->pos;
      g.face0 = g.face1 = h.unit->facing;
    }
    // Teammates and props count as seen from the start; other heroes wait for their first record.
    _seen[i] = h.team == own_team || h.is_prop();
  }
  for (const Json& row : json_list(start, "lands")) {
    if (!row.is_array() || row.size() < 3 || !row[0].is_number() || !row[1].is_number() || !row[2].is_number()) continue;
    bot_lands[int(int_of(row[0], -1))] = Vec2{float(row[1].get<double>()), float(row[2].get<double>())};
  }
  // Anything the base constructor put here has no entry in _picks or _shots, so a later "gone"
  // record could not find it.
  pickups.clear();
  shots.clear();
  events.clear();
}

// ---- the replaced operations -----------------------------------------------------------

void NetBrawl::step(double) {}

int NetBrawl::team_gems(int team) const { return team == 0 || team == 1 ? side_gems[std::size_t(team)] : 0; }

// For a hero outside the team, the answer is whether the server is showing it to this player,
// whichever team is asked about.
bool NetBrawl::sees(int team, int hi) const {
  const Hero* h = hero(hi);
  if (!h) return false;
  if (h->team == team) return true;
  // Duo teams are paired by their lowest bit: 0 with 1, 2 with 3.
  if (duo && team >= 0 && team < LAST && h->team == (team ^ 1)) return true;
  return h->alive && std::size_t(hi) < _seen.size() && _seen[std::size_t(hi)];
}

// Only the player's own hero can be steered. The length limit keeps a diagonal from counting as
// more than full tilt, and a direction that is not finite counts as a centred stick.
bool NetBrawl::set_move(int idx, Vec2 dir) {
  if (idx != you || !hero(idx)) return false;
  if (!finite(dir)) dir = Vec2();
  dir = dir.limit_length(1.0);
  hero(idx)->move = dir;
  _want = {stick_axis(dir.x), stick_axis(dir.y)};
  _offer(0, Vec2());
  return true;
}

bool NetBrawl::_press(int idx, int bit, Vec2 aim) {
  // Presses are refused before the start, after the end and while the link is quiet, so the
  // callers change nothing locally for a press that was not offered.
  if (idx != you || !send || over || wait_left() > 0.0 || _quiet) return false;
  _offer(bit, finite(aim) ? aim.limit_length(1.0) : Vec2());
  return true;
}

bool NetBrawl::fire(int idx, Vec2 aim) {
  // _press stands last because it sends; a shot that can_fire refuses must not reach the server.
  if (idx != you || !can_fire(idx) || !_press(idx, BP::P_FIRE, aim)) return false;
  Hero& h = *hero(idx);
  h.ammo = std::max(0.0, h.ammo - 1.0);
  h.lock = _my_lock = h.kit.attack.lock_or();
  if (h.unit) {
    const Aim a = _aimed(h, finite(aim) ? aim : Vec2(), h.kit.attack.range.value_or(0.0));
    if (a.dir.length_squared() > 0) h.unit->facing = facing_of(a.dir);
    // The counter is one byte wide, so 255 is followed by 0.
    h.unit->attack_seq = (h.unit->attack_seq + 1) & 255;
  }
  // The time of a shot the server has not echoed yet. _settle_strikes lays these shots over each
  // snapshot, which would otherwise hand the ammo back for a moment.
  _unechoed.push_back(_clock);
  return true;
}

bool NetBrawl::use_super(int idx, Vec2 aim) {
  if (idx != you || !can_super(idx) || !_press(idx, BP::P_SUPER, aim)) return false;
  // Shown as spent at once; the next own record writes the server's value.
  hero(idx)->power = 0.0;
  return true;
}

bool NetBrawl::roll(int idx, Vec2 dir) {
  if (idx != you || !can_roll(idx) || !_press(idx, BP::P_ROLL, dir)) return false;
  Hero& h = *hero(idx);
  // Kept in a second copy as well, because _own takes the larger of it and the server's figure.
  h.roll_cd = _my_roll_cd = roll_wait(h);
  // Rolls along the given direction if it is longer than 0.1, else along the walk, else the way
  // the hero faces.
  Vec2 d = finite(dir) && dir.length() > 0.1 ? dir : h.move.length() > 0.1 ? h.move : facing_dir(h.unit ? h.unit->facing : 0.0);
  d = d.normalized();
  _proll = ROLL_TIME;
  _proll_dir = d;
  h.roll_dir = d;
  if (h.unit) h.unit->facing = facing_of(d);
  return true;
}

bool NetBrawl::use_kit(int idx) { return idx == you && can_kit(idx) && _press(idx, BP::P_KIT, Vec2()); }

bool NetBrawl::use_tool(int idx, Vec2 aim) { return idx == you && can_tool(idx) && _press(idx, BP::P_TOOL, aim); }

// ---- sending ---------------------------------------------------------------------------------

void NetBrawl::_offer(int presses, Vec2 aim) {
  if (over || !send) return;
  // While the link is quiet the stick goes out centred, so the hero does not run on with an old
  // direction.
  const std::array<int, 2> stick = _quiet ? std::array<int, 2>{0, 0} : _want;
  // A press is sent whatever the stick does; a message with the stick alone waits until _stick_due
  // agrees.
  if (!presses && !_stick_due(stick != _sent, 0.0)) return;
  _sent = stick;
  _number_input();
  // Rebuilt from the rounded steps, so the message carries exactly what _sent remembers: 64 goes
  // out as about 0.504.
  const auto msg = BP::input_msg(Vec2{float(stick[0] / 127.0), float(stick[1] / 127.0)}, presses, _seq,
                                 int64_t(_clock * 1000.0), aim);
  send(std::span<const uint8_t>(msg.data(), msg.size()));
}

void NetBrawl::send_land(Vec2 at, bool ready) {
  // Once landed, a choice of landing place no longer matters and is not sent.
  if (!send || landed || !finite(at)) return;
  const Json a{{"a", "land"}, {"x", std::round(at.x * 100.0) / 100.0}, {"y", std::round(at.y * 100.0) / 100.0}, {"ready", ready}};
  send(NetProto::json_msg(NetProto::C_ACTION, a));
}

void NetBrawl::watch(int idx) {
  if (!send || idx == watching || idx < 0 || std::size_t(idx) >= knights.size()) return;
  watching = idx;
  send(NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "watch"}, {"i", idx}}));
}

void NetBrawl::emote(std::string_view word) {
  if (!send) return;
  send(NetProto::json_msg(NetProto::C_ACTION, Json{{"a", "emote"}, {"w", std::string(word)}}));
}

void NetBrawl::rejoined() {
  // The prediction and the unechoed shots belong to the old link, so they are cleared and the next
  // prediction starts from a server position.
  _relink();
  _hist.clear();
  _unechoed.clear();
  _have_pred = false;
  _vis_off = Vec2();
  ack_seq = -1;
  // A centred stick differs from this value, so the next _offer sees a change even when the player
  // has not moved.
  _sent = {9, 9};
}

void NetBrawl::apply_stats(const Json& st) { stats_end = st.is_object() ? st : Json::object(); }

void NetBrawl::apply_over(const Json& o) {
  board = o.is_object() && o.contains("board") && o["board"].is_array() ? o["board"] : Json::array();
  for (const Json& row : board) {
    if (!row.is_object() || !row.contains("hero")) continue;
    Hero* h = hero(int(int_of(row["hero"], -1)));
    if (!h) continue;
    auto take = [&](const char* k, auto& field) {
      // Copies a figure only when the row has it as a number, cast to the field's own type;
      // otherwise the last known value stays.
      if (row.contains(k) && row[k].is_number()) field = static_cast<std::remove_reference_t<decltype(field)>>(row[k].get<double>());
    };
    take("kos", h->kos);
    take("deaths", h->deaths);
    take("dealt", h->dealt);
    take("healed", h->healed);
    take("taken", h->taken);
    take("place", h->place);
  }
  over = true;
  if (o.is_object() && o.contains("winner") && o["winner"].is_number()) winner = int(int_of(o["winner"], winner));
}

// ---- each frame ---------------------------------------------------------------------------------

void NetBrawl::update(double dt) {
  if (!std::isfinite(dt) || dt < 0.0) return;
  _quiet = _since > HOLD_QUIET;
  _frame(dt);
  if (!over && wait_left() <= 0.0) time += clock_dt(dt);
  if (sand) {
    const SandAt s = sand_at(time);
    sand_y = s.y;
    sand_way = s.way;
  }
  // The hero's timers and their local copies run down together, since _own compares the copies
  // with the server's values.
  if (Hero* me = hero(you)) {
    me->lock = std::max(0.0, me->lock - dt);
    me->roll_cd = std::max(0.0, me->roll_cd - dt);
  }
  _my_lock = std::max(0.0, _my_lock - dt);
  _my_roll_cd = std::max(0.0, _my_roll_cd - dt);
  if (interpolate_on) {
    // Reaches 1 after one glide span and stays there: a late snapshot leaves heroes standing at
    // their last known place, not running past it.
    const double a = std::clamp(_since / std::max(glide_span(), 1e-6), 0.0, 1.0);
    for (std::size_t i = 0; i < heroes.size() && i < _glide.size(); ++i) {
      // _predict places the player's hero; gliding it as well would pull it back toward older
      // positions.
      if (int(i) == you && _have_pred) continue;
      Hero& h = *heroes[i];
      const Glide& g = _glide[i];
      if (!h.unit || !g.has_from || !g.has_to) continue;
      h.unit->pos = g.from + (g.to - g.from) * float(a);
      h.unit->facing = turn_to(g.face0, g.face1, a);
    }
  }
  // A long frame advances the prediction by at most a tenth of a second.
  _predict(std::min(dt, 0.1));
  for (const auto& s : shots) {
    // A lobbed shot is placed by time between its two ends. A straight one flies by speed until
    // its remaining distance is used up, then waits for the server to remove it.
    if (s->lob) {
      s->t = std::min(s->t + dt, s->dur);
      s->pos = s->from + (s->to - s->from) * float(s->t / std::max(s->dur, 0.01));
    } else {
      const double d = std::min(s->speed * dt, s->left);
      s->pos += s->dir * float(d);
      s->left = std::max(0.0, s->left - d);
    }
  }
  for (const auto& p : pickups) p->age += dt;
  if (last_mode()) _local_clocks(dt);
  _offer(0, Vec2());
}

// Prediction needs a living hero that is neither down, airborne nor frozen, a running battle and a
// known server position. Otherwise the hero glides like the others.
bool NetBrawl::_can_predict() const {
  const Hero* me = hero(you);
  if (!predict || !interpolate_on || !me || !me->unit || !me->alive || me->down || airborne(*me) || me->unit->frozen > 0)
    return false;
  if (over || wait_left() > 0.0 || std::size_t(you) >= _glide.size() || !_glide[std::size_t(you)].has_to) return false;
  return !last_mode() || landed;
}

void NetBrawl::_drop_prediction() {
  _have_pred = false;
  _vis_off = Vec2();
  _hist.clear();
  _proll = 0.0;
  // Takes over the walk velocity last set on the hero, so a new prediction does not start with an
  // outdated speed.
  if (const Hero* me = hero(you)) _pwalk = me->walk;
}

void NetBrawl::_predict(double h) {
  if (!_can_predict()) {
    if (_have_pred || !_hist.empty()) _drop_prediction();
    return;
  }
  Hero& me = *hero(you);
  Unit& u = *me.unit;
  // Where the hero was last drawn; PRED_MAX below limits how far one frame may carry it from here.
  const Vec2 origin = u.pos;
  if (!_have_pred) {
    _have_pred = true;
    // Starts from the newest server position, not from the point the glide had reached.
    _pred = _glide[std::size_t(you)].to;
    _pwalk = me.walk;
  }
  u.pos = _pred;
  if (_proll > 0.0) {
    _proll -= h;
    _walk(u, _proll_dir * float(ROLL_SPEED * h));
    // Leaves the hero at walking speed in the roll's direction, so the walk after a roll does not
    // begin from a standstill.
    _pwalk = _proll_dir * float(me.kit.speed);
    u.moving = true;
    // In the "ford" battle, shallow water ends the roll early and slows the walk that follows.
    if (idea == "ford" && map.in_shallows(u.pos)) {
      _proll = 0.0;
      _pwalk *= float(WADE);
    }
  } else {
    const Vec2 want = _quiet ? Vec2() : me.move * float(server_speed);
    _pwalk = _pwalk.move_toward(want, ACCEL * h);
    u.moving = _pwalk.length_squared() > 0.6 * 0.6;
    if (u.moving) _walk(u, _pwalk * float(h));
    // Turns only after the attack lock has run out, so a shot's facing holds. The exponential
    // keeps the turn independent of the frame rate: two steps of 1/60 second cover the same 37
    // percent as one of 1/30.
    if (me.move.length_squared() > 0.1 * 0.1 && me.lock <= 0.0)
      u.facing = turn_to(u.facing, facing_of(me.move), 1.0 - std::exp(-14.0 * h));
  }
  if (flood && map.flood_clock(time) >= 0.0) {
    const FlowTriple w = map.wet(u.pos, time);
    if (w.z >= 0.0) _walk(u, map.carry(u.pos, w) * float(MapData::FLOOD_PUSH * h));
  }
  // A shove fades exponentially and is cut off once weaker than 0.2, so it does not linger as a
  // tiny drift.
  if (_ppush.length() > 0.2) {
    _walk(u, _ppush * float(h));
    _ppush *= float(std::exp(-7.0 * h));
  } else {
    _ppush = Vec2();
  }
  me.rolling = std::max(0.0, _proll);
  const Vec2 off = u.pos - origin;
  if (off.length() > PRED_MAX) u.pos = origin + off.normalized() * float(PRED_MAX);
  _pred = u.pos;
  // Stored without the visual offset, because _reconcile compares it with positions from the
  // server.
  _hist.emplace_back(_clock, _pred);
  while (_hist.size() > HIST_MAX) _hist.pop_front();
  if (_vis_off.length_squared() > 0) {
    _vis_off *= float(std::exp(-h / SMOOTH));
    if (_vis_off.length() < 0.005) _vis_off = Vec2();
  }
  // Only the drawn position has the fading offset; the next step starts again from _pred.
  u.pos = _pred + _vis_off;
}

void NetBrawl::_reconcile() {
  if (!_have_pred || _hist.empty()) return;
  Hero& me = *hero(you);
  const Vec2 P = _glide[std::size_t(you)].to;
  // An estimate of when the server's position was true: with the clock at 10.0, a round trip of
  // 0.08 and a 0.067 interval it is about 9.887.
  double moment = _clock - rtt - snap_interval / 2.0;
  // Better than the estimate when it can be had: the send time of the last acknowledged input plus
  // its age. It is used only if it lies inside the kept history and not in the future.
  if (const double sent = _sent_time(ack_seq); sent >= 0.0) {
    const double c = sent + ack_age;
    if (c <= _clock && c >= _hist.front().first) moment = c;
  }
  // Looks up where the prediction stood at that moment. Between entries at 9.88 and 9.90, a moment
  // of 9.885 gives a point a quarter of the way along; moments outside the history take its
  // nearest end.
  Vec2 at = _hist.front().second;
  if (moment >= _hist.back().first) {
    at = _hist.back().second;
  } else if (moment > _hist.front().first) {
    for (std::size_t i = 1; i < _hist.size(); ++i) {
      if (_hist[i].first < moment) continue;
      const auto& a = _hist[i - 1];
      const auto& b = _hist[i];
      const double span = b.first - a.first;
      at = span > 0 ? a.second + (b.second - a.second) * float((moment - a.first) / span) : b.second;
      break;
    }
  }
  const Vec2 err = P - at;
  const double len = err.length();
  errs.push_back(len);
  while (errs.size() > ERRS_MAX) errs.pop_front();
  const Pull pull = _pull_back(err);
  if (pull.jumped) ++jumps;
  if (pull.moves) {
    _pred += pull.shift;
    // The whole history moves too, otherwise the next snapshot would measure the same error again
    // and correct it twice.
    for (auto& e : _hist) e.second += pull.shift;
    // The offset takes the opposite shift, so the drawn hero stays put while the offset fades:
    // +0.3 on the prediction is -0.3 here. A jump clears it and shows the new place at once.
    _vis_off = pull.jumped ? Vec2() : (_vis_off - pull.shift).limit_length(SMOOTH_MAX);
  }
  if (me.unit) me.unit->pos = _pred + _vis_off;
}

// Shots not echoed within the round trip plus STRIKE_SLACK are given up. The rest are added to the
// server's figures: sequence 254 with two waiting becomes 0, and ammo 3 becomes 1.
void NetBrawl::_settle_strikes() {
  while (!_unechoed.empty() && _clock - _unechoed.front() > rtt + STRIKE_SLACK) _unechoed.pop_front();
  Hero* me = hero(you);
  if (!me) return;
  const int n = int(_unechoed.size());
  if (_srv_seq >= 0 && me->unit) me->unit->attack_seq = (_srv_seq + n) & 255;
  me->ammo = std::max(0.0, _srv_ammo - n);
}

// Runs timers and the storm on between snapshots so they do not move in steps; the next snapshot
// that carries them overwrites these values.
void NetBrawl::_local_clocks(double dt) {
  for (const auto& kp : knights) {
    Hero& k = *kp;
    k.falling = std::max(0.0, k.falling - dt);
    k.flying = std::max(0.0, k.flying - dt);
    k.under = std::max(0.0, k.under - dt);
    if (k.down && k.lift > 0.0) k.lift = std::min(LIFT_TIME, k.lift + dt);
  }
  if (Hero* me = hero(you)) {
    me->vendetta = std::max(0.0, me->vendetta - dt);
    me->back_t = std::max(0.0, me->back_t - dt);
  }
  if (mood_on) mood_t = std::max(0.0, mood_t - dt);
  if (zones.empty() || wait_left() > 0.0) return;
  const StormAt s = storm_at(time);
  storm_c = s.c;
  storm_half = s.half;
  zone_i = s.zone;
  double sg = MapData::INF;
  if (int(zones.size()) > NIGHT_ZONE) {
    const Zone& z = zones[std::size_t(NIGHT_ZONE)];
    // Rises from 0 to 1 over the night zone's time, and sight moves from DUSK_SIGHT to NIGHT_SIGHT
    // with it.
    dark = twist == "night" ? 1.0 : std::clamp((time - z.from) / std::max(z.to - z.from, 1.0), 0.0, 1.0);
    if (dark > 0.0) sg = DUSK_SIGHT + (NIGHT_SIGHT - DUSK_SIGHT) * dark;
  }
  if (mood_on && mood == "haboob") {
    // Fades in over the first 2 seconds and out over the last 2: with 1 second left it is 0.5. The
    // smaller sight wins, so the storm does not widen a night view.
    const double k = std::clamp(std::min(HABOOB_TIME - mood_t, mood_t) / 2.0, 0.0, 1.0);
    sg = std::min(sg, DUSK_SIGHT + (HABOOB_SIGHT - DUSK_SIGHT) * k);
  }
  sight = sg;
  if (aflaj)
    for (std::size_t i = 0; i < channels.size() && i < map.aflaj.size(); ++i)
      channels[i] = safe(map.aflaj[i].a) && safe(map.aflaj[i].b);
  if (caravan && !camels.empty()) {
    // The caravan spends its rest before it moves again.
    if (van_rest > 0.0) {
      van_rest = std::max(0.0, van_rest - dt);
    } else if (!van_halt && !van_done && !van_gone) {
      for (auto& c : camels) c.at += CARAVAN_SPEED * dt * van_dir;
      _camels_place();
    }
  }
}

// ---- applying a snapshot -----------------------------------------------------------------------

void NetBrawl::_place(Hero& h, Vec2 p) {
  if (h.unit) h.unit->pos = p;
}

void NetBrawl::apply(std::span<const uint8_t> msg) {
  // An unreadable message ends here, before any battle state has been changed.
  if (!snap_.read(msg, BP::words())) return;
  const BrawlSnap& s = snap_;
  last_tick = s.tick;
  time = s.time;
  over = s.over;
  overtime = s.overtime;
  closing = s.closing;
  hold_team = s.hold_team;
  hold_left = s.hold_left;
  winner = s.winner;
  side_gems = s.side_gems;
  ++snaps;
  _snapshot_in(snaps > 1);
  _quiet = false;  // a snapshot ends the quiet at once, not on the next frame
  // A whole snapshot names everything that is there, so the old lists are emptied first; things it
  // leaves out would otherwise stay on the field.
  if (s.whole) {
    const int own_team = hero(you) ? hero(you)->team : -1;
    for (std::size_t i = 0; i < heroes.size() && i < _seen.size(); ++i) _seen[i] = heroes[i]->team == own_team;
    pickups.clear();
    _picks.clear();
    shots.clear();
    _shots.clear();
  }
  for (const auto& r : s.heroes) _hero_record(r);
  for (int i : s.hidden) {
    if (i < 0 || std::size_t(i) >= heroes.size()) continue;
    _seen[std::size_t(i)] = 0;
    Hero& h = *heroes[std::size_t(i)];
    // A hidden prop is gone for good and is marked dead. A hidden knight has merely left view and
    // stays alive.
    if (h.is_prop() && h.alive) {
      h.alive = false;
      if (h.unit) h.unit->alive = false;
      _goods_moved = true;
    }
  }
  _own(s.own);
  for (const auto& p : s.pickups) {
    auto it = _picks.find(p.id);
    if (it == _picks.end()) {
      // A record that is not fresh carries just a position, so without a known pickup there is
      // nothing to build from.
      if (!p.fresh) continue;
      auto pk = std::make_shared<Pickup>();
      pk->id = p.id;
      pickups.push_back(pk);
      it = _picks.emplace(p.id, pk).first;
    }
    if (p.fresh) {
      it->second->kind = p.kind;
      it->second->spell = p.spell;
      it->second->value = p.value;
    }
    it->second->pos = p.pos;
  }
  for (int id : s.pickups_gone) {
    auto it = _picks.find(id);
    if (it == _picks.end()) continue;
    std::erase(pickups, it->second);
    _picks.erase(it);
  }
  for (const auto& sh : s.shots) {
    auto x = std::make_shared<Shot>();
    x->id = sh.id;
    x->kind = sh.kind;
    x->src = sh.src;
    x->lob = sh.lobbed();
    x->pierce = sh.piercing();
    x->pos = sh.pos;
    x->dir = sh.dir;
    x->speed = sh.speed;
    x->left = sh.left;
    if (x->lob) {
      x->from = sh.from;
      x->to = sh.to;
      x->dur = sh.dur;
      // Progress is a share of the flight: 0.25 of 0.8 seconds is 0.2.
      x->t = sh.progress * sh.dur;
    }
    if (const Hero* src = hero(sh.src)) x->team = src->team;
    // A shot sent again under the same id replaces the old object, so it is not drawn twice.
    if (auto old = _shots.find(sh.id); old != _shots.end()) std::erase(shots, old->second);
    _shots[sh.id] = x;
    shots.push_back(x);
  }
  // Comes after the shots above, so one that both appears and ends in this snapshot is removed.
  for (int id : s.shots_gone) {
    auto it = _shots.find(id);
    if (it == _shots.end()) continue;
    std::erase(shots, it->second);
    _shots.erase(it);
  }
  for (uint8_t tag : s.section_tags) ++w_sections[tag];
  _sections_of(s);
  for (const auto& e : s.events) _event(e);
  if (s.left_over > 0) ++decode_errors;
  // Has to follow _own, which writes the server's plain ammo, and the events, which take echoed
  // shots off the waiting list.
  _settle_strikes();
  const Hero* me = hero(you);
  if (me && me->alive && std::size_t(you) < _glide.size() && _glide[std::size_t(you)].has_to) _reconcile();
  // The records above may have put the hero at the server's position; this returns it to the
  // predicted one.
  if (_have_pred && me && me->unit) me->unit->pos = _pred + _vis_off;
  if (_goods_moved) {
    _goods_moved = false;
    if (idea == "souq") _goods_gone();
  }
}

void NetBrawl::_hero_record(const BrawlSnap::Hero& r) {
  // The bound keeps a wild index from growing the list without end.
  if (r.index < 0 || r.index > 4095) return;
  // Fills the list up to the index with crates, since props can appear after the start. Their
  // _late mark puts them into the prop cells once their first position arrives.
  while (std::size_t(r.index) >= heroes.size()) {
    auto h = std::make_shared<Hero>();
    h->idx = int(heroes.size());
    h->npc = "crate";
    h->def_id = "crate";
    h->team = -2;
    h->kit = Kit{};
    h->kit.id = "crate";
    h->kit.hp = 1000.0;
    h->kit.speed = 0.0;
    h->kit.reload = 9.0;
    h->kit.charge = 1000000000.0;
    _stand(*h);
    heroes.push_back(h);
    Glide g;
    g.has_from = g.has_to = true;
    g.from = g.to = h->unit->pos;
    _glide.push_back(g);
    _seen.push_back(0);
    _late.push_back(1);
  }
  const std::size_t i = std::size_t(r.index);
  Hero& h = *heroes[i];
  Glide& g = _glide[i];
  const bool own = r.index == you;
  // Unit ids are compared by their low 16 bits. A record repeating the present unit keeps the
  // object, while a new id builds another one.
  if (r.has(BP::R_NEW) && (!h.unit || (h.unit->id & 0xffff) != r.unit_id)) {
    if (h.unit) removed.push_back(h.unit->id);
    h.def_id = r.def_id;
    h.npc = r.npc;
    h.tier = r.tier;
    if (!h.is_knight()) h.team = r.team;
    auto u = std::make_shared<Unit>();
    u->id = r.unit_id;
    u->def_id = h.def_id;
    if (h.is_knight() && Defs::UNITS.find(h.def_id)) {
      u->d = Defs::UNITS.find(h.def_id);
    } else {
      u->md = Defs::MONSTERS.find(h.def_id);
      if (!u->md) u->md = Defs::MONSTERS.find("crate");
    }
    u->team = h.is_knight() ? h.idx : h.team;
    u->radius = h.is_knight() ? HERO_R : (u->md && u->md->radius > 0.0 ? u->md->radius : HERO_R);
    u->max_hp = h.unit ? h.unit->max_hp : 1.0;
    u->hp = u->max_hp;
    if (h.unit) {
      u->pos = h.unit->pos;
      u->facing = h.unit->facing;
    }
    h.unit = u;
    // Makes the new unit appear at its position instead of sliding there from the old one's.
    g.has_from = false;
  }
  if (!h.unit) return;
  Unit& u = *h.unit;
  // Read before the flag is set: a hero coming out of hiding must not glide from where it was last
  // seen.
  const bool was_seen = own || _seen[i];
  _seen[i] = 1;
  if (r.has(BP::R_STATE)) {
    const bool alive = r.state & BP::S_ALIVE;
    if (!h.is_knight() && alive != h.alive) _goods_moved = true;
    h.alive = u.alive = alive;
    u.moving = r.state & BP::S_MOVING;
    h.in_bush = r.state & BP::S_BUSH;
    // The record holds only yes or no here, so the timers get small fixed amounts that mean "on".
    // For the player's own hero, _own writes the exact shield.
    h.shield = (r.state & BP::S_SHIELD) ? 1.0 : 0.0;
    if (!own) h.rolling = (r.state & BP::S_ROLLING) ? 0.1 : 0.0;
    h.down = r.state & BP::S_DOWN;
    u.frozen = (r.state & BP::S_FROZEN) ? 0.5 : 0.0;
    // Once out of the air all three air timers stop. A hero in the air with no timer running is
    // treated as flying.
    if (!(r.state & BP::S_AIR)) {
      h.falling = h.flying = h.under = 0.0;
    } else if (!airborne(h)) {
      h.flying = 0.5;
    }
    h.reveal = (r.state2 & BP::S2_REVEAL) ? 0.5 : 0.0;
    h.mending = (r.state2 & BP::S2_MENDING) ? 0.5 : 0.0;
    h.springing = r.state2 & BP::S2_SPRING;
    h.wading = r.state2 & BP::S2_WADING;
    h.soaked = r.state2 & BP::S2_SOAKED;
    if (r.state2 & BP::S2_CROWN) {
      crown = r.index;
    } else if (crown == r.index) {
      // Cleared only by the hero that held the crown, so another hero's record does not take it
      // away.
      crown = -1;
    }
    if (h.is_knight() && !own)
      h.is_bot = (r.state2 & BP::S2_BOT) || std::find(humans.begin(), humans.end(), r.index) == humans.end();
  }
  if (r.has(BP::R_POS)) {
    // The drawn place is a predicted one, so the glide starts from the last server position
    // instead; apply puts the prediction back afterwards.
    if (own && _have_pred && g.has_to) u.pos = g.to;
    const bool glide = g.has_from && interpolate_on && was_seen;
    g.from = glide ? u.pos : r.pos;
    g.to = r.pos;
    g.has_from = g.has_to = true;
    if (!glide) u.pos = r.pos;
    if (i < _late.size() && _late[i]) {
      _late[i] = 0;
      if (h.is_prop() && h.def_id != "load") {
        const Vec2 p = u.pos;
        const int64_t cx = int64_t(std::floor(p.x / PROP_CELL)), cy = int64_t(std::floor(p.y / PROP_CELL));
        // The battle's own cell key: its halves offset so negative cells stay apart.
        _prop_cells[(cx + 1024) * 4096 + (cy + 1024)].push_back(heroes[i]);
        _goods_moved = true;
      }
    }
  } else {
    if (!g.has_to) {
      g.to = u.pos;
      g.has_to = true;
    }
    if (!g.has_from) {
      g.from = g.to;
      g.has_from = true;
    }
  }
  if (r.has(BP::R_FACE)) {
    if (own && _have_pred) {
      // The player's facing follows local input, so the server's older value is not taken while
      // predicting.
      g.face0 = g.face1 = u.facing;
    } else if (!interpolate_on) {
      u.facing = g.face0 = g.face1 = r.face;
    } else {
      g.face0 = u.facing;
      g.face1 = r.face;
    }
  }
  // Health arrives as a share of the maximum, and the old share is worked out before the maximum
  // changes: 500 of 1000 becomes 600 when the maximum rises to 1200.
  double share = u.hp / std::max(u.max_hp, 0.001);
  if (r.has(BP::R_HP)) share = r.hp;
  if (r.has(BP::R_SEQ)) {
    if (own) {
      // Held back for _settle_strikes, which adds the shots still waiting for an echo.
      _srv_seq = r.seq;
    } else {
      u.attack_seq = r.seq;
    }
  }
  if (r.has(BP::R_MAX)) u.max_hp = r.max_hp;
  if (r.has(BP::R_HP) || r.has(BP::R_MAX)) u.hp = share * u.max_hp;
  if (r.has(BP::R_SCORE)) {
    h.gems = r.gems;
    h.kos = r.kos;
    h.power = r.power;
  }
}

void NetBrawl::_own(const BrawlSnap::Own& o) {
  Hero* hp = hero(o.index);
  if (!hp || o.index != you) return;
  Hero& h = *hp;
  if (h.unit) {
    h.unit->hp = o.hp;
    h.unit->max_hp = o.max_hp;
  }
  h.ammo = _srv_ammo = o.ammo;
  h.power = o.power;
  // A snapshot from before the latest shot may say 0 while the local lock still has 0.3 to run;
  // the larger value keeps the hero locked.
  h.lock = std::max(o.lock, _my_lock);
  h.roll_cd = std::max(o.roll_cd, _my_roll_cd);
  h.rolling = o.rolling;
  h.roll_dir = o.roll_dir;
  h.kits = o.kits;
  h.boots = o.boots;
  h.tool = o.tool;
  h.oath = o.oath;
  h.armor = o.armor;
  h.shield = o.shield;
  h.haste = o.haste;
  h.slow = o.slow;
  server_speed = o.speed;
  h.walk = o.walk;
  h.push = _ppush = o.push;
  h.respawn_t = o.respawn;
  ack_seq = o.ack_seq;
  ack_age = o.ack_age;
  // The record names the relics held, so a relic missing from it must fall to 0.
  h.relics.fill(0);
  for (const auto& r : o.relics)
    for (std::size_t k = 0; k < RELICS.size(); ++k)
      if (RELICS[k].id == r.id) h.relics[k] = r.stacks;
}

// Reads one section into an empty snapshot, so it is applied by the same code as those inside a
// full one.
void NetBrawl::world_section(uint8_t tag, std::span<const uint8_t> data) {
  ++w_sections[tag];
  BrawlSnap one;
  one.read_section(tag, ByteReader(data));
  _sections_of(one);
}

// Sections that did not come leave their part of the world as it was. Loops stop at the shorter of
// the two lists, so a differing count writes nothing out of range.
void NetBrawl::_sections_of(const BrawlSnap& s) {
  if (s.has_last) _last(s.last);
  if (s.has_zones) {
    zones.clear();
    for (const auto& z : s.zones) zones.push_back(Zone{z.c, z.half, z.from, z.to, z.c0, z.half0});
  }
  if (s.has_knights)
    for (const auto& k : s.knights) {
      if (k.index < 0 || std::size_t(k.index) >= knights.size()) continue;
      Hero& h = *knights[std::size_t(k.index)];
      h.boost = k.boost;
      h.lift = k.lift;
      // A zero is passed over and the last known length stays.
      if (k.bleed > 0) h.bleed_max = k.bleed;
    }
  if (s.has_springs)
    for (std::size_t i = 0; i < s.springs.size() && i < springs.size(); ++i) springs[i].water = s.springs[i];
  if (s.has_flood) {
    map.flood_at = s.flood.at;
    flood_by = s.flood.by;
    flood_plan = s.flood.plan;
    for (std::size_t i = 0; i < s.flood.sluices.size() && i < sluices.size(); ++i) {
      sluices[i].progress = s.flood.sluices[i].progress;
      sluices[i].cooldown = s.flood.sluices[i].cooldown;
    }
  }
  if (s.has_van) {
    van_halt = s.van.flags & BP::V_HALT;
    van_done = s.van.flags & BP::V_DONE;
    van_gone = s.van.flags & BP::V_GONE;
    van_dir = s.van.dir;
    van_rest = s.van.rest;
    van_stop = s.van.stop;
    van_end = s.van.has_end ? s.van.end : MapData::INF;
    for (std::size_t i = 0; i < s.van.camels.size() && i < camels.size(); ++i) {
      camels[i].at = s.van.camels[i].at;
      camels[i].load = s.van.camels[i].load;
    }
    if (!camels.empty()) _camels_place();
  }
}

void NetBrawl::_last(const BrawlSnap::Last& l) {
  mood_on = l.flags & BP::L_MOOD;
  _mood_done = l.flags & BP::L_MOOD_DONE;
  // Raised here but not lowered, so a section without the flag cannot undo a landing already
  // announced by an event.
  if (l.flags & BP::L_LANDED) landed = true;
  zone_i = l.zone;
  dark = l.dark;
  sight = l.sight_unlimited ? MapData::INF : l.sight;
  mood_t = l.mood_t;
  if (l.has_drop) {
    drop_at = l.drop;
  } else {
    drop_at.reset();
  }
  for (std::size_t k = 0; k < knights.size() && k < 16; ++k) {
    Hero& h = *knights[k];
    // Bit k stands for knight k, so a mask of 5 means knights 0 and 2 are out.
    const bool out = l.out_mask & (1u << k), was = _out_mask & (1u << k);
    if (out && h.alive) {
      h.alive = false;
      if (h.unit) h.unit->alive = false;
      h.survived = time;
    } else if (!out && was && !h.alive) {
      h.alive = true;
      if (h.unit) h.unit->alive = true;
    }
    // Knights in view get this from their hero records; the mask fills it in for those out of
    // sight.
    if (int(k) != you && !_seen[k]) h.down = l.down_mask & (1u << k);
  }
  _out_mask = l.out_mask;
  if (Hero* me = hero(you)) {
    me->place = l.place;
    me->vendetta = l.vendetta;
    me->vendetta_on = l.vendetta_target;
    me->back_t = l.back_t;
    if (duo && l.place > 0)
      if (Hero* mate = hero(you ^ 1)) mate->place = l.place;
  }
  // The wait counts from this snapshot, so the time since start_tick is added: 60 ticks at 30 a
  // second plus a wait of 3 gives 5.
  start_wait = double(last_tick - start_tick) / double(tick_rate) + l.wait;
}

void NetBrawl::_event(const BattleEvent& e) {
  events.push_back(e);
  const std::string_view k = e.kind();
  const auto* hv = e.find("hero");
  // A missing hero, or one that is not a whole number, becomes -1. The clamp comes before the
  // narrowing to int.
  const int hi = hv && std::holds_alternative<int64_t>(*hv) ? int(std::clamp<int64_t>(std::get<int64_t>(*hv), -1, 1 << 20)) : -1;
  if (k == "die") {
    if (Hero* h = hero(hi)) {
      h->alive = false;
      if (h->unit) h->unit->alive = false;
      h->survived = time;
    }
  } else if (k == "fire" && hi == you && !_unechoed.empty()) {
    // Echoes are matched in order, so the oldest waiting shot gives the delay and leaves the list;
    // _settle_strikes then no longer counts it.
    fire_lag.push_back(_clock - _unechoed.front());
    _unechoed.pop_front();
  }
  if (!last_mode()) return;
  if (k == "landing") {
    landed = true;
    const auto* at = e.find("at");
    if (!at || !std::holds_alternative<Json>(*at) || !std::get<Json>(*at).is_array()) return;
    for (const Json& row : std::get<Json>(*at)) {
      Vec2 p;
      // A row is index, point and fall time; a malformed one is skipped and the rest still land.
      if (!row.is_array() || row.size() < 3 || !row[0].is_number() || !NetProto::point_of(row[1], &p)) continue;
      const int64_t idx = int_of(row[0], -1);
      if (idx < 0 || std::size_t(idx) >= knights.size()) continue;
      Hero& h = *knights[std::size_t(idx)];
      h.spawn = p;
      _place(h, p);
      // Both ends of the glide move, otherwise the hero would slide in from its old place.
      _glide[std::size_t(idx)].from = _glide[std::size_t(idx)].to = p;
      const double fall = row[2].is_number() ? row[2].get<double>() : 0.0;
      h.falling = std::isfinite(fall) ? std::clamp(fall, 0.0, 60.0) : 0.0;
      h.walk = Vec2();
    }
    return;
  }
  if (hi < 0 || std::size_t(hi) >= knights.size()) return;
  Hero& h = *knights[std::size_t(hi)];
  Glide& g = _glide[std::size_t(hi)];
  if (k == "back") {
    if (e.flag("sky") && e.has("pos")) {
      h.falling = LAND_FALL;
      const Vec2 p = e.vec("pos");
      _place(h, p);
      g.from = g.to = p;
    }
  } else if (k == "wind") {
    if (e.has("from") && e.has("to")) {
      h.fly_from = e.vec("from");
      h.fly_to = e.vec("to");
      h.fly_dur = std::max(0.1, e.num("time", WIND_FLY));
      h.flying = h.fly_dur;
    }
  } else if (k == "wind_land") {
    h.flying = 0.0;
  } else if (k == "tunnel_down") {
    if (e.has("to")) {
      h.under = e.num("time", TUNNEL_TIME);
      // Without a starting point in the event, the tunnel begins where the unit stands now.
      h.under_from = e.has("pos") ? e.vec("pos") : (h.unit ? h.unit->pos : Vec2());
      h.under_to = e.vec("to");
    }
  } else if (k == "tunnel_up") {
    h.under = 0.0;
  } else if (k == "down") {
    h.bleed_max = std::max(0.1, e.num("time", h.bleed_max));
  } else if (k == "lift" || k == "lift_break") {
    h.lift = 0.0;
  }
}

}  // namespace qv
