// Squad battle: records, creation, the step frame, ending, ranking and the
// read-only questions.
#include "sim/sim.hpp"

#include <algorithm>

#include "core/clock.hpp"
#include "core/hash.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "text/text.hpp"

namespace qv {

// ---- unit definition reads ------------------------------------------------

double Sim::Unit::def_interval() const { return d ? d->interval : (md ? md->interval : 0.0); }
// Like its neighbours it reads the fighter row if there is one, then the monster row, and gives a
// neutral value when the unit has neither, so callers need not test the pointers.
double Sim::Unit::def_range() const { return d ? d->range : (md ? md->range : 0.0); }
std::string_view Sim::Unit::def_proj() const { return d ? d->proj : (md ? md->proj : ""); }
double Sim::Unit::def_proj_speed() const { return d ? d->proj_speed : (md ? md->proj_speed : 0.0); }
double Sim::Unit::def_aoe() const {
  return d ? d->aoe.value_or(0.0) : (md ? md->aoe.value_or(0.0) : 0.0);
}
// Armour is read for fighters alone; a monster gives an empty value, which is not the same as zero
// armour.
std::optional<double> Sim::Unit::def_armor() const { return d ? d->armor : std::nullopt; }

int Sim::Squad::blessing(std::string_view k) const {
  // find rather than the index operator: the squad is const here, and asking must not add an
  // entry.
  auto it = bless.find(std::string(k));
  return it == bless.end() ? 0 : it->second;
}

// ---- options ----------------------------------------------------------------

namespace {

// Clamped in 64 bits before narrowing, so a huge number ends at MAX_LEVEL instead of wrapping
// round.
int clamp_level(int64_t lv) { return int(std::clamp<int64_t>(lv, 1, Defs::MAX_LEVEL)); }

// Anything that is not an object gives an empty map, and entries that are not numbers are skipped.
// Fractions are cut, 3.7 to 3. The range is not checked here; setup clamps the human levels.
std::map<std::string, int> levels_from(const Json& j) {
  std::map<std::string, int> out;
  if (!j.is_object()) return out;
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.value().is_number()) out[it.key()] = int(it.value().get<double>());
  return out;
}

// Keeps the order and any duplicates; known_fighters weeds the list in setup.
std::vector<std::string> texts_from(const Json& j) {
  std::vector<std::string> out;
  if (!j.is_array()) return out;
  for (const Json& v : j)
    if (v.is_string()) out.push_back(v.get<std::string>());
  return out;
}

// Index keys of a record ("3": ...) that name a squad slot.
std::optional<int> squad_key(const std::string& k) {
  // Three digits at most, so the sum below stays within 999 and cannot overflow. An empty key or
  // one with a sign gives no slot.
  if (k.empty() || k.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : k) {
    if (c < '0' || c > '9') return std::nullopt;
    // "12" goes 1, then 12. Leading zeros are accepted, so "03" names slot 3 as well.
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

// Reads field by field, and a missing or wrongly typed value falls back to a default without
// spoiling the rest. It checks form, not meaning: slots, levels and fighter ids are checked in
// setup, which options built by hand pass through too.
Sim::Options Sim::Options::from_json(const Json& j) {
  Options o;
  if (!j.is_object()) return o;
  const Json& hs = json_obj(j, "humans");
  for (auto it = hs.begin(); it != hs.end(); ++it) {
    auto idx = squad_key(it.key());
    if (!idx || !it.value().is_object()) continue;
    Human h;
    h.levels = levels_from(json_obj(it.value(), "levels"));
    h.allowed = texts_from(json_list(it.value(), "allowed"));
    // Without a text here the name stays unset, and setup shows the local word for "you".
    if (it.value().contains("name") && it.value()["name"].is_string())
      h.name = it.value()["name"].get<std::string>();
    o.humans[*idx] = std::move(h);
  }
  o.levels = levels_from(json_obj(j, "levels"));
  o.allowed = texts_from(json_list(j, "allowed"));
  o.map = json_str(j, "map", o.map);
  o.mod = json_str(j, "mod", "");
  o.squads = int(json_int(j, "squads", o.squads));
  o.player_name = json_str(j, "player_name", "");
  o.friends = texts_from(json_list(j, "friends"));
  o.solo = json_bool(j, "solo");
  o.tutorial = json_bool(j, "tutorial");
  o.trail = json_bool(j, "trail");
  o.bot_level = int(json_int(j, "bot_level", 1));
  // Stays unset unless the record holds an object, so "no team levels" and "an empty table" remain
  // two different answers.
  if (j.contains("team_levels") && j["team_levels"].is_object()) {
    std::map<int, int> tl;
    const Json& t = j["team_levels"];
    for (auto it = t.begin(); it != t.end(); ++it) {
      auto idx = squad_key(it.key());
      if (idx && it.value().is_number()) tl[*idx] = int(it.value().get<double>());
    }
    o.team_levels = std::move(tl);
  }
  return o;
}

// ---- creation ---------------------------------------------------------------

Sim::Sim(int64_t seed, int human_idx, Options o) { setup(seed, human_idx, std::move(o)); }
Sim::Sim(int64_t seed, int human_idx) { setup(seed, human_idx, Options{}); }

Sim::~Sim() {
  // Targets may point both ways; break the rings before the lists go.
  for (auto& s : squads)
    for (auto& u : s->units) u->target.reset();
  for (auto& m : monsters) m->target.reset();
  for (auto& u : _graveyard) u->target.reset();
}

// One table for the whole process: battles add their microseconds to the same entries, and nothing
// here resets it.
std::map<std::string, double>& Sim::prof() {
  static std::map<std::string, double> p;
  return p;
}

namespace {

// Fighter ids that are in the table; the rest are dropped with a log line.
std::vector<std::string> known_fighters(const std::vector<std::string>& ids, int idx) {
  std::vector<std::string> out;
  for (const std::string& id : ids) {
    if (Defs::UNITS.has(id)) {
      // Keeps the first of any duplicates and the order of the list.
      if (std::find(out.begin(), out.end(), id) == out.end()) out.push_back(id);
    } else {
      log::f("SIM", "squad %d: unknown fighter \"%s\" in its allowed list dropped", idx, id);
    }
  }
  return out;
}

}  // namespace

// Builds the whole battle from seed, options and map. The numbered steps share one generator, so
// their order is part of the result: an extra draw or a swapped step changes all that is drawn
// later for the same seed. The human records must be checked before the squads are counted and
// named.
void Sim::setup(int64_t seed, int human_idx, Options o) {
  // 1. Generator, local player and options (a copy: the owner's record is
  // never changed by the battle).
  rng.seed(uint64_t(seed));
  human = human_idx;
  opts = std::move(o);
  // Clamped once here, because _new_monster feeds it to level_mult for each monster made.
  opts.bot_level = clamp_level(opts.bot_level);
  if (opts.team_levels)
    for (auto& [team, lv] : *opts.team_levels) lv = clamp_level(lv);

  // 2. Human records.
  humans = opts.humans;
  // A local battle without records gets one for its player from the top-level levels and allowed
  // list. With a negative human index none is made, and the squads are all bots.
  if (humans.empty() && human >= 0) {
    Human h;
    h.levels = opts.levels;
    h.allowed = opts.allowed;
    h.name = std::string(T::t("you"));
    humans[human] = std::move(h);
  }
  for (auto it = humans.begin(); it != humans.end();) {
    if (it->first < 0 || it->first >= Defs::SQUAD_COUNT) {
      log::f("SIM", "human record for squad %d ignored: no such squad", it->first);
      // erase hands back the next entry, so the iterator is stepped on by hand in the other path
      // only.
      it = humans.erase(it);
      continue;
    }
    for (auto& [id, lv] : it->second.levels) lv = clamp_level(lv);
    it->second.allowed = known_fighters(it->second.allowed, it->first);
    ++it;
  }

  // 3. Map, modifier, clock and storm.
  map = MapData::build(1, opts.map);
  mod = opts.mod;
  // An unknown twist (an arena twist id, a newer server's word) has no rule here.
  if (!mod.empty() && std::find(Defs::MODS.begin(), Defs::MODS.end(), mod) == Defs::MODS.end()) {
    log::f("SIM", "unknown twist \"%s\"; playing without one", mod);
    mod.clear();
  }
  // A map that sets no time leaves the default length in place.
  if (map.match_time > 0.0) match_time = map.match_time;
  storm_radius = map.half;

  // 4. Number of squads.
  const int least = std::max<int>(2, int(humans.size()));
  // Room for the humans and never fewer than two: three records and squads = 1 give 3. The records
  // were cut to valid slots above, so the lower bound does not pass the upper one.
  const int count = std::clamp(opts.squads, least, Defs::SQUAD_COUNT);

  // 5. Spawn order: a shuffle of 0..9, then the count spawns farthest apart.
  std::array<int, 10> order{};
  for (int i = 0; i < 10; ++i) order[std::size_t(i)] = i;
  // Swaps from the end down, with j between 0 and i, so a place once filled is not touched again.
  for (int i = 9; i >= 1; --i) {
    int j = int(rng.randi() % uint32_t(i + 1));
    std::swap(order[std::size_t(i)], order[std::size_t(j)]);
  }
  auto spawn_at = [&](int n) -> Vec2 {
    if (map.spawns.empty()) return {};
    // The wrap lets a map with fewer than ten spawns serve; squads then share places.
    return map.spawns[std::size_t(n) % map.spawns.size()];
  };
  std::vector<int> picked(order.begin(), order.end());
  if (count < 10) {
    double best = -1.0;
    std::vector<int> cand;
    // Tries each subset of the ten spawns that has count members, 120 of them for three squads,
    // and scores it by its closest pair. The set with the largest score wins. With ten squads
    // there is nothing to choose, and the shuffled order stands.
    for (uint32_t mask = 0; mask < (1u << 10); ++mask) {
      if (__builtin_popcount(mask) != count) continue;
      cand.clear();
      for (int k = 0; k < 10; ++k)
        if (mask & (1u << k)) cand.push_back(order[std::size_t(k)]);
      double spread = 1e18;
      for (std::size_t a = 0; a < cand.size(); ++a)
        for (std::size_t b = a + 1; b < cand.size(); ++b)
          spread = std::min(spread, spawn_at(cand[a]).distance_to(spawn_at(cand[b])));
      // The margin treats near-equal sets as ties and keeps the first one found. Sets are read
      // through the shuffled order, so the seed decides among layouts that are equally good.
      if (best < 0.0 || spread > best + 0.01) {
        best = spread;
        picked = cand;
      }
    }
  }

  // 6. Bot names.
  std::vector<std::string> names = Defs::match_names(seed, 20, opts.player_name);
  auto used_by_human = [&](const std::string& n) {
    for (const auto& [i, h] : humans)
      if (h.name && *h.name == n) return true;
    return false;
  };
  // Done before names are handed out, so a name from this list cannot repeat one a human player
  // carries.
  names.erase(std::remove_if(names.begin(), names.end(), used_by_human), names.end());
  if (!opts.friends.empty()) {
    // Friends go first and are therefore used first; the rest follow without repeating them.
    std::vector<std::string> lead = opts.friends;
    for (const std::string& n : names)
      if (std::find(opts.friends.begin(), opts.friends.end(), n) == opts.friends.end())
        lead.push_back(n);
    names = std::move(lead);
  }

  // 7. Squads, each with its first offer right after it joins the list.
  const bool english = !T::arabic();
  std::size_t next_name = 0;
  // A solo game makes squad 0 alone, but its spawn still comes from the set picked for count
  // squads.
  const int made = opts.solo ? 1 : count;
  for (int i = 0; i < made; ++i) {
    auto s = std::make_shared<Squad>();
    s->idx = i;
    auto h = humans.find(i);
    s->is_bot = h == humans.end();
    if (s->is_bot) {
      // An exhausted list gives an empty name rather than a read past the end.
      std::string n = next_name < names.size() ? names[next_name++] : std::string();
      s->name = Defs::shown_name(n, english);
    } else {
      s->name = h->second.name ? *h->second.name : std::string(T::t("you"));
    }
    s->color = std::string(Defs::SQUAD_COLORS[std::size_t(i % 10)]);
    s->pos = spawn_at(picked[std::size_t(i) % picked.size()]);
    s->speed = Defs::SQUAD_SPEED;
    squads.push_back(s);
    Offer off;
    off.options = _roll_options(*s, 0);
    off.timer = Defs::CHOICE_TIME;
    s->pending = std::move(off);
  }

  // 8. Chests.
  for (std::size_t i = 0; i < map.chests.size(); ++i) {
    Chest c;
    // idx equals the position in the list, in the same order as map.chests.
    c.idx = int(i);
    c.pos = map.chests[i].pos;
    c.tier = map.chests[i].tier;
    chests.push_back(c);
  }
  // 9. Camp monsters.
  for (std::size_t c = 0; c < map.camps.size(); ++c)
    for (const std::string& kind : map.camps[c].kinds) _spawn_monster(kind, int(c));
  // 10. Crates.
  for (Vec2 p : map.crates) {
    // A crate is made as a monster and then put on its own team, so it lives in the monsters list
    // and is updated and signed with it.
    UnitRef m = _new_monster("crate", p);
    if (m) m->team = TEAM_CRATE;
  }
  // 11. Caches.
  for (const MapCache& mc : map.caches) {
    Cache c;
    c.pos = mc.pos;
    c.kind = mc.kind;
    c.zone = mc.zone;
    caches.push_back(c);
  }
}

// Returns null for an id that is not in the table, before anything is drawn or listed, so callers
// have to test the result. Otherwise the monster is numbered, scaled, added to the list and
// announced.
Sim::UnitRef Sim::_new_monster(std::string_view id, Vec2 p) {
  const MonsterDef* md = Defs::MONSTERS.find(id);
  if (!md) {
    log::f("SIM", "unknown monster \"%s\" not made", std::string(id));
    return nullptr;
  }
  auto m = std::make_shared<Unit>();
  m->id = _take_id();
  m->def_id = std::string(md->id);
  m->md = md;
  m->team = TEAM_MONSTER;
  m->pos = p;
  m->home = p;
  const double lv = Defs::level_mult(opts.bot_level);
  // The bot level scales health and damage; the radius stays as in the table.
  m->max_hp = m->hp = md->hp * lv;
  m->dmg = md->dmg * lv;
  m->radius = md->radius;
  m->facing = rng.randf_range(0.0, m::TAU);
  // A random first delay of up to 0.3 spreads the monsters' first search for a target over several
  // steps.
  m->retarget = rng.randf_range(0.0, 0.3);
  monsters.push_back(m);
  ev_monster(*m);
  return m;
}

Sim::UnitRef Sim::_spawn_monster(std::string_view id, int camp) {
  // Tested before the draws, so a bad camp number leaves the generator as it was.
  if (camp < 0 || std::size_t(camp) >= map.camps.size()) return nullptr;
  const double a = rng.randf_range(0.0, m::TAU);
  const double dist = rng.randf_range(0.3, 1.6);
  // A random place 0.3 to 1.6 from the camp centre, so the members do not start on one spot, then
  // cleared for a radius of 0.6.
  Vec2 at = map.clear(map.camps[std::size_t(camp)].pos + Vec2(m::cos(a), m::sin(a)) * dist, 0.6);
  UnitRef m = _new_monster(id, at);
  if (m) {
    m->camp = camp;
    m->home = m->pos;
  }
  return m;
}

// ---- the step ---------------------------------------------------------------

void Sim::step(double dt) {
  // A finished battle stays as it is; results and the over event are written once.
  if (over) return;
  time += dt;
  // Back onto the step grid: summed steps drift (5400 of them come to just
  // under 180 s), and every rule that reads the clock would fire a step late.
  const double steps = m::round(time * Defs::STEPS_PER_SECOND);
  // Snaps only when the sum is within DUE of a grid point, so an odd dt is not bent to the grid.
  // At 30 steps a second, 179.9999999 rounds to step 5400 and becomes 180.
  if (m::abs(time - steps / Defs::STEPS_PER_SECOND) <= Defs::DUE) time = steps / Defs::STEPS_PER_SECOND;
  // Here the clock halts at 50, so rules that wait for a later time do not fire.
  if (opts.tutorial || opts.trail) time = std::min(time, 50.0);

  const bool prof = prof_on && !opts.tutorial;
  int64_t t0 = prof ? clock::mono_usec() : 0;
  // Books the time since the last call under the given part and restarts the watch, so the calls
  // must follow the order of the work.
  auto lap = [&](const char* part) {
    if (!prof) return;
    int64_t t1 = clock::mono_usec();
    Sim::prof()[part] += double(t1 - t0);
    t0 = t1;
  };

  _timed_events(dt);
  if (!map.gates.empty()) map.shut_gates(map.gates_due(remaining()));
  if (!map.flow.empty()) _flood(dt);
  lap("events_storm");

  _rebuild_grid();
  lap("grid");

  // Walked by index with the size read anew, so the list may grow during an update. The reference
  // points at the squad behind the shared pointer, not at the list slot, and survives a growing
  // list.
  for (std::size_t i = 0; i < squads.size(); ++i) {
    Squad& s = *squads[i];
    if (s.alive) _update_squad(s, dt);
  }
  lap("squads");

  // A monster added while this runs is reached in the same pass.
  for (std::size_t i = 0; i < monsters.size(); ++i) {
    Unit* m = monsters[i].get();
    if (m->alive) _update_monster(*m, dt);
  }
  lap("monsters");

  _update_projs(dt);
  _update_delayed(dt);
  lap("projectiles");

  _update_pickups(dt);
  lap("pickups");

  _update_chests(dt);
  _update_caches(dt);
  lap("chests");

  // Clearing up waits until the updates are done, and the check for the end comes last, so it
  // judges the state this step leaves behind.
  _cleanup(dt);
  lap("cleanup");

  _end_check();
}

// Time is tested before the head count, and a trail battle does not end here at all.
void Sim::_end_check() {
  if (over || opts.trail) return;
  if (time >= match_time) {
    _finish();
    return;
  }
  int living = 0;
  for (const auto& s : squads)
    if (s->alive) ++living;
  // A solo battle goes on until its one squad is out; the others stop when one squad or none is
  // left.
  if (living <= (opts.solo ? 0 : 1)) _finish();
}

void Sim::_finish() {
  // A copy, because ranking returns a list that its next call overwrites.
  results = ranking();
  events.emplace_back("over");
  over = true;
}

void Sim::_retire(const UnitRef& u) {
  if (!u) return;
  // Two units that target each other hold each other in memory. Dropping the target here lets them
  // go once the graveyard is emptied.
  u->target.reset();
  _graveyard.push_back(u);
}

// ---- questions --------------------------------------------------------------

double Sim::remaining() const { return std::max(0.0, match_time - time); }

bool Sim::final_stretch() const { return remaining() <= Defs::FINAL_STRETCH; }

// Living squads by gems, then the fallen from the last to the first. With gems 5, 9, 5 for squads
// 0 to 2, and 3 out before 4, the result is 1, 0, 2, 4, 3. The reference is to a buffer kept in
// the battle; copy it if it must outlast the next call.
const std::vector<int>& Sim::ranking() const {
  std::vector<int>& out = _rank;
  out.clear();
  out.reserve(squads.size());
  for (const auto& s : squads)
    if (s->alive) out.push_back(s->idx);
  // More gems first, ties kept in squad order: an insertion sort is stable
  // and, unlike std::stable_sort, needs no buffer of its own.
  for (std::size_t i = 1; i < out.size(); ++i) {
    const int q = out[i];
    const int gems = squads[std::size_t(q)]->gems;
    std::size_t j = i;
    // Strictly fewer gems: with "fewer or equal" ties would swap places.
    for (; j > 0 && squads[std::size_t(out[j - 1])]->gems < gems; --j) out[j] = out[j - 1];
    out[j] = q;
  }
  for (auto it = _bust_order.rbegin(); it != _bust_order.rend(); ++it) out.push_back(*it);
  return out;
}

// Null for an index outside the list, so callers can pass on a number they have not checked.
Sim::Squad* Sim::squad(int idx) {
  return (idx >= 0 && std::size_t(idx) < squads.size()) ? squads[std::size_t(idx)].get() : nullptr;
}
const Sim::Squad* Sim::squad(int idx) const {
  return (idx >= 0 && std::size_t(idx) < squads.size()) ? squads[std::size_t(idx)].get() : nullptr;
}

// Every unit still in the list counts towards the maximum, living or not. An empty squad gives 0
// instead of a division by zero.
double Sim::squad_health(const Squad& s) const {
  double hp = 0.0, max = 0.0;
  for (const auto& u : s.units) {
    hp += u->hp;
    max += u->max_hp;
  }
  return max > 0.0 ? hp / max : 0.0;
}

double Sim::squad_power(const Squad& s) const {
  double p = 0.0;
  // 100 health, 10 damage and an interval of 1 give 2 + 3 = 5. The floor of 0.3 also covers units
  // whose interval reads as 0.
  for (const auto& u : s.units) p += u->hp * 0.02 + u->dmg / std::max(0.3, u->def_interval()) * 0.3;
  return p;
}

// True when at least one unit lives and all living ones are frozen; an empty or fallen squad is
// not frozen.
bool Sim::squad_frozen(const Squad& s) const {
  bool any = false;
  for (const auto& u : s.units) {
    if (!u->alive) continue;
    any = true;
    if (u->frozen <= 0.0) return false;
  }
  return any;
}

uint64_t Sim::_bonus_sig(const Squad& s) {
  uint64_t sig = uint64_t(s.units.size());
  for (const auto& u : s.units) {
    // Four times the id leaves the two lowest bits free for the fused and alive flags. The sum may
    // wrap, which is well defined for unsigned numbers.
    sig = sig * 131u + 4u * uint64_t(u->id) + (u->fused ? 2u : 0u) + (u->alive ? 1u : 0u);
  }
  return sig;
}

// Works the bonuses out again only when the signature of the squad has changed. The reference
// stays valid, but its content is replaced on the next call after a change.
const SquadBonuses& Sim::bonuses(const Squad& s) {
  // Entries are boxed so that a reference handed out survives new squads.
  while (_bonus_cache.size() <= std::size_t(std::max(0, s.idx)))
    _bonus_cache.push_back(std::make_unique<BonusCache>());
  BonusCache& c = *_bonus_cache[std::size_t(std::max(0, s.idx))];
  const uint64_t sig = _bonus_sig(s);
  if (c.valid && c.sig == sig) return c.b;
  // A shared buffer, emptied rather than made anew. Its rows point at id texts owned by the table
  // or the unit, so they are good for this call alone.
  _members_scratch.clear();
  for (const auto& u : s.units)
    if (u->alive)
      _members_scratch.push_back(
          SquadMember{u->d ? u->d->id : std::string_view(u->def_id), u->fused, u->level});
  c.b = Defs::bonuses_of(std::span<const SquadMember>(_members_scratch));
  c.sig = sig;
  c.valid = true;
  return c.b;
}

// Answers "what if this fighter joined" on a list of its own, leaving the squad and the cache
// untouched.
SquadBonuses Sim::bonuses_after(const Squad& s, std::string_view def_id) {
  std::vector<SquadMember> rows;
  for (const auto& u : s.units)
    if (u->alive)
      rows.push_back(
          SquadMember{u->d ? u->d->id : std::string_view(u->def_id), u->fused, u->level});
  const UnitDef* d = Defs::UNITS.find(def_id);
  const std::string_view id = d ? d->id : def_id;
  const int level = _level_of(s.idx, id);
  int same = 0;
  for (const auto& r : rows)
    if (r.id == id && !r.fused) ++same;
  // Enough plain copies with the newcomer to fuse: were FUSE_COUNT 3, two plain rows would go and
  // one fused row would take their place.
  if (same >= Defs::FUSE_COUNT - 1) {
    int drop = Defs::FUSE_COUNT - 1;
    // From the back, so an erase does not shift rows still to be visited. The test comes before
    // the decrement takes effect, which lets the unsigned index stop at 0.
    for (std::size_t i = rows.size(); i-- > 0 && drop > 0;) {
      if (rows[i].id == id && !rows[i].fused) {
        rows.erase(rows.begin() + std::ptrdiff_t(i));
        --drop;
      }
    }
    rows.push_back(SquadMember{id, true, level});
  } else {
    rows.push_back(SquadMember{id, false, level});
  }
  return Defs::bonuses_of(std::span<const SquadMember>(rows));
}

// Works in a fixed order: the base price by squad size, then the bargain twist, then the discount.
// Both cuts round up and stop at 1, so neither makes a chest free.
int Sim::price_for(const Squad& s) const {
  double p = Defs::chest_price(int(s.units.size()));
  if (mod == "bargain") p = std::max(1.0, m::ceil(p * Defs::BARGAIN_PRICE));
  if (!s.discount) return int(p);
  // Half price is the starting point. A fighter power can only lower the factor, and the best one
  // counts; they do not add up.
  double cut = 0.5;
  for (const auto& u : s.units) {
    if (!u->alive || !u->d) continue;
    const FighterPower& pw = Defs::power_of(u->d->id, u->level);
    if (pw.kind == "discount" && pw.cut) cut = std::min(cut, *pw.cut);
  }
  // The small subtraction stops a product a hair above a whole number from rounding up: 5.0000001
  // gives 5, not 6.
  return int(std::max(1.0, m::ceil(p * cut - 0.001)));
}

// A key is enough whatever the coins.
bool Sim::can_open(const Squad& s) const { return s.keys > 0 || s.coins >= price_for(s); }

// ---- signature --------------------------------------------------------------

uint64_t Sim::signature() const {
  Hasher h;
  // Thousandths, rounded: 1.2344 and 1.2343 both become 1234, so tiny differences in the last
  // digits do not count.
  auto real = [&](double v) { h.add(int64_t(m::round(v * 1000.0))); };
  auto unit = [&](const Unit& u) {
    h.add(u.id).add(u.def_id).add(int64_t(u.team));
    real(u.pos.x);
    real(u.pos.y);
    real(u.hp);
    real(u.max_hp);
    real(u.dmg);
    real(u.cd);
    real(u.facing);
    h.add(int64_t(u.fused)).add(int64_t(u.alive)).add(int64_t(u.level)).add(int64_t(u.shots));
    // The id of the target, not its address, which would differ between two runs of the same
    // battle; -1 stands for none.
    h.add(u.target ? u.target->id : int64_t(-1));
  };
  real(time);
  // The generator state shows two runs drifting apart as soon as one draws more often, even before
  // a unit moves differently.
  h.add(int64_t(over)).add(_next_id).add(int64_t(rng.state()));
  for (const auto& sp : squads) {
    const Squad& s = *sp;
    h.add(int64_t(s.idx)).add(s.name).add(int64_t(s.alive)).add(int64_t(s.started));
    real(s.pos.x);
    real(s.pos.y);
    real(s.turbo_fuel);
    h.add(int64_t(s.coins)).add(int64_t(s.gems)).add(int64_t(s.keys)).add(int64_t(s.boots));
    // The flag goes in first, so a pending offer without options differs from no offer.
    h.add(int64_t(s.pending ? 1 : 0));
    if (s.pending)
      for (const auto& o : s.pending->options) h.add(o);
    for (const auto& u : s.units) unit(*u);
  }
  // Lists are added in their stored order, so two battles with the same monsters in another order
  // do not match.
  for (const auto& m : monsters) unit(*m);
  for (const auto& p : pickups) {
    h.add(p->id).add(p->kind).add(int64_t(p->value));
    real(p->pos.x);
    real(p->pos.y);
  }
  for (const auto& p : projs) {
    h.add(p->id).add(p->kind);
    real(p->pos.x);
    real(p->pos.y);
    real(p->dmg);
  }
  for (const auto& c : chests) h.add(int64_t(c.idx)).add(int64_t(c.ready));
  for (int r : results) h.add(int64_t(r));
  return h.value();
}

}  // namespace qv
