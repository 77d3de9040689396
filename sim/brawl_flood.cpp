// The wadi's floods: planned releases tied to the storm, the two sluice winches
// that let knights release their own once the dam has filled, and the water
// that runs down the bed, carrying and biting whoever stands in it.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

double Brawl::_dam_full_at() const {
  return std::max(DAM_FULL, map.flood_at + map.flood_span() + FLOOD_REST);
}

double Brawl::flood_in() const {
  if (!flood) return MapData::INF;
  if (time <= map.flood_at + map.flood_span()) return map.flood_at - time;
  return flood_plan.empty() ? MapData::INF : flood_plan.front() - time;
}

bool Brawl::dam_ready() const {
  return flood && time >= _dam_full_at() - TIME_EPS && flood_in() > FLOOD_HORN + 4.0;
}

void Brawl::_open_dam(int by, double wait) {
  map.flood_at = time + wait;
  flood_by = by;
  const double rested = map.flood_at + map.flood_span() + FLOOD_REST;
  std::erase_if(flood_plan, [&](double t) { return t <= rested; });
  const Hero* h = hero(by);
  const Vec2 pos = h && h->unit ? h->unit->pos : MapData::WINCHES[0];
  _emit("flood_warn").set("by", by).set("in", wait).set("pos", pos);
}

void Brawl::_flood(double dt) {
  // 1. the planned horn, once the last flood has passed the whole bed
  if (!flood_plan.empty() && _due(flood_plan.front() - FLOOD_HORN) &&
      time > map.flood_at + map.flood_span())
    _open_dam(-1, flood_plan.front() - time);

  // 2. the sluices
  for (Sluice& s : sluices) {
    if (!dam_ready()) {
      s.progress = 0.0;
      s.cooldown = std::max(0.1, _dam_full_at() - time);
      continue;
    }
    s.cooldown = 0.0;
    Hero* turner = nullptr;
    for (std::size_t i = 0; i < knights.size() && !turner; ++i) {
      Hero& k = *knights[i];
      if (up(k) && k.unit && !airborne(k) &&
          k.unit->pos.distance_squared_to(s.pos) < MapData::SLUICE_R * MapData::SLUICE_R)
        turner = &k;
    }
    if (!turner) {
      s.progress = std::max(0.0, s.progress - dt / SLUICE_TIME);
      continue;
    }
    s.progress += dt / SLUICE_TIME;
    if (s.progress >= 1.0 - TIME_EPS) {
      s.progress = 0.0;
      turner->winched += 1;
      _open_dam(turner->idx, FLOOD_HORN);
    }
  }

  // 3. the release
  if (_due(map.flood_at) && _flood_opened < map.flood_at) {
    _flood_opened = map.flood_at;
    _emit("flood_open").set("by", flood_by);
  }

  // 4. the bite clock, kept from one flood to the next
  const double span = map.flood_span();
  const bool running = map.flood_clock(time) >= 0.0;
  bool bite = false;
  if (running) {
    _flood_tick -= dt;
    if (_flood_tick <= 0.0) {
      _flood_tick = 0.5;
      bite = true;
    }
  }

  // 5. loot along the bed once the water has passed
  if (map.flood_at > _flood_paid && time >= map.flood_at + span - TIME_EPS) {
    _flood_paid = map.flood_at;
    for (int i = 0; i < FLOOD_LOOT; ++i) {
      const double u = rng.randf();
      const double d = map.flow_len * (0.2 + 0.8 * m::pow(u, 0.7));
      const double side = rng.randf() < 0.5 ? 1.0 : -1.0;
      const double dx = rng.randf_range(-2.0, 2.0);
      const double dy = rng.randf_range(-2.0, 2.0);
      _loot(map.flow_point(d, side) + Vec2(dx, dy));
    }
    _emit("flood_left");
  }

  // 6. bodies in the water
  if (!running && !_flood_wet) return;
  _flood_wet = running;
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    Hero& h = *heroes[i];
    if (h.is_prop()) continue;
    const bool was = h.soaked;
    h.soaked = false;
    if (!running || !h.alive || !h.unit || airborne(h)) continue;
    const FlowTriple w = map.wet(h.unit->pos, time);
    if (w.z < 0.0) continue;
    h.soaked = true;
    _walk(*h.unit, map.carry(h.unit->pos, w) * (MapData::FLOOD_PUSH * dt));
    if (!h.is_knight()) continue;
    if (!was && h.swept_at < map.flood_at) {
      h.swept_at = map.flood_at;
      h.swept += 1;
      _emit("swept").set("hero", h.idx).set("pos", h.unit->pos);
    }
    if (!bite || h.down) continue;
    const double mhp = h.unit->max_hp;
    const double amount = std::min(mhp * FLOOD_HURT * 0.5, h.unit->hp - mhp * FLOOD_FLOOR);
    if (amount > 0.0) _damage(h, amount, nullptr);
  }
}

}  // namespace qv
