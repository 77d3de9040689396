// Widening ("+big"): the built layout scaled up, some obstacles thinned out and
// the markers moved outward; the widened oasis gets markers of its own.
#include <algorithm>

#include "sim/map_build.hpp"

namespace qv::mapb {

namespace {
// Scales a finished layout about the origin and supplies markers for the wide oasis. In _grow,
// positions move by k while sizes follow the obstacle's kind, with keeps_size naming those that
// stay as built. Obstacles must be scaled and thinned before the index is rebuilt, and the index
// rebuilt before markers are cleared. _big_markers appends new markers on rings, cleared against
// whatever obstacles the map then holds.
bool keeps_size(std::string_view kind) {
  return std::find(MapData::KEEP_SIZE.begin(), MapData::KEEP_SIZE.end(), kind) !=
         MapData::KEEP_SIZE.end();
}
}  // namespace

void _grow(MapData& m, double k) {
  m.big = true;
  m.half = MapData::HALF * k;
  m.bound = MapData::BOUND * k;
  m.match_time = MapData::BIG_TIME;
  for (auto& c : m.circles) {
    c.c = c.c * k;
    // Rock is tested first, so its 1.15 applies whatever KEEP_SIZE lists. With k = 1.5 a rock of
    // radius 2 grows to 2.3, not 3, and the gaps between rocks widen.
    if (c.kind == "rock") c.r *= 1.15;
    else if (!keeps_size(c.kind)) c.r *= k;
  }
  for (auto& r : m.rects) {
    r.c = r.c * k;
    if (!keeps_size(r.kind)) r.h = r.h * k;
  }
  for (auto& g : m.gates) {
    // Gates scale whole, because shut_gates later copies their centre and half extents into a
    // wall.
    g.c = g.c * k;
    g.h = g.h * k;
  }
  for (auto* zones : {&m.reeds, &m.quicksand}) {
    for (auto& z : *zones) {
      z.c = z.c * k;
      z.rx *= 1.15;
      z.ry *= 1.15;
    }
  }
  for (auto& d : m.decor) {
    d.pos = d.pos * k;
    if (d.kind == "bridge" || d.kind == "plaza" || d.kind == "paving" || d.kind == "square" ||
        d.kind == "gate") {
      d.scale *= k;
    }
  }
  // Thinning: every second boulder and every third palm go.
  std::vector<MapCircle> kept;
  kept.reserve(m.circles.size());
  int boulders = 0, palms = 0;
  for (auto& c : m.circles) {
    // Each counter moves just for its own kind, and the first of a kind stays. Ten boulders leave
    // five; ten palms lose the 3rd, 6th and 9th and leave seven.
    if (c.kind == "boulder" && ++boulders % 2 == 0) continue;
    if (c.kind == "palm" && ++palms % 3 == 0) continue;
    kept.push_back(std::move(c));
  }
  m.circles = std::move(kept);
  m._ob_build();  // the markers below are cleared against the grown obstacles

  for (auto& s : m.spawns) s = m.clear(s * k, 2.2);
  for (auto& c : m.chests) c.pos = m.clear(c.pos * k, 2.0);
  for (auto& c : m.camps) c.pos = m.clear(c.pos * k, 1.8);
  std::vector<Vec2> crates;
  for (size_t i = 0; i < m.crates.size(); ++i) {
    // Drops indices 2, 5, 8 and so on: eight crates become six.
    if (i % 3 == 2) continue;
    crates.push_back(m.clear(m.crates[i] * k, 1.4));
  }
  m.crates = std::move(crates);
}

void _big_markers(MapData& m, Rng& rng) {
  // About 1.154, so a ring written as 50 lies at about 57.7. The inner rings at 12.5 and 16 are
  // not stretched.
  const double f = 1.5 / 1.3;
  using K = std::vector<std::string>;
  for (Vec2 p : MapData::_ring(50 * f, 10)) m.spawns.push_back(m.clear(p, 2.2));
  for (Vec2 p : MapData::_ring(42 * f, 10, 18)) m.chests.push_back({m.clear(p, 2.0), 0});
  for (Vec2 p : MapData::_ring(27 * f, 6, 30)) m.chests.push_back({m.clear(p, 2.0), 1});
  for (Vec2 p : MapData::_ring(12.5, 3, 0)) m.chests.push_back({m.clear(p, 2.0), 2});
  for (Vec2 p : MapData::_ring(46 * f, 10, 18)) m.camps.push_back({m.clear(p, 1.6), K{"ghoul", "ghoul", "ghoul"}});
  for (Vec2 p : MapData::_ring(39 * f, 10, 0)) m.camps.push_back({m.clear(p, 1.6), K{"ghoul", "ghoul"}});
  for (Vec2 p : MapData::_ring(35 * f, 10, 18)) m.camps.push_back({m.clear(p, 1.6), K{"ghoul", "ghoul", "ghoul"}});
  int i = 0;
  for (Vec2 p : MapData::_ring(30 * f, 8, 0)) {
    m.camps.push_back({m.clear(p, 1.8), i++ % 2 == 0 ? K{"brute", "ghoul", "ghoul"} : K{"warlock", "ghoul", "ghoul"}});
  }
  // Restarts the alternation, so this ring too begins with its even case.
  i = 0;
  for (Vec2 p : MapData::_ring(22 * f, 8, 22.5)) {
    m.camps.push_back({m.clear(p, 1.8), i++ % 2 == 0 ? K{"brute", "warlock"} : K{"brute", "ghoul"}});
  }
  for (Vec2 p : MapData::_ring(16, 4, 45)) m.camps.push_back({m.clear(p, 2.2), K{"giant"}});
  for (Vec2 p : MapData::_ring(53 * f, 8, 15)) m.crates.push_back(m.clear(p, 1.4));
  for (Vec2 p : MapData::_ring(43 * f, 6, 0)) {
    // Drawn in two statements because C++ leaves the order of function arguments open; inside one
    // call, x and y could swap their draws.
    double dx = rng.randf_range(-2.0, 2.0);
    double dy = rng.randf_range(-2.0, 2.0);
    m.crates.push_back(m.clear(p + Vec2(dx, dy), 1.4));
  }
  for (Vec2 p : MapData::_ring(26 * f, 4, 0)) {
    double dx = rng.randf_range(-2.0, 2.0);
    double dy = rng.randf_range(-2.0, 2.0);
    m.crates.push_back(m.clear(p + Vec2(dx, dy), 1.4));
  }
}

}  // namespace qv::mapb
