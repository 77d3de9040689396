#pragma once
// Helpers for the arena fighting tests: battles with every hero parked out of
// reach, heroes brought onto open ground, and event lists read back.
#include <cmath>
#include <string>
#include <vector>

#include "sim/brawl.hpp"
#include "sim/map_data.hpp"

namespace brawl_fx {

using qv::Brawl;
using qv::Vec2;

constexpr double TICK = 1.0 / 30.0;

inline Brawl::Options opts(std::string mode, std::string map = "", bool duo = false,
                           std::string twist = "") {
  Brawl::Options o;
  o.mode = std::move(mode);
  o.map = std::move(map);
  o.duo = duo;
  o.twist = std::move(twist);
  return o;
}

// Every arena yard in every mode: the gems yards, then each last-mode yard alone and in duos.
struct Yard {
  const char* mode;
  const char* map;
  bool duo;
};
inline std::vector<Yard> every_yard() {
  std::vector<Yard> out;
  for (std::string_view m : qv::MapData::ARENAS) out.push_back({"gems", m.data(), false});
  for (std::string_view m : Brawl::LAST_MAPS) {
    out.push_back({"last", m.data(), false});
    out.push_back({"last", m.data(), true});
  }
  return out;
}

// Every hero is lifted out of the fight (airborne: nothing targets, hits or
// takes for it) until a test brings it back.
inline void park(Brawl& b) {
  for (auto& h : b.heroes) h->falling = 1e9;
}

// A point with open ground for `len` metres along +x and 2.5 m either side.
inline Vec2 open_ground(Brawl& b, double len = 14.0) {
  for (double y = -20.0; y <= 20.0; y += 1.0)
    for (double x = -40.0; x <= 40.0; x += 1.0) {
      bool ok = true;
      for (double dx = -2.0; dx <= len && ok; dx += 0.5)
        for (double dy = -2.5; dy <= 2.5 && ok; dy += 0.5)
          ok = !b.map.blocked(Vec2(x + dx, y + dy), 0.6, false);
      if (!ok) continue;
      // No standing prop close by either.
      for (auto& h : b.heroes)
        if (!h->is_knight() && h->unit && h->unit->pos.distance_to(Vec2(x + len / 2, y)) < len)
          ok = false;
      if (ok) return Vec2(x, y);
    }
  return Vec2(0.0, 0.0);
}

// Open ground with nothing solid within 3 m, props and deep water included.
inline Vec2 clear_spot(Brawl& b) {
  for (double r = 0.0; r < 60.0; r += 2.0)
    for (int k = 0; k < 16; ++k) {
      const Vec2 p(r * std::cos(k * 0.3927), r * std::sin(k * 0.3927));
      if (!b._solid(p, 3.0) && b.map.zone_at(p).empty()) return p;
    }
  return Vec2(0.0, 0.0);
}

// A wall box with 3 m of open ground before its -x face; its index.
inline int wall_with_room(Brawl& b) {
  for (size_t i = 0; i < b.map.rects.size(); ++i) {
    const auto& r = b.map.rects[i];
    bool ok = r.h.y > 0.6f;
    for (double d = 0.45; d <= 3.5 && ok; d += 0.1)
      ok = !b.map.blocked(Vec2(double(r.c.x) - r.h.x - d, double(r.c.y)), 0.3, true);
    if (ok && !b.map.blocked(Vec2(double(r.c.x) - r.h.x - 3.0, double(r.c.y)), 0.7, true)) return int(i);
  }
  return -1;
}

// Brings a hero back at a point, full hp, facing +x, ready to act.
inline Brawl::Hero& bring(Brawl& b, int idx, Vec2 at, std::string_view kit = "") {
  Brawl::Hero& h = *b.heroes[size_t(idx)];
  if (!kit.empty()) {
    h.def_id = std::string(kit);
    h.kit = Brawl::kit_of(kit);
    h.unit->max_hp = h.kit.hp;
  }
  h.falling = 0.0;
  h.alive = h.unit->alive = true;
  h.unit->pos = at;
  h.unit->hp = h.unit->max_hp;
  h.unit->facing = qv::facing_of(Vec2(1.0, 0.0));
  h.shield = 0.0;
  h.in_bush = false;
  return h;
}

inline std::vector<std::string> kinds(const Brawl& b) {
  std::vector<std::string> out;
  for (const auto& e : b.events) out.emplace_back(e.kind());
  return out;
}

inline std::vector<std::string> kinds_of(const Brawl& b, std::initializer_list<const char*> keep) {
  std::vector<std::string> out;
  for (const auto& e : b.events)
    for (const char* k : keep)
      if (e.is(k)) out.emplace_back(k);
  return out;
}

inline int count(const Brawl& b, std::string_view kind) {
  int n = 0;
  for (const auto& e : b.events) n += e.is(kind) ? 1 : 0;
  return n;
}

inline const qv::BattleEvent* first(const Brawl& b, std::string_view kind) {
  for (const auto& e : b.events)
    if (e.is(kind)) return &e;
  return nullptr;
}

}  // namespace brawl_fx
