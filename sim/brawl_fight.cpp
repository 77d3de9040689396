// Arena fighting: asks and their shuffled answer, aim and target choice, the
// attack and super kinds, line blows, stuns, heals, the one damage rule and the
// line tests.
#include <algorithm>
#include <cmath>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

namespace {

// An aim that fails this is stored as a zero vector, which _aimed reads as no aim given.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// ---- asks -----------------------------------------------------------------------

bool Brawl::can_fire(int idx) const {
  // Asked twice: when the ask is made and again in _answer, since the step may have changed the
  // knight in between.
  const Hero* h = hero(idx);
  if (!h || !h->unit || !h->alive || h->down || over) return false;
  return h->unit->frozen <= 0.0 && h->ammo >= 1.0 && h->lock <= 0.0 && h->rolling <= 0.0 &&
         !airborne(*h);
}

// Unlike can_fire it looks at neither lock nor rolling, so a super may cut into an attack's
// recovery or a roll.
bool Brawl::can_super(int idx) const {
  const Hero* h = hero(idx);
  if (!h || !h->unit || !h->alive || h->down || over) return false;
  return h->unit->frozen <= 0.0 && h->power >= 1.0 && !airborne(*h);
}

// Puts the attack in line for _answer; true means accepted, not carried out. A hero can hold one
// attack and one super at a time, and a second ask of the same sort is refused, so the first aim
// stands.
bool Brawl::fire(int idx, Vec2 aim) {
  if (!can_fire(idx)) return false;
  for (const Ask& a : _asks)
    if (a.hero == idx && !a.great) return false;
  _asks.push_back(Ask{idx, false, finite(aim) ? aim : Vec2{}});
  return true;
}

bool Brawl::use_super(int idx, Vec2 aim) {
  if (!can_super(idx)) return false;
  for (const Ask& a : _asks)
    if (a.hero == idx && a.great) return false;
  _asks.push_back(Ask{idx, true, finite(aim) ? aim : Vec2{}});
  return true;
}

// Carries out the step's asks in three passes: drop those no longer allowed, shuffle the rest,
// then act.
void Brawl::_answer() {
  if (_asks.empty()) return;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _asks.size(); ++i) {
    const Ask& a = _asks[i];
    // Kept asks are moved to the front in place. The check runs for all of them before any is
    // carried out, so a hero stunned by an earlier ask of this step still gets its own.
    if (a.great ? can_super(a.hero) : can_fire(a.hero)) _asks[kept++] = a;
  }
  _asks.resize(kept);
  // A shuffle from the back, so being asked first gives no edge. With three asks, i is 2 and then
  // 1, and j is drawn from 0 to i. With none or one left the loop makes no draw. The battle's
  // generator is used, so a seed repeats the order.
  for (std::size_t i = kept; i-- > 1;) {
    std::size_t j = std::size_t(rng.randi() % uint32_t(i + 1));
    std::swap(_asks[i], _asks[j]);
  }
  // Carried out from a copy so an ask made meanwhile waits for the next step;
  // the asks are small and the list keeps its room.
  _asking.assign(_asks.begin(), _asks.end());
  _asks.clear();
  for (std::size_t i = 0; i < _asking.size(); ++i) {
    const Ask a = _asking[i];
    if (a.great)
      _do_super(a.hero, a.aim);
    else
      _do_fire(a.hero, a.aim);
  }
  _asking.clear();
}

// ---- aim and targets ------------------------------------------------------------

Brawl::Aim Brawl::_aimed(const Hero& h, Vec2 aim, double reach) const {
  // Turns a raw aim into a unit direction and a strength from 0.25 to 1, which sets how far lobs
  // and placed supers go. An aim of length 0.5 gives 0.5, one of length 3 gives 1. With hardly any
  // aim it picks the nearest enemy, at 4 m with a reach of 8 again 0.5, and failing that the way
  // the hero faces.
  const double len = finite(aim) ? aim.length() : 0.0;
  if (len > 0.05) return Aim{aim / len, std::clamp(len, 0.25, 1.0)};
  if (const Hero* t = nearest_enemy(h, reach + 2.5)) {
    Vec2 d = t->unit->pos - h.unit->pos;
    double dist = d.length();
    if (dist > 0.1) return Aim{d / dist, std::clamp(dist / std::max(reach, 0.1), 0.25, 1.0)};
  }
  return Aim{facing_dir(h.unit->facing), 1.0};
}

// The best target in reach by distance plus a handicap, lowest first. A crate at 2 m scores 10 and
// loses to a knight at 6 m, while the crown holder counts as 3 m closer. Jars are left out, and so
// are shielded crates, the duo partner, anyone airborne and anyone the team cannot see. Null
// without a unit or a target.
Brawl::Hero* Brawl::nearest_enemy(const Hero& h, double reach, bool knights_only) const {
  if (!h.unit) return nullptr;
  const std::vector<HeroRef>& pool = knights_only ? knights : heroes;
  const Vec2 at = h.unit->pos;
  const double r2 = reach * reach;
  Hero* best = nullptr;
  double best_score = 0.0;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    Hero& o = *pool[i];
    // The distance first: it turns away nearly everyone.
    if (!o.alive || !o.unit || o.team == h.team) continue;
    const double d2 = at.distance_squared_to(o.unit->pos);
    if (d2 >= r2 || o.npc == "jar") continue;
    if (duo && h.is_knight() && o.is_knight() && o.team == (h.team ^ 1)) continue;
    if (o.npc == "crate" && o.shield > 0.0) continue;
    if (airborne(o) || !sees(h.team, o.idx)) continue;
    double score = m::sqrt(d2);
    if (o.npc == "crate")
      score += 8.0;
    else if (o.npc == "guard")
      score += 3.0;
    else if (o.idx == crown)
      score -= 3.0;
    else if (o.down)
      score += DOWN_LATER;
    if (!best || score < best_score) {
      best = &o;
      best_score = score;
    }
  }
  return best;
}

// ---- attacks --------------------------------------------------------------------

void Brawl::_do_fire(int idx, Vec2 aim) {
  // Spends the ammo and starts the lock before the blow. The caller has checked can_fire, so this
  // looks just for a hero with a unit.
  Hero* hp = hero(idx);
  if (!hp || !hp->unit) return;
  Hero& h = *hp;
  const Move& row = h.kit.attack;
  const double range = row.range.value_or(0.0);
  const Aim a = _aimed(h, aim, range);
  const Vec2 dir = a.dir;
  h.ammo -= 1.0;
  h.lock = row.lock_or();
  h.quiet = 0.0;
  // Read before reveal is set below, or the hero would count as seen. _amb_now marks blows that
  // land within this call, a swing or thrust; ambush_t outlasts it and is what _shot copies into a
  // projectile.
  if (h.oath == "ambush" && h.in_bush && h.reveal <= 0.0) {
    h.ambush_t = AMBUSH_TIME;
    _amb_now = true;
  } else {
    h.ambush_t = 0.0;
    _amb_now = false;
  }
  h.reveal = REVEAL;
  h.swings += 1;
  h.unit->facing = facing_of(dir);
  h.unit->attack_seq += 1;
  _emit("fire").set("hero", idx).set("id", h.unit->id).set("kind", row.kind).set("dir", dir);

  const Vec2 pos = h.unit->pos;
  if (row.kind == "shot") {
    const int burst = int(row.burst.value_or(1.0));
    // A burst is only put in line here; a single volley leaves at once.
    if (burst > 1)
      _bursts.push_back(Burst{idx, burst, 0.0, dir, h.unit->id});
    else
      _volley(h, row, dir, 1.0);
  } else if (row.kind == "swing") {
    // Counts all the hero's attacks: with stun_every at 3, the third, sixth and ninth are heavy.
    const bool heavy = row.stun_every && *row.stun_every > 0.0 &&
                       h.swings % std::max(1, int(*row.stun_every)) == 0;
    const double reach = range + HERO_R;
    // Half the arc plus 0.12 rad, about 7 degrees, of slack for bodies at its edge. An arc of 90
    // degrees reaches about 52 to each side.
    const double half = m::deg_to_rad(row.arc.value_or(0.0)) / 2.0 + 0.12;
    const double face = facing_of(dir);
    for (std::size_t i = 0; i < heroes.size(); ++i) {
      Hero& o = *heroes[i];
      if (&o == &h || !o.alive || !o.unit || friends(h.team, o.team)) continue;
      if (h.npc == "guard" && !o.is_knight()) continue;
      const Vec2 d = o.unit->pos - pos;
      if (d.length_squared() > reach * reach) continue;
      if (std::abs(m::angle_diff(facing_of(d), face)) > half) continue;
      if (!clear_line(pos, o.unit->pos)) continue;
      const bool landed = _damage(o, row.dmg.value_or(0.0), &h, 1.0, 5.0);
      // A blow that was blocked or dodged does not stun, nor does one that killed.
      if (heavy && landed && o.alive) _stun(o, row.stun.value_or(0.0));
    }
    _emit("swing")
        .set("hero", idx)
        .set("pos", pos)
        .set("dir", dir)
        .set("range", range)
        .set("arc", row.arc.value_or(0.0))
        .set("heavy", heavy);
  } else if (row.kind == "thrust") {
    // The thrust ends at the first wall, and both the blow and its event use that shortened end.
    const Vec2 to = _reach_end(pos, dir, range);
    _line(pos, to, row.width_or(), row.dmg.value_or(0.0), h, 1.0, 5.0);
    _emit("thrust").set("hero", idx).set("from", pos).set("to", to);
  } else if (row.kind == "lob") {
    // _shot starts it 0.6 ahead like a straight shot, so the start is put back to the hero here.
    // The aim's strength sets the distance, and the flight shortens less than that: at strength
    // 0.25 it still takes 70% of the delay.
    ShotRef s = _shot(h, row, dir, 1.0);
    s->lob = true;
    s->from = s->pos = pos;
    s->to = pos + dir * (range * a.strength);
    s->dur = row.delay.value_or(0.0) * (0.6 + 0.4 * a.strength);
    s->radius = row.radius.value_or(0.0);
    _emit("lob")
        .set("id", s->id)
        .set("to", s->to)
        .set("radius", s->radius)
        .set("time", s->dur)
        .set("team", s->team);
  }
  // Cleared so that later damage in the step is not taken for an ambush.
  _amb_now = false;
}

// Makes a projectile and adds it to shots. The returned pointer shares the record, so what a
// caller sets on it, such as lob or steal, holds for the flying shot.
Brawl::ShotRef Brawl::_shot(Hero& h, const Move& row, Vec2 dir, double charge) {
  ShotRef s;
  if (_spare_shots.empty()) {
    s = std::make_shared<Shot>();
  } else {
    // A spent record keeps its hit list's room.
    s = std::move(_spare_shots.back());
    _spare_shots.pop_back();
    // The hit list is moved out before the reset and put back empty, as assigning a fresh Shot
    // would throw its storage away.
    std::vector<int64_t> hit = std::move(s->hit);
    hit.clear();
    *s = Shot{};
    s->hit = std::move(hit);
  }
  s->id = _next_id++;
  s->kind = std::string(row.proj_or());
  s->src = h.idx;
  s->team = h.team;
  // It starts 0.6 ahead of the hero, and left is shortened by the same 0.6, so the full reach is
  // still the range.
  s->pos = h.unit->pos + dir * 0.6;
  s->dir = dir;
  s->speed = row.speed_or();
  s->left = row.range.value_or(0.0) - 0.6;
  s->dmg = row.dmg.value_or(0.0);
  s->width = row.width_or();
  s->pierce = row.pierce;
  s->mend = row.mend.value_or(0.0);
  s->charge = charge;
  s->amb = h.ambush_t > 0.0 && s->kind != "flask";
  shots.push_back(s);
  return s;
}

// spread is the angle between neighbours, centred on dir. Three shots at 10 degrees go to -10, 0
// and 10, two go to -5 and 5.
void Brawl::_volley(Hero& h, const Move& row, Vec2 dir, double charge) {
  const int n = std::max(1, int(row.n.value_or(1.0)));
  const double spread = m::deg_to_rad(row.spread.value_or(0.0));
  for (int i = 0; i < n; ++i) _shot(h, row, dir.rotated(spread * (i - (n - 1) / 2.0)), charge);
}

// ---- supers ---------------------------------------------------------------------

void Brawl::_do_super(int idx, Vec2 aim) {
  Hero* hp = hero(idx);
  if (!hp || !hp->unit) return;
  Hero& h = *hp;
  const Move& row = h.kit.super;
  const double range = row.range.value_or(0.0), radius = row.radius.value_or(0.0);
  const double reach = range + radius;
  const Aim a = _aimed(h, aim, std::max(range, 0.1));
  const Vec2 dir = a.dir;
  // Emptied before the blow: its hits pay power back at SUPER_SHARE, and a later reset would wipe
  // that out.
  h.power = 0.0;
  h.quiet = 0.0;
  h.reveal = REVEAL;
  // A super with neither range nor radius has no direction to show, so the facing stays.
  if (reach > 0.0) h.unit->facing = facing_of(dir);
  // The "power" event follows whatever the blow itself told; it is made in
  // place at the end, as moving one costs about what making it does.
  const int64_t id = h.unit->id;

  const Vec2 pos = h.unit->pos;
  const double dmg = row.dmg.value_or(0.0);
  // Steps of 0.5 m along dir, stopping before a solid point.
  auto advance = [&](double dist) {
    // Moves the unit as well as returning the end. Whole steps only: 4.3 m makes eight steps, so
    // 4.0 m at most. If the first point is solid the hero stays where it was.
    Vec2 p = pos;
    const int steps = int(dist / 0.5);
    for (int k = 1; k <= steps; ++k) {
      Vec2 next = pos + dir * (0.5 * k);
      if (_solid(next, HERO_R)) break;
      p = next;
    }
    h.unit->pos = p;
    return p;
  };
  // Every non-friendly living hero within reach of c.
  auto around = [&](Vec2 c, double r, auto&& each) {
    for (std::size_t i = 0; i < heroes.size(); ++i) {
      Hero& o = *heroes[i];
      if (!o.alive || !o.unit || friends(h.team, o.team)) continue;
      if (o.unit->pos.distance_squared_to(c) > r * r) continue;
      each(o);
    }
  };
  auto friendly = [&](double r, auto&& each) {
    for (std::size_t i = 0; i < heroes.size(); ++i) {
      Hero& o = *heroes[i];
      if (!o.alive || !o.unit || !friends(h.team, o.team)) continue;
      if (o.unit->pos.distance_squared_to(pos) > r * r) continue;
      each(o);
    }
  };
  // Centre of the placed supers, nearer for a weaker aim. Mend, rally and guard work around the
  // hero's own position instead.
  const Vec2 c = pos + dir * (range * a.strength);
  const std::string_view kind = row.kind;
  Vec2 to, at;
  if (kind == "dash") {
    // A dash stopped by something solid hits along the path it really covered.
    to = advance(range);
    _line(pos, to, row.width_or(), dmg, h, SUPER_SHARE, 9.0);
  } else if (kind == "dive") {
    // A dive strikes along its full range with no test for solids, and this branch leaves the
    // unit's position alone.
    to = pos + dir * range;
    _line(pos, to, row.width_or(), dmg, h, SUPER_SHARE, 6.0);
  } else if (kind == "slam") {
    // The hero first goes towards the aimed point, and the slam hits where it stopped, which may
    // be short of it.
    at = range > 0.0 ? advance(pos.distance_to(c)) : c;
    around(at, radius + HERO_R, [&](Hero& o) {
      // _damage also returns true for a blow that knocks out, so alive is asked before pushing or
      // stunning. The same holds for net and guard.
      if (_damage(o, dmg, &h, SUPER_SHARE, 0.0) && o.alive) {
        o.push = o.push + (o.unit->pos - at).normalized() * 9.0;
        _stun(o, row.stun.value_or(0.0));
      }
    });
  } else if (kind == "volley") {
    // Nothing is hit yet. The blow waits in delayed with its centre, damage and owner fixed now,
    // so targets have that long to leave.
    delayed.push_back(Delayed{row.delay.value_or(0.0), c, radius, dmg, idx, h.team,
                              std::string(row.fx_or())});
  } else if (kind == "net") {
    around(c, radius + HERO_R, [&](Hero& o) {
      // The net sets frozen itself and not through _stun, so no "stun" event is told; the "power"
      // event carries the time.
      if (_damage(o, dmg, &h, SUPER_SHARE, 0.0) && o.alive) {
        o.push = Vec2{};
        o.unit->frozen = std::max(o.unit->frozen, row.stun.value_or(0.0));
      }
    });
  } else if (kind == "mend") {
    friendly(radius, [&](Hero& o) {
      // A share of each friend's own max_hp, where rally below heals a flat amount.
      _heal(o, o.unit->max_hp * row.heal.value_or(0.0), &h);
      o.unit->frozen = 0.0;
      o.slow = 0.0;
    });
  } else if (kind == "sprint") {
    h.haste = row.time.value_or(0.0);
    h.ammo = AMMO;
  } else if (kind == "rally") {
    friendly(radius, [&](Hero& o) {
      o.haste = std::max(o.haste, row.time.value_or(0.0));
      _heal(o, row.heal.value_or(0.0), &h);
    });
  } else if (kind == "guard") {
    // guard_cut is a factor on damage taken while the guard lasts, so a row without one cuts
    // nothing.
    h.guard = row.time.value_or(0.0);
    h.guard_cut = row.cut.value_or(1.0);
    around(pos, radius + HERO_R, [&](Hero& o) {
      if (_damage(o, 300.0, &h, SUPER_SHARE, 0.0) && o.alive)
        o.push = o.push + (o.unit->pos - pos).normalized() * row.push.value_or(0.0);
    });
  } else if (kind == "bargain") {
    const int n = std::max(1, int(row.n.value_or(1.0)));
    const double spread = m::deg_to_rad(row.spread.value_or(0.0));
    for (int i = 0; i < n; ++i)
      _shot(h, row, dir.rotated(spread * (i - (n - 1) / 2.0)), SUPER_SHARE)->steal = true;
  }
  h.unit->attack_seq += 1;
  BattleEvent& ev = _emit("power");
  ev.set("kind", row.kind).set("squad", idx).set("hero", idx).set("id", id);
  // The keys and their order here must stay those of POWER_KEYS for the kind, or event_fits
  // refuses the event.
  if (kind == "dash" || kind == "dive")
    ev.set("from", pos).set("to", to).set("width", row.width_or());
  else if (kind == "slam")
    ev.set("pos", at).set("radius", radius).set("fx", row.fx_or());
  else if (kind == "volley")
    ev.set("pos", c)
        .set("radius", radius)
        .set("delay", row.delay.value_or(0.0))
        .set("fx", row.fx_or())
        .set("from", pos);
  else if (kind == "net")
    ev.set("pos", c).set("radius", radius).set("from", pos).set("time", row.stun.value_or(0.0));
  else if (kind == "mend" || kind == "rally")
    ev.set("pos", pos).set("radius", radius);
  else if (kind == "sprint")
    ev.set("pos", pos).set("radius", 2.5);
  else if (kind == "guard")
    ev.set("pos", pos).set("radius", radius).set("time", row.time.value_or(0.0));
  else if (kind == "bargain")
    ev.set("pos", pos).set("radius", 2.5).set("dir", dir);
}

// ---- blows ----------------------------------------------------------------------

void Brawl::_line(Vec2 a, Vec2 b, double width, double dmg, Hero& by, double charge,
                  double shove) {
  // Strikes each enemy within width plus a body's radius of the segment. t is the nearest point
  // along it: from (0,0) to (4,0), a hero at (5,1) gives 20/16, held to 1, and is measured from
  // the end. The floor on l2 covers a segment of no length, as when a thrust meets a wall at once.
  const Vec2 ab = b - a;
  const double l2 = std::max(ab.length_squared(), 0.0001);
  const double reach = width + HERO_R;
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    Hero& o = *heroes[i];
    if (!o.alive || !o.unit || friends(by.team, o.team)) continue;
    const double t = std::clamp((o.unit->pos - a).dot(ab) / l2, 0.0, 1.0);
    if (o.unit->pos.distance_squared_to(a + ab * t) <= reach * reach)
      _damage(o, dmg, &by, charge, shove);
  }
}

void Brawl::_stun(Hero& h, double secs) {
  if (h.npc == "crate" || !h.unit) return;
  // The longer stun wins; stuns do not add up.
  h.unit->frozen = std::max(h.unit->frozen, secs);
  _emit("stun").set("id", h.unit->id).set("hero", h.idx);
}

void Brawl::_heal(Hero& o, double amount, Hero* by) {
  if (o.down || !o.unit || !std::isfinite(amount)) return;
  // Just the missing hp is given and counted, so healing the unhurt earns nothing. A negative
  // amount ends at the next line.
  const double got = std::min(amount, o.unit->max_hp - o.unit->hp);
  if (got <= 0.0) return;
  o.unit->hp += got;
  if (by) {
    by->healed += got;
    // Healing others charges the super: 500 hp at a kit charge of 2000 adds a quarter. Healing
    // oneself does not.
    if (by != &o) by->power = std::min(1.0, by->power + got / by->kit.charge);
  }
  _emit("heal").set("id", o.unit->id).set("hero", o.idx).set("amount", got).set("pos", o.unit->pos);
}

// The one way damage is dealt: refusals first, then factors, plate, hp, credit, and last the
// knock-out. True means the blow went through, and callers hang stuns and pushes on it. by is null
// for damage with no hero behind it.
bool Brawl::_damage(Hero& o, double amount, Hero* by, double charge, double shove) {
  if (!std::isfinite(amount) || !std::isfinite(charge) || !std::isfinite(shove)) {
    log::line("brawl", "a blow of an amount that is not a finite number is ignored");
    return false;
  }
  if (!o.alive || !o.unit || !o.unit->alive || over || airborne(o)) return false;
  if (duo && by && by != &o && friends(by->team, o.team)) return false;
  Unit& u = *o.unit;
  if (o.shield > 0.0) {
    _emit("blocked").set("id", u.id).set("hero", o.idx).set("pos", u.pos);
    return false;
  }
  // Damage that is neither a hero's nor from the sky cannot be dodged, passes the plate by and
  // does not set off the "stand" oath.
  const bool aimed = by || _from_sky;
  // rolling runs down from ROLL_TIME, so this is the first ROLL_SAFE seconds of a roll. If a roll
  // took 0.5 s with 0.3 s of cover, hits would count again at 0.2 left.
  if (aimed && o.rolling > ROLL_TIME - ROLL_SAFE) {
    _emit("dodged").set("id", u.id).set("hero", o.idx).set("pos", u.pos);
    return false;
  }
  // The kit's armor is a factor, unlike o.armor below, which is a pool that gets used up.
  amount *= o.kit.armor_or();
  if (by) {
    amount *= 1.0 + MIGHT * by->stacks("might");
    if (by->oath == "wrath" && by->alive && by->unit &&
        by->unit->hp < by->unit->max_hp * OATH_WRATH_AT)
      amount *= OATH_WRATH_DMG;
    // Applies between bots and the one human knight. ease blends each factor from 1, at 0, to its
    // full value, at 1; half way applies half the change.
    if (ease > 0.0 && human >= 0 && o.is_knight() && by->is_knight()) {
      if (o.idx == human && by->is_bot)
        amount *= 1.0 + (EASE_TAKEN - 1.0) * ease;
      else if (by->idx == human && o.is_bot)
        amount *= 1.0 + (EASE_DEALT - 1.0) * ease;
    }
    if (by->oath == "plunder" && o.npc == "crate") amount *= OATH_PLUNDER_HIT;
    if (_amb_now && o.is_knight()) {
      amount *= OATH_AMBUSH;
      _emit("ambush").set("hero", by->idx).set("on", o.idx).set("pos", u.pos);
    }
  }
  if (o.guard > 0.0) amount *= o.guard_cut;
  double plate = 0.0;
  // Plate takes damage one for one before hp: 100 plate against 250 leaves 150, and the "hit"
  // event tells 250 in all, 100 of it plate.
  if (aimed && o.armor > 0.0 && !o.down) {
    plate = std::min(o.armor, amount);
    o.armor -= plate;
    amount -= plate;
    if (by && by->is_knight()) by->dealt += plate;
  }
  // Compared after the plate has taken its share, and used once. The blow returns false, so no
  // "hit" is told and no stun follows, but the plate it broke stays broken.
  if (amount >= u.hp && aimed && o.oath == "stand" && !o.stand_used && !o.down) {
    o.stand_used = true;
    u.hp = std::max(u.hp, u.max_hp * OATH_STAND_HP);
    o.shield = OATH_STAND_SAFE;
    o.quiet = 0.0;
    o.reveal = REVEAL;
    _emit("stand").set("hero", o.idx).set("id", u.id).set("pos", u.pos);
    return false;
  }
  // Held to the hp left, so a huge blow on a nearly fallen target earns no more credit, leech or
  // power than it took.
  amount = std::min(amount, u.hp);
  u.hp -= amount;
  if (by && by->alive && by->unit) {
    const int leech = by->stacks("leech");
    if (leech > 0) by->unit->hp = std::min(by->unit->max_hp, by->unit->hp + amount * LEECH * leech);
  }
  o.quiet = 0.0;
  o.reveal = REVEAL;
  // Must be set before _down and _fall below, which read it for the credit.
  o.last_by = by ? by->idx : -1;
  u.last_hit_team = o.last_by;
  // When idea is set, blows on anything but a knight give no dealt, no power and no shove.
  if (by && !(!idea.empty() && !o.is_knight())) {
    by->dealt += amount;
    // 400 damage at charge 1 and a kit charge of 2000 fills a fifth of the super. Plate is already
    // taken off, so it charges nothing.
    double gain = amount * charge / by->kit.charge;
    if (by->oath == "falcon") gain *= OATH_FALCON_POWER;
    by->power = std::min(1.0, by->power + gain);
    if (shove > 0.0 && by->unit) {
      const Vec2 d = u.pos - by->unit->pos;
      if (d.length_squared() > 0.05 * 0.05) o.push = o.push + d.normalized() * shove;
    }
  }
  _emit("hit")
      .set("id", u.id)
      .set("hero", o.idx)
      .set("pos", u.pos)
      .set("dmg", amount + plate)
      .set("plate", plate)
      .set("by", o.last_by)
      .set("src", by ? std::string_view(by->def_id) : std::string_view());
  // After the "hit" event, so listeners hear the blow before the "down" or "die" it caused. Going
  // down needs a partner who is up; a knight already down falls for good.
  if (u.hp <= 0.0) {
    const Hero* mate = mate_of(o.idx);
    if (duo && o.is_knight() && !o.down && mate && up(*mate))
      _down(o);
    else
      _fall(o);
  }
  return true;
}

// ---- line tests ------------------------------------------------------------------

namespace {

// Tests points less than 0.45 apart along a line and stops at the first that fails. The start is
// not tested, the end when with_end asks for it. One metre makes n 3, so points at a third and two
// thirds. A line shorter than 0.45 without its end tests nothing and passes.
template <class F>
bool samples(Vec2 a, Vec2 b, bool with_end, F&& clear) {
  const int n = int((b - a).length() / 0.45) + 1;
  const int last = with_end ? n : n - 1;
  for (int i = 1; i <= last; ++i)
    if (!clear(a + (b - a) * (double(i) / n))) return false;
  return true;
}

}  // namespace

// For sight and blows, with a thin probe. The end is left out, so a target hugging a wall is not
// hidden by its own spot.
bool Brawl::clear_line(Vec2 a, Vec2 b) {
  return samples(a, b, false, [&](Vec2 p) { return !map.blocked(p, 0.12, true); });
}

// The same line for something slightly wider than a hero's body.
bool Brawl::wide_line(Vec2 a, Vec2 b) {
  return samples(a, b, false, [&](Vec2 p) { return !map.blocked(p, HERO_R + 0.1, true); });
}

bool Brawl::walk_line(Vec2 a, Vec2 b) {
  // Uses _solid in place of the map's own test and includes the end, since a walker has to be able
  // to stand there.
  return samples(a, b, true, [&](Vec2 p) { return !_solid(p, 0.5); });
}

// The last clear point along dir in steps of 0.4, or from itself when the first is blocked. Part
// steps are dropped: a reach of 2.1 ends at 2.0.
Vec2 Brawl::_reach_end(Vec2 from, Vec2 dir, double reach) {
  Vec2 p = from;
  const int steps = int(reach / 0.4);
  for (int k = 1; k <= steps; ++k) {
    Vec2 next = from + dir * (0.4 * k);
    if (map.blocked(next, 0.12, true)) break;
    p = next;
  }
  return p;
}

}  // namespace qv
