// Arena battle: options, creation, standing heroes up, signature relics,
// oaths, the shared queries and the step order.
#include "sim/brawl.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/hash.hpp"
#include "core/log.hpp"
#include "core/qmath.hpp"
#include "text/text.hpp"

namespace qv {

namespace {

// Builds an arena battle from a seed and options, then advances it one step at a time in one of
// two modes, "last" or "gems". Creation settles mode, twist and map before it makes the knights,
// and crates, jars and guards join the same hero list behind them, so an index names a hero for
// the whole battle. Players and bots act between steps by storing a wish on their hero, which the
// next step carries out in a fixed order of phases. The signature folds the state, including the
// random generators, into one number for comparing two runs.
bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

template <class A>
bool listed(const A& list, std::string_view id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Returns the first row with the id, or null, which _tune reads as a factor of 1.
template <class A>
const Brawl::Tune* tune_of(const A& t, std::string_view id) {
  for (const auto& r : t)
    if (r.id == id) return &r;
  return nullptr;
}

}  // namespace

// ---- options ------------------------------------------------------------------

Brawl::Options Brawl::Options::from_json(const Json& j) {
  // Lenient reading: a missing key or a value of the wrong type leaves the default, and a text
  // that is not an object gives the defaults throughout.
  Options o;
  if (!j.is_object()) return o;
  auto text = [&](const char* k) -> const Json* {
    auto it = j.find(k);
    return it != j.end() && it->is_string() ? &*it : nullptr;
  };
  auto number = [&](const char* k) -> std::optional<double> {
    auto it = j.find(k);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    // Infinite and NaN numbers count as absent, so later code need not test the optional times
    // again.
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
  };
  if (auto* v = text("mode")) o.mode = v->get<std::string>();
  if (auto it = j.find("duo"); it != j.end() && it->is_boolean()) o.duo = it->get<bool>();
  if (auto* v = text("twist")) o.twist = v->get<std::string>();
  if (auto* v = text("map")) o.map = v->get<std::string>();
  if (auto it = j.find("levels"); it != j.end() && it->is_array()) {
    // A bad entry becomes NaN instead of being dropped, which keeps the positions in line with the
    // heroes: [3, "x", 5] still gives hero 2 level 5, and hero 1 keeps its default.
    for (const auto& e : *it)
      o.levels.push_back(e.is_number() ? e.get<double>() : std::nan(""));
  }
  if (auto* v = text("player_name")) o.player_name = v->get<std::string>();
  if (auto* v = text("mood")) o.mood = v->get<std::string>();
  o.mood_at = number("mood_at");
  o.flood_at = number("flood_at");
  if (auto v = number("ease")) o.ease = *v;
  return o;
}

// ---- creation -----------------------------------------------------------------

Brawl::Brawl(int64_t seed, int human_idx, std::vector<std::string> picks, Options opts)
    : human(human_idx) {
  // human must be set before this call, as _init reads it to find the person's pick and to mark
  // the bots.
  _init(seed, std::move(picks), opts);
}

Brawl::Brawl(int64_t seed, int human_idx) : human(human_idx) { _init(seed, {}, Options{}); }

Brawl::~Brawl() = default;

const Brawl::Kit& Brawl::kit_of(std::string_view def_id) {
  const Kit* k = KITS.find(def_id);
  // An unknown id falls back to the first kit. The result is the shared table entry, so callers
  // copy it before tuning.
  return k ? *k : KITS.at(0);
}

int Brawl::signs(int level) {
  // The higher threshold is tested first, or a level past both would return 1.
  if (level >= SIGN_TWO) return 2;
  if (level >= SIGN_ONE) return 1;
  return 0;
}

void Brawl::_tune(Hero& h) const {
  // Works on the hero's own copy and multiplies in place, so it may run once per fresh kit; a
  // second run would apply the factors again. _stand reads the tuned hp and has to come later.
  Kit& k = h.kit;
  bool last = mode == "last";
  const Tune* t = last ? tune_of(LAST_TUNE, k.id) : tune_of(GEMS_TUNE, k.id);
  double hpf = t ? t->hp : 1.0, dmgf = t ? t->dmg : 1.0;
  k.hp = last ? k.hp * LAST_HP * hpf : k.hp * hpf;
  if (k.attack.dmg) *k.attack.dmg *= dmgf;
  if (k.super.dmg) *k.super.dmg *= dmgf;
  if (twist == "glass") {
    k.hp *= TWIST_GLASS_HP;
    if (k.attack.dmg) *k.attack.dmg *= TWIST_GLASS_DMG;
    if (k.super.dmg) *k.super.dmg *= TWIST_GLASS_DMG;
  }
}

void Brawl::_init(int64_t seed, std::vector<std::string> picks, const Options& o) {
  const uint64_t useed = static_cast<uint64_t>(seed);
  rng.seed(useed);
  // Anything but "last" becomes "gems", so the rest of the code needs to know two modes.
  mode = o.mode == "last" ? "last" : "gems";
  const bool last = mode == "last";
  duo = last && o.duo;
  twist = BrawlRules::twist_fits(o.twist, mode) ? o.twist : "";
  // A separate generator for the twist's draws: mirror and tools can draw from it without shifting
  // rng, which picks fighters and turns.
  luck.seed(useed * 104729ULL + 71ULL);
  if (twist == "bounty") drops.assign(TWIST_BOUNTY.begin(), TWIST_BOUNTY.end());
  if (twist == "swift_storm")
    for (double& d : drops) d *= TWIST_STORM;
  if (twist == "gem_rush") gem_every = TWIST_GEM_EVERY;

  const int n = last ? LAST : GEMS_HEROES;
  // The person's pick comes first, then the first known pick in the list. An unknown choice is
  // replaced by a random fighter, and the result overwrites the picks of all heroes.
  if (twist == "mirror") {
    std::string common;
    if (human >= 0 && human < int(picks.size()) && !picks[size_t(human)].empty()) {
      common = picks[size_t(human)];
    } else {
      for (const auto& p : picks)
        if (KITS.has(p)) {
          common = p;
          break;
        }
    }
    if (!KITS.has(common)) common = std::string(ORDER[luck.randi() % ORDER.size()]);
    picks.assign(size_t(n), common);
  }

  std::string key = o.map;
  // A map that does not belong to the mode is replaced by that mode's default map.
  if (last) {
    if (!listed(LAST_MAPS, key)) key = std::string(LAST_MAP);
  } else if (!listed(MapData::ARENAS, key)) {
    key = std::string(GEMS_MAP);
  }
  map = MapData::build(1, key);
  storm_half = map.half;
  idea = last ? "" : map.idea;
  large = !last && MapData::is_yard(map.name);
  if (large) {
    match_time = LARGE_TIME;
    hold = LARGE_HOLD;
    respawn = LARGE_RESPAWN;
    // Scales the large map's interval by the same ratio the twist applies on a normal map; a twist
    // that halves the one halves the other.
    gem_every = twist == "gem_rush" ? LARGE_GEM_EVERY * TWIST_GEM_EVERY / GEM_EVERY
                                    : LARGE_GEM_EVERY;
  }

  flood = last && key == "wadi";
  aflaj = last && key == "arena_town";
  caravan = last && key == "arena_caravan";
  // The caravan's own drop times replace the list, so the storm twist's scaling from above is lost
  // and must be applied again. The bounty list wins over the caravan's.
  if (caravan && twist != "bounty") {
    drops.assign(CARAVAN_DROPS.begin(), CARAVAN_DROPS.end());
    if (twist == "swift_storm")
      for (double& d : drops) d *= TWIST_STORM;
  }
  if (aflaj) channels.assign(map.aflaj.size(), true);

  if (last) {
    // Zones come first because the flood times below are derived from their starts.
    _lay_zones();
    if (flood) {
      const int steps = std::min<int>(FLOOD_STEPS, int(zones.size()));
      for (int i = 0; i < steps; ++i) flood_plan.push_back(zones[size_t(i)].from + FLOOD_INTO + FLOOD_HORN);
      // A given time moves the first flood alone; later ones keep their place after their zones.
      if (o.flood_at && *o.flood_at >= 0.0 && !flood_plan.empty()) flood_plan[0] = *o.flood_at;
      for (Vec2 w : MapData::WINCHES) sluices.push_back(Sluice{"sluice", w, 0.0, 1.0});
    }
    _last_spawns();
  }
  _gem_t = large ? LARGE_GEM_FIRST : GEM_FIRST;

  const std::string avoid = o.player_name.value_or("");
  // Asks for LAST names in gems mode too; the heroes there take the first ones of the list.
  const std::vector<std::string> names = Defs::match_names(seed, LAST, avoid);
  const bool english = !T::arabic();

  // Fighters already used, kept per side so that random picks do not repeat within one. In last
  // mode all heroes share the first row.
  std::array<std::array<bool, 12>, 2> marks{};
  for (int i = 0; i < n; ++i) {
    auto h = std::make_shared<Hero>();
    h->idx = i;
    h->team = last ? i : (i < 3 ? 0 : 1);
    if (size_t(i) < o.levels.size() && std::isfinite(o.levels[size_t(i)])) {
      // Clamped as a real number before the cut to an integer, so a huge value cannot overflow;
      // 4.7 becomes 4.
      double v = std::clamp(o.levels[size_t(i)], 1.0, double(Defs::MAX_LEVEL));
      h->level = int(v);
    }
    h->is_bot = i != human;

    const int side = last ? 0 : h->team;
    auto& mk = marks[size_t(side)];
    std::string fighter = size_t(i) < picks.size() ? picks[size_t(i)] : "";
    if (!KITS.has(fighter)) {
      std::array<int, 12> cand{};
      int count = 0;
      for (int k = 0; k < 12; ++k)
        if (!mk[size_t(k)]) cand[size_t(count++)] = k;
      // Once all twelve fighters are used the row starts over, which leaves a choice for a
      // thirteenth hero and keeps the modulo below away from zero.
      if (count == 0) {
        mk.fill(false);
        for (int k = 0; k < 12; ++k) cand[size_t(k)] = k;
        count = 12;
      }
      // Draws from rng for missing or unknown picks alone, so the picks given also affect the
      // later draws of the battle.
      fighter = std::string(ORDER[size_t(cand[rng.randi() % uint32_t(count)])]);
    }
    for (size_t k = 0; k < ORDER.size(); ++k)
      if (ORDER[k] == fighter) mk[k] = true;
    h->def_id = fighter;
    h->kit = kit_of(fighter);
    _tune(*h);

    if (i == human) {
      h->name = o.player_name.value_or("");
    } else if (size_t(i) < names.size()) {
      h->name = Defs::shown_name(names[size_t(i)], english);
    }
    if (h->name.empty()) h->name = std::string(T::t("you"));

    h->spawn = size_t(i) < map.spawns.size() ? map.spawns[size_t(i)] : Vec2{};
    // Both lists share the same object. Knights go in first and in order, which makes idx equal to
    // the position in heroes.
    heroes.push_back(h);
    knights.push_back(h);
    // The order matters: _stand creates the unit from the tuned kit, and _carry then raises that
    // unit's health.
    _stand(*h);
    _carry(*h);
    if (twist == "tools") h->tool = std::string(TOOLS[luck.randi() % TOOLS.size()]);
  }

  _world_gems();

  if (last) {
    die.seed(useed * 7919ULL + 13ULL);
    // Drawn even if the options name a mood, so the oath offers below stay the same for a seed
    // either way.
    const uint32_t m = die.randi();
    mood = o.mood ? *o.mood : std::string(MOODS[m % MOODS.size()]);
    // An unknown mood is cleared rather than replaced, which lets a caller pass an empty text for
    // none.
    if (!listed(MOODS, mood)) mood.clear();
    mood_at = o.mood_at.value_or(MOOD_AT);
    ease = std::isfinite(o.ease) ? std::clamp(o.ease, 0.0, 1.0) : 0.0;
    for (const auto& k : knights) {
      std::vector<std::string_view> pool(OATHS.begin(), OATHS.end());
      for (int j = 0; j < OATH_OFFER; ++j) {
        // Drawing without putting back gives a knight distinct oaths. OATHS must hold at least
        // OATH_OFFER entries, or the pool runs empty and the modulo divides by zero.
        size_t at = die.randi() % uint32_t(pool.size());
        k->offers.emplace_back(pool[at]);
        pool.erase(pool.begin() + std::ptrdiff_t(at));
      }
    }
    _world_last();
    if (twist == "night") {
      dark = 1.0;
      sight = NIGHT_SIGHT;
      _dusk_told = _night_told = true;
    } else if (twist == "swift_storm" && !o.mood_at) {
      // A time set by the caller is kept as it is; the default shrinks along with the storm.
      mood_at = MOOD_AT * TWIST_STORM;
    }
  }
}

// ---- heroes -------------------------------------------------------------------

void Brawl::_stand(Hero& h) {
  // Makes a new unit with a new id instead of reusing the old one, so holders of the earlier unit
  // keep a separate object. Level, relics and armor belong to the hero and are left alone.
  auto u = std::make_shared<Unit>();
  u->id = _next_id++;
  u->def_id = h.def_id;
  if (h.is_knight()) {
    u->d = Defs::UNITS.find(h.def_id);
  } else {
    u->md = Defs::MONSTERS.find(h.def_id);
    // A kind without a monster definition of its own borrows the crate's.
    if (!u->md) u->md = Defs::MONSTERS.find("crate");
  }
  // A knight's unit carries the hero index as its team even in gems mode, where the hero's own
  // team is 0 or 1. Comparing the two fields with each other would mix up sides.
  u->team = h.is_knight() ? h.idx : h.team;
  u->pos = h.spawn;
  u->radius = h.is_knight() ? HERO_R : (u->md && u->md->radius > 0.0 ? u->md->radius : HERO_R);
  // Counts the vigor relics already held, so a hero stood up again keeps their bonus.
  u->max_hp = h.kit.hp * (1.0 + VIGOR * h.stacks("vigor"));
  u->hp = u->max_hp;
  u->facing = h.team == 0 ? m::PI / 2.0 : -m::PI / 2.0;
  u->frozen = 0.0;
  u->alive = true;
  u->last_hit_team = -1;
  h.unit = u;
  h.alive = true;
  h.ammo = AMMO;
  h.quiet = 99.0;
  h.reveal = h.lock = h.haste = h.guard = h.slow = 0.0;
  h.push = h.vel = Vec2{};
}

void Brawl::_carry(Hero& h) {
  const int n = signs(h.level);
  if (n == 0 || !h.is_knight()) return;
  const IdWord* sig = nullptr;
  for (const auto& s : SIGNATURE)
    if (s.id == h.def_id) sig = &s;
  if (!sig) return;
  if (sig->word == "armor") {
    // Takes the larger value instead of adding, so a repeated call does not stack plates. The
    // ceiling is three times ARMOR.
    h.armor = std::min(3.0 * ARMOR, std::max(h.armor, ARMOR * n));
  } else {
    for (size_t i = 0; i < RELICS.size(); ++i) {
      if (RELICS[i].id != sig->word) continue;
      // Tops up to the number of signs: with two signs, a cap of 3 and one relic held it gives
      // one, and with two held it gives none.
      int given = std::max(0, std::min(n, RELICS[i].cap) - h.relics[i]);
      h.relics[i] += given;
      // The unit was sized before this relic arrived, so its maximum and its present health grow
      // by the same amount.
      if (sig->word == "vigor" && h.unit) {
        double more = h.kit.hp * VIGOR * given;
        h.unit->max_hp += more;
        h.unit->hp = std::min(h.unit->max_hp, h.unit->hp + more);
      }
    }
  }
  // Counts signs not yet credited. Rising from one sign to two adds 1, and calling again at the
  // same level adds nothing.
  h.boost += std::max(0, n - h.signed_);
  h.signed_ = std::max(h.signed_, n);
}

Brawl::HeroRef Brawl::_npc(std::string_view kind, std::string_view def, Vec2 at, int tier) {
  auto h = std::make_shared<Hero>();
  // Valid because the hero is appended before anything else can join the list. Indices below LAST
  // stay with the knights of last mode, which friends and mate_of rely on.
  h->idx = int(heroes.size());
  h->npc = std::string(kind);
  // Negative teams keep these figures apart from the knights: -2 for crates and jars, -1 for other
  // kinds.
  h->team = (kind == "crate" || kind == "jar") ? -2 : -1;
  h->tier = tier;
  h->home = h->spawn = at;
  h->def_id = std::string(def);
  if (kind == "guard") {
    const Kit* g = GUARDS.find(def);
    h->kit = g ? *g : GUARDS.at(0);
    if (twist == "glass" && h->kit.attack.dmg) *h->kit.attack.dmg *= TWIST_GLASS_HP;
  } else {
    h->kit = Kit{};
    h->kit.id = "";
    // The tier is clamped for the lookup, so a tier of 7 uses the last entry.
    h->kit.hp = kind == "jar" ? JAR_HP : CRATE_HP[size_t(std::clamp(tier, 0, 3))];
    h->kit.speed = 0.0;
    h->kit.reload = NPC_RELOAD;
    h->kit.charge = NPC_CHARGE;
  }
  heroes.push_back(h);
  _stand(*h);
  // Has to follow _stand, which creates the unit and sets a fixed facing. It takes a draw from
  // rng, so the number and order of these figures affect what comes later.
  h->unit->facing = rng.randf() * m::TAU;
  if (h->is_prop() && def != "load") _prop_add(h);
  return h;
}

void Brawl::_prop_add(const HeroRef& h) {
  Vec2 p = h->unit->pos;
  // Rounds down rather than towards zero: half a cell left of the origin lands in cell -1 and not
  // in cell 0 with its neighbour on the right.
  int64_t cx = int64_t(m::floor(p.x / PROP_CELL)), cy = int64_t(m::floor(p.y / PROP_CELL));
  _prop_cells[_cell_key(cx, cy)].push_back(h);
}

Brawl::Hero* Brawl::hero(int idx) const {
  // Null for a negative or too large index, so callers can pass an unchecked index and test the
  // result.
  return idx >= 0 && size_t(idx) < heroes.size() ? heroes[size_t(idx)].get() : nullptr;
}

// Returns the new event so that the caller can fill it in at once with chained set calls, as swear
// does.
BattleEvent& Brawl::_emit(std::string_view kind) { return events.emplace_back(kind); }

// ---- actions --------------------------------------------------------------------

bool Brawl::set_move(int idx, Vec2 dir) {
  Hero* h = hero(idx);
  if (!h) return false;
  // (3, 4) is shortened to (0.6, 0.8), and shorter input is kept. A direction that is not finite
  // stops the hero and still counts as accepted.
  h->move = finite(dir) ? dir.limit_length(1.0) : Vec2{};
  return true;
}

bool Brawl::swear(int idx, std::string_view oath) {
  Hero* h = hero(idx);
  // An oath is sworn once and must be among the hero's offers. In gems mode creation hands out
  // none, so the call fails there.
  if (!h || !h->is_knight() || !h->oath.empty()) return false;
  if (std::find(h->offers.begin(), h->offers.end(), oath) == h->offers.end()) return false;
  h->oath = std::string(oath);
  if (oath == "iron") h->armor = std::min(3.0 * ARMOR, h->armor + ARMOR * OATH_IRON_PLATES);
  _emit("oath").set("hero", idx).set("oath", oath);
  return true;
}

// ---- queries --------------------------------------------------------------------

int Brawl::team_gems(int team) const {
  int n = 0;
  for (size_t i = 0; i < heroes.size(); ++i) {
    const Hero& h = *heroes[i];
    // Goes by the hero's team, not the unit's, and leaves out the gems of fallen heroes.
    if (h.team == team && h.alive) n += h.gems;
  }
  return n;
}

double Brawl::remaining() const { return std::max(0.0, match_time - time); }

namespace {
double cheb(Vec2 a, Vec2 b) {
  return std::max(std::abs(double(a.x) - b.x), std::abs(double(a.y) - b.y));
}
}  // namespace

bool Brawl::safe(Vec2 p, double margin) const {
  if (!last_mode()) return true;
  // The zone is a square around a centre that may lie off the origin. With a half size of 20 and a
  // margin of 2, a point 18.5 away on one axis is already unsafe.
  return cheb(p, storm_c) <= storm_half - margin;
}

bool Brawl::safe_next(Vec2 p, double margin) const {
  if (mode != "last" || zones.empty()) return true;
  // The clamp keeps the last zone as the answer once the index has run past the list.
  const Zone& z = zones[size_t(std::clamp(zone_i, 0, int(zones.size()) - 1))];
  return cheb(p, z.c) <= z.half - margin;
}

bool Brawl::friends(int a, int b) const {
  if (a == b) return true;
  // Flipping the lowest bit pairs 0 with 1, 2 with 3 and so on. The range tests keep crates and
  // guards, which stand behind the knights, from pairing up.
  return duo && a >= 0 && a < LAST && b >= 0 && b < LAST && (a ^ 1) == b;
}

Brawl::Hero* Brawl::mate_of(int idx) const {
  if (!duo || idx < 0 || idx >= LAST) return nullptr;
  return hero(idx ^ 1);
}

// ---- step -----------------------------------------------------------------------

void Brawl::step(double dt) {
  if (over) return;
  // Tested before the time is touched, since one NaN would stay in the clock for good. A length of
  // zero passes.
  if (!std::isfinite(dt) || dt < 0.0) {
    log::line("brawl", "a step of a length that is not a finite amount of time is ignored");
    return;
  }
  // The order of a step: time; the caravan's squares; the sand wall; the queued attacks and supers;
  // every hero's upkeep; bursts; shots; delayed blasts; in last mode the
  // storm, unsealing, sky and mood, sky drops, springs, tools, the wadi's
  // flood, the town's channels, the caravan's walk, vendetta returns and duo lifting; the gem mine and pickups; the end
  // check; gem carriers shown; the town's tunnels emptied at the end.
  time += dt;
  // Back onto the step grid, so the zones' edges fall on their own steps.
  const double steps = m::round(time * Defs::STEPS_PER_SECOND);
  // Repeated adding drifts: at ten steps a second, 0.30000000000000004 goes back to 0.3. A time
  // further than DUE from the grid, as after an odd step length, is left alone.
  if (m::abs(time - steps / Defs::STEPS_PER_SECOND) <= Defs::DUE)
    time = steps / Defs::STEPS_PER_SECOND;
  if (caravan) _caravan_aim();
  if (sand) _sand();
  _answer();
  // The size is read anew on each pass, so heroes appended on the way are handled in the same step
  // and do not upset the loop.
  for (std::size_t i = 0; i < heroes.size(); ++i) {
    _hero(*heroes[i], dt);
  }
  _loose(dt);
  _fly(dt);
  _blasts(dt);
  if (mode == "last") {
    _storm(dt);
    _unseal();
    _sky(dt);
    _powers(dt);
    _springs(dt);
    _tools(dt);
    if (flood) _flood(dt);
    if (aflaj) _channels();
    if (caravan) _caravan_walk(dt);
    _returns(dt);
    if (duo) _lifts(dt);
  }
  _gems(dt);
  _end_check(dt);
  _count_shows();
  // Happens once, in the step that ends the battle, as later calls return at the top.
  if (aflaj && over) _surface();
}

void Brawl::_unseal() {
  for (size_t i = 0; i < sealed.size();) {
    if (_due(sealed[i].at)) {
      sealed[i].crate->shield = 0.0;
      // The index stays put after an erase because the next entry moved into its place. Erasing
      // keeps the order of the rest, which the signature depends on.
      sealed.erase(sealed.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
  }
}

// ---- signature ------------------------------------------------------------------

uint64_t Brawl::signature() const {
  Hasher h;
  // Hashes the exact bits, so two runs that differ in the last digit, or in the sign of a zero,
  // get different values. The order of the calls is part of the result as well.
  auto real = [&](double v) { h.add(int64_t(std::bit_cast<uint64_t>(v))); };
  auto pt = [&](Vec2 v) {
    h.add(int64_t(std::bit_cast<uint32_t>(v.x))).add(int64_t(std::bit_cast<uint32_t>(v.y)));
  };
  auto flag = [&](bool b) { h.add(int64_t(b)); };
  auto num = [&](int64_t v) { h.add(v); };
  auto move = [&](const Move& mv) {
    h.add(mv.kind);
    for (const auto* o : {&mv.range, &mv.dmg, &mv.radius, &mv.speed, &mv.width, &mv.stun,
                          &mv.heal, &mv.time, &mv.mend})
      real(o->value_or(-1.0));
  };

  h.add(mode).add(twist).add(idea).add(mood).add(map.key);
  flag(duo), flag(large), flag(over), flag(overtime), flag(flood), flag(aflaj), flag(caravan);
  flag(sand), flag(mood_on), flag(van_done), flag(van_halt), flag(van_gone);
  num(winner), num(hold_team), num(human), num(crown), num(zone_i), num(flood_by), num(van_stop);
  for (double v : {time, match_time, hold, respawn, gem_every, hold_left, storm_half, dark, sight,
                   dark_ask, mood_t, mood_at, ease, sand_y, sand_way, van_dir, van_rest,
                   van_rested, van_end, _gem_t, _van_chest})
    real(v);
  pt(storm_c);
  // The flag goes in before the optional point, so that having none also leaves a mark in the
  // hash.
  flag(drop_at.has_value());
  if (drop_at) pt(*drop_at);
  num(_next_id), num(_van_aimed), flag(_van_filled), flag(_dusk_told), flag(_night_told);
  // Including the generators shows up one extra draw at once, before it has changed anything else
  // in the battle.
  num(int64_t(rng.state())), num(int64_t(luck.state())), num(int64_t(die.state()));
  for (double d : drops) real(d);
  for (const Zone& z : zones) {
    pt(z.c), real(z.half), real(z.from), real(z.to), pt(z.c0), real(z.half0);
  }
  for (size_t i = 0; i < heroes.size(); ++i) {
    const Hero& x = *heroes[i];
    num(x.idx), num(x.team), flag(x.is_bot), h.add(x.def_id).add(x.npc), num(x.tier);
    real(x.kit.hp), real(x.kit.speed), real(x.kit.reload), real(x.kit.charge);
    real(x.kit.armor_or());
    move(x.kit.attack), move(x.kit.super);
    pt(x.home), pt(x.spawn), pt(x.move), pt(x.walk), pt(x.vel), pt(x.push);
    num(x.prey), num(x.under_pair), num(x.tunnels), num(x.swept), num(x.winched);
    flag(x.alive), flag(x.in_bush), flag(x.down), flag(x.mouth_armed), flag(x.soaked);
    flag(x.on_bed), flag(x.bogged), flag(x.wading), flag(x.springing), flag(x.stand_used);
    flag(x.returned), flag(x.crowned);
    for (double v : {x.rest, x.rolling, x.roll_cd, x.falling, x.flying, x.fly_dur, x.wind_cd,
                     x.under, x.tunnel_cd, x.swept_at, x.respawn_t, x.shield, x.quiet, x.reveal,
                     x.lock, x.haste, x.guard, x.guard_cut, x.slow, x.ammo, x.power, x.mending,
                     x.armor, x.ambush_t, x.plate_t, x.survived, x.bleed_max, x.lift, x.vendetta,
                     x.back_t, x.storm_t, x.dealt, x.healed, x.sprung})
      real(v);
    for (int v : {x.swings, x.last_by, x.gems, x.kits, x.level, x.signed_, x.boost, x.boots,
                  x.place, x.downs, x.down_by, x.lifts, x.vendetta_on, x.kos, x.deaths, x.taken,
                  x.opened, x.rolls, x.jars, x.flights, x.tools_used, x.gathered, x.stars})
      num(v);
    for (int r : x.relics) num(r);
    h.add(x.tool).add(x.oath);
    for (const auto& o : x.offers) h.add(o);
    flag(bool(x.unit));
    if (x.unit) {
      const Unit& u = *x.unit;
      num(u.id), h.add(u.def_id), num(u.team), pt(u.pos), real(u.radius), real(u.hp);
      real(u.max_hp), real(u.facing), real(u.frozen), flag(u.moving), num(u.attack_seq);
      flag(u.alive), num(u.last_hit_team);
    }
  }
  for (const auto& s : shots) {
    num(s->id), h.add(s->kind), num(s->src), num(s->team), pt(s->pos), pt(s->dir);
    real(s->speed), real(s->left), real(s->dmg), real(s->width), real(s->mend), real(s->charge);
    flag(s->pierce), flag(s->steal), flag(s->amb), flag(s->lob);
    pt(s->from), pt(s->to), real(s->t), real(s->dur), real(s->radius);
    for (int64_t id : s->hit) num(id);
  }
  for (const auto& p : pickups) {
    num(p->id), h.add(p->kind), num(p->value), h.add(p->spell), pt(p->pos), pt(p->vel);
    real(p->age);
  }
  for (const auto& d : delayed) {
    real(d.t), pt(d.pos), real(d.radius), real(d.dmg), num(d.by), num(d.team), h.add(d.fx);
  }
  for (const auto& s : sealed) num(s.crate->idx), real(s.at);
  for (const auto& s : springs) pt(s.c), real(s.water);
  for (Vec2 w : winds) pt(w);
  for (const auto& c : clouds) pt(c.c), real(c.t), num(c.by);
  for (const auto& f : flames) pt(f.c), real(f.r), real(f.t), num(f.by);
  for (const auto& s : snares) num(s.id), pt(s.c), real(s.t), num(s.by);
  for (const auto& s : stars) pt(s.pos), real(s.radius), real(s.t);
  // The fighting state adds nothing while it is empty, so a fresh battle
  // hashes as before.
  for (const Ask& a : _asks) num(a.hero), flag(a.great), pt(a.aim);
  for (const Burst& b : _bursts) num(b.hero), num(b.left), real(b.t), pt(b.dir), num(b.life);
  if (_duel) h.add("duel");
  // The running clocks, from the first step on.
  if (time > 0.0) {
    num(_warned), num(_drop_i), num(_star_left), num(_sand_told);
    flag(_mood_told), flag(_mood_done), flag(_sand_up);
    real(_storm_tick), real(_star_t), real(_flame_t);
    real(_flood_opened), real(_flood_paid), real(_flood_tick), flag(_flood_wet);
    real(map.flood_at);
  }
  // Creation fills the flood times and sluices for the flood and the channels for the town, so on
  // other maps these loops start out adding nothing.
  for (double f : flood_plan) real(f);
  for (const auto& s : sluices) pt(s.pos), real(s.progress), real(s.cooldown);
  for (bool c : channels) flag(c);
  for (const auto& c : camels) real(c.at), pt(c.pos), real(c.face), num(c.load);
  return h.value();
}

}  // namespace qv
