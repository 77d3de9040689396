// The squad bot: card choice, the prioritised decision, captain powers and
// steering along a grid path.
#include "sim/bot.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/qmath.hpp"

namespace qv {

namespace {

// Plays one squad by turning the battle's state into the actions choose, cast, use_power and
// set_move. An update answers an open card offer, counts down a think timer that triggers a
// decision and perhaps captain powers, and then steers. A decision gathers the squad's state once
// and asks a fixed chain of rules, where the first to accept sets the goal. Rules hand over their
// result in the goal fields, which the power choice and the steering read later. Random draws
// share one generator, so adding, dropping or reordering a draw changes how a seeded battle plays
// out.
constexpr std::array<std::string_view, 5> STYLES = {"hunter", "hunter", "greedy", "farmer",
                                                    "farmer"};

// Distance from the map centre measured as a square, to match the storm's half size: (3, -8) gives
// 8.
double box_dist(Vec2 p) { return std::max(m::abs(double(p.x)), m::abs(double(p.y))); }

// A negative z from flow_at means dry ground. The empty test comes first so that maps without a
// flow answer false.
bool in_bed(const MapData& map, Vec2 p) { return !map.flow.empty() && map.flow_at(p).z >= 0.0; }

// A unit without a monster definition gives an empty size, which differs from "small"; the power
// choice therefore counts it as worth a power.
std::string_view size_of(const Sim::Unit& u) { return u.md ? u.md->size : std::string_view{}; }

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

BotBrain::BotBrain(Sim& battle, int squad_idx, int64_t seed)
    : sim(&battle), idx(squad_idx), rng(static_cast<uint64_t>(seed)) {
  // The repeated entries of the list are weights: out of five equal slots two give hunter, two
  // farmer and one greedy.
  style = std::string(STYLES[rng.randi() % STYLES.size()]);
  double base = 0.95;
  if (style == "hunter") {
    base = 1.55;
    sight = 17.0;
  } else if (style == "greedy") {
    base = 1.25;
    sight = 13.0;
  } else {
    sight = 10.0;
  }
  // Boldness divides the power a bot needs before it hunts. A hunter at 1.55 accepts 1.05 / 1.55,
  // about 0.68 of the other squad's power, while a farmer at 0.95 wants about 1.11 times it.
  boldness = base * rng.randf_range(0.9, 1.1);
  _think = rng.randf_range(0.0, 0.4);
}

// ---- update -----------------------------------------------------------------

void BotBrain::update(double dt) {
  Squad* s = sim->squad(idx);
  if (!s || !s->alive) return;
  if (s->pending) {
    _choose_wait += dt;
    // The pause before a card is taken grows from 0.6 s at ease 0 to 2.6 s at ease 1.
    if (Sim::past(_choose_wait, 0.6 + 2.0 * ease)) {
      _choose_wait = 0.0;
      const int count = static_cast<int>(s->pending->options.size());
      int pick = 0;
      // At ease 1 six offers in ten get a random card. The ease test stands first so that a bot at
      // ease 0 spends no draw here.
      if (ease > 0.0 && count > 1 && rng.randf() < 0.6 * ease) {
        pick = static_cast<int>(rng.randi() % static_cast<uint32_t>(count));
      } else {
        pick = best_card();
      }
      sim->choose(idx, pick);
    }
  }
  // Offers are answered above this line because a squad may have to choose before it starts;
  // thinking and moving wait for the start.
  if (!s->started) return;
  _think = Sim::count_down(_think, dt);
  _hold = Sim::count_down(_hold, dt);
  if (_think <= 0.0) {
    // Thinks come 0.3 to 0.45 s apart at ease 0 and three times as far apart at ease 1, so 0.9 to
    // 1.35 s.
    _think = (0.3 + rng.randf() * 0.15) * (1.0 + 2.0 * ease);
    decide();
    // Must follow decide, since the powers depend on the goal just set. At ease 1 about one think
    // in four gets this far.
    if (ease <= 0.0 || rng.randf() > 0.75 * ease) consider_powers();
  }
  steer(dt);
}

void BotBrain::pick_first() {
  Squad* s = sim->squad(idx);
  // Skips the pause and the random pick that update applies with ease, and does nothing once the
  // squad has started.
  if (!s || !s->alive || !s->pending || s->started) return;
  sim->choose(idx, best_card());
}

int BotBrain::best_card() {
  const Squad* s = sim->squad(idx);
  if (!s || !s->pending) return 0;
  bool has_healer = false;
  for (const auto& u : s->units) {
    if (u->alive && u->d && u->d->role == "healer") has_healer = true;
  }
  const int n = static_cast<int>(s->units.size());
  int best = 0;
  double best_score = -std::numeric_limits<double>::infinity();
  const auto& options = s->pending->options;
  for (size_t i = 0; i < options.size(); ++i) {
    // An id without a definition keeps rarity 0 and can still win on noise and copies.
    const UnitDef* d = Defs::UNITS.find(options[i]);
    const int rarity = d ? d->rarity : 0;
    double score = rarity * 8.0 + rng.randf() * 6.0;
    int loose = 0;
    for (const auto& u : s->units) {
      if (u->alive && !u->fused && u->def_id == options[i]) ++loose;
    }
    // Counts living copies that are not fused. A second copy in hand outweighs rarity: a rarity 0
    // card with two copies scores at least 100, a rarity 3 card with one copy at most 24 + 6 + 28
    // = 58 before the role bonuses.
    if (loose >= 2) {
      score += 100.0;
    } else if (loose == 1) {
      score += 28.0;
    }
    if (d && d->role == "healer" && !has_healer && n >= 2) score += 22.0;
    if (d && n == 0 && (d->role == "fighter" || d->role == "tank")) score += 18.0;
    if (score > best_score) {
      best_score = score;
      best = static_cast<int>(i);
    }
  }
  return best;
}

// ---- helpers ----------------------------------------------------------------

void BotBrain::go(Vec2 p, std::string_view label, double stop, bool turbo_on) {
  // Leaves the stored path alone; steer notices a goal that moved far enough and asks for a new
  // path itself.
  dest = p;
  has_dest = true;
  goal.assign(label);
  stop_dist = stop;
  turbo = turbo_on;
}

// The result points into the battle and is a snapshot: health and power are not refreshed when a
// rule casts a spell.
BotBrain::Self BotBrain::look(Squad& s) {
  Self me;
  me.s = &s;
  me.pos = s.pos;
  me.n = static_cast<int>(s.units.size());
  me.hp = sim->squad_health(s);
  me.power = sim->squad_power(s);
  bool all_far = true;
  for (const auto& u : s.units) {
    // One unit with a reach under 2.5 pulls the whole squad in to 1.8, since it could not hit from
    // 4.2.
    if (u->def_range() < 2.5) all_far = false;
  }
  me.fight_stop = all_far ? 4.2 : 1.8;
  const auto plan = sim->storm_plan(sim->time);
  // Takes the smaller of the present and the planned size, so the bot leaves ground before the
  // storm covers it.
  me.zone = std::min(sim->storm_radius, plan[1]);
  me.storm = me.zone < sim->map.half - 0.01;
  me.ground = sim->map.ground_of(me.pos);
  // Small squads stay on their outer ground at first, and the index staggers their leaving: squad
  // 7 may go at 65 + 2 * 9 = 83 s. Reaching four units ends the stay early.
  me.at_home = me.ground >= 0 && me.n < 4 && sim->time < 65.0 + (idx % 5) * 9.0;
  return me;
}

bool BotBrain::stormy(const Self& me, Vec2 p, double margin) const {
  // The margin widens the danger inward: with a zone of 30 and a margin of 5, a point at 26
  // already counts as stormy.
  return me.storm && box_dist(p) > me.zone - margin;
}

bool BotBrain::beyond(const Self& me, Vec2 p) const {
  const MapData& map = sim->map;
  if (map.apart(p, me.pos)) return true;
  return me.at_home && map.ground_of(p) != me.ground;
}

// Needs ease above 0, so at ease 0 people are fought like any other squad.
bool BotBrain::person(const Squad& o) const {
  return ease > 0.0 && !o.is_bot && sim->humans.count(o.idx) > 0;
}

void BotBrain::cast_in_fight(const Self& me, bool close) {
  for (int slot = 1; slot >= 0; --slot) {
    // Fetched again for each slot because the cast before may have changed the battle. Spells not
    // named below are left uncast.
    const Squad* s = sim->squad(idx);
    if (!s) return;
    const std::string& key = slot == 1 ? s->spell2 : s->spell;
    if (key.empty()) continue;
    bool cast = false;
    if (starts_with(key, Sim::HERO_PREFIX)) {
      cast = close && sim->hero_here(*s, key);
    } else if (key == "heal") {
      cast = me.hp < 0.6;
    } else if (key == "rage" || key == "fire") {
      cast = true;
    } else if (key == "freeze") {
      cast = close;
    }
    if (cast) sim->cast(idx, slot);
  }
}

bool BotBrain::line_clear(Vec2 a, Vec2 b) {
  const double d = a.distance_to(b);
  // Samples lie at most 1.2 apart: a distance of 3 gives three points, at 1, 2 and 3. The start is
  // not tested but the end is, so a blocked goal makes the line fail.
  const int c = static_cast<int>(m::floor(d / 1.2)) + 1;
  for (int i = 1; i <= c; ++i) {
    if (sim->map.blocked(a.lerp(b, double(i) / c), 0.8)) return false;
  }
  return true;
}

// ---- decision ---------------------------------------------------------------

void BotBrain::decide() {
  Squad* s = sim->squad(idx);
  if (!s || !s->alive) return;
  const Self me = look(*s);
  // Order is priority. These five dangers and fights may break a held goal; the rules after the
  // hold test may not, which keeps a fleeing squad from turning back for loot.
  if (rule_storm(me) || rule_flood(me) || rule_sluice(me) || rule_squads(me) ||
      rule_monsters(me)) {
    return;
  }
  if (_hold > 0.0 && has_dest) return;
  if (rule_event(me) || rule_venture(me) || rule_leader(me) || rule_chest(me) || rule_mine(me) ||
      rule_loot(me) || rule_prey(me)) {
    return;
  }
  rule_wander(me);
}

bool BotBrain::rule_storm(const Self& me) {
  if (!me.storm || box_dist(me.pos) <= me.zone - 4.5) return false;
  if (me.ground >= 0) {
    go(sim->map.clear(MapData::_pol(54.0, 36.0 * me.ground), 1.5), "storm", 1.5, true);
  } else {
    // Aims 9.5 inside the edge although the rule starts at 4.5, so the bot does not hover on the
    // limit. With a zone of 30, (28, -5) becomes (20.5, -5). The floor of 0 keeps the clamp bounds
    // in order for small zones.
    const double h = std::max(0.0, me.zone - 9.5);
    go(Vec2(m::clamp(double(me.pos.x), -h, h), m::clamp(double(me.pos.y), -h, h)), "storm", 1.5,
       true);
  }
  return true;
}

bool BotBrain::rule_flood(const Self& me) {
  MapData& map = sim->map;
  if (map.flow.empty()) return false;
  const double k = map.flood_clock(sim->time);
  const FlowTriple f = map.flow_at(me.pos);
  if (f.z < 0.0) return false;
  // The index spreads the reaction over 2.4 s, so bots in the bed do not all leave at the same
  // moment.
  if (!(k > -MapData::FLOOD_WARN + 1.0 + (idx % 4) * 0.8)) return false;
  // z divided by the flood's speed is when the water reaches this spot; after that time plus the
  // hold, the danger is past.
  if (!(k < f.z / MapData::FLOOD_SPEED + MapData::FLOOD_HOLD)) return false;
  // At right angles to the flow, the short way out of the bed. The nearest distance is tried first
  // on both sides, and without a dry free spot the later rules decide.
  const Vec2 side(f.y, -f.x);
  for (double dist : {7.0, 10.0, 13.0}) {
    for (double sign : {1.0, -1.0}) {
      const Vec2 q = me.pos + side * (dist * sign);
      if (!in_bed(map, q) && !map.blocked(q, 1.0)) {
        go(q, "flood", 0.6, true);
        return true;
      }
    }
  }
  return false;
}

bool BotBrain::rule_sluice(const Self& me) {
  if (sim->map.flow.empty() || !sim->dam_ready() || me.hp <= 0.45) return false;
  for (const auto& c : sim->caches) {
    if (c.kind != "sluice") continue;
    const double d = me.pos.distance_to(c.pos);
    if (d > 40.0) continue;
    int wading = 0;
    for (const auto& o : sim->squads) {
      if (o->idx != idx && o->alive && o->started && in_bed(sim->map, o->pos)) ++wading;
    }
    // With ease above 0 a bot goes for another squad in the bed on every second flood: squad 3
    // does at flood count 1 (sum 4) but not at 2 (sum 5).
    const bool flood_them = wading > 0 && (ease <= 0.0 || (idx + sim->flood_count) % 2 == 0);
    if (flood_them || d < 7.0) {
      go(c.pos, "sluice", 0.5, false);
      return true;
    }
  }
  return false;
}

bool BotBrain::rule_squads(const Self& me) {
  const double reach = sight * (1.0 - 0.4 * ease);
  const Squad* other = nullptr;
  double t = 0.0;
  for (const auto& o : sim->squads) {
    if (o->idx == idx || !o->alive || !o->started || o->units.empty()) continue;
    const double d = me.pos.distance_to(o->pos);
    if (d > reach || sim->map.apart(me.pos, o->pos)) continue;
    if (!other || d < t) {
      other = o.get();
      t = d;
    }
  }
  if (!other) return false;
  const double theirs = sim->squad_power(*other);
  const double edge = person(*other) ? 1.0 + 3.0 * ease : 1.0;
  // Example: at boldness 1.55 a squad of power 100 is hunted from about 68 up. If a person leads
  // it and ease is 0.5, the edge is 2.5 and the need rises to about 169.
  if (sim->time >= HUNT_GRACE && me.power > theirs * (1.05 / boldness) * edge && me.n >= 2 &&
      me.hp > 0.4) {
    // Copied before the cast, which may change the battle's lists; the other squad is not read
    // afterwards.
    const Vec2 at = other->pos;
    cast_in_fight(me, true);
    go(at, "hunt", me.fight_stop, t > 5.0);
    _hold = 0.8;
    return true;
  }
  // Comes after the hunt test, so a bold bot attacks a somewhat stronger squad instead of running
  // from it.
  if (t < 11.0 && (theirs > me.power * 1.1 || me.hp < 0.35)) {
    const Vec2 away = (me.pos - other->pos).normalized();
    cast_in_fight(me, t < 6.5);
    // Subtracting the outward direction bends the escape towards the centre, away from the map's
    // edge and the storm.
    const Vec2 dir = (away * 0.8 - me.pos.normalized() * 0.35).normalized();
    go(sim->map.clear(me.pos + dir * 9.0, 1.0), "flee", 0.5, t < 7.5);
    _hold = 1.0;
    return true;
  }
  return false;
}

bool BotBrain::rule_monsters(const Self& me) {
  sim->_units_near(me.pos, 7.0, _near);
  const Unit* mon = nullptr;
  double f = 6.0;
  for (const Unit* u : _near) {
    if (!u->alive || u->team != Sim::TEAM_MONSTER) continue;
    const double d = me.pos.distance_to(u->pos);
    if (d < f) {
      mon = u;
      f = d;
    }
  }
  // Copy what is needed: casting may change the battle's lists.
  const Vec2 mon_pos = mon ? mon->pos : Vec2();
  const std::string_view mon_size = mon ? size_of(*mon) : std::string_view{};
  // Runs before the test for a monster, so a hurt squad heals with nothing near.
  if (me.hp < 0.55) {
    const Squad* s = sim->squad(idx);
    if (s && s->spell == "heal") {
      sim->cast(idx, 0);
    } else if (s && s->spell2 == "heal") {
      sim->cast(idx, 1);
    }
  }
  if (!mon) return false;
  if (me.hp < 0.28) {
    const Vec2 away = (me.pos - mon_pos).normalized();
    go(sim->map.clear(me.pos + away * 9.0, 1.0), "retreat", 0.5, f < 4.0);
    _hold = 1.2;
    return true;
  }
  // While a hold runs no new fight starts; the false result lets decide keep the held goal.
  if (f < 4.5 && _hold <= 0.0) {
    if (mon_size == "large" || mon_size == "boss") cast_in_fight(me, false);
    go(mon_pos, "fight", me.fight_stop, false);
    return true;
  }
  return false;
}

bool BotBrain::rule_event(const Self& me) {
  const Sim::MapEvent& ev = sim->event;
  if (ev.empty() || me.n < 2 || me.hp <= 0.45) return false;
  const double d = me.pos.distance_to(ev.pos);
  if (d >= (style == "farmer" ? 22.0 : 34.0)) return false;
  // A royal chest waits until the open card offer is answered, as in rule_chest.
  if (ev.kind == "royal_chest" && me.s->pending) return false;
  go(ev.pos, "event", ev.kind == "runner" ? me.fight_stop : 1.0, d > 9.0);
  return true;
}

bool BotBrain::rule_venture(const Self& me) {
  if (me.ground < 0 || me.hp <= 0.5 || me.at_home || sim->final_stretch()) return false;
  // Even and odd squads aim 8 to either side of the ground's bearing: squad 5 on ground 2 heads
  // for 72 - 8 = 64.
  const double bearing = 36.0 * me.ground + (idx % 2 == 0 ? 8.0 : -8.0);
  go(sim->map.clear(MapData::_pol(54.0, bearing), 1.5), "venture", 3.0);
  return true;
}

bool BotBrain::rule_leader(const Self& me) {
  if (style != "greedy" || me.n < 4 || me.hp <= 0.6 || sim->remaining() >= 110.0) return false;
  const std::vector<int> order = sim->ranking();
  if (order.empty() || order.front() == idx) return false;
  const Squad* lead = sim->squad(order.front());
  if (!lead || !lead->alive) return false;
  const double d = me.pos.distance_to(lead->pos);
  // Reaches up to 40, far beyond sight, so it asks for less power than the leader has but leaves a
  // leading person alone when ease is above 0.
  if (d > 40.0 || me.power <= 0.8 * sim->squad_power(*lead) || person(*lead)) return false;
  go(lead->pos, "hunt", me.fight_stop, d > 8.0);
  return true;
}

bool BotBrain::rule_chest(const Self& me) {
  if (!sim->can_open(*me.s) || me.s->pending) return false;
  const Sim::Chest* c = best_chest(me);
  if (!c) return false;
  go(c->pos, "chest", 1.2);
  return true;
}

bool BotBrain::rule_mine(const Self& me) {
  if (!sim->mine_open || me.n < 3 || me.hp <= 0.45) return false;
  if (const Sim::Pickup* p = best_pickup(me, 13.0, true)) {
    go(p->pos, "gems", 0.3);
    return true;
  }
  // The goal at 5 plus the stop distance of 1.5 ends inside 7, so an arrived squad does not set
  // off again.
  if (me.pos.length() > 7.0) {
    go(sim->map.clear(me.pos.normalized() * 5.0, 1.0), "mine", 1.5);
    return true;
  }
  return false;
}

bool BotBrain::rule_loot(const Self& me) {
  const Sim::Pickup* p = best_pickup(me, 9.0, false);
  if (!p) return false;
  go(p->pos, "loot", 0.3);
  return true;
}

bool BotBrain::rule_prey(const Self& me) {
  const Unit* u = best_prey(me);
  if (!u) return false;
  go(u->pos, "farm", me.fight_stop);
  return true;
}

void BotBrain::rule_wander(const Self& me) {
  go(sim->map.clear(me.pos.normalized() * 12.0, 1.0), "wander", 2.0);
}

const Sim::Chest* BotBrain::best_chest(const Self& me) const {
  const Sim::Chest* best = nullptr;
  double best_score = 0.0;
  for (const auto& c : sim->chests) {
    if (!c.ready || c.royal || stormy(me, c.pos, 5.0) || beyond(me, c.pos)) continue;
    // Lower is better. With three units a tier 2 chest at 20 scores 12 and beats a tier 0 chest at
    // 13.
    const double score = me.pos.distance_to(c.pos) - (me.n >= 3 ? c.tier * 4.0 : 0.0);
    if (!best || score < best_score) {
      best = &c;
      best_score = score;
    }
  }
  return best;
}

const Sim::Pickup* BotBrain::best_pickup(const Self& me, double reach, bool gems_only) {
  const Sim::Pickup* best = nullptr;
  double best_score = reach;
  // Cheap tests first: the battle's own test (`_wants`) may draw for a hero spell.
  for (size_t i = 0; i < sim->pickups.size(); ++i) {
    const Sim::Pickup& p = *sim->pickups[i];
    if (p.age < 0.45 || (gems_only && p.kind != "gem")) continue;
    // The bonus also stretches the reach: with a reach of 9, a gem at 10.5 scores 8.5 and still
    // counts.
    const double bias = (p.kind == "gem" || p.kind == "key") ? 2.0 : 0.0;
    const double score = me.pos.distance_to(p.pos) - bias;
    if (score >= best_score) continue;
    if (stormy(me, p.pos, 4.0) || sim->map.apart(p.pos, me.pos)) continue;
    if (!sim->_wants(*me.s, p)) continue;
    best = &p;
    best_score = score;
  }
  return best;
}

const Sim::Unit* BotBrain::best_prey(const Self& me) const {
  const Unit* best = nullptr;
  double best_score = 0.0;
  const int n = me.n;
  for (const auto& mu : sim->monsters) {
    const Unit& u = *mu;
    if (!u.alive) continue;
    const std::string_view size = size_of(u);
    // The bias is added to the distance, so a squad of five in good health prefers a large monster
    // at 20 (score 12) to a small one at 7 (score 13). Sizes beyond a squad's strength are skipped
    // outright.
    double bias = 0.0;
    if (size == "small") {
      bias = n <= 3 ? 0.0 : 6.0;
    } else if (size == "crate") {
      bias = n <= 2 ? 2.0 : 14.0;
    } else if (size == "medium") {
      if (n < 3 || me.hp < 0.5) continue;
      bias = -5.0;
    } else if (size == "large") {
      if (n < 5 || me.hp < 0.6) continue;
      bias = -8.0;
    } else if (size == "boss") {
      if (n < 6 || me.hp < 0.7 || me.power < 420.0) continue;
      bias = -12.0;
    }
    if (stormy(me, u.pos, 6.0) || beyond(me, u.pos)) continue;
    const double score = me.pos.distance_to(u.pos) + bias;
    if (!best || score < best_score) {
      best = &u;
      best_score = score;
    }
  }
  return best;
}

// ---- captain powers -------------------------------------------------------

void BotBrain::consider_powers() {
  const bool running = goal == "flee" || goal == "retreat" || goal == "storm";
  for (int slot = 0; slot <= 1; ++slot) {
    Squad* s = sim->squad(idx);
    if (!s || !s->alive) return;
    if (!sim->power_ready(*s, slot)) continue;
    const FighterPower p = sim->power_def(*s, slot);
    const double hp = sim->squad_health(*s);
    const std::string_view kind = p.kind;
    bool fire = false;
    Vec2 aim;
    if (kind == "mend") {
      fire = hp < 0.6;
    } else if (kind == "sprint") {
      fire = running;
    } else if (kind == "discount") {
      fire = goal == "chest";
    } else if (kind == "rally" || kind == "guard") {
      const Sim::UnitRef h = sim->_nearest_hostile_to_squad(*s, 5.5);
      const bool worth = h && (h->team >= 0 || size_of(*h) != "small");
      if (worth && !running) {
        fire = true;
      } else if (kind == "guard") {
        // Guard also covers a hurt squad on the run, even with no hostile in reach.
        fire = running && hp < 0.5;
      }
    } else {
      if (running) continue;
      const double range = p.range.value_or(0.0);
      const double radius = p.radius.value_or(0.0);
      // A power with a range reaches range plus radius, so 6 and 2 give 8. One centred on the
      // squad counts three quarters of its radius, so that the target is well inside.
      const double reach = range + radius * (range <= 0.0 ? 0.75 : 1.0);
      const Sim::UnitRef t = sim->_nearest_hostile_to_squad(*s, reach);
      if (!t) continue;
      if (!(t->team >= 0 || size_of(*t) != "small" || rng.randf() < 0.3)) continue;
      const Vec2 to = t->pos - s->pos;
      const double d = to.length();
      if (d <= 0.2) continue;
      // The length of the aim is the share of the range to use: 3 of 6 gives 0.5, and anything
      // under 0.3 is raised to it.
      aim = to.normalized() * m::clamp(d / std::max(range, 0.1), 0.3, 1.0);
      fire = true;
    }
    if (fire) sim->use_power(idx, aim, slot);
  }
}

// ---- steering ---------------------------------------------------------------

void BotBrain::steer(double dt) {
  Squad* s = sim->squad(idx);
  if (!s) return;
  const Vec2 pos = s->pos;
  if (!has_dest || pos.distance_to(dest) <= stop_dist) {
    sim->set_move(idx, Vec2(), false);
    return;
  }
  MapData& map = sim->map;
  Vec2 way = dest;
  // Near goals in plain sight are walked to directly; the path serves the rest.
  if (pos.distance_to(dest) > 5.0 || !line_clear(pos, dest)) {
    _repath = Sim::count_down(_repath, dt);
    // A goal that drifted more than 2.5 since the last request gets a new path before the second
    // is up.
    if (_repath <= 0.0 || !_pathed || dest.distance_to(_path_dest) > 2.5) {
      map.path(pos, dest, _path);
      _path_i = 1;
      _path_dest = dest;
      _pathed = true;
      _repath = 1.0;
    }
    // An empty path gives -1, so both tests below fail and the bot heads straight for the goal.
    // The last grid point is likewise replaced by the exact goal.
    const int last = static_cast<int>(_path.size()) - 1;
    while (_path_i < last && pos.distance_to(_path[static_cast<size_t>(_path_i)]) < 1.3) ++_path_i;
    if (_path_i < last) way = _path[static_cast<size_t>(_path_i)];
  }
  const Vec2 to = way - pos;
  if (to.length() < 0.05) {
    sim->set_move(idx, Vec2(), false);
    return;
  }
  const Vec2 dir = to.normalized();
  // Waits on the bank while a flood is due or running and the next 2.4 m lead into the bed. Goals
  // of storm and flood are exempt, as they must be able to cross.
  if (!map.flow.empty() && goal != "storm" && goal != "flood") {
    const double k = map.flood_clock(sim->time);
    // With ease above 0 one squad in three walks on regardless, and the flood count changes which:
    // squad 4 does at count 2, as 6 divides by 3.
    if (k > -MapData::FLOOD_WARN + 1.0 && !(ease > 0.0 && (idx + sim->flood_count) % 3 == 0) &&
        !in_bed(map, pos)) {
      const FlowTriple ahead = map.flow_at(pos + dir * 2.4);
      if (ahead.z >= 0.0 && k < ahead.z / MapData::FLOOD_SPEED + MapData::FLOOD_HOLD) {
        sim->set_move(idx, Vec2(), false);
        return;
      }
    }
  }
  sim->set_move(idx, dir, turbo);
}

}  // namespace qv
