// Two rules of the last-knight battle that run without anybody's input: an
// avenged knight coming back from the sky, and the guards keeping watch over
// their posts.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

void Brawl::_returns(double dt) {
  for (std::size_t i = 0; i < knights.size(); ++i) {
    Hero& h = *knights[i];
    if (h.back_t <= 0.0) continue;
    h.back_t -= dt;
    if (h.back_t > TIME_EPS) continue;
    // The clock is cleared before the tests, so a return that comes due after the battle, or for a
    // knight already alive, is dropped and not kept for later.
    h.back_t = 0.0;
    if (over || h.alive) continue;

    const Zone& z = zones[size_t(std::min<int>(zone_i, int(zones.size()) - 1))];
    // Keeps 3 units inside the smaller of the zone and the present storm square, with a floor of
    // 2.
    const double room = std::max(2.0, std::min(z.half, storm_half) - 3.0);
    // This spot stands if none of the 30 draws can be landed on.
    Vec2 best = map.clear(z.c, 1.2);
    double best_d = -1.0;
    for (int t = 0; t < 30; ++t) {
      // Separate statements fix x before y; as arguments of one call their order would be
      // unspecified and the draws could differ between compilers.
      const double x = rng.randf_range(-room, room);
      const double y = rng.randf_range(-room, room);
      const Vec2 p = z.c + Vec2(x, y);
      if (!can_land(p) || !safe(p, 2.0)) continue;
      // The cap makes all spots 60 or more from the living equal, and the first such draw wins.
      double d = 60.0;
      for (std::size_t k = 0; k < knights.size(); ++k) {
        const Hero& o = *knights[k];
        if (o.alive && o.unit) d = std::min(d, p.distance_to(o.unit->pos));
      }
      if (d > best_d) {
        best_d = d;
        best = p;
      }
    }

    const int old = h.place;
    for (std::size_t k = 0; k < knights.size(); ++k) {
      Hero& o = *knights[k];
      // The returning knight gives up his place, and those who fell after him move down one: if he
      // held 5, then 3 and 4 become 4 and 5, and 6 stays.
      if (&o != &h && !o.alive && o.place > 0 && o.place < old) o.place += 1;
    }
    h.place = 0;

    h.returned = true;
    h.relics.fill(0);
    h.boost = 0;
    h.signed_ = 0;
    h.armor = 0.0;
    h.kits = 1;
    h.tool.clear();
    h.power = 0.5;
    h.mending = h.storm_t = h.flying = h.rolling = h.roll_cd = h.wind_cd = 0.0;
    h.walk = h.move = Vec2{};
    h.last_by = -1;
    h.spawn = best;
    _stand(h);
    _carry(h);
    if (h.oath == "iron") h.armor = std::min(3.0 * ARMOR, h.armor + ARMOR);
    h.unit->hp = h.unit->max_hp * VENDETTA_HP;
    // _hero counts the fall down before its timers, so the shield set next keeps its full length
    // until the landing.
    h.falling = LAND_FALL;
    h.shield = 1.5;
    _emit("back").set("hero", h.idx).set("id", h.unit->id).set("pos", best).set("sky", true);
  }
}

// Gives up prey that strayed too far, picks the nearest visible knight, then walks home or closes
// in and strikes.
void Brawl::_watch(Hero& h, double dt) {
  Unit& u = *h.unit;
  Hero* prey = hero(h.prey);
  if (prey) {
    const bool gone = !prey->alive || !prey->unit;
    if (gone || u.pos.distance_squared_to(h.home) > LEASH * LEASH ||
        prey->unit->pos.distance_squared_to(h.home) > (LEASH + 4.0) * (LEASH + 4.0)) {
      // The pause applies when the leash broke the chase; if the prey is out of the battle, the
      // guard may choose again at once.
      if (!gone) h.rest = time + GUARD_REST;
      h.prey = -1;
      prey = nullptr;
    }
  } else {
    h.prey = -1;
  }
  if (!prey && time >= h.rest - TIME_EPS) {
    const double aggro = h.kit.aggro.value_or(6.0);
    double best = aggro * aggro;
    for (std::size_t i = 0; i < knights.size(); ++i) {
      Hero& k = *knights[i];
      // The distance before the rest: most knights are far off.
      if (!k.alive || !k.unit) continue;
      const double d2 = k.unit->pos.distance_squared_to(u.pos);
      if (d2 >= best || airborne(k)) continue;
      // Prey is taken up to LEASH + 2 from the post but dropped beyond LEASH + 4, so a knight at
      // the edge does not make the guard switch back and forth.
      if (k.unit->pos.distance_squared_to(h.home) > (LEASH + 2.0) * (LEASH + 2.0)) continue;
      // A knight in cover goes unnoticed unless he is revealed or closer than BUSH_NEAR.
      if (k.in_bush && k.reveal <= 0.0 && d2 >= BUSH_NEAR * BUSH_NEAR) continue;
      best = d2;
      prey = &k;
    }
    if (prey) h.prey = prey->idx;
  }
  if (!prey) {
    const Vec2 home = h.home - u.pos;
    // The guard stops within 0.6 of its post, since aiming at the exact point would make it
    // tremble.
    h.move = home.length_squared() > 0.6 * 0.6 ? home.normalized() : Vec2{};
    if (h.quiet > 1.0) u.hp = std::min(u.max_hp, u.hp + u.max_hp * GUARD_MEND * dt);
    return;
  }
  const Move& a = h.kit.attack;
  const bool shot = a.kind == "shot";
  const Vec2 to = prey->unit->pos - u.pos;
  const double reach = a.range.value_or(1.0);
  const double dist = to.length();
  // The guard walks closer than it needs to: with a reach of 10 a shooter advances to 7 but fires
  // from 9.8, and with a reach of 2 a striker advances to 1.6 but hits from 2.3.
  h.move = dist > reach * (shot ? 0.7 : 0.8) ? to.normalized() : Vec2{};
  if (dist <= (shot ? reach - 0.2 : reach + 0.3) && can_fire(h.idx) &&
      (!shot || clear_line(u.pos, prey->unit->pos)))
    _do_fire(h.idx, to.normalized());
}

}  // namespace qv
