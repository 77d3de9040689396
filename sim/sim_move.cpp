// Squad battle: the spatial grid, squad movement, formation and the fighters'
// own update (knock-back, healing pulses, targets, chasing, attacks).
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// A fighter's own perk (monsters have none).
double unit_perk(const Sim::Unit& u, std::string_view k, double none) {
  // `none` is what a monster gets, so callers pass a value that changes nothing: 1.0 for a factor,
  // 0.0 for an addition.
  return u.d ? Defs::perk(u.d->id, u.level, k, none) : none;
}

// The grid cell of a coordinate, floor(v / GRID) taken within -64..191.
int grid_cell(double v) {
  const double q = v / Sim::GRID;
  if (!(q > -64.0)) return -64;  // also NaN
  if (q >= 191.0) return 191;
  int c = int(q);
  // The cast cuts towards zero, so negative fractions need one step down: -0.5 becomes 0, then -1.
  // The range checks above come first because casting an out-of-range double to int is undefined.
  if (q < double(c)) --c;
  return c;
}

}  // namespace

// ---- spatial grid -----------------------------------------------------------

int Sim::_grid_key(Vec2 p) { return (grid_cell(p.x) + 64) * 256 + grid_cell(p.y) + 64; }

// Files all living bodies by cell, as linked lists held in flat arrays: a head and tail per cell,
// and a next index per body. The bodies are raw pointers that own nothing, so a unit must not be
// destroyed while the grid still lists it.
void Sim::_rebuild_grid() {
  if (_grid_head.empty()) {
    // Only the cells around the map are stored; a body beyond them is filed
    // in the nearest edge cell, which every proximity caller tolerates
    // because it tests exact distances itself.
    const double reach = std::max(map.half, 10.0) + 4.0 * GRID;
    _grid_lo = grid_cell(-reach);
    _grid_hi = grid_cell(reach);
    _grid_w = _grid_hi - _grid_lo + 1;
    _grid_head.assign(std::size_t(_grid_w) * std::size_t(_grid_w), -1);
    _grid_tail.assign(_grid_head.size(), -1);
  }
  // Clears only the cells used last time instead of the whole table. Tails can stay stale, as one
  // is read only when its cell has a head.
  for (int32_t k : _grid_used) _grid_head[std::size_t(k)] = -1;
  _grid_used.clear();
  _grid_next.clear();
  _grid_body.clear();
  // Nothing in the grid refers to them any more.
  _graveyard.clear();

  auto file = [&](Unit* u) {
    const int32_t key = _grid_slot(grid_cell(u->pos.x), grid_cell(u->pos.y));
    const int32_t node = int32_t(_grid_body.size());
    _grid_body.push_back(u);
    _grid_next.push_back(-1);
    int32_t& head = _grid_head[std::size_t(key)];
    if (head < 0) {
      head = node;
      _grid_used.push_back(key);
    } else {
      // Appending at the tail keeps filing order: squads in list order, then monsters. Searches
      // that keep the first of equal candidates depend on it for a repeatable choice.
      _grid_next[std::size_t(_grid_tail[std::size_t(key)])] = node;
    }
    _grid_tail[std::size_t(key)] = node;
  };
  for (const auto& s : squads) {
    if (!s->alive) continue;
    for (const auto& u : s->units)
      if (u->alive) file(u.get());
  }
  for (const auto& mo : monsters)
    if (mo->alive) file(mo.get());
}

int32_t Sim::_grid_slot(int cx, int cy) const {
  cx = std::clamp(cx, _grid_lo, _grid_hi);
  cy = std::clamp(cy, _grid_lo, _grid_hi);
  return (cx - _grid_lo) * _grid_w + (cy - _grid_lo);
}

// Hands back whole cells, so the result can hold units beyond r, units that died since the last
// rebuild and units that have since moved. Callers must test `alive` and the exact distance
// themselves. The old contents of `out` are dropped.
void Sim::_units_near(Vec2 p, double r, std::vector<Unit*>& out) const {
  out.clear();
  if (_grid_head.empty()) return;
  const int x0 = std::max(grid_cell(p.x - r), _grid_lo),
            x1 = std::min(grid_cell(p.x + r), _grid_hi);
  const int y0 = std::max(grid_cell(p.y - r), _grid_lo),
            y1 = std::min(grid_cell(p.y + r), _grid_hi);
  for (int cx = x0; cx <= x1; ++cx) {
    for (int cy = y0; cy <= y1; ++cy) {
      for (int32_t n = _grid_head[std::size_t(_grid_slot(cx, cy))]; n >= 0;
           n = _grid_next[std::size_t(n)])
        out.push_back(_grid_body[std::size_t(n)]);
    }
  }
}

// ---- squad update -----------------------------------------------------------

void Sim::_update_squad(Squad& s, double dt) {
  // 1. Offer timer.
  if (s.pending) {
    s.pending->timer = count_down(s.pending->timer, dt);
    // When time runs out the first card is taken. If it was the squad's first, `choose` sets
    // `started` and the update goes on in this same step.
    if (s.pending->timer <= 0.0) choose(s.idx, 0);
  }
  // 2. Nothing more before the first card.
  if (!s.started) return;
  // 3. Hero spells whose fighter is gone.
  _drop_lost_heroes(s);
  // 4. Rage.
  s.rage = count_down(s.rage, dt);
  // 5. Tutorial rescue of the local player's squad.
  if (opts.tutorial && s.idx == human && !s.units.empty() && squad_health(s) < 0.35) {
    for (const auto& u : s.units) u->hp = u->max_hp;
    ev_spell("heal", s.pos, 3.0, s.idx);
  }
  // 6. Timers.
  s.sprint = count_down(s.sprint, dt);
  s.guard = count_down(s.guard, dt);
  s.beat = count_down(s.beat, dt);
  s.power_cd = count_down(s.power_cd, dt);
  s.power_cd2 = count_down(s.power_cd2, dt);
  // 7. Captains.
  _elect_captains(s);
  // 8. Scout.
  bool scout = false;
  for (const auto& u : s.units)
    if (u->d && u->d->squad_speed) scout = true;
  // 9. Squad bonuses.
  const SquadBonuses& b = bonuses(s);
  // Refreshed before the fighters are updated in step 21, since their attack cooldown uses this
  // value.
  s.haste = b.haste;
  s.perks = b.perks;
  // 10. Zone.
  s.zone.assign(map.zone_at(s.pos));
  // 11. Speed.
  const bool sprinting = s.sprint > 0.0;
  // The factors below multiply: rage (1.2) with one "swift" stack (1.12) gives 1.344 times this
  // speed. The zone penalties sit in an else chain after sprint, so a sprinting squad ignores
  // them; a scout lifts the one for reeds but not the one for quicksand.
  double sp = Defs::SQUAD_SPEED * (1.0 + b.speed);
  if (sprinting)
    sp *= 1.8;
  else if (s.zone == "reeds" && !scout)
    sp *= 0.8;
  else if (s.zone == "quicksand")
    sp *= 0.65;
  // 12. River bed.
  FlowTriple water = MapData::NO_FLOW;
  // The map is asked only in the river bed; elsewhere NO_FLOW stands. The same reading decides
  // `s.wet` and later feeds the flood carry.
  if (s.zone == "bed") water = map.wet(s.pos, time);
  s.wet = water.z >= 0.0;
  if (s.zone == "bed" && !sprinting) sp *= s.wet ? MapData::FLOOD_WADE : MapData::BED_SPEED;
  // 13. Hit slow.
  s.slowed = count_down(s.slowed, dt);
  if (s.slowed > 0.0 && !sprinting) sp *= Defs::HIT_SLOW;
  // 14. Rage.
  if (s.rage > 0.0) sp *= 1.2;
  // 15. Blessing "swift".
  if (int n = s.blessing("swift"); n > 0) sp *= 1.0 + 0.12 * n;
  // 16. Moving.
  const bool moving = s.move.length() > 0.1 && !squad_frozen(s);
  // 17. Turbo.
  s.turbo_on = false;
  // Stored fuel is used first; only when it is empty is a boot spent for another TURBO_SECONDS.
  // Holding turbo while standing still neither burns fuel nor refills it, as refilling needs the
  // button released.
  if (s.turbo_held && moving && (s.turbo_fuel > 0.0 || s.boots > 0)) {
    if (s.turbo_fuel <= 0.0) {
      --s.boots;
      s.turbo_fuel = Defs::TURBO_SECONDS;
    }
    s.turbo_fuel = count_down(s.turbo_fuel, dt);
    s.turbo_on = true;
    sp *= Defs::TURBO_MULT;
  } else if (!s.turbo_held && s.turbo_fuel < Defs::TURBO_SECONDS) {
    double quick = 1.0;
    // The best "boots" perk counts; several of them don't add up.
    for (const auto& u : s.units) quick = std::max(quick, unit_perk(*u, "boots", 1.0));
    // An empty tank fills in TURBO_RECHARGE seconds without a perk: 3 seconds of fuel over a
    // recharge of 12 would come back at 0.25 a second.
    s.turbo_fuel = std::min(Defs::TURBO_SECONDS,
                            s.turbo_fuel + quick * Defs::TURBO_SECONDS / Defs::TURBO_RECHARGE * dt);
  }
  // 18. Speed of this step.
  s.speed = sp;
  // 19. Movement.
  if (moving) {
    // Resetting this makes the fighters drop their targets and return to formation, as they fight
    // only after a short standstill.
    s.idle_time = 0.0;
    s.pos = map.push_out(s.pos + s.move * (sp * dt), 0.7);
  } else {
    s.idle_time += dt;
  }
  // 20. Flood carry.
  if (s.wet)
    s.pos = map.push_out(s.pos + map.carry(s.pos, water) * (MapData::FLOOD_PUSH * dt), 0.7);
  // 21. Fighters.
  for (std::size_t i = 0; i < s.units.size(); ++i) {
    Unit* u = s.units[i].get();
    if (u->alive) _update_squad_unit(s, *u, dt);
  }
}

void Sim::_shove(Unit& u, double dt) {
  if (u.push == Vec2()) return;
  u.pos = map.push_out(u.pos + u.push * dt, u.radius * 0.8);
  // The push fades evenly: a push of 6 with a fade of 12 a second is gone after half a second.
  u.push = u.push.move_toward(Vec2(), Defs::PUSH_FADE * dt);
}

void Sim::_update_squad_unit(Squad& s, Unit& u, double dt) {
  // 1. Knock-back.
  _shove(u, dt);
  // 2. Frozen.
  if (u.frozen > 0.0) {
    // "squad_grit" speeds up the thaw: at 1.25 a one-second freeze lasts 0.8 seconds. Attack
    // cooldown and healing pulse wait meanwhile, because of the return below.
    u.frozen = count_down(u.frozen, dt * s.perk("squad_grit", 1.0));
    u.moving = false;
    return;
  }
  // 3. Attack cooldown.
  u.cd = count_down(u.cd, dt * (s.rage > 0.0 ? 1.4 : 1.0) * (1.0 + s.haste));
  // 4. Healing pulse.
  if (u.d && u.d->heal) {
    u.heal_cd = count_down(u.heal_cd, dt);
    if (u.heal_cd <= 0.0) {
      // Restarted even if nobody turns out to need healing, so a pulse can't be saved up.
      u.heal_cd = u.d->heal_every.value_or(1.0);
      const double amount =
          *u.d->heal * (u.fused ? Defs::FUSE_TRAIT : 1.0) * unit_perk(u, "pulse", 1.0);
      bool gained = false;
      for (std::size_t i = 0; i < s.units.size(); ++i) {
        Unit& mate = *s.units[i];
        if (!mate.alive || mate.hp >= mate.max_hp) continue;
        // Healing scales with the level of the fighter being healed, not the healer's. The healer
        // is in the list too and can heal itself.
        mate.hp = std::min(mate.max_hp, mate.hp + amount * Defs::level_mult(mate.level));
        gained = true;
      }
      if (gained) ev_heal_pulse(u);
    }
  }
  // 5. Fighting: only while the squad stands.
  if (reached(s.idle_time, 0.05)) {
    u.retarget = count_down(u.retarget, dt);
    if (u.retarget <= 0.0 || !u.target || !u.target->alive) {
      // A fighter looks again four times a second, or at once when its target is gone.
      u.retarget = 0.25;
      u.target = _pick_target(s, u);
    }
  } else {
    // With no target the fighter keeps to its slot below instead of chasing while the squad walks.
    u.target.reset();
  }
  // 6. Where to stand.
  Vec2 want = s.pos + u.slot;
  const Unit* t = u.target.get();
  if (t) {
    const Vec2 to = t->pos - u.pos;
    u.facing = facing_of(to);
    const double dist = to.length();
    const double reach = _reach(s, u);
    if (dist - t->radius <= reach) {
      want = u.pos;
      if (u.cd <= 0.0) _attack(u, u.target, &s);
    } else if (dist > 0.01) {
      // Stops a little inside its reach, not on the edge: with reach 2 and target radius 0.5 it
      // heads for 2.2 from the centre, while the test above allows 2.5.
      want = t->pos + (u.pos - t->pos) / dist * (reach * 0.85 + t->radius);
    }
  }
  // 7. Moving there.
  const Vec2 gap = want - u.pos;
  const double dist = gap.length();
  // Too far to walk: the fighter is put down near its slot at once, clear of obstacles.
  if (dist > 14.0) {
    u.pos = map.clear(s.pos + u.slot, u.radius);
    u.moving = false;
    return;
  }
  if (dist > 0.1) {
    // Both factors are above 1 so that a fighter can catch up with a moving squad; one that lags
    // by more than 1.2 hurries.
    const double sp = s.speed * (dist > 1.2 ? 1.5 : 1.15);
    // Limited to the distance left, so a long step can't carry it past the goal and back.
    const double stride = std::min(sp * dt, dist);
    const Vec2 dir = gap / dist;
    u.pos = map.push_out(u.pos + dir * stride, u.radius * 0.8);
    u.moving = true;
    // A fighter with a target already faces it. The others face the squad's heading, and in a
    // standing squad they turn only for strides over 0.25, so small corrections don't make them
    // twitch.
    if (!t) {
      if (s.move.length() > 0.1)
        u.facing = facing_of(s.move);
      else if (stride > 0.25)
        u.facing = facing_of(dir);
    }
  } else {
    u.moving = false;
  }
}

double Sim::_reach(const Squad& s, const Unit& u) const {
  double r = u.def_range() * (u.fused ? 1.2 : 1.0) * unit_perk(u, "reach", 1.0);
  // "squad_range" helps only fighters that shoot; a blow has no projectile kind.
  if (!u.def_proj().empty()) r *= s.perk("squad_range", 1.0);
  return r;
}

Sim::UnitRef Sim::_pick_target(const Squad& s, const Unit& u) {
  const bool melee = u.def_range() < 2.5;
  // Melee fighters look 3 beyond their reach because they will walk to the target; shooters take
  // only what is nearly in reach already.
  const double acquire = _reach(s, u) + (melee ? 3.0 : 0.4);
  // The extra 2 allows for the target's radius, as `acquire` is measured to its edge, and for
  // movement since the grid was built.
  _units_near(u.pos, acquire + 2.0, _near_scratch);
  Unit* best = nullptr;
  double best_score = 0.0;
  for (Unit* b : _near_scratch) {
    if (!b->alive || b->team == u.team) continue;
    const double d = u.pos.distance_to(b->pos) - b->radius;
    if (d > acquire) continue;
    // Keeps melee fighters near the squad's centre, so a chase can't draw them away from it.
    if (melee && s.pos.distance_to(b->pos) > 5.2 + b->radius) continue;
    // A crate counts as 2.5 farther off than it is: one at distance 1 scores 3.5 and loses to a
    // monster at 3.
    const double score = d + (b->team == TEAM_CRATE ? 2.5 : 0.0);
    if (!best || score < best_score) {
      best = b;
      best_score = score;
    }
  }
  return best ? best->shared_from_this() : nullptr;
}

void Sim::_attack(Unit& u, const UnitRef& t, Squad* s) {
  // Without a target nothing is spent: neither cooldown nor attack count changes.
  if (!t) return;
  // 1. Cooldown.
  u.cd = u.def_interval() / Defs::ATTACK_HASTE * unit_perk(u, "quick", 1.0);
  ++u.attack_seq;
  // 2. Damage and blessings.
  double dmg = u.dmg;
  if (s) {
    if (int n = s->blessing("might"); n > 0) dmg *= 1.0 + 0.25 * n;
    // Stacks add before dividing: two make a cooldown of 0.7 into 0.5. It has to follow the line
    // that sets `cd`.
    if (int n = s->blessing("haste"); n > 0) u.cd /= 1.0 + 0.2 * n;
  }
  // 3. Veteran.
  if (u.veteran) dmg *= unit_perk(u, "veteran_might", 1.5);
  // 4. Hunters against monsters and crates.
  if (t->team < 0 && u.d && u.d->monster_mult) dmg *= unit_perk(u, "hunter", *u.d->monster_mult);
  // 5. Every n-th shot.
  double chain = 0.0;
  if (u.d && u.d->power_shot) {
    ++u.shots;
    // The perk replaces the fighter's own interval. With 4, the 4th, 8th and 12th shots do double
    // damage; testing n first avoids a remainder by zero.
    const int n = int(unit_perk(u, "quick_shot", *u.d->power_shot));
    if (n > 0 && u.shots % n == 0) {
      dmg *= 2.0;
      chain = unit_perk(u, "pierce_shot", 0.0);
    }
  }
  // 6. A primed strike after a dash.
  if (u.primed) {
    // The next attack uses up the bonus, whether or not it reaches its target.
    u.primed = false;
    dmg *= unit_perk(u, "dash_strike", 1.0);
  }
  // 7. The attack record.
  auto p = std::make_shared<Proj>();
  p->id = _take_id();
  // A shared reference, so the record can still name its attacker after the attacker has left the
  // battle.
  p->src = u.shared_from_this();
  p->src_team = u.team;
  p->target = t;
  p->pos = u.pos;
  // The target's place at the moment of attack, kept beside the reference because the target may
  // move on.
  p->aim = t->pos;
  p->dmg = dmg;
  p->aoe = u.def_aoe() * unit_perk(u, "wide_pots", 1.0);
  p->pierce = (u.d ? u.d->pierce.value_or(0.0) : 0.0) * unit_perk(u, "pierce_len", 1.0);
  p->chain = chain;
  p->splash = unit_perk(u, "splash", 1.0);
  // 8. Stun on every n-th attack.
  if (u.d && u.d->stun_every && *u.d->stun_every > 0) {
    ++u.shots;
    if (u.shots % *u.d->stun_every == 0)
      p->stun = u.d->stun.value_or(0.0) + unit_perk(u, "stun_plus", 0.0);
  }
  // 9. Coin hits.
  if (const int n = int(unit_perk(u, "coin_hits", 0.0)); n > 0) {
    ++u.shots;
    // The coin falls as the attack starts, before the blow or shot has landed.
    if (u.shots % n == 0) _drop("coin", 1, t->pos, 1.4, 0.4);
  }
  // 10. Projectile or blow.
  const std::string_view kind = u.def_proj();
  if (!kind.empty()) {
    p->kind.assign(kind);
    p->speed = u.def_proj_speed() * Defs::PROJ_HASTE;
  } else {
    // A blow has no flight, so it gets this delay where a projectile gets a speed.
    p->timer = Defs::MELEE_DELAY;
  }
  projs.push_back(std::move(p));
}

void Sim::_layout(Squad& s) {
  _order_scratch.clear();
  for (const auto& u : s.units) _order_scratch.push_back(u.get());
  // Short-range fighters come first and so take the inner slots; ids settle the rest, so the same
  // squad always gets the same formation. Sorting a scratch list leaves the order of `s.units`
  // alone.
  std::stable_sort(_order_scratch.begin(), _order_scratch.end(), [](const Unit* a, const Unit* b) {
    const bool ma = a->def_range() <= 2.5, mb = b->def_range() <= 2.5;
    if (ma != mb) return ma;
    return a->id < b->id;
  });
  // A lone fighter stands on the squad's centre; the formula below would put it about 0.62 to the
  // side.
  if (_order_scratch.size() == 1) {
    _order_scratch[0]->slot = Vec2();
    return;
  }
  for (std::size_t i = 0; i < _order_scratch.size(); ++i) {
    // Slots run outwards in a spiral. The root keeps the spacing even as the squad grows: slot 0
    // lies at about 0.62, slot 8 at about 3.03. Each slot turns about 2.4 radians from the last,
    // so neighbours in the order don't line up.
    const double r = 1.05 * m::sqrt(double(i) + 0.35);
    const double a = double(i) * 2.39996;
    _order_scratch[i]->slot = Vec2(m::cos(a), m::sin(a)) * r;
  }
}

}  // namespace qv
