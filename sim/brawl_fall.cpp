// Arena knock-outs: going down in duo and being lifted, falling with its drops,
// places, rewards and vendettas, giving up, jars bursting, the crown and the
// market goods standing again; with the queries about who is still in.
#include <algorithm>
#include <cmath>

#include "core/qmath.hpp"
#include "sim/brawl.hpp"

namespace qv {

// ---- who is in ------------------------------------------------------------------

int Brawl::standing() const {
  // A knight who is down still counts, because _down leaves alive set.
  int n = 0;
  for (std::size_t i = 0; i < knights.size(); ++i) n += knights[i]->alive ? 1 : 0;
  return n;
}

// Fallen knights with a return pending: back_t is set in _fall when their vendetta is avenged.
int Brawl::returning() const {
  int n = 0;
  for (std::size_t i = 0; i < knights.size(); ++i) n += knights[i]->back_t > 0.0 ? 1 : 0;
  return n;
}

// In duo the partners sit at neighbouring places, 0 with 1 and 2 with 3, and a pair counts as one
// side while either is alive. Solo, each standing knight is a side.
int Brawl::sides_left() const {
  if (!duo) return standing();
  int n = 0;
  for (std::size_t p = 0; p + 1 < knights.size() && p < std::size_t(LAST); p += 2)
    n += (knights[p]->alive || knights[p + 1]->alive) ? 1 : 0;
  return n;
}

// Seconds left to a downed knight. _down fills hp to max_hp * DOWN_POOL, to last bleed_max
// seconds, so hp over that rate is the time. With a pool of 1000 and 10 s, 400 hp left gives 4 s.
// The floor keeps the divisor above zero.
double Brawl::bleed_left(int idx) const {
  const Hero* h = hero(idx);
  if (!h || !h->down || !h->unit) return 0.0;
  return h->unit->hp / std::max(h->unit->max_hp * DOWN_POOL / h->bleed_max, 0.001);
}

// ---- going down and lifting -------------------------------------------------------

void Brawl::_down(Hero& h) {
  // Called by _damage in place of _fall while the partner is still up. The knight stays alive with
  // a fresh, smaller pool of hp.
  h.down = true;
  h.downs += 1;
  // downs was raised just before, so the first time down reads entry 0, and the fourth and later
  // ones share entry 3.
  h.bleed_max = BLEED[size_t(std::min(h.downs - 1, 3))];
  // Kept apart from last_by, which later blows overwrite; _fall gives the knock-out to this one.
  h.down_by = h.last_by;
  h.lift = 0.0;
  h.unit->hp = h.unit->max_hp * DOWN_POOL;
  h.unit->frozen = 0.0;
  h.shield = DOWN_SAFE;
  h.mending = h.rolling = h.haste = h.guard = h.ambush_t = 0.0;
  h.walk = h.move = Vec2{};
  // Rounds of a burst still waiting would otherwise go on under a knight who is down.
  std::erase_if(_bursts, [&](const Burst& b) { return b.hero == h.idx; });
  _emit("down")
      .set("hero", h.idx)
      .set("id", h.unit->id)
      .set("by", h.down_by)
      .set("pos", h.unit->pos)
      .set("time", h.bleed_max);
}

// Lift progress of each downed knight, in seconds, moved by the partner standing near.
void Brawl::_lifts(double dt) {
  for (std::size_t i = 0; i < knights.size() && i < std::size_t(LAST); ++i) {
    Hero& h = *knights[i];
    if (!h.alive || !h.down || !h.unit) continue;
    // The lowest bit flips between partners: 6 gives 7 and 7 gives 6.
    Hero* m = hero(h.idx ^ 1);
    const bool near = m && m->unit && up(*m) && !airborne(*m) &&
                      m->unit->pos.distance_squared_to(h.unit->pos) <= LIFT_R * LIFT_R;
    // A hit or an attack sets quiet to zero, so either partner fighting wipes the progress. The
    // break is told once more than 0.25 s had gathered, which spares listeners the flicker of
    // short tries.
    if (near && (h.quiet < LIFT_CALM || m->quiet < LIFT_CALM)) {
      if (h.lift > 0.25)
        _emit("lift_break").set("hero", h.idx).set("by", m->idx).set("pos", h.unit->pos);
      h.lift = 0.0;
      continue;
    }
    // Progress drains at the speed it grew: 1.0 s gathered and 0.4 s away leaves 0.6. As it grows
    // just while near holds, m is not null when the lift completes below.
    h.lift = near ? h.lift + dt : std::max(0.0, h.lift - dt);
    if (h.lift >= LIFT_TIME - TIME_EPS) {
      h.down = false;
      h.lift = 0.0;
      h.down_by = h.last_by = -1;
      h.unit->hp = h.unit->max_hp * LIFT_HP;
      h.shield = LIFT_SHIELD;
      h.quiet = 0.0;
      m->lifts += 1;
      _emit("lift").set("hero", h.idx).set("by", m->idx).set("id", h.unit->id).set("pos",
                                                                                   h.unit->pos);
    }
  }
}

// ---- knock-out ------------------------------------------------------------------

void Brawl::_fall(Hero& h) {
  // Shared end of knights, guards, crates and jars. The unit and hero are marked dead before
  // anything else follows, so the counts below leave this one out and a jar's blast cannot come
  // back to it.
  if (!h.unit) return;
  Unit& u = *h.unit;
  // Whoever put the knight down gets the credit, not the one who finished it or the bleeding.
  if (h.down) {
    h.last_by = h.down_by;
    u.last_hit_team = h.down_by;
    h.down = false;
    h.lift = 0.0;
  }
  u.alive = false;
  h.alive = false;
  h.deaths += 1;
  h.respawn_t = respawn;
  h.move = Vec2{};
  const int by = h.last_by;
  Hero* killer = hero(by);
  const Vec2 at = u.pos;
  _emit("die")
      .set("id", u.id)
      .set("hero", h.idx)
      .set("team", h.team)
      .set("by", by)
      .set("pos", at)
      .set("def", h.def_id)
      .set("gems", h.gems)
      .set("npc", h.npc);

  const bool souq = idea == "souq";
  if (h.npc == "jar") {
    h.respawn_t = MapData::INF;
    // The burst damages others and may call _fall again, even for another jar; such a chain ends
    // because each jar is already dead when it bursts.
    _jar_burst(h, by);
    if (souq) {
      h.respawn_t = GOODS_BACK;
      _goods_gone();
    }
    return;
  }
  // Market goods drop no loot. They wait GOODS_BACK for _restack, and the paths are told that they
  // are gone.
  if (!h.is_knight() && souq) {
    h.respawn_t = GOODS_BACK;
    _goods_gone();
    return;
  }
  const bool by_knight = killer && killer->is_knight();
  if (!h.is_knight()) {
    h.respawn_t = MapData::INF;
    const bool crate = h.npc == "crate" && h.def_id != "load";
    if (h.npc == "crate" && by_knight) killer->opened += 1;
    static constexpr std::array<double, 4> CRATE_LOOT = {1.0, 2.0, 3.0, 5.0};
    double n = 0.0;
    if (h.def_id == "load")
      n = LOAD_LOOT;
    else if (crate)
      n = CRATE_LOOT[size_t(std::clamp(h.tier, 0, 3))];
    else if (h.npc == "guard")
      n = h.kit.loot.value_or(0.0);
    if (crate && by_knight && killer->oath == "plunder") n += 1.0;
    // The fraction of n is the chance of one more piece: 2.4 gives two, and a third with chance
    // 0.4. The draw is made for whole numbers too, so it uses the generator equally.
    const double r = rng.randf();
    const int count = int(n) + (r < n - m::floor(n) ? 1 : 0);
    for (int i = 0; i < count; ++i)
      _loot(at, i == 0 && crate && h.tier >= 2 ? std::string_view("armor") : std::string_view());
    if (crate && h.tier >= 3 && by_knight && killer->is_bot)
      _emit("emote").set("hero", by).set("mood", "win");
    return;
  }

  if (by_knight) killer->kos += 1;
  _spill(h, h.gems);
  if (mode != "last") return;

  // The crown is laid down before _crown_check, which can then hand it to another knight still
  // alive.
  if (crown == h.idx) {
    crown = -1;
    for (int i = 0; i < CROWN_LOOT; ++i) _loot(at);
    _emit("crown_fall").set("hero", h.idx).set("by", by).set("pos", at);
  }
  _crown_check();
  h.respawn_t = MapData::INF;
  Hero* mate = mate_of(h.idx);
  // The fallen knight is already out of the count, so with three standing it takes place 4. In duo
  // the place stays 0 until the partner falls too, then both get the same one.
  if (!mate) {
    h.place = standing() + 1;
  } else if (!mate->alive) {
    h.place = sides_left() + 1;
    mate->place = h.place;
  } else {
    h.place = 0;
  }
  h.survived = time;

  // Half the relic stacks, the larger half, then every kit.
  std::array<int, RELICS.size() * 3> stack{};
  // One entry per relic stack, by relic number: stacks of 2, 0 and 1 give 0, 0, 2.
  int count = 0;
  for (std::size_t r = 0; r < RELICS.size(); ++r)
    for (int k = 0; k < h.relics[r] && count < int(stack.size()); ++k) stack[size_t(count++)] = int(r);
  // drops is fixed before count shrinks: three stacks drop two. Each pick is closed over by the
  // tail, so no stack is drawn twice and count stays above zero at each draw.
  for (int k = 0, drops = (count + 1) / 2; k < drops; ++k) {
    const double speed = 2.5 + rng.randf() * 2.5;
    const int j = int(rng.randi() % uint32_t(count));
    const int r = stack[size_t(j)];
    std::copy(stack.begin() + j + 1, stack.begin() + count, stack.begin() + j);
    --count;
    _gem(at, speed, 1, "relic", RELICS[size_t(r)].id);
  }
  for (int k = 0; k < h.kits; ++k) _gem(at, 2.5 + rng.randf() * 2.5, 1, "heart");
  h.kits = 0;

  if (killer) {
    killer->power = std::min(1.0, killer->power + 0.25);
    if (killer->is_knight() && killer->is_bot && rng.randf() < 0.45)
      _emit("emote").set("hero", by).set("mood", "win");
    if (killer->oath == "hunter" && killer->alive && killer->unit) {
      _heal(*killer, killer->unit->max_hp * OATH_HUNTER_HEAL, nullptr);
      killer->ammo = AMMO;
      killer->haste = std::max(killer->haste, 3.0);
    }
  }

  const int left = standing();
  // Fallen knights whose vendetta was on this one are settled now. They return if enough knights
  // are left, otherwise the vendetta just ends.
  for (std::size_t i = 0; i < knights.size(); ++i) {
    Hero& w = *knights[i];
    if (w.alive || w.vendetta <= 0.0 || w.vendetta_on != h.idx) continue;
    w.vendetta = 0.0;
    if (left >= RETURN_LEFT) {
      w.back_t = RETURN_WAIT;
      _emit("avenged").set("hero", w.idx).set("on", h.idx).set("by", by);
    } else {
      _emit("vendetta_end").set("hero", w.idx);
    }
  }
  // A new vendetta needs a knight other than the victim as killer, still alive, and a victim who
  // has not come back before.
  if (!duo && by >= 0 && by != h.idx && by_knight && killer->alive && !h.returned &&
      left >= VENDETTA_LEFT && zone_i <= VENDETTA_ZONE) {
    h.vendetta = VENDETTA;
    h.vendetta_on = by;
    _emit("vendetta").set("hero", h.idx).set("on", by).set("time", VENDETTA);
  }
  const int sides = duo ? sides_left() : left;
  // After the vendettas, because a return granted just above holds the duel back.
  if (sides == 2 && returning() == 0 && !_duel) {
    _duel = true;
    _emit("duel");
  }
  // A downed partner has no one left to lift it. Its own _fall finds this knight dead, sets the
  // place of both and goes no deeper.
  if (mate && mate->alive && mate->down) _fall(*mate);
}

void Brawl::give_up(int idx) {
  Hero* h = hero(idx);
  if (!h || mode != "last" || !h->is_knight() || over) return;
  // Cleared even for a knight already fallen, so giving up also cancels a return; returned then
  // bars a new vendetta.
  h->vendetta = 0.0;
  h->vendetta_on = -1;
  h->back_t = 0.0;
  h->returned = true;
  if (!h->alive) return;
  // Both are cleared, as _fall copies down_by over last_by for a knight who is down. No one is
  // credited.
  h->last_by = h->down_by = -1;
  if (h->unit) h->unit->last_hit_team = -1;
  _fall(*h);
}

// ---- jars, crown, goods ------------------------------------------------------------

void Brawl::_jar_burst(Hero& jar, int by) {
  Hero* breaker = hero(by);
  if (breaker && breaker->is_knight()) breaker->jars += 1;
  const Vec2 c = jar.unit->pos;
  _emit("jar").set("pos", c).set("by", by);
  const double reach = JAR_R + HERO_R;
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    Hero& o = *heroes[i];
    if (&o == &jar || !o.alive || !o.unit || o.idx == by) continue;
    if (breaker && duo && breaker->is_knight() && o.is_knight() && by < LAST && o.idx == (by ^ 1))
      continue;
    if (breaker && mode == "gems" && o.team == breaker->team) continue;
    const Vec2 d = o.unit->pos - c;
    const double dist = d.length();
    if (dist > reach) continue;
    // Too close to the centre there is no direction to push along, and the division would blow up.
    if (o.is_knight() && dist > 0.05) o.push = o.push + d / dist * 7.0;
    // Full damage at the centre, 65% at JAR_R and slightly less out to the edge of reach. The
    // shove is 0 because the push was given above.
    _damage(o, JAR_DMG * (1.0 - 0.35 * dist / JAR_R), breaker, 0.3, 0.0);
  }
}

void Brawl::_crown_check() {
  Hero* best = nullptr;
  for (std::size_t i = 0; i < knights.size(); ++i) {
    Hero& k = *knights[i];
    // Among equals the earlier knight wins, and a living holder keeps the crown until someone has
    // strictly more.
    if (k.alive && k.kos >= CROWN_KOS && (!best || k.kos > best->kos)) best = &k;
  }
  if (!best || best->idx == crown) return;
  const Hero* holder = hero(crown);
  if (holder && holder->alive && holder->kos >= best->kos) return;
  crown = best->idx;
  best->crowned = true;
  _emit("crown").set("hero", best->idx);
}

// Stands a market good up again once its wait is over and no living knight or pickup is within
// GOODS_CLEAR of its home. If the place is taken, it looks again after half a second.
void Brawl::_restack(Hero& h, double dt) {
  if (h.alive) return;
  h.respawn_t -= dt;
  if (h.respawn_t > TIME_EPS) return;
  const double r2 = GOODS_CLEAR * GOODS_CLEAR;
  bool busy = false;
  for (std::size_t i = 0; i < knights.size() && !busy; ++i) {
    const Hero& k = *knights[i];
    busy = k.alive && k.unit && k.unit->pos.distance_squared_to(h.home) <= r2;
  }
  for (std::size_t i = 0; i < pickups.size() && !busy; ++i)
    busy = pickups[i]->pos.distance_squared_to(h.home) <= r2;
  if (busy) {
    h.respawn_t = 0.5;
    return;
  }
  h.spawn = h.home;
  _stand(h);
  if (h.npc == "crate") h.unit->max_hp = h.unit->hp = GOODS_HP;
  _emit("restack").set("hero", h.idx).set("id", h.unit->id).set("pos", h.unit->pos).set("npc",
                                                                                         h.npc);
  // Told after _stand, so the paths count this good as an obstacle again.
  _goods_gone();
}

// Hands the map the places of all props standing now, a full list each time and not a change.
void Brawl::_goods_gone() {
  std::vector<Vec2> up_now;
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    const Hero& o = *heroes[i];
    if (o.is_prop() && o.alive && o.unit) up_now.push_back(o.unit->pos);
  }
  map.goods_nav(std::span<const Vec2>(up_now));
}

}  // namespace qv
