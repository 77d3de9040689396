// World systems that act on heroes over time: the sand wall of the dunes yard,
// the healing springs, and the tools left in play (smoke, fire, snares).
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

// ---- the sand wall ----------------------------------------------------------------

Brawl::SandAt Brawl::sand_at(double t) const {
  // The path runs from fully outside one end of the yard to fully outside the other, hence the
  // half width added on both sides.
  const double span = (map.yard.y + SAND_HALF) * 2.0;
  // k numbers the passes from 0 and is negative before the first; even passes run towards positive
  // y. With a span of 46 and a speed of 2, a pass lasts 23 seconds, and 5 seconds into pass 0 the
  // wall is at 10 - 23 = -13.
  const double k = m::floor((t - SAND_FIRST) / SAND_EVERY);
  const double into = t - SAND_FIRST - SAND_EVERY * k;
  if (k >= 0.0 && into < span / SAND_SPEED) {
    const double way = m::fmod(k, 2.0) == 0.0 ? 1.0 : -1.0;
    return {way * (into * SAND_SPEED - span / 2.0), way, 0.0};
  }
  // Between passes this describes the next one, with the clamp making any time before SAND_FIRST
  // wait for pass 0. An infinite y is how callers recognise that no wall is up.
  const double nk = std::max(k + 1.0, 0.0);
  return {MapData::INF, m::fmod(nk, 2.0) == 0.0 ? 1.0 : -1.0, SAND_FIRST + SAND_EVERY * nk - t};
}

bool Brawl::in_sand(Vec2 p) const {
  return std::isfinite(sand_y) && std::abs(double(p.y) - sand_y) <= SAND_HALF &&
         std::abs(double(p.x)) <= map.yard.x + 0.5;
}

void Brawl::_sand() {
  const SandAt now = sand_at(time);
  sand_y = now.y;
  sand_way = now.way;
  const bool up_now = std::isfinite(now.y);
  if (!up_now && now.wait <= SAND_WARN + TIME_EPS) {
    // Passes count from 1 here, and remembering the highest one announced gives a single warning
    // per pass, though this runs through the whole warning window.
    const int pass = int(m::floor((time + SAND_WARN - SAND_FIRST + TIME_EPS) / SAND_EVERY)) + 1;
    if (pass > _sand_told) {
      _sand_told = pass;
      _emit("sand_warn").set("in", now.wait).set("way", now.way);
    }
  }
  if (up_now && !_sand_up) _emit("sand_in").set("way", now.way);
  if (!up_now && _sand_up) _emit("sand_out");
  // Updated last, since both events above compare against the previous step's state.
  _sand_up = up_now;
}

// ---- springs -------------------------------------------------------------------------

void Brawl::_springs(double dt) {
  // Cleared before the spring loop, not inside it, or a later spring would wipe the mark set by an
  // earlier one.
  for (std::size_t i = 0; i < knights.size(); ++i) knights[i]->springing = false;
  const bool brim = mood_on && mood == "flood";
  for (Spring& s : springs) {
    if (zone_i < SPRING_DRY)
      s.water = std::min(1.0, s.water + dt / SPRING_FILL);
    else
      s.water = std::max(0.0, s.water - dt / SPRING_EMPTY);
    if (brim) s.water = 1.0;
    const double reach = SPRING_R * (brim ? FLOOD_R : 1.0);
    for (std::size_t i = 0; i < knights.size(); ++i) {
      Hero& h = *knights[i];
      if (!up(h) || !h.unit || airborne(h)) continue;
      if (h.unit->pos.distance_squared_to(s.c) > reach * reach) continue;
      double rate = SPRING_HEAL * (brim ? FLOOD_HEAL : 1.0);
      if (h.oath == "water") rate *= OATH_WATER_SPRING;
      // Healing is capped by the rate, the missing health and the water left. With 200 max health,
      // a rate of 0.1 and a step of 0.1 the rate allows 2, but a knight missing 1.5 gets 1.5.
      const double got = std::min({h.unit->max_hp * rate * dt, h.unit->max_hp - h.unit->hp,
                                   s.water * SPRING_POOL});
      if (got <= 0.0) continue;
      h.springing = true;
      h.unit->hp += got;
      h.sprung += got;
      // Water is drawn down inside the knight loop, so when it runs low, knights earlier in the
      // list drink first. A brimming spring loses nothing.
      if (!brim) s.water = std::max(0.0, s.water - got / SPRING_POOL);
    }
  }
}

// ---- tools in play -------------------------------------------------------------------

void Brawl::_tools(double dt) {
  for (std::size_t i = 0; i < clouds.size();) {
    clouds[i].t -= dt;
    if (clouds[i].t <= TIME_EPS)
      clouds.erase(clouds.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }

  // One clock for every fire, so all fires bite in the same steps.
  _flame_t -= dt;
  const bool bite = _flame_t <= 0.0;
  if (bite) _flame_t = FLAME_BITE;
  for (std::size_t i = 0; i < flames.size();) {
    flames[i].t -= dt;
    if (flames[i].t <= TIME_EPS)
      flames.erase(flames.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
  // Expired fires are already gone by now, so a fire doesn't bite in the step it ends. Each bite
  // deals FLAME_BITE seconds' worth of FLAME_DPS, which keeps the average rate whatever the step
  // length.
  if (bite)
    for (std::size_t f = 0; f < flames.size(); ++f) {
      const Flame fire = flames[f];
      Hero* by = hero(fire.by);
      const double reach = fire.r + HERO_R;
      for (std::size_t i = 0; i < heroes.size(); ++i) {
        Hero& o = *heroes[i];
        // The thrower is spared by position in heroes, but teammates are not skipped here.
        if (!o.alive || !o.unit || int(i) == fire.by) continue;
        if (!o.is_knight() && o.npc != "guard") continue;
        if (o.unit->pos.distance_squared_to(fire.c) > reach * reach) continue;
        _damage(o, FLAME_DPS * FLAME_BITE, by, 0.3);
      }
    }

  for (std::size_t i = 0; i < snares.size();) {
    Snare& s = snares[i];
    s.t -= dt;
    Hero* caught = nullptr;
    for (std::size_t k = 0; k < heroes.size() && !caught; ++k) {
      Hero& o = *heroes[k];
      if (!o.is_knight() || !o.alive || !o.unit || friends(s.by, o.idx) || airborne(o)) continue;
      // A shield, or the first ROLL_SAFE seconds of a roll, carries a knight over the snare
      // without setting it off. The snare stays in place for the next one.
      if (o.shield > 0.0 || o.rolling > ROLL_TIME - ROLL_SAFE) continue;
      if (o.unit->pos.distance_squared_to(s.c) <= SNARE_R * SNARE_R) caught = &o;
    }
    if (caught) {
      // Copied because s refers into the vector and is no longer valid for this snare after the
      // erase, while the event and the damage still need its values.
      const Snare sn = s;
      snares.erase(snares.begin() + std::ptrdiff_t(i));
      _emit("snare").set("id", sn.id).set("hero", caught->idx).set("by", sn.by).set("pos", sn.c);
      _damage(*caught, SNARE_DMG, hero(sn.by), 0.5);
      // The damage may have killed the knight, so life and unit are checked again before the hold
      // is applied.
      if (caught->alive && caught->unit) {
        caught->push = Vec2{};
        caught->rolling = 0.0;
        caught->unit->frozen = std::max(caught->unit->frozen, SNARE_HOLD);
      }
      continue;
    }
    // Expiry is tested after the catch, so a snare can still catch someone in its very last step.
    if (s.t <= TIME_EPS) {
      _emit("snare_gone").set("id", s.id);
      snares.erase(snares.begin() + std::ptrdiff_t(i));
      continue;
    }
    ++i;
  }
}

}  // namespace qv
