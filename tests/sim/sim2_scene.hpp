#pragma once
// Small battle scenes for the squad battle's rule tests: an open training
// ground with no monsters, chests or loot, squads started and empty, and
// helpers to put fighters, monsters and pick-ups exactly where a case needs.
#include <string>
#include <vector>

#include "sim/sim.hpp"

namespace qv::scene {

inline Sim::Options opts(int squads = 2, std::string map = "training") {
  Sim::Options o;
  o.squads = squads;
  o.map = std::move(map);
  return o;
}

// Empties the field and starts every squad with no fighters.
inline void clear(Sim& b) {
  for (auto& m : b.monsters) m->alive = false;
  b.monsters.clear();
  b.pickups.clear();
  b.chests.clear();
  b.caches.clear();
  b.respawns.clear();
  b.projs.clear();
  b.delayed.clear();
  for (auto& s : b.squads) {
    s->pending.reset();
    s->started = true;
    s->units.clear();
    s->pos = Vec2(-40.0 + 8.0 * s->idx, -40.0);
  }
  b.events.clear();
  b._rebuild_grid();
}

inline Sim::Squad& sq(Sim& b, int i) { return *b.squads[std::size_t(i)]; }

// Squad i stands at `at` with its fighters on their formation slots.
inline void place(Sim& b, int i, Vec2 at) {
  Sim::Squad& s = sq(b, i);
  s.pos = at;
  for (auto& u : s.units) u->pos = at + u->slot;
  b._rebuild_grid();
}

inline Sim::Unit& add(Sim& b, int i, const char* id, bool fused = false) {
  Sim::UnitRef u = b._add_unit(sq(b, i), id, fused);
  for (auto& v : sq(b, i).units) v->pos = sq(b, i).pos + v->slot;
  b._rebuild_grid();
  return *u;
}

inline Sim::Unit& monster(Sim& b, const char* id, Vec2 at) {
  Sim::UnitRef m = b._new_monster(id, at);
  if (m->def_id == "crate") m->team = Sim::TEAM_CRATE;
  b._rebuild_grid();
  return *m;
}

inline int count(const Sim& b, std::string_view kind) {
  int n = 0;
  for (const auto& e : b.events)
    if (e.is(kind)) ++n;
  return n;
}

inline const Sim::Event* last(const Sim& b, std::string_view kind) {
  for (auto it = b.events.rbegin(); it != b.events.rend(); ++it)
    if (it->is(kind)) return &*it;
  return nullptr;
}

inline std::vector<const Sim::Event*> all(const Sim& b, std::string_view kind) {
  std::vector<const Sim::Event*> out;
  for (const auto& e : b.events)
    if (e.is(kind)) out.push_back(&e);
  return out;
}

// Advances until the next draw of `rng` as a float is below (or at least) `cut`.
inline void prime_roll(Rng& rng, double cut, bool below) {
  for (int i = 0; i < 10000; ++i) {
    Rng probe = rng;
    const double r = probe.randf();
    if ((r < cut) == below) return;
    rng.randf();
  }
}

inline void run(Sim& b, double seconds) {
  const int n = int(seconds / Defs::TICK + 0.5);
  for (int i = 0; i < n && !b.over; ++i) b.step(Defs::TICK);
}

}  // namespace qv::scene
