// Arena hero upkeep: timers, refills and regeneration, walking with sliding,
// rolls and knock-back, the ground under a hero, the crawl of a downed knight,
// gems respawns, falls from the sky, whirlwind throws and the vendetta clock.
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

namespace {

double down_to_zero(double v, double dt) { return std::max(0.0, v - dt); }

// Turns a facing toward a target angle by a share of the shortest way.
double turn(double facing, double target, double share) {
  // With a share of 0.25, going from 3.0 to -3.0 crosses the wrap: the short way is about +0.28,
  // so the result is about 3.07.
  return m::wrap_angle(facing + m::angle_diff(facing, target) * share);
}

}  // namespace

double Brawl::walk_speed(const Hero& h) const {
  const std::string_view oath = h.oath;  // compared by length first
  // The factors multiply, so they partly cancel when they meet: haste and slow together give 1.3 *
  // 0.6 = 0.78 of the kit's speed.
  double s = h.kit.speed;
  if (h.haste > 0.0) s *= 1.3;
  if (h.slow > 0.0) s *= 0.6;
  s *= 1.0 + SWIFT * h.stacks("swift");
  if (h.bogged) s *= 0.6;
  if (h.wading) s *= WADE;
  if (h.soaked)
    s *= MapData::FLOOD_WADE;
  else if (h.on_bed)
    s *= MapData::BED_SPEED;
  // At most one oath factor applies. A storm knight outside the safe area gets 1.2, and the 1.12
  // for a closing storm is left for when he stands inside.
  if (oath == "ambush" && h.in_bush)
    s *= 1.2;
  else if (oath == "storm" && h.unit && !safe(h.unit->pos))
    s *= 1.2;
  else if (oath == "storm" && closing)
    s *= 1.12;
  return s;
}

std::string_view Brawl::_ground(Hero& h) const {
  const Vec2 p = h.unit->pos;
  // The last zone is reused while the position is bit for bit the same, which spares a map lookup
  // for heroes standing still. A bit comparison can at worst ask again, as for 0.0 against -0.0.
  // The caller must make sure h.unit is set.
  const bool same = h.ground_known && std::bit_cast<uint64_t>(p) == std::bit_cast<uint64_t>(h.ground_at);
  if (!same) {
    h.ground = map.zone_at(p);
    h.ground_at = p;
    h.ground_known = true;
  }
  return h.ground;
}

// Tries the whole step, then its x part, then its y part, which is what makes a unit slide along a
// wall instead of sticking to it. Where both parts are free but the diagonal is not, x wins. If
// nothing fits, the unit stays put.
void Brawl::_walk(Unit& u, Vec2 d) {
  const Vec2 to = u.pos + d;
  const double r = u.radius;
  if (!_solid(to, r)) {
    u.pos = to;
  } else if (!_solid(Vec2(to.x, u.pos.y), r)) {
    u.pos.x = to.x;
  } else if (!_solid(Vec2(u.pos.x, to.y), r)) {
    u.pos.y = to.y;
  } else if (last_mode() && !map.blocked(to, r, true) && !map.blocked(u.pos, r, true) &&
             _solid(u.pos, r)) {
    // Caught inside a crate, a jar or a camel: walk out of it.
    u.pos = to;
  }
}

// Runs one step for one hero. The early states each return, so the timers, refills and movement
// further down stand still while a hero is out, falling, flying, under ground or down. The order
// of the states is therefore also their priority.
void Brawl::_hero(Hero& h, double dt) {
  if (!h.unit) return;
  Unit& u = *h.unit;
  const std::string_view npc = h.npc, oath = h.oath;  // compared by length first
  // 1. crates and jars
  if (npc == "crate" || npc == "jar") {
    if (!h.alive && idea == "souq") _restack(h, dt);
    return;
  }
  // 2. out of the battle
  if (!h.alive) {
    if (last_mode()) {
      if (h.is_knight()) _vendetta(h, dt);
      return;
    }
    if (!h.is_knight()) return;
    h.respawn_t -= dt;
    if (h.respawn_t <= TIME_EPS) {
      _stand(h);
      _carry(h);
      h.shield = SHIELD;
      _emit("back").set("hero", h.idx).set("id", h.unit->id).set("pos", h.unit->pos);
    }
    return;
  }
  // 3. falling from the sky
  if (h.falling > 0.0) {
    h.falling -= dt;
    u.moving = false;
    if (h.falling <= TIME_EPS) {
      h.falling = 0.0;
      _emit("land").set("hero", h.idx).set("id", u.id).set("pos", u.pos);
    }
    return;
  }
  // 4. thrown by a wind
  if (h.flying > 0.0) {
    h.flying -= dt;
    // The floor keeps both divisions by dur finite when the flight time is zero.
    const double dur = std::max(h.fly_dur, 0.01);
    const Vec2 span = h.fly_to - h.fly_from;
    // The position comes from the time left, not from added steps: with dur 1.0 and 0.25 left, the
    // hero is three quarters of the way along.
    u.pos = h.fly_from + span * (1.0 - std::clamp(h.flying / dur, 0.0, 1.0));
    u.moving = false;
    h.vel = span / dur;
    if (h.flying <= TIME_EPS) {
      h.flying = 0.0;
      // The flight may end up to TIME_EPS early or overshoot, so the exact landing point is
      // written here.
      u.pos = h.fly_to;
      h.vel = Vec2{};
      _emit("wind_land").set("hero", h.idx).set("id", u.id).set("pos", u.pos);
      // Landing on or beside a tunnel mouth leaves it disarmed, so a throw does not run straight
      // into a descent.
      h.mouth_armed = map.mouth_near(u.pos, MapData::MOUTH_R + 0.7) < 0;
      if (oath == "wind") {
        _emit("shock").set("hero", h.idx).set("pos", u.pos).set("radius", OATH_WIND_R);
        h.haste = std::max(h.haste, OATH_WIND_HASTE);
        const double reach = OATH_WIND_R + HERO_R;
        for (std::size_t i = 0; i < heroes.size(); ++i) {
          Hero& o = *heroes[i];
          // Jars are spared by the shock, while crates and guards in reach are hit like knights.
          if (&o == &h || !o.alive || !o.unit || o.npc == "jar") continue;
          if (o.unit->pos.distance_squared_to(u.pos) > reach * reach) continue;
          _damage(o, OATH_WIND_DMG, &h, 0.5, 7.0);
        }
      }
    }
    return;
  }
  // 5. under ground
  if (h.under > 0.0) {
    _passage(h, dt);
    return;
  }
  // 6. downed
  if (h.down) {
    _crawl(h, dt);
    return;
  }
  // 7. timers
  h.wind_cd = down_to_zero(h.wind_cd, dt);
  h.shield = down_to_zero(h.shield, dt);
  h.lock = down_to_zero(h.lock, dt);
  h.reveal = down_to_zero(h.reveal, dt);
  h.haste = down_to_zero(h.haste, dt);
  h.guard = down_to_zero(h.guard, dt);
  h.slow = down_to_zero(h.slow, dt);
  h.quiet += dt;
  h.roll_cd = down_to_zero(h.roll_cd, dt);
  h.ambush_t = down_to_zero(h.ambush_t, dt);
  // 8. the guard's watch, or the super filling by time and the iron plates
  if (npc == "guard") {
    _watch(h, dt);
  } else if (last_mode()) {
    // Without the oath, power goes from 0 to 1 in POWER_FILL seconds; the falcon factor scales
    // that rate, and the cap holds it at 1.
    h.power = std::min(1.0, h.power + dt / POWER_FILL * (oath == "falcon" ? OATH_FALCON_POWER : 1.0));
    if (oath == "iron" && h.armor < ARMOR * OATH_IRON_PLATES) {
      // The plate clock advances while armor is below the oath's limit. One ARMOR is added per
      // full period, cut off at the limit when less than a plate is missing.
      h.plate_t += dt;
      if (h.plate_t >= OATH_IRON_EVERY - TIME_EPS) {
        h.plate_t = 0.0;
        h.armor = std::min(ARMOR * OATH_IRON_PLATES, h.armor + ARMOR);
        _emit("plate").set("hero", h.idx).set("id", u.id).set("pos", u.pos);
      }
    }
  }
  if (!h.alive || h.unit.get() != &u) return;  // a guard's strike cannot fell it, but be sure
  // 9. wrath, taken before the refills
  const bool wroth = oath == "wrath" && u.hp < OATH_WRATH_AT * u.max_hp;
  // 10. healing kit
  if (h.mending > 0.0) {
    h.mending -= dt;
    const double share = oath == "water" ? OATH_WATER_KIT : KIT_HEAL;
    // The kit's share is spread evenly over KIT_TIME. For example, with max_hp 100, a share of 0.4
    // and a KIT_TIME of 2, a step of 0.1 gives 2 health.
    u.hp = std::min(u.max_hp, u.hp + u.max_hp * share / KIT_TIME * dt);
    if (h.mending <= TIME_EPS) h.mending = 0.0;
  }
  // 11. ammunition
  if (h.ammo < AMMO) {
    // kit.reload is the time for one unit of ammunition, so dt / reload is the fraction gained;
    // the bonuses below multiply it.
    double rate = dt / h.kit.reload;
    if (h.haste > 0.0) rate *= 1.35;
    rate *= 1.0 + HASTE * h.stacks("haste");
    if (wroth) rate *= OATH_WRATH_RELOAD;
    h.ammo = std::min(AMMO, h.ammo + rate);
  }
  // 12. regeneration
  const double calm = oath == "water" ? OATH_WATER_QUIET : QUIET;
  if (h.quiet >= calm - TIME_EPS && u.hp < u.max_hp)
    u.hp = std::min(u.max_hp, u.hp + u.max_hp * REGEN * dt);
  // 13. movement
  const Vec2 before = u.pos;
  // Frost beats a roll and a roll beats walking. Frost also drops the roll and the walking speed,
  // so the hero starts from rest when it thaws.
  if (u.frozen > 0.0) {
    u.frozen = down_to_zero(u.frozen, dt);
    u.moving = false;
    h.walk = Vec2{};
    h.rolling = 0.0;
  } else if (h.rolling > 0.0) {
    h.rolling = down_to_zero(h.rolling, dt);
    _walk(u, h.roll_dir * (ROLL_SPEED * dt));
    // Leaves a running speed behind, so the hero comes out of the roll moving and eases toward the
    // input from there.
    h.walk = h.roll_dir * h.kit.speed;
    u.moving = true;
    if (idea == "ford" && map.in_shallows(u.pos)) {
      h.rolling = 0.0;
      h.walk *= WADE;
    }
  } else {
    h.walk = h.walk.move_toward(h.move * walk_speed(h), ACCEL * dt);
    // Below 0.6 the unit does not move, but h.walk keeps growing from step to step, so a start
    // from rest is delayed a little, not blocked.
    u.moving = h.walk.length_squared() > 0.6 * 0.6;
    if (u.moving) _walk(u, h.walk * dt);
    // The exponential share makes the turn independent of the step length; at dt 0.05 it covers
    // about half the remaining angle. While h.lock runs, the facing is left alone.
    if (h.move.length_squared() > 0.1 * 0.1 && h.lock <= 0.0)
      u.facing = turn(u.facing, facing_of(h.move), 1.0 - m::exp(-14.0 * dt));
  }
  // 14. knock-back
  _knock_back(h, dt);
  // 15.
  h.vel = (u.pos - before) / std::max(dt, 0.0001);
  // 16. the ground
  const std::string_view zone = _ground(h);
  // These flags are set after the movement and describe the new position; walk_speed reads them on
  // the next step.
  h.in_bush = zone == "reeds" || in_smoke(u.pos) || (sand && in_sand(u.pos));
  h.bogged = zone == "quicksand";
  h.wading = !idea.empty() && idea == "ford" && map.in_shallows(u.pos);
  // The zone answers "bed" wherever the flow is and no reeds or quicksand lie.
  if (flood) h.on_bed = zone == "bed" || (!zone.empty() && map.flow_at(u.pos).z >= 0.0);
  // 17. whirlwinds
  if (h.is_knight() && h.wind_cd <= 0.0 && u.frozen <= 0.0) {
    for (std::size_t i = 0; i < winds.size(); ++i) {
      if (u.pos.distance_squared_to(winds[i]) > WIND_R * WIND_R) continue;
      _throw(h, winds[i]);
      break;
    }
  }
  // 18. the town's tunnel mouths, for a knight the wind did not take
  if (aflaj && h.is_knight() && h.flying <= 0.0) _mouths(h, dt);
}

void Brawl::_knock_back(Hero& h, double dt) {
  if (h.push.length_squared() > 0.2 * 0.2) {
    _walk(*h.unit, h.push * dt);
    // The push fades by a factor of e every seventh of a second, so 0.1 seconds leaves about half.
    // Below 0.2 it is cut to zero, as decay alone would not reach it.
    h.push *= m::exp(-7.0 * dt);
  } else {
    h.push = Vec2{};
  }
}

void Brawl::_crawl(Hero& h, double dt) {
  Unit& u = *h.unit;
  // A downed knight does not reach the timers in _hero, so the ones that should still run are
  // counted here. Haste, guard and the roll cooldown stay frozen meanwhile.
  h.reveal = down_to_zero(h.reveal, dt);
  h.slow = down_to_zero(h.slow, dt);
  h.shield = down_to_zero(h.shield, dt);
  h.quiet += dt;
  // The bleeding takes DOWN_POOL of max_hp over bleed_max seconds: with 100, 0.5 and 10, that is 5
  // health per second.
  u.hp -= u.max_hp * DOWN_POOL / h.bleed_max * dt;
  if (u.hp <= 0.0) {
    u.hp = 0.0;
    // Returning right after the fall keeps the movement below from touching a knight who is out.
    _fall(h);
    return;
  }
  const Vec2 before = u.pos;
  if (u.frozen > 0.0) {
    u.frozen = down_to_zero(u.frozen, dt);
    h.walk = Vec2{};
  } else {
    double speed = h.kit.speed * CRAWL * (h.bogged ? 0.6 : 1.0);
    h.walk = h.walk.move_toward(h.move * speed, ACCEL * dt);
    if (h.walk.length_squared() > 0.05 * 0.05) _walk(u, h.walk * dt);
    if (h.move.length_squared() > 0.1 * 0.1)
      u.facing = turn(u.facing, facing_of(h.move), 1.0 - m::exp(-6.0 * dt));
  }
  u.moving = h.walk.length_squared() > 0.3 * 0.3;
  _knock_back(h, dt);
  h.vel = (u.pos - before) / std::max(dt, 0.0001);
  const std::string_view zone = _ground(h);
  h.in_bush = zone == "reeds" || in_smoke(u.pos);
  h.bogged = zone == "quicksand";
}

// Picks the direction of the throw from the input, else the current walk, else the way to the
// zone's centre, then looks for a landing spot along it and starts the flight that _hero carries
// out.
void Brawl::_throw(Hero& h, Vec2 w) {
  Unit& u = *h.unit;
  Vec2 way;
  if (h.move.length_squared() > 0.3 * 0.3) {
    way = h.move;
  } else if (h.walk.length_squared() > 0.5 * 0.5) {
    way = h.walk;
  } else {
    const Vec2 goal = zones.empty() ? Vec2{}
                                    : zones[size_t(std::min<int>(zone_i, int(zones.size()) - 1))].c;
    // Within 2 units of the centre the difference is too short to give a useful direction, so the
    // facing is used.
    way = goal.distance_squared_to(u.pos) > 2.0 * 2.0 ? goal - u.pos : facing_dir(u.facing);
  }
  way = way.normalized();
  const bool oath = h.oath == "wind";
  std::optional<Vec2> to;
  // Searches from far to near in steps of 1 and stops at the first fit: a reach of 9 tries 9, 8, 7
  // and 6.
  for (double k = wind_reach() * (oath ? OATH_WIND_FAR : 1.0); k >= 6.0 && !to; k -= 1.0) {
    const Vec2 p = w + way * k;
    if (!can_land(p)) continue;
    bool apart = true;
    // A landing spot too close to a whirlwind, this one included, would risk another throw.
    for (std::size_t i = 0; i < winds.size() && apart; ++i)
      apart = p.distance_squared_to(winds[i]) >= (WIND_R + 1.5) * (WIND_R + 1.5);
    if (apart) to = p;
  }
  if (!to) {
    if (!last_mode()) {
      // The cooldown starts even without a throw, which stops the search from running again on the
      // next step.
      h.wind_cd = WIND_CD;
      return;
    }
    // In the last mode a throw is not refused: the nearest distance is taken, passed through
    // map.clear.
    to = map.clear(w + way * 6.0, 1.0);
  }
  h.fly_from = u.pos;
  h.fly_to = *to;
  // Both start equal, which makes the first interpolated position the starting point.
  h.fly_dur = h.flying = WIND_FLY;
  h.wind_cd = oath ? OATH_WIND_CD : WIND_CD;
  h.rolling = 0.0;
  h.walk = h.push = Vec2{};
  h.flights += 1;
  u.facing = facing_of(way);
  _emit("wind")
      .set("hero", h.idx)
      .set("id", u.id)
      .set("from", h.fly_from)
      .set("to", h.fly_to)
      .set("time", WIND_FLY);
}

void Brawl::_vendetta(Hero& h, double dt) {
  if (h.vendetta <= 0.0) return;
  h.vendetta -= dt;
  const Hero* on = hero(h.vendetta_on);
  // The clock ends early when its target is gone or out, or when few enough are standing. Setting
  // it to zero makes the first line return from then on, so the event is sent once.
  if (h.vendetta <= TIME_EPS || standing() <= RETURN_LEFT || !on || !on->alive) {
    h.vendetta = 0.0;
    _emit("vendetta_end").set("hero", h.idx);
  }
}

}  // namespace qv
