// Arena world set-up: the storm plan, the last-mode spawns, the yards'
// specials, crates and their seals, guards, the caravan's start, springs, jars
// and whirlwinds, and the placement tests they share.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

namespace {

double cheb(Vec2 a, Vec2 b) {
  // The larger of the two axis distances, so a test against a half-size describes a square, the
  // shape of the storm zones.
  return std::max(std::abs(double(a.x) - b.x), std::abs(double(a.y) - b.y));
}

Vec2 polar(double a, double r) { return Vec2(m::cos(a) * r, m::sin(a) * r); }

}  // namespace

// ---- storm plan ---------------------------------------------------------------

void Brawl::_lay_zones() {
  // Draws the zones one after another, each placed relative to the one before, and lays their
  // times end to end. The draws come from rng, so changing their number or order changes
  // everything drawn later.
  zones.clear();
  Vec2 c;
  double half = map.half;
  double t = 0.0;
  const double pace = twist == "swift_storm" ? TWIST_STORM : 1.0;
  const auto& rows = flood ? WADI_ZONES : ZONES;
  for (const ZoneRow& row : rows) {
    const double r = row.half;
    // The slack between the old and new half-size limits the shift of the centre, which keeps the
    // new square inside the old one. With half 50, r 30 and a map at least that big, room is 16
    // and the new edge reaches 46 at most.
    const double room = std::max(0.0, std::min(half, map.bound) - r) * 0.8;
    const int tries = caravan ? 60 : 24;
    auto draw = [&] {
      double x = rng.randf_range(-room, room);
      double y = rng.randf_range(-room, room);
      return c + Vec2(x, y);
    };
    Vec2 nc = c;
    if (caravan && r > 12.0) {
      // Starting at -1 lets the first draw win even when no road point lies in it.
      int best = -1;
      for (int i = 0; i < tries; ++i) {
        Vec2 q = draw();
        int n = _road_in(q, r - 4.0);
        if (n > best) {
          best = n;
          nc = q;
        }
        // Enough road is good enough: the remaining tries are skipped.
        if (n >= int(r * 0.8)) break;
      }
    } else if (r > 12.0) {
      nc = draw();
    } else {
      for (int i = 0; i < tries; ++i) {
        nc = draw();
        // Small zones are redrawn until the centre is free for a radius of 2.5; if every try
        // fails, the last one stays.
        if (!map.blocked(nc, 2.5, true)) break;
      }
    }
    // The old centre and half-size are stored too, so storm_at can move between the squares. With
    // pace 1, a wait of 30 and a shrink of 20, the first zone closes from 30 to 50 and the next
    // one's wait starts at 50.
    zones.push_back(Zone{nc, r, t + row.wait * pace, t + (row.wait + row.shrink) * pace, c, half});
    t += (row.wait + row.shrink) * pace;
    c = nc;
    half = r;
  }
}

// Computes the storm for any time from the plan alone, without changing state. The last two values
// are the zone's index and the time left until it starts to close, which is 0 while it closes.
Brawl::StormAt Brawl::storm_at(double t) const {
  if (zones.empty()) return {Vec2{}, map.half, 0, MapData::INF};
  for (size_t i = 0; i < zones.size(); ++i) {
    const Zone& z = zones[i];
    if (t < z.from) return {z.c0, z.half0, int(i), z.from - t};
    if (t < z.to) {
      // For a zone closing from 30 to 50, t = 35 gives k = 0.25, and a half-size going from 50 to
      // 30 stands at 45. The floor guards against a shrink of no length.
      double k = (t - z.from) / std::max(z.to - z.from, 0.01);
      return {z.c0 + (z.c - z.c0) * k, z.half0 + (z.half - z.half0) * k, int(i), 0.0};
    }
  }
  // Past the last zone the half-size is 0 whatever that zone's own half was, so nothing of the map
  // is left.
  return {zones.back().c, 0.0, int(zones.size()) - 1, 0.0};
}

void Brawl::_last_spawns() {
  map.spawns.clear();
  for (int k = 0; k < LAST; ++k) {
    double a = m::TAU * k / LAST - m::PI / 2.0;
    Vec2 d(m::cos(a), m::sin(a));
    if (aflaj) {
      // Dividing by the larger component puts the point on the edge of a square, not on a circle:
      // the direction (0.6, 0.8) becomes (45.5625, 60.75).
      Vec2 q = d * (60.75 / std::max(std::abs(double(d.x)), std::abs(double(d.y))));
      map.spawns.push_back(map.cell_centre(map._free_cell(map._cell(q))));
    } else {
      map.spawns.push_back(map.clear(d * (map.half * 0.83), 2.2));
    }
  }
  // A shuffle from the back: entry k swaps with one at or before it, so the spawn order does not
  // follow the circle.
  for (int k = LAST - 1; k >= 1; --k) {
    int j = int(rng.randi() % uint32_t(k + 1));
    std::swap(map.spawns[size_t(k)], map.spawns[size_t(j)]);
  }
}

// ---- placement tests ----------------------------------------------------------

bool Brawl::_solid(Vec2 p, double radius) {
  // The tests run from the map itself to the things standing on it. _walk, _open_place and _jars
  // share them, so a new obstacle added here affects both movement and placement.
  if (map.blocked(p, radius, true)) return true;
  if (!idea.empty() && idea == "ford" && map.in_deep(p, radius)) return true;
  if (caravan && !van_gone) {
    const double lim = (CAMEL_R + radius) * (CAMEL_R + radius);
    for (const Camel& c : camels) {
      // A camel is two circles, half of CAMEL_LEN ahead of and behind its centre, which follow its
      // facing.
      Vec2 f = Vec2(m::sin(c.face), m::cos(c.face)) * (CAMEL_LEN / 2.0);
      if (p.distance_squared_to(c.pos + f) < lim || p.distance_squared_to(c.pos - f) < lim)
        return true;
    }
  }
  if (last_mode() || (!idea.empty() && idea == "souq")) {
    // Only the mover's cell and its eight neighbours are searched, so PROP_CELL must be at least
    // the largest prop radius plus the mover's radius. Rounding down, not toward zero, keeps the
    // cells either side of the origin apart: -0.5 falls in cell -1.
    int64_t cx = int64_t(m::floor(p.x / PROP_CELL)), cy = int64_t(m::floor(p.y / PROP_CELL));
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = _prop_cells.find(_cell_key(cx + dx, cy + dy));
        if (it == _prop_cells.end()) continue;
        for (const HeroRef& h : it->second) {
          // A broken prop may still be listed in its cell, and it must no longer block.
          if (!h->alive || !h->unit || !h->unit->alive) continue;
          double r = (h->npc == "crate" ? 0.7 : 0.45) + radius;
          if (p.distance_squared_to(h->unit->pos) < r * r) return true;
        }
      }
  }
  return false;
}

// Tries c, then 16 directions on each ring from near to far, and returns the first spot that
// passes. If none does, the result comes from map.clear and may miss the spacing that the tests
// ask for.
Vec2 Brawl::_open_place(Vec2 c, double r, const std::vector<Vec2>& others, double apart) {
  static constexpr std::array<double, 8> RINGS = {3, 5, 7, 9, 11, 13, 15, 18};
  // Every test must pass, so the cheap ones go first.
  auto good = [&](Vec2 p) {
    const double lim = map.bound - 6.0;
    if (std::abs(p.x) > lim || std::abs(p.y) > lim) return false;
    for (Vec2 o : others)
      if (p.distance_squared_to(o) < apart * apart) return false;
    for (size_t i = 0; i < heroes.size(); ++i) {
      const Hero& h = *heroes[i];
      if (h.npc.empty() || !h.unit) continue;
      double d2 = p.distance_squared_to(h.unit->pos);
      // The limits are squares: 9 units from a guard and 4 from a prop. Heroes without an npc kind
      // were skipped above.
      if (h.npc == "guard" ? d2 < 81.0 : (h.is_prop() && d2 < 16.0)) return false;
    }
    if (_solid(p, r) || !map.zone_at(p).empty()) return false;
    if (flood && map.bed_gap(p) < r + 1.5) return false;
    if (aflaj && map.mouth_near(p, r + 2.4) >= 0) return false;
    if (caravan && map.road_gap(p) < r + MapData::ROAD_W + 1.5) return false;
    return true;
  };
  if (good(c)) return c;
  for (double ring : RINGS)
    for (int k = 0; k < 16; ++k) {
      Vec2 p = c + polar(m::TAU * k / 16.0, ring);
      if (good(p)) return p;
    }
  return map.clear(c, r);
}

Vec2 Brawl::_spring_place(Vec2 p) {
  std::vector<Vec2> placed;
  // The springs placed so far are read on each call, so a new spring must be appended before the
  // next one is placed; _springs_place does that.
  for (const Spring& s : springs) placed.push_back(s.c);
  return _open_place(p, SPRING_R * 0.7, placed, 20.0);
}

int Brawl::_bed_tier(Vec2 at, int tier) const {
  // On the flow a crate counts one tier higher, up to 2, so a crate of tier 2 gains nothing.
  if (flood && map.flow_at(at).z >= 0.0) return std::min(tier + 1, 2);
  return tier;
}

int Brawl::_road_in(Vec2 c, double r) const {
  int n = 0;
  for (Vec2 p : map.road) n += cheb(p, c) <= r;
  return n;
}

// ---- the yards ------------------------------------------------------------------

void Brawl::_world_gems() {
  if (idea == "souq") {
    for (const MapGood& g : map.goods) {
      HeroRef h = _npc(g.kind, g.kind, g.pos, 0);
      if (g.kind == "crate") h->unit->max_hp = h->unit->hp = GOODS_HP;
    }
  } else if (idea == "winds") {
    winds = map.whirls;
    // This flag lets _hero treat sand as cover.
    sand = true;
  }
}

void Brawl::_world_last() {
  // The order matters: sealing ranks crates that already exist, the camels must stand before
  // springs and jars are tested against them, and jars and whirlwinds read the list of springs.
  _crates();
  _seal_crates();
  _guards();
  if (caravan) _caravan_start();
  _springs_place();
  _jars();
  _winds();
}

void Brawl::_crates() {
  for (const ChestPlace& c : map.chests) _npc("crate", "crate", c.pos, _bed_tier(c.pos, c.tier));
  for (Vec2 p : map.crates) _npc("crate", "crate", p, _bed_tier(p, 0));
}

void Brawl::_seal_crates() {
  const int nz = std::min<int>(2, int(zones.size()));
  // The inner zone chooses first. Its square lies within the outer one, so if the outer zone went
  // first it could use up the crates the inner one needs.
  for (int i = nz - 1; i >= 0; --i) {
    const Zone& z = zones[size_t(i)];
    struct Cand {
      HeroRef h;
      double d2;
    };
    std::vector<Cand> cand;
    for (size_t k = 0; k < heroes.size(); ++k) {
      const HeroRef& h = heroes[k];
      // A shield above zero marks a crate sealed in the earlier pass, so it is not sealed twice.
      if (h->def_id != "crate" || h->shield > 0.0) continue;
      if (cheb(h->unit->pos, z.c) <= z.half - 2.0)
        cand.push_back({h, h->unit->pos.distance_squared_to(z.c)});
    }
    // Higher tiers come first, then those nearer the centre. The stable sort leaves full ties in
    // spawn order, so the same world seals the same crates.
    std::stable_sort(cand.begin(), cand.end(), [](const Cand& a, const Cand& b) {
      if (a.h->tier != b.h->tier) return a.h->tier > b.h->tier;
      return a.d2 < b.d2;
    });
    const size_t n = std::min(cand.size(), size_t(SEALED[size_t(i)]));
    for (size_t k = 0; k < n; ++k) {
      cand[k].h->shield = 1.0;
      // The seal carries the time at which its zone begins to close.
      sealed.push_back(Seal{cand[k].h, z.from});
    }
  }
}

void Brawl::_guards() {
  for (const MapCamp& camp : map.camps) {
    bool armed = false;
    // One brute, warlock or giant is enough to turn the whole camp, its weaker kinds included,
    // into guards; other camps are skipped.
    for (const auto& k : camp.kinds) armed = armed || k == "brute" || k == "warlock" || k == "giant";
    if (!armed) continue;
    for (size_t k = 0; k < camp.kinds.size(); ++k) {
      // Steps of 2.1 radians are close to a third of a turn, so three guards stand evenly around
      // the camp.
      Vec2 p = map.clear(camp.pos + polar(2.1 * double(k), 1.4), 0.9);
      _npc("guard", camp.kinds[k], p, 0);
    }
  }
}

// ---- the caravan's start ---------------------------------------------------------

void Brawl::_caravan_start() {
  if (map.stops.empty() || zones.empty()) return;
  const Zone& z = zones[0];
  std::vector<size_t> cand;
  for (size_t k = 0; k < map.stops.size(); ++k)
    if (cheb(map.road_at(map.stops[k]), z.c) < z.half - 8.0) cand.push_back(k);
  size_t k = cand.empty() ? rng.randi() % uint32_t(map.stops.size())
                          : cand[rng.randi() % uint32_t(cand.size())];
  van_dir = rng.randf() < 0.5 ? 1.0 : -1.0;
  van_stop = int(k);
  van_rested = 0.0;
  van_rest = CARAVAN_FIRST_REST;
  _van_filled = true;
  camels.clear();
  for (int i = 0; i < CAMELS; ++i)
    camels.push_back(Camel{map.stops[k] - van_dir * i * CARAVAN_GAP, Vec2{}, 0.0, -1});
  // Positions and facings must be worked out before loading, because _load_up copies them to the
  // load.
  _camels_place();
  for (size_t i = 0; i < camels.size(); ++i) _load_up(camels[i]);
}

void Brawl::_load_up(Camel& c) {
  HeroRef h = _npc("crate", "load", c.pos, 1);
  h->unit->max_hp = h->unit->hp = LOAD_HP;
  h->unit->radius = LOAD_R;
  h->unit->facing = c.face;
  // This index is how _camels_place finds the load and moves it with its camel; a load that is out
  // is left behind.
  c.load = h->idx;
}

void Brawl::_camels_place() {
  for (Camel& c : camels) {
    c.pos = map.road_at(c.at);
    Vec2 d = map.road_dir(c.at) * van_dir;
    c.face = m::atan2(d.x, d.y);
    Hero* l = hero(c.load);
    if (l && l->alive && l->unit) {
      l->unit->pos = c.pos;
      l->unit->facing = c.face;
    }
  }
}

std::vector<Vec2> Brawl::_caravan_springs() const {
  std::vector<Vec2> out;
  for (size_t k = 0; k < std::min<size_t>(4, map.stops.size()); ++k) {
    Vec2 p = map.road_at(map.stops[k]);
    double l = p.length();
    // Moves the stop away from the map's origin by CARAVAN_SPRING_OUT: (30, 40) with 5 becomes
    // (33, 44). A stop at the origin has no outward direction and is kept.
    out.push_back(l > 0.0 ? p + p * (CARAVAN_SPRING_OUT / l) : p);
  }
  out.push_back(Vec2(-30.0, 27.0));
  out.push_back(Vec2(30.0, -27.0));
  return out;
}

// ---- springs, jars, whirlwinds ----------------------------------------------------

void Brawl::_springs_place() {
  std::vector<Vec2> pts;
  if (flood) {
    pts.assign(WADI_SPRINGS.begin(), WADI_SPRINGS.end());
  } else if (aflaj) {
    pts.assign(MapData::TOWN_SPRINGS.begin(), MapData::TOWN_SPRINGS.end());
  } else if (caravan) {
    pts = _caravan_springs();
  } else {
    pts.assign(SPRINGS.begin(), SPRINGS.end());
  }
  for (Vec2 p : pts) springs.push_back(Spring{_spring_place(p), 1.0});
}

void Brawl::_jars() {
  std::vector<Vec2> spots;
  // The list is in order of preference: springs, then reeds, then random spots, which get what is
  // left of JARS.
  for (const Spring& s : springs) spots.push_back(s.c);
  for (const MapZone& z : map.reeds) spots.push_back(z.c);
  const double w = map.bound - 9.0;
  for (int i = 0; i < 110; ++i) {
    double x = rng.randf_range(-w, w);
    double y = rng.randf_range(-w, w);
    spots.push_back(Vec2(x, y));
  }
  int made = 0;
  for (Vec2 spot : spots) {
    if (made >= JARS) break;
    // Both draws are made before any test, so a rejected spot uses as many numbers as an accepted
    // one.
    double a = rng.randf() * m::TAU;
    double off = 3.6 + rng.randf() * 2.0;
    Vec2 p = map.clear(spot + polar(a, off), 0.7);
    // Every test must pass; the cheap ones go first.
    bool crowded = false;
    for (size_t i = 0; i < heroes.size() && !crowded; ++i) {
      const Hero& h = *heroes[i];
      if (h.is_knight() || !h.alive || !h.unit) continue;
      // Jars keep 8 units from each other and 5 from other living props and guards; knights do not
      // count.
      double lim = h.npc == "jar" ? 8.0 : 5.0;
      crowded = p.distance_squared_to(h.unit->pos) < lim * lim;
    }
    if (crowded) continue;
    if (_solid(p, 0.6) || map.zone_at(p) == "quicksand" || map.bed_gap(p) < 1.5) continue;
    if (aflaj && (map.mouth_near(p, 3.2) >= 0 || map.blocked(p, 2.6))) continue;
    if (caravan && (map.road_gap(p) < MapData::ROAD_W + 2.5 || map.blocked(p, 1.9))) continue;
    _npc("jar", "jar", p, 0);
    ++made;
  }
}

void Brawl::_winds() {
  // One random angle turns the whole ring, so the spacing between whirlwinds holds while the
  // layout differs from battle to battle.
  const double turn = rng.randf() * m::TAU;
  auto place = [&](Vec2 c, double apart) {
    // Takes a fresh copy on each call, so whirlwinds placed a moment ago count; the same distance
    // applies to the springs.
    std::vector<Vec2> others = winds;
    for (const Spring& s : springs) others.push_back(s.c);
    return _open_place(c, WIND_R + 0.6, others, apart);
  };
  for (int k = 0; k < WINDS; ++k) {
    double a = turn + m::TAU * k / WINDS;
    // Even and odd whirlwinds alternate between an outer and an inner ring: on a map with half
    // 100, at 58 and 40 from the centre.
    Vec2 c = polar(a, map.half * (k % 2 == 0 ? 0.58 : 0.4));
    winds.push_back(aflaj ? MapData::TOWN_WINDS[size_t(k)] : place(c, 14.0));
  }
  if (twist != "winds") return;
  for (int k = 0; k < TWIST_WINDS - WINDS; ++k) {
    // The extra half step aims between the first whirlwinds: with four of them at quarter turns,
    // the added ones start an eighth of a turn on.
    double a = turn + m::TAU * (k + 0.5) / WINDS;
    Vec2 c = polar(a, map.half * (k % 2 == 0 ? 0.49 : 0.7));
    // The town's table is read on from where the first loop stopped, so it needs TWIST_WINDS
    // entries.
    winds.push_back(aflaj ? MapData::TOWN_WINDS[size_t(WINDS + k)] : place(c, 11.0));
  }
}

}  // namespace qv
