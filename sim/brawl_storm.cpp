// The last-knight battle over time: the storm square and its bites, royal
// crates from the sky, dusk and night, the battle's mood and its falling
// stars; and where a knight may drop in from the sky.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

namespace {

// Distance as the larger of the two axis gaps, which fits square zones: (3, -5) is 5 from the
// origin, so it lies inside a square of half-side 6 but outside one of 4.
double cheb(Vec2 a, Vec2 b) {
  return std::max(std::abs(double(a.x) - b.x), std::abs(double(a.y) - b.y));
}

Vec2 polar(double a, double r) { return Vec2(m::cos(a) * r, m::sin(a) * r); }

}  // namespace

// ---- the storm ----------------------------------------------------------------

void Brawl::_storm(double dt) {
  // Zones are read live every step: the caravan moves them.
  const StormAt now = storm_at(time);
  storm_c = now.c;
  storm_half = now.half;
  zone_i = now.zone;
  const double end = zones.empty() ? MapData::INF : zones.back().to;
  const bool shrinking = now.next <= TIME_EPS;
  closing = shrinking && time < end;
  // _warned packs both notices of a zone into one rising number, 2 * zone for the warning and 2 *
  // zone + 1 for the closing, so zone 1 stores 2, then 3, and neither is sent twice.
  if (!shrinking && now.next <= STORM_WARN + TIME_EPS && _warned < 2 * zone_i) {
    _warned = 2 * zone_i;
    _emit("storm_warn").set("zone", zone_i).set("in", now.next);
  } else if (shrinking && _warned < 2 * zone_i + 1 && time < end) {
    _warned = 2 * zone_i + 1;
    _emit("storm_close").set("zone", zone_i);
  }

  // Summed in doubles and tested against 0 exactly: a bite every 16th step.
  _storm_tick -= dt;
  const bool bite = _storm_tick <= 0.0;
  if (bite) _storm_tick = STORM_BITE;
  _order.clear();
  for (std::size_t i = 0; i < knights.size(); ++i) _order.push_back(int(i));
  // The shuffle runs only on a bite, so other steps draw nothing from rng here; it keeps the
  // lowest index from being bitten first each time.
  if (bite)
    for (int i = int(_order.size()) - 1; i >= 1; --i) {
      const int j = int(rng.randi() % uint32_t(i + 1));
      std::swap(_order[size_t(i)], _order[size_t(j)]);
    }
  for (int k : _order) {
    Hero& h = *knights[size_t(k)];
    if (!h.alive || !h.unit || airborne(h)) continue;
    if (safe(h.unit->pos)) {
      // Time in the storm drains twice as fast as it builds: 4 seconds outside take 2 seconds
      // inside to forget.
      h.storm_t = std::max(0.0, h.storm_t - 2.0 * dt);
      continue;
    }
    h.storm_t += dt;
    if (!bite) continue;
    const double mhp = h.unit->max_hp;
    const double cut = h.oath == "storm" ? OATH_STORM_CUT : 1.0;
    // For a standing knight the bite grows with his time outside, by 0.3 of the base per second: 2
    // seconds give 1.6 times the base. A downed one loses a fixed share.
    const double amount = h.down ? mhp * DOWN_POOL * DOWN_STORM
                                 : mhp * STORM_DPS * 0.5 * (1.0 + 0.3 * h.storm_t) * cut;
    const double shield = h.shield, guard = h.guard;
    // Shield and guard are emptied for the call so they cannot soak up the bite, and dividing by
    // the armour offsets it: 85 against an armour of 0.85 is sent as 100.
    h.shield = h.guard = 0.0;
    _damage(h, amount / h.kit.armor_or(), nullptr);
    // Put back whatever the bite did, a downing shield included.
    h.shield = shield;
    h.guard = guard;
  }
}

// ---- sky drops ----------------------------------------------------------------

void Brawl::_powers(double) {
  if (_drop_i >= int(drops.size())) return;
  const double at = drops[size_t(_drop_i)];
  // An empty drop_at means this drop is not announced yet. The landing below is a separate test,
  // so a late step can warn and land at once.
  if (!drop_at && _due(at - DROP_WARN)) {
    const Zone& z = zones[size_t(std::min<int>(zone_i, int(zones.size()) - 1))];
    const double reach = std::max(1.0, z.half - 3.0);
    // The zone centre stays the answer when every try fails.
    Vec2 spot = z.c;
    for (int i = 0; i < DROP_TRIES; ++i) {
      // x and y are drawn in separate statements because C++ leaves the order of argument
      // evaluation open, and a swapped order would change the outcome for a seed.
      const double x = rng.randf_range(-reach, reach);
      const double y = rng.randf_range(-reach, reach);
      const Vec2 p = z.c + Vec2(x, y);
      if (_solid(p, 1.6)) continue;
      if (!(std::abs(p.x) < map.bound - 2.0 && std::abs(p.y) < map.bound - 2.0)) continue;
      if (aflaj && (map.mouth_near(p, 3.2) >= 0 || map.blocked(p, 2.2))) continue;
      spot = p;
      break;
    }
    if (aflaj && map.blocked(spot, 1.0)) spot = map.cell_centre(map._free_cell(map._cell(spot)));
    drop_at = spot;
    _emit("drop_warn").set("pos", spot).set("in", at - time);
  }
  if (drop_at && _due(at)) {
    const Vec2 spot = *drop_at;
    HeroRef c = _npc("crate", "royal", spot, 3);
    _emit("drop_land").set("hero", c->idx).set("pos", spot);
    drop_at.reset();
    _drop_i += 1;
  }
}

// ---- dusk, moods and stars -------------------------------------------------------

void Brawl::_sky(double dt) {
  double far = MapData::INF;
  if (zones.size() > size_t(NIGHT_ZONE)) {
    const Zone& z1 = zones[size_t(NIGHT_ZONE)];
    // Runs from 0 at the zone's start to 1 at its end: for a zone from 60 to 100, time 80 gives
    // 0.5. The floor of 1 avoids a division by zero.
    dark = twist == "night"
               ? 1.0
               : std::clamp((time - z1.from) / std::max(z1.to - z1.from, 1.0), 0.0, 1.0);
    if (dark_ask >= 0.0) dark = dark_ask;
    if (dark > 0.0) {
      far = m::lerp(DUSK_SIGHT, NIGHT_SIGHT, dark);
      // Only one of the two notices goes out per step: when dark is 1 from the start, dusk is sent
      // first and night a step later.
      if (!_dusk_told) {
        _dusk_told = true;
        _emit("dusk").set("time", z1.to - z1.from);
      } else if (dark >= 1.0 && !_night_told) {
        _night_told = true;
        _emit("night");
      }
    }
  }

  if (!mood.empty() && !_mood_done) {
    if (!_mood_told && _due(mood_at - MOOD_WARN)) {
      _mood_told = true;
      _emit("mood_warn").set("what", mood).set("in", mood_at - time);
    }
    if (!mood_on && _due(mood_at)) {
      mood_on = true;
      mood_t = mood == "stars" ? STAR_TIME : mood == "haboob" ? HABOOB_TIME : FLOOD_TIME;
      _star_left = mood == "stars" ? STARS : 0;
      _star_t = 0.4;
      _emit("mood").set("what", mood).set("time", mood_t);
    } else if (mood_on) {
      mood_t -= dt;
      if (mood == "stars" && _star_left > 0) {
        _star_t -= dt;
        if (_star_t <= TIME_EPS) {
          // The next gap is 0.5 to 1.4 times an even share of the shower. Stars still unmarked
          // when the mood ends are not marked later.
          _star_t = STAR_TIME / STARS * rng.randf_range(0.5, 1.4);
          _star_left -= 1;
          _star_mark();
        }
      }
      if (mood_t <= TIME_EPS) {
        mood_on = false;
        _mood_done = true;
        _emit("mood_end").set("what", mood);
      }
    }
  }

  if (mood_on && mood == "haboob") {
    // The haze builds over 2 seconds and lifts over the last 2: one second after the start k is
    // 0.5.
    const double k = std::clamp(std::min(HABOOB_TIME - mood_t, mood_t) / 2.0, 0.0, 1.0);
    far = std::min(far, m::lerp(DUSK_SIGHT, HABOOB_SIGHT, k));
  }
  sight = far;

  for (std::size_t i = 0; i < stars.size();) {
    stars[i].t -= dt;
    if (stars[i].t > TIME_EPS) {
      ++i;
      continue;
    }
    const Vec2 c = stars[i].pos;
    stars.erase(stars.begin() + std::ptrdiff_t(i));
    _emit("star").set("pos", c).set("radius", STAR_R);
    const double reach = STAR_R + HERO_R;
    for (std::size_t k = 0; k < heroes.size(); ++k) {
      Hero& o = *heroes[k];
      if (!o.alive || !o.unit) continue;
      const double d = o.unit->pos.distance_to(c);
      if (d > reach) continue;
      _from_sky = true;
      // Full damage at the centre, 60% at a distance of STAR_R, and slightly less from there out
      // to reach.
      const bool hit = _damage(o, STAR_DMG * (1.0 - 0.4 * d / STAR_R), nullptr);
      _from_sky = false;
      // The 0.05 keeps a hero at the very centre from being pushed along a direction that has no
      // meaning.
      if (hit && o.is_knight() && o.alive && o.unit && d > 0.05)
        o.push = o.push + (o.unit->pos - c).normalized() * STAR_PUSH;
    }
    _loot(c, "", STAR_MARK);
  }
}

void Brawl::_star_mark() {
  const double room = std::max(2.0, storm_half - 2.0);
  Vec2 p = storm_c;
  // If all 12 tries fail the test at the end, the last point is used anyway.
  for (int i = 0; i < 12; ++i) {
    const double x = rng.randf_range(-room, room);
    const double y = rng.randf_range(-room, room);
    p = storm_c + Vec2(x, y);
    if (rng.randf() < 0.4) {
      int alive = 0;
      for (std::size_t k = 0; k < knights.size(); ++k)
        alive += knights[k]->alive && !airborne(*knights[k]) ? 1 : 0;
      if (alive > 0) {
        int pick = int(rng.randi() % uint32_t(alive));
        const Hero* on = nullptr;
        // pick counts down over eligible knights only: 2 passes two of them and takes the third.
        for (std::size_t k = 0; k < knights.size() && !on; ++k)
          if (knights[k]->alive && !airborne(*knights[k]) && pick-- == 0) on = knights[k].get();
        const double a = rng.randf() * m::TAU;
        const double d = rng.randf_range(0.0, 3.5);
        p = on->unit->pos + polar(a, d);
      }
    }
    if (std::abs(p.x) < map.bound - 2.0 && std::abs(p.y) < map.bound - 2.0 &&
        !map.blocked(p, 0.8, true))
      break;
  }
  stars.push_back(Star{p, STAR_R, STAR_WARN});
  _emit("star_warn").set("pos", p).set("radius", STAR_R).set("time", STAR_WARN);
}

// ---- landing ----------------------------------------------------------------------

bool Brawl::can_land(Vec2 p) {
  const double vent = WIND_R + 0.8;
  for (Vec2 w : winds)
    if (p.distance_squared_to(w) < vent * vent) return false;
  if (mode != "last" &&
      !(std::abs(p.x) <= map.yard.x - 1.2 && std::abs(p.y) <= map.yard.y - 1.2))
    return false;
  if (aflaj && map.mouth_near(p, MapData::MOUTH_R + 1.4) >= 0) return false;
  // Written as a negated test so that a NaN coordinate is refused as well.
  if (!(std::abs(p.x) < map.bound - 2.5 && std::abs(p.y) < map.bound - 2.5)) return false;
  if (_solid(p, 1.0)) return false;
  return map.zone_at(p) != "quicksand";
}

// Scores LANDING_TRIES random points and returns the best one that can_land accepts; careful
// scales how much the distance to the taken spots counts against the fixed bonuses.
Vec2 Brawl::landing_spot(const std::vector<Vec2>& taken, double careful) {
  const double reach = map.bound - 4.0;
  // The crates and guards are taken once: the tries only read them.
  std::vector<Vec2> crates;
  struct Watch {
    Vec2 at;
    double r2, cost;
  };
  std::vector<Watch> guards;
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    const Hero& o = *heroes[i];
    if (!o.alive || !o.unit) continue;
    if (o.npc == "crate" && o.shield <= 0.0) crates.push_back(o.unit->pos);
    if (o.npc == "guard")
      guards.push_back(o.def_id == "giant" ? Watch{o.unit->pos, 12.0 * 12.0, 20.0}
                                           : Watch{o.unit->pos, 8.5 * 8.5, 10.0});
  }
  const Zone* first = zones.empty() ? nullptr : &zones.front();
  std::optional<Vec2> best;
  double best_s = -MapData::INF;
  for (int t = 0; t < LANDING_TRIES; ++t) {
    Vec2 p;
    const double r1 = rng.randf();
    if (r1 < 0.6 && !crates.empty()) {
      const double a = rng.randf() * m::TAU;
      const Vec2 c = crates[rng.randi() % uint32_t(crates.size())];
      const double r2 = rng.randf();
      p = c + polar(a, 3.0 + r2 * 2.5);
    } else {
      const double x = rng.randf_range(-reach, reach);
      const double y = rng.randf_range(-reach, reach);
      p = Vec2(x, y);
    }
    p = Vec2(std::clamp(double(p.x), -reach, reach), std::clamp(double(p.y), -reach, reach));
    if (!can_land(p)) continue;
    double near = 30.0;
    if (!taken.empty()) {
      near = MapData::INF;
      for (Vec2 q : taken) near = std::min(near, p.distance_to(q));
    }
    // With careful 1, a nearest neighbour at 10 scores 10, one at 5 scores 5 - 30 = -25, and
    // beyond 18 more distance gains nothing.
    double s = std::min(near, 18.0) * careful;
    if (near < 7.0) s -= 30.0 * careful;
    if (first && cheb(p, first->c) < first->half - 3.0) s += 10.0;
    int close = 0;
    for (Vec2 c : crates) close += c.distance_squared_to(p) <= 100.0 ? 1 : 0;
    s += 3.0 * std::min(close, 3);
    for (const Watch& g : guards)
      if (g.at.distance_squared_to(p) <= g.r2) s -= g.cost;
    s += rng.randf() * 6.0;
    if (s > best_s) {
      best_s = s;
      best = p;
    }
  }
  if (best) return *best;
  return heroes.empty() ? Vec2{} : heroes[0]->spawn;
}

Vec2 Brawl::landing_near(Vec2 p) {
  for (int i = 0; i < 30; ++i) {
    const double a = rng.randf() * m::TAU;
    const double d = rng.randf_range(2.6, 4.6);
    const Vec2 q = p + polar(a, d);
    if (can_land(q)) return q;
  }
  // No try passed: the point itself is returned without a test.
  return p;
}

void Brawl::land(int idx, Vec2 p, double late) {
  Hero* h = hero(idx);
  if (!h || !h->unit) return;
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = h->spawn;
  if (!can_land(p)) p = map.clear(p, 1.2);
  // The spawn moves too, so a later landing with a non-finite point falls back to here.
  h->spawn = h->unit->pos = p;
  h->falling = LAND_FALL + (std::isfinite(late) ? std::max(0.0, late) : 0.0);
  h->walk = h->move = Vec2{};
}

Vec2 Brawl::open_near(Vec2 p) {
  if (!_solid(p, 0.8)) return p;
  // Searches outwards from 0.8 to 8.8 in 12 directions and draws nothing from rng; the first open
  // point found is on the nearest ring that has one.
  for (int ring = 1; ring <= 11; ++ring)
    for (int k = 0; k < 12; ++k) {
      const Vec2 q = p + polar(m::TAU * k / 12.0, ring * 0.8);
      if (std::abs(q.x) < map.yard.x - 1.0 && std::abs(q.y) < map.yard.y - 1.0 && !_solid(q, 0.8))
        return q;
    }
  return p;
}

}  // namespace qv
