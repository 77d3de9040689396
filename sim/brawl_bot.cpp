// The arena bot's creation and its think: facts, posts, the movement table,
// the shortcut replacements, the move and the actions, in that order.
#include "sim/brawl_bot.hpp"

#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"

namespace qv {

namespace {

Vec2 dir_to(Vec2 a, Vec2 b) { return (b - a).normalized(); }
Vec2 perp(Vec2 v) { return v.orthogonal(); }
bool is_zero(Vec2 v) { return v.x == 0.0f && v.y == 0.0f; }

}  // namespace

BrawlBot::BrawlBot(Brawl& battle, int i, uint64_t seed, double sk)
    : sim(&battle), idx(i), rng(seed), skill(sk) {
  // The first shot waits 0.4 to 1.0 s, so bots created together do not all open fire on the same
  // think.
  _fire_t = 0.4 + 0.6 * U();
  // Indices 0, 1, 2 give lanes -1, 0, 1, and index 3 starts again at -1.
  _lane = (idx % 3) - 1;
  Hero* h = sim->hero(idx);
  // The draw for the oath happens only when there is something to choose. A hero with an oath or
  // without offers leaves the generator one draw earlier, which shifts every later choice for the
  // same seed.
  if (h && sim->last_mode() && h->oath.empty() && !h->offers.empty()) {
    const std::string oath = h->offers[W() % uint32_t(h->offers.size())];
    sim->swear(idx, oath);
  }
}

// Hit points as a fraction of the maximum. A hero without a unit, or with a maximum of zero,
// counts as 0.0, so this can be called where pos() cannot, as pos() needs a unit.
double BrawlBot::health() const {
  const Hero& h = me();
  return h.unit && h.unit->max_hp > 0.0 ? h.unit->hp / h.unit->max_hp : 0.0;
}

// The index is clamped, so a zone_i past the end keeps answering with the last zone. The result is
// null only when the battle has no zones, and callers test for that.
const Brawl::Zone* BrawlBot::_target_zone() const {
  if (sim->zones.empty()) return nullptr;
  return &sim->zones[size_t(std::clamp(sim->zone_i, 0, int(sim->zones.size()) - 1))];
}

bool BrawlBot::_standing_mate() const {
  const Hero* m = sim->mate_of(idx);
  return m && Brawl::up(*m) && m->unit;
}

// The sections pass their decision on through two locals: want, a place to walk to, and dodge, a
// direction that wins over it whenever it is not zero. After the table, sections 13 to 18 may only
// replace want, and section 19 turns the pair into one move. Random draws sit inside conditions,
// so reordering tests or sections changes how a seeded battle plays out.
void BrawlBot::update(double dt) {
  Brawl& b = *sim;
  Hero* hp = b.hero(idx);
  if (!hp) return;
  Hero& h = *hp;
  // Cleared first, so the goal stays unset on each path that does not walk: out of play, crawling,
  // standing to lift, or dodging.
  goal = UNSET;
  // 1. out of play
  if (!h.alive || !h.unit || b.over || Brawl::airborne(h)) {
    b.set_move(idx, Vec2{});
    _path.clear();
    return;
  }
  const bool last = b.last_mode();
  const Vec2 pos = h.unit->pos;
  const double hl = health();
  // 2. duo: down, or lifting a downed partner
  Hero* mate = b.mate_of(idx);
  // Crawling and lifting end the think here, before section 8, so the fire, side and post timers
  // stand still meanwhile. When _lift declines it has given no order, and the normal think goes
  // on.
  if (b.duo) {
    if (h.down) {
      _crawl();
      return;
    }
    if (mate && mate->alive && mate->down && mate->unit && _lift(*mate, dt)) return;
  }
  const bool mate_up = mate && Brawl::up(*mate) && mate->unit;
  // 3. attack facts
  const Brawl::Move& attack = h.kit.attack;
  const double reach = attack.range.value_or(0.0);
  // A thrust with a reach under 4 is played like a swing: section 12 closes in instead of keeping
  // a distance.
  const bool melee = attack.kind == "swing" || (attack.kind == "thrust" && reach < 4.0);
  // 4. the foe
  const Hero* foe = b.nearest_enemy(h, 17.0, !b.idea.empty());
  // A missing foe is infinitely far, so every "closer than" test below fails without a null check
  // of its own.
  auto dist_of = [&](const Hero* o) {
    return o && o->unit ? pos.distance_to(o->unit->pos) : MapData::INF;
  };
  double foe_d = dist_of(foe);
  // 5. the opening: crates before knights
  if (last && foe && foe->is_knight() && b.time < OPENING && (foe_d > 3.5 || b.time < 18.0)) {
    const Hero* by = b.hero(h.last_by);
    // Only a last hit by a hero with an empty npc counts, and only while quiet is under 4. A bot
    // hurt that way keeps the knight as its foe.
    const bool hurt = h.last_by >= 0 && by && by->npc.empty() && h.quiet < 4.0;
    if (!hurt) {
      const Hero* crate = nullptr;
      double best = MapData::INF;
      for (size_t i = 0; i < b.heroes.size(); ++i) {
        const Hero& o = *b.heroes[i];
        if (!o.alive || !o.unit || o.shield > 0.0) continue;
        const double d2 = pos.distance_squared_to(o.unit->pos);
        if (d2 > 17.0 * 17.0 || d2 >= best || o.npc != "crate" || _wet_soon(o.unit->pos)) continue;
        crate = &o;
        best = d2;
      }
      // The knight is dropped even when no crate was found. The foe is then null at infinite
      // distance, and the rest of the think runs as if nobody were near.
      foe = crate;
      foe_d = dist_of(foe);
    }
  }
  // 6. duo assist
  bool assisting = false;
  if (mate_up && mate->quiet < 3.0 && (!foe || !foe->is_knight() || foe_d > 6.0)) {
    _assist_t -= dt;
    const Hero* a = b.hero(_assist);
    // The partner's enemy is looked up again every 0.3 s, or at once when the held one is gone or
    // dead. The index is kept rather than a pointer and resolved anew on each think.
    if (_assist_t <= 0.0 || !a || !a->alive) {
      _assist_t = 0.3;
      const Hero* n = b.nearest_enemy(*mate, 12.0);
      _assist = n ? n->idx : -1;
      a = n;
    }
    if (a && a->is_knight() && a->unit && pos.distance_to(a->unit->pos) <= ASSIST) {
      foe = a;
      foe_d = dist_of(foe);
      assisting = true;
    }
  }
  const bool foe_knight = foe && foe->is_knight();
  // 7. sides, gems and the chase
  const int side = h.team == 0 ? -1 : 1;
  const int mine = last ? 0 : b.team_gems(h.team);
  const int theirs = last ? 0 : b.team_gems(1 - h.team);
  // Teams are 0 and 1 in gems, so 1 - team is the other side. In last mode this stays false, and
  // with it every chase row of the table.
  const bool chasing = !last && b.hold_team == 1 - h.team;
  if (!chasing) _search = UNSET;
  const Hero* rich = last ? nullptr : _richest(1 - h.team);
  const bool rich_seen = rich && b.sees(h.team, rich->idx);
  if (rich_seen) {
    _rich_at = rich->unit->pos;
    _rich_t = b.time;
  }
  // 8. timers
  _fire_t -= dt;
  _side_t -= dt;
  // Every 0.7 to 1.8 s the strafing side flips with a chance of 70 percent, so the sidestep has no
  // fixed rhythm.
  if (_side_t <= 0.0) {
    _side_t = 0.7 + 1.1 * U();
    if (U() < 0.7) _side = -_side;
  }
  // 9. the post
  _post_t -= dt;
  if (_post_t <= 0.0) {
    _post_t = 4.0 + 4.0 * U();
    if (!last) {
      _post = _lane_post(side, hl);
      // Team 0 has side -1, which makes hx run from +8 to yard.x - 6: the hunting point lies in
      // the half opposite the one its own posts and cover use.
      const double hx = -side * U(8.0, double(b.map.yard.x) - 6.0);
      const double hy = double(_post.y) + U(-4.0, 4.0);
      _hunt = b.open_near(Vec2(hx, hy));
      _post = b.open_near(_post);
    } else {
      // The three results are thrown away on purpose of order alone: each call advances the
      // generator, so dropping one would change every later draw of the bot.
      U();
      U(-1.5, 1.5);
      U();
      const Brawl::Zone* z = _target_zone();
      const Vec2 c = z ? z->c : b.storm_c;
      // Keeps the post 3 m inside the zone's edge but never pins it to the centre. A half of 12
      // gives 9 m of room on each axis, a half of 2 gives 1 m.
      const double room = std::max(1.0, (z ? z->half : b.storm_half) - 3.0);
      const double ox = U(-14.0, 14.0);
      const double oy = U(-14.0, 14.0);
      Vec2 p(std::clamp(double(pos.x) + ox, double(c.x) - room, double(c.x) + room),
             std::clamp(double(pos.y) + oy, double(c.y) - room, double(c.y) + room));
      _post = b.map.clear(p, 1.5);
      bool taken = false;
      // a. the caravan's escort
      const Vec2 van = b.caravan ? b.van_pos() : UNSET;
      // At skill 0.7 the last chance is 0.35 + 0.28 = 0.63. It is drawn only once the caravan is
      // loaded, near, inside the next square and the bot is above half health.
      if (b.caravan && is_set(van) && std::isfinite(van.x) && b.van_loads() > 0 && hl > 0.5 &&
          pos.distance_to(van) <= 48.0 && b.safe_next(van, 2.0) && U() < 0.35 + 0.4 * skill &&
          (!mate_up || van.distance_to(mate->unit->pos) <= 18.0)) {
        const Brawl::Camel* head = b.van_head();
        const Vec2 way = b.map.road_dir(head ? head->at : 0.0) * b.van_dir;
        // Beside a resting or finished caravan the post spreads 4 m both ways along the road.
        // Beside a moving one it lies 2 to 8 m ahead, so the bot does not trail behind.
        const Vec2 ahead =
            (b.van_rest > 0.0 || b.van_done) ? way * U(-4.0, 4.0) : way * U(2.0, 8.0);
        const double sign = U() < 0.5 ? 1.0 : -1.0;
        const Vec2 beside = perp(way) * (sign * U(2.6, 5.0));
        _post = b.map.clear(van + ahead + beside, 1.0);
        // The caravan moves on, so an escort's post is chosen again after 2.5 s at the latest
        // instead of up to 8 s.
        _post_t = std::min(_post_t, 2.5);
        ++escorts;
        taken = true;
      }
      // b. a crate
      if (!taken) {
        const Hero* crate = _crate_for();
        if (crate && h.boost < 9 &&
            (!mate_up || crate->unit->pos.distance_to(mate->unit->pos) <= 14.0)) {
          _post = crate->unit->pos;
          taken = true;
        }
      }
      bool reeds = !taken;
      // c. a tunnel mouth on the town
      if (!taken && b.aflaj) {
        if (U() < 0.3) {
          // Cleared before a mouth is found: a think that drew the tunnel option skips the reeds
          // even if no mouth turns out to be usable, and keeps the random post.
          reeds = false;
          const int n = b.map.mouth_near(pos, 24.0);
          if (n >= 0) {
            const Vec2 mouth = b.map.mouth_at(n);
            // Mouths are numbered in pairs, so n / 2 is the channel: mouths 6 and 7 both belong to
            // channel 3.
            if (b.channel_open(n / 2) && b.safe_next(mouth, 3.0)) {
              const double a = m::TAU * U();
              _post = b.map.clear(mouth + Vec2(m::cos(a), m::sin(a)) * 3.4, 1.0);
            }
          }
        }
      }
      // d. reeds
      if (reeds && U() < 0.5) {
        // Takes the first patch in map order that qualifies, not the nearest one.
        for (const MapZone& r : b.map.reeds)
          if (b.safe_next(r.c, 3.0) && pos.distance_to(r.c) <= 16.0) {
            _post = r.c;
            break;
          }
      }
      if (b.aflaj && b.map.blocked(_post, 0.7))
        _post = b.map.cell_centre(b.map._free_cell(b.map._cell(_post)));
    }
  }
  // 10. the situation
  Vec2 want = _post;
  // Zero means "no dodge". Sections 13 to 18 act only while it is still zero, and a row that sets
  // it makes section 19 ignore want.
  Vec2 dodge;
  const Brawl::Pickup* pickup = _nearest_gem();
  const double pick_d = pickup ? pos.distance_to(pickup->pos) : MapData::INF;
  double next_shrink = MapData::INF;
  Vec2 into;
  if (last) {
    next_shrink = b.storm_at(b.time).next;
    if (const Brawl::Zone* z = _target_zone()) into = z->c;
  }
  const bool trouble = !b.safe(pos, 2.5) || (next_shrink < 9.0 && !b.safe_next(pos, 1.5));
  // Carrying 4 or more gems raises the fleeing threshold from 0.32 to 0.5, as more would be lost.
  // Low health alone is not enough: there must be a foe, or quiet must still be under 4.5.
  const bool fleeing =
      (last ? hl < 0.42 : (h.gems >= 4 ? hl < 0.5 : hl < 0.32)) && (foe || h.quiet < 4.5);
  // The bot counts itself among the mates. One foe against a lone bot is 1 > 1, so not
  // outnumbered; two foes are.
  int near_foes = 0, near_mates = 1;
  const Hero* mate_near = nullptr;
  double mate_d2 = MapData::INF;
  for (size_t i = 0; i < b.heroes.size(); ++i) {
    const Hero& o = *b.heroes[i];
    if (o.idx == idx || !o.alive || !o.unit) continue;
    const double d2 = pos.distance_squared_to(o.unit->pos);
    if (o.team != h.team && !b.friends(h.team, o.team)) {
      if (d2 <= 11.0 * 11.0 && !o.is_prop() && b.sees(h.team, o.idx)) ++near_foes;
    } else if (!o.is_prop()) {
      if (d2 <= 8.0 * 8.0) ++near_mates;
      if (d2 < mate_d2) {
        mate_d2 = d2;
        mate_near = &o;
      }
    }
  }
  const bool outnumbered = near_foes > near_mates;
  const Brawl::Spring* spring = last ? _spring_for() : nullptr;
  const bool brim = last && b.mood_on && b.mood == "flood";
  Vec2 star = UNSET;
  if (last)
    for (size_t i = b.stars.size(); i-- > 0;) {
      const Brawl::Star& s = b.stars[i];
      // The reaction window grows with skill: s.t must be below 0.75 at skill 0 and below 1.8 at
      // skill 0.7.
      if (pos.distance_to(s.pos) <= 3.5 && s.t < 1.5 * (0.5 + skill)) {
        star = s.pos;
        break;
      }
    }
  const Hero* crowned = last && b.crown >= 0 && b.crown != idx ? b.hero(b.crown) : nullptr;
  if (crowned && !crowned->unit) crowned = nullptr;
  // 11. the kit; the wadi's bank and sluices
  if (last && h.kits > 0 && hl < 0.5 && U() < 0.03 + 0.4 * skill) b.use_kit(idx);
  Vec2 bank = UNSET, sluice = UNSET;
  if (b.flood) {
    bank = _bank_for();
    if (!is_set(bank)) sluice = _sluice_for(hl);
  }
  const bool has_bank = is_set(bank);
  // The winches stand outside every storm square and the dam is first ready 10 s
  // before the first shrink: a set sluice (2 m inside the square now) outweighs
  // the shrink's look-ahead, never the storm's touch.
  const bool pressed = trouble && (!is_set(sluice) || !b.safe(pos, 2.5));
  // The fighting distance goes a little past the weapon's reach: a reach of 8 gives 11 m.
  const double fight_r = 1.25 * reach + 1.0;
  const bool foe_calm = !foe || !foe_knight;
  // 12. the movement table: the first row that applies
  if (has_bank) {
    want = bank;
    if (h.soaked && b.can_roll(idx)) b.roll(idx, dir_to(pos, bank));
  } else if (is_set(star)) {
    // Almost on the star's centre there is no useful direction away from it, so the bot steps
    // along the x axis instead.
    dodge = pos.distance_to(star) <= 0.1 ? Vec2(double(_side), 0.0) : dir_to(star, pos);
    if (!b.safe(pos + dodge * 3.0, 1.0)) dodge = dir_to(pos, into);
    if (b.can_roll(idx) && pos.distance_to(star) <= 1.38) b.roll(idx, dodge);
  } else if (last && pressed) {
    const double far = pos.distance_to(into);
    // Walks in legs of at most 6 m toward the zone's centre, so the goal moves ahead with the bot.
    want = far <= 6.0 ? into : pos + dir_to(pos, into) * 6.0;
    if (far >= 1.0 && b.aflaj && !b.wide_line(pos, want)) want = b.map.clear(into, 1.0);
    if (!b.safe(pos) && b.can_roll(idx)) b.roll(idx, dir_to(pos, into));
  } else if (is_set(sluice)) {
    want = sluice;
  } else if (last && spring &&
             ((brim ? hl < 0.8 : hl < 0.55) || (h.springing && hl < 0.92)) &&
             (foe_calm || foe_d > 6.0)) {
    // The row has two thresholds. A bot sets out below 0.55 health, or 0.8 in the flood mood, but
    // once springing it stays until 0.92, which stops it from leaving after the first bit of
    // healing.
    want = spring->c;
  } else if (last && (fleeing || (outnumbered && hl < 0.75))) {
    // With no foe in view a point 1 m to the right stands in for one, so the retreat goes 6 m to
    // the left.
    const Vec2 from = foe ? foe->unit->pos : pos + Vec2(1.0, 0.0);
    const Vec2 away = pos + dir_to(from, pos) * 6.0;
    want = b.safe(away, 3.0) && !b.map.blocked(away, 0.8) ? away : _post;
    if (foe && foe_d <= 5.0 && b.can_roll(idx)) b.roll(idx, dir_to(pos, want));
  } else if (!last && fleeing) {
    want = _cover_back(foe, side);
  } else if (!last && !chasing && outnumbered && (h.gems == 0 || hl < 0.7)) {
    want = mate_near ? mate_near->unit->pos : Vec2(side * 24.0, double(_post.y));
  } else if (!last && h.gems >= 5 && hl < 0.7 && foe && foe_d <= 12.0) {
    want = _cover_back(foe, side);
  } else if (last && b.drop_at && hl > 0.55 && pos.distance_to(*b.drop_at) <= 36.0 &&
             (foe_calm || foe_d > 7.0)) {
    want = *b.drop_at;
  } else if (last && foe && foe->npc == "crate") {
    want = foe->unit->pos;
    if (foe_d < 0.8 * reach) dodge = perp(dir_to(pos, foe->unit->pos)) * (_side * 0.2);
  } else if (last && foe && foe->npc == "guard" && !_ready_for(*foe)) {
    want = pickup ? pickup->pos : _post;
    if (foe_d < 7.0) dodge = dir_to(foe->unit->pos, pos);
  } else if (crowned && hl > 0.75 && h.boost >= 4 && b.time > OPENING &&
             pos.distance_to(crowned->unit->pos) <= 26.0 && (foe_calm || foe == crowned)) {
    want = crowned->unit->pos;
  } else if (assisting && foe_d > fight_r) {
    want = foe->unit->pos;
  } else if (last && !assisting && foe && foe_d > 4.5 && b.storm_half > 9.0 &&
             !(hl > 0.6 && foe->unit->hp / std::max(foe->unit->max_hp, 1e-9) < hl - 0.15 &&
               foe_d < 11.0) &&
             !(hl > 0.5 && foe_knight &&
               foe->unit->hp / std::max(foe->unit->max_hp, 1e-9) < 0.35 && foe_d < 15.0)) {
    // Reached when a distant foe is not worth a fight. With the bot at 0.8 health, a foe at 0.6
    // within 11 m is below 0.65, so this row is passed over and the rows further down may attack
    // it.
    want = pickup ? pickup->pos : _post;
    if (foe_d < 0.6 * reach + 2.0 && attack.kind != "swing") {
      dodge = dir_to(foe->unit->pos, pos);
      if (!b.safe(pos + dodge * 3.0, 2.5)) dodge = Vec2{};
    }
  } else if (foe && foe_d <= fight_r) {
    // For a ranged weapon with a reach of 10: under 5 m it backs off while drifting sideways, from
    // 5 to 8.5 m it only strafes, and beyond that it closes in.
    const Vec2 to = dir_to(pos, foe->unit->pos);
    const Vec2 across = perp(to) * double(_side);
    if (melee) {
      want = foe->unit->pos;
      if (foe_d < 0.7 * reach) dodge = across;
    } else if (foe_d < 0.5 * reach) {
      dodge = (-to + across * 0.6).normalized();
    } else if (foe_d > 0.85 * reach) {
      want = foe->unit->pos;
    } else {
      dodge = across;
    }
    // A gem or pickup this close is worth a straight walk. The dodge must be cleared as well, or
    // section 19 would ignore the new want.
    if (pickup && pick_d <= 3.5 && hl > 0.45) {
      want = pickup->pos;
      dodge = Vec2{};
    }
  } else if (chasing && !(pickup && pick_d <= 4.0)) {
    want = _chase_target(side);
  } else if (pickup && (theirs <= mine || pick_d <= 9.0)) {
    // In last mode both counts are 0, so the first test holds and a pickup is fetched at whatever
    // distance it was offered.
    want = pickup->pos;
  } else if (h.gems >= 3 && (b.hold_team == h.team || mine > theirs + 2)) {
    want = _hide_near(b.open_near(Vec2(side * 26.0, double(_post.y))), side);
  } else if (theirs > mine) {
    want = rich_seen ? rich->unit->pos : foe ? foe->unit->pos : _hunt;
  } else if (foe) {
    want = foe->unit->pos;
  }
  // 13. the partner tether
  if (b.duo && mate_up && is_zero(dodge) && !fleeing && b.safe(pos, 2.5) && !has_bank &&
      !(foe_knight && foe_d <= fight_r)) {
    const Vec2 mp = mate->unit->pos;
    const double pd = pos.distance_to(mp);
    // Between two bots the one with the even index leads and the other keeps to it, so they do not
    // both chase each other's position. Next to a mate that is not a bot, this bot follows.
    const bool leads = mate->is_bot && idx % 2 == 0;
    if (leads) {
      // The leader only leans back: with the partner 20 m away its goal is 6 m toward them.
      if (pd > TETHER) want = pos.lerp(mp, 0.3);
    } else {
      const Vec2 off = pd <= 0.1 ? Vec2(double(_side), 0.0) : dir_to(mp, pos);
      // Too far apart, or heading more than 14 m from the partner, the follower aims 4 m beside
      // them. Standing within 2.6 m, it moves around them to a spot 3.4 m away, so the two do not
      // crowd one place.
      if (pd > TETHER || want.distance_to(mp) > 14.0)
        want = mp + off * 4.0;
      else if (pd < CLOSE && want.distance_to(mp) <= CLOSE)
        want = mp + off.rotated(0.6 * _side) * 3.4;
    }
  }
  // Taken before sections 14 and 15 replace want, so winds and tunnels are both judged against the
  // real destination and not against each other's detour.
  const Vec2 far = pressed ? into : want;
  // 14. a wind on the way
  if (last && is_zero(dodge) && (foe_calm || foe_d > 9.0) && !mate_up && !has_bank) {
    const Vec2 w = _wind_for(far);
    if (is_set(w)) want = w;
  }
  // 15. tunnels
  if (b.aflaj && is_zero(dodge) && !has_bank) {
    const bool losing = (fleeing || (outnumbered && hl < 0.75)) && foe_knight;
    Vec2 mouth = _channel_for(far, losing, foe);
    _follow_t -= dt;
    if (_marked >= 0 && _follow_t <= 0.0) {
      const Hero* mk = b.hero(_marked);
      // When the marked foe has gone underground nearby, the bot may head for the mouth it used.
      // At skill 0.7 the chance is 0.85, and the pursuit lapses after 3 s.
      if (mk && mk->under > 0.0 && pos.distance_to(mk->under_from) <= 12.0 && hl > 0.45 &&
          b.channel_open(mk->under_pair) && U() < 0.5 + 0.5 * skill) {
        _follow = mk->under_from;
        _follow_t = 3.0;
      }
    }
    // The pursuit outranks the channel just chosen, but only while the hero itself can use a
    // tunnel.
    if (_follow_t > 0.0 && is_set(_follow) && h.tunnel_cd <= 0.0 && h.mouth_armed) mouth = _follow;
    if (is_set(mouth)) want = mouth;
  }
  // 16. the dunes' winds
  if (b.idea == "winds" && is_zero(dodge) && !fleeing && (!foe || foe_d > 7.0)) {
    const Vec2 w = _wind_for(want, 9.0);
    if (is_set(w)) want = w;
  }
  // 17. inside the sand wall
  if (b.sand && is_zero(dodge) && !fleeing && hl > 0.45 && (!foe || foe_d > fight_r)) {
    const Vec2 s = _sand_for(want, side, mine, theirs);
    if (is_set(s)) want = s;
  }
  // 18. waiting for the water to pass
  if (!has_bank && is_zero(dodge) && b.flood && _water_due(pos + (want - pos).limit_length(4.0)))
    want = pos;
  // 19. the move
  if (!is_zero(dodge)) {
    // A dodge is a bare direction and skips the path search. The stored path is dropped because
    // the bot leaves it.
    b.set_move(idx, dodge);
    _path.clear();
  } else {
    goal = want;
    _go(want, dt);
  }
  // 20. the tool
  if (last && !h.tool.empty() && b.can_tool(idx) && U() < 0.5 * skill)
    _tool(foe, foe_d, hl, fleeing);
  // 21. a roll aside from a knight that just struck
  if (foe_knight && foe_d <= reach + 3.0 && foe->lock > 0.0 && b.can_roll(idx) &&
      U() < 0.05 * skill) {
    // Turns the line away from the foe by 1.2 radians, about 69 degrees, so the roll goes mostly
    // sideways.
    const Vec2 aside = dir_to(foe->unit->pos, pos).rotated(1.2 * _side);
    if (b.safe(pos + aside * 4.0, 1.5)) b.roll(idx, aside);
  }
  // The pause between shots shrinks with skill: 0.75 s at 0, 0.435 s at 0.7 and 0.3 s at 1.
  const double gap_last = m::lerp(0.75, 0.3, skill);
  // 22. a jar beside an enemy
  if (last && _fire_t <= 0.0 && b.time > OPENING && b.can_fire(idx) && U() < skill) {
    if (const Hero* jar = _jar_for(reach)) {
      b.fire(idx, _shot_at(jar->unit->pos, attack));
      // Sections 22, 24 and 25 share this timer. Setting it here keeps the later two from firing
      // in the same think.
      _fire_t = gap_last + 0.35 * U();
    }
  }
  // 23. a new knight taken as foe
  if (last && foe_knight && foe->idx != _marked) {
    _marked = foe->idx;
    // A reaction delay against a new foe: 0.27 s at skill 0.7, none at 1. Taking the maximum keeps
    // a longer wait that is already running.
    _fire_t = std::max(_fire_t, 0.9 * (1.0 - skill));
  }
  // 24. the attack
  if (foe && _fire_t <= 0.0 && b.can_fire(idx)) {
    const Vec2 aim = _aim_at(*foe, attack);
    // Without an aim the timer is left expired, so the bot tries again on its next think.
    if (is_set(aim)) {
      b.fire(idx, aim);
      const double gap =
          last ? gap_last : m::lerp(double(GEMS_GAP.x), double(GEMS_GAP.y), skill);
      _fire_t = gap + 0.35 * U() + (h.ammo < 1.0 ? 0.5 : 0.0);
    }
  }
  // 25. souq: jars and goods in the way
  if (b.idea == "souq" && _fire_t <= 0.0 && b.can_fire(idx)) {
    const Hero* target = _jar_for(reach);
    if (!target && (!foe || foe_d > 1.25 * reach + 2.0)) target = _goods_for(reach);
    if (target) {
      b.fire(idx, _shot_at(target->unit->pos, attack));
      _fire_t = gap_last + 0.35 * U();
    }
  }
  // 26. the super
  if (b.can_super(idx)) _super(foe, foe_d, hl, fleeing);
}

// A lob's aim carries its distance as a share of the range: a target 5 m away at range 10 gives a
// length of 0.5, and anything past the range is cut to 1. The floor of 0.1 avoids a division by
// zero. Other attacks need only the direction.
Vec2 BrawlBot::_shot_at(Vec2 target, const Brawl::Move& attack) const {
  const Vec2 v = target - pos();
  if (attack.kind == "lob") return (v / std::max(attack.range.value_or(0.0), 0.1)).limit_length(1.0);
  return v.normalized();
}

// Each later rule outweighs the earlier: first toward a standing partner, then mostly away from an
// enemy through the weight of 1.3, and outside the storm's safe area straight to its centre,
// whatever the other two said.
void BrawlBot::_crawl() {
  Brawl& b = *sim;
  const Vec2 pos = this->pos();
  Vec2 d;
  const Hero* mate = b.mate_of(idx);
  if (mate && Brawl::up(*mate) && mate->unit && pos.distance_to(mate->unit->pos) > 2.6)
    d = dir_to(pos, mate->unit->pos);
  const Hero* e = b.nearest_enemy(me(), 8.0);
  if (e && e->npc != "crate") d = (d + dir_to(e->unit->pos, pos) * 1.3).normalized();
  if (!b.safe(pos, 1.0)) d = dir_to(pos, b.storm_c);
  _path.clear();
  b.set_move(idx, d);
}

// True means the move for this think has been ordered and update must stop; false means nothing
// was touched. Both heroes must have a unit, which update checks before calling.
bool BrawlBot::_lift(Hero& mate, double dt) {
  Brawl& b = *sim;
  const Hero& h = me();
  const Vec2 pos = h.unit->pos;
  const Vec2 spot = mate.unit->pos;
  const double d = pos.distance_to(spot);
  if (!b.safe(spot, 0.5) || !b.safe(pos, 1.5) || d > 40.0) return false;
  int near = 0;
  bool on_me = false;
  for (size_t i = 0; i < b.knights.size(); ++i) {
    const Hero& k = *b.knights[i];
    if (!Brawl::up(k) || !k.unit || b.friends(h.team, k.team) || !b.sees(h.team, k.idx)) continue;
    if (k.unit->pos.distance_to(spot) <= 7.0) ++near;
    if (k.unit->pos.distance_to(pos) <= 4.5) on_me = true;
  }
  // Declines when an enemy is on the bot itself, when two or more are near the partner, or when
  // one is and the bot is below 0.45 health.
  if (on_me || near >= 2 || (near == 1 && health() < 0.45)) return false;
  // Stops a little inside the lifting radius, so a small shift does not break the contact.
  if (d <= 0.85 * Brawl::LIFT_R) {
    b.set_move(idx, Vec2{});
    _path.clear();
    return true;
  }
  goal = spot;
  _go(spot, dt);
  if (d <= 6.0 && b.can_roll(idx) && near > 0 && U() < 0.05) b.roll(idx, dir_to(pos, spot));
  return true;
}

// ---- the owners' cadence -------------------------------------------------------------

BrawlBot& BrawlBots::add(int idx, uint64_t seed, double skill) {
  // A deque keeps earlier elements in place when it grows at the end, so references handed out
  // before stay valid.
  return bots_.emplace_back(*b_, idx, seed, skill);
}

void BrawlBots::every_knight(int64_t match_seed, double skill) {
  for (size_t i = 0; i < b_->knights.size(); ++i) {
    const int idx = b_->knights[i]->idx;
    add(idx, BrawlBot::seat_seed(match_seed, idx), skill);
  }
}

// Outside gems a bot thinks on every second step: index 3 on steps 1, 3, 5, index 4 on 0, 2, 4.
// Its dt is doubled to match, so the timers still run in battle time and the work is spread over
// the steps.
void BrawlBots::think(int64_t step) {
  if (b_->over) return;
  const bool last = b_->last_mode();
  for (BrawlBot& bot : bots_) {
    if (!last) {
      bot.update(Defs::TICK);
    } else if ((step + bot.idx) % 2 == 0) {
      bot.update(2.0 * Defs::TICK);
    }
  }
}

// The members are built in declaration order and each refers to the one before: bots points at
// battle, and the driver's actor captures the address of bots. The object must therefore stay
// where it was built.
BrawlBotBattle::BrawlBotBattle(int64_t seed, const Brawl::Options& o,
                               const std::vector<double>& skills)
    : battle(seed, -1, {}, o), bots(battle), drive(battle, bots.actor()) {
  // Landing is settled before the bots exist, because their constructor already reads the hero and
  // may swear an oath.
  BrawlScript(seed * 3 + 1).land(battle);
  for (size_t i = 0; i < battle.knights.size(); ++i) {
    const int k = battle.knights[i]->idx;
    bots.add(k, BrawlBot::seat_seed(seed, k), i < skills.size() ? skills[i] : 0.7);
  }
}

}  // namespace qv
