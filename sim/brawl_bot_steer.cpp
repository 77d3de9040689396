// The arena bot's hands: the aim of an attack, when to use the super and the
// tool, and the stick toward a goal (straight-line test and path, each kept a
// while; detours; sidesteps when stuck; the way round the caravan).
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl_bot.hpp"

namespace qv {

namespace {

// Turns the bot's choices into orders for its hero, sent to the simulation under idx. _aim_at only
// computes a stick vector, or UNSET when no attack should be made, while _super and _tool issue
// their use directly. _go sends one move per call and owns the timers behind it: the cached line
// test, the path, the progress watch, the detour and the stuck clock all run on dt. A later stage
// there overrides an earlier one, so a detour beats the path and unsticking bends whatever
// direction is left.
Vec2 dir_to(Vec2 a, Vec2 b) { return (b - a).normalized(); }

}  // namespace

Vec2 BrawlBot::_aim_at(const Hero& foe, const Brawl::Move& attack) {
  Brawl& b = *sim;
  const Vec2 pos = this->pos();
  const double reach = attack.range.value_or(0.0);
  const Vec2 foe_at = foe.unit->pos;
  const double d = pos.distance_to(foe_at);
  Vec2 at = foe_at;
  // The lead is flight time scaled by skill: at distance 15 and speed 15, a bot of skill 0.5 leads
  // by half a second of the foe's movement.
  if (attack.kind == "shot")
    at += foe.vel * (d / std::max(attack.speed.value_or(15.0), 1.0) * skill);
  else if (attack.kind == "lob")
    at += foe.vel * (attack.delay.value_or(0.0) * 0.8 * skill);
  const Vec2 to = at - pos;
  const double plain = b.last_mode() ? 0.0 : (1.0 - skill) * (1.0 - skill);
  const double len = to.length();
  if (attack.kind == "lob") {
    // A lob may be aimed past its reach by 0.6 of its radius, because the blast still covers the
    // foe when the stick is capped at full.
    if (len > reach + 0.6 * attack.radius.value_or(0.0)) return UNSET;
    const double sigma =
        0.1 * (1.0 - skill) + 0.12 * std::max(0.0, 0.5 - skill) + GEMS_LOB_WIDE * plain;
    // Stick length carries the throw distance: with reach 10 and a target 5 away it is 0.5.
    // Straight attacks below send a unit vector instead.
    return (to / std::max(reach, 0.1)).limit_length(1.0).rotated(N(sigma));
  }
  const bool close = attack.kind == "swing" || attack.kind == "thrust";
  if (len > (close ? reach + 0.4 : reach - 0.3)) return UNSET;
  // The line is tested to where the foe stands now, not to the led point.
  if (!b.clear_line(pos, foe_at)) return UNSET;
  const double sigma = 0.16 * (1.0 - skill) + 0.2 * std::max(0.0, 0.5 - skill) + GEMS_WIDE * plain;
  return to.normalized().rotated(N(sigma));
}

void BrawlBot::_super(const Hero* foe, double foe_d, double health, bool fleeing) {
  Brawl& b = *sim;
  const Hero& h = me();
  const Vec2 pos = h.unit->pos;
  const Brawl::Move& p = h.kit.super;
  const double reach = p.range.value_or(0.0);
  const double radius = p.radius.value_or(0.0);
  const bool has = foe && foe->unit;
  const Vec2 to = has ? foe->unit->pos + foe->vel * 0.3 - pos : Vec2{};
  // This reads foe->unit, so each use has to come after has in the condition.
  auto line = [&] { return b.clear_line(pos, foe->unit->pos); };
  const std::string_view k = p.kind;
  if (k == "dash") {
    if (fleeing && b.last_mode()) {
      // With no foe this is a zero vector and the dash is kept. Otherwise it goes straight away
      // from the foe, and only if the landing spot is safe.
      const Vec2 off = has ? dir_to(foe->unit->pos, pos) : Vec2{};
      if (off.length_squared() > 0.0 && b.safe(pos + off * reach, 2.0)) b.use_super(idx, off);
    } else if (fleeing) {
      b.use_super(idx, dir_to(pos, h.spawn));
    } else if (has && foe_d <= reach && line()) {
      b.use_super(idx, to.normalized());
    }
  } else if (k == "dive" || k == "bargain") {
    if (has && foe_d <= reach - 0.5 && (k == "dive" || line())) b.use_super(idx, to.normalized());
  } else if (k == "volley" || k == "net") {
    if (has && foe_d <= reach + 0.5 * radius)
      b.use_super(idx, (to / std::max(reach, 0.1)).limit_length(1.0));
  } else if (k == "slam") {
    // A slam without range hits around the hero, so the foe must be 0.6 inside the radius.
    // Splitting the case off also keeps the division by reach below from meeting zero.
    if (reach <= 0.0) {
      if (has && foe_d <= radius - 0.6) b.use_super(idx, Vec2{});
    } else if (has && foe_d <= reach + 0.5 * radius && line()) {
      b.use_super(idx, (to / reach).limit_length(1.0));
    }
  } else if (k == "mend") {
    for (size_t i = 0; i < b.knights.size(); ++i) {
      const Hero& o = *b.knights[i];
      if (!b.friends(h.team, o.team) || !Brawl::up(o) || !o.unit) continue;
      // The hero's own side is scanned for anyone below 55 percent health within the radius; the
      // first one found triggers a single use, and the return ends the scan.
      if (o.unit->hp / std::max(o.unit->max_hp, 1e-9) < 0.55 &&
          o.unit->pos.distance_to(pos) <= radius) {
        b.use_super(idx, Vec2{});
        return;
      }
    }
  } else if (k == "sprint") {
    if (fleeing || (has && foe_d < 7.0)) b.use_super(idx, Vec2{});
  } else if (k == "rally") {
    if (has && foe_d < 8.0) b.use_super(idx, Vec2{});
  } else if (k == "guard") {
    if (has && (foe_d < radius || (health < 0.6 && foe_d < 7.0))) b.use_super(idx, Vec2{});
  }
}

void BrawlBot::_tool(const Hero* foe, double foe_d, double health, bool fleeing) {
  Brawl& b = *sim;
  const Hero& h = me();
  const std::string& t = h.tool;
  const bool knight = foe && foe->is_knight() && foe->unit;
  // The escape use is tested first, so a snare reaches the ambush branch below only when this
  // fails. There the chance of 0.02 per call spreads the use over about 50 calls.
  if ((t == "smoke" || t == "snare") && knight && (fleeing || health < 0.45) && foe_d < 9.0) {
    b.use_tool(idx, Vec2{});
  } else if (t == "snare") {
    if (h.in_bush && !foe && U() < 0.02) b.use_tool(idx, Vec2{});
  } else if (t == "flask") {
    if (knight && foe_d > 2.5 && foe_d < Brawl::FLASK_RANGE + 1.0) {
      const Vec2 at = foe->unit->pos + foe->vel * (0.55 * skill);
      b.use_tool(idx, ((at - h.unit->pos) / Brawl::FLASK_RANGE).limit_length(1.0));
    }
  } else if (t == "horn") {
    if ((b.sight < 500.0 || b.storm_half < 30.0 || b.time > 70.0) && !knight && U() < 0.08)
      b.use_tool(idx, Vec2{});
  }
}

void BrawlBot::_go(Vec2 want, double dt) {
  Brawl& b = *sim;
  const Hero& h = me();
  const Vec2 pos = h.unit->pos;
  // 1. arrived
  if (!is_set(want) || !std::isfinite(want.x) || !std::isfinite(want.y) ||
      pos.distance_to(want) <= 0.5) {
    // An unset or non-finite goal stops the hero just like arrival does, before it can enter the
    // line test or the path search.
    b.set_move(idx, Vec2{});
    return;
  }
  // 2. the straight-line test, kept a while
  Vec2 to = want;
  // The result is reused for 0.2 unless the goal moves by more than 1, so a slowly drifting goal
  // does not cost a new test each call.
  _line_t -= dt;
  if (_line_t <= 0.0 || !is_set(_line_goal) || want.distance_to(_line_goal) > 1.0) {
    _line_t = 0.2;
    _line_goal = want;
    _line_ok = !b.idea.empty() ? b.walk_line(pos, want)
               : b.aflaj       ? b.wide_line(pos, want)
                               : b.clear_line(pos, want);
  }
  // 3. otherwise the path, kept a while
  if (!_line_ok) {
    _path_t -= dt;
    if (_path_t <= 0.0 || !is_set(_path_goal) || want.distance_to(_path_goal) > 2.0 ||
        _path.empty()) {
      _path_t = 0.5;
      _path_goal = want;
      b.map.path(pos, want, _path);
      ++paths;
    }
    // Waypoints within 1.1 are dropped but the last one stays, so there is still a point to steer
    // at until the next path is made.
    size_t drop = 0;
    while (_path.size() - drop > 1 && pos.distance_to(_path[drop]) <= 1.1) ++drop;
    if (drop > 0) _path.erase(_path.begin(), _path.begin() + std::ptrdiff_t(drop));
    if (!_path.empty()) {
      to = _path.front();
      if (b.idea == "winds" && _path.size() == 1 && pos.distance_to(to) <= 1.1)
        to = want;
      else if (!b.idea.empty() && b._solid(to, Brawl::HERO_R))
        to = _room_by(to);
    }
  } else {
    // An open line makes the route stale; clearing it forces a new one when the line closes and
    // leaves _on_way nothing to match.
    _path.clear();
  }
  // 4. the progress watch
  if (!b.last_mode() || b.flood || b.aflaj || b.caravan) {
    // Every 3 of time the position is compared with the last sample. Less than 1 of movement with
    // the goal still away starts a detour to a free cell about 3 off in a random direction. The
    // small tolerance absorbs rounding in the summed dt.
    _prog_t += dt;
    if (_prog_t >= 3.0 - 1e-9) {
      if (pos.distance_to(_prog_at) < 1.0 &&
          pos.distance_to(want) > (b.last_mode() ? 2.5 : 1.2) && _detour_t <= 0.0) {
        const double a = m::TAU * U();
        const Vec2 q = pos + Vec2(m::cos(a), m::sin(a)) * 3.0;
        _detour = b.map.cell_centre(b.map._free_cell(b.map._cell(q)));
        _detour_t = 1.5;
      }
      _prog_t = 0.0;
      _prog_at = pos;
    }
  }
  // 5. a detour
  if (_detour_t > 0.0) {
    _detour_t -= dt;
    // A detour ends on arrival or when its time runs out, so an unreachable one cannot hold the
    // bot.
    if (pos.distance_to(_detour) <= 1.0)
      _detour_t = 0.0;
    else
      to = _detour;
  }
  // 6.-7. the direction, and unsticking
  Vec2 dir = dir_to(pos, to);
  if (h.vel.length() < 1.0) {
    _stuck += dt;
    if (b.caravan && _stuck > 0.5 && _detour_t <= 0.0) {
      const Vec2 d = _round_van(pos, want);
      if (is_set(d)) {
        _detour = d;
        _detour_t = 3.0;
        _stuck = 0.0;
        dir = dir_to(pos, _detour);
      }
    }
    if (_stuck > 0.5) {
      // Adding 1.2 of the perpendicular turns the heading by about 50 degrees, to the side given
      // by _side.
      dir = (dir + dir.orthogonal() * (1.2 * _side)).normalized();
      if (b.aflaj && _stuck > 1.0) dir = (-dir_to(pos, to) + dir.orthogonal() * 0.5).normalized();
      // After 1.4 without speed the other side is tried, so a wall on one side does not trap the
      // bot.
      if (_stuck > 1.4) {
        _stuck = 0.0;
        _side = -_side;
      }
    }
  } else {
    _stuck = 0.0;
  }
  // 8.
  b.set_move(idx, dir);
}

// Tries eight directions on rings from 0.15 to 0.75, nearest ring first, and gives p back
// unchanged if all 40 spots are solid.
Vec2 BrawlBot::_room_by(Vec2 p) {
  for (int ring = 1; ring <= 5; ++ring)
    for (int k = 0; k < 8; ++k) {
      const double a = m::TAU * k / 8.0;
      const Vec2 q = p + Vec2(m::cos(a), m::sin(a)) * (0.15 * ring);
      if (!sim->_solid(q, Brawl::HERO_R)) return q;
    }
  return p;
}

Vec2 BrawlBot::_round_van(Vec2 at, Vec2 goal_at) {
  Brawl& b = *sim;
  if (b.van_gone || b.camels.empty()) return UNSET;
  const double touch = Brawl::CAMEL_R + 0.5 * Brawl::CAMEL_LEN + Brawl::HERO_R + 0.4;
  bool near = false;
  for (const Brawl::Camel& c : b.camels) near = near || c.pos.distance_to(at) <= touch;
  if (!near) return UNSET;
  const Vec2 a = b.camels.front().pos, z = b.camels.back().pos;
  // Points from the last camel to the first; when the two coincide the x axis stands in, since
  // there is no direction to normalize.
  const Vec2 out = a.distance_to(z) > 0.1 ? dir_to(z, a) : Vec2(1.0, 0.0);
  Vec2 side = out.orthogonal();
  if ((at - (a + z) * 0.5).dot(side) < 0.0) side = -side;
  Vec2 best = UNSET;
  double best_d = MapData::INF;
  // The two candidates lie 2.6 past either end and 1.6 out on the bot's own side, so the way round
  // does not cross the line of camels. The shorter total trip to the goal wins.
  for (const Vec2 c : {a + out * 2.6 + side * 1.6, z - out * 2.6 + side * 1.6}) {
    if (b._solid(c, 0.7)) continue;
    const double d = at.distance_to(c) + c.distance_to(goal_at);
    if (d < best_d) {
      best_d = d;
      best = c;
    }
  }
  return best;
}

}  // namespace qv
