// Squad battle: loot drops, pick-ups drawn in and handed out, chests with
// their prices and refills, and the glimmer and vortex caches.
#include <algorithm>
#include <limits>

#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// Throws loot onto the map, hands it to squads, and runs the chests and caches that produce more.
// `_drop` launches a pick-up towards a clear landing spot; `_update_pickups` flies it there, draws
// it to a squad that wants it and passes it to `_collect`. An opened chest sets the squad's
// `pending` offer, while a worked cache calls `_drop`. Squads are tried in list order, not by
// distance, so the earlier one wins when several qualify.
constexpr double FLY_TIME = 0.45;

}  // namespace

// ---- drops ------------------------------------------------------------------

Sim::PickupRef Sim::_drop(std::string_view kind, int value, Vec2 origin, double spread,
                          double least) {
  auto p = std::make_shared<Pickup>();
  p->id = _take_id();
  p->kind.assign(kind);
  p->value = value;
  // This extra draw comes before the angle and distance, so a spell uses one more random number
  // than other kinds.
  if (kind == "spell") p->spell.assign(Defs::spell_for_roll(rng.randf()));
  const double a = rng.randf_range(0.0, m::TAU);
  const double d = rng.randf_range(least, spread);
  const Vec2 land = map.clear(origin + Vec2(m::cos(a), m::sin(a)) * d, 0.3);
  p->pos = origin;
  // Speed is set so the flight lasts exactly FLY_TIME: a landing spot 0.9 away gives 2 units a
  // second. Only the landing spot is cleared of obstacles; the flight itself isn't checked against
  // the map.
  p->vel = (land - origin) / FLY_TIME;
  pickups.push_back(p);
  ev_drop(*p);
  return p;
}

// ---- pick-ups ---------------------------------------------------------------

void Sim::_update_pickups(double dt) {
  // 1. Reach of every squad.
  _reach_scratch.resize(squads.size());
  for (std::size_t i = 0; i < squads.size(); ++i) {
    const Squad& s = *squads[i];
    // Reach grows with the root of the squad's size: 4 fighters give 3.2, 9 give 3.5, before the
    // perk.
    _reach_scratch[i] = (2.6 + 0.3 * m::sqrt(double(s.units.size()))) * s.perk("squad_magnet", 1.0);
  }
  // 2. Every pick-up.
  for (std::size_t i = 0; i < pickups.size();) {
    // Holds the pick-up for the whole pass, since `p` refers into it while the list may change.
    PickupRef pr = pickups[i];
    Pickup& p = *pr;
    p.age += dt;
    // While in flight it can be neither collected nor expired.
    if (!reached(p.age, FLY_TIME)) {
      p.pos += p.vel * dt;
      ++i;
      continue;
    }
    bool gone = past(p.age, Defs::PICKUP_LIFE);
    if (!gone) {
      for (std::size_t k = 0; k < squads.size() && k < _reach_scratch.size(); ++k) {
        Squad& s = *squads[k];
        if (!s.alive || !s.started) continue;
        const double reach = _reach_scratch[k];
        const double d = s.pos.distance_to(p.pos);
        // Distance is tested first, so `_wants`, which may draw a hero, runs only for squads
        // within reach.
        if (d > reach + 0.01 || !_wants(s, p)) continue;
        if (d < 0.8) {
          _collect(s, p);
          gone = true;
          break;
        }
        if (d < reach) {
          // The break after this lets one squad pull per step; otherwise two squads could drag the
          // pick-up both ways.
          p.pos = p.pos.move_toward(s.pos, 16.0 * dt);
          break;
        }
      }
    }
    if (!gone) {
      ++i;
      continue;
    }
    // 3. Collected or expired.
    ev_pickup_gone(p);
    // The next pick-up slides into slot i, so i isn't advanced here.
    pickups.erase(pickups.begin() + std::ptrdiff_t(i));
  }
}

// Changes nothing and draws nothing, unlike `_wants`, which settles the mystery hero. A squad
// above 99.5% health leaves hearts for others.
bool Sim::wants_now(const Squad& s, const Pickup& p) const {
  if (p.kind == "heart") return squad_health(s) < 0.995;
  if (p.kind == "boot") return s.boots < Defs::MAX_BOOTS;
  if (p.kind == "spell")
    return s.spell2.empty() && (p.spell != Defs::HERO_SPELL || has_mystery_hero(s));
  return true;
}

bool Sim::_wants(const Squad& s, const Pickup& p) {
  if (p.kind == "spell" && p.spell == Defs::HERO_SPELL) {
    if (!s.spell2.empty()) return false;
    // The pick is made (and drawn) for the test, as when it is collected.
    return !_mystery_hero(s).empty();
  }
  return wants_now(s, p);
}

void Sim::_collect(Squad& s, const Pickup& p) {
  if (p.kind == "coin") {
    int worth = p.value;
    // The two bonuses are rolled separately and each adds the base value, so a coin worth 1 can
    // pay 1, 2 or 3. No random number is drawn for a bonus the squad lacks.
    if (int n = s.blessing("gold"); n > 0 && rng.randf() < 0.5 * n) worth += p.value;
    if (s.perks.has("squad_gold") && rng.randf() < s.perk("squad_gold", 0.0)) worth += p.value;
    s.coins += worth;
    s.stat_coins += worth;
  } else if (p.kind == "gem") {
    s.gems += p.value;
    s.stat_gems += p.value;
  } else if (p.kind == "key") {
    s.keys += 1;
  } else if (p.kind == "boot") {
    // No cap is needed here, because `wants_now` refuses boots at MAX_BOOTS.
    s.boots += 1;
  } else if (p.kind == "spell") {
    if (p.spell == Defs::HERO_SPELL) {
      const std::string id = _mystery_hero(s);
      if (!id.empty()) give_spell(s, std::string(HERO_PREFIX) + id);
    } else if (!p.spell.empty()) {
      give_spell(s, p.spell);
    }
  } else if (p.kind == "heart") {
    const double share = Defs::HEART_HEAL * s.perk("squad_hearts", 1.0);
    for (const auto& u : s.units)
      if (u->alive) u->hp = std::min(u->max_hp, u->hp + u->max_hp * share);
  }
  ev_collect(p.kind, s.idx, s.pos, p.value);
}

// ---- chests -----------------------------------------------------------------

void Sim::_update_chests(double dt) {
  for (std::size_t i = 0; i < chests.size(); ++i) {
    Chest& c = chests[i];
    // 1. Refill, only inside the storm.
    if (!c.ready) {
      c.timer = count_down(c.timer, dt);
      // The timer runs down everywhere, but a chest outside the square stays closed at zero until
      // the square reaches it.
      if (c.timer <= 0.0 && in_storm_square(c.pos)) {
        c.ready = true;
        ev_chest_ready(c.idx);
      }
    }
    if (!c.ready) continue;
    // 2. The first squad that stands there and can pay.
    Squad* opener = nullptr;
    for (const auto& sp : squads) {
      Squad& s = *sp;
      // A squad still choosing is passed over, as a second offer would overwrite the first.
      if (!s.alive || !s.started || s.pending) continue;
      if (s.pos.distance_to(c.pos) > 2.3) continue;
      if (c.royal || s.keys > 0 || s.coins >= price_for(s)) {
        opener = &s;
        break;
      }
    }
    if (!opener) continue;
    Squad& s = *opener;
    // 3. Paying: the key first.
    if (!c.royal) {
      // Payment comes before the counts and the discount reset below, so `price_for` sees the same
      // squad state as in the test above.
      if (s.keys > 0)
        --s.keys;
      else
        s.coins -= price_for(s);
    }
    // 4. Counts and gifts.
    ++s.stat_chests;
    // The break keeps this to one coin, however many fighters have the perk.
    for (const auto& u : s.units) {
      if (u->alive && _perk_of(*u, "chest_coin", 0.0) > 0.0) {
        s.coins += 1;
        break;
      }
    }
    if (c.royal) ++s.stat_royal;
    s.discount = false;
    // 5. The offer.
    Offer off;
    off.options = _roll_options(s, c.tier);
    off.timer = Defs::CHOICE_TIME;
    // Kept with the offer so that `reroll` can draw at the same tier.
    off.tier = c.tier;
    off.fused = c.royal;
    s.pending = std::move(off);
    // 6. Closed until it refills.
    c.ready = false;
    if (c.royal) {
      // An infinite timer can't run down to zero, so a royal chest doesn't refill.
      c.timer = std::numeric_limits<double>::infinity();
      // Ends the map event only if it belongs to this very chest; any other running event goes on.
      if (event.kind == "royal_chest" && event.chest == c.idx) {
        event = MapEvent{};
        _runner.reset();
      }
    } else {
      c.timer = Defs::CHEST_RESPAWN * (final_stretch() ? 0.5 : 1.0) *
                (mod == "chest_rush" ? Defs::CHEST_RUSH : 1.0);
    }
    // 7. Event.
    ev_chest_open(c.idx, s.idx);
  }
}

// ---- caches -----------------------------------------------------------------

void Sim::_update_caches(double dt) {
  for (std::size_t i = 0; i < caches.size(); ++i) {
    Cache& c = caches[i];
    // 1. Sluices belong to the flood.
    if (c.kind == "sluice") {
      _update_sluice(c, dt);
      continue;
    }
    // 2. Cooling down.
    if (c.cooldown > 0.0) {
      c.cooldown = count_down(c.cooldown, dt);
      if (c.cooldown <= 0.0) {
        c.cooldown = 0.0;
        // A glimmer returns at a random point of its reed zone; with no valid zone it stays where
        // it was.
        if (c.kind == "glimmer" && c.zone >= 0 && std::size_t(c.zone) < map.reeds.size())
          c.pos = MapData::point_in_zone(map.reeds[std::size_t(c.zone)], rng);
        ev_cache_ready(c.pos, c.kind);
      }
      continue;
    }
    // 3. Worked by the first squad that stands on it.
    const Squad* worker = nullptr;
    for (const auto& s : squads) {
      if (s->alive && s->started && s->pos.distance_to(c.pos) <= 1.6) {
        worker = s.get();
        break;
      }
    }
    const bool glimmer = c.kind == "glimmer";
    if (glimmer) {
      if (worker) c.progress = 1.0;
    } else if (worker) {
      // Standing there for three seconds fills it; leaving drains it three times as fast, so 1.5
      // seconds of work is lost in half a second.
      c.progress += dt / 3.0;
    } else {
      c.progress = std::max(0.0, c.progress - dt);
    }
    // 4. Its loot (a hair of slack so that ninety ticks make the whole).
    if (c.progress < 1.0 - 1e-9) continue;
    c.progress = 0.0;
    const double r = rng.randf();
    if (glimmer) {
      c.cooldown = 16.0;
      // One draw picks the loot: 55% two coins, 25% a boot, 20% a heart.
      if (r < 0.55) {
        for (int k = 0; k < 2; ++k) _drop("coin", 1, c.pos, 1.4, 0.4);
      } else if (r < 0.8) {
        _drop("boot", 1, c.pos, 1.2, 0.4);
      } else {
        _drop("heart", 1, c.pos, 1.2, 0.4);
      }
    } else {
      c.cooldown = 26.0;
      // Here the shares are 50% five coins, 30% two gems, 20% a spell.
      if (r < 0.5) {
        for (int k = 0; k < 5; ++k) _drop("coin", 1, c.pos, 2.0, 0.5);
      } else if (r < 0.8) {
        for (int k = 0; k < 2; ++k) _drop("gem", 1, c.pos, 2.0, 0.5);
      } else {
        _drop("spell", 1, c.pos, 1.5, 0.5);
      }
    }
    ev_cache_taken(c.pos, c.kind);
  }
}

}  // namespace qv
