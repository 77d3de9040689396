// Squad battle: captain election, the ten power kinds, line damage and the
// delayed blasts that volleys, bombers and bosses queue.
#include <algorithm>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// Chooses who leads each squad, turns the leader's power definition into immediate effects or a
// queued Blast, and sets queued blasts off when their timers run out. Election fills s.captain and
// s.captain2; power_def reads the chosen slot, power_ready adds the cooldown, and use_power hands
// both to _fire_power. That method settles strength, direction and centre once, then branches on
// the kind. Area hits, line hits and blasts all gather targets in the shared _area_scratch and
// hurt them through _damage. An empty definition stands for having no power.
const FighterPower& no_power() {
  static const FighterPower none{};
  return none;
}

bool gives_discount(const Sim::Unit& u) { return u.d && u.d->power.kind == "discount"; }

bool is_boss(const Sim::Unit& u) { return u.def_id == "boss"; }

}  // namespace

// The caller picks the neutral value for a missing perk: 0.0 where the perk switches something on,
// 1.0 where it is a multiplier such as beat_guard.
double Sim::_perk_of(const Unit& u, std::string_view k, double none) {
  return u.d ? Defs::perk(u.d->id, u.level, k, none) : none;
}

// ---- captains ---------------------------------------------------------------

Sim::UnitRef Sim::captain_of(const Squad& s) {
  // List order decides. A discount fighter leads only when nobody else is alive, and a wiped squad
  // still yields its first unit, so callers must check alive as well as null.
  for (const auto& u : s.units)
    if (u->alive && !gives_discount(*u)) return u;
  for (const auto& u : s.units)
    if (u->alive) return u;
  return s.units.empty() ? nullptr : s.units.front();
}

void Sim::_elect_captains(Squad& s) {
  if (!s.units.empty() && (!s.captain || !s.captain->alive || gives_discount(*s.captain))) {
    UnitRef cand = captain_of(s);
    if (cand != s.captain) {
      // An old captain who is still alive here was displaced for giving a discount. They move to
      // the second slot and the cooldowns swap, so their own timer goes with them. A dead
      // captain's successor simply takes over the first slot's timer.
      if (s.captain && s.captain->alive) {
        std::swap(s.power_cd, s.power_cd2);
        s.captain2 = s.captain;
      }
      s.captain = cand;
    }
  }
  // The second captain must be alive and of another def_id than the first. If no such fighter
  // exists the slot stays null and power_def returns the empty power.
  if (s.captain &&
      (!s.captain2 || !s.captain2->alive || s.captain2->def_id == s.captain->def_id)) {
    s.captain2.reset();
    for (const auto& u : s.units) {
      if (u->alive && u->def_id != s.captain->def_id) {
        s.captain2 = u;
        break;
      }
    }
  }
}

const FighterPower& Sim::power_def(const Squad& s, int slot) const {
  const UnitRef& cap = slot == 0 ? s.captain : s.captain2;
  if (!cap || !cap->alive || !cap->d) return no_power();
  // Units of negative teams use the plain definition; squad fighters get the version for their
  // level.
  if (cap->team < 0) return cap->d->power;
  return Defs::power_of(cap->d->id, cap->level);
}

bool Sim::power_ready(const Squad& s, int slot) const {
  if (slot != 0 && slot != 1) return false;
  const double cd = slot == 0 ? s.power_cd : s.power_cd2;
  return s.alive && s.started && cd <= 0.0 && !power_def(s, slot).empty();
}

// Tells where a fighter with this id would fit: 1 for the first slot, 2 for the second, 0 for
// neither. These are not the 0 and 1 slot indices that power_ready and use_power take.
int Sim::power_slot_for(const Squad& s, std::string_view id) const {
  if (s.units.empty() || !s.captain || !s.captain->alive) return 1;
  const UnitDef* d = Defs::UNITS.find(id);
  const bool joins_discount = d && d->power.kind == "discount";
  if (gives_discount(*s.captain) && !joins_discount) return 1;
  if (s.captain->def_id != id && !(s.captain2 && s.captain2->alive)) return 2;
  return 0;
}

// ---- firing -----------------------------------------------------------------

void Sim::use_power(int idx, Vec2 aim, int slot) {
  Squad* s = squad(idx);
  if (over || !s || (slot != 0 && slot != 1) || !power_ready(*s, slot)) return;
  if (!m::is_finite(aim.x) || !m::is_finite(aim.y)) {
    log::f("SIM", "squad %d: power aim is not a number; firing unaimed", idx);
    // A zero aim falls below the 0.05 threshold in _fire_power, so the power uses auto-aim or the
    // captain's facing.
    aim = Vec2();
  }
  const FighterPower p = power_def(*s, slot);
  UnitRef cap = slot == 0 ? s->captain : s->captain2;
  // The cooldown is charged after the effects, even when the kind turns out to be unknown.
  _fire_power(*s, p, cap, aim.limit_length(1.0), cap->fused ? 1.6 : 1.0, cap->level);
  (slot == 0 ? s->power_cd : s->power_cd2) = p.cd;
  ++s->stat_powers;
}

void Sim::_fire_power(Squad& s, const FighterPower& p, const UnitRef& cap_ref, Vec2 aim,
                      double k, int level) {
  if (!cap_ref) return;
  Unit& cap = *cap_ref;
  // 1. Strength.
  const double hit = k * Defs::level_mult(level);
  // Level raises damage only, while k also scales healing and the sprint, rally and guard times.
  // With dmg 100, k 1.6 and a level multiplier of 1.5 the hit is 240.
  const double dmg = p.dmg.value_or(0.0) * hit;
  const double range = p.range.value_or(0.0);
  const double radius = p.radius.value_or(0.0);
  // 2. Direction and reach share.
  Vec2 dir = facing_dir(cap.facing);
  double share = 1.0;
  const double aim_len = aim.length();
  if (aim_len > 0.05) {
    dir = aim / aim_len;
    // A short pull still reaches 30% of the range: an aim of 0.1 gives 0.3, one of 0.6 gives 0.6.
    share = std::clamp(aim_len, 0.3, 1.0);
  } else if (p.aimed) {
    UnitRef e = _nearest_hostile_to_squad(s, range + radius + 1.0);
    if (e) {
      const Vec2 to = e->pos - s.pos;
      const double dist = to.length();
      if (dist > 0.1) {
        dir = to / dist;
        // Puts the centre on the enemy where possible. With range 8, an enemy at 6 gives 0.75,
        // while one at 1 gives 0.3 and a centre 2.4 away.
        share = std::clamp(dist / std::max(range, 0.1), 0.3, 1.0);
      }
    }
  }
  const UnitRef src = cap_ref;  // held: the lists may change under the effects
  const Vec2 centre = s.pos + dir * (range * share);
  std::size_t mine = 0;
  auto power_event = [&](std::string_view kind) -> Event& {
    // Taken at the moment of the call because damage dealt earlier may have queued events. The
    // last step compares against it, so the id cannot land on another event.
    mine = events.size();
    return ev_power(kind, s.idx);
  };

  // 3. By kind.
  if (p.kind == "dash") {
    const Vec2 from = s.pos;
    Vec2 to = from;
    // Walks in half-unit steps and stops before the first blocked one; a remainder is dropped, so
    // range 5.3 gives at most 5.0. The reach share plays no part.
    const int steps = int(m::floor(range / 0.5));
    for (int i = 1; i <= steps; ++i) {
      const Vec2 q = from + dir * (0.5 * i);
      if (map.blocked(q, 0.7)) break;
      to = q;
    }
    const Vec2 shift = to - from;
    s.pos = to;
    // Everyone moves by the distance really covered, then each unit is cleared of obstacles by
    // itself.
    for (const auto& u : s.units) u->pos = map.clear(u->pos + shift, u->radius * 0.8);
    _line_damage(from, to, p.width.value_or(0.0), dmg, s.idx, src, 9.0);
    for (const auto& u : s.units) u->primed = _perk_of(*u, "dash_strike", 0.0) > 0.0;
    power_event("dash").set("from", from).set("to", to).set("width", p.width.value_or(0.0));
  } else if (p.kind == "dive") {
    const Vec2 from = s.pos;
    // Unlike a dash, a dive ignores obstacles and leaves the squad where it stands.
    const Vec2 to = from + dir * range;
    _line_damage(from, to, p.width.value_or(0.0), dmg, s.idx, src, 6.0,
                 _perk_of(cap, "mark", 0.0) > 0.0);
    power_event("dive").set("from", from).set("to", to).set("width", p.width.value_or(0.0));
  } else if (p.kind == "slam" || p.kind == "net") {
    const bool net = p.kind == "net";
    const double stun = p.stun.value_or(0.0);
    // Gathers with a margin; the exact test below adds each target's own radius.
    _units_near(centre, radius + 2.5, _area_scratch);
    for (std::size_t i = 0; i < _area_scratch.size(); ++i) {
      Unit& b = *_area_scratch[i];
      if (!b.alive || b.team == s.idx) continue;
      if (net && b.team == TEAM_CRATE) continue;
      if (b.pos.distance_to(centre) > radius + b.radius) continue;
      _damage(b, dmg, s.idx, src, 0.0);
      if (!b.alive) continue;
      if (net) {
        // A net cancels any push so the target stays put. A slam throws outward instead, except
        // static units and bosses.
        b.push = Vec2();
      } else if (!b.is_static() && !is_boss(b)) {
        b.push += (b.pos - centre).normalized() * 11.0;
      }
      if (net || b.team != TEAM_CRATE)
        b.frozen = std::max(b.frozen, stun * (is_boss(b) ? 0.5 : 1.0));
    }
    if (net)
      power_event("net").set("pos", centre).set("radius", radius).set("from", s.pos).set("time", stun);
    else
      power_event("slam").set("pos", centre).set("radius", radius).set("fx", p.desc);
  } else if (p.kind == "volley") {
    const std::string_view fx = p.desc.empty() ? std::string_view("arrows") : p.desc;
    const double delay = p.delay.value_or(0.0);
    // Damage and centre are fixed now, so later movement or levelling does not change the blast.
    delayed.push_back(Blast{delay, centre, radius, dmg, s.idx, src, std::string(fx)});
    power_event("volley")
        .set("pos", centre)
        .set("radius", radius)
        .set("delay", delay)
        .set("fx", fx)
        .set("from", s.pos);
  } else if (p.kind == "discount") {
    s.discount = true;
    power_event("discount").set("pos", s.pos).set("radius", 2.5);
  } else if (p.kind == "mend") {
    const double share_hp = p.heal.value_or(0.0) * k;
    const bool cleanse = _perk_of(cap, "cleanse", 0.0) > 0.0;
    for (const auto& u : s.units) {
      if (!u->alive) continue;
      // Heals a share of each fighter's own maximum: heal 0.3 with k 1.6 restores 48%, capped at
      // full health.
      u->hp = std::min(u->max_hp, u->hp + u->max_hp * share_hp);
      if (cleanse) u->frozen = 0.0;
    }
    if (cleanse) s.slowed = 0.0;
    power_event("mend").set("pos", s.pos).set("radius", 3.5);
  } else if (p.kind == "sprint") {
    s.sprint = p.time.value_or(0.0) * k;
    power_event("sprint").set("pos", s.pos).set("radius", 2.5);
  } else if (p.kind == "rally") {
    const double t = p.time.value_or(0.0) * k;
    s.rage = std::max(s.rage, t);
    s.beat_cut = _perk_of(cap, "beat_guard", 1.0);
    // A cut of 1.0 means no protection, so a rally without the perk also ends an earlier beat
    // timer.
    s.beat = s.beat_cut < 1.0 ? t : 0.0;
    power_event("rally").set("pos", s.pos).set("radius", 3.5);
  } else if (p.kind == "guard") {
    s.guard = p.time.value_or(0.0) * k;
    s.guard_cut = p.cut.value_or(1.0);
    s.guard_spikes = _perk_of(cap, "wall_spikes", 0.0);
    power_event("guard").set("pos", s.pos).set("radius", 3.0).set("time", s.guard);
  } else {
    log::f("SIM", "squad %d: power kind \"%s\" has no effect", s.idx, std::string(p.kind));
    return;
  }
  // 4. The firing fighter's id goes last on its own event.
  if (!over && events.size() == mine + 1) events.back().set("id", cap.id);
}

// ---- line damage ------------------------------------------------------------

void Sim::_line_damage(Vec2 a, Vec2 b, double width, double dmg, int team, const UnitRef& src,
                       double shove, bool mark) {
  const Vec2 ab = b - a;
  // The floor avoids dividing by zero when a dash was blocked at once; the line then acts as a
  // circle around a.
  const double len2 = std::max(ab.length_squared(), 0.0001);
  const Vec2 mid = (a + b) * 0.5;
  _units_near(mid, m::sqrt(ab.length_squared()) * 0.5 + width + 1.5, _area_scratch);
  const bool hunter = src && src->d && src->d->monster_mult;
  for (std::size_t i = 0; i < _area_scratch.size(); ++i) {
    Unit& t = *_area_scratch[i];
    if (!t.alive || t.team == team) continue;
    // Finds the nearest point on the segment. From (0,0) to (4,0), a target at (5,1) gives 20/16,
    // clamped to 1, so distance is measured from the end point.
    const double u = std::clamp((t.pos - a).dot(ab) / len2, 0.0, 1.0);
    const Vec2 q = a + ab * u;
    if (t.pos.distance_to(q) > width + t.radius) continue;
    double amount = dmg;
    // The perk's value replaces the base multiplier, which serves as the fallback.
    if (t.team < 0 && hunter) amount *= _perk_of(*src, "hunter", *src->d->monster_mult);
    _damage(t, amount, team, src, shove);
    if (mark && t.alive) t.marked = time + MARK_TIME;
  }
}

// ---- delayed blasts ---------------------------------------------------------

void Sim::_update_delayed(double dt) {
  // The index stays put after an erase because the next blast slides into its place. Blasts
  // appended meanwhile are reached in the same pass.
  for (std::size_t i = 0; i < delayed.size();) {
    delayed[i].timer = count_down(delayed[i].timer, dt);
    if (delayed[i].timer > 0.0) {
      ++i;
      continue;
    }
    // Taken out first: hits may queue further blasts and move the list.
    const Blast bl = std::move(delayed[i]);
    delayed.erase(delayed.begin() + std::ptrdiff_t(i));
    _units_near(bl.pos, bl.radius + 2.5, _area_scratch);
    for (std::size_t j = 0; j < _area_scratch.size(); ++j) {
      Unit& t = *_area_scratch[j];
      if (!t.alive || t.team == bl.team) continue;
      if (t.pos.distance_to(bl.pos) <= bl.radius + t.radius) _damage(t, bl.dmg, bl.team, bl.src);
    }
    ev_blast(bl.pos, bl.radius, bl.fx);
  }
}

}  // namespace qv
