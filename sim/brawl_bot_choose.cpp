// The arena bot's choosers: posts and searches of gems mode, pickups, crates,
// guards, jars and goods, springs, and the hazards it uses or avoids (the
// wadi's water, sluices, the sand wall, winds and tunnels). Scans run in list
// order and a later candidate wins only when strictly better.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl_bot.hpp"

namespace qv {

namespace {

// Each chooser answers with a point or a pointer, and UNSET or nullptr stands for no candidate, so
// callers test the result first. Most of them read the simulation, while _lane_post, _chase_target
// and _next_patch also keep state between calls: the lane rolled by the first weighs the patch
// scores of the last, and the chosen patch stays in _search until it is reached. _goods_for and
// _on_way depend on the _path that steering fills and clears. Random draws happen inside
// conditions and scores, so reordering tests changes the sequence of draws.
Vec2 dir_to(Vec2 a, Vec2 b) { return (b - a).normalized(); }

// The projection onto the line is clamped to the segment, and a zero-length segment gives t = 0,
// the distance to a. With a = (0,0), b = (10,0), p = (13,4), t is 1.3 clamped to 1 and the result
// is 5.
double seg_dist(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double l2 = ab.length_squared();
  const double t = l2 > 0.0 ? std::clamp((p - a).dot(ab) / l2, 0.0, 1.0) : 0.0;
  return p.distance_to(a + ab * t);
}

}  // namespace

// ---- gems mode ------------------------------------------------------------------------

Vec2 BrawlBot::_lane_post(int side, double health) {
  Brawl& b = *sim;
  const Hero& h = me();
  // The lane (-1, 0 or 1) is re-rolled on about one call in five and otherwise kept, so the bot
  // does not change lanes at every new post.
  if (U() < 0.2) _lane = int(W() % 3u) - 1;
  const double y = _lane * MapData::LANE_Y;
  const bool ahead = _lane != 0 && health > 0.7 &&
                     b.team_gems(h.team) >= b.team_gems(1 - h.team) && U() < 0.35;
  // side is the sign of the bot's own half, so a negated side puts the post across the middle:
  // with side = 1 an advanced post has x from -16 to -4.
  const double x = ahead ? -side * U(4.0, 16.0) : side * U(3.0, 16.0);
  Vec2 post(x, y + U(-3.0, 3.0));
  // The outer lanes of this idea use a fixed rectangle and return before the reeds can replace the
  // post.
  if (b.idea == "ford" && _lane != 0 && !ahead) {
    const double fx = side * U(13.6, 15.4);
    const double fy = _lane * U(17.2, 18.8);
    return Vec2(fx, fy);
  }
  if (U() < 0.5) {
    double best = MapData::INF;
    for (const MapZone& r : b.map.reeds) {
      // Reeds count only within 6 of the lane's line and at least 6 inside the side edges of the
      // yard.
      if (std::abs(double(r.c.y) - y) > 6.0 || std::abs(double(r.c.x)) > b.map.yard.x - 6.0) continue;
      const double d = r.c.distance_to(post) + 6.0 * U();
      if (d < best && d < 14.0) {
        best = d;
        post = r.c;
      }
    }
  }
  return post;
}

// Reeds must lie on the bot's own side, 12 or more from the middle, and within 9 of p; otherwise p
// itself comes back. The found flag lets a patch at exactly 9.0 win, which d < best alone would
// refuse.
Vec2 BrawlBot::_hide_near(Vec2 p, int side) const {
  Vec2 out = p;
  double best = 9.0;
  bool found = false;
  for (const MapZone& r : sim->map.reeds) {
    if (double(r.c.x) * side < 12.0) continue;
    const double d = r.c.distance_to(p);
    if (d <= 9.0 && (!found || d < best)) {
      best = d;
      out = r.c;
      found = true;
    }
  }
  return out;
}

Vec2 BrawlBot::_cover_back(const Hero* foe, int side) const {
  const Vec2 pos = this->pos();
  // With no foe the threat is placed at the far edge, level with the bot, so the tests below still
  // favour falling back.
  const Vec2 threat = foe && foe->unit ? foe->unit->pos
                                       : Vec2(-side * double(sim->map.yard.x), double(pos.y));
  const double mine = pos.distance_to(threat);
  Vec2 out = me().spawn;
  double best = MapData::INF;
  for (const MapZone& r : sim->map.reeds) {
    // A patch may lie at most 2 ahead of the bot, and the next test wants it at least 2 farther
    // from the threat than the bot is now: at 10 from the threat, 12 or more.
    if ((double(r.c.x) - pos.x) * side < -2.0) continue;
    if (r.c.distance_to(threat) < mine + 2.0) continue;
    const double d = pos.distance_to(r.c);
    if (d <= 22.0 && d < best) {
      best = d;
      out = r.c;
    }
  }
  return out;
}

// A non-null result is alive, has a unit and holds at least one gem; _chase_target reads its unit
// without another check.
const BrawlBot::Hero* BrawlBot::_richest(int team) const {
  // Only knights carry gems.
  const Hero* best = nullptr;
  for (size_t i = 0; i < sim->knights.size(); ++i) {
    const Hero& o = *sim->knights[i];
    if (o.team != team || !o.alive || !o.unit || o.gems < 1) continue;
    if (!best || o.gems > best->gems) best = &o;
  }
  return best;
}

Vec2 BrawlBot::_chase_target(int side) {
  const Hero& h = me();
  const Hero* rich = _richest(1 - h.team);
  if (rich && sim->sees(h.team, rich->idx)) {
    // Dropping the search goal here makes the next blind call choose a fresh patch from where the
    // chase ended.
    _search = UNSET;
    return rich->unit->pos;
  }
  // A remembered place counts while the sighting is recent and the bot is more than 2 away; once
  // there, the search takes over instead of the bot standing on it.
  if (is_set(_rich_at) && sim->time - _rich_t < SEEN_FOR && pos().distance_to(_rich_at) > 2.0)
    return _rich_at;
  if (!is_set(_search) || pos().distance_to(_search) <= 1.6) _search = _next_patch(side);
  return _search;
}

Vec2 BrawlBot::_next_patch(int side) {
  Brawl& b = *sim;
  const auto& reeds = b.map.reeds;
  // The stamps run parallel to the reeds, so a change in their number resets them. At time 0 a
  // value of -99 reads as searched 99 ago.
  if (_searched.size() != reeds.size()) _searched.assign(reeds.size(), -99.0);
  const Vec2 pos = this->pos();
  int best_i = -1;
  double best = MapData::INF;
  for (size_t i = 0; i < reeds.size(); ++i) {
    const Vec2 c = reeds[i].c;
    // Only patches at least 4 into the foe's half are searched.
    if (double(c.x) * side > -4.0) continue;
    double score = pos.distance_to(c) + 0.8 * std::abs(double(c.y) - _lane * MapData::LANE_Y) +
                   SEARCH_DEEP * double(c.x) * side + 6.0 * U();
    // A recent search costs 60 rather than excluding the patch, so a goal still comes out when all
    // the patches were searched lately.
    if (b.time - _searched[i] < SEARCHED_FOR) score += 60.0;
    if (best_i < 0 || score < best) {
      best = score;
      best_i = int(i);
    }
  }
  if (best_i < 0) return _hunt;
  // The stamp is set when the patch is chosen, not on arrival, so a search that is broken off also
  // counts.
  _searched[size_t(best_i)] = b.time;
  const MapZone& z = reeds[size_t(best_i)];
  // Two statements fix the order of the draws, which C++ leaves open between function arguments.
  const double ox = U(-0.6, 0.6) * z.rx;
  const double oy = U(-0.5, 0.5) * z.ry;
  return b.open_near(z.c + Vec2(ox, oy));
}

// ---- pickups and targets ------------------------------------------------------------

const Brawl::Pickup* BrawlBot::_nearest_gem() const {
  const Hero& h = me();
  const Vec2 pos = h.unit->pos;
  const Brawl::Pickup* best = nullptr;
  // Distances are compared squared, so the reach of 20 is stored as 400. The cheap distance test
  // runs before the simulation is asked about a pickup.
  double best_d2 = 20.0 * 20.0;
  for (size_t i = 0; i < sim->pickups.size(); ++i) {
    const Brawl::Pickup& p = *sim->pickups[i];
    const double d2 = pos.distance_squared_to(p.pos);
    if (d2 > best_d2 || (best && d2 >= best_d2)) continue;
    if (!sim->can_take(h, p) || !sim->safe(p.pos, 1.0) || _wet_soon(p.pos)) continue;
    best = &p;
    best_d2 = d2;
  }
  return best;
}

// Below 0.75 health every guard is refused. At health 0.8 and boost 3 a ghoul or an unlisted kind
// is accepted and a giant, which needs 4, is not.
bool BrawlBot::_ready_for(const Hero& guard) const {
  if (health() < 0.75) return false;
  const int boost = me().boost;
  if (guard.def_id == "giant") return boost >= 4;
  if (guard.def_id == "ghoul") return true;
  return boost >= 2;
}

const BrawlBot::Hero* BrawlBot::_crate_for() const {
  const Brawl& b = *sim;
  if (!b.last_mode()) return nullptr;
  const Vec2 pos = this->pos();
  const double flood_in = b.flood ? b.flood_in() : MapData::INF;
  const Hero* best = nullptr;
  double best_d = 60.0;
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Hero& c = *b.heroes[i];
    if (c.npc != "crate" || !c.alive || !c.unit || c.shield > 0.0) continue;
    const Vec2 at = c.unit->pos;
    double d = pos.distance_to(at);
    // A better crate on the water's course counts as nearer while the flood is more than 16 away:
    // a real distance of 90 becomes 54 and passes the limit of 60.
    if (b.flood && c.tier >= 1 && flood_in > 16.0 && b.map.flow_at(at).z >= 0.0) d *= 0.6;
    if (d >= best_d || !b.safe_next(at, 2.0) || _wet_soon(at)) continue;
    bool guarded = false;
    for (size_t j = 0; j < b.heroes.size() && !guarded; ++j) {
      const Hero& g = *b.heroes[j];
      if (g.npc != "guard" || !g.alive || !g.unit) continue;
      // One living guard within 9 of the crate that the bot is not ready for rules the crate out,
      // and ends the inner loop.
      guarded = g.unit->pos.distance_to(at) <= 9.0 && !_ready_for(g);
    }
    if (guarded) continue;
    best = &c;
    best_d = d;
  }
  return best;
}

const BrawlBot::Hero* BrawlBot::_jar_for(double reach) const {
  Brawl& b = *sim;
  const Hero& h = me();
  const Vec2 pos = h.unit->pos;
  // The foe must stand 0.4 inside the jar's radius, which leaves room for a small step before the
  // shot lands.
  const double near = Brawl::JAR_R - 0.4;
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Hero& jar = *b.heroes[i];
    if (!jar.alive || !jar.unit) continue;
    const Vec2 at = jar.unit->pos;
    if (pos.distance_squared_to(at) > (reach + 0.3) * (reach + 0.3) || jar.npc != "jar") continue;
    bool prey = false;
    for (size_t k = 0; k < b.knights.size() && !prey; ++k) {
      const Hero& o = *b.knights[k];
      prey = o.alive && o.unit && !b.friends(h.team, o.team) && o.unit->pos.distance_to(at) <= near &&
             b.sees(h.team, o.idx);
    }
    // The first fitting jar in the list is returned, not the nearest, and the line test comes last
    // because it matters only when a visible foe is near.
    if (prey && b.clear_line(pos, at)) return &jar;
  }
  return nullptr;
}

// Measures p against each leg of the route, beginning with the leg from the given point to the
// first waypoint. An empty path gives false.
bool BrawlBot::_on_way(Vec2 from, Vec2 p) const {
  Vec2 a = from;
  for (const Vec2& q : _path) {
    if (seg_dist(p, a, q) <= GOODS_ON_WAY) return true;
    a = q;
  }
  return false;
}

const BrawlBot::Hero* BrawlBot::_goods_for(double reach) const {
  // _go empties the path while the straight line is open, so crates in the way are considered only
  // when the bot follows a route.
  if (_path.empty()) return nullptr;
  Brawl& b = *sim;
  const Vec2 pos = this->pos();
  const Hero* best = nullptr;
  double best_d = 0.95 * reach;
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Hero& c = *b.heroes[i];
    if (c.npc != "crate" || !c.alive || !c.unit) continue;
    const double d = pos.distance_to(c.unit->pos);
    if (d >= best_d || !_on_way(pos, c.unit->pos) || !b.clear_line(pos, c.unit->pos)) continue;
    best = &c;
    best_d = d;
  }
  return best;
}

const Brawl::Spring* BrawlBot::_spring_for() const {
  const Vec2 pos = this->pos();
  const Brawl::Spring* best = nullptr;
  double best_d = 28.0;
  for (const Brawl::Spring& s : sim->springs) {
    const double d = pos.distance_to(s.c);
    if (d > best_d || (best && d >= best_d)) continue;
    // A spring needs more than 0.25 water left, so a nearly dry one does not draw the bot.
    if (s.water <= 0.25 || !sim->safe_next(s.c, 1.0)) continue;
    best = &s;
    best_d = d;
  }
  return best;
}

// ---- hazards and shortcuts ----------------------------------------------------------

bool BrawlBot::_wet_soon(Vec2 p) const {
  if (!sim->flood) return false;
  const double in = sim->flood_in();
  // The whole course counts as wet from 14 before the flood until its span has passed; flood_in
  // turns negative once it has begun. _water_due is finer and times the front at the point itself.
  return -sim->map.flood_span() < in && in < 14.0 && sim->map.flow_at(p).z >= 0.0;
}

bool BrawlBot::_water_due(Vec2 p) const {
  if (!sim->flood) return false;
  const double in = sim->flood_in();
  if (in > Brawl::FLOOD_HORN || in < -sim->map.flood_span()) return false;
  const FlowTriple f = sim->map.flow_at(p);
  if (f.z < 0.0) return false;
  // k is the time since the front reached p. With flood_at = 100 and 5 for the water to travel,
  // arrival is 105, and the point is due from just after 101 until FLOOD_HOLD has passed.
  const double k = sim->time - sim->map.flood_at - f.z / MapData::FLOOD_SPEED;
  return -4.0 < k && k < MapData::FLOOD_HOLD;
}

Vec2 BrawlBot::_bank_for() {
  Brawl& b = *sim;
  if (!b.flood) return UNSET;
  const Hero& h = me();
  // Skill sets how early the warning is acted on: the full horn time plus 0.5 at skill 1, but 0.35
  // of it plus 0.5 at skill 0.
  const double heard = Brawl::FLOOD_HORN * (0.35 + 0.65 * skill) + 0.5;
  const double in = b.flood_in();
  if ((!h.on_bed && !h.soaked) || in > heard || in < -b.map.flood_span()) return UNSET;
  const Vec2 pos = h.unit->pos;
  const auto [mid, down] = b.map.flow_near(pos);
  const Vec2 across = down.orthogonal();
  const double dot = (pos - mid).dot(across);
  // The bot keeps to the bank it is nearer. On the centre line _side decides, since a zero would
  // leave the goal in mid-stream.
  const double s = dot > 0.0 ? 1.0 : dot < 0.0 ? -1.0 : double(_side);
  for (double sg : {s, -s})
    for (double far : {8.0, 10.5, 13.0}) {
      const Vec2 p = mid + across * (sg * far) + down * 2.0;
      if (!b._solid(p, 0.8) && b.map.flow_at(p).z < 0.0) return p;
    }
  // If none of the six tested points is free and dry, the near side at 9 is returned untested, so
  // the bot still moves off the bed.
  return mid + across * (s * 9.0);
}

Vec2 BrawlBot::_sluice_for(double health) const {
  const Brawl& b = *sim;
  if (!b.dam_ready() || health < 0.45 || skill < 0.3) return UNSET;
  const Hero& h = me();
  bool foe_on_bed = false;
  for (size_t i = 0; i < b.knights.size() && !foe_on_bed; ++i) {
    const Hero& k = *b.knights[i];
    foe_on_bed = k.idx != idx && k.alive && k.unit && !b.friends(h.team, k.team) && k.on_bed;
  }
  const Vec2 pos = this->pos();
  // The first sluice within reach wins, and only if a foe stands on the bed or someone has already
  // begun turning it.
  for (const Brawl::Sluice& s : b.sluices)
    if (pos.distance_to(s.pos) <= 36.0 && b.safe(s.pos, 2.0) && (foe_on_bed || s.progress > 0.0))
      return s.pos;
  return UNSET;
}

Vec2 BrawlBot::_sand_for(Vec2 goal_at, int side, int mine, int theirs) {
  Brawl& b = *sim;
  const double y = b.sand_y;
  const Vec2 pos = this->pos();
  if (!b.sand || !std::isfinite(y) || std::abs(double(pos.y) - y) > Brawl::SAND_HALF + 7.0)
    return UNSET;
  const double yard_y = b.map.yard.y;
  // The riding line keeps 1.2 ahead of the wall's centre in its direction of travel, and 1.2
  // inside the yard.
  const double ride = std::clamp(y + 1.2 * b.sand_way, -yard_y + 1.2, yard_y - 1.2);
  // A carrier of 3 or more gems whose side leads rides along on its own half, between 8 and 14
  // from the middle: at |x| = 20 it aims for 14.
  if (me().gems >= 3 && mine > theirs)
    return b.open_near(Vec2(side * std::clamp(std::abs(double(pos.x)), 8.0, 14.0), ride));
  // Riding is refused if the goal is already inside the wall's band, nearly level with the bot in
  // x, or behind the wall's motion.
  if (std::abs(double(goal_at.y) - y) <= Brawl::SAND_HALF ||
      std::abs(double(goal_at.x) - pos.x) < 4.0 || (double(goal_at.y) - y) * b.sand_way < 0.0)
    return UNSET;
  return b.open_near(Vec2(double(goal_at.x), ride));
}

Vec2 BrawlBot::_wind_for(Vec2 far, double minimum) const {
  const Brawl& b = *sim;
  const Hero& h = me();
  const Vec2 pos = h.unit->pos;
  const double left = pos.distance_to(far);
  // Written as a negation so that a NaN distance also ends here.
  if (!(left >= minimum) || h.wind_cd > 0.0) return UNSET;
  const bool caught = !b.safe(pos, 1.0);
  for (const Vec2& c : b.winds) {
    const double d = pos.distance_to(c);
    if (d > 15.0 || d < 0.3) continue;
    const Vec2 on = dir_to(c, far);
    // The walk to the wind and the ride onward must agree to within about 37 degrees (cosine 0.8).
    if (dir_to(pos, c).dot(on) < 0.8) continue;
    const Vec2 lands = c + on * std::min(b.wind_reach(), c.distance_to(far));
    // A ride must save more than 8 and land safely: from 40 away, landing 30 from the goal will
    // do. A bot caught in danger takes any wind that lines up.
    if ((lands.distance_to(far) < left - 8.0 && b.safe(lands, 1.0)) || caught) return c;
  }
  return UNSET;
}

Vec2 BrawlBot::_channel_for(Vec2 far, bool escaping, const Hero* foe) const {
  const Brawl& b = *sim;
  const Hero& h = me();
  if (!b.aflaj || h.tunnel_cd > 0.0 || !h.mouth_armed) return UNSET;
  const Vec2 pos = h.unit->pos;
  const double walk = 1.3 * pos.distance_to(far);
  double best = 12.0;
  Vec2 out_at = UNSET;
  for (size_t i = 0; i < b.map.aflaj.size(); ++i) {
    if (!b.channel_open(int(i))) continue;
    for (int e = 0; e < 2; ++e) {
      // Channel i owns mouths 2i and 2i + 1, and both directions are tried: channel 3 is entered
      // at 6 and left at 7, then the reverse.
      const Vec2 into = b.map.mouth_at(int(2 * i) + e);
      const Vec2 out = b.map.mouth_at(int(2 * i) + 1 - e);
      const double reach = pos.distance_to(into);
      if (reach > (escaping ? 11.0 : 34.0) || !b.safe_next(out, 2.0)) continue;
      double gain;
      if (escaping) {
        if (foe && foe->unit && foe->unit->pos.distance_to(into) < reach) continue;
        // Reach is at most 11 here, so the gain is at least 29 and clears the minimum of 12; the
        // nearest usable mouth wins.
        gain = 40.0 - reach;
      } else {
        // Gain is walking distance saved, with tunnel time turned into distance by the hero's
        // speed. A straight 50 costs 65; mouths 10 and 12 from the ends cost 28.6, so a tunnel
        // worth 6 gains 30.4.
        gain = walk - (1.3 * reach + 1.3 * out.distance_to(far) + Brawl::TUNNEL_TIME * h.kit.speed);
      }
      if (gain > best) {
        best = gain;
        out_at = into;
      }
    }
  }
  return out_at;
}

}  // namespace qv
