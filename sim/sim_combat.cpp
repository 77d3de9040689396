// Squad battle: attacks in flight and how they land, the one damage routine,
// the one knock-out routine, the end-of-step clean-up with camp respawns, and
// the bust of a squad that lost its last fighter.
#include <algorithm>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

bool is_boss(const Sim::Unit& u) { return u.def_id == "boss"; }

}  // namespace

// ---- attacks in flight ------------------------------------------------------

bool Sim::_hostile(int attacker_team, int body_team) {
  // Teams from 0 up are squads. A negative attacker hurts squads only, while a squad hurts
  // everything but itself, crates included.
  if (attacker_team < 0) return body_team >= 0;
  return body_team != attacker_team;
}

void Sim::_update_projs(double dt) {
  // The size is read anew each round, so a chained attack appended during a landing is still
  // visited in this same pass.
  for (std::size_t i = 0; i < projs.size();) {
    // Held by value: chains append to the list while this one lands.
    ProjRef pr = projs[i];
    Proj& p = *pr;
    // 1. Follow a living target.
    if (p.target && p.target->alive) p.aim = p.target->pos;
    // 2. Flight.
    if (p.speed <= 0.0) {
      // An attack without speed does not travel: it waits out its timer and lands on p.aim, which
      // has followed a living target until then.
      p.timer = count_down(p.timer, dt);
      if (p.timer > 0.0) {
        ++i;
        continue;
      }
    } else {
      const double step = p.speed * dt;
      // The 0.3 is slack on top of one step: at speed 10 and dt 0.05 the attack lands once it is
      // within 0.8 of the aim.
      if (p.pos.distance_to(p.aim) > step + 0.3) {
        p.pos = p.pos.move_toward(p.aim, step);
        ++i;
        continue;
      }
      p.pos = p.aim;
    }
    // Taken out before landing, while i still names it; _chain may append to the list. Index i
    // then names the next attack, so it is not advanced.
    projs.erase(projs.begin() + std::ptrdiff_t(i));

    // 3. Landing.
    Unit* target = p.target.get();
    Vec2 tip;
    bool thrust = false;
    // A thrust needs a living attacker, because its line starts at the attacker's present place. A
    // burst takes precedence over it.
    if (p.pierce > 0.0 && p.src && p.src->alive && p.aoe <= 0.0) {
      const Vec2 dir = p.aim - p.src->pos;
      // Too short a line has no usable direction; the attack then falls through to the plain hit.
      if (dir.length() > 0.05) {
        thrust = true;
        // From (0, 0) with aim (3, 0) and pierce 2, the tip is (5, 0).
        tip = p.aim + dir.normalized() * p.pierce;
      }
    }
    if (p.aoe > 0.0) {
      // a. Burst.
      ev_slam(p.aim, p.aoe, p.kind);
      _units_near(p.aim, p.aoe + 2.5, _area_scratch);
      for (std::size_t j = 0; j < _area_scratch.size(); ++j) {
        Unit& b = *_area_scratch[j];
        if (!b.alive || !_hostile(p.src_team, b.team)) continue;
        if (b.pos.distance_to(p.aim) > p.aoe + b.radius) continue;
        // The aimed-at unit takes the full damage and the others the splash share. Without a
        // target, everybody hit takes the splash share.
        _damage(b, p.dmg * (&b == target ? 1.0 : p.splash), p.src_team, p.src);
      }
    } else if (thrust) {
      // b. Thrust through the line.
      const Vec2 from = p.src->pos;
      _line_damage(from, tip, 0.55, p.dmg, p.src_team, p.src, Defs::HIT_PUSH);
      ev_thrust(from, tip);
      // The slow-down belongs to the target's whole squad, not to one fighter, and is set only
      // between different squads.
      if (target && p.src_team >= 0 && target->team >= 0 && target->team != p.src_team)
        if (Squad* ts = squad(target->team))
          ts->slowed = Defs::HIT_SLOW_TIME * ts->perk("squad_slip", 1.0);
    } else if (target && target->alive) {
      // c. Plain hit.
      _damage(*target, p.dmg, p.src_team, p.src);
      // Set after _damage, so the mark raises later hits and not the one that placed it.
      if (p.kind == "falcon" && p.src && _perk_of(*p.src, "mark", 0.0) > 0.0 && target->alive)
        target->marked = time + MARK_TIME;
      if (p.chain > 0.0) _chain(p);
      // Only attacks with an empty kind slow a squad on a plain hit.
      if (p.kind.empty() && p.src_team >= 0 && target->team >= 0 && target->team != p.src_team)
        if (Squad* ts = squad(target->team))
          ts->slowed = Defs::HIT_SLOW_TIME * ts->perk("squad_slip", 1.0);
      if (p.stun > 0.0 && target->alive && target->team != TEAM_CRATE && !target->is_static()) {
        // The longer hold wins, so a short stun cannot cut a freeze. A stun of 1.0 holds a boss
        // for 0.4.
        target->frozen = std::max(target->frozen, p.stun * (is_boss(*target) ? 0.4 : 1.0));
        ev_stun(*target);
      }
    }
    // 4. A landed attack is gone (already out of the list).
  }
}

void Sim::_chain(const Proj& p) {
  _units_near(p.aim, 5.0, _seek_scratch);
  Unit* best = nullptr;
  double best_d = 0.0;
  for (Unit* b : _seek_scratch) {
    // The unit just hit is left out, or it would be the nearest body to its own place.
    if (!b->alive || b == p.target.get() || !_hostile(p.src_team, b->team)) continue;
    const double d = p.aim.distance_to(b->pos) - b->radius;
    if (d < 3.5 && (!best || d < best_d)) best = b, best_d = d;
  }
  if (!best) return;
  // Fields not set here, such as chain, stun and pierce, keep Proj's defaults. A hit of 100 with
  // chain 0.6 leaps on with 60.
  auto c = std::make_shared<Proj>();
  c->id = _take_id();
  c->kind = p.kind;
  c->src = p.src;
  c->src_team = p.src_team;
  c->target = best->shared_from_this();
  c->pos = p.aim;
  c->aim = best->pos;
  c->speed = p.speed;
  c->dmg = p.dmg * p.chain;
  projs.push_back(std::move(c));
}

// ---- damage -----------------------------------------------------------------

void Sim::_damage(Unit& t, double amount, int src_team, const UnitRef& src, double shove) {
  // 1. Only the living.
  if (!t.alive) return;
  if (!m::is_finite(amount)) {
    // An endless or undefined hit would poison the health and loop the thief's coins.
    log::f("SIM", "hit on unit %d is not a number; ignored", t.id);
    return;
  }
  // ts is the victim's squad and ss the attacker's; each is null for monsters, crates or a hit
  // without a source unit.
  Squad* ts = t.team >= 0 ? squad(t.team) : nullptr;
  Unit* su = src.get();
  Squad* ss = su && su->team >= 0 ? squad(su->team) : nullptr;
  const bool from_monster = src_team == TEAM_MONSTER;

  // 2. Factors, in order.
  if (auto armor = t.def_armor()) amount *= *armor;
  if (ts) {
    if (ts->guard > 0.0) amount *= ts->guard_cut;
    if (ts->beat > 0.0) amount *= ts->beat_cut;
  }
  if (past(t.marked, time)) amount *= 1.08;
  // Below the first perk level the fighter's own perks are not looked up.
  if (ts && t.d && t.level >= Defs::PERK_LEVELS[0]) {
    if (past(ts->idle_time, 0.3)) amount *= _perk_of(t, "braced", 1.0);
    // A source with a projectile counts as a ranged attacker; the spikes in step 4 use the
    // opposite test for melee.
    if (su && !su->def_proj().empty()) amount *= _perk_of(t, "plated", 1.0);
    if (from_monster) amount *= _perk_of(t, "monster_ward", 1.0);
    amount *= _perk_of(t, "bulwark", 1.0);
  }
  if (ts && !ts->perks.empty()) {
    amount *= ts->perk("squad_guard", 1.0);
    if (from_monster) amount *= ts->perk("squad_ward", 1.0);
  }
  if (ss) {
    if (t.frozen > 0.0) amount *= _perk_of(*su, "held_strike", 1.0);
    // The two bonuses are added before multiplying: 0.1 and 0.2 make 1.3 against a monster, not
    // 1.32.
    if (!ss->perks.empty())
      amount *= 1.0 + ss->perk("squad_dmg", 0.0) +
                (t.team == TEAM_MONSTER ? ss->perk("squad_hunt", 0.0) : 0.0);
  }

  // 3. The hurt.
  t.hp -= amount;
  // _kill reads this for the credit, so it must be set before step 12. Spikes and thorns set it on
  // the attacker they hit in the same way.
  t.last_hit_team = src_team;

  // 4. Spear-wall spikes thrown back at a melee attacker.
  if (ts && ts->guard > 0.0 && ts->guard_spikes > 0.0 && shove > 0.0 && su && su->alive &&
      su->team != t.team && su->def_proj().empty())
    _damage(*su, amount * ts->guard_spikes, t.team, nullptr, 0.0);
  // 5. Leech.
  if (ss && su->alive)
    if (int n = ss->blessing("leech"); n > 0)
      su->hp = std::min(su->max_hp, su->hp + amount * 0.05 * n);
  // 6. Thorns.
  if (ts && shove > 0.0 && su && su->alive && su->team == TEAM_MONSTER)
    if (int n = ts->blessing("thorns"); n > 0) _damage(*su, amount * 0.35 * n, t.team, nullptr, 0.0);
  // 7. Knock-back.
  if (su && shove > 0.0 && !t.is_static() && !is_boss(t)) {
    // Spikes and thorns pass no source and a shove of 0, which ends the recursion: a thrown-back
    // hit is neither thrown back again nor pushes.
    const Vec2 away = t.pos - su->pos;
    const double d = away.length();
    // Guards the division by d when both stand on one spot.
    if (d > 0.05) {
      const bool heavy = t.fused || (t.md && t.md->size == "large");
      t.push += away / d * (shove * (heavy ? 0.5 : 1.0));
    }
  }
  // 8. Coins knocked out of a treasure thief.
  if (t.md && t.md->coin_every && *t.md->coin_every > 0.0) {
    // For a thief heal_cd gathers damage towards the next coin. With coin_every 50 and 30 already
    // gathered, a hit of 80 makes 110: two coins fall and 10 stays for the next hit.
    t.heal_cd += amount;
    // A tool or trail rule may hit for an absurd amount; a bound keeps one hit
    // from spilling millions of coins. Real hits knock out a handful at most.
    int spill = 0;
    while (t.heal_cd >= *t.md->coin_every) {
      if (++spill > MAX_THIEF_COINS) {
        log::f("SIM", "thief hit for %.0f: coins capped at %d", amount, MAX_THIEF_COINS);
        // The surplus is discarded as well, or the next hit would go on spilling from it.
        t.heal_cd = 0.0;
        break;
      }
      t.heal_cd -= *t.md->coin_every;
      _drop("coin", 1, t.pos, 1.8, 0.4);
    }
  }
  // 9. Event.
  ev_hit(t, amount, src_team, su ? std::string_view(su->def_id) : std::string_view());
  // 10. Veteran.
  if (su && su->alive && su->d && su->d->veteran_after && !su->veteran) {
    su->dealt += amount;
    // The threshold grows with the fighter's damage: veteran_after 1000 at twice the base damage
    // asks for 2000, before the perk's factor.
    const double need = *su->d->veteran_after * (su->dmg / std::max(1.0, su->d->dmg)) *
                        _perk_of(*su, "veteran_fast", 1.0);
    if (su->dealt >= need) {
      su->veteran = true;
      ev_veteran(*su);
    }
  }
  // 11. Provocation.
  if (t.team == TEAM_MONSTER && (!t.target || !t.target->alive) && !t.returning && su &&
      su->alive)
    t.target = src;
  // 12. Knock-out.
  if (t.hp <= 0.0) _kill(t);
}

// ---- knock-outs -------------------------------------------------------------

void Sim::_kill(Unit& t) {
  // A unit already out must not drop loot or earn credit twice. Its object stays in its list until
  // _cleanup.
  if (!t.alive) return;
  // 1. Out.
  t.alive = false;
  ev_die(t);
  const Vec2 at = t.pos;
  // 2. Splits.
  if (t.md && !t.md->split.empty()) {
    const std::size_t n = t.md->split.size();
    for (std::size_t i = 0; i < n; ++i) {
      // Three children get directions 120 degrees apart, each turned further by a random draw of
      // its own.
      const double a = m::TAU * double(i) / double(n) + rng.randf();
      const Vec2 dir(m::cos(a), m::sin(a));
      UnitRef c = _new_monster(t.md->split[i], map.clear(at + dir * 0.9, 0.5));
      if (!c) continue;
      c->hunts = t.hunts;
      c->boost = t.boost;
      c->soft = t.soft;
      // With boost 1.5 and soft 0.8, 200 health becomes 300 and 20 damage becomes 24: soft weakens
      // the blow but not the body.
      c->max_hp *= t.boost;
      c->hp = c->max_hp;
      c->dmg *= t.boost * t.soft;
      c->push = dir * 5.0;
    }
  }
  // 3. Loot of monsters and crates.
  if (t.team < 0 && t.md) {
    for (const LootEntry& row : t.md->loot) {
      if (rng.randf() > row.chance) continue;
      int n = int(rng.randi_range(row.min, row.max));
      if (row.kind == "gem") {
        // The doublings stack, so 3 gems from a monster become 12 when both apply. Crates do not
        // profit from "gem_rush".
        if (final_stretch()) n *= 2;
        if (mod == "gem_rush" && t.team == TEAM_MONSTER) n *= 2;
      }
      for (int i = 0; i < n; ++i) _drop(row.kind, 1, at, 1.6 + t.radius, 0.3);
    }
  }
  // 4. Credit for a monster's knock-out.
  if (t.team == TEAM_MONSTER && t.last_hit_team >= 0) {
    if (Squad* s = squad(t.last_hit_team)) {
      ++s->stat_monsters;
      if (t.def_id == "boss") ++s->stat_bosses;
      if (t.def_id == "runner") ++s->stat_thieves;
      s->kill_times.push_back(time);
      std::size_t old = 0;
      while (old < s->kill_times.size() && past(time - s->kill_times[old], Defs::RAMPAGE_WINDOW)) ++old;
      // Times are appended in order, so the outdated ones form the front of the list and go in one
      // cut.
      if (old > 0) s->kill_times.erase(s->kill_times.begin(), s->kill_times.begin() + std::ptrdiff_t(old));
      const double need = s->perk("squad_rampage", double(Defs::RAMPAGE_KILLS));
      if (double(s->kill_times.size()) >= need) {
        // Emptied so that the same knock-outs cannot count towards a second rampage.
        s->kill_times.clear();
        ++s->stat_rampages;
        s->rage = std::max(s->rage, Defs::RAMPAGE_TIME);
        ev_rampage(s->idx, s->pos);
      }
      // Each fighter with gem_luck rolls on its own, so one knock-out can yield several gems.
      for (std::size_t i = 0; i < s->units.size(); ++i) {
        const Unit& u = *s->units[i];
        if (!u.d || !u.d->gem_luck) continue;
        const double luck =
            _perk_of(u, "gem_luck", *u.d->gem_luck) * (u.fused ? Defs::FUSE_GEMS : 1.0);
        if (rng.randf() < luck) _drop("gem", 1, at, 1.6, 0.3);
      }
    }
  }
  // 5. Camp respawn.
  if (t.camp >= 0 && t.md && t.md->respawn > 0.0)
    respawns.push_back(Respawn{t.camp, t.def_id, t.md->respawn});
  // 6. A squad's fighter.
  if (t.team >= 0) {
    // Overwritten with every fighter lost; at the bust the last loss decides who is credited.
    if (Squad* s = squad(t.team)) s->last_killer = t.last_hit_team;
    for (int i = 0; i < 2; ++i) _drop("coin", 1, at, 1.4, 0.3);
  }
}

// ---- clean-up ---------------------------------------------------------------

void Sim::_cleanup(double dt) {
  // 1. Fighters that are out leave their squads; empty started squads bust.
  for (std::size_t i = 0; i < squads.size(); ++i) {
    Squad& s = *squads[i];
    if (!s.alive) continue;
    bool dropped = false;
    for (std::size_t j = 0; j < s.units.size();) {
      if (s.units[j]->alive) {
        ++j;
        continue;
      }
      // Must come before the erase, which shifts another fighter into place j.
      _retire(s.units[j]);
      s.units.erase(s.units.begin() + std::ptrdiff_t(j));
      dropped = true;
    }
    if (!dropped) continue;
    _layout(s);
    // Reached only when a fighter left in this step; a squad that has not started may stand empty
    // without a bust.
    if (s.units.empty() && s.started) _bust(s);
  }
  // 2. Dead monsters leave the list.
  for (std::size_t j = 0; j < monsters.size();) {
    if (monsters[j]->alive) {
      ++j;
      continue;
    }
    _retire(monsters[j]);
    monsters.erase(monsters.begin() + std::ptrdiff_t(j));
  }
  // 3. Camp respawns, only inside the storm square.
  for (std::size_t j = 0; j < respawns.size();) {
    respawns[j].timer = count_down(respawns[j].timer, dt);
    if (respawns[j].timer > 0.0) {
      ++j;
      continue;
    }
    // Moved out first, because the erase shifts the list under index j.
    const Respawn r = std::move(respawns[j]);
    respawns.erase(respawns.begin() + std::ptrdiff_t(j));
    // A camp outside the storm square loses this respawn for good: the entry is already gone and
    // is not tried again.
    if (r.camp >= 0 && std::size_t(r.camp) < map.camps.size() &&
        in_storm_square(map.camps[std::size_t(r.camp)].pos))
      _spawn_monster(r.kind, r.camp);
  }
}

// Runs from _cleanup once the last fighter has left. Setting alive to false makes later clean-ups
// pass the squad over, so its hoard is scattered once.
void Sim::_bust(Squad& s) {
  // 1. Out.
  s.alive = false;
  s.bust_time = time;
  s.pending.reset();
  _bust_order.push_back(s.idx);
  // 2. The gem hoard: singles first, then fives for what is above 24.
  const int lost = s.gems;
  s.gems = 0;
  const int big = lost > 24 ? (lost - 24) / 5 : 0;
  // The rounding remainder goes into singles, so nothing is lost: 41 gems make 3 fives and 26
  // singles, 28 make singles only.
  const int ones = lost - 5 * big;
  for (int i = 0; i < ones; ++i) _drop("gem", 1, s.pos, 3.2, 0.4);
  for (int i = 0; i < big; ++i) _drop("gem", 5, s.pos, 3.2, 0.4);
  // 3. Coins (its own count stays).
  const int coins = std::min(8, s.coins / 2);
  // Half the coins, at most 8: 10 coins drop 5, and 16 or more drop 8.
  for (int i = 0; i < coins; ++i) _drop("coin", 1, s.pos, 3.0, 0.4);
  // 4. A key.
  _drop("key", 1, s.pos, 1.5, 0.4);
  // 5. Credit.
  int by = NOBODY;
  // A squad that went bust earlier, even in the same clean-up, gets no credit, and by stays
  // NOBODY.
  if (Squad* k = squad(s.last_killer); k && k->alive) {
    by = k->idx;
    ++k->stat_busts;
  }
  ev_bust(s.idx, s.pos, by);
}

}  // namespace qv
