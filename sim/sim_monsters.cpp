// Squad battle: a monster's step (guarding, leashing, regeneration at home,
// hunting) and the charge, bomb, slam and summon abilities.
#include <algorithm>

#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// Takes one monster through a step: knock-back, freezing, timers, choice of target, leash and
// walking. Several stages return early, so a frozen monster or one busy with an ability never
// reaches the walking code. `_charge` and `_bomb` keep their phase in `state` and `state_t`
// between steps and return true while they own the step; `_boss_tricks` has its own timer and lets
// the monster walk on. Nearby searches share `_seek_scratch`, so a new search overwrites the
// results of the last.
bool has_living(const Sim::UnitRef& t) { return t && t->alive; }

}  // namespace

void Sim::_update_monster(Unit& m, double dt) {
  // 1. Crates and cages stand.
  if (m.is_static() || !m.md) return;
  // 2. Knock-back.
  _shove(m, dt);
  // 3. The treasure thief runs its own way.
  if (m.md->runner) {
    _update_runner(m, dt);
    return;
  }
  // 4. Frozen.
  if (m.frozen > 0.0) {
    // Returning here also holds the attack, retarget and ability timers still until the thaw.
    m.frozen = count_down(m.frozen, dt);
    m.moving = false;
    return;
  }
  // 5. Timers.
  m.cd = count_down(m.cd, dt);
  m.retarget = count_down(m.retarget, dt);
  if (!has_living(m.target)) m.target.reset();
  // 6. Hunting anywhere on the map.
  if (m.hunts) {
    // Home follows a hunter, so the leash below can't pull it back. It also means that a hunter
    // without a target counts as being at home and regenerates.
    m.home = m.pos;
    m.returning = false;
    if (m.retarget <= 0.0 || !m.target) {
      m.retarget = 0.4;
      Unit* best = nullptr;
      double best_d = 0.0;
      for (const auto& s : squads) {
        if (!s->alive) continue;
        for (const auto& u : s->units) {
          if (!u->alive) continue;
          // Squared distance is enough, as it is only compared with other squared distances.
          const double d = m.pos.distance_squared_to(u->pos);
          if (!best || d < best_d) best = u.get(), best_d = d;
        }
      }
      m.target = best ? best->shared_from_this() : nullptr;
    }
    if (m.md->slam_every || m.md->summon_every) _boss_tricks(m, dt);
    if (m.md->charge && _charge(m, dt)) return;
    if (m.md->bomb && _bomb(m, dt)) return;
  }
  // 7. Leash.
  const double from_home = m.pos.distance_to(m.home);
  // It turns back beyond the leash but is released only within 1.5 of home, so it doesn't flip
  // between chasing and returning at the leash's edge.
  if (m.returning) {
    m.target.reset();
    if (from_home < 1.5) m.returning = false;
  } else if (from_home > m.md->leash) {
    m.returning = true;
    m.target.reset();
  } else if (m.retarget <= 0.0) {
    m.retarget = 0.3;
    if (!m.target) {
      _units_near(m.pos, m.md->aggro + 1.0, _seek_scratch);
      Unit* best = nullptr;
      double best_d = 0.0;
      for (Unit* b : _seek_scratch) {
        if (!b->alive || b->team < 0) continue;
        const double d = m.pos.distance_to(b->pos);
        if (d < m.md->aggro && (!best || d < best_d)) best = b, best_d = d;
      }
      if (best) m.target = best->shared_from_this();
    }
  }
  // 8. Where to go.
  Vec2 want = m.home;
  if (m.target) {
    Unit& t = *m.target;
    const Vec2 to = t.pos - m.pos;
    const double dist = to.length();
    m.facing = facing_of(to);
    if (dist - t.radius <= m.md->range) {
      want = m.pos;
      if (m.cd <= 0.0) _attack(m, m.target, nullptr);
    } else if (dist > 0.01) {
      // Aims for a spot at 85% of range from the target's edge, on the monster's own side. With
      // range 2 and target radius 0.45 that is 2.15 from the centre, inside the 2.45 at which it
      // strikes, so it doesn't stop just short.
      want = t.pos + (m.pos - t.pos) / dist * (m.md->range * 0.85 + t.radius);
    }
  } else if (m.pos.distance_to(m.home) <= 0.6) {
    want = m.pos;
    // A fifth of maximum health a second, so from almost nothing to full takes five seconds.
    m.hp = std::min(m.max_hp, m.hp + m.max_hp * 0.2 * dt);
  }
  // 9. Moving.
  const Vec2 gap = want - m.pos;
  const double dist = gap.length();
  if (dist > 0.1) {
    const double sp = m.md->speed * (m.returning ? 1.3 : 1.0);
    const Vec2 dir = gap / dist;
    m.pos = map.push_out(m.pos + dir * std::min(sp * dt, dist), m.radius * 0.8);
    if (!m.target) m.facing = facing_of(dir);
    m.moving = true;
  } else {
    m.moving = false;
  }
}

// ---- abilities --------------------------------------------------------------

bool Sim::_charge(Unit& m, double dt) {
  const ChargeSpec& c = *m.md->charge;
  // State 0 waits for an opening, 1 is the wind-up and 2 the run.
  if (m.state == 0) {
    if (!m.target || m.cd > 0.0) return false;
    const Vec2 to = m.target->pos - m.pos;
    const double dist = to.length();
    if (dist > c.from || dist < 1.0) return false;
    m.state = 1;
    m.state_t = c.windup;
    // The direction is fixed at the wind-up, matching the warning line, so a target can step
    // aside.
    m.roam = to / dist;
    m.facing = facing_of(to);
    m.moving = false;
    ev_warn_line(m.pos, m.pos + m.roam * c.dist, m.radius + 0.5, c.windup);
    return true;
  }
  m.state_t = count_down(m.state_t, dt);
  if (m.state == 1) {
    m.moving = false;
    if (m.state_t <= 0.0) {
      m.state = 2;
      // The run lasts as long as its distance needs: 12 units at speed 8 take 1.5 seconds. The
      // floor of 0.1 avoids dividing by zero.
      m.state_t = c.dist / std::max(c.speed, 0.1);
      m.ability_n = 0;
      m.struck.clear();
    }
    return true;
  }
  // Charging: the last step still runs and strikes before the rest.
  m.pos = map.push_out(m.pos + m.roam * (c.speed * dt), m.radius * 0.8);
  m.moving = true;
  _units_near(m.pos, m.radius + 0.35 + 2.5, _seek_scratch);
  const UnitRef self = m.shared_from_this();
  for (std::size_t i = 0; i < _seek_scratch.size(); ++i) {
    Unit& u = *_seek_scratch[i];
    if (!u.alive || u.team < 0) continue;
    if (m.pos.distance_to(u.pos) > m.radius + u.radius + 0.35) continue;
    // Each fighter is struck at most once per run, though the run overlaps it for several steps.
    if (std::find(m.struck.begin(), m.struck.end(), u.id) != m.struck.end()) continue;
    m.struck.push_back(u.id);
    _damage(u, m.dmg * c.mult, TEAM_MONSTER, self, Defs::HIT_PUSH * 2.5);
    ++m.ability_n;
    // A hit leaves at most 0.12 seconds of running, so the charge ends soon after its first
    // victim.
    m.state_t = std::min(m.state_t, 0.12);
  }
  if (m.state_t <= 0.0) {
    m.state = 0;
    m.cd = c.rest;
  }
  return true;
}

bool Sim::_bomb(Unit& m, double dt) {
  const BombSpec& b = *m.md->bomb;
  if (m.state == 0) {
    if (!m.target || m.pos.distance_to(m.target->pos) > b.near) return false;
    m.state = 1;
    m.state_t = b.fuse;
    m.moving = false;
    // The blast gets the same delay as the monster's own fuse, and its place and damage are fixed
    // now.
    delayed.push_back(Blast{b.fuse, m.pos, b.radius, m.dmg, TEAM_MONSTER, m.shared_from_this(),
                            "firepot"});
    ev_warn_ring(m.pos, b.radius, b.fuse);
    return true;
  }
  m.state_t = count_down(m.state_t, dt);
  m.moving = false;
  if (m.state_t <= 0.0) {
    // Set before `_kill`, so the death isn't recorded against the team that last hit the monster.
    m.last_hit_team = NOBODY;
    _kill(m);
  }
  return true;
}

void Sim::_boss_tricks(Unit& m, double dt) {
  m.ability_t = count_down(m.ability_t, dt);
  if (m.ability_t > 0.0 || !m.target) return;
  const MonsterDef& md = *m.md;
  // With both abilities they alternate, slam first; with one, that one is used each time. The
  // caller must have checked that at least one is set, since its interval is read below without a
  // test.
  const bool summon = !md.slam_every || (md.summon_every && m.ability_n % 2 == 1);
  ++m.ability_n;
  const double factor = m.fury ? 0.6 : 1.0;
  if (summon) {
    m.ability_t = *md.summon_every * factor;
    int living = 0;
    for (const auto& o : monsters)
      if (o->alive && o->team == TEAM_MONSTER) ++living;
    // The timer is already reset, so a crowded field costs the boss this turn. The limit is tested
    // before summoning: 11 living and 3 summoned make 14.
    if (living >= 12 || md.summon.empty()) return;
    const std::size_t n = md.summon.size();
    const Vec2 at = m.pos;
    for (std::size_t i = 0; i < n; ++i) {
      const double a = m::TAU * double(i) / double(n) + rng.randf();
      const Vec2 p = map.clear(at + Vec2(m::cos(a), m::sin(a)) * (m.radius + 2.0), 0.6);
      UnitRef c = _new_monster(md.summon[i], p);
      if (!c) continue;
      c->hunts = true;
      c->boost = m.boost;
      c->soft = m.soft;
      // `boost` raises both health and damage, while `soft` touches damage alone.
      c->max_hp *= m.boost;
      c->hp = c->max_hp;
      c->dmg *= m.boost * m.soft;
    }
    ev_summon(at, m.radius + 2.5);
    return;
  }
  m.ability_t = *md.slam_every * factor;
  const int n = (md.slams > 0 ? md.slams : 3) + (m.fury ? 2 : 0);
  const Vec2 aim = m.target->pos;
  const UnitRef self = m.shared_from_this();
  for (int i = 0; i < n; ++i) {
    Vec2 at = aim;
    // The first slam hits where the target stood at the cast; the others land 2.6 to 5.2 around
    // that point.
    if (i > 0) {
      const double x = rng.randf_range(-1.0, 1.0);
      const double y = rng.randf_range(-1.0, 1.0);
      const double d = rng.randf_range(2.6, 5.2);
      at = aim + Vec2(x, y).normalized() * d;
    }
    // Slams follow each other at 1.0, 1.22, 1.44 seconds and so on.
    const double delay = 1.0 + 0.22 * i;
    delayed.push_back(Blast{delay, at, 2.3, m.dmg * 1.1, TEAM_MONSTER, self, "quake"});
    ev_warn_ring(at, 2.3, delay);
  }
}

}  // namespace qv
