// Arena shots in flight, area bursts, delayed blasts and the later shots of
// multi-shot attacks.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

void Brawl::_loose(double dt) {
  for (std::size_t i = 0; i < _bursts.size();) {
    Burst& b = _bursts[i];
    Hero* h = hero(b.hero);
    // A burst belongs to one life of its hero: once he is dead, or has a new unit id, the shots
    // still owed are dropped.
    if (!h || !h->alive || !h->unit || h->unit->id != b.life) {
      _bursts.erase(_bursts.begin() + std::ptrdiff_t(i));
      continue;
    }
    b.t -= dt;
    if (b.t <= TIME_EPS) {
      const Move& row = h->kit.attack;
      b.left -= 1;
      // The timer is set, not added to, so at most one shot of a burst leaves per step and any
      // overshoot is lost.
      b.t = row.gap.value_or(0.1);
      const Vec2 dir = b.dir;
      _volley(*h, row, dir, 1.0);
    }
    // Read through the index again instead of b, so a reallocation of _bursts during the volley
    // would do no harm.
    if (_bursts[i].left <= 0)
      _bursts.erase(_bursts.begin() + std::ptrdiff_t(i));
    else
      ++i;
  }
}

void Brawl::_take_spots() {
  _spots.resize(heroes.size());
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    const Hero& o = *heroes[i];
    // A hero without a unit is put so far out that the distance test in _touch turns him away.
    _spots[i] = o.unit ? o.unit->pos : Vec2(1e30, 1e30);
  }
}

void Brawl::_fly(double dt) {
  _take_spots();
  for (std::size_t i = 0; i < shots.size();) {
    ShotRef keep = shots[i];
    Shot& s = *keep;
    bool ended = false;
    if (s.lob) {
      // t is the flown share of the lob, from 0 to 1; the floor of 0.05 keeps a zero duration from
      // dividing by zero.
      s.t += dt / std::max(s.dur, 0.05);
      s.pos = s.from.lerp(s.to, std::min(s.t, 1.0));
      if (s.t >= 1.0 - TIME_EPS) {
        s.pos = s.to;
        _amb_now = s.amb;
        _burst_at(s.to, s.radius, s.dmg, hero(s.src), s.charge);
        _amb_now = false;
        _take_spots();
        if (s.kind == "flask") flames.push_back(Flame{s.to, s.radius * 0.85, FLAME_TIME, s.src});
        _emit("blast").set("pos", s.to).set("radius", s.radius).set("fx", s.kind);
        ended = true;
      }
    } else {
      const double go = std::min(s.speed * dt, s.left);
      // Cuts the step into pieces shorter than 0.35 so a fast shot is tested along its path, not
      // just at the end: at speed 23 and dt 0.05 it goes 1.15, and floor(3.28) + 1 gives 4 pieces
      // of about 0.29.
      const int n = int(m::floor(go / 0.35)) + 1;
      const Vec2 start = s.pos;
      for (int k = 1; k <= n && !ended; ++k) {
        s.pos = start + s.dir * (go * k / n);
        if (map.blocked(s.pos, 0.12, true)) {
          _emit("shot_end").set("id", s.id).set("pos", s.pos).set("kind", s.kind).set("wall", true);
          ended = true;
        } else if (_touch(s)) {
          _emit("shot_end")
              .set("id", s.id)
              .set("pos", s.pos)
              .set("kind", s.kind)
              .set("wall", false)
              .set("hit", true);
          ended = true;
        }
      }
      if (!ended) {
        s.left -= go;
        if (s.left <= 0.001) {
          _emit("shot_end").set("id", s.id).set("pos", s.pos).set("kind", s.kind).set("wall", false);
          ended = true;
        }
      }
    }
    if (ended) {
      // Looked up by pointer, so the right shot goes even if its place in the list has shifted.
      auto it = std::find(shots.begin(), shots.end(), keep);
      if (it != shots.end()) shots.erase(it);
      // Nobody else holds it: keep the record for the next shot.
      if (keep.use_count() == 1) _spare_shots.push_back(std::move(keep));
    } else {
      ++i;
    }
  }
}

bool Brawl::_touch(Shot& s) {
  Hero* shooter = hero(s.src);
  const bool guard_shot = shooter && shooter->npc == "guard";
  const double reach = s.width + HERO_R;
  if (_spots.size() != heroes.size()) _take_spots();
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    // The distance first, from the flat list: it turns away nearly everyone.
    if (_spots[i].distance_squared_to(s.pos) > reach * reach) continue;
    Hero& o = *heroes[i];
    if (!o.unit || o.unit->pos.distance_squared_to(s.pos) > reach * reach) continue;
    if (!o.alive || o.idx == s.src || airborne(o)) continue;
    if (guard_shot && !o.is_knight()) continue;
    // Each unit id is taken once per shot; without this a piercing or mending shot would act again
    // on every piece it spends within reach.
    if (std::find(s.hit.begin(), s.hit.end(), o.unit->id) != s.hit.end()) continue;
    s.hit.push_back(o.unit->id);
    if (friends(s.team, o.team)) {
      if (s.mend > 0.0) {
        _heal(o, s.mend, shooter);
        _take_spots();
      }
      continue;
    }
    _amb_now = s.amb;
    _damage(o, s.dmg, shooter, s.charge, 2.0);
    _amb_now = false;
    if (s.steal && o.alive && o.gems > 0) _spill(o, 1);
    _take_spots();
    // A shot that does not pierce stops at the first foe in list order, not at the nearest.
    if (!s.pierce) return true;
  }
  return false;
}

void Brawl::_burst_at(Vec2 c, double radius, double dmg, Hero* by, double charge) {
  const double reach = radius + HERO_R;
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    Hero& o = *heroes[i];
    // With no hero behind the burst, nobody is spared by team.
    if (!o.alive || !o.unit || (by && friends(by->team, o.team))) continue;
    if (o.unit->pos.distance_squared_to(c) > reach * reach) continue;
    _damage(o, dmg, by, charge, 0.0);
  }
}

void Brawl::_blasts(double dt) {
  // The waiting ones slide down in one pass instead of an erase per blast; a
  // blast never adds or reads a delayed one, so the order stays as it was.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < delayed.size(); ++i) {
    delayed[i].t -= dt;
    if (delayed[i].t > TIME_EPS) {
      // With three in the list and only the middle one due, the third moves to place 1, kept ends
      // at 2 and the resize drops the tail.
      if (kept != i) delayed[kept] = std::move(delayed[i]);
      ++kept;
      continue;
    }
    const Delayed d = std::move(delayed[i]);
    _burst_at(d.pos, d.radius, d.dmg, hero(d.by), SUPER_SHARE);
    _emit("blast").set("pos", d.pos).set("radius", d.radius).set("fx", d.fx);
  }
  delayed.resize(kept);
}

}  // namespace qv
