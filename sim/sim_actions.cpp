// Squad battle: casting the four spells and hero spells, spell slots, and the
// search for a squad's nearest enemy that spells, aimed powers and bots share.
#include <algorithm>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// A slot holds either a spell's name or HERO_PREFIX followed by a fighter's def id; cast() picks
// its branch by this test.
bool is_hero_key(std::string_view key) { return key.starts_with(Sim::HERO_PREFIX); }

bool any_living(const Sim::Squad& s) {
  for (const auto& u : s.units)
    if (u->alive) return true;
  return false;
}

// Distinct ids, in list order, of living fighters with a power that lead
// neither captain slot. At most one entry per fighter kind.
struct HeroChoice {
  // One place per entry of the unit table, so a list of distinct ids fits.
  std::array<std::string_view, Defs::UnitTable::size()> ids{};
  std::size_t n = 0;
};

// Living fighters A, B, B under captain A give {B} with n = 1: a kind held twice is listed once,
// so it gains no better odds in _mystery_hero.
HeroChoice hero_choice(const Sim::Squad& s) {
  HeroChoice c;
  const std::string_view cap = s.captain ? std::string_view(s.captain->def_id) : "";
  const std::string_view cap2 = s.captain2 ? std::string_view(s.captain2->def_id) : "";
  for (const auto& u : s.units) {
    if (!u->alive || !u->d || u->d->power.empty()) continue;
    const std::string_view id = u->d->id;
    if (id == cap || id == cap2) continue;
    if (std::find(c.ids.begin(), c.ids.begin() + std::ptrdiff_t(c.n), id) !=
        c.ids.begin() + std::ptrdiff_t(c.n))
      continue;
    if (c.n < c.ids.size()) c.ids[c.n++] = id;
  }
  return c;
}

}  // namespace

// ---- casting ----------------------------------------------------------------

void Sim::cast(int idx, int slot) {
  Squad* s = squad(idx);
  if (over || !s || !s->alive || (slot != 0 && slot != 1)) return;
  const std::string key = slot == 0 ? s->spell : s->spell2;
  if (key.empty() || !any_living(*s)) return;
  // A cast that fails returns before the slots change, so the squad keeps its spell, for instance
  // when fire finds nobody in reach.
  if (is_hero_key(key)) {
    if (!hero_here(*s, key)) return;
    if (!_cast_hero(*s, std::string_view(key).substr(HERO_PREFIX.size()))) return;
  } else if (!_cast_spell(*s, key)) {
    return;
  }
  // Using slot 0 moves the second spell forward; using slot 1 just empties it.
  if (slot == 0) s->spell = s->spell2;
  s->spell2.clear();
  ++s->stat_spells;
}

bool Sim::give_spell(Squad& s, std::string_view key) {
  if (s.spell.empty()) {
    s.spell.assign(key);
    return true;
  }
  if (s.spell2.empty()) {
    s.spell2.assign(key);
    return true;
  }
  return false;
}

bool Sim::hero_here(const Squad& s, std::string_view key) {
  if (!is_hero_key(key)) return false;
  const std::string_view id = key.substr(HERO_PREFIX.size());
  for (const auto& u : s.units)
    if (u->alive && u->def_id == id) return true;
  return false;
}

std::string Sim::_mystery_hero(const Squad& s) {
  const HeroChoice c = hero_choice(s);
  // Leaving here avoids a remainder by zero and draws no random number. With n = 3, a draw of 7
  // picks index 1.
  if (c.n == 0) return {};
  return std::string(c.ids[rng.randi() % uint32_t(c.n)]);
}

bool Sim::has_mystery_hero(const Squad& s) const { return hero_choice(s).n > 0; }

bool Sim::_cast_hero(Squad& s, std::string_view id) {
  Unit* pick = nullptr;
  for (const auto& u : s.units) {
    if (!u->alive || u->def_id != id) continue;
    // A fused match wins wherever it stands in the list; otherwise the first living match casts.
    if (u->fused) {
      pick = u.get();
      break;
    }
    if (!pick) pick = u.get();
  }
  if (!pick || !pick->d) return false;
  const FighterPower& p = Defs::power_of(pick->d->id, pick->level);
  if (p.empty()) return false;
  _fire_power(s, p, pick->shared_from_this(), Vec2(), pick->fused ? 1.6 : 1.0, pick->level);
  return true;
}

// The second slot is checked first, so that a lost hero is gone from it before its content can
// move up into the first.
void Sim::_drop_lost_heroes(Squad& s) {
  if (is_hero_key(s.spell2) && !hero_here(s, s.spell2)) s.spell2.clear();
  if (is_hero_key(s.spell) && !hero_here(s, s.spell)) {
    s.spell = s.spell2;
    s.spell2.clear();
  }
}

// ---- the four spells --------------------------------------------------------

bool Sim::_cast_spell(Squad& s, std::string_view key) {
  // Any key in SPELLS that none of the three tests below catches is cast as rage.
  const SpellDef* sp = Defs::SPELLS.find(key);
  if (!sp) {
    log::f("SIM", "squad %d: unknown spell \"%s\" not cast", s.idx, std::string(key));
    return false;
  }
  if (key == "fire") {
    UnitRef t = _nearest_hostile_to_squad(s, sp->reach.value_or(9.0));
    if (!t) return false;
    const double radius = sp->radius.value_or(3.6);
    const double dmg =
        sp->dmg.value_or(850.0) * Defs::level_mult(opts.bot_level) * s.perk("squad_fire", 1.0);
    const Vec2 at = t->pos;
    // The search is wider than the blast because the exact test below adds each body's own radius.
    _units_near(at, radius + 2.5, _area_scratch);
    for (std::size_t i = 0; i < _area_scratch.size(); ++i) {
      Unit* b = _area_scratch[i];
      // Crates burn too, unlike in freeze, which skips them.
      if (!b->alive || b->team == s.idx) continue;
      // With no source unit there is no knock-back, leech or attacker's bonus, but s.idx still
      // earns the credit for a knock-out.
      if (b->pos.distance_to(at) <= radius + b->radius) _damage(*b, dmg, s.idx, nullptr);
    }
    ev_spell("fire", at, radius, s.idx);
    return true;
  }
  if (key == "heal") {
    const double amount = sp->amount.value_or(1300.0);
    for (const auto& u : s.units) {
      if (!u->alive) continue;
      // A fused fighter with a level factor of 1 gains 2600 from the default 1300, cut off at
      // max_hp.
      u->hp = std::min(u->max_hp,
                       u->hp + amount * (u->fused ? 2.0 : 1.0) * Defs::level_mult(u->level));
    }
    ev_spell("heal", s.pos, 3.0, s.idx);
    return true;
  }
  if (key == "freeze") {
    const double radius = sp->radius.value_or(6.5);
    const double t = sp->time.value_or(3.0);
    _units_near(s.pos, radius + 2.0, _area_scratch);
    for (Unit* b : _area_scratch) {
      if (!b->alive || b->team == s.idx || b->team == TEAM_CRATE) continue;
      // Measured to the body's centre, without its radius. The default 3.0 holds a boss for 1.5.
      if (b->pos.distance_to(s.pos) <= radius) b->frozen = b->def_id == "boss" ? t * 0.5 : t;
    }
    ev_spell("freeze", s.pos, radius, s.idx);
    return true;
  }
  // "rage"
  s.rage = sp->time.value_or(7.0);
  ev_spell("rage", s.pos, 3.0, s.idx);
  return true;
}

// ---- nearest enemy ----------------------------------------------------------

Sim::UnitRef Sim::_nearest_hostile_to_squad(const Squad& s, double reach) {
  _units_near(s.pos, reach + 2.0, _seek_scratch);
  Unit* fighter = nullptr;
  Unit* monster = nullptr;
  double best_f = 0.0, best_m = 0.0;
  for (Unit* b : _seek_scratch) {
    if (!b->alive || b->team == s.idx || b->team == TEAM_CRATE) continue;
    // Distance to the body's edge: a centre 10 away with radius 1.5 counts as 8.5, within a reach
    // of 9.
    const double d = s.pos.distance_to(b->pos) - b->radius;
    if (d >= reach) continue;
    // Fighters and monsters are ranked apart, since a fighter in reach is preferred even to a
    // closer monster.
    if (b->team >= 0) {
      if (!fighter || d < best_f) fighter = b, best_f = d;
    } else if (!monster || d < best_m) {
      monster = b, best_m = d;
    }
  }
  Unit* best = fighter ? fighter : monster;
  return best ? best->shared_from_this() : nullptr;
}

}  // namespace qv
