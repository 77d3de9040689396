// Squad battle: card offers, fighter levels, joining, fusion, raiders and the
// card actions (steer, choose, reroll).
#include <algorithm>

#include "core/log.hpp"
#include "core/qmath.hpp"
#include "sim/sim.hpp"

namespace qv {

namespace {

// Rolls card offers for a squad and turns the chosen card into a fighter. An offer waits in
// `pending` until `choose` takes one id from it and hands that to `_add_unit`, which places the
// fighter, grants its gifts and lets `_try_fuse` merge FUSE_COUNT copies into one fused fighter.
// All fighters here are built by `_make_unit`, which asks `_level_of` for the level, so a team's
// level must be set before its fighters are made. Draws come from the shared `rng`, so their
// number and order are part of the result.
int clamp_level(int lv) { return std::clamp(lv, 1, Defs::MAX_LEVEL); }

using Weighted = Sim::Weighted;

void remove_id(std::vector<Weighted>& v, std::string_view id) {
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Weighted& x) { return x.id == id; }),
          v.end());
}

}  // namespace

// ---- offers -----------------------------------------------------------------

Sim::OfferPools Sim::_offer_pools(const Squad& s, int tier) const {
  const std::array<double, 3> w = Defs::rarity_weights(time, tier);
  // Null means no restriction; a human squad whose allowed list is empty also gets every fighter.
  const std::vector<std::string>* allowed = nullptr;
  if (auto h = humans.find(s.idx); h != humans.end() && !h->second.allowed.empty())
    allowed = &h->second.allowed;
  OfferPools p;
  for (const UnitDef& d : Defs::UNITS) {
    if (allowed && std::find(allowed->begin(), allowed->end(), d.id) == allowed->end()) continue;
    int have = 0;
    for (const auto& u : s.units)
      if (!u->fused && u->def_id == d.id) ++have;
    const double rw = w[std::size_t(std::clamp(d.rarity, 0, 2))];
    // Each unfused copy adds 70% of the rarity weight: with two copies a weight of 10 becomes 24.
    p.pool.push_back({d.id, rw * (1.0 + 0.7 * have)});
    // Rarity plays no part in this list. OFFER_NEAR applies at 2, 5, 8... copies, when the next
    // copy would make a multiple of three.
    if (have > 0) p.owned.push_back({d.id, have % 3 == 2 ? Defs::OFFER_NEAR : 1.0});
  }
  return p;
}

std::vector<std::string> Sim::_roll_options(const Squad& s, int tier) {
  OfferPools pools = _offer_pools(s, tier);
  std::vector<Weighted>& pool = pools.pool;
  std::vector<Weighted>& owned = pools.owned;

  // The first `from_owned` picks draw from the owned list, the rest from the whole pool. Two are
  // asked for only when two ids are owned, so removing the first pick can't leave the second
  // without a source.
  int from_owned = 0;
  if (!owned.empty() && rng.randf() < Defs::OFFER_OWNED) {
    from_owned = 1;
    if (owned.size() >= 2 && rng.randf() < Defs::OFFER_OWNED_TWO) from_owned = 2;
  }

  std::vector<std::string> out;
  const std::size_t picks = std::min<std::size_t>(3, pool.size());
  for (std::size_t k = 0; k < picks; ++k) {
    std::vector<Weighted>& src = int(k) < from_owned ? owned : pool;
    double total = 0.0;
    for (const Weighted& x : src) total += x.w;
    // Weighted draw: with weights 1, 2, 1 and a draw of 0.5, roll starts at 2, falls to 1, then to
    // -1, so the second id is taken.
    double roll = rng.randf() * total;
    std::string_view taken;
    for (const Weighted& x : src) {
      roll -= x.w;
      if (roll <= 0.0) {
        taken = x.id;
        break;
      }
    }
    // If the walk ends with roll still above zero nothing was taken, and the offer is one card
    // shorter.
    if (taken.empty()) continue;
    out.emplace_back(taken);
    // The id leaves both lists, so a later pick can't offer the same card twice, whichever list it
    // draws from.
    remove_id(pool, taken);
    remove_id(owned, taken);
  }
  return out;
}

int Sim::_level_of(int team, std::string_view id) const {
  if (opts.team_levels) {
    auto it = opts.team_levels->find(team);
    if (it != opts.team_levels->end()) return clamp_level(it->second);
  }
  if (auto h = humans.find(team); h != humans.end()) {
    auto it = h->second.levels.find(std::string(id));
    // A human squad's unlisted fighter is level 1; it doesn't fall through to `bot_level`.
    return it == h->second.levels.end() ? 1 : clamp_level(it->second);
  }
  return clamp_level(opts.bot_level);
}

// ---- making and joining -----------------------------------------------------

Sim::UnitRef Sim::_make_unit(std::string_view id, int team, bool fused) {
  const UnitDef* d = Defs::UNITS.find(id);
  if (!d) {
    log::f("SIM", "unknown fighter \"%s\" not made", std::string(id));
    return nullptr;
  }
  auto u = std::make_shared<Unit>();
  u->id = _take_id();
  u->def_id.assign(d->id);
  u->d = d;
  u->team = team;
  u->fused = fused;
  u->level = _level_of(team, d->id);
  // Squads scale by the fighter's own multipliers, negative teams by the plain level curve.
  const double hp_lv = team >= 0 ? Defs::hp_mult(d->id, u->level) : Defs::level_mult(u->level);
  const double dmg_lv = team >= 0 ? Defs::dmg_mult(d->id, u->level) : Defs::level_mult(u->level);
  u->max_hp = d->hp * (fused ? Defs::FUSE_HP : 1.0) * hp_lv;
  // Stacks add up rather than compound: two give 1.5 times the health. This must come before `hp`
  // is filled from `max_hp`, or the fighter would start wounded.
  if (const Squad* s = squad(team))
    if (int n = s->blessing("vigor"); n > 0) u->max_hp *= 1.0 + 0.25 * n;
  u->hp = u->max_hp;
  u->dmg = d->dmg * (fused ? Defs::FUSE_DMG : 1.0) * dmg_lv;
  u->radius = fused ? 0.68 : 0.45;
  u->heal_cd = 1.0;
  return u;
}

namespace {

// The inner min caps the gain; the outer max keeps a squad already over the cap from losing boots.
// With a cap of 5, 4 + 3 gives 5, while 7 + 1 stays 7.
void add_boots(Sim::Squad& s, int n) {
  if (n <= 0) return;
  s.boots = std::max(s.boots, std::min(Defs::MAX_BOOTS, s.boots + n));
}

void fuse_gifts(Sim::Squad& s, const Sim::Unit& u) {
  if (u.d->fuse_coins) s.coins += *u.d->fuse_coins;
  if (u.d->fuse_boots) add_boots(s, *u.d->fuse_boots);
}

}  // namespace

// The fighter joins the list before `_try_fuse` runs, since that counts the list. If it completes
// a fusion, the returned unit is already dead and out of the squad, so callers must not take it
// for a living member.
Sim::UnitRef Sim::_add_unit(Squad& s, std::string_view id, bool fused) {
  UnitRef u = _make_unit(id, s.idx, fused);
  if (!u) return nullptr;
  // 1. Place it beside the centre and announce it.
  const double a = rng.randf_range(0.0, m::TAU);
  u->pos = map.clear(s.pos + Vec2(m::cos(a), m::sin(a)) * 0.8, u->radius);
  s.units.push_back(u);
  s.stat_most = std::max(s.stat_most, int(s.units.size()));
  ev_join(*u, s.idx);
  // 2. Join gifts.
  if (u->d->join_coins)
    s.coins += *u->d->join_coins + int(Defs::perk(u->d->id, u->level, "join_coins", 0.0));
  if (u->d->join_boots)
    add_boots(s, *u->d->join_boots + int(Defs::perk(u->d->id, u->level, "join_boots", 0.0)));
  // 3. Fused on arrival, or perhaps the third copy.
  if (fused) {
    fuse_gifts(s, *u);
    ev_fuse(*u, s.idx);
  } else {
    _try_fuse(s, u->def_id);
  }
  // 4. Formation.
  _layout(s);
  return u;
}

void Sim::_try_fuse(Squad& s, std::string_view id) {
  std::array<UnitRef, Defs::FUSE_COUNT> parts;
  int n = 0;
  for (const auto& u : s.units) {
    if (u->alive && !u->fused && u->def_id == id) {
      parts[std::size_t(n++)] = u;
      if (n == Defs::FUSE_COUNT) break;
    }
  }
  if (n < Defs::FUSE_COUNT) return;
  Vec2 sum;
  double share = 0.0;
  for (const UnitRef& u : parts) {
    sum += u->pos;
    // A part without maximum health counts as empty instead of dividing by zero.
    share += u->max_hp > 0.0 ? u->hp / u->max_hp : 0.0;
  }
  const Vec2 at = sum / double(Defs::FUSE_COUNT);
  share /= double(Defs::FUSE_COUNT);
  const std::string def(id);  // `id` may view a unit that leaves below
  // `parts` holds its own references, so the units outlive their removal from the squad's list.
  // All of them leave before the fused fighter is added.
  for (const UnitRef& u : parts) {
    u->alive = false;
    s.units.erase(std::find(s.units.begin(), s.units.end(), u));
    ev_die_silent(*u);
    _retire(u);
  }
  _fused_hero(s, def, at, share);
}

Sim::UnitRef Sim::_fused_hero(Squad& s, std::string_view id, Vec2 at, double share) {
  UnitRef u = _make_unit(id, s.idx, true);
  if (!u) return nullptr;
  u->pos = at;
  // The fused fighter gets the parts' average health share plus 0.3: a share of 0.5 starts at 80%,
  // and 0.7 or more starts full.
  u->hp = u->max_hp * std::clamp(share + 0.3, 0.3, 1.0);
  s.units.push_back(u);
  ++s.stat_fusions;
  fuse_gifts(s, *u);
  ev_fuse(*u, s.idx);
  return u;
}

// Returns null and changes nothing when the unit is null, dead, already fused or not in this
// squad.
Sim::UnitRef Sim::fuse_one(Squad& s, const UnitRef& u) {
  if (!u || u->fused || !u->alive) return nullptr;
  auto it = std::find(s.units.begin(), s.units.end(), u);
  if (it == s.units.end()) return nullptr;
  UnitRef keep = u;  // the caller's reference may be the list entry itself
  keep->alive = false;
  s.units.erase(it);
  ev_die_silent(*keep);
  _retire(keep);
  const double share = keep->max_hp > 0.0 ? keep->hp / keep->max_hp : 0.0;
  return _fused_hero(s, keep->def_id, keep->pos, share);
}

Sim::Squad& Sim::add_raider(std::string_view name,
                            const std::vector<std::pair<std::string, bool>>& rows, int level,
                            Vec2 at) {
  // 1. A started bot squad.
  auto sp = std::make_shared<Squad>();
  Squad& s = *sp;
  s.idx = int(squads.size());
  s.is_bot = true;
  s.name.assign(name);
  s.color.assign(Defs::SQUAD_COLORS[std::size_t((s.idx + 2) % 10)]);
  s.pos = map.clear(at, 0.8);
  s.speed = Defs::SQUAD_SPEED;
  s.started = true;
  // The squad must be in the list and its level stored before any fighter is made, because
  // `_make_unit` looks up both by index. `s` stays valid when the list grows, as the list holds
  // pointers.
  squads.push_back(sp);
  // 2. One level for all its fighters.
  if (!opts.team_levels) opts.team_levels.emplace();
  (*opts.team_levels)[s.idx] = clamp_level(level);
  // 3. Its fighters: no gifts, no fusion.
  for (const auto& [id, fused] : rows) {
    UnitRef u = _make_unit(id, s.idx, fused);
    if (!u) continue;
    const double a = rng.randf_range(0.0, m::TAU);
    u->pos = map.clear(s.pos + Vec2(m::cos(a), m::sin(a)) * 0.8, u->radius);
    s.units.push_back(u);
    ev_join(*u, s.idx);
  }
  // 4. Captain and formation.
  if (!s.units.empty()) s.captain = s.units.front();
  _layout(s);
  return s;
}

// ---- card actions -----------------------------------------------------------

void Sim::set_move(int idx, Vec2 dir, bool turbo) {
  Squad* s = squad(idx);
  if (over || !s || !s->alive) return;
  if (!m::is_finite(dir.x) || !m::is_finite(dir.y)) {
    log::f("SIM", "squad %d: steering direction is not a number; standing", idx);
    dir = Vec2();
  }
  // Shorter vectors keep their length, so a direction of length 0.5 moves the squad at half speed.
  s->move = dir.limit_length(1.0);
  s->turbo_held = turbo;
}

void Sim::choose(int idx, int n) {
  Squad* s = squad(idx);
  if (over || !s || !s->alive || !s->pending) return;
  if (s->pending->options.empty()) {
    // Nothing to take: close the offer rather than index into nothing.
    log::f("SIM", "squad %d: empty card offer closed", idx);
    s->pending.reset();
    return;
  }
  const int last = int(s->pending->options.size()) - 1;
  // Copied, because the reset below destroys the options. The clamp turns -1 into the first card
  // and 7 of 3 into the last.
  const std::string id = s->pending->options[std::size_t(std::clamp(n, 0, last))];
  const bool fused = s->pending->fused;
  s->pending.reset();
  s->stat_picks[id] += 1;
  _add_unit(*s, id, fused);
  // Until this is set, `_update_squad` runs nothing but the offer timer, and chests, caches and
  // pick-ups ignore the squad.
  s->started = true;
}

void Sim::reroll(int idx) {
  Squad* s = squad(idx);
  if (over || !s || !s->alive || !s->pending || s->rerolls <= 0) return;
  --s->rerolls;
  // The new cards use the offer's own tier, or 0 if it has none; its fused flag is left as it was.
  s->pending->options = _roll_options(*s, s->pending->tier.value_or(0));
  s->pending->timer = Defs::CHOICE_TIME;
}

}  // namespace qv
