// The caravan of the caravan arena: four camels walking the closed road,
// resting at its wells and refilling their loads, bending the storm's next
// squares to keep covering it, choosing a last stop, a royal crate at the end
// and leaving when the storm reaches it.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

namespace {

// Keeps the caravan as road positions (at) that advance together in the sign of van_dir, from
// which the camels are placed in the world. _caravan_walk is the clocked part: it rests, tours the
// stops, heads for the last one, drops the crate and finally leaves. _caravan_aim bends the storm
// squares and, through _caravan_last, sets van_end; a finite van_end is what switches the walk
// from touring to the final approach. Both rely on van_head and van_tail, which need the full set
// of camels.
double cheb(Vec2 a, Vec2 b) {
  return std::max(std::abs(double(a.x) - b.x), std::abs(double(a.y) - b.y));
}

struct Box {
  Vec2 lo, hi;
};

}  // namespace

// ---- queries ----------------------------------------------------------------------

const Brawl::Camel* Brawl::van_head() const {
  if (camels.size() < size_t(CAMELS)) return nullptr;
  // The leader is whichever end lies farther along van_dir, so a turn swaps head and tail without
  // reordering the camels. With at values 30 and 21 and van_dir = -1, camel 3 leads. The raw
  // difference is used, so at must not be wrapped per camel.
  return (camels[0].at - camels[3].at) * van_dir > 0.0 ? &camels[0] : &camels[3];
}

const Brawl::Camel* Brawl::van_tail() const {
  const Camel* h = van_head();
  if (!h) return nullptr;
  return h == &camels[0] ? &camels[3] : &camels[0];
}

Vec2 Brawl::van_pos() const {
  // Without a full caravan the position is infinite, so distance tests against it fail.
  if (camels.size() < size_t(CAMELS)) return Vec2(MapData::INF, MapData::INF);
  return (camels[0].pos + camels[3].pos) * 0.5;
}

int Brawl::van_loads() const {
  int n = 0;
  for (const Camel& c : camels) {
    const Hero* l = hero(c.load);
    n += l && l->alive ? 1 : 0;
  }
  return n;
}

// ---- steering the squares ----------------------------------------------------------

double Brawl::_van_stretch(Vec2 c, double r) const {
  const Camel* head = van_head();
  const Camel* tail = van_tail();
  if (!head) return 0.0;
  double sum = 0.0;
  for (double w : {1.0, -1.0}) {
    const double from = w == van_dir ? head->at : tail->at;
    double d = 0.0;
    // Walks the road in steps of 2 from each end outward until it leaves the square: points 0, 2
    // and 4 inside and 6 outside add 6. Half the road is the limit each way, which also ends the
    // loop if the square holds the whole road.
    while (d < map.road_len / 2.0) {
      if (cheb(map.road_at(from + w * d), c) > r) break;
      d += 2.0;
    }
    sum += d;
  }
  return sum;
}

void Brawl::_van_square(int i) {
  Zone& z = zones[size_t(i)];
  const Zone& was = zones[size_t(i - 1)];
  const double r = z.half;
  // How far the centre may shift with the smaller square still inside the one before it; i must be
  // at least 1.
  const double room = std::max(0.0, was.half - r);
  Vec2 lo(MapData::INF, MapData::INF), hi(-MapData::INF, -MapData::INF);
  for (const Camel& c : camels) {
    lo = Vec2(std::min(lo.x, c.pos.x), std::min(lo.y, c.pos.y));
    hi = Vec2(std::max(hi.x, c.pos.x), std::max(hi.y, c.pos.y));
  }
  const double keep = r - 5.0;
  // Gives the centres allowed on one axis: within room of the old centre and covering the camels
  // with 5 to spare. For c = 0, room = 10, r = 20 and camels from 8 to 16 that is 1 to 10. If
  // nothing fits, the camels' middle is used, held within room.
  auto span = [&](double c, double l, double h, double& a, double& b) {
    a = std::max(c - room, h - keep);
    b = std::min(c + room, l + keep);
    if (a > b) a = b = std::clamp((l + h) / 2.0, c - room, c + room);
  };
  double xa, xb, ya, yb;
  span(was.c.x, lo.x, hi.x, xa, xb);
  span(was.c.y, lo.y, hi.y, ya, yb);
  const Vec2 planned = z.c;
  // Road kept inside the square is what counts, and each 10 away from the planned centre costs 1.
  auto score = [&](Vec2 q) { return _van_stretch(q, r - 3.0) - 0.1 * q.distance_to(planned); };
  Vec2 best(std::clamp(double(planned.x), xa, xb), std::clamp(double(planned.y), ya, yb));
  double best_s = score(best);
  for (int gx = 0; gx <= 6; ++gx)
    for (int gy = 0; gy <= 6; ++gy) {
      const Vec2 q(xa + (xb - xa) * gx / 6.0, ya + (yb - ya) * gy / 6.0);
      const double s = score(q);
      // The planned centre, clamped, is scored first, and a grid point must beat it by more than
      // 0.01, so near ties leave the plan alone.
      if (s > best_s + 0.01) {
        best = q;
        best_s = s;
      }
    }
  z.c = best;
  // The next square has to start from the moved centre, or the storm would jump when it begins to
  // shrink.
  if (size_t(i + 1) < zones.size()) zones[size_t(i + 1)].c0 = best;
}

void Brawl::_caravan_last() {
  const Zone& z1 = zones[1];
  Zone& z2 = zones[2];
  const double r2 = z2.half;
  const double room = std::max(0.0, z1.half - r2);
  // Separate statements keep the order of the draws fixed, and they come before the options so the
  // choice made does not alter their number.
  const double jx = rng.randf_range(-5.0, 5.0);
  const double jy = rng.randf_range(-5.0, 5.0);
  const Vec2 jitter = Vec2(jx, jy) * 0.6;
  const double head = van_head()->at, tail = van_tail()->at;
  // Stopping where the head stands is the answer if every option below is refused.
  van_end = head;
  Vec2 lo(MapData::INF, MapData::INF), hi(-MapData::INF, -MapData::INF);
  for (const Camel& c : camels) {
    lo = Vec2(std::min(lo.x, c.pos.x), std::min(lo.y, c.pos.y));
    hi = Vec2(std::max(hi.x, c.pos.x), std::max(hi.y, c.pos.y));
  }
  bool turn = false;
  static constexpr std::array<std::pair<double, double>, 7> OPTIONS = {
      {{1, 14}, {1, 10}, {1, 18}, {1, 6}, {1, 22}, {-1, 5}, {-1, 10}}};
  // Options are tried in order of preference and the first that fits wins. Sense -1 means turning
  // round, so the length is measured from the tail, which would then lead.
  for (const auto& [sense, length] : OPTIONS) {
    const double w = van_dir * sense;
    const double from = sense > 0 ? head : tail;
    const double to = from + w * length;
    bool dry = true;
    for (double d = 0.0; d <= length + 1e-9 && dry; d += 2.0) dry = safe(map.road_at(from + w * d), 1.5);
    if (!dry) continue;
    Vec2 l2(MapData::INF, MapData::INF), h2(-MapData::INF, -MapData::INF);
    // Lays out where all four camels would stand with the leader at the stop, each one CARAVAN_GAP
    // behind the last.
    for (int k = 0; k < 4; ++k) {
      const Vec2 p = map.road_at(to - w * k * CARAVAN_GAP);
      l2 = Vec2(std::min(l2.x, p.x), std::min(l2.y, p.y));
      h2 = Vec2(std::max(h2.x, p.x), std::max(h2.y, p.y));
    }
    const double edge = std::max({double(h2.x) - z1.c.x, double(z1.c.x) - l2.x,
                                  double(h2.y) - z1.c.y, double(z1.c.y) - l2.y});
    if (edge > z1.half - 1.5) continue;
    if (h2.x - l2.x > 2.0 * (r2 - 4.0) || h2.y - l2.y > 2.0 * (r2 - 4.0)) continue;
    // Some centre must both cover the parked camels with 4 to spare and stay within room of square
    // 1; the option fails if those two ranges do not meet on either axis.
    if (std::max(h2.x - (r2 - 4.0), z1.c.x - room) > std::min(l2.x + (r2 - 4.0), z1.c.x + room) ||
        std::max(h2.y - (r2 - 4.0), z1.c.y - room) > std::min(l2.y + (r2 - 4.0), z1.c.y + room))
      continue;
    van_end = to;
    turn = sense < 0;
    lo = l2;
    hi = h2;
    break;
  }
  if (turn) {
    // The flip waits until the loop is over because w there is built from van_dir.
    van_dir = -van_dir;
    _emit("caravan_turn").set("pos", van_pos());
  }
  Vec2 c2 = (lo + hi) * 0.5 + jitter;
  const double keep = r2 - 4.0;
  // The inner clamp covers the camels and the outer one keeps the square inside its predecessor;
  // being applied last, the outer one has the final say.
  c2.x = float(std::clamp(std::clamp(double(c2.x), hi.x - keep, lo.x + keep), z1.c.x - room,
                          z1.c.x + room));
  c2.y = float(std::clamp(std::clamp(double(c2.y), hi.y - keep, lo.y + keep), z1.c.y - room,
                          z1.c.y + room));
  z2.c = c2;
  const Vec2 end = map.road_at(van_end);
  const Vec2 dir = map.road_dir(van_end);
  Vec2 across(-dir.y, dir.x);
  if (_solid(end + across * 4.0, 1.5) || !safe_next(end + across * 4.0, 1.0)) across = -across;
  const Vec2 beside = end + across * 4.0;
  // From here van_rested times the final approach, and _caravan_walk forces the arrival once
  // CARAVAN_LIMIT has passed.
  van_rested = time;
  Vec2 prev = c2;
  double prev_half = r2;
  for (size_t i = 3; i < zones.size(); ++i) {
    Zone& z = zones[i];
    const double r = z.half;
    const double x = rng.randf_range(-1.5, 1.5);
    const double y = rng.randf_range(-1.5, 1.5);
    const Vec2 want = r > 0.0 ? beside + Vec2(x, y) : beside;
    // Each later square may shift only by the difference in half size, so it stays nested while
    // closing in on the spot beside the last stop.
    const double lim = prev_half - r;
    z.c0 = prev;
    z.c = Vec2(std::clamp(double(want.x), prev.x - lim, prev.x + lim),
               std::clamp(double(want.y), prev.y - lim, prev.y + lim));
    prev = z.c;
    prev_half = r;
  }
  if (zones.size() > 3) zones[3].c0 = c2;
  _emit("caravan_last").set("pos", end);
}

void Brawl::_caravan_aim() {
  if (camels.empty()) return;
  // Only square 1 is bent here, once its turn is due; square 2 and the later ones are placed by
  // _caravan_last.
  while (_van_aimed < 1 && int(zones.size()) > _van_aimed + 1 &&
         _due(zones[size_t(_van_aimed)].to)) {
    _van_aimed += 1;
    _van_square(_van_aimed);
  }
  // _caravan_last sets a finite van_end, so this test also makes it run once. The size check
  // covers the squares it indexes directly.
  if (!std::isfinite(van_end) && zones.size() > 4 && _due(zones[1].to)) _caravan_last();
}

// ---- the walk ------------------------------------------------------------------------

int Brawl::_van_way() {
  const Camel* head = van_head();
  const Camel* tail = van_tail();
  int best = 0, fallback = 0;
  double best_d = MapData::INF, fall_d = MapData::INF;
  // The present direction is tried first, and since a later one needs a strictly smaller distance,
  // a tie does not turn the caravan.
  for (double w : {van_dir, -van_dir}) {
    const double from = w == van_dir ? head->at : tail->at;
    bool dry = true;
    for (double d = 2.0; d < map.road_len / 2.0; d += 2.0) {
      const Vec2 p = map.road_at(from + w * d);
      if (safe_next(p, 2.0) && safe(p, 1.0) && safe_next(map.road_at(from + w * (d + 5.0)), 2.0)) {
        // best wants a way there without an unsafe point, while fallback takes the nearest good
        // spot even through danger.
        if (dry && d < best_d) {
          best_d = d;
          best = int(w);
        }
        if (d < fall_d) {
          fall_d = d;
          fallback = int(w);
        }
        break;
      }
      if (!safe(p, 1.0)) dry = false;
    }
  }
  if (best != 0) return best;
  // With no dry way out the caravan waits (0) if both ends are fine for now, and otherwise goes
  // through the danger. The result is also 0 when no good spot was found.
  if (safe_next(head->pos, 1.5) && safe_next(tail->pos, 1.5)) return 0;
  return fallback;
}

void Brawl::_van_fill() {
  _van_filled = true;
  Json made = Json::array();
  for (Camel& c : camels) {
    const Hero* l = hero(c.load);
    // Living loads stay as they are; only empty or fallen ones are replaced and listed in the
    // event.
    if (l && l->alive) continue;
    _load_up(c);
    made.push_back(c.load);
  }
  _emit("caravan_fill").set("heroes", Event::Value(std::move(made))).set("pos", van_pos());
}

void Brawl::_van_arrive() {
  van_done = true;
  van_halt = false;
  van_rest = 0.0;
  // Skips the refill when the last stop already gave one and all the loads are still alive.
  if (!_van_filled || van_loads() < CAMELS) _van_fill();
  _van_chest = time + CARAVAN_CHEST;
  _emit("caravan_end").set("pos", van_pos());
}

void Brawl::_van_push() {
  for (size_t i = 0; i < knights.size(); ++i) {
    Hero& k = *knights[i];
    if (!k.alive || !k.unit || airborne(k)) continue;
    Unit& u = *k.unit;
    for (const Camel& c : camels) {
      // A quick rejection at 3 (squared) before the two end circles that stand for the camel's
      // long body are tested.
      if (c.pos.distance_squared_to(u.pos) > 9.0) continue;
      const Vec2 f = Vec2(m::sin(c.face), m::cos(c.face)) * (CAMEL_LEN / 2.0);
      for (const Vec2 q : {c.pos + f, c.pos - f}) {
        const Vec2 d = u.pos - q;
        const double len = d.length();
        if (len >= CAMEL_R + HERO_R) continue;
        // A hero exactly on a circle's centre has no direction to be pushed in, so the camel's
        // sideways direction replaces a division by almost zero.
        const Vec2 out = len <= 0.01 ? Vec2(-f.y, f.x).normalized() : d / len;
        const Vec2 to = q + out * 1.19;
        // The push is dropped if it would put the hero into something blocked.
        if (!map.blocked(to, HERO_R, true)) u.pos = to;
      }
    }
  }
}

void Brawl::_van_leave() {
  van_gone = true;
  Json broken = Json::array();
  for (Camel& c : camels) {
    Hero* l = hero(c.load);
    if (l && l->alive) {
      // The last hitter is cleared before the fall, so an earlier hit is not on record when the
      // load goes down with the caravan.
      l->last_by = -1;
      if (l->unit) l->unit->last_hit_team = -1;
      _fall(*l);
      broken.push_back(l->idx);
    }
    c.load = -1;
  }
  _emit("caravan_gone").set("pos", van_pos()).set("loads", Event::Value(std::move(broken)));
}

void Brawl::_caravan_walk(double dt) {
  if (van_gone || camels.size() < size_t(CAMELS)) return;
  if (van_rest > 0.0) {
    van_rest -= dt;
    // The refill comes CARAVAN_FILL into the rest: with a rest of 10 and a fill time of 4, when 6
    // or less remains. The flag keeps it to once per stop.
    if (!_van_filled && van_rest <= CARAVAN_REST - CARAVAN_FILL + TIME_EPS) _van_fill();
    if (van_rest <= TIME_EPS) {
      van_rest = 0.0;
      _emit("caravan_go").set("pos", van_pos());
    }
  } else if (!van_done) {
    const double step = CARAVAN_SPEED * dt;
    bool arrived = false;
    if (std::isfinite(van_end)) {
      van_halt = false;
      // Distance left is signed along the travel direction, so an end already passed also counts
      // as reached.
      const double left = (van_end - van_head()->at) * van_dir;
      if (left <= step || time - van_rested > CARAVAN_LIMIT) {
        _van_arrive();
        arrived = true;
      }
    } else {
      // Looks 7 ahead of the leader so the caravan can turn or halt before it walks into danger.
      // After a turn it moves the new way in the same call.
      const Vec2 ahead = map.road_at(van_head()->at + van_dir * 7.0);
      van_halt = false;
      if (!safe_next(ahead, 2.0) || !safe(ahead, 1.0)) {
        const int way = _van_way();
        if (way == 0) {
          van_halt = true;
        } else if (double(way) != van_dir) {
          van_dir = double(way);
          _emit("caravan_turn").set("pos", van_pos());
        }
      }
    }
    if (!van_halt && !arrived) {
      // One equal step for all the camels keeps their spacing.
      for (Camel& c : camels) c.at += step * van_dir;
      const double a = van_head()->at;
      if (!std::isfinite(van_end))
        for (size_t k = 0; k < map.stops.size(); ++k) {
          if (m::fposmod((map.stops[k] - a) * van_dir, map.road_len) >= 0.6) continue;
          // Without this wait the stop just left would still be within 0.6 and start another rest
          // at once.
          if (int(k) == van_stop && time - van_rested < CARAVAN_AGAIN) continue;
          van_stop = int(k);
          van_rested = time;
          van_rest = CARAVAN_REST;
          _van_filled = false;
          _emit("caravan_stop").set("stop", int(k)).set("pos", van_pos());
          break;
        }
    }
  }
  // Camels are placed from their new road positions before heroes are pushed, so the push works
  // against where they stand now. Both also run during a rest.
  _camels_place();
  _van_push();
  if (_van_chest >= 0.0 && _due(_van_chest)) {
    _van_chest = -1.0;
    const Camel& c = *van_tail();
    Vec2 side(m::cos(c.face), -m::sin(c.face));
    const Vec2 goal = zones.empty() ? Vec2{} : zones.back().c;
    // The crate goes on the side nearer the final square's centre, or on the other side if that
    // spot is solid.
    if (goal.distance_squared_to(c.pos - side * 2.8) < goal.distance_squared_to(c.pos + side * 2.8))
      side = -side;
    Vec2 p = c.pos + side * 2.8;
    if (_solid(p, 1.0)) p = c.pos - side * 2.8;
    p = map.clear(p, 1.2);
    HeroRef crate = _npc("crate", "royal", p, 3);
    _emit("drop_land").set("hero", crate->idx).set("pos", p).set("caravan", true);
  }
  // Leaving waits until the crate has dropped, which sets _van_chest back to -1; then one camel in
  // danger ends the whole caravan.
  if (van_done && _van_chest < 0.0) {
    for (const Camel& c : camels)
      if (!safe(c.pos, CAMEL_LEN + CAMEL_R + 1.2)) {
        _van_leave();
        break;
      }
  }
}

}  // namespace qv
